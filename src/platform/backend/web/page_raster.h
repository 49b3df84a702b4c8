// The machine's display as the page's canvas shows it: mode 13h through the
// DAC with the driver's pointer over it, or the text screen with its glyphs,
// stretched to 4:3 by the same per-axis tables that map the mouse back.
// Pixels are RGBA bytes, as a canvas's ImageData holds them.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/machine/screen.h"
#include "platform/machine/screen_cells.h"
#include "platform/machine/viewport.h"

namespace web {

struct DirtyRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool Empty() const { return width <= 0 || height <= 0; }
};

class PageRaster {
public:
    explicit PageRaster(const machine::screen::Glyphs& font) : font_(font) {}

    // The space the page gives the picture, in device pixels: the canvas
    // becomes the largest 4:3 rectangle in it.
    void Layout(int spaceWidth, int spaceHeight);
    // Canvas-relative positions: the picture's own tables, without the margin.
    const machine::screen::Viewport& View() const { return view_; }
    int Width() const { return view_.width; }
    int Height() const { return view_.height; }
    const uint8_t* Pixels() const { return reinterpret_cast<const uint8_t*>(pixels_.data()); }

    // Draws the display; returns the part of the canvas that changed. When
    // only the pointer moved over an unchanged picture, just its old and new
    // cells are drawn, unless whole asks for everything (a new layout).
    DirtyRect Present(bool text, bool cursorOn, int cursorColumn, int cursorRow, bool whole);
    // Only the text cursor blinked: its cell alone.
    DirtyRect PresentCursor(bool cursorOn);

private:
    // Source x0..x1-1, y0..y1-1 in 640 x 400 units (shift 1: a 320 x 200 source).
    DirtyRect Scale(const uint8_t* source, int sourceWidth, int shift, const uint32_t* colours, int x0, int x1,
                    int y0, int y1);
    DirtyRect PresentPointer();
    void RenderText(const uint8_t* cells, int column, int row, bool cursorOn);
    static DirtyRect Union(const DirtyRect& a, const DirtyRect& b);

    const machine::screen::Glyphs& font_;
    machine::screen::Viewport view_;
    std::vector<uint32_t> pixels_;
    bool pictureShown_ = false;
    uint8_t shownVideo_[64000] = {};
    uint8_t shownDac_[768] = {};
    uint32_t colours_[256] = {};
    machine::screen::PointerCell shownPointer_;
    int cursorColumn_ = 0, cursorRow_ = 0;
    uint8_t picture_[64000] = {};
    std::vector<uint8_t> textRaster_;
};

}  // namespace web
