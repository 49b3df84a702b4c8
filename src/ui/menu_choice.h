// The menus' choice loops: the bar waiting for a title, entering a pull-down,
// and running a pull-down, a submenu or a message box with the mouse (press,
// drag, release) or the keyboard (arrows, Home, End, Enter, Esc and hot letters).
#pragma once

#include <cstdint>

#include "ui/menu_items.h"

namespace ui {

// MenuBarChoice's choices that are no title.
constexpr int16_t kBarCloseRequested = 0;  // the window's close button, answered at the bar
constexpr int16_t kBarNoTitle = -1;        // a press off the titles, or a key naming none
constexpr int16_t kBarOtherKey = -2;       // a control or extended key the bar does not take

// Waits for a press or a key; choice is the title (1..count) or one of the
// above. A close request of the machine ends the wait.
void MenuBarChoice(int16_t& choice, MenuRecord& bar);

// EnterMenu's statuses.
constexpr int16_t kEnterEntered = 0;       // a press in the pull-down, or a key that selects in it
constexpr int16_t kEnterBarPress = -1;     // a press on the bar off the open title
constexpr int16_t kEnterKey = -2;          // a key left or right (keyboard), or any key (mouse)
constexpr int16_t kEnterNothing = -3;      // nothing on the screen to enter, or the button let go
constexpr int16_t kEnterOtherKey = -99;    // keyboard: a key that neither moves nor selects

// From the bar into the open pull-down: kEnterEntered, or a negative status above.
void EnterMenu(MenuRecord& bar, MenuRecord& menu, int16_t& status);
// Runs an open pull-down (mouse or keyboard by the mouse-mode flag); the item or -1.
void MenuChoice(int16_t& item, MenuRecord& menu);
// Runs a menu opened beside its parent (or a message box); the item, or 0 or less.
void SubmenuChoice(MenuRecord& menu, int16_t& item, bool allowTitleDrag);

}  // namespace ui
