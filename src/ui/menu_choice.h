// The menus' choice loops: the bar waiting for a title, entering a pull-down,
// and running a pull-down, a submenu or a message box with the mouse (press,
// drag, release) or the keyboard (arrows, Home, End, Enter, Esc and hot letters).
#pragma once

#include <cstdint>

#include "ui/menu_items.h"

namespace ui {

// Waits for a press or a key; choice is the title (1..count) or 0 or less.
void MenuBarChoice(int16_t& choice, MenuRecord& bar);
// From the bar into the open pull-down: status 0 entered, negative left.
void EnterMenu(MenuRecord& bar, MenuRecord& menu, int16_t& status);
// Runs an open pull-down (mouse or keyboard by the mouse-mode flag); the item or -1.
void MenuChoice(int16_t& item, MenuRecord& menu);
// Runs a menu opened beside its parent (or a message box); the item, or 0 or less.
void SubmenuChoice(MenuRecord& menu, int16_t& item, bool allowTitleDrag);
// The shell's test while the bar waits for a press or a key: true abandons the
// wait with choice 0 (the window's close button is answered at the bar).
extern bool (*MenuBarIdle)();

}  // namespace ui
