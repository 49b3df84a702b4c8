#include "platform/backend/web/page_raster.h"

#include <algorithm>
#include <cstring>

#include "platform/machine/host.h"

namespace web {

namespace {

using machine::screen::PointerCell;
using machine::screen::Widen;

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
    view_.x = view_.y = 0;
    pixels_.assign(size_t(view_.width) * size_t(view_.height), Rgba(0, 0, 0));
    pictureShown_ = false;
}

DirtyRect PageRaster::Present(bool text, bool cursorOn, int cursorColumn, int cursorRow, bool whole) {
    cursorColumn_ = cursorColumn;
    cursorRow_ = cursorRow;
    if (!text && !whole && pictureShown_ &&
        std::memcmp(shownVideo_, machine::host::VideoMemory(), sizeof shownVideo_) == 0 &&
        std::memcmp(shownDac_, machine::host::Dac(), sizeof shownDac_) == 0)
        return PresentPointer();
    if (text) {
        textRaster_.resize(640 * 400);
        const uint8_t* cells = machine::host::TextScreen();
        for (int row = 0; row < 25; ++row)
            for (int column = 0; column < 80; ++column) RenderText(cells, column, row, cursorOn);
        uint32_t colours[256] = {};
        TextColours(colours);
        pictureShown_ = false;
        return Scale(textRaster_.data(), 640, 0, colours, 0, 640, 0, 400);
    }
    std::memcpy(shownVideo_, machine::host::VideoMemory(), sizeof shownVideo_);
    std::memcpy(picture_, shownVideo_, sizeof picture_);
    shownPointer_ = machine::screen::CurrentPointer();
    machine::screen::OverlayPointer(shownPointer_, picture_);
    const uint8_t* dac = machine::host::Dac();
    std::memcpy(shownDac_, dac, sizeof shownDac_);
    for (int i = 0; i < 256; ++i) colours_[i] = Rgba(Widen(dac[3 * i]), Widen(dac[3 * i + 1]), Widen(dac[3 * i + 2]));
    pictureShown_ = true;
    return Scale(picture_, 320, 1, colours_, 0, 640, 0, 400);
}

DirtyRect PageRaster::PresentCursor(bool cursorOn) {
    if (textRaster_.size() != 640 * 400) return Present(true, cursorOn, cursorColumn_, cursorRow_, true);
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

DirtyRect PageRaster::Union(const DirtyRect& a, const DirtyRect& b) {
    if (a.Empty()) return b;
    if (b.Empty()) return a;
    const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const int x1 = std::max(a.x + a.width, b.x + b.width), y1 = std::max(a.y + a.height, b.y + b.height);
    return DirtyRect{x0, y0, x1 - x0, y1 - y0};
}

DirtyRect PageRaster::PresentPointer() {
    const PointerCell now = machine::screen::CurrentPointer();
    if (now == shownPointer_) return {};
    const PointerCell before = shownPointer_;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // Where it was goes back to the picture; then it is drawn where it is.
    for (const PointerCell* p : {&before, &now})
        if (machine::screen::PointerArea(*p, x0, y0, x1, y1))
            for (int y = y0; y < y1; ++y) std::memcpy(picture_ + y * 320 + x0, shownVideo_ + y * 320 + x0, size_t(x1 - x0));
    machine::screen::OverlayPointer(now, picture_);
    shownPointer_ = now;
    DirtyRect dirty;
    for (const PointerCell* p : {&before, &now})
        if (machine::screen::PointerArea(*p, x0, y0, x1, y1))
            dirty = Union(dirty, Scale(picture_, 320, 1, colours_, 2 * x0, 2 * x1, 2 * y0, 2 * y1));
    return dirty;
}

void PageRaster::RenderText(const uint8_t* cells, int column, int row, bool cursorOn) {
    const bool cursorHere = cursorOn && column == cursorColumn_ - 1 && row == cursorRow_ - 1;
    machine::screen::RenderTextCell(font_, cells, column, row, cursorHere, textRaster_.data());
}

}  // namespace web
