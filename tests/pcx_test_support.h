// Shared by the PCX tests: a fresh machine in mode 13h whose DOS current
// directory is a scratch directory, and builders for PCX files.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "pcx/pcx_codec.h"
#include "platform/machine/host.h"
#include "platform/machine/machine.h"

namespace pcxtest {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// A file that can't be opened reads as an empty vector, so callers can't tell a missing file from
// an empty one.
inline Bytes ReadHostFile(const fs::path& path) {
    std::ifstream f(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), {});
}

inline void WriteHostFile(const fs::path& path, const Bytes& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// AX holds the 8-bit mode alone, so AH is 0, the BIOS function that sets the mode.
inline void SetVideoMode(uint8_t mode) {
    machine::Registers r;
    r.ax = mode;
    machine::Intr(0x10, r);
}

// Sets the whole DAC in one BIOS call: BX is the first register, CX the count, so palette must
// point to 256 * 3 = 768 bytes.
inline void LoadDac(const uint8_t* palette) {
    machine::Registers r;
    r.ax = 0x1012;
    r.bx = 0;
    r.cx = 256;
    r.ptr = const_cast<uint8_t*>(palette);
    machine::Intr(0x10, r);
}

// A header for an 8-bit picture of w x h at (0, 0).
inline pcx::PcxHeader Header(int w, int h, int bytesPerLine = -1) {
    pcx::PcxHeader hd{};
    hd.manufacturer = 0x0A;
    hd.version = 5;
    hd.encoding = 1;
    hd.bitsPerPixel = 8;
    // The limits are inclusive: a width of 320 gives xMax 319.
    hd.xMax = uint16_t(w - 1);
    hd.yMax = uint16_t(h - 1);
    hd.planes = 1;
    // Unless given, the line length is the width rounded up to even: 5 becomes 6, 320 stays. Any
    // value from 0 up is taken as it is, odd ones included.
    hd.bytesPerLine = uint16_t(bytesPerLine < 0 ? w + (w & 1) : bytesPerLine);
    hd.paletteInfo = 1;
    return hd;
}

// Copies the struct as it lies in memory, so its layout must be that of the file's header.
inline Bytes FileBytes(const pcx::PcxHeader& hd, const Bytes& data) {
    Bytes out(sizeof hd);
    std::memcpy(out.data(), &hd, sizeof hd);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

inline void AppendTrailer(Bytes& file, uint8_t marker, const Bytes& palette768) {
    file.push_back(marker);
    file.insert(file.end(), palette768.begin(), palette768.end());
}

// A plain encoder for building test files: every pixel a count and a value,
// so that it shares nothing with the codec's run finder.
inline Bytes EncodePairs(const Bytes& pixels) {
    Bytes out;
    for (uint8_t v : pixels) {
        // The top two bits mark a count, the low six hold 1. Values from 0xC0 up need this prefix;
        // giving it to the others too makes the output exactly twice the input.
        out.push_back(0xC1);
        out.push_back(v);
    }
    return out;
}

// Both bounds are inclusive, and the same seed repeats the same bytes within one standard library.
inline Bytes RandomBytes(size_t n, uint32_t seed, int lo = 0, int hi = 255) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> d(lo, hi);
    Bytes b(n);
    for (auto& v : b) v = uint8_t(d(rng));
    return b;
}

// Distinct 6-bit colours for every index.
inline Bytes DistinctPalette() {
    Bytes p(768);
    for (int i = 0; i < 256; ++i) {
        p[3 * i] = uint8_t(i & 63);
        p[3 * i + 1] = uint8_t((i * 7 + 5) & 63);
        // Red repeats every 64 entries; the upper bits of i kept here tell those apart: 1 and 65
        // share red 1 but have blue 21 and 5.
        p[3 * i + 2] = uint8_t((i >> 2) ^ 21);
    }
    return p;
}

class MachineFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running side by side apart, the counter the tests
        // within one.
        dir_ = fs::temp_directory_path() /
               ("pcxtest-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        machine::Settings settings;
        settings.currentDir = dir_;
        settings.dataDir = dir_ / "no-data";
        machine::host::Reset(settings);
        SetVideoMode(0x13);
        pcx::InitPcx();
        ASSERT_EQ(pcx::PcxSetMode(pcx::kPcxVga256), 0);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    uint8_t* Video() { return machine::Segment(machine::kVideoSegment); }
    // A copy, so it keeps the screen as it was while Video() shows later changes.
    Bytes Canvas() { return Bytes(Video(), Video() + 64000); }
    Bytes DacBytes() { return Bytes(machine::host::Dac(), machine::host::Dac() + 768); }
    fs::path Path(const std::string& name) { return dir_ / name; }
    void Put(const std::string& name, const Bytes& bytes) { WriteHostFile(Path(name), bytes); }
    Bytes Get(const std::string& name) { return ReadHostFile(Path(name)); }
    std::vector<std::string> Listing() {
        std::vector<std::string> names;
        for (auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
        // Directory order is unspecified; sorting lets tests compare whole lists.
        std::sort(names.begin(), names.end());
        return names;
    }
    fs::path dir_;
    static inline int counter_ = 0;
};

}  // namespace pcxtest
