// Menus' item storage: one record type for the menu bar, pull-downs,
// submenus and message boxes, its items in 81-byte heap blocks, and the
// queries the drawing and the choice loops share.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "devices/short_string.h"
#include "ui/rect.h"

namespace ui {

constexpr int kMenuItems = 70;      // most items of one menu
constexpr int kItemCapacity = 80;   // characters of one item text

struct MenuRecord {
    uint8_t* items[kMenuItems + 1] = {};      // 1..count: length byte + 80 chars, 81-byte heap blocks
    bool enabled[kMenuItems + 1] = {};
    bool shadow = true;
    int16_t firstShown = 1, lastShown = 0;
    int16_t x = 0, y = 0;
    int16_t rightX = 0;                       // bar: 0 or less means as wide as the titles need
    int16_t highlightX = -1;                  // bar: left edge of the highlighted title
    Rect box;
    Rect titleBar, titleLeft, titleRight;     // titleLeft is the close box
    Rect highlight;
    int16_t current = 1;                      // kept between runs
    ShortString title;                        // empty: no title bar
    int16_t count = 0;
    bool scrollKeysLeave = false;             // the rows of a list: Home and End end the keyboard
                                              // choice (no item) and stay pending to scroll the list
    uint8_t hotChar[kMenuItems + 1] = {};     // explicit hot keys; this program sets none
    uint8_t hotScan[kMenuItems + 1] = {};
};

// status -1 for more than 70 items (nothing created); else one empty 81-byte
// item block each, all enabled, shadow on, current 1.
void NewMenu(int16_t count, MenuRecord& menu, int16_t& status);
// The same without the heap: the item texts live in blocks the caller holds
// (count of them, kItemCapacity + 1 bytes each), so that a box can still be
// shown when the heap is full. Such a menu is not freed.
void NewMenuOn(int16_t count, MenuRecord& menu, uint8_t (*blocks)[kItemCapacity + 1], int16_t& status);
// Frees the item blocks.
void FreeMenu(MenuRecord& menu);
// Item i's text (cut to 80 characters), and reading it back.
void SetItemText(MenuRecord& menu, int16_t i, std::string_view text);
std::string_view ItemText(const MenuRecord& menu, int16_t i);

// "_" is a separator line.
bool IsSeparator(const MenuRecord& m, int16_t i);
// An enabled item with text that is not a separator.
bool Selectable(const MenuRecord& m, int16_t i);
// First selectable item containing c, or -1.
int16_t FindByChar(const MenuRecord& m, char c);
// The next (step 1) or previous (step -1) selectable item from `from`, wrapping once.
int16_t FindStep(const MenuRecord& m, int16_t from, int16_t step);
int16_t FirstSelectable(const MenuRecord& m);
int16_t LastSelectable(const MenuRecord& m);

}  // namespace ui
