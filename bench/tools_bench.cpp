// The seed fill against a plain memset of the canvas, and one move of a
// rubber band (the old outline drawn again to remove it, the new one drawn).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench_support.h"
#include "canvas/canvas.h"
#include "platform/graph/graph.h"
#include "platform/machine/host.h"
#include "tools/tools.h"

namespace {

constexpr int W = 320, H = 200;

void Boot() {
    machine::host::Reset(machine::Settings{});
    bench_support::OpenCanvas();
    tools::InitTools();
    std::memset(canvas::Canvas(), 0, W * H);
}

void BM_Memset64000(benchmark::State& state) {
    Boot();
    uint8_t colour = 0;
    for (auto _ : state) {
        std::memset(canvas::Canvas(), ++colour, W * H);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Memset64000);

void BM_SeedFillEmptyCanvas(benchmark::State& state) {
    Boot();
    uint8_t colour = 0;
    for (auto _ : state) {
        tools::SeedFill(160, 100, ++colour);  // each fill turns the whole canvas one colour
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SeedFillEmptyCanvas);

// Open even rows joined by teeth on the odd rows: the deepest stack found
// (about a quarter of the pixels pending at once).
void BM_SeedFillLadder(benchmark::State& state) {
    Boot();
    uint8_t* v = canvas::Canvas();
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) v[y * W + x] = (y % 2 == 1 && x % 2 == 1) ? 1 : 0;
    uint8_t colour = 0;
    int peak = 0;
    for (auto _ : state) {
        colour = colour == 2 ? 0 : 2;
        tools::SeedFill(1, 0, colour);
        peak = tools::SeedFillPeakDepth();
        benchmark::ClobberMemory();
    }
    state.counters["peak_segments"] = peak;
}
BENCHMARK(BM_SeedFillLadder);

void BM_RubberBandFullScreenRectangle(benchmark::State& state) {
    Boot();
    graph::SetWriteMode(graph::XORPut);
    graph::SetColor(15);
    int16_t x = 318;
    for (auto _ : state) {
        graph::Rectangle(0, 0, x, 199);
        x = x == 318 ? 319 : 318;
        graph::Rectangle(0, 0, x, 199);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RubberBandFullScreenRectangle);

void BM_RubberBandCircle(benchmark::State& state) {
    Boot();
    graph::SetWriteMode(graph::XORPut);
    graph::SetColor(15);
    int16_t x = 250;
    for (auto _ : state) {
        tools::CircleOutline(160, 100, x, 100);
        x = x == 250 ? 251 : 250;
        tools::CircleOutline(160, 100, x, 100);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RubberBandCircle);

}  // namespace

BENCHMARK_MAIN();
