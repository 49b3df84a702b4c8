// The toolkit's input poll: one poll turns the mouse state or a key into a
// button value or a key event; the waits menus and dialogs use; the blinking
// text caret on the BIOS tick count; the two poll hooks.
#pragma once

#include <cstdint>

namespace devices {

// Direction codes of a key event.
constexpr int16_t kDirNone = 0, kDirUp = 1, kDirDown = 2, kDirRight = 3, kDirLeft = 4,
                  kDirPgUp = 5, kDirPgDn = 6, kDirHome = 7, kDirEnd = 8, kDirIns = 9,
                  kDirDel = 10, kDirEsc = 11;

// Extended scan codes (second code after a 0).
constexpr uint8_t kScanUp = 72, kScanDown = 80, kScanLeft = 75, kScanRight = 77,
                  kScanPgUp = 73, kScanPgDn = 81, kScanHome = 71, kScanEnd = 79,
                  kScanIns = 82, kScanDel = 83;

// The pending key of the input poll. Whoever acts on it sets pressed false.
struct KeyEvent {
    bool pressed = false;
    uint8_t ch = 0;          // the character; 0 for an extended key or Esc
    uint8_t scan = 0;        // the second code of an extended key
    int16_t direction = 0;   // kDir... code
};
extern KeyEvent keyEvent;    // the toolkit's pending key

// The blinking text caret of the entry line; drawn by PollEvent.
struct Caret {
    bool enabled = false;    // set by the entry line while it edits
    bool shown = false;      // the XOR caret is on screen now
    int16_t x = 0, y = 0;    // caret position (text baseline point)
    bool vertical = false;   // a bar left of the position rather than an underline
    uint32_t lastToggle = 0; // BIOS tick count of the last flip
    uint16_t colour = 15;    // handed over by the entry line that turns it on
    int16_t height = 0;      // the vertical caret's height: the toolkit's line height
};
extern Caret caret;

extern bool MouseMode;       // the last menu action came from the mouse (menus)

// The only calls that run from the devices up to the levels above, kept
// together and filled at start-up: the toolkit sets BreakHook, the shell
// AfterPollHook and FrontColourHook. InitInput empties them all; GM_initAreas
// the first two.
using PrePollProc = int16_t (*)();
using AfterPollProc = void (*)();
struct PollHooks {
    PrePollProc PrePollHook = nullptr;      // answering -1 skips the device read of a poll
    AfterPollProc AfterPollHook = nullptr;  // end of every poll, and PollPointer's space bar (SpaceBarHook)
    void (*BreakHook)() = nullptr;          // Ctrl-C, before the program ends with exit code 1 (GM_close)
    int16_t (*FrontColourHook)() = nullptr; // the drawing settings' front colour, which the software
                                            //   arrow leaves current; 15 while empty
};
extern PollHooks hooks;

// Start values of the input state (key event, caret, hooks, MouseMode).
void InitInput();

// The keyboard as the program's polls read it: a key handed back with
// HoldKey comes before the keyboard buffer, so a key read by one poll for
// another is never lost.
bool KeyWaiting();
uint8_t NextKeyByte();
// Hands a key back to be read first: ch, and for ch 0 (extended) the scan code.
void HoldKey(uint8_t ch, uint8_t scan);
// Hands a pending key event back as the key it came from, and clears it.
void HoldKeyEvent();

// One poll: the button mask (0 or more), or -1 when a key event is pending or
// was just read. Ctrl-C runs BreakHook and ends the program with exit code 1.
int16_t PollEvent();
// PollEvent, then: b = -1 true for any button or key; otherwise result == b.
bool ButtonIs(int16_t b);
// Polls until ButtonIs(b) or a key event is pending. Menus wait for a click this way.
void WaitPress(int16_t b);
// Polls while ButtonIs(b) and no key event is pending, then takes the caret off.
void WaitRelease(int16_t b);
// Draws the caret once more if it is shown (takes it off the screen); the
// entry line calls it when it stops editing.
void CaretOff();
// Flips the caret now (XOR, caretColour, pointer hidden); PollEvent calls it on the tick.
void ToggleCaret();

}  // namespace devices
