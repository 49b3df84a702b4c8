#include "platform/backend/sdl/presenter.h"

#include <algorithm>
#include <cstring>

#include "platform/backend/sdl/window_size.h"
#include "platform/machine/host.h"

namespace sdl {

namespace {

// The 16 colours of the text screen (the EGA set, brown for 6), 6-bit.
void TextColour(int index, uint8_t& r, uint8_t& g, uint8_t& b) {
    const int intense = (index & 8) ? 21 : 0;
    r = uint8_t(((index & 4) ? 42 : 0) + intense);
    g = uint8_t(((index & 2) ? (index == 6 ? 21 : 42) : 0) + intense);
    b = uint8_t(((index & 1) ? 42 : 0) + intense);
}

uint8_t Widen(uint8_t sixBits) {
    sixBits &= 63;
    return uint8_t(sixBits << 2 | sixBits >> 4);
}

}  // namespace

Presenter::Presenter(SDL_Window* window, const machine::screen::Glyphs& font) : window_(window), font_(font) {
    Relayout();
}

Presenter::~Presenter() {
    if (staging_) SDL_FreeSurface(staging_);
}

void Presenter::Relayout() {
    RealWindowSize(window_, layoutW_, layoutH_);
    view_ = FitViewport(layoutW_, layoutH_);
    pictureShown_ = false;
}

// The surface to draw into: the window's own when it has 32-bit pixels.
SDL_Surface* Presenter::Target(SDL_Surface* screen) {
    if (screen->w != lastSurfaceW_ || screen->h != lastSurfaceH_) {
        lastSurfaceW_ = screen->w;
        lastSurfaceH_ = screen->h;
        Relayout();
        // The picture goes where the window really is, inside the surface.
        if (layoutW_ > screen->w || layoutH_ > screen->h)
            view_ = FitViewport(std::min(layoutW_, screen->w), std::min(layoutH_, screen->h));
    }
    if (screen->format->BytesPerPixel == 4) return screen;
    if (!staging_ || staging_->w != screen->w || staging_->h != screen->h) {
        if (staging_) SDL_FreeSurface(staging_);
        staging_ = SDL_CreateRGBSurfaceWithFormat(0, screen->w, screen->h, 32, SDL_PIXELFORMAT_XRGB8888);
    }
    return staging_;
}

void Presenter::TextColours(const SDL_Surface* target, uint32_t* colours) {
    for (int i = 0; i < 16; ++i) {
        uint8_t r, g, b;
        TextColour(i, r, g, b);
        colours[i] = SDL_MapRGB(target->format, Widen(r), Widen(g), Widen(b));
    }
}

void Presenter::Present(bool text, bool cursorOn, int cursorColumn, int cursorRow, bool whole) {
    cursorColumn_ = cursorColumn;
    cursorRow_ = cursorRow;
    SDL_Surface* screen = SDL_GetWindowSurface(window_);
    if (!screen) return;
    SDL_Surface* target = Target(screen);
    if (!target) return;
    if (!text && !whole && pictureShown_ &&
        std::memcmp(shownVideo_, machine::host::VideoMemory(), sizeof shownVideo_) == 0 &&
        std::memcmp(shownDac_, machine::host::Dac(), sizeof shownDac_) == 0) {
        PresentPointer(screen, target);
        return;
    }
    uint32_t colours[256];
    if (text) {
        RenderText(cursorOn);
        TextColours(target, colours);
        pictureShown_ = false;
    } else {
        RenderPicture();
        const uint8_t* dac = machine::host::Dac();
        for (int i = 0; i < 256; ++i)
            colours[i] = SDL_MapRGB(target->format, Widen(dac[3 * i]), Widen(dac[3 * i + 1]),
                                    Widen(dac[3 * i + 2]));
        std::memcpy(shownDac_, dac, sizeof shownDac_);
        std::memcpy(shownColours_, colours, sizeof shownColours_);
        pictureShown_ = true;
    }
    if (SDL_MUSTLOCK(target)) SDL_LockSurface(target);
    FillBorders(target);
    if (text) ScaleInto(target, textRaster_.data(), 640, 0, colours, 0, 640, 0, 400);
    else ScaleInto(target, picture_, 320, 1, colours, 0, 640, 0, 400);
    if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
    if (target != screen) SDL_BlitSurface(target, nullptr, screen, nullptr);
    SDL_UpdateWindowSurface(window_);
}

// Only the text cursor blinked: redraw its cell alone.
void Presenter::PresentCursor(bool cursorOn) {
    SDL_Surface* screen = SDL_GetWindowSurface(window_);
    if (!screen) return;
    SDL_Surface* target = Target(screen);
    if (!target || target != screen || textRaster_.size() != 640 * 400) {
        Present(true, cursorOn, cursorColumn_, cursorRow_);
        return;
    }
    const int column = cursorColumn_ - 1, row = cursorRow_ - 1;
    if (column < 0 || column >= 80 || row < 0 || row >= 25) return;
    RenderTextCell(machine::host::TextScreen(), column, row, cursorOn);
    uint32_t colours[256];
    TextColours(target, colours);
    if (SDL_MUSTLOCK(target)) SDL_LockSurface(target);
    SDL_Rect rect = ScaleInto(target, textRaster_.data(), 640, 0, colours, column * 8,
                              column * 8 + 8, row * 16, row * 16 + 16);
    if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
    if (rect.w > 0 && rect.h > 0) SDL_UpdateWindowSurfaceRects(window_, &rect, 1);
}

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
    const int width = std::min(view_.width, target->w - view_.x);
    const int height = std::min(view_.height, target->h - view_.y);
    int dx0 = 0, dx1 = width, dy0 = 0, dy1 = height;
    while (dx0 < width && view_.column[dx0] < x0) ++dx0;
    while (dx1 > dx0 && view_.column[dx1 - 1] >= x1) --dx1;
    while (dy0 < height && view_.row[dy0] < y0) ++dy0;
    while (dy1 > dy0 && view_.row[dy1 - 1] >= y1) --dy1;
    uint8_t* base = static_cast<uint8_t*>(target->pixels);
    const uint32_t* previous = nullptr;
    int previousRow = -1;
    for (int dy = dy0; dy < dy1; ++dy) {
        uint32_t* out = reinterpret_cast<uint32_t*>(base + size_t(view_.y + dy) * target->pitch) + view_.x;
        const int row = view_.row[dy] >> shift;
        if (row == previousRow) {
            std::memcpy(out + dx0, previous + dx0, size_t(dx1 - dx0) * 4);
            continue;
        }
        const uint8_t* in = source + size_t(row) * sourceWidth;
        for (int dx = dx0; dx < dx1; ++dx) out[dx] = colours[in[view_.column[dx] >> shift]];
        previous = out;
        previousRow = row;
    }
    return SDL_Rect{view_.x + dx0, view_.y + dy0, dx1 - dx0, dy1 - dy0};
}

