// Menus: one record type for the menu bar, pull-downs, submenus and message
// boxes. Menus save what they cover on the area stack and run with the mouse
// (press, drag, release) or the keyboard (arrows, Home, End, Enter, Esc and
// hot letters).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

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
    std::string title;                        // empty: no title bar
    int16_t count = 0;
    uint8_t hotChar[kMenuItems + 1] = {};     // explicit hot keys; this program sets none
    uint8_t hotScan[kMenuItems + 1] = {};
    // Drawn on the screen. A menu whose area could not be saved is not drawn
    // (it could never be taken off the picture again) and chooses nothing.
    bool shown = false;
};

// status -1 for more than 70 items (nothing created); else one empty 81-byte
// item block each, all enabled, shadow on, current 1.
void NewMenu(int16_t count, MenuRecord& menu, int16_t& status);
// Frees the item blocks.
void FreeMenu(MenuRecord& menu);
// Item i's text (cut to 80 characters), and reading it back.
void SetItemText(MenuRecord& menu, int16_t i, std::string_view text);
std::string_view ItemText(const MenuRecord& menu, int16_t i);

// A text at the current position with its hot letter in hotColour.
void DrawItemText(std::string_view text, uint16_t hotColour, uint16_t textColour);
// The bar with its titles; sets mouse mode.
void DrawMenuBar(MenuRecord& bar, bool saveUnder);
// The caption box at the right end of rect.
void DrawBarCaption(const Rect& rect, std::string_view caption);
// Waits for a press or a key; choice is the title (1..count) or 0 or less.
void MenuBarChoice(int16_t& choice, MenuRecord& bar);
// A pull-down under the highlighted bar title.
void PlaceUnderTitle(const MenuRecord& bar, MenuRecord& menu);
// A submenu beside the highlighted item of its parent.
void PlaceBesideItem(const MenuRecord& parent, MenuRecord& sub);
// Sizes the box, keeps it on screen, saves under it (and its shadow) and draws
// it; when saving was asked for and failed, nothing is drawn (shown false).
void OpenMenu(MenuRecord& menu, bool saveUnder);
// The title bar of a menu with a title, above its box, with the close box.
void DrawTitleBar(MenuRecord& menu, bool saveUnder);
// From the bar into the open pull-down: status 0 entered, negative left.
void EnterMenu(MenuRecord& bar, MenuRecord& menu, int16_t& status);
// Runs an open pull-down (mouse or keyboard by the mouse-mode flag); the item or -1.
void MenuChoice(int16_t& item, MenuRecord& menu);
// Runs a menu opened beside its parent (or a message box); the item, or 0 or less.
void SubmenuChoice(MenuRecord& menu, int16_t& item, bool allowTitleDrag);
// XOR highlight of item i, remembered in menu.highlight; nothing below 1.
void HighlightItem(MenuRecord& menu, int16_t i);
// The shell's test while the bar waits for a press or a key: true abandons the
// wait with choice 0 (the window's close button is answered at the bar).
extern bool (*MenuBarIdle)();

// Removes the highlight that is on screen, if any.
void ClearHighlight(MenuRecord& menu);

}  // namespace ui
