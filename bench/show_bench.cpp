// The slide show's time per full-screen picture against the load procedure's
// own decode of the same file, and one whole pass of the demo played headless.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "bench_support.h"
#include "canvas/palette.h"
#include "devices/shared_types.h"
#include "pcx/load_save.h"
#include "platform/backend/headless/headless.h"
#include "platform/machine/host.h"
#include "shell/program.h"
#include "shell/startup.h"
#include "show/cartoon.h"

namespace fs = std::filesystem;

namespace {

constexpr int kPictures = 20;

// A scratch folder with the demo's picture and a cartoon list of it, 20 times.
fs::path Folder() {
    static const fs::path dir = [] {
        const fs::path d = bench_support::NewScratchFolder("chromapad-show-bench");
        fs::copy_file(fs::path(CHROMAPAD_DATA_DIR) / "author.pcx", d / "author.pcx",
                      fs::copy_options::overwrite_existing);
        std::ofstream list(d / "cartoon.lst", std::ios::binary);  // the demo form's list
        for (int i = 0; i < kPictures; ++i) list << "author.pcx\r\n";
        return d;
    }();
    return dir;
}

// The program started as far as the picture mode, in the scratch folder.
void Boot() {
    bench_support::StartProgramIn(Folder(), shell::StartStep::PictureMode);
}

void BM_LoadPictureFullScreen(benchmark::State& state) {
    Boot();
    pcx::SlideShowRunning = true;  // as in the show: no search for the panel grey
    for (auto _ : state) {
        pcx::LoadPicture("author.pcx", canvas::ScratchPalette, 1);
        benchmark::ClobberMemory();
    }
    pcx::SlideShowRunning = false;
}
BENCHMARK(BM_LoadPictureFullScreen);

// One pass over 20 full pictures with pause 0, reported per picture.
void BM_SlideShowPerPicture(benchmark::State& state) {
    Boot();
    devices::DemoFlag = true;  // one pass, no questions
    for (auto _ : state) {
        show::SlideShow();
    }
    devices::DemoFlag = false;
    state.SetItemsProcessed(state.iterations() * kPictures);
}
BENCHMARK(BM_SlideShowPerPicture)->Unit(benchmark::kMicrosecond);

// Start-up, the intro, one whole pass of the demo (about 19 s of virtual
// time) and Esc in the next pass, to the menu bar.
void BM_DemoPassHeadless(benchmark::State& state) {
    const fs::path dir = Folder() / "demo";
    fs::create_directories(dir);
    for (auto _ : state) {
        const headless::Outcome o =
            headless::RunScript("key y\nwait 400\nkey Space\nwait 19000\nkey Esc\nwait 1000\n", shell::ProgramMain,
                                dir, CHROMAPAD_DATA_DIR);
        if (o.status != headless::kStatusInputRanOut) state.SkipWithError(o.error.c_str());
    }
}
BENCHMARK(BM_DemoPassHeadless)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
