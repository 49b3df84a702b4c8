// The pieces every presenter of the display draws with (the window, the web
// page): the driver's pointer over the picture and one cell of the text
// screen, both as colour indices.
#pragma once

#include <cstdint>

#include "platform/machine/screen.h"

namespace machine::screen {

// A 6-bit DAC value as 8 bits.
inline uint8_t Widen(uint8_t sixBits) {
    sixBits &= 63;
    return uint8_t(sixBits << 2 | sixBits >> 4);
}

// The 16 colours of the text screen (the EGA set, brown for 6), 6-bit.
void TextColour(int index, uint8_t& r, uint8_t& g, uint8_t& b);

// The driver's pointer as it would be drawn now (visible false: none).
struct PointerCell {
    bool visible = false;
    int x = 0, y = 0;            // top left of its 16 x 16 cell, source pixels
    uint16_t masks[32] = {};     // screen mask, then pointer mask
    bool operator==(const PointerCell&) const = default;
};
PointerCell CurrentPointer();

// Draws the pointer into a 320 x 200 picture of indices, cut to it: AND with
// the screen mask, XOR with the pointer mask, as the driver does.
void OverlayPointer(const PointerCell& p, uint8_t* picture);

// The cell's part of the picture, cut to it: false when none of it shows.
bool PointerArea(const PointerCell& p, int& x0, int& y0, int& x1, int& y1);

// One cell of the 80 x 25 text screen into a 640 x 400 raster of colour
// indices (foreground 0..15, background 0..7); the cursor is two lines near
// the cell's bottom when cursorHere.
void RenderTextCell(const Glyphs& font, const uint8_t* cells, int column, int row, bool cursorHere,
                    uint8_t* raster);

}  // namespace machine::screen
