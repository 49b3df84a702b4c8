// The machine's display as the page's canvas shows it: mode 13h through the
// DAC, or the text screen with its glyphs, stretched to 4:3 by the same
// per-axis tables that map the mouse back. The driver's pointer is a small
// picture of its own, laid over the canvas where its cell is, so a pointer
// moving over an unchanged picture never redraws the canvas. Pixels are RGBA
// bytes, as a canvas's ImageData holds them.
#pragma once

#include <cstdint>
#include <utility>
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

    // Draws the display; returns the part of the canvas that changed (all of
    // it when whole asks, as after a new layout). The pointer's picture is
    // drawn anew when it or the picture under it changed.
    DirtyRect Present(bool text, bool cursorOn, int cursorColumn, int cursorRow, bool whole);
    // Only the text cursor blinked: its cell alone.
    DirtyRect PresentCursor(bool cursorOn);

    // True once after the pointer's picture moved, went away or changed;
    // pixelsToo tells whether its pixels changed, not only its place.
    bool TakePointerChange(bool& pixelsToo) {
        pixelsToo = std::exchange(pointerPixelsChanged_, false);
        return std::exchange(pointerChanged_, false);
    }
    // Where the pointer's picture lies on the canvas (empty: no pointer shown)
    // and its pixels, row after row, transparent where it shows the canvas.
    const DirtyRect& PointerRect() const { return pointerRect_; }
    const uint8_t* PointerPixels() const { return reinterpret_cast<const uint8_t*>(pointer_.data()); }

private:
    // Source x0..x1-1, y0..y1-1 in 640 x 400 units (shift 1: a 320 x 200 source).
    DirtyRect Scale(const uint8_t* source, int sourceWidth, int shift, const uint32_t* colours, int x0, int x1,
                    int y0, int y1);
    // The part of the 320 x 200 picture that differs from what is shown.
    DirtyRect ChangedArea() const;
    void DrawPointer();
    void HidePointer();
    void RenderText(const uint8_t* cells, int column, int row, bool cursorOn);

    const machine::screen::Glyphs& font_;
    machine::screen::Viewport view_;
    std::vector<uint32_t> pixels_;
    bool pictureShown_ = false;
    uint8_t shownVideo_[64000] = {};
    uint8_t shownDac_[768] = {};
    uint32_t colours_[256] = {};
    machine::screen::PointerCell shownPointer_;
    int cursorColumn_ = 0, cursorRow_ = 0;
    uint8_t withPointer_[64000] = {};   // the picture with the pointer drawn in, around its cell
    std::vector<uint32_t> scaled_;      // the canvas's size: where that cell is scaled first
    std::vector<uint32_t> pointer_;
    DirtyRect pointerRect_;
    bool pointerChanged_ = false, pointerPixelsChanged_ = false;
    std::vector<uint8_t> textRaster_;
};

}  // namespace web
