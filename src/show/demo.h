// The demo of the title screen: an intro screen that sets the frame time, then
// a looping show of what the program draws, until Esc or Enter.
#pragma once

#include <cstdint>
#include <string_view>

namespace show {

// Start-up, while DemoFlag is set and the rainbow DemoPalette is built: the
// intro screen, then pass after pass of the show; returns with the screen as
// the last frame left it (cleared after Esc or Enter at the intro).
void DemoShow();

// Clears the canvas (index 0) and writes text at (1, 1) in colour 255, copy
// mode, left and top justified, in the current text style.
void DemoCaption(std::string_view text);

// A waiting key is read (after the space bar one more, waited for): Esc or
// Enter stop the show (false), any other key goes on. Without a key: cycles
// DemoPalette entries start.. for about FrameDelay ms at stepDelay ms a step,
// or with stepDelay 0 waits FrameDelay ms; true.
bool DemoPause(uint8_t start, int16_t count, uint16_t stepDelay);

}  // namespace show
