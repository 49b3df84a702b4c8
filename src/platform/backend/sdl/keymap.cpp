// SDL key codes, scan codes and modifiers turned into the keyboard BIOS codes of the PC.
#include "platform/backend/sdl/keymap.h"

namespace sdl {

namespace {

// Scan codes of the PC keyboard (set 1 make codes).
constexpr uint8_t kLetterScan[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                     49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

// Both helpers set push and eatsText: the key is delivered as a code here, so the text event of
// the same press must not add its character a second time.
PcKey Ascii(uint8_t ascii, uint8_t scan) { return {true, ascii, scan, true}; }
// ASCII 0 tells the reader of the buffer to look at the scan code instead.
PcKey Extended(uint8_t scan) { return {true, 0, scan, true}; }

// Navigation keys (also the keypad's with Num Lock off): plain scan, Ctrl scan.
bool Navigation(SDL_Keycode sym, bool numLock, uint8_t& plain, uint8_t& ctrl) {
    // The dedicated keys come before the Num Lock test because they navigate whatever its state.
    switch (sym) {
        case SDLK_HOME: plain = 71; ctrl = 119; return true;
        case SDLK_UP: plain = 72; ctrl = 141; return true;
        case SDLK_PAGEUP: plain = 73; ctrl = 132; return true;
        case SDLK_LEFT: plain = 75; ctrl = 115; return true;
        case SDLK_RIGHT: plain = 77; ctrl = 116; return true;
        case SDLK_END: plain = 79; ctrl = 117; return true;
        case SDLK_DOWN: plain = 80; ctrl = 145; return true;
        case SDLK_PAGEDOWN: plain = 81; ctrl = 118; return true;
        case SDLK_INSERT: plain = 82; ctrl = 146; return true;
        case SDLK_DELETE: plain = 83; ctrl = 147; return true;
        default: break;
    }
    // With Num Lock on, a keypad digit is no navigation key; MapKeyDown then finds nothing for it
    // and leaves it to the text event.
    if (numLock) return false;
    switch (sym) {
        // The keypad cases borrow the codes of the dedicated keys. The nested call always matches
        // in the first switch, so it goes one level deep and its numLock argument does not matter.
        case SDLK_KP_7: return Navigation(SDLK_HOME, true, plain, ctrl);
        case SDLK_KP_8: return Navigation(SDLK_UP, true, plain, ctrl);
        case SDLK_KP_9: return Navigation(SDLK_PAGEUP, true, plain, ctrl);
        case SDLK_KP_4: return Navigation(SDLK_LEFT, true, plain, ctrl);
        case SDLK_KP_6: return Navigation(SDLK_RIGHT, true, plain, ctrl);
        case SDLK_KP_1: return Navigation(SDLK_END, true, plain, ctrl);
        case SDLK_KP_2: return Navigation(SDLK_DOWN, true, plain, ctrl);
        case SDLK_KP_3: return Navigation(SDLK_PAGEDOWN, true, plain, ctrl);
        case SDLK_KP_0: return Navigation(SDLK_INSERT, true, plain, ctrl);
        case SDLK_KP_PERIOD: return Navigation(SDLK_DELETE, true, plain, ctrl);
        default: return false;
    }
}

}  // namespace

// Works by key position alone, so the host's layout has no influence; 0 means the position is not
// in the list.
uint8_t PcScanCode(SDL_Scancode code) {
    // The table is in alphabetical order, as SDL's letter positions are: Q is 16 places after A
    // and finds 16.
    if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z) return kLetterScan[code - SDL_SCANCODE_A];
    // SDL places 0 after 9, so the digits run from 2 for the 1 key to 11 for the 0 key.
    if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_0) return uint8_t(2 + code - SDL_SCANCODE_1);
    if (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F10) return uint8_t(59 + code - SDL_SCANCODE_F1);
    switch (code) {
        // The keypad's Enter and slash share the code of their main-block twins, while its minus,
        // plus and star have codes of their own.
        case SDL_SCANCODE_RETURN: case SDL_SCANCODE_KP_ENTER: return 28;
        case SDL_SCANCODE_ESCAPE: return 1;
        case SDL_SCANCODE_BACKSPACE: return 14;
        case SDL_SCANCODE_TAB: return 15;
        case SDL_SCANCODE_SPACE: return 57;
        case SDL_SCANCODE_MINUS: return 12;
        case SDL_SCANCODE_KP_MINUS: return 74;
        case SDL_SCANCODE_EQUALS: return 13;
        case SDL_SCANCODE_LEFTBRACKET: return 26;
        case SDL_SCANCODE_RIGHTBRACKET: return 27;
        case SDL_SCANCODE_BACKSLASH: return 43;
        case SDL_SCANCODE_SEMICOLON: return 39;
        case SDL_SCANCODE_APOSTROPHE: return 40;
        case SDL_SCANCODE_GRAVE: return 41;
        case SDL_SCANCODE_COMMA: return 51;
        case SDL_SCANCODE_PERIOD: return 52;
        case SDL_SCANCODE_SLASH: case SDL_SCANCODE_KP_DIVIDE: return 53;
        case SDL_SCANCODE_KP_MULTIPLY: return 55;
        case SDL_SCANCODE_KP_PLUS: return 78;
        // Keypad positions give the same codes as the plain column in Navigation, with 76 for the
        // 5 in the middle, which Navigation does not handle.
        case SDL_SCANCODE_KP_7: return 71;
        case SDL_SCANCODE_KP_8: return 72;
        case SDL_SCANCODE_KP_9: return 73;
        case SDL_SCANCODE_KP_4: return 75;
        case SDL_SCANCODE_KP_5: return 76;
        case SDL_SCANCODE_KP_6: return 77;
        case SDL_SCANCODE_KP_1: return 79;
        case SDL_SCANCODE_KP_2: return 80;
        case SDL_SCANCODE_KP_3: return 81;
        case SDL_SCANCODE_KP_0: return 82;
        case SDL_SCANCODE_KP_PERIOD: return 83;
        case SDL_SCANCODE_F11: return 133;
        case SDL_SCANCODE_F12: return 134;
        default: return 0;
    }
}

