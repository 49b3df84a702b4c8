// Printing to the captured LPT1: a full 300 dpi LaserJet page and a full
// 24-pin page (record 2 of PRINTER.DAT), each from the command to the last
// byte in lpt1.prn, against one write of as many bytes in the same folder;
// and chromapad-preview turning a 300 dpi page into its PNG.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_support.h"
#include "canvas/canvas.h"
#include "canvas/palette.h"
#include "platform/graph/graph.h"
#include "platform/machine/host.h"
#include "platform/machine/machine.h"
#include "print/definitions_print.h"
#include "print/laserjet.h"
#include "print/printer_library.h"

namespace {

namespace fs = std::filesystem;

fs::path Folder() {
    static const fs::path dir = bench_support::NewScratchFolder("print-bench");
    return dir;
}

// The machine in a scratch folder, a canvas of every colour and grey, the
// printer port and the library as start-up leaves them.
void Boot() {
    bench_support::ResetMachineIn(Folder());
    bench_support::OpenCanvas();
    canvas::InitPalettes();
    canvas::AllocatePalettes();
    uint8_t* v = canvas::Canvas();
    for (int i = 0; i < 64000; ++i) v[i] = uint8_t((i * 2654435761u) >> 24);
    for (int c = 0; c < 256; ++c) canvas::WorkingPalette->entry[c].luminance = uint8_t(c * 252 / 255);
    print::OpenPrinterOut();
    print::InitPrintDefinitions();
}

// A mouse read ends the print job: the capture file has every byte.
void EndJob() {
    machine::Registers r;
    r.ax = 0x0003;
    machine::Intr(0x33, r);
}

uintmax_t CaptureBytes() { return fs::file_size(Folder() / "lpt1.prn"); }

void Truncate(benchmark::State& state) {
    state.PauseTiming();
    fs::resize_file(Folder() / "lpt1.prn", 0);
    state.ResumeTiming();
}

void BM_LaserJet300Page(benchmark::State& state) {
    Boot();
    uintmax_t bytes = 0;
    for (auto _ : state) {
        print::PrintLaser300();
        EndJob();
        bytes = CaptureBytes();
        Truncate(state);
    }
    state.counters["bytes"] = double(bytes);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}
BENCHMARK(BM_LaserJet300Page)->Unit(benchmark::kMillisecond);

void BM_Eps24PinPage(benchmark::State& state) {
    Boot();
    uintmax_t bytes = 0;
    for (auto _ : state) {
        print::PrnSetTableFile("PRINTER.DAT");
        print::PrnOpen("LPT1", 2);
        print::PrnSetScale(1000, 2400);
        print::PrnSetShading(2);
        print::PrnPrintScreen();
        print::PrnClose(true);
        EndJob();
        bytes = CaptureBytes();
        Truncate(state);
    }
    if (print::PrnError() != 0) state.SkipWithError(print::PrnErrorText().c_str());
    state.counters["bytes"] = double(bytes);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}
BENCHMARK(BM_Eps24PinPage)->Unit(benchmark::kMillisecond);

// The yardstick: the bytes of each page above in one write to a file of the
// same folder.
void OneWrite(benchmark::State& state, size_t bytes) {
    std::vector<uint8_t> data(bytes, 0x5A);
    const fs::path path = Folder() / "one-write.bin";
    for (auto _ : state) {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(data.data(), 1, data.size(), f);
        std::fclose(f);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}
void BM_OneWriteOfALaserJetPage(benchmark::State& state) { OneWrite(state, 614428); }
BENCHMARK(BM_OneWriteOfALaserJetPage)->Unit(benchmark::kMillisecond);
void BM_OneWriteOfA24PinPage(benchmark::State& state) { OneWrite(state, 19350); }
BENCHMARK(BM_OneWriteOfA24PinPage)->Unit(benchmark::kMillisecond);

// chromapad-preview of one 300 dpi page, the program's start included.
void BM_Preview300DpiPage(benchmark::State& state) {
    Boot();
    print::PrintLaser300();
    EndJob();
    const std::string cmd = "cd '" + Folder().string() + "' && '" CHROMAPAD_BINARY_DIR
                            "/chromapad-preview' lpt1.prn page > /dev/null 2>&1";
    for (auto _ : state)
        if (std::system(cmd.c_str()) != 0) state.SkipWithError("chromapad-preview failed");
}
BENCHMARK(BM_Preview300DpiPage)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
