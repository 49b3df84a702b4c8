// The keyboard BIOS: INT 16h over a 15-key buffer, typematic repeat of the
// key the host holds down, and the run time's KeyPressed and ReadKey.
#include "platform/machine/machine_state.h"

namespace machine {
namespace detail {

namespace {

constexpr size_t kKeyBufferSize = 15;
using host::kTypematicDelayMs;
using host::kTypematicPeriodMs;

// A full buffer refuses the new word and keeps the old ones; PushKey reports that, typematic
// ignores it.
bool Push(uint16_t word) {
    KeyboardState& k = S().keyboard;
    if (k.buffer.size() >= kKeyBufferSize) return false;
    k.buffer.push_back(word);
    return true;
}

// Blocks until a key arrives. The buffer can only fill during Poll, so the loop must keep polling.
uint16_t Pop() {
    KeyboardState& k = S().keyboard;
    while (k.buffer.empty()) Poll(PollKind::Keyboard);
    uint16_t w = k.buffer.front();
    k.buffer.pop_front();
    ++k.consumed;
    return w;
}

}  // namespace

void KeyboardReset() { S().keyboard = KeyboardState{}; }

// Steps from the scheduled time, not from now, so a late call catches up: due at 1500 and called
// at 1570, it pushes for 1500, 1533 and 1566 and leaves 1599.
void TypematicTick() {
    KeyboardState& k = S().keyboard;
    if (!k.held) return;
    uint64_t now = Now();
    // The keyboard repeats on its own clock; a full buffer drops the keys.
    while (k.nextRepeatMs <= now) {
        Push(k.heldKey);
        k.nextRepeatMs += kTypematicPeriodMs;
    }
}

void Int16(Registers& r) {
    KeyboardState& k = S().keyboard;
    switch (r.ah) {
    case 0x00:
    case 0x10:
        r.ax = Pop();
        break;
    case 0x01:
    case 0x11:
        // Polling first lets a program that loops on this check receive keys.
        Poll(PollKind::Keyboard);
        if (k.buffer.empty()) {
            r.flags |= 0x40;  // zero flag: no key
        } else {
            r.flags &= ~0x40;
            // Only a peek: the key stays queued for function 00h or 10h.
            r.ax = k.buffer.front();
        }
        break;
    case 0x02:
        r.al = 0;
        break;
    default: break;
    }
}

}  // namespace detail

using namespace detail;

bool KeyPressed() {
    Poll(PollKind::Keyboard);
    const KeyboardState& k = S().keyboard;
    return k.pendingScan || !k.buffer.empty();
}

char ReadKey() {
    EnsureReset();
    KeyboardState& k = S().keyboard;
    // Second half of an extended key: word 4800h gave 0 last time and gives 48h now, without
    // touching the buffer.
    if (k.pendingScan) {
        k.pendingScan = false;
        return char(k.scan);
    }
    uint16_t w = Pop();
    uint8_t ascii = w & 0xFF;
    if (ascii == 0) {
        k.pendingScan = true;
        k.scan = uint8_t(w >> 8);
    }
    return char(ascii);
}

void FlushKeyboard() {
    KeyboardState& k = S().keyboard;
    // Discarded keys count as consumed, so consumed plus buffered still equals the keys accepted
    // since reset.
    k.consumed += k.buffer.size();
    k.buffer.clear();
}

namespace host {

bool PushKey(uint8_t ascii, uint8_t scan) { return Push(uint16_t(scan << 8 | ascii)); }

void HoldKey(uint8_t ascii, uint8_t scan) {
    KeyboardState& k = S().keyboard;
    k.held = true;
    k.heldKey = uint16_t(scan << 8 | ascii);
    k.nextRepeatMs = Now() + kTypematicDelayMs;
    Push(k.heldKey);
}

void ReleaseKey(uint8_t scan) {
    KeyboardState& k = S().keyboard;
    // Letting go of an earlier key does not stop the repeat of the one held last.
    if (scan == 0 || (k.heldKey >> 8) == scan) k.held = false;
}

uint64_t KeysConsumed() { return S().keyboard.consumed; }
uint64_t KeysBuffered() { return S().keyboard.buffer.size(); }

}  // namespace host
}  // namespace machine
