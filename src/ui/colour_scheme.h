// The toolkit's colour scheme: 36 words of colours and spacings with defaults
// for 2, 4 and 16/256 colours, optionally replaced from gmcolors.cfg.
#pragma once

#include <cstdint>
#include <string_view>

namespace ui {

// The 36 slots, in table order, then caretColour (set by GM_init).
struct ColourScheme {
    int16_t reserved1, reserved2, reserved3, reserved4;
    int16_t captionText;    // text of the menu-bar caption
    int16_t captionBack;    // box of the menu-bar caption
    int16_t frameColour;    // outlines of the bar, menus and dialogs
    int16_t panelColour;    // background of the bar, menus, dialogs, entry lines
    int16_t textColour;     // item and prompt text
    int16_t fillColour;
    int16_t labelText;      // text of labels and window titles
    int16_t labelBack;      // background of labels and window title bars
    int16_t titleMark;      // marks at both ends of a window title bar
    int16_t dragColour;     // outline drawn while a window is dragged
    int16_t marginX;        // horizontal text margin inside bars, menus, dialogs (pixels)
    int16_t marginY;        // vertical text margin (pixels)
    int16_t reserved5, reserved6;
    int16_t insetWidth;     // inset of the item highlight from the menu frame (pixels)
    int16_t optionFrame, optionOff, optionOn, optionBack;
    int16_t reserved7, reserved8, reserved9;
    int16_t hotColour;      // the hot-key letter of an item
    int16_t reserved10, reserved11, reserved12, reserved13, reserved14, reserved15;
    int16_t alertText;      // text of warning labels
    int16_t reserved16;
    int16_t shadowColour;   // drop shadows of the bar, menus and title bars
    int16_t caretColour;    // the entry line's caret: panelColour XOR 15
};
constexpr int kSchemeSlots = 36;
constexpr int kSchemeRecordBytes = 54;
extern ColourScheme scheme;  // the toolkit's colours, for the whole run

// The 36 slots as words, 0-based (slot 1 is index 0).
int16_t& SchemeSlot(int index);

// The built-in initial values (16-colour column, fillColour 0, marginX 4).
void InitColourScheme();
// The table's column for 2, 4 or 16/256 colours; other counts change nothing.
void SetSchemeDefaults(int16_t colours);
// Defaults for the count (0: the screen's), then the records of gmcolors.cfg
// that the count needs. A file that ends inside a needed record keeps what was
// read before it; the rest stay at their defaults. Called by GM_init.
void LoadColourScheme(int16_t colours);
// The same from bytes already in memory (tests, tools); returns the records read whole.
int LoadColourSchemeBytes(int16_t colours, const uint8_t* data, uint32_t size);

}  // namespace ui
