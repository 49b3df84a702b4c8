// The picture a person sees on the machine's display, without the mouse
// pointer: for back ends that present it and for screenshots.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace machine::screen {

// Code page 437 to Unicode (00h shown as a blank).
uint32_t Cp437ToUnicode(uint8_t c);
// The same as UTF-8 bytes.
std::string Cp437ToUtf8(uint8_t c);
// The code page 437 byte for a typed code point, -1 when it has none.
int UnicodeToCp437(uint32_t codePoint);
// Row 0..24 of the text screen, its 80 characters as UTF-8.
std::string TextLineUtf8(int row);

// 8 x 16 glyphs of the 256 characters, one byte a row, bit 7 leftmost.
using Glyphs = std::array<std::array<uint8_t, 16>, 256>;
constexpr const char* kUnifontPath = "/usr/share/unifont/unifont.hex";
// Reads them from a unifont .hex file, stopping once it has them all; glyphs
// it lacks stay blank and are counted in missing. False with a one-line error
// when the file cannot be read or holds none of them.
bool ReadGlyphs(const std::string& path, Glyphs& glyphs, std::string& error, int* missing = nullptr);
// The same from unifont's .hex file once, all 256 required; false with a one-line error.
bool LoadGlyphs(const Glyphs*& glyphs, std::string& error, const std::string& path = kUnifontPath);

// Renders the current display as 8-bit RGB: mode 13h as 320 x 200 through the
// DAC (6-bit values scaled to 8 bits), text mode as 640 x 400 cells of 8 x 16.
bool Render(std::vector<uint8_t>& rgb, int& width, int& height, std::string& error);

// Which source pixel each of size pixels along one axis shows when a picture
// of sourceSize pixels is stretched to size: i * sourceSize / size. The
// window's tables (640 x 400 units) and the 4:3 screenshot both use it.
std::vector<uint16_t> AxisTable(int size, int sourceSize);

// The display as the window shows it at 4:3, stretched to width x height
// (screenshots use 640 x 480): each pixel of mode 13h 1.2 times as tall as wide.
bool Render43(std::vector<uint8_t>& rgb, int width, int height, std::string& error);

// An RGB picture of at most 256 colours as indices and its palette (RGB
// triples in order of first appearance); false when it has more colours.
bool IndexColours(const std::vector<uint8_t>& rgb, std::vector<uint8_t>& indices, std::vector<uint8_t>& palette);

// Writes an RGB picture as PNG; false with a one-line error.
bool WritePng(const std::string& path, const std::vector<uint8_t>& rgb, int width, int height,
              std::string& error);
// The same with an alpha channel (4 bytes a pixel).
bool WritePngRgba(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height,
                  std::string& error);
// An indexed picture, one byte a pixel, with at most 256 palette colours as
// 8-bit RGB triples.
bool WritePngIndexed(const std::string& path, const std::vector<uint8_t>& indices, int width, int height,
                     const std::vector<uint8_t>& paletteRgb, std::string& error);

}  // namespace machine::screen