// The order of the tests matters: function, navigation and special keys are settled first, so the
// Alt and Ctrl rules further down see only what is left.
PcKey MapKeyDown(SDL_Keycode sym, SDL_Scancode code, uint16_t mod) {
    const bool ctrl = (mod & KMOD_CTRL) != 0;
    // Right Alt is AltGr on many layouts: it types characters, so only left Alt combines.
    const bool alt = (mod & KMOD_LALT) != 0;
    const bool shift = (mod & KMOD_SHIFT) != 0;
    const bool numLock = (mod & KMOD_NUM) != 0;
    const uint8_t scan = PcScanCode(code);

    // Function keys: plain 59.., Shift 84.., Ctrl 94.., Alt 104..; F11/F12 their own.
    if (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F10) {
        uint8_t n = uint8_t(code - SDL_SCANCODE_F1);
        // With several modifiers held, Alt wins over Ctrl and Ctrl over Shift. Alt+F10 gives 104 +
        // 9 = 113, Ctrl+F1 gives 94.
        if (alt) return Extended(uint8_t(104 + n));
        if (ctrl) return Extended(uint8_t(94 + n));
        if (shift) return Extended(uint8_t(84 + n));
        return Extended(uint8_t(59 + n));
    }
    if (code == SDL_SCANCODE_F11 || code == SDL_SCANCODE_F12) {
        uint8_t n = uint8_t(code - SDL_SCANCODE_F11);
        if (alt) return Extended(uint8_t(139 + n));
        if (ctrl) return Extended(uint8_t(137 + n));
        if (shift) return Extended(uint8_t(135 + n));
        return Extended(uint8_t(133 + n));
    }
    uint8_t plain = 0, ctrlScan = 0;
    // Only Ctrl changes a navigation key; Shift and Alt give the plain code, so Shift+Left is
    // still 75 and Ctrl+Left is 115.
    if (Navigation(sym, numLock, plain, ctrlScan)) return Extended(ctrl ? ctrlScan : plain);

    switch (sym) {
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return ctrl ? Ascii(10, 28) : Ascii(13, 28);
        case SDLK_ESCAPE: return Ascii(27, 1);
        case SDLK_BACKSPACE: return ctrl ? Ascii(127, 14) : Ascii(8, 14);
        // Shift+Tab has no ASCII code of its own and goes in as an extended key; Shift is the only
        // modifier looked at here.
        case SDLK_TAB: return shift ? Extended(15) : Ascii(9, 15);
        default: break;
    }

    // Letters and digits by key position, so Alt and Ctrl work on any layout.
    const bool letter = code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z;
    const bool digit = code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_0;
    // Ctrl and left Alt together match neither this branch nor the next, so such a press gives no
    // key here and its text event, if one comes, still counts.
    if (alt && !ctrl) {
        if (letter) return Extended(scan);
        // Alt+1 gives 120 and Alt+0, last in SDL's order, gives 129.
        if (digit) return Extended(uint8_t(120 + code - SDL_SCANCODE_1));
        return {};
    }
    // On a French layout the key labelled A sits at the Q position: Ctrl with it gives ASCII 1
    // with scan code 16.
    if (ctrl && !alt) {
        // The control code follows the key's label, the scan code its position.
        if (sym >= SDLK_a && sym <= SDLK_z) return Ascii(uint8_t(1 + sym - SDLK_a), scan);
        // Reached when the label is not a to z, as on a Cyrillic layout: the position then
        // supplies the control code, so the C position still gives 3.
        if (letter) return Ascii(uint8_t(1 + code - SDL_SCANCODE_A), scan);
        // These three go by position too and carry on after Ctrl+Z, which is 26.
        if (code == SDL_SCANCODE_LEFTBRACKET) return Ascii(27, scan);
        if (code == SDL_SCANCODE_BACKSLASH) return Ascii(28, scan);
        if (code == SDL_SCANCODE_RIGHTBRACKET) return Ascii(29, scan);
        return {};
    }
    // Plain printable keys: the text event brings the character.
    return {};
}

}  // namespace sdl
