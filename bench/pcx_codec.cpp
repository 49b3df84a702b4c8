// The PCX codec on three full 320 x 200 screens: a photo-like picture (our
// own scene, dithered to 256 colours), a flat one of long runs, and the worst
// case for the file's size (no two neighbours equal, every value C0h or
// above). Each iteration times the codec's in-memory entry, a memcpy of the
// 64000 bytes and a plain byte loop doing the same work, one after the other,
// so the ratios compare figures taken side by side. scripts/bench-pcx.sh runs
// this with Pillow on the same files and prints the table.
//
// CHROMAPAD_PCX_PICTURES=DIR writes the three pictures there as PHOTO.PCX,
// FLAT.PCX and WORST.PCX before the benchmarks run.
#include <benchmark/benchmark.h>

#include <time.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "pcx/pcx_codec.h"
#include "picture_convert.h"
#include "platform/machine/host.h"
#include "platform/machine/machine.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr int kW = 320, kH = 200, kPixels = kW * kH;

// ------------------------------------------------------------ pictures

// Hash noise in 0..1, the same on every machine.
double Noise(uint32_t x, uint32_t y, uint32_t seed) {
    uint32_t h = x * 374761393u + y * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return double((h ^ (h >> 16)) & 0xFFFF) / 65535.0;
}

// Value noise, smoothly interpolated between grid points cell apart.
double Smooth(double x, double y, double cell, uint32_t seed) {
    const double gx = x / cell, gy = y / cell;
    const uint32_t ix = uint32_t(gx), iy = uint32_t(gy);
    const double fx = gx - ix, fy = gy - iy;
    const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const double a = Noise(ix, iy, seed), b = Noise(ix + 1, iy, seed);
    const double c = Noise(ix, iy + 1, seed), d = Noise(ix + 1, iy + 1, seed);
    return (a + (b - a) * sx) * (1 - sy) + (c + (d - c) * sx) * sy;
}

// A landscape in full colour: sky, sun, hills with grass texture, a lake;
// then Floyd-Steinberg dithered to a 6 x 7 x 6 colour cube (indices 0..251),
// which is what a photograph scaled to the screen and dithered looks like to
// a run-length coder: mostly single pixels, now and then a short run.
Bytes PhotoPicture(Bytes* paletteOut) {
    std::vector<double> rgb(size_t(kPixels) * 3);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            double r, g, b;
            const double hill = 120 + 25 * std::sin(x / 37.0) + 12 * std::sin(x / 11.0 + 1) +
                                20 * Smooth(x, 0, 40, 3);
            const double sun = std::hypot(x - 250.0, y - 40.0);
            if (y < hill) {
                const double t = y / hill;
                r = 0.35 + 0.45 * t;
                g = 0.55 + 0.35 * t;
                b = 0.95 - 0.1 * t;
                const double cloud = Smooth(x, y * 2, 30, 7) * Smooth(x, y, 12, 8);
                r += 0.5 * cloud, g += 0.5 * cloud, b += 0.4 * cloud;
                if (sun < 18) r = 1, g = 0.95, b = 0.6;
            } else if (y > 170 && x > 60 && x < 230) {
                const double ripple = Smooth(x, y * 6, 9, 11);
                r = 0.15 + 0.2 * ripple, g = 0.3 + 0.25 * ripple, b = 0.55 + 0.3 * ripple;
            } else {
                const double grass = Smooth(x, y, 6, 5) * 0.6 + Noise(x, y, 9) * 0.4;
                const double shade = (y - hill) / (kH - hill + 1);
                r = 0.2 + 0.35 * grass - 0.1 * shade;
                g = 0.45 + 0.4 * grass - 0.2 * shade;
                b = 0.1 + 0.15 * grass;
            }
            double* p = &rgb[(size_t(y) * kW + x) * 3];
            p[0] = r, p[1] = g, p[2] = b;
        }
    constexpr int kLevels[3] = {6, 7, 6};
    Bytes picture(kPixels);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            double* p = &rgb[(size_t(y) * kW + x) * 3];
            int level[3];
            for (int c = 0; c < 3; ++c) {
                const double v = std::fmin(std::fmax(p[c], 0.0), 1.0);
                level[c] = int(std::lround(v * (kLevels[c] - 1)));
                const double err = p[c] - double(level[c]) / (kLevels[c] - 1);
                auto spread = [&](int dx, int dy, double w) {
                    if (x + dx < 0 || x + dx >= kW || y + dy >= kH) return;
                    rgb[(size_t(y + dy) * kW + x + dx) * 3 + c] += err * w;
                };
                spread(1, 0, 7 / 16.0), spread(-1, 1, 3 / 16.0), spread(0, 1, 5 / 16.0), spread(1, 1, 1 / 16.0);
            }
            picture[size_t(y) * kW + x] = uint8_t((level[0] * 7 + level[1]) * 6 + level[2]);
        }
    if (paletteOut) {
        paletteOut->assign(768, 0);
        for (int i = 0; i < 252; ++i) {
            const int lv[3] = {i / 42, (i / 6) % 7, i % 6};
            for (int c = 0; c < 3; ++c) (*paletteOut)[3 * i + c] = uint8_t(lv[c] * 63 / (kLevels[c] - 1));
        }
    }
    return picture;
}

