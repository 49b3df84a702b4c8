// Host keys to what the PC keyboard BIOS stores: an ASCII code, or 0 and the
// scan code for extended keys.
#pragma once

#include <SDL.h>
#include <cstdint>

namespace sdl {

struct PcKey {
    bool push = false;      // a key for the BIOS buffer
    uint8_t ascii = 0;
    uint8_t scan = 0;
    bool eatsText = false;  // the host's text event for this key press is dropped
};

// The PC scan code of the key at that position (0 when it has none).
uint8_t PcScanCode(SDL_Scancode code);

// A key-down: special keys and Ctrl/Alt combinations become a PC key here;
// plain printable keys give nothing (their text event brings the character).
PcKey MapKeyDown(SDL_Keycode sym, SDL_Scancode code, uint16_t mod);

}  // namespace sdl
