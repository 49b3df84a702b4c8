// The colour picker: 256 colours, 12 fill patterns and 8 line styles in three
// panels over the bottom left of the canvas, closed by one click or any key.
#pragma once

#include <cstdint>

namespace shell {

// Computes the panels from the screen size and colour count.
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
