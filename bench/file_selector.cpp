// The file selector's list of a folder of 350 pictures (searched, named and
// sorted, the stand-by box up while it sorts), and a picture loaded from the
// selector's choice to the screen against the codec's own file-to-screen
// decode of the same file. Compare the "frames" and "ratio" counters.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench_support.h"
#include "canvas/canvas.h"
#include "canvas/palette.h"
#include "pcx/load_save.h"
#include "pcx/pcx_codec.h"
#include "platform/machine/host.h"
#include "platform/machine/machine.h"
#include "shell/startup.h"
#include "ui/file_list.h"
#include "ui/file_selector.h"

namespace {

namespace fs = std::filesystem;

constexpr double kFrameMs = 1000.0 / 70.0;  // one frame of the 70 Hz display

fs::path Folder() {
    static fs::path dir = [] {
        const fs::path d = bench_support::NewScratchFolder("chromapad-bench-files");
        // Names in no particular order, some upper case, so the sort has work.
        for (int i = 0; i < 350; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, i % 3 ? "p%03d.pcx" : "P%03d.PCX", (i * 7919) % 1000);
            std::ofstream(d / name) << "x";
        }
        return d;
    }();
    return dir;
}

// The program started as far as the picture-file mode, in the folder.
void Boot() {
    bench_support::StartProgramIn(Folder(), shell::StartStep::PictureMode);
}

void BM_ListAndSort350(benchmark::State& state) {
    Boot();
    int16_t count = 0;
    for (auto _ : state) {
        ui::FileList list;
        ui::BuildFileList("*.pcx", list);
        ui::SortFileListByName(list);
        count = list.count;
        ui::FreeFileList(list);
    }
    state.counters["entries"] = count;
}
BENCHMARK(BM_ListAndSort350)->Unit(benchmark::kMillisecond);

// The sort alone: the time the stand-by box is up.
void BM_SortWithStandBy350(benchmark::State& state) {
    Boot();
    double totalMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ui::FileList list;
        ui::BuildFileList("*.pcx", list);
        state.ResumeTiming();
        auto t0 = std::chrono::steady_clock::now();
        ui::SortFileListByName(list);
        totalMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        state.PauseTiming();
        ui::FreeFileList(list);
        state.ResumeTiming();
    }
    state.counters["frames"] = totalMs / double(state.iterations()) / kFrameMs;
}
BENCHMARK(BM_SortWithStandBy350)->Unit(benchmark::kMillisecond);

// A full-screen picture of bands and noise, written by the codec.
void WritePicture() {
    uint8_t* v = canvas::Canvas();
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) v[y * 320 + x] = uint8_t(((x / 8) * 5 + y / 4 + ((x * y) % 7 == 0)) & 255);
    pcx::PcxSaveFile("picture.pcx", 0, 0, 319, 199, 0);
}

double DisplayNs() {
    static double ns = [] {
        Boot();
        WritePicture();
        const int n = 2000;
        auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < n; ++i) pcx::PcxDisplayFile("picture.pcx", 0, 0, 0);
        return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count() / n;
    }();
    return ns;
}

void BM_CodecFileToScreen(benchmark::State& state) {
    Boot();
    WritePicture();
    for (auto _ : state) {
        pcx::PcxDisplayFile("picture.pcx", 0, 0, 0);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CodecFileToScreen)->Unit(benchmark::kMicrosecond);

// What the Load command does once the name is chosen and confirmed: the
// canvas cleared, palette read and shown, pixels decoded, panel colour found,
// the working palette read back.
void BM_LoadFromChoiceToScreen(benchmark::State& state) {
    const double codecNs = DisplayNs();
    Boot();
    WritePicture();
    uint8_t palette[768];
    double totalNs = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        if (pcx::LoadPicture("picture.pcx", palette, 1)) canvas::ReadDacPalette(*canvas::WorkingPalette);
        benchmark::ClobberMemory();
        totalNs += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
    }
    state.counters["ratio"] = totalNs / double(state.iterations()) / codecNs;
}
BENCHMARK(BM_LoadFromChoiceToScreen)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
