// Shared by the PCX tests: a fresh machine in mode 13h whose DOS current
// directory is a scratch directory, and builders for PCX files.
#pragma once

#include <gtest/gtest.h>
#include <png.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "pcx/pcx_codec.h"
#include "platform/machine/host.h"
#include "platform/machine/machine.h"
#include "support/scratch.h"

namespace pcxtest {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

inline Bytes ReadHostFile(const fs::path& path) {
    std::ifstream f(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), {});
}

inline void WriteHostFile(const fs::path& path, const Bytes& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline void SetVideoMode(uint8_t mode) {
    machine::Registers r;
    r.ax = mode;
    machine::Intr(0x10, r);
}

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
    hd.xMax = uint16_t(w - 1);
    hd.yMax = uint16_t(h - 1);
    hd.planes = 1;
    hd.bytesPerLine = uint16_t(bytesPerLine < 0 ? w + (w & 1) : bytesPerLine);
    hd.paletteInfo = 1;
    return hd;
}

inline Bytes FileBytes(const pcx::PcxHeader& hd, const Bytes& data) {
    Bytes out(pcx::kPcxHeaderBytes);
    pcx::EncodePcxHeader(hd, out.data());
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
        out.push_back(0xC1);
        out.push_back(v);
    }
    return out;
}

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
        p[3 * i + 2] = uint8_t((i >> 2) ^ 21);
    }
    return p;
}

// A picture of indices with a 256-entry 8-bit palette (multiples of 4, so the
// DAC's 6 bits hold them exactly).
struct Picture {
    int w = 0, h = 0;
    Bytes index;    // w x h
    Bytes palette;  // 768, 8-bit
    uint8_t Rgb(int x, int y, int c) const { return palette[3 * index[size_t(y) * w + x] + c]; }
};

// A paletted PNG of bits per pixel written row by row, each row's packed
// bytes from rowAt(y).
inline bool StreamPng(const fs::path& path, uint32_t w, uint32_t h, int bits, bool interlaced,
                      const std::vector<png_color>& colours,
                      const std::function<const uint8_t*(uint32_t y)>& rowAt) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_compression_level(png, 1);  // big fixtures stay quick to make
    png_set_IHDR(png, info, w, h, bits, PNG_COLOR_TYPE_PALETTE,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, colours.data(), int(colours.size()));
    png_write_info(png, info);
    const int passes = interlaced ? png_set_interlace_handling(png) : 1;
    for (int pass = 0; pass < passes; ++pass)
        for (uint32_t y = 0; y < h; ++y) png_write_row(png, const_cast<uint8_t*>(rowAt(y)));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return std::fclose(f) == 0;
}

// count distinct colours, each a multiple of 4 (so the DAC's 6 bits hold it).
inline std::vector<png_color> TestColours(size_t count) {
    std::vector<png_color> colours(count);
    for (size_t i = 0; i < count; ++i) colours[i] = png_color{uint8_t(i * 4), uint8_t(252 - i * 4), uint8_t(i * 28)};
    return colours;
}

inline bool WritePalettePng(const fs::path& path, const Picture& p) {
    std::vector<png_color> colours(256);
    for (int i = 0; i < 256; ++i)
        colours[i] = png_color{p.palette[3 * i], p.palette[3 * i + 1], p.palette[3 * i + 2]};
    return StreamPng(path, uint32_t(p.w), uint32_t(p.h), 8, false, colours,
                     [&](uint32_t y) { return p.index.data() + size_t(y) * p.w; });
}

// An 8-bit paletted PNG's indices and palette; false for anything else.
inline bool ReadPalettePng(const fs::path& path, Picture& p) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_read_info(png, info);
    bool ok = png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE && png_get_bit_depth(png, info) == 8;
    if (ok) {
        p.w = int(png_get_image_width(png, info));
        p.h = int(png_get_image_height(png, info));
        png_colorp colours = nullptr;
        int count = 0;
        png_get_PLTE(png, info, &colours, &count);
        p.palette.assign(768, 0);
        for (int i = 0; i < count && i < 256; ++i) {
            p.palette[3 * i] = colours[i].red;
            p.palette[3 * i + 1] = colours[i].green;
            p.palette[3 * i + 2] = colours[i].blue;
        }
        p.index.assign(size_t(p.w) * p.h, 0);
        for (int y = 0; y < p.h; ++y) png_read_row(png, p.index.data() + size_t(y) * p.w, nullptr);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return ok;
}

// The picture and palette of a PCX file through the program's own reader, on
// a machine started afresh in dir.
inline bool DecodeFile(const fs::path& dir, const std::string& name, Bytes& pixels, Bytes& palette) {
    machine::Settings settings;
    settings.currentDir = dir;
    machine::host::Reset(settings);
    SetVideoMode(0x13);
    pcx::InitPcx();
    pcx::PcxSetMode(pcx::kPcxVga256);
    palette.assign(768, 0);
    if (pcx::PcxReadPalette(pcx::kPcxVga256, name, palette.data()) != 0) return false;
    if (pcx::PcxDisplayFile(name, 0, 0, 0) != 0) return false;
    const uint8_t* video = machine::host::VideoMemory();
    pixels.assign(video, video + 64000);
    return true;
}

class MachineFixture : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = testing_support::TestScratchDir("pcxtest");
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
    Bytes Canvas() { return Bytes(Video(), Video() + 64000); }
    Bytes DacBytes() { return Bytes(machine::host::Dac(), machine::host::Dac() + 768); }
    fs::path Path(const std::string& name) { return dir_ / name; }
    void Put(const std::string& name, const Bytes& bytes) { WriteHostFile(Path(name), bytes); }
    Bytes Get(const std::string& name) { return ReadHostFile(Path(name)); }
    std::vector<std::string> Listing() {
        std::vector<std::string> names;
        for (auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    fs::path dir_;
};

}  // namespace pcxtest
