// chromapad-convert's PNG-to-PCX direction after the PNG is read: an indexed
// picture put on an emulated 320 x 200 screen and saved by Chromapad's own
// codec. The web page's Open picture... runs the same code on the pictures it
// reads with its JavaScript PNG library.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "pcx/pcx_codec.h"
#include "platform/machine/host.h"
#include "platform/machine/machine.h"
#include "platform/machine/screen_cells.h"
#include "platform/machine/wrap16.h"

namespace convert {

constexpr int kWidth = 320, kHeight = 200;

// A picture of palette indices, as a PNG of colour type 3 (or grey) holds it,
// already cut to what fits the screen.
struct Picture {
    uint32_t width = 0, height = 0;          // as the file declares
    uint32_t keptWidth = 0, keptHeight = 0;  // at most 320 x 200
    std::vector<uint8_t> pixels;             // keptWidth x keptHeight indices
    std::vector<uint8_t> palette;            // up to 256 RGB triples, 8 bits
    bool transparency = false;
};

// An 8-bit palette value that the 6-bit DAC holds exactly, widened either
// way (times 4, or with its top bits repeated below).
inline bool SixBitExact(uint8_t v) {
    return v == uint8_t(v >> 2 << 2) || v == machine::screen::Widen(uint8_t(v >> 2));
}

// What the codec's status codes mean, for the user.
inline std::string StatusText(int16_t status) {
    switch (status) {
    case pcx::kPcxOpenFailed: return "the file cannot be opened or created";
    case pcx::kPcxBufferTooSmall: return "the work buffer is too small";
    case pcx::kPcxReadError: return "read error, or the file is cut short";
    case pcx::kPcxWriteError: return "write error (disk full?)";
    case pcx::kPcxNotPcx: return "not a PCX file";
    case pcx::kPcxBadMode: return "no valid display mode";
    case pcx::kPcxWrongVideoMode: return "the screen is not in 320 x 200 x 256 mode";
    case pcx::kPcxBadPalette: return "no 256-colour palette at the end of the file";
    case pcx::kPcxNotVersion5: return "not a version 5 file, so it has no 256-colour palette";
    default: return "status " + std::to_string(status);
    }
}

// A fresh machine whose current folder is dir, its screen in mode 13h.
inline void StartScreen(const std::filesystem::path& dir) {
    machine::Settings settings;
    settings.currentDir = dir;
    machine::host::Reset(settings);
    machine::Registers r;
    r.ax = 0x0013;
    machine::Intr(0x10, r);
    pcx::InitPcx();
    pcx::PcxSetMode(pcx::kPcxVga256);
}

// Writes OUT.PCX in dir from the picture (named inName in the notes); what
// is lost on the way (transparency, the palette's low bits, what lies beyond
// 320 x 200) is told to note. Returns "" or why it failed.
inline std::string IndexedToPcx(const Picture& image, const std::string& inName, const std::filesystem::path& dir,
                                const std::function<void(const std::string&)>& note) {
    if (image.width == 0 || image.height == 0) return inName + ": the picture has no pixels";
    const uint32_t w = image.keptWidth, h = image.keptHeight;
    if (w == 0 || h == 0 || w > uint32_t(kWidth) || h > uint32_t(kHeight) || image.pixels.size() != size_t(w) * h)
        return inName + ": the pixels kept do not match the picture's size";
    if (image.transparency) note(inName + ": transparency is not kept (PCX has none)");
    bool reduced = false;
    for (uint8_t v : image.palette)
        if (!SixBitExact(v)) reduced = true;
    if (reduced)
        note(inName + ": palette values are kept to the display's 6 bits (the low 2 bits of each are dropped)");

    StartScreen(dir);
    if (w < image.width || h < image.height)
        note(inName + " is " + std::to_string(image.width) + " x " + std::to_string(image.height) + "; cut to " +
             std::to_string(w) + " x " + std::to_string(h) + " at the screen's edges");
    uint8_t* video = machine::Segment(machine::kVideoSegment);
    std::memset(video, 0, kWidth * kHeight);
    for (uint32_t y = 0; y < h; ++y) std::memcpy(video + y * kWidth, image.pixels.data() + size_t(y) * w, w);
    pcx::PackedPalette palette{};
    for (size_t i = 0; i < image.palette.size() && i < 768; ++i) palette[i] = image.palette[i] >> 2;
    if (int16_t s = pcx::PcxSetPalette(palette)) return StatusText(s);
    if (int16_t s = pcx::PcxSaveFile("OUT.PCX", 0, 0, machine::Wrap16(w - 1), machine::Wrap16(h - 1), 0))
        return "cannot write the PCX file: " + StatusText(s);
    return {};
}

}  // namespace convert
