// The 8 x 16 glyphs of code page 437 for the text screen, read from unifont.hex.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace sdl {

struct TextFont {
    uint8_t rows[256][16] = {};   // one byte a glyph row, bit 7 the leftmost pixel
};

// Scans the file for the 256 code points the code page needs and stops when it
// has them all. False with a one-line reason when the file cannot be read or
// holds none of them; glyphs it lacks stay blank.
bool LoadTextFont(const std::filesystem::path& unifontHex, TextFont& font, std::string& error);

}  // namespace sdl