enum Kind { kPhoto, kFlat, kWorst };
const char* const kNames[] = {"photo", "flat", "worst"};
const char* const kFiles[] = {"PHOTO.PCX", "FLAT.PCX", "WORST.PCX"};

Bytes Picture(Kind kind, Bytes* palette = nullptr) {
    if (kind == kPhoto) return PhotoPicture(palette);
    Bytes p(kPixels);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            p[y * kW + x] = kind == kWorst ? uint8_t(0xC0 + (x + 2 * y) % 64) : uint8_t((y / 10) * 13 + x / 100);
    if (palette) {
        palette->assign(768, 0);
        for (int i = 0; i < 768; ++i) (*palette)[i] = uint8_t((i * 37) % 64);
    }
    return p;
}

// ------------------------------------------------------------ the machine

struct Machine {
    std::filesystem::path dir;
    uint8_t buffer[20000];
    Machine() {
        dir = std::filesystem::temp_directory_path() / ("pcx-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        convert::StartScreen(dir);  // the converter's machine: the same codec set-up
        pcx::PcxSetWorkBuffer(buffer, sizeof buffer);  // the program's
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

uint8_t* Video() { return machine::Segment(machine::kVideoSegment); }

void LoadDac(const Bytes& palette) {
    machine::Registers r;
    r.ax = 0x1012;
    r.bx = 0;
    r.cx = 256;
    r.ptr = const_cast<uint8_t*>(palette.data());
    machine::Intr(0x10, r);
}

// The picture on the screen and its file as the codec writes it.
Bytes ShowAndSave(Kind kind) {
    TheMachine();
    Bytes palette;
    const Bytes picture = Picture(kind, &palette);
    std::memcpy(Video(), picture.data(), kPixels);
    LoadDac(palette);
    Bytes file(pcx::kPcxLargestFile);
    uint32_t size = 0;
    if (pcx::PcxSaveBytes(file.data(), uint32_t(file.size()), size, 0, 0, kW - 1, kH - 1, 0) != 0) std::abort();
    file.resize(size);
    return file;
}

// ------------------------------------------------------------ plain loops

// The plain loops: the whole format for a full-screen picture, a byte at a time.
void PlainDecode(const uint8_t* data, size_t size, uint8_t* out) {
    size_t pos = 0, pixel = 0;
    while (pixel < kPixels && pos < size) {
        const uint8_t b = data[pos++];
        if (b < 0xC0) {
            out[pixel++] = b;
            continue;
        }
        const uint8_t v = data[pos++];
        for (int n = b & 0x3F; n > 0 && pixel < kPixels; --n) out[pixel++] = v;
    }
}

uint8_t* PlainEncode(const uint8_t* picture, uint8_t* out) {
    for (int y = 0; y < kH; ++y) {
        const uint8_t* row = picture + y * kW;
        for (int i = 0; i < kW;) {
            const uint8_t v = row[i];
            int n = 1;
            while (i + n < kW && n < 63 && row[i + n] == v) ++n;
            i += n;
            if (n == 1 && v < 0xC0 && !(y == kH - 1 && i == kW)) {
                *out++ = v;
            } else {
                *out++ = uint8_t(0xC0 | n);
                *out++ = v;
            }
        }
    }
    return out;
}

// The thread's own processor time: on a busy machine the time others hold
// the core is nobody's figure. Pillow is timed the same way.
double Now() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e9 + double(t.tv_nsec);
}

struct Totals {
    double codec = 0, copy = 0, loop = 0;
    void Report(benchmark::State& state, const char* name) const {
        const double n = double(state.iterations());
        state.counters["codec_us"] = codec / n / 1000;
        state.counters["memcpy_us"] = copy / n / 1000;
        state.counters["loop_us"] = loop / n / 1000;
        state.counters["ratio_to_memcpy"] = codec / copy;
        state.counters["ratio_to_loop"] = codec / loop;
        state.SetLabel(name);
    }
};

// ------------------------------------------------------------ benchmarks

void BM_Decode(benchmark::State& state) {
    const Kind kind = Kind(state.range(0));
    const Bytes file = ShowAndSave(kind);
    const Bytes picture = Picture(kind);
    const size_t dataSize = file.size() - pcx::kPcxHeaderBytes - pcx::kPcxTrailerSize;
    Bytes copy(kPixels), plain(kPixels);
    Totals t;
    for (auto _ : state) {
        const double t0 = Now();
        if (pcx::PcxDisplayBytes(file.data(), uint32_t(file.size()), 0, 0, 0) != 0) state.SkipWithError("display failed");
        benchmark::ClobberMemory();
        const double t1 = Now();
        std::memcpy(copy.data(), picture.data(), kPixels);
        benchmark::ClobberMemory();
        const double t2 = Now();
        PlainDecode(file.data() + pcx::kPcxHeaderBytes, dataSize, plain.data());
        benchmark::ClobberMemory();
        const double t3 = Now();
        t.codec += t1 - t0, t.copy += t2 - t1, t.loop += t3 - t2;
    }
    if (std::memcmp(Video(), picture.data(), kPixels) != 0) state.SkipWithError("decoded picture differs");
    if (plain != picture) state.SkipWithError("plain loop's picture differs");
    t.Report(state, kNames[kind]);
    state.counters["file_bytes"] = double(file.size());
}
BENCHMARK(BM_Decode)->Arg(kPhoto)->Arg(kFlat)->Arg(kWorst);

void BM_Encode(benchmark::State& state) {
    const Kind kind = Kind(state.range(0));
    const Bytes file = ShowAndSave(kind);
    const Bytes picture = Picture(kind);
    Bytes out(pcx::kPcxLargestFile), copy(kPixels), plain(2 * kPixels);
    uint32_t size = 0;
    uint8_t* plainEnd = plain.data();
    Totals t;
    for (auto _ : state) {
        const double t0 = Now();
        if (pcx::PcxSaveBytes(out.data(), uint32_t(out.size()), size, 0, 0, kW - 1, kH - 1, 0) != 0)
            state.SkipWithError("save failed");
        benchmark::ClobberMemory();
        const double t1 = Now();
        std::memcpy(copy.data(), picture.data(), kPixels);
        benchmark::ClobberMemory();
        const double t2 = Now();
        plainEnd = PlainEncode(picture.data(), plain.data());
        benchmark::ClobberMemory();
        const double t3 = Now();
        t.codec += t1 - t0, t.copy += t2 - t1, t.loop += t3 - t2;
    }
    const size_t data = size - pcx::kPcxHeaderBytes - pcx::kPcxTrailerSize;
    if (size != file.size() || size_t(plainEnd - plain.data()) != data ||
        std::memcmp(out.data() + pcx::kPcxHeaderBytes, plain.data(), data) != 0)
        state.SkipWithError("the plain loop's bytes differ");
    t.Report(state, kNames[kind]);
}
BENCHMARK(BM_Encode)->Arg(kPhoto)->Arg(kFlat)->Arg(kWorst);

// Whole files through DOS handles with the program's 20000-byte buffer.
void BM_DisplayFile(benchmark::State& state) {
    const Kind kind = Kind(state.range(0));
    ShowAndSave(kind);
    if (pcx::PcxSaveFile(kFiles[kind], 0, 0, kW - 1, kH - 1, 0) != 0) state.SkipWithError("save failed");
    for (auto _ : state)
        if (pcx::PcxDisplayFile(kFiles[kind], 0, 0, 0) != 0) state.SkipWithError("display failed");
    state.SetLabel(kNames[kind]);
}
BENCHMARK(BM_DisplayFile)->Arg(kPhoto)->Arg(kFlat)->Arg(kWorst);

void BM_SaveFile(benchmark::State& state) {
    const Kind kind = Kind(state.range(0));
    ShowAndSave(kind);
    for (auto _ : state)
        if (pcx::PcxSaveFile("SAVED.PCX", 0, 0, kW - 1, kH - 1, 0) != 0) state.SkipWithError("save failed");
    state.SetLabel(kNames[kind]);
}
BENCHMARK(BM_SaveFile)->Arg(kPhoto)->Arg(kFlat)->Arg(kWorst);

// The pictures as files, for the peers in scripts/bench-pcx.sh.
void WritePictures(const char* dir) {
    for (Kind kind : {kPhoto, kFlat, kWorst}) {
        const Bytes file = ShowAndSave(kind);
        const std::string path = std::string(dir) + "/" + kFiles[kind];
        FILE* f = std::fopen(path.c_str(), "wb");
        if (!f || std::fwrite(file.data(), 1, file.size(), f) != file.size() || std::fclose(f) != 0) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            std::exit(1);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (const char* dir = std::getenv("CHROMAPAD_PCX_PICTURES")) WritePictures(dir);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
