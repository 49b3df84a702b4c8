// The program's pointer as the drawing tools see it: the mouse, or without a
// mouse driver an XOR arrow moved by the keys. Enter and "+" stand for the
// left button, Esc for the right; held arrow keys accelerate.
#pragma once

#include <cstdint>

namespace devices {

// Program pointer state (InitPointer sets start values).
extern bool MousePresent;        // INT 33h 0000h answered non-zero at start-up
extern int16_t PointerX, PointerY;   // the tools' pointer position, canvas pixels
extern int16_t SoftX, SoftY;     // where the software arrow was last drawn; (-40, -40) at start
extern int16_t ArrowStep;        // keyboard acceleration: pixels per arrow key
extern uint8_t LastArrowKey;     // scan code of the last extended key PollPointer saw
extern bool SoftPointerOff;      // the text tool hides the arrow while it shows its cursor
extern uint8_t LastToolKey;      // the key CancelRequested read, a blank when none

// Start values of the pointer state.
void InitPointer();

// Start-up: resets the driver, and without one puts the software arrow at
// (-40, -40) and toggles it on there. (With a mouse the start-up then loads
// the pointer shape "Larrow.CUR".)
void StartPointer();
// Start-up: the driver's ranges, vertical 0..199 then horizontal 0..639.
void SetPointerRange();

// ShowMouse with a mouse; else the software arrow's show count goes up (never
// above 0) and at 0 the arrow is drawn at (SoftX, SoftY).
void ShowPointer();
// HideMouse with a mouse; else the count goes down, and the arrow shown at 0
// is taken off. Call ShowPointer/HidePointer in pairs.
void HidePointer();
// While it lives the pointer is hidden, so that drawing under it cannot
// leave a piece of the arrow behind; it is shown again on every way out.
struct PointerHidden {
    PointerHidden() { HidePointer(); }
    ~PointerHidden() { ShowPointer(); }
    PointerHidden(const PointerHidden&) = delete;
    PointerHidden& operator=(const PointerHidden&) = delete;
};
// The software arrow is on the screen (no mouse, shown, not SoftPointerOff aside).
bool SoftPointerVisible();
// The XOR arrow with its tip at (x, y); leaves the write mode at XOR and the
// colour at the front colour (hooks.FrontColourHook). Nothing while SoftPointerOff.
void DrawSoftPointer(int16_t x, int16_t y);
// Without a mouse: the arrow goes to (x, y), redrawn there only while it is
// shown; then SetMousePos.
void MovePointer(int16_t x, int16_t y);
// MovePointer, and the tools' pointer position set there: a command that
// starts from a corner of its piece puts the pointer on it.
void PlacePointer(int16_t x, int16_t y);
// Keeps the tools' pointer position inside (x1, y1)..(x2, y2): below a low
// bound it is put on it, else above a high bound on that.
void ClampPointer(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// SoftPointerOff; turned back on, the arrow stands where the pointer is now
// (it may have been clamped while the arrow was off).
void SetSoftPointerOff(bool off);
// A key's press of the left button ends with the tool that saw it.
void ReleaseKeyButton();
// The tools' poll: mouse position and buttons, or a key that moves or clicks.
// Outside the demo the space bar goes to AfterPollHook as a key event.
void PollPointer(int16_t& x, int16_t& y, int16_t& count, int16_t& buttons);
// WaitRelease for the left, right and then both buttons.
void WaitAllReleased();
// The end test of every tool loop: reads at most one key into LastToolKey;
// true when MouseButtons is 2 or the key was Esc. Another key is handed back
// (HoldKey) for the next PollPointer.
bool CancelRequested();

}  // namespace devices
