// A save among many files: PcxSaveFile of a picture in a folder with 350 and
// with 3,500 other files, each timed beside a save in an empty folder in the
// same repetition ("ratio" = crowded / empty; the goal is at most 1.2). Also a
// load and the listing of 350 names, beside the host's own listing of the
// same folder ("ratio" = ours / readdir).
#include <benchmark/benchmark.h>

#include <dirent.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench_support.h"
#include "canvas/canvas.h"
#include "pcx/pcx_codec.h"
#include "platform/machine/machine.h"
#include "shell/startup.h"
#include "ui/file_list.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// One scratch folder with an empty folder and folders of 350 and 3,500 files.
const fs::path& Root() {
    // The static local makes the tree once per process, on the first call, and every benchmark
    // here shares it. Files that one benchmark saves are therefore still there for the next.
    static const fs::path root = [] {
        const fs::path d = bench_support::NewScratchFolder("chromapad-bench-dos");
        for (int count : {0, 350, 3500}) {
            const fs::path f = d / ("n" + std::to_string(count));
            fs::create_directories(f);
            for (int i = 0; i < count; ++i) {
                char name[32];
                // One name in three is in capitals: 0 gives P0000.PCX, 1 gives p0001.pcx, 3 gives
                // P0003.PCX. The number differs each time, so no two names clash even when case is
                // ignored.
                std::snprintf(name, sizeof name, i % 3 ? "p%04d.pcx" : "P%04d.PCX", i);
                std::ofstream(f / name) << "x";
            }
        }
        return d;
    }();
    return root;
}

// Root() becomes the machine's current folder, which is why the benchmarks can use relative names
// such as n350\*.pcx. The picture is made of flat blocks 8 pixels wide and 4 high: i = 1288 is row
// 4, column 8, giving 1 + 1 = 2.
void Boot() {
    bench_support::StartProgramIn(Root(), shell::StartStep::PictureMode);
    uint8_t* v = canvas::Canvas();
    for (int i = 0; i < 64000; ++i) v[i] = uint8_t((i / 320 / 4 + i % 320 / 8) & 255);
}

// Returns the elapsed nanoseconds, or -1 if the save fails. The clock is steady, so a true time is
// never negative and the sign alone marks failure.
double SaveNs(const std::string& folder) {
    const std::string name = folder + "\\SAVED.PCX";
    const auto t0 = Clock::now();
    if (pcx::PcxSaveFile(name, 0, 0, 319, 199, 0) != 0) return -1;
    return std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
}

void BM_SaveBesideFiles(benchmark::State& state) {
    Boot();
    const std::string crowded = "n" + std::to_string(state.range(0));
    double empty = 0, full = 0;
    for (auto _ : state) {
        // Both saves run in the same iteration, so a slow spell on the host tends to weigh on both
        // sides of the ratio. SAVED.PCX is not removed in between, so later iterations save to a
        // name that already exists.
        const double e = SaveNs("n0"), f = SaveNs(crowded);
        if (e < 0 || f < 0) state.SkipWithError("save failed");
        empty += e;
        full += f;
    }
    // Nanosecond totals become microseconds per save. The ratio needs no such division, since both
    // totals cover the same number of iterations.
    state.counters["empty_us"] = empty / double(state.iterations()) / 1000;
    state.counters["crowded_us"] = full / double(state.iterations()) / 1000;
    state.counters["ratio"] = full / empty;
}
BENCHMARK(BM_SaveBesideFiles)->Arg(350)->Arg(3500)->UseRealTime()->Unit(benchmark::kMicrosecond);

double ReaddirNs(const fs::path& folder) {
    const auto t0 = Clock::now();
    int n = 0;
    if (DIR* d = ::opendir(folder.c_str())) {
        while (::readdir(d)) ++n;
        ::closedir(d);
    }
    // Keeps the count alive, so the compiler can't discard it as unused.
    benchmark::DoNotOptimize(n);
    return std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
}

void BM_List350(benchmark::State& state) {
    Boot();
    double ours = 0, host = 0;
    int16_t count = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        ui::FileList list;
        ui::BuildFileList("n350\\*.pcx", list);
        // Read before the list is freed. The folder may also hold files saved by the benchmark
        // above, so this can exceed 350.
        count = list.count;
        ui::FreeFileList(list);
        ours += std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
        host += ReaddirNs(Root() / "n350");
    }
    state.counters["entries"] = count;
    state.counters["ratio"] = ours / host;
}
BENCHMARK(BM_List350)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_LoadBesideFiles(benchmark::State& state) {
    Boot();
    const std::string crowded = "n" + std::to_string(state.range(0));
    // Written before the timed loop, in capitals, then loaded in small letters, so the load also
    // has to match names regardless of case.
    pcx::PcxSaveFile("n0\\LOADED.PCX", 0, 0, 319, 199, 0);
    pcx::PcxSaveFile(crowded + "\\LOADED.PCX", 0, 0, 319, 199, 0);
    double empty = 0, full = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        pcx::PcxDisplayFile("n0\\loaded.pcx", 0, 0, 0);
        // This one reading ends the first load and starts the second.
        auto t1 = Clock::now();
        pcx::PcxDisplayFile(crowded + "\\loaded.pcx", 0, 0, 0);
        auto t2 = Clock::now();
        empty += std::chrono::duration<double, std::nano>(t1 - t0).count();
        full += std::chrono::duration<double, std::nano>(t2 - t1).count();
    }
    state.counters["ratio"] = full / empty;
}
BENCHMARK(BM_LoadBesideFiles)->Arg(350)->Arg(3500)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
