// A frame of mode 13h or the text screen; only the pointer's cells when nothing else changed.
#include "platform/backend/sdl/presenter.h"

#include <algorithm>
#include <cstring>

#include "platform/backend/sdl/window_size.h"
#include "platform/backend/sdl/x11_put.h"
#include "platform/machine/host.h"
#include "platform/machine/screen_cells.h"

namespace sdl {

using machine::screen::PointerCell;
using machine::screen::TextColour;
using machine::screen::Widen;

// The font is held by reference and the window by pointer, so both must outlive the presenter.
Presenter::Presenter(SDL_Window* window, const machine::screen::Glyphs& font) : window_(window), font_(font) {
    Relayout();
}

// Only the staging surface is owned here; the window's surface belongs to SDL.
Presenter::~Presenter() {
    if (staging_) SDL_FreeSurface(staging_);
}

// Clearing pictureShown_ makes the next picture a whole redraw, since the old pixels no longer lie
// where the new viewport puts them.
void Presenter::Relayout() {
    RealWindowSize(window_, layoutW_, layoutH_);
    view_ = FitViewport(layoutW_, layoutH_);
    pictureShown_ = false;
}

// The surface to draw into: the window's own when it has 32-bit pixels.
SDL_Surface* Presenter::Target(SDL_Surface* screen) {
    // The remembered size starts at -1, so the first call always lays out; later it catches a
    // resize even if nobody called Relayout.
    if (screen->w != lastSurfaceW_ || screen->h != lastSurfaceH_) {
        lastSurfaceW_ = screen->w;
        lastSurfaceH_ = screen->h;
        Relayout();
        // The picture goes where the window really is, inside the surface.
        if (layoutW_ > screen->w || layoutH_ > screen->h)
            view_ = FitViewport(std::min(layoutW_, screen->w), std::min(layoutH_, screen->h));
    }
    // Pixels are written as 32-bit values, so a window of another depth is drawn through the
    // staging surface and blitted by the caller.
    if (screen->format->BytesPerPixel == 4) return screen;
    if (!staging_ || staging_->w != screen->w || staging_->h != screen->h) {
        if (staging_) SDL_FreeSurface(staging_);
        staging_ = SDL_CreateRGBSurfaceWithFormat(0, screen->w, screen->h, 32, SDL_PIXELFORMAT_XRGB8888);
    }
    return staging_;
}

// Fills only the first 16 entries of the caller's table, mapped to the pixel format of the surface
// that will be drawn into.
void Presenter::TextColours(const SDL_Surface* target, uint32_t* colours) {
    for (int i = 0; i < 16; ++i) {
        uint8_t r, g, b;
        TextColour(i, r, g, b);
        colours[i] = SDL_MapRGB(target->format, Widen(r), Widen(g), Widen(b));
    }
}

void Presenter::Present(bool text, bool cursorOn, int cursorColumn, int cursorRow, bool whole) {
    // Stored before anything can fail, because RenderTextCell and a later PresentCursor read the
    // position from here.
    cursorColumn_ = cursorColumn;
    cursorRow_ = cursorRow;
    SDL_Surface* screen = SDL_GetWindowSurface(window_);
    if (!screen) return;
    // Must come before the pictureShown_ test: a new surface size clears that flag inside Target.
    SDL_Surface* target = Target(screen);
    if (!target) return;
    // The short way needs an unchanged DAC, because a new colour alters pixels whose bytes in
    // video memory stay the same and ChangedBox would miss them.
    if (!text && !whole && pictureShown_ &&
        std::memcmp(shownDac_, machine::host::Dac(), sizeof shownDac_) == 0) {
        PresentChanges(screen, target);
        return;
    }
    uint32_t colours[256];
    if (text) {
        RenderText(cursorOn);
        TextColours(target, colours);
        // The text now covers the window, so the next picture cannot build on the last one.
        pictureShown_ = false;
    } else {
        RenderPicture();
        const uint8_t* dac = machine::host::Dac();
        for (int i = 0; i < 256; ++i)
            colours[i] = SDL_MapRGB(target->format, Widen(dac[3 * i]), Widen(dac[3 * i + 1]),
                                    Widen(dac[3 * i + 2]));
        // PresentChanges draws with these saved colours, and the saved DAC tells whether they
        // still hold.
        std::memcpy(shownDac_, dac, sizeof shownDac_);
        std::memcpy(shownColours_, colours, sizeof shownColours_);
        pictureShown_ = true;
    }
    if (SDL_MUSTLOCK(target)) SDL_LockSurface(target);
    FillBorders(target);
    if (text) ScaleInto(target, textRaster_.data(), 640, 0, colours, 0, 640, 0, 400);
    else ScaleInto(target, picture_, 320, 1, colours, 0, 640, 0, 400);
    // SDL refuses to blit a locked surface, so the unlock comes before the copy to the window.
    if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
    if (target != screen) SDL_BlitSurface(target, nullptr, screen, nullptr);
    SDL_UpdateWindowSurface(window_);
}

// Only the text cursor blinked: redraw its cell alone.
void Presenter::PresentCursor(bool cursorOn) {
    SDL_Surface* screen = SDL_GetWindowSurface(window_);
    if (!screen) return;
    SDL_Surface* target = Target(screen);
    // Falls back to a full text frame when drawing goes through the staging surface or no text has
    // been rendered yet, which leaves the raster empty.
    if (!target || target != screen || textRaster_.size() != 640 * 400) {
        Present(true, cursorOn, cursorColumn_, cursorRow_);
        return;
    }
    // The cursor position is 1-based; the initial 0 becomes -1 and is turned away by the range
    // check.
    const int column = cursorColumn_ - 1, row = cursorRow_ - 1;
    if (column < 0 || column >= 80 || row < 0 || row >= 25) return;
    RenderTextCell(machine::host::TextScreen(), column, row, cursorOn);
    uint32_t colours[256];
    TextColours(target, colours);
    if (SDL_MUSTLOCK(target)) SDL_LockSurface(target);
    // A cell is 8 x 16 raster pixels: column 10, row 5 covers x 80 to 87 and y 80 to 95.
    SDL_Rect rect = ScaleInto(target, textRaster_.data(), 640, 0, colours, column * 8,
                              column * 8 + 8, row * 16, row * 16 + 16);
    if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
    // SDL's own update is used when PutX11Rects returns false.
    if (rect.w > 0 && rect.h > 0 && !PutX11Rects(screen, &rect, 1)) SDL_UpdateWindowSurfaceRects(window_, &rect, 1);
}

// The top and bottom strips span the full width and the side strips only the picture's height, so
// none overlap. In a 1920 x 1080 window only the sides remain, 240 pixels each.
void Presenter::FillBorders(SDL_Surface* target) {
    const uint32_t black = SDL_MapRGB(target->format, 0, 0, 0);
    const SDL_Rect rects[4] = {
        {0, 0, target->w, view_.y},
        {0, view_.y + view_.height, target->w, target->h - view_.y - view_.height},
        {0, view_.y, view_.x, view_.height},
        {view_.x + view_.width, view_.y, target->w - view_.x - view_.width, view_.height},
    };
    for (const SDL_Rect& r : rects)
        if (r.w > 0 && r.h > 0) SDL_FillRect(target, &r, black);
}

// Scales the source pixels x0..x1-1, y0..y1-1 (in 640 x 400 units; shift 1
// when the source is 320 x 200) into the window; returns the window rect.
SDL_Rect Presenter::ScaleInto(SDL_Surface* target, const uint8_t* source, int sourceWidth, int shift,
                   const uint32_t* colours, int x0, int x1, int y0, int y1) {
    // The pitch is in bytes and may exceed the width times 4, so rows are stepped by it and not by
    // the width.
    uint8_t* topLeft = static_cast<uint8_t*>(target->pixels) + size_t(view_.y) * target->pitch + size_t(view_.x) * 4;
    const machine::screen::ViewPart part =
        machine::screen::ScaleIntoView(view_, target->w - view_.x, target->h - view_.y, source, sourceWidth, shift,
                                       colours, x0, x1, y0, y1, topLeft, size_t(target->pitch));
    // The part drawn is relative to the viewport; adding its corner gives window coordinates.
    return SDL_Rect{view_.x + part.x0, view_.y + part.y0, part.x1 - part.x0, part.y1 - part.y0};
}

// Video memory with the driver's pointer over it (never in video memory itself).
void Presenter::RenderPicture() {
    // shownVideo_ stays free of the pointer, so it can be compared with video memory and used to
    // erase the pointer; only picture_ gets the overlay.
    std::memcpy(shownVideo_, machine::host::VideoMemory(), sizeof shownVideo_);
    std::memcpy(picture_, shownVideo_, sizeof picture_);
    shownPointer_ = machine::screen::CurrentPointer();
    machine::screen::OverlayPointer(shownPointer_, picture_);
}

// The box of the pixels that differ from the picture last shown (w 0: none).
SDL_Rect Presenter::ChangedBox() const {
    const uint8_t* video = machine::host::VideoMemory();
    int top = 0, bottom = 199;
    while (top <= bottom && std::memcmp(shownVideo_ + top * 320, video + top * 320, 320) == 0) ++top;
    // Past this test row top is known to differ, so the search from the bottom stops there at the
    // latest.
    if (top > bottom) return SDL_Rect{0, 0, 0, 0};
    while (std::memcmp(shownVideo_ + bottom * 320, video + bottom * 320, 320) == 0) --bottom;
    // The limits start inside out, so the first differing row sets both. Changes at (10, 5) and
    // (50, 8) give x 10, y 5, width 41, height 4.
    int left = 319, right = 0;
    for (int y = top; y <= bottom; ++y) {
        const uint8_t* was = shownVideo_ + y * 320;
        const uint8_t* is = video + y * 320;
        int l = 0, r = 319;
        while (l <= r && was[l] == is[l]) ++l;
        // Rows between the first and last change may be equal and must not widen the box.
        if (l > r) continue;
        while (was[r] == is[r]) --r;
        left = std::min(left, l);
        right = std::max(right, r);
    }
    return SDL_Rect{left, top, right - left + 1, bottom - top + 1};
}

void Presenter::PresentChanges(SDL_Surface* screen, SDL_Surface* target) {
    const PointerCell now = machine::screen::CurrentPointer();
    const SDL_Rect changed = ChangedBox();
    // Nothing changed and the pointer is still, so the window is not touched at all.
    if (changed.w == 0 && now == shownPointer_) return;
    // In source pixels, cut to the picture: what changed, where the pointer
    // was and where it is.
    SDL_Rect cells[3];
    int count = 0;
    if (changed.w > 0) {
        // Only the box is copied into shownVideo_; outside it the two are already equal.
        cells[count++] = changed;
        for (int y = changed.y; y < changed.y + changed.h; ++y)
            std::memcpy(shownVideo_ + y * 320 + changed.x, machine::host::VideoMemory() + y * 320 + changed.x,
                        size_t(changed.w));
    }
    // The old cell is redrawn as well as the new one, or the pointer would leave its image behind.
    if (!(now == shownPointer_))
        for (const PointerCell* p : {static_cast<const PointerCell*>(&shownPointer_), &now}) {
            int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
            if (machine::screen::PointerArea(*p, x0, y0, x1, y1)) cells[count++] = SDL_Rect{x0, y0, x1 - x0, y1 - y0};
        }
    // Puts clean pixels back first, which wipes the old pointer out of picture_ before the new one
    // is laid over it.
    for (int i = 0; i < count; ++i)
        for (int y = cells[i].y; y < cells[i].y + cells[i].h; ++y)
            std::memcpy(picture_ + y * 320 + cells[i].x, shownVideo_ + y * 320 + cells[i].x, size_t(cells[i].w));
    // The pointer over the restored cells: where the box crosses a pointer
    // that did not move, the box's own redraw shows it again.
    machine::screen::OverlayPointer(now, picture_);
    shownPointer_ = now;
    SDL_Rect rects[3];
    int shown = 0;
    if (SDL_MUSTLOCK(target)) SDL_LockSurface(target);
    for (int i = 0; i < count; ++i) {
        const SDL_Rect& c = cells[i];
        // ScaleInto counts in 640 x 400 units, so a box at x 10 of width 41 becomes 20 to 102, the
        // end not included.
        SDL_Rect r = ScaleInto(target, picture_, 320, 1, shownColours_, 2 * c.x, 2 * (c.x + c.w), 2 * c.y,
                               2 * (c.y + c.h));
        if (r.w > 0 && r.h > 0) rects[shown++] = r;
    }
    if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
    // In a small window a cell can scale to nothing; the saved state is already up to date by
    // then.
    if (shown == 0) return;
    if (target != screen)
        for (int i = 0; i < shown; ++i) {
            // SDL_BlitSurface writes the clipped rectangle back into its destination argument, so
            // a copy keeps rects intact for the update below.
            SDL_Rect to = rects[i];
            SDL_BlitSurface(target, &rects[i], screen, &to);
        }
    if (!PutX11Rects(screen, rects, shown)) SDL_UpdateWindowSurfaceRects(window_, rects, shown);
}

// The 80 x 25 text screen as 640 x 400 colour indices.
void Presenter::RenderText(bool cursorOn) {
    // Allocates on the first call only; PresentCursor takes this size as the sign that a raster
    // exists.
    textRaster_.resize(640 * 400);
    const uint8_t* cells = machine::host::TextScreen();
    for (int row = 0; row < 25; ++row)
        for (int column = 0; column < 80; ++column) RenderTextCell(cells, column, row, cursorOn);
}

// With cursorOn false the cell is drawn without its cursor, which is how a blink erases it.
void Presenter::RenderTextCell(const uint8_t* cells, int column, int row, bool cursorOn) {
    const bool cursorHere = cursorOn && column == cursorColumn_ - 1 && row == cursorRow_ - 1;
    machine::screen::RenderTextCell(font_, cells, column, row, cursorHere, textRaster_.data());
}

}  // namespace sdl
