// libFuzzer target: any bytes as a picture file, displayed and its palette
// read, through the machine's DOS files, with the built-in and a caller's
// buffer. The canvas and the video memory behind it are checked for writes
// outside the picture's place.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "pcx/pcx_codec.h"
#include "platform/machine/host.h"
#include "platform/machine/machine.h"
#include "platform/machine/wrap16.h"

namespace {

std::filesystem::path Scratch() {
    static std::filesystem::path dir = [] {
        std::filesystem::path d =
            std::filesystem::temp_directory_path() / ("pcx-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        machine::Settings settings;
        settings.currentDir = d;
        machine::host::Reset(settings);
        return d;
    }();
    return dir;
}

uint8_t buffer[2048];

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::filesystem::path dir = Scratch();
    FILE* f = std::fopen((dir / "F.PCX").c_str(), "wb");
    if (!f) std::abort();
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);

    machine::Registers r;
    r.ax = 0x0013;
    machine::Intr(0x10, r);
    pcx::InitPcx();
    pcx::PcxSetMode(pcx::kPcxVga256);
    if (size && (data[0] & 1)) pcx::PcxSetWorkBuffer(buffer, sizeof buffer);

    uint8_t* video = machine::Segment(machine::kVideoSegment);
    std::memset(video, 0xA5, 65536);
    // The position comes from the input too, so cutting at every edge is tried.
    const int16_t x = size > 2 ? machine::Wrap16(int8_t(data[size - 1]) * 3) : 0;
    const int16_t y = size > 2 ? machine::Wrap16(int8_t(data[size - 2]) * 2) : 0;
    const int16_t status = pcx::PcxDisplayFile("F.PCX", x, y, 0);
    if (status > 0) std::abort();
    for (int i = 64000; i < 65536; ++i)
        if (video[i] != 0xA5) std::abort();  // written past the canvas
    if (size >= size_t(pcx::kPcxHeaderBytes)) {
        // Pixels land only inside the picture's rectangle at (x, y).
        const pcx::PcxHeader h = pcx::DecodePcxHeader(data);
        const int32_t w = int32_t(h.xMax) - h.xMin + 1, ht = int32_t(h.yMax) - h.yMin + 1;
        for (int32_t row = 0; row < 200; ++row)
            for (int32_t col = 0; col < 320; ++col)
                if (video[row * 320 + col] != 0xA5 &&
                    (col < x || col >= x + w || row < y || row >= y + ht))
                    std::abort();
    }

    pcx::PackedPalette palette;
    const int16_t ps = pcx::PcxReadPalette(pcx::kPcxVga256, "F.PCX", palette);
    if (ps == 0) pcx::PcxSetPalette(palette);
    pcx::PcxReadPalette(7, "F.PCX", palette);
    return 0;
}
