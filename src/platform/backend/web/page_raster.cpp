/*
 * Turns the machine's text screen or 320 by 200 picture into RGBA canvas pixels and returns the
 * rectangle that has to be sent on. Layout must run first, as it sets the view and sizes the
 * buffers the drawing writes to. Present compares the picture with a copy of what it last showed,
 * while PresentCursor redraws a single text cell. The pointer never enters the canvas pixels: it
 * becomes a small image of its own, with flags that tell a move from new pixels.
 */
#include "platform/backend/web/page_raster.h"

#include <algorithm>
#include <cstring>

#include "platform/machine/host.h"

namespace web {

namespace {

using machine::screen::PointerCell;
using machine::screen::Widen;

// Red sits in the lowest byte and full alpha in the highest, so little-endian memory holds R, G,
// B, A. Pure red is 0xFF0000FF.
uint32_t Rgba(uint8_t r, uint8_t g, uint8_t b) { return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16 | 0xFF000000u; }

void TextColours(uint32_t* colours) {
    for (int i = 0; i < 16; ++i) {
        uint8_t r, g, b;
        machine::screen::TextColour(i, r, g, b);
        colours[i] = Rgba(Widen(r), Widen(g), Widen(b));
    }
}

}  // namespace

void PageRaster::Layout(int spaceWidth, int spaceHeight) {
    view_ = machine::screen::FitViewport(spaceWidth, spaceHeight);
    // The canvas is exactly as large as the view, so the picture starts at its corner.
    view_.x = view_.y = 0;
    pixels_.assign(size_t(view_.width) * size_t(view_.height), Rgba(0, 0, 0));
    scaled_.assign(pixels_.size(), 0);
    // The pixels were just blacked out; this makes the next picture count as new and be drawn in
    // full.
    pictureShown_ = false;
    HidePointer();
}

DirtyRect PageRaster::Present(bool text, bool cursorOn, int cursorColumn, int cursorRow, bool whole) {
    cursorColumn_ = cursorColumn;
    cursorRow_ = cursorRow;
    if (text) {
        textRaster_.resize(640 * 400);
        const uint8_t* cells = machine::host::TextScreen();
        for (int row = 0; row < 25; ++row)
            for (int column = 0; column < 80; ++column) RenderText(cells, column, row, cursorOn);
        uint32_t colours[256] = {};
        TextColours(colours);
        // Text now covers the canvas, so the saved picture no longer tells what is on it.
        pictureShown_ = false;
        shownPointer_ = PointerCell{};
        HidePointer();
        return Scale(textRaster_.data(), 640, 0, colours, 0, 640, 0, 400);
    }
    const uint8_t* dac = machine::host::Dac();
    // A changed palette can recolour any pixel, so it redraws everything even when video memory is
    // the same. The saved palette counts only while a picture is shown.
    const bool sameColours = pictureShown_ && std::memcmp(shownDac_, dac, sizeof shownDac_) == 0;
    const DirtyRect area = whole || !sameColours ? DirtyRect{0, 0, 320, 200} : ChangedArea();
    DirtyRect dirty;
    if (!area.Empty()) {
        const uint8_t* video = machine::host::VideoMemory();
        // Whole rows are copied although the area may be narrower; outside its columns both copies
        // are equal already.
        std::memcpy(shownVideo_ + area.y * 320, video + area.y * 320, size_t(area.height) * 320);
        if (!sameColours) {
            std::memcpy(shownDac_, dac, sizeof shownDac_);
            for (int i = 0; i < 256; ++i)
                colours_[i] = Rgba(Widen(dac[3 * i]), Widen(dac[3 * i + 1]), Widen(dac[3 * i + 2]));
        }
        pictureShown_ = true;
        // Scale takes coordinates on a 640 by 400 grid, hence the doubling; the shift of 1 goes
        // with the half-size source.
        dirty = Scale(shownVideo_, 320, 1, colours_, 2 * area.x, 2 * (area.x + area.width), 2 * area.y,
                      2 * (area.y + area.height));
    }
    // What the pointer shows depends on the picture under it (its XOR part).
    if (!area.Empty() || !(machine::screen::CurrentPointer() == shownPointer_)) DrawPointer();
    return dirty;
}

// Finds the smallest rectangle holding every difference: equal rows are trimmed from top and
// bottom, then the columns are widened row by row. A single changed pixel at 10, 5 gives {10, 5,
// 1, 1}.
DirtyRect PageRaster::ChangedArea() const {
    const uint8_t* video = machine::host::VideoMemory();
    int y0 = 0, y1 = 200;
    while (y0 < y1 && std::memcmp(shownVideo_ + y0 * 320, video + y0 * 320, 320) == 0) ++y0;
    while (y1 > y0 && std::memcmp(shownVideo_ + (y1 - 1) * 320, video + (y1 - 1) * 320, 320) == 0) --y1;
    if (y0 == y1) return {};
    int x0 = 320, x1 = 0;
    for (int y = y0; y < y1; ++y) {
        const uint8_t* a = shownVideo_ + y * 320;
        const uint8_t* b = video + y * 320;
        if (std::memcmp(a, b, 320) == 0) continue;
        // Each scan stops at the bound found so far, since only a difference beyond it can widen
        // the area.
        int left = 0, right = 320;
        while (left < x0 && a[left] == b[left]) ++left;
        while (right > x1 && a[right - 1] == b[right - 1]) --right;
        x0 = std::min(x0, left);
        x1 = std::max(x1, right);
    }
    return DirtyRect{x0, y0, x1 - x0, y1 - y0};
}

DirtyRect PageRaster::PresentCursor(bool cursorOn) {
    // No text screen has been rendered yet, so one cell would not be enough.
    if (textRaster_.size() != 640 * 400) return Present(true, cursorOn, cursorColumn_, cursorRow_, true);
    // The cursor counts from 1, cells from 0. A position off the screen has nothing to redraw.
    const int column = cursorColumn_ - 1, row = cursorRow_ - 1;
    if (column < 0 || column >= 80 || row < 0 || row >= 25) return {};
    RenderText(machine::host::TextScreen(), column, row, cursorOn);
    uint32_t colours[256] = {};
    TextColours(colours);
    return Scale(textRaster_.data(), 640, 0, colours, column * 8, column * 8 + 8, row * 16, row * 16 + 16);
}

DirtyRect PageRaster::Scale(const uint8_t* source, int sourceWidth, int shift, const uint32_t* colours, int x0,
                            int x1, int y0, int y1) {
    const machine::screen::ViewPart part =
        machine::screen::ScaleIntoView(view_, view_.width, view_.height, source, sourceWidth, shift, colours, x0, x1, y0,
                                       y1, reinterpret_cast<uint8_t*>(pixels_.data()), size_t(view_.width) * 4);
    return DirtyRect{part.x0, part.y0, part.x1 - part.x0, part.y1 - part.y0};
}

void PageRaster::DrawPointer() {
    shownPointer_ = machine::screen::CurrentPointer();
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    if (!machine::screen::PointerArea(shownPointer_, x0, y0, x1, y1)) {
        HidePointer();
        return;
    }
    // Starts again from the bare picture, wiping the last overlay here before the masks are
    // applied.
    for (int y = y0; y < y1; ++y) std::memcpy(withPointer_ + y * 320 + x0, shownVideo_ + y * 320 + x0, size_t(x1 - x0));
    machine::screen::OverlayPointer(shownPointer_, withPointer_);
    const machine::screen::ViewPart part =
        machine::screen::ScaleIntoView(view_, view_.width, view_.height, withPointer_, 320, 1, colours_, 2 * x0, 2 * x1,
                                       2 * y0, 2 * y1, reinterpret_cast<uint8_t*>(scaled_.data()), size_t(view_.width) * 4);
    const DirtyRect rect{part.x0, part.y0, part.x1 - part.x0, part.y1 - part.y0};
    if (rect.Empty()) {
        HidePointer();
        return;
    }
    std::vector<uint32_t> cell(size_t(rect.width) * size_t(rect.height));
    for (int y = 0; y < rect.height; ++y) {
        const size_t from = size_t(rect.y + y) * size_t(view_.width) + size_t(rect.x);
        for (int x = 0; x < rect.width; ++x) {
            const uint32_t colour = scaled_[from + x];
            // Pixels the pointer leaves as they were become 0, fully transparent, so the canvas
            // shows through. Rgba's colours have full alpha and cannot be taken for it.
            cell[size_t(y) * rect.width + x] = colour == pixels_[from + x] ? 0 : colour;
        }
    }
    const bool samePixels = rect.width == pointerRect_.width && rect.height == pointerRect_.height && cell == pointer_;
    if (samePixels && rect.x == pointerRect_.x && rect.y == pointerRect_.y) return;
    // Left alone when only the place changed, so the page can move the image it has. Both flags
    // are only ever raised here, keeping an earlier change that is still to be collected.
    if (!samePixels) pointerPixelsChanged_ = true;
    pointer_.swap(cell);
    pointerRect_ = rect;
    pointerChanged_ = true;
}

void PageRaster::HidePointer() {
    // A pointer already hidden raises no flag, so repeated calls send nothing.
    if (pointerRect_.Empty()) return;
    pointerRect_ = {};
    pointer_.clear();
    pointerChanged_ = pointerPixelsChanged_ = true;
}

void PageRaster::RenderText(const uint8_t* cells, int column, int row, bool cursorOn) {
    // The whole cell is rendered either way, so a call with cursorOn false also removes the
    // cursor.
    const bool cursorHere = cursorOn && column == cursorColumn_ - 1 && row == cursorRow_ - 1;
    machine::screen::RenderTextCell(font_, cells, column, row, cursorHere, textRaster_.data());
}

}  // namespace web
