// The Set menu's commands and the second-level menus of the settings.
#pragma once

#include <cstdint>

#include "ui/menu.h"

namespace shell {

extern ui::MenuRecord LineStyleMenu;      // "Solid" ... "cUst_t"
extern ui::MenuRecord PatternMenu;        // "Empty" ... "Xhatch"
extern ui::MenuRecord BrushMenu;          // "Square" ... "siZe"
extern ui::MenuRecord ColourMenu;         // "blacK" ... "White"

// Builds the print submenus (print/print_menus.h) and the four menus above
// (at start-up, after the menu tree).
void BuildSettingsMenus();

// "Arrow_size" (which 0) and "arrow_Width" (which 1).
void ArrowCommand(int16_t which);
// ">line_Style", ">Pattern", ">brush_Type": their submenu beside the Set menu.
void LineStyleCommand();
void PatternCommand();
void BrushTypeCommand();
// ">font_scalE": the font menus.
void FontCommand();
// "Scale" and "X_y" of the font menu.
void TextScaleCommand();
void TextDirectionCommand();

}  // namespace shell
