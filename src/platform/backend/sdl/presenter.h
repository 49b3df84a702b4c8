// Draws the machine's display into the window: mode 13h through the DAC with
// the driver's pointer over it, or the text screen with its glyphs, scaled to
// 4:3 with the tables that also map the mouse.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "platform/backend/sdl/scaler.h"
#include "platform/machine/screen.h"
#include "platform/machine/screen_cells.h"

namespace sdl {

class Presenter {
public:
    Presenter(SDL_Window* window, const machine::screen::Glyphs& font);
    ~Presenter();
    Presenter(const Presenter&) = delete;
    Presenter& operator=(const Presenter&) = delete;

    // The window's size changed: new tables.
    void Relayout();
    const Viewport& View() const { return view_; }

    // The machine's display in the window; the text cursor (1-based cell)
    // drawn when cursorOn. While the colours stay, only the box of changed
    // pixels and the pointer's old and new cells are drawn and handed on,
    // unless whole asks for the whole window (new layout, window exposed).
    void Present(bool text, bool cursorOn, int cursorColumn, int cursorRow, bool whole = true);
    // Only the text cursor blinked: its cell alone.
    void PresentCursor(bool cursorOn);

private:
    SDL_Surface* Target(SDL_Surface* screen);
    static void TextColours(const SDL_Surface* target, uint32_t* colours);
    void FillBorders(SDL_Surface* target);
    // Scales the source pixels x0..x1-1, y0..y1-1 (in 640 x 400 units; shift 1
    // when the source is 320 x 200) into the window; returns the window rect.
    SDL_Rect ScaleInto(SDL_Surface* target, const uint8_t* source, int sourceWidth, int shift,
                       const uint32_t* colours, int x0, int x1, int y0, int y1);
    void RenderPicture();
    // The colours are as last shown: only the box of changed pixels and the
    // pointer's old and new cells are drawn and handed on.
    SDL_Rect ChangedBox() const;
    void PresentChanges(SDL_Surface* screen, SDL_Surface* target);
    void RenderText(bool cursorOn);
    void RenderTextCell(const uint8_t* cells, int column, int row, bool cursorOn);

    SDL_Window* window_;
    const machine::screen::Glyphs& font_;
    SDL_Surface* staging_ = nullptr;   // 32-bit pixels when the window has others
    Viewport view_;
    int lastSurfaceW_ = -1, lastSurfaceH_ = -1;
    int layoutW_ = 0, layoutH_ = 0;    // the window's real size when last laid out
    // The picture as last shown, without the pointer, with its colours.
    bool pictureShown_ = false;
    uint8_t shownVideo_[64000] = {};
    uint8_t shownDac_[768] = {};
    uint32_t shownColours_[256] = {};
    machine::screen::PointerCell shownPointer_;
    int cursorColumn_ = 0, cursorRow_ = 0;
    uint8_t picture_[64000] = {};
    std::vector<uint8_t> textRaster_;
};

}  // namespace sdl
