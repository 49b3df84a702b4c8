// The scReen-menu commands on the whole canvas: the zoom view for pixel
// editing, Clear, flipX, flipY and Inverse. Each starts with BeginTool, so
// Undo takes it back.
#pragma once

#include <cstdint>

#include "tools/tools.h"

namespace edit {

// scReen 1 and 2 (f = 4 or 8): a click picks a window of 80 x 50 or 40 x 25
// pixels, shown enlarged over the screen with an actual-size copy (the
// thumbnail) at the top-left; painting changes the thumbnail. Right button or
// Esc closes the view and asks "Image OK?". "Not enough memory to save
// image." when the 64000-byte screen copy cannot be had.
void ZoomCommand(int16_t f);
// The window at origin o, W + 1 by H + 1 pixels, enlarged f times over the
// screen with the thumbnail on top. False (nothing drawn) when its block was
// refused.
bool ShowMagnified(tools::Point16 o, int16_t f, int16_t w, int16_t h);

// The canvas in backColour, column 0 included; the current colour stays
// backColour. Start-up, Clear and the demo.
void ClearCanvas();
// scReen 3: asks "Clear the screen ?" first.
void ClearCommand();
// scReen 4 (vertical false) and 5.
void FlipCommand(bool vertical);
// The flip itself, without the pointer: vertical exchanges rows i and
// 199 - i, otherwise every row is mirrored. The demo calls it too.
void ScreenFlip(bool vertical);
// scReen 6.
void InvertScreenCommand();
// Its pass: every canvas byte c becomes 255 - c.
void InvertCanvas();

}  // namespace edit