Presenter::PointerCell Presenter::CurrentPointer() {
    PointerCell p;
    int x = 0, y = 0, hotX = 0, hotY = 0;
    const uint16_t* screenMask = nullptr;
    const uint16_t* cursorMask = nullptr;
    if (!machine::host::PointerVisible(x, y, screenMask, cursorMask, hotX, hotY)) return p;
    p.visible = true;
    p.x = x - hotX;
    p.y = y - hotY;
    std::memcpy(p.masks, screenMask, 16 * sizeof(uint16_t));
    std::memcpy(p.masks + 16, cursorMask, 16 * sizeof(uint16_t));
    return p;
}

void Presenter::OverlayPointer(const PointerCell& p) {
    if (!p.visible) return;
    for (int r = 0; r < 16; ++r) {
        const int py = p.y + r;
        if (py < 0 || py >= 200) continue;
        for (int c = 0; c < 16; ++c) {
            const int px = p.x + c;
            if (px < 0 || px >= 320) continue;
            const uint16_t bit = uint16_t(0x8000u >> c);
            uint8_t& pixel = picture_[py * 320 + px];
            if (!(p.masks[r] & bit)) pixel = 0;
            if (p.masks[16 + r] & bit) pixel ^= 15;
        }
    }
}

// Video memory with the driver's pointer over it (never in video memory itself).
void Presenter::RenderPicture() {
    std::memcpy(shownVideo_, machine::host::VideoMemory(), sizeof shownVideo_);
    std::memcpy(picture_, shownVideo_, sizeof picture_);
    shownPointer_ = CurrentPointer();
    OverlayPointer(shownPointer_);
}

