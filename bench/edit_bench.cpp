// The editing commands' passes over the canvas against a plain memcpy of its
// 64000 bytes: the undo exchange, the whole-screen flips and inverse, the
// zoom view, and rotating and scaling the largest piece a copy can take.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench_support.h"
#include "canvas/canvas.h"
#include "canvas/palette.h"
#include "devices/pointer.h"
#include "devices/shared_types.h"
#include "edit/area_transforms.h"
#include "edit/clipboard.h"
#include "edit/screen_commands.h"
#include "edit/undo_buffer.h"
#include "platform/graph/graph.h"
#include "platform/machine/host.h"
#include "platform/machine/wrap16.h"
#include "tools/tools.h"

namespace {

constexpr int W = 320, H = 200;

void Boot() {
    machine::host::Reset(machine::Settings{});
    bench_support::OpenCanvas();
    canvas::AllocateRowBuffers();
    edit::InitUndoBuffer();
    edit::AllocUndoBuffer();
    edit::InitEdit();
    tools::InitTools();
    devices::InitPointer();
    // The demo's forms: no questions, no undo snapshot.
    devices::DemoFlag = true;
    uint8_t* v = canvas::Canvas();
    for (uint32_t i = 0; i < uint32_t(W * H); ++i) v[i] = uint8_t((i * 2654435761u) >> 13);
}

void BM_Memcpy64000(benchmark::State& state) {
    Boot();
    std::vector<uint8_t> copy(W * H);
    for (auto _ : state) {
        std::memcpy(copy.data(), canvas::Canvas(), W * H);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Memcpy64000);

void BM_SwapUndo(benchmark::State& state) {
    Boot();
    for (auto _ : state) {
        edit::SwapUndo();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SwapUndo);

void BM_ScreenFlip(benchmark::State& state) {
    Boot();
    const bool vertical = state.range(0) != 0;
    for (auto _ : state) {
        edit::ScreenFlip(vertical);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ScreenFlip)->Arg(0)->Arg(1)->ArgName("vertical");

void BM_InvertCanvas(benchmark::State& state) {
    Boot();
    for (auto _ : state) {
        edit::InvertCanvas();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_InvertCanvas);

// Each view is read from the canvas the one before drew, as zooming again does.
void BM_ShowMagnified(benchmark::State& state) {
    Boot();
    const auto f = machine::Wrap16(state.range(0));
    const auto w = machine::Wrap16(W / f - 1), h = machine::Wrap16(H / f - 1);
    for (auto _ : state) {
        edit::ShowMagnified(tools::Point16{100, 60}, f, w, h);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ShowMagnified)->Arg(4)->Arg(8)->ArgName("f")->Unit(benchmark::kMicrosecond);

// 320 x 187: with 8 pixels more each way its blocks just fit 64000 bytes.
void TakeLargestPiece() {
    bool done = false;
    edit::TakeClip(0, 0, 319, 186, false, done);
    if (!done) std::abort();
}

// Kept each time (the demo's answer), so the piece turns round and round.
void BM_RotateLargestPiece(benchmark::State& state) {
    Boot();
    TakeLargestPiece();
    const edit::ClipboardRecord& c = edit::Clipboard;
    for (auto _ : state) {
        edit::RotatePiece(c.clipX, c.clipY, c.clipWidth, c.clipHeight);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RotateLargestPiece)->Unit(benchmark::kMicrosecond);

// The whole command in the demo's form with FrameDelay 0: blocks taken,
// both passes, the preview, and everything put back.
void BM_ScaleLargestPiece(benchmark::State& state) {
    Boot();
    TakeLargestPiece();
    canvas::FrameDelay = 0;
    double sx = 1, sy = 1;
    if (state.range(0) == 1) sx = sy = 0.5;
    for (auto _ : state) {
        edit::ScaleCommand(sx, sy);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ScaleLargestPiece)->Arg(0)->Arg(1)->ArgName("half")->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
