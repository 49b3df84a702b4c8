// Decoding and encoding a full 320 x 200 screen: a picture of long runs and
// the worst case (no two neighbours equal, every value C0h or above), for the
// run-length coder alone and for whole files through the machine's DOS, next
// to memcpy of the same 64000 bytes. Compare the "ratio" counters.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "pcx/pcx_codec.h"
#include "pcx/pcx_mode8.h"
#include "platform/machine/host.h"
#include "platform/machine/machine.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Picture(bool worst) {
    Bytes p(64000);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            p[y * 320 + x] = worst ? uint8_t(0xC0 + (x + 2 * y) % 64) : uint8_t((y / 10) * 13 + x / 100);
    return p;
}

Bytes Encode(const Bytes& picture) {
    Bytes out(2 * 64000 + 64);
    uint8_t* o = out.data();
    for (int y = 0; y < 200; ++y) o = pcx::Mode8EncodeRow(picture.data() + y * 320, 320, o, y == 199);
    out.resize(size_t(o - out.data()));
    return out;
}

pcx::PcxHeader ScreenHeader() {
    pcx::PcxHeader h{};
    h.manufacturer = 0x0A;
    h.version = 5;
    h.encoding = 1;
    h.bitsPerPixel = 8;
    h.xMax = 319;
    h.yMax = 199;
    h.planes = 1;
    h.bytesPerLine = 320;
    return h;
}

double MemcpyNs() {
    static double ns = [] {
        Bytes a(64000, 1), b(64000);
        const int n = 20000;
        auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < n; ++i) {
            std::memcpy(b.data(), a.data(), 64000);
            benchmark::ClobberMemory();
            a[i % 64000] = b[(i * 7) % 64000];
        }
        auto t1 = std::chrono::steady_clock::now();
        return std::chrono::duration<double, std::nano>(t1 - t0).count() / n;
    }();
    return ns;
}

void Ratio(benchmark::State& state, double totalNs) {
    const double per = totalNs / double(state.iterations());
    state.counters["ratio_to_memcpy"] = per / MemcpyNs();
}

void BM_Memcpy64000(benchmark::State& state) {
    Bytes a(64000, 1), b(64000);
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), 64000);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 64000);
}
BENCHMARK(BM_Memcpy64000);

void BM_DecodeRuns(benchmark::State& state) {
    const Bytes data = [&] {
        Bytes d = Encode(Picture(state.range(0) != 0));
        d.resize(d.size() + 2);  // the byte past the limit may be read
        return d;
    }();
    const pcx::PcxHeader h = ScreenHeader();
    Bytes canvas(64000);
    double total = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        pcx::Mode8Decoder d;
        pcx::Mode8DecodeStart(d, canvas.data(), h, 0, 0);
        int32_t pos = pcx::Mode8Decode(d, data.data(), 0, int32_t(data.size()) - 4);
        pcx::Mode8DecodeTail(d, data.data(), pos, int32_t(data.size()) - 2);
        benchmark::DoNotOptimize(canvas.data());
        total += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
    }
    if (canvas != Picture(state.range(0) != 0)) state.SkipWithError("decoded picture differs");
    Ratio(state, total);
    state.SetLabel(state.range(0) ? "worst case" : "long runs");
}
BENCHMARK(BM_DecodeRuns)->Arg(0)->Arg(1);

void BM_EncodeRuns(benchmark::State& state) {
    const Bytes picture = Picture(state.range(0) != 0);
    Bytes out(2 * 64000 + 64);
    double total = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        uint8_t* o = out.data();
        for (int y = 0; y < 200; ++y) o = pcx::Mode8EncodeRow(picture.data() + y * 320, 320, o, y == 199);
        benchmark::DoNotOptimize(o);
        total += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
    }
    Ratio(state, total);
    state.SetLabel(state.range(0) ? "worst case" : "long runs");
}
BENCHMARK(BM_EncodeRuns)->Arg(0)->Arg(1);

// Whole files through DOS handles with the program's 20000-byte buffer.
struct Machine {
    std::filesystem::path dir;
    uint8_t buffer[20000];
    Machine() {
        dir = std::filesystem::temp_directory_path() / ("pcx-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        machine::Settings settings;
        settings.currentDir = dir;
        machine::host::Reset(settings);
        machine::Registers r;
        r.ax = 0x13;
        machine::Intr(0x10, r);
        pcx::InitPcx();
        pcx::PcxSetMode(pcx::kPcxVga256);
        pcx::PcxSetWorkBuffer(buffer, sizeof buffer);
    }
    ~Machine() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

Machine& TheMachine() {
    static Machine m;
    return m;
}

void BM_DisplayFile(benchmark::State& state) {
    Machine& m = TheMachine();
    const bool worst = state.range(0) != 0;
    const Bytes picture = Picture(worst);
    uint8_t* video = machine::Segment(machine::kVideoSegment);
    std::memcpy(video, picture.data(), 64000);
    const char* name = worst ? "WORST.PCX" : "LONG.PCX";
    if (pcx::PcxSaveFile(name, 0, 0, 319, 199, 0) != 0) state.SkipWithError("save failed");
    double total = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        if (pcx::PcxDisplayFile(name, 0, 0, 0) != 0) state.SkipWithError("display failed");
        total += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
    }
    Ratio(state, total);
    state.SetLabel(std::string(worst ? "worst case " : "long runs ") + (m.dir / name).string());
}
BENCHMARK(BM_DisplayFile)->Arg(0)->Arg(1);

void BM_SaveFile(benchmark::State& state) {
    TheMachine();
    const bool worst = state.range(0) != 0;
    const Bytes picture = Picture(worst);
    std::memcpy(machine::Segment(machine::kVideoSegment), picture.data(), 64000);
    double total = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        if (pcx::PcxSaveFile("SAVED.PCX", 0, 0, 319, 199, 0) != 0) state.SkipWithError("save failed");
        total += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
    }
    Ratio(state, total);
    state.SetLabel(worst ? "worst case" : "long runs");
}
BENCHMARK(BM_SaveFile)->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
