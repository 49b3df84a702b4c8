// The toolkit's input poll over the mouse layer and the keyboard.
#include "devices/input.h"
#include "platform/machine/wrap16.h"

#include "devices/mouse.h"
#include "devices/pointer.h"
#include "devices/shared_types.h"
#include "platform/graph/graph.h"
#include "platform/machine/machine.h"

namespace devices {

KeyEvent keyEvent;
Caret caret;
bool MouseMode = false;
PollHooks hooks;

namespace {

// A key handed back (at most one: two bytes for an extended key).
struct HeldKey {
    uint8_t bytes[2] = {0, 0};
    int count = 0;
    int next = 0;
};
HeldKey held;

constexpr uint32_t kCaretTicks = 5;  // about 0.3 s between flips

int16_t DirectionOf(uint8_t scan) {
    switch (scan) {
        case kScanUp: return kDirUp;
        case kScanDown: return kDirDown;
        case kScanRight: return kDirRight;
        case kScanLeft: return kDirLeft;
        case kScanPgUp: return kDirPgUp;
        case kScanPgDn: return kDirPgDn;
        case kScanHome: return kDirHome;
        case kScanEnd: return kDirEnd;
        case kScanIns: return kDirIns;
        case kScanDel: return kDirDel;
        default: return kDirNone;
    }
}

// Reads the waiting key into keyEvent; Ctrl-C ends the program here.
void ReadKeyEvent() {
    keyEvent.pressed = true;
    keyEvent.scan = 0;
    keyEvent.direction = kDirNone;
    uint8_t ch = NextKeyByte();
    keyEvent.ch = ch;
    // Esc is stored as ch 0 with scan 0, so only the direction tells it from an extended key;
    // HoldKeyEvent relies on this to turn it back into 27.
    if (ch == 27) {
        keyEvent.ch = 0;
        keyEvent.direction = kDirEsc;
    } else if (ch == 0) {
        // The second byte has to be taken now, or the next read would mistake the scan code for a
        // character.
        keyEvent.scan = NextKeyByte();
        keyEvent.direction = DirectionOf(keyEvent.scan);
    } else if (ch == 3) {
        if (hooks.BreakHook) hooks.BreakHook();
        machine::Halt(shell::kExitDriverOrBreak);
    }
}

// An arrow key nudges the menus' pointer by one pixel.
void NudgePointer() {
    // Works on copies, so a key that is not an arrow leaves the pointer alone; SetMousePos then
    // updates both the shared position and the driver.
    int16_t x = MouseX, y = MouseY;
    switch (keyEvent.direction) {
        case kDirUp: --y; break;
        case kDirDown: ++y; break;
        case kDirRight: ++x; break;
        case kDirLeft: --x; break;
        default: return;
    }
    graph::MoveTo(x, y);
    SetMousePos(x, y);
}

}  // namespace

void InitInput() {
    keyEvent = KeyEvent{};
    caret = Caret{};
    MouseMode = false;
    hooks = PollHooks{};
    held = HeldKey{};
}

bool KeyWaiting() { return held.next < held.count || machine::KeyPressed(); }

uint8_t NextKeyByte() {
    if (held.next < held.count) {
        uint8_t b = held.bytes[held.next++];
        // Clearing after the last byte sends the next read to the keyboard again.
        if (held.next == held.count) held = HeldKey{};
        return b;
    }
    return static_cast<uint8_t>(machine::ReadKey());
}

void HoldKey(uint8_t ch, uint8_t scan) {
    // Replaces whatever was still held. HoldKey(0, 72) is read back as 0 and then 72, while for a
    // plain character the count of 1 keeps the scan byte from being read.
    held = HeldKey{};
    held.bytes[0] = ch;
    held.bytes[1] = scan;
    held.count = ch == 0 ? 2 : 1;
}

void HoldKeyEvent() {
    if (!keyEvent.pressed) return;
    keyEvent.pressed = false;
    if (keyEvent.ch == 0 && keyEvent.direction == kDirEsc) HoldKey(27, 0);
    else HoldKey(keyEvent.ch, keyEvent.scan);
}

void ToggleCaret() {
    int16_t oldX = graph::GetX(), oldY = graph::GetY();
    uint16_t oldColour = graph::GetColor();
    // Drawing is in XOR, so a second call erases the first only if position, height, colour, shape
    // and font are unchanged. Call CaretOff before altering any of them.
    caret.shown = !caret.shown;
    // Hidden so that the XOR line is not drawn across the pointer's own pixels.
    HidePointer();
    graph::SetWriteMode(graph::XORPut);
    graph::SetLineStyle(graph::SolidLn, 0, graph::NormWidth);
    graph::SetColor(caret.colour);
    if (caret.vertical) {
        // With x 10, y 50 and height 8, the bar runs at x 9 from y 50 up to 42.
        int16_t x = machine::Wrap16(caret.x - 1);
        graph::Line(x, caret.y, x, machine::Wrap16(caret.y - caret.height));
    } else {
        int16_t width = machine::Wrap16(graph::TextWidth("H"));
        int16_t y = machine::Wrap16(caret.y + 1);
        graph::Line(caret.x, y, machine::Wrap16(caret.x + width - 1), y);
    }
    // The write mode always ends as CopyPut, whatever it was before; colour and current position
    // are restored.
    graph::SetWriteMode(graph::CopyPut);
    graph::SetColor(oldColour);
    ShowPointer();
    graph::MoveTo(oldX, oldY);
}

void CaretOff() {
    if (caret.shown) ToggleCaret();
}

int16_t PollEvent() {
    int16_t result = -1;
    MouseButtons = 0;
    // When the hook answers -1 the device read is skipped and the poll returns -1 with
    // MouseButtons 0, but the caret and AfterPollHook still run.
    if (!(hooks.PrePollHook && hooks.PrePollHook() == -1)) {
        // An unhandled key ends the poll here, before the caret and AfterPollHook, so the caret
        // stops blinking until someone clears pressed.
        if (keyEvent.pressed) return -1;
        // Read before the key, so that an arrow key moves the pointer from its current position.
        GetMouse(MouseX, MouseY, ShowCount, MouseButtons);
        if (KeyWaiting()) {
            ReadKeyEvent();
            if (keyEvent.ch == 0) NudgePointer();
        } else {
            result = MouseButtons;
        }
    }
    if (caret.enabled) {
        uint32_t now = machine::BiosTicks();
        // With lastToggle 100, tick 105 does nothing and tick 106 flips. If the tick count starts
        // again from 0, the unsigned difference becomes huge and the caret flips at once.
        if (now - caret.lastToggle > kCaretTicks) {
            caret.lastToggle = now;
            ToggleCaret();
        }
        machine::TimedNothingBefore(caret.lastToggle + kCaretTicks + 1);
    }
    if (hooks.AfterPollHook) hooks.AfterPollHook();
    return result;
}

bool ButtonIs(int16_t b) {
    int16_t result = PollEvent();
    // A key gives -1 and a button a positive mask, so both count as nonzero. Otherwise the whole
    // mask must match: with two buttons down (3), ButtonIs(1) is false.
    if (b == -1) return result != 0;
    return result == b;
}

void WaitPress(int16_t b) {
    // ButtonIs comes first, so at least one poll runs even if a key is already pending; that key
    // is left for the caller.
    while (!ButtonIs(b) && !keyEvent.pressed) {
    }
}

void WaitRelease(int16_t b) {
    while (ButtonIs(b) && !keyEvent.pressed) {
    }
    CaretOff();
}

}  // namespace devices