void Presenter::PresentPointer(SDL_Surface* screen, SDL_Surface* target) {
    const PointerCell now = CurrentPointer();
    if (now == shownPointer_) return;
    // The cells in source pixels, cut to the picture: where it was, where it is.
    SDL_Rect cells[2];
    int count = 0;
    for (const PointerCell* p : {static_cast<const PointerCell*>(&shownPointer_), &now}) {
        if (!p->visible) continue;
        const int x0 = std::max(p->x, 0), y0 = std::max(p->y, 0);
        const int x1 = std::min(p->x + 16, 320), y1 = std::min(p->y + 16, 200);
        if (x0 < x1 && y0 < y1) cells[count++] = SDL_Rect{x0, y0, x1 - x0, y1 - y0};
    }
    for (int i = 0; i < count; ++i)
        for (int y = cells[i].y; y < cells[i].y + cells[i].h; ++y)
            std::memcpy(picture_ + y * 320 + cells[i].x, shownVideo_ + y * 320 + cells[i].x, size_t(cells[i].w));
    OverlayPointer(now);
    shownPointer_ = now;
    SDL_Rect rects[2];
    int shown = 0;
    if (SDL_MUSTLOCK(target)) SDL_LockSurface(target);
    for (int i = 0; i < count; ++i) {
        const SDL_Rect& c = cells[i];
        SDL_Rect r = ScaleInto(target, picture_, 320, 1, shownColours_, 2 * c.x, 2 * (c.x + c.w), 2 * c.y,
                               2 * (c.y + c.h));
        if (r.w > 0 && r.h > 0) rects[shown++] = r;
    }
    if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
    if (shown == 0) return;
    if (target != screen)
        for (int i = 0; i < shown; ++i) {
            SDL_Rect to = rects[i];
            SDL_BlitSurface(target, &rects[i], screen, &to);
        }
    SDL_UpdateWindowSurfaceRects(window_, rects, shown);
}

// The 80 x 25 text screen as 640 x 400 colour indices.
void Presenter::RenderText(bool cursorOn) {
    textRaster_.resize(640 * 400);
    const uint8_t* cells = machine::host::TextScreen();
    for (int row = 0; row < 25; ++row)
        for (int column = 0; column < 80; ++column) RenderTextCell(cells, column, row, cursorOn);
}

void Presenter::RenderTextCell(const uint8_t* cells, int column, int row, bool cursorOn) {
    const uint8_t ch = cells[(row * 80 + column) * 2];
    const uint8_t attr = cells[(row * 80 + column) * 2 + 1];
    const uint8_t fg = attr & 15, bg = (attr >> 4) & 7;
    // The cursor: two lines near the bottom of the cell, in its colour.
    const bool cursorHere = cursorOn && column == cursorColumn_ - 1 && row == cursorRow_ - 1;
    for (int line = 0; line < 16; ++line) {
        uint8_t bits = font_[ch][line];
        if (cursorHere && line >= 13 && line <= 14) bits = 0xFF;
        uint8_t* out = &textRaster_[size_t(row * 16 + line) * 640 + column * 8];
        for (int b = 0; b < 8; ++b) out[b] = (bits & (0x80 >> b)) ? fg : bg;
    }
}

}  // namespace sdl
