// The toolkit's bottom layer: set-up and shut-down (GM_init, GM_initAreas,
// GM_close), the screen state, and the small drawing routines menus and
// dialogs are made of.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ui/rect.h"

namespace ui {

// Toolkit settings and the screen state GM_init keeps.
struct ToolkitState {
    int16_t shadowDX = 3, shadowDY = 3;  // drop-shadow offset; also the menu bar's position
    bool NoEMSwarn = false;              // silences CloseGraphics' warning
    bool loadDefaultPointer = true;      // GM_initAreas loads "Rarrow.CUR"
    int16_t hatchDivisor = 3;            // hatch spacing over disabled items: TextWidth("H") div this
    int16_t inputPadding = 2;            // the shell sets 3; twice it pads the input-line box
    int16_t colourCount = 0;             // GetMaxColor + 1
    Rect screen;                         // (0, 0, GetMaxX, GetMaxY)
    int16_t centreX = 0, centreY = 0;
    int16_t lineHeight = 0;              // TextHeight("H") + 3, set after the text style
};
extern ToolkitState toolkit;

// Unit start: toolkit settings, colour scheme, area stack and pointer shape to
// their built-in values. Called once before the graphics set-up.
void InitToolkit();
// After the graphics mode is set: screen state, scheme from gmcolors.cfg,
// viewport, colours, caret and key event cleared.
void GM_init();
// After the text style: line height := TextHeight("H") + 3.
void SetLineHeight();
// After GM_init and the text style: empty area stack, EMS detection, "Rarrow.CUR", hooks cleared.
void GM_initAreas();
// At the end (and on Ctrl-C): releases EMS still held by areas, hides the pointer, closes graphics.
void GM_close();
// Hides the pointer, CloseGraph, and warns when EMS handles are still pending.
void CloseGraphics();

// Inverts rect by XOR with 15; twice restores it. Nothing for zero width or height.
void XorHighlight(const Rect& rect);
// Solid fill in the current colour through FillPoly of the corners.
void FillRect(const Rect& rect);
// Rectangle outline in the current colour.
void FrameRect(const Rect& rect);
// The same two in a scheme colour, which stays the current colour.
void FillRect(const Rect& rect, int16_t colour);
void FrameRect(const Rect& rect, int16_t colour);
// The part of rect on the screen; x2 < x1 or y2 < y1 when none of it is.
Rect ScreenPart(const Rect& rect);
// PointInRect with the last position the mouse layer read.
bool PointerInRect(const Rect& rect);
// Sound, Delay, NoSound.
void Beep(uint16_t frequency, uint16_t milliseconds);
// TextWidth and OutText of a text of at most 255 characters.
uint16_t TextWidthOf(std::string_view text);
void ShowText(std::string_view text);
// text as it fits in width pixels: whole, or its longest beginning that fits
// with "..." after it (so that a box holding it stays on the screen).
std::string FitText(std::string_view text, int32_t width);

// While it lives, text is measured and drawn in the toolkit's own setting
// (the small font, horizontal, 1:1), whatever the caller had chosen; the
// caller's font, direction, size and justification come back afterwards.
// Every box that draws text opens one, so that no text of a box spills out
// of the area it saved.
struct ToolkitText {
    ToolkitText();
    ~ToolkitText();
    ToolkitText(const ToolkitText&) = delete;
    ToolkitText& operator=(const ToolkitText&) = delete;
    int16_t font, direction, charSize, horiz, vert;  // the caller's
    uint16_t multX, divX, multY, divY;
};

// The bracket around every box the toolkit draws: the caller's colour and
// text setting kept, the pointer hidden, copy mode, left and bottom
// justification and solid thin lines set. On the way out the pointer is
// shown first (the software arrow leaves its own colour), then the colour
// comes back.
struct DrawGuard {
    DrawGuard();
    ~DrawGuard();
    DrawGuard(const DrawGuard&) = delete;
    DrawGuard& operator=(const DrawGuard&) = delete;
    ToolkitText text;
    uint16_t colour;
};

}  // namespace ui
