// The page's keyboard events to what the PC keyboard BIOS stores: an ASCII
// code, or 0 and the scan code for extended keys. Pure mapping, no browser:
// the native tests check it too.
#pragma once

#include <cstdint>
#include <string_view>

namespace web {

// One keydown as the browser reports it: code is the key's position
// ("KeyA", "ArrowUp", "Numpad7"), key what it means on the user's layout
// ("a", "A", "ArrowUp", "Home" for Numpad7 without Num Lock, "Dead").
struct DomKey {
    std::string_view code;
    std::string_view key;
    bool ctrl = false, alt = false, shift = false;
};

struct PcKey {
    bool push = false;      // a key for the BIOS buffer
    uint8_t ascii = 0;
    uint8_t scan = 0;
};

// The PC scan code of the key at that position (0 when it has none).
uint8_t PcScanCode(std::string_view code);

// Special keys, Ctrl and Alt combinations and printable characters; nothing
// for keys the PC keyboard has no code for (modifiers alone, dead keys).
PcKey MapDomKey(const DomKey& key);

}  // namespace web
