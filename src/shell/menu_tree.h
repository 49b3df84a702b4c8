// The menu bar, its pull-downs and the font menus, built once at start-up.
#pragma once

#include <initializer_list>

#include "ui/menu.h"

namespace shell {

extern ui::MenuRecord MenuBar;
extern ui::MenuRecord FileMenu, EditMenu, DrawMenu, DrawCMenu, ScreenMenu, SetMenu;
extern ui::MenuRecord FontMenu, TypefaceMenu;

// The bar's caption.
constexpr const char* kBarCaption = "CPAD 1.10";

// Captions of the grey view's scReen entry, whose text is the view's state.
inline constexpr const char* kGreyCaption = "Grayscale";
inline constexpr const char* kColourCaption = "G_color  ";

// A new menu holding these item texts, in order.
void BuildMenu(ui::MenuRecord& menu, std::initializer_list<const char*> items);

// Builds every menu with its item texts (at start-up, before the settings menus).
void BuildMenus();

// The pull-down of bar title 1..6, nullptr for any other.
ui::MenuRecord* PullDownOf(int16_t title);

// When set, a command runs only if this allows it (the after-step always
// runs); the soak test keeps Quit and the later subsystems out this way.
extern bool (*CommandFilter)(int16_t title, int16_t item);

// Runs the command of item of bar title, and the after-command step.
void Dispatch(int16_t title, int16_t item);

}  // namespace shell
