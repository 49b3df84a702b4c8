// The current drawing settings every tool draws with. Start-up gives them their
// start values; the Set menu, the colour picker and the tools change them.
#pragma once

#include <cstdint>
#include <string>

#include "canvas/palette.h"
#include "devices/short_string.h"

namespace shell {

struct DrawStateRecord {
    int16_t frontColour = 15;
    int16_t backColour = 0;
    uint16_t lineStyle = 0;          // 0 solid, 1 dotted, 2 center, 3 dashed, 4 user pattern
    uint16_t lineThickness = 1;      // 1 or 3
    uint16_t linePattern = 0xFFFF;   // bits used when lineStyle is 4
    ui::ShortString linePatternText = "63000";
    uint16_t fillPattern = 1;        // library fill pattern 0..11
    bool filled = false;             // closed shapes drawn filled
    int16_t brushShape = 0;          // 0 square, 1 ellipse, 2 solid square, 3 solid ellipse
    int16_t brushWidth = 10;
    int16_t brushHeight = 6;
    int16_t textFont = 1;            // stroked font number
    int16_t textScaleX = 1;
    int16_t textScaleY = 1;
    int16_t textVertical = 0;        // 0 left to right, 1 bottom to top
    int16_t arrowSize = 15;
    int16_t arrowWidth = 5;
    ui::ShortString arrowSizeText = "10";   // the entry line shows what was typed last
    ui::ShortString arrowWidthText = "3";
};
extern DrawStateRecord DrawState;

// Gives every setting its start-up value and sets colour 15 on background 0
// (the aspect ratio is tools::InitTools').
void InitDrawState();

// Puts the settings into the graphics library before a shape is committed.
void ApplyDrawState();

// Solid thin lines again, for rubber bands and the toolkit.
void ResetLineStyle();

// Writes palette to the DAC (the visible sweep) and gives the toolkit's panels
// their colour in it, the nearest to mid grey: the menus stay readable in
// whatever colours are shown.
void ShowPalette(const canvas::Palette& palette);

}  // namespace shell
