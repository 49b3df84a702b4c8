// Drawing menus: the bar, pull-downs and submenus with their shadows, title
// bars and highlights. Every routine hides the pointer while it draws and
// keeps the caller's drawing colour.
#pragma once

#include <cstdint>
#include <string_view>

#include "ui/menu_items.h"
#include "ui/toolkit_graphics.h"

namespace ui {

// A text at the current position with its hot letter in hotColour.
void DrawItemText(std::string_view text, uint16_t hotColour, uint16_t textColour);
// The bar with its titles; sets mouse mode.
void DrawMenuBar(MenuRecord& bar, bool saveUnder);
// The caption box at the right end of rect.
void DrawBarCaption(const Rect& rect, std::string_view caption);
// A pull-down under the highlighted bar title.
void PlaceUnderTitle(const MenuRecord& bar, MenuRecord& menu);
// A submenu beside the highlighted item of its parent.
void PlaceBesideItem(const MenuRecord& parent, MenuRecord& sub);
// Sizes the box, keeps it on screen, saves under it (and its shadow) and draws it.
void OpenMenu(MenuRecord& menu, bool saveUnder);
// The title bar of a menu with a title, above its box, with the close box.
void DrawTitleBar(MenuRecord& menu, bool saveUnder);
// XOR highlight of item i, remembered in menu.highlight; nothing below 1.
void HighlightItem(MenuRecord& menu, int16_t i);
// Removes the highlight that is on screen, if any.
void ClearHighlight(MenuRecord& menu);

// The toolkit's text line height.
int16_t LineHeight();
// Saves the area under r (and its shadow) on the area stack, kept whatever
// the memory, so a menu is always drawn and always comes off again.
void SaveUnder(const Rect& r, bool shadow);
// The cell of bar title i.
Rect TitleCell(const MenuRecord& bar, int16_t i);
// The item the highlight on screen is on, or 0.
int16_t HighlightedItem(const MenuRecord& m);

}  // namespace ui
