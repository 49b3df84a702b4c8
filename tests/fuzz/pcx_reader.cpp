// libFuzzer target: any bytes as a picture file, displayed and its palette
// read through the codec's in-memory entries (the file entries are these with
// the DOS calls around them; a test holds the two to the same result on the
// kept corpus). The canvas and the video memory behind it are checked for
// writes outside the picture's place. The input also picks the vector paths
// the coder may take, and an area of the screen it left, which is saved and
// read back: the same pixels again.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <vector>

#include "pcx/pcx_codec.h"
#include "pcx/pcx_mode8.h"
#include "platform/machine/host.h"
#include "platform/machine/machine.h"
#include "platform/machine/wrap16.h"

namespace {

constexpr uint8_t kUntouched = 0xA5;
uint8_t untouchedRow[65536];

void StartMachine() {
    static const bool started = [] {
        machine::host::Reset(machine::Settings{});
        machine::Registers r;
        r.ax = 0x0013;
        machine::Intr(0x10, r);
        std::memset(untouchedRow, kUntouched, sizeof untouchedRow);
        return true;
    }();
    (void)started;
}

// Bytes [from, to) of the video memory still hold the fill.
bool Untouched(const uint8_t* video, int32_t from, int32_t to) {
    return from >= to || std::memcmp(video + from, untouchedRow, size_t(to - from)) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    StartMachine();
    pcx::InitPcx();
    pcx::PcxSetMode(pcx::kPcxVga256);

    uint8_t* video = machine::Segment(machine::kVideoSegment);
    std::memset(video, kUntouched, 65536);
    // The position comes from the input too, so cutting at every edge is tried.
    const int16_t x = size > 2 ? machine::Wrap16(int8_t(data[size - 1]) * 3) : 0;
    const int16_t y = size > 2 ? machine::Wrap16(int8_t(data[size - 2]) * 2) : 0;
    const uint32_t length = uint32_t(size);
    static const int kVectorBits[] = {256, 128, 0};
    pcx::Mode8VectorBits(kVectorBits[size > 3 ? data[size - 3] % 3 : 0]);
    const int16_t status = pcx::PcxDisplayBytes(data, length, x, y, 0);
    if (status > 0) std::abort();
    if (!Untouched(video, 64000, 65536)) std::abort();  // written past the canvas
    if (size >= size_t(pcx::kPcxHeaderBytes)) {
        // Pixels land only inside the picture's rectangle at (x, y): every
        // row outside it, and each row's parts left and right of it, untouched.
        const pcx::PcxHeader h = pcx::DecodePcxHeader(data);
        const int32_t w = int32_t(h.xMax) - h.xMin + 1, ht = int32_t(h.yMax) - h.yMin + 1;
        const auto edge = [](int64_t v, int64_t lo, int64_t hi) { return int32_t(std::clamp(v, lo, hi)); };
        const int32_t top = edge(y, 0, 200), bottom = edge(int64_t(y) + std::max(ht, 0), top, 200);
        const int32_t left = edge(x, 0, 320), right = edge(int64_t(x) + std::max(w, 0), left, 320);
        if (!Untouched(video, 0, top * 320) || !Untouched(video, bottom * 320, 64000)) std::abort();
        for (int32_t row = top; row < bottom; ++row)
            if (!Untouched(video, row * 320, row * 320 + left) ||
                !Untouched(video, row * 320 + right, row * 320 + 320))
                std::abort();
    } else if (!Untouched(video, 0, 64000)) {
        std::abort();  // no header, no pixels
    }

    if (size > 8) {
        // The screen as the picture left it, an area of it saved and read back.
        static std::vector<uint8_t> screen(64000), file(pcx::kPcxLargestFile);
        std::memcpy(screen.data(), video, 64000);
        const int16_t x1 = int16_t(data[size - 4] * 320 / 256), y1 = int16_t(data[size - 5] * 200 / 256);
        const int16_t x2 = int16_t(std::min(319, x1 + data[size - 6] * 2)), y2 = int16_t(std::min(199, y1 + data[size - 7]));
        uint32_t saved = 0;
        if (pcx::PcxSaveBytes(file.data(), uint32_t(file.size()), saved, x1, y1, x2, y2, 0) != pcx::kPcxOk) std::abort();
        std::memset(video, kUntouched, 65536);
        if (pcx::PcxDisplayBytes(file.data(), saved, x1, y1, 0) != pcx::kPcxOk) std::abort();
        for (int32_t row = y1; row <= y2; ++row)
            if (std::memcmp(video + row * 320 + x1, screen.data() + row * 320 + x1, size_t(x2 - x1 + 1)) != 0)
                std::abort();
    }

    pcx::PackedPalette palette;
    const int16_t ps = pcx::PcxReadPaletteBytes(pcx::kPcxVga256, data, length, palette);
    if (ps > 0) std::abort();
    if (ps == 0) pcx::PcxSetPalette(palette);
    if (pcx::PcxReadPaletteBytes(7, data, length, palette) > 0) std::abort();
    return 0;
}
