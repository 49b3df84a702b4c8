#include "platform/machine/screen_cells.h"

#include <algorithm>
#include <cstring>

#include "platform/machine/host.h"

namespace machine::screen {

void TextColour(int index, uint8_t& r, uint8_t& g, uint8_t& b) {
    const int intense = (index & 8) ? 21 : 0;
    r = uint8_t(((index & 4) ? 42 : 0) + intense);
    g = uint8_t(((index & 2) ? (index == 6 ? 21 : 42) : 0) + intense);
    b = uint8_t(((index & 1) ? 42 : 0) + intense);
}

PointerCell CurrentPointer() {
    PointerCell p;
    int x = 0, y = 0, hotX = 0, hotY = 0;
    const uint16_t* screenMask = nullptr;
    const uint16_t* cursorMask = nullptr;
    if (!host::PointerVisible(x, y, screenMask, cursorMask, hotX, hotY)) return p;
    p.visible = true;
    p.x = x - hotX;
    p.y = y - hotY;
    std::memcpy(p.masks, screenMask, 16 * sizeof(uint16_t));
    std::memcpy(p.masks + 16, cursorMask, 16 * sizeof(uint16_t));
    return p;
}

void OverlayPointer(const PointerCell& p, uint8_t* picture) {
    if (!p.visible) return;
    for (int r = 0; r < 16; ++r) {
        const int py = p.y + r;
        if (py < 0 || py >= 200) continue;
        for (int c = 0; c < 16; ++c) {
            const int px = p.x + c;
            if (px < 0 || px >= 320) continue;
            const uint16_t bit = uint16_t(0x8000u >> c);
            uint8_t& pixel = picture[py * 320 + px];
            if (!(p.masks[r] & bit)) pixel = 0;
            if (p.masks[16 + r] & bit) pixel ^= 15;
        }
    }
}

bool PointerArea(const PointerCell& p, int& x0, int& y0, int& x1, int& y1) {
    if (!p.visible) return false;
    x0 = std::max(p.x, 0);
    y0 = std::max(p.y, 0);
    x1 = std::min(p.x + 16, 320);
    y1 = std::min(p.y + 16, 200);
    return x0 < x1 && y0 < y1;
}

void RenderTextCell(const Glyphs& font, const uint8_t* cells, int column, int row, bool cursorHere,
                    uint8_t* raster) {
    const uint8_t ch = cells[(row * 80 + column) * 2];
    const uint8_t attr = cells[(row * 80 + column) * 2 + 1];
    const uint8_t fg = attr & 15, bg = (attr >> 4) & 7;
    for (int line = 0; line < 16; ++line) {
        uint8_t bits = font[ch][line];
        if (cursorHere && line >= 13 && line <= 14) bits = 0xFF;
        uint8_t* out = raster + size_t(row * 16 + line) * 640 + column * 8;
        for (int b = 0; b < 8; ++b) out[b] = (bits & (0x80 >> b)) ? fg : bg;
    }
}

}  // namespace machine::screen
