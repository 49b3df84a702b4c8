/*
 * Maps one browser key event to an ASCII and scan code pair, keeping no state between calls. The
 * tests run from special to general and the first match wins: function keys, navigation keys,
 * named keys, Alt, Ctrl, and last the typed character through code page 437. Scan codes mostly
 * come from the key's position, characters from its label on the user's layout. A default PcKey,
 * with push false, means that nothing is stored.
 */
#include "platform/backend/web/dom_keys.h"

#include "platform/machine/screen.h"

namespace web {

namespace {

// Scan codes of the PC keyboard (set 1 make codes).
constexpr uint8_t kLetterScan[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                     49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

struct Named {
    std::string_view name;
    uint8_t scan;
};

// Searched by exact name after the letter, digit and F1 to F10 rules. F11 and F12 are listed
// because their codes do not continue the run, which ends at 59 + 9 = 68 for F10.
constexpr Named kPositions[] = {
    {"Enter", 28}, {"NumpadEnter", 28}, {"Escape", 1}, {"Backspace", 14}, {"Tab", 15},
    {"Space", 57}, {"Minus", 12}, {"NumpadSubtract", 74}, {"Equal", 13}, {"BracketLeft", 26},
    {"BracketRight", 27}, {"Backslash", 43}, {"Semicolon", 39}, {"Quote", 40}, {"Backquote", 41},
    {"Comma", 51}, {"Period", 52}, {"Slash", 53}, {"NumpadDivide", 53}, {"NumpadMultiply", 55},
    {"NumpadAdd", 78}, {"Numpad7", 71}, {"Numpad8", 72}, {"Numpad9", 73}, {"Numpad4", 75},
    {"Numpad5", 76}, {"Numpad6", 77}, {"Numpad1", 79}, {"Numpad2", 80}, {"Numpad3", 81},
    {"Numpad0", 82}, {"NumpadDecimal", 83}, {"F11", 133}, {"F12", 134},
};

// Navigation keys by meaning, so the keypad's count only without Num Lock:
// plain scan, Ctrl scan.
struct Navigation {
    // Compared with DomKey::key, not code. With Num Lock on, Numpad7 has the key "7", misses this
    // table and ends as a character with scan code 71 from kPositions.
    std::string_view key;
    uint8_t plain, ctrl;
};

constexpr Navigation kNavigation[] = {
    {"Home", 71, 119}, {"ArrowUp", 72, 141}, {"PageUp", 73, 132}, {"ArrowLeft", 75, 115},
    {"ArrowRight", 77, 116}, {"End", 79, 117}, {"ArrowDown", 80, 145}, {"PageDown", 81, 118},
    {"Insert", 82, 146}, {"Delete", 83, 147},
};

PcKey Ascii(uint8_t ascii, uint8_t scan) { return {true, ascii, scan}; }
PcKey Extended(uint8_t scan) { return {true, 0, scan}; }

// "KeyA".."KeyZ" -> 0..25, "Digit1".."Digit9", "Digit0" -> 0..9; -1 otherwise.
int Letter(std::string_view code) {
    if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z') return code[3] - 'A';
    return -1;
}

int Digit(std::string_view code) {
    // Counts in keyboard order, where 0 follows 9: "Digit1" gives 0 and "Digit0" gives 9, so
    // PcScanCode's 2 + d runs from 2 to 11.
    if (code.size() == 6 && code.substr(0, 5) == "Digit" && code[5] >= '0' && code[5] <= '9')
        return code[5] == '0' ? 9 : code[5] - '1';
    return -1;
}

// "F1".."F12" -> 0..11; -1 otherwise.
int Function(std::string_view code) {
    if (code.size() < 2 || code.size() > 3 || code[0] != 'F') return -1;
    int n = 0;
    for (char c : code.substr(1)) {
        if (c < '0' || c > '9') return -1;
        n = n * 10 + (c - '0');
    }
    return n >= 1 && n <= 12 ? n - 1 : -1;
}

// The one code point of a key that types a character, or -1.
int32_t SingleCodePoint(std::string_view key) {
    // Decodes UTF-8 and insists that the one character fills the whole string. Names such as
    // "Shift" fail that: 'S' calls for one byte, but there are five.
    if (key.empty()) return -1;
    const auto* p = reinterpret_cast<const unsigned char*>(key.data());
    const size_t n = key.size();
    uint32_t cp = p[0];
    size_t extra = cp >= 0xF0 ? 3 : cp >= 0xE0 ? 2 : cp >= 0xC0 ? 1 : 0;
    if (cp >= 0x80 && extra == 0) return -1;
    if (n != extra + 1) return -1;
    // Strips the length marker from the lead byte, leaving 5, 4 or 3 bits. For C3 A9, C3 leaves 3,
    // and 3 << 6 | 0x29 gives 0xE9.
    if (extra) cp &= 0x3Fu >> extra;
    for (size_t i = 1; i <= extra; ++i) {
        if ((p[i] & 0xC0) != 0x80) return -1;
        cp = cp << 6 | (p[i] & 0x3F);
    }
    return int32_t(cp);
}

}  // namespace

uint8_t PcScanCode(std::string_view code) {
    if (int l = Letter(code); l >= 0) return kLetterScan[l];
    if (int d = Digit(code); d >= 0) return uint8_t(2 + d);
    if (int f = Function(code); f >= 0 && f < 10) return uint8_t(59 + f);
    for (const Named& n : kPositions)
        if (n.name == code) return n.scan;
    return 0;
}

PcKey MapDomKey(const DomKey& k) {
    const uint8_t scan = PcScanCode(k.code);

    // Function keys: plain 59.., Shift 84.., Ctrl 94.., Alt 104..; F11/F12 their own.
    if (int f = Function(k.code); f >= 0) {
        if (f < 10) {
            const uint8_t n = uint8_t(f);
            // With several modifiers held, Alt wins over Ctrl and Ctrl over Shift: Ctrl+Alt+F3
            // gives 104 + 2 = 106.
            if (k.alt) return Extended(uint8_t(104 + n));
            if (k.ctrl) return Extended(uint8_t(94 + n));
            if (k.shift) return Extended(uint8_t(84 + n));
            return Extended(uint8_t(59 + n));
        }
        const uint8_t n = uint8_t(f - 10);
        if (k.alt) return Extended(uint8_t(139 + n));
        if (k.ctrl) return Extended(uint8_t(137 + n));
        if (k.shift) return Extended(uint8_t(135 + n));
        return Extended(uint8_t(133 + n));
    }
    for (const Navigation& n : kNavigation)
        if (n.key == k.key) return Extended(k.ctrl ? n.ctrl : n.plain);

    // These keys have names rather than characters, so SingleCodePoint would turn them down; they
    // must be settled before it is asked.
    if (k.key == "Enter") return k.ctrl ? Ascii(10, 28) : Ascii(13, 28);
    if (k.key == "Escape") return Ascii(27, 1);
    if (k.key == "Backspace") return k.ctrl ? Ascii(127, 14) : Ascii(8, 14);
    if (k.key == "Tab") return k.shift ? Extended(15) : Ascii(9, 15);

    const int32_t cp = SingleCodePoint(k.key);
    // Ctrl and Alt together type a character on layouts with AltGr.
    const bool altGr = k.ctrl && k.alt && cp > 0x20;
    const int letter = Letter(k.code), digit = Digit(k.code);
    if (k.alt && !k.ctrl) {
        if (letter >= 0) return Extended(scan);
        // The number row has its own Alt codes, Alt+1 being 120 and Alt+0 being 129, instead of
        // the plain scan code that letters keep.
        if (digit >= 0) return Extended(uint8_t(120 + digit));
        return {};
    }
    if (k.ctrl && !k.alt) {
        // The control code follows the key's label, the scan code its position.
        if (cp >= 'a' && cp <= 'z') return Ascii(uint8_t(1 + cp - 'a'), scan);
        if (cp >= 'A' && cp <= 'Z') return Ascii(uint8_t(1 + cp - 'A'), scan);
        // Reached when the label is no Latin letter, as on a Cyrillic layout: the position then
        // picks the control code, KeyC giving 1 + 2 = 3.
        if (letter >= 0) return Ascii(uint8_t(1 + letter), scan);
        if (k.code == "BracketLeft") return Ascii(27, scan);
        if (k.code == "Backslash") return Ascii(28, scan);
        if (k.code == "BracketRight") return Ascii(29, scan);
        return {};
    }
    // Ctrl alone has returned above, so Alt is down too; without a typed character the pair stores
    // nothing.
    if (k.ctrl && !altGr) return {};
    // Also drops the -1 of a key without a single character, which the cast below would turn into
    // a huge code point.
    if (cp < 0x20) return {};
    const int byte = machine::screen::UnicodeToCp437(uint32_t(cp));
    if (byte < 0) return {};
    return Ascii(uint8_t(byte), scan);
}

}  // namespace web
