// The graphics library's main primitives, next to memset and memcpy of a
// whole screen measured in the same run, so ratios can be read off.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/graph/graph.h"
#include "platform/machine/host.h"
#include "platform/machine/machine.h"
#include "platform/machine/wrap16.h"

namespace {

using namespace graph;

// Resets the machine on the first call only, so what one benchmark leaves on the screen can still
// be there for the next. The drawing benchmarks call InitGraphLibrary again themselves, before
// setting their own styles. The pointer returned is the video memory, 64000 bytes for 320 x 200
// pixels.
uint8_t* Setup() {
    static bool done = false;
    if (!done) {
        machine::host::Reset(machine::Settings{});
        InitGraphLibrary();
        done = true;
    }
    return machine::Segment(machine::kVideoSegment);
}

void BM_Memset64000(benchmark::State& state) {
    uint8_t* vram = Setup();
    int c = 0;
    for (auto _ : state) {
        // The value changes on each pass, and memset keeps just its low byte, so 256 writes 0.
        // ClobberMemory then makes the compiler treat the bytes as read, so no pass can be
        // dropped.
        std::memset(vram, ++c, 64000);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 64000);
}
BENCHMARK(BM_Memset64000);

void BM_Memcpy64000(benchmark::State& state) {
    uint8_t* vram = Setup();
    std::vector<uint8_t> src(64000, 7);
    for (auto _ : state) {
        std::memcpy(vram, src.data(), 64000);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 64000);
}
BENCHMARK(BM_Memcpy64000);

void BM_BarFullScreen(benchmark::State& state) {
    Setup();
    InitGraphLibrary();
    const uint16_t pattern = uint16_t(state.range(0));
    int c = 0;
    for (auto _ : state) {
        // Setting the style is part of the timed work, because the colour changes on each pass.
        SetFillStyle(pattern, uint16_t(++c));
        Bar(0, 0, 319, 199);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 64000);
}
BENCHMARK(BM_BarFullScreen)->Arg(SolidFill)->Arg(HatchFill);

void BM_PutImageFullScreen(benchmark::State& state) {
    uint8_t* vram = Setup();
    InitGraphLibrary();
    // Each pixel takes the low byte of its index, so pixel 300 holds 44. This must come before
    // GetImage, which captures the screen as the image to put back.
    for (int i = 0; i < 64000; ++i) vram[i] = uint8_t(i);
    std::vector<uint8_t> image(ImageSize(0, 0, 319, 199));
    GetImage(0, 0, 319, 199, image.data());
    const int16_t op = machine::Wrap16(state.range(0));
    for (auto _ : state) {
        // With XORPut the image first meets its own copy on the screen and cancels it (44 xor 44 =
        // 0), and the next pass brings it back, so the screen alternates between blank and
        // picture.
        PutImage(0, 0, image.data(), op);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 64000);
}
BENCHMARK(BM_PutImageFullScreen)->Arg(CopyPut)->Arg(XORPut);

void BM_GetImageFullScreen(benchmark::State& state) {
    Setup();
    InitGraphLibrary();
    std::vector<uint8_t> image(ImageSize(0, 0, 319, 199));
    for (auto _ : state) {
        GetImage(0, 0, 319, 199, image.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_GetImageFullScreen);

void BM_LineDiagonal(benchmark::State& state) {
    Setup();
    InitGraphLibrary();
    // In XORPut mode every second pass erases the two diagonals that the pass before drew.
    SetWriteMode(machine::Wrap16(state.range(0)));
    for (auto _ : state) {
        Line(0, 0, 319, 199);
        Line(319, 0, 0, 199);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_LineDiagonal)->Arg(CopyPut)->Arg(XORPut);

void BM_FillPolyLarge(benchmark::State& state) {
    Setup();
    InitGraphLibrary();
    // A 40-point star over the whole screen.
    std::vector<PointType> pts;
    for (int i = 0; i < 40; ++i) {
        const double a = i * 3.14159265358979 * 2 / 40;
        // Even points lie at radius 150 and odd ones at 60, which makes 20 spikes. Heights are
        // scaled by 0.8, so point 0 is at (310, 100) but point 10 is near (160, 220) and point 30
        // near (160, -20): the top and bottom spikes leave the screen and the fill has to cope
        // with that.
        const double r = i % 2 ? 60 : 150;
        pts.push_back({machine::Wrap16(160 + r * std::cos(a)), machine::Wrap16(100 + r * 0.8 * std::sin(a))});
    }
    SetFillStyle(SolidFill, 3);
    for (auto _ : state) {
        FillPoly(uint16_t(pts.size()), pts.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FillPolyLarge);

void BM_FillEllipseLarge(benchmark::State& state) {
    Setup();
    InitGraphLibrary();
    SetFillStyle(SolidFill, 3);
    for (auto _ : state) {
        // Spans x from 10 to 310 and y from 5 to 195, so unlike the star it stays wholly on the
        // screen.
        FillEllipse(160, 100, 150, 95);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FillEllipseLarge);

void BM_OutTextLine(benchmark::State& state) {
    Setup();
    InitGraphLibrary();
    // Font and justification are chosen once, outside the timed loop, so the loop measures drawing
    // the 43 characters rather than selecting the font.
    SetTextStyle(machine::Wrap16(state.range(0)), HorizDir, UserCharSize);
    SetTextJustify(LeftText, TopText);
    for (auto _ : state) {
        // Left and top justification make (0, 20) the upper left corner of the text. Each pass
        // draws over the last without clearing.
        OutTextXY(0, 20, "The quick brown fox jumps over the lazy dog");
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_OutTextLine)->Arg(SmallFont)->Arg(TriplexFont)->Arg(GothicFont);

}  // namespace

BENCHMARK_MAIN();
