// The colour picker: 256 colours, 12 fill patterns and 8 line styles in three
// panels over the bottom left of the canvas, closed by one click or any key.
#pragma once

#include <cstdint>

#include "ui/rect.h"

namespace shell {

// Where the panels lie: computed from the screen once the graphics are set up.
struct PickerLayoutRecord {
    int16_t unit = 1;                // MaxX div MaxColour
    int16_t band = 49;               // MaxY div 4
    ui::Rect colourPanel;            // 32 columns x 8 rows of colours
    ui::Rect patternPanel;           // 12 fill pattern cells
    ui::Rect linePanel;              // 8 line style cells
    int16_t cw = 8;                  // colour cell width
    int16_t ch = 6;                  // colour cell height
    int16_t sampleInset = 2;         // line samples start and end this far inside a cell
};
extern PickerLayoutRecord PickerLayout;

// Start-up, after the graphics: computes the panels from the screen size and colour count.
void InitPickerLayout();
// Draws the three panels (pointer hidden while drawing).
void DrawPicker();
// Applies a click at (x, y); true when it hit a cell. Border lines hit nothing.
bool PickerHitTest(int16_t x, int16_t y, int16_t& target);
// Shows the picker until a click or a key; target is DrawState.frontColour or
// .backColour, isFront says which.
void OpenColourPicker(int16_t& target, bool isFront);
// The toolkit's after-poll hook: the space bar opens the picker for the front colour.
void SpaceBarHook();

}  // namespace shell
