// The second-level menus of the two print entries of the File menu.
#pragma once

#include <cstdint>

#include "ui/menu.h"

namespace print {

extern ui::MenuRecord LaserQualityMenu;   // "A_5_level/75dpi" ...
extern ui::MenuRecord PrintTargetMenu;    // "Laserjet" ...

// Builds both (start-up, with the settings' submenus after the menu tree).
void BuildPrintMenus();

// Opens menu (one of the two above) and runs it: the item chosen, or 0 or
// less with every menu closed.
int16_t RunPrintMenu(ui::MenuRecord& menu);
// After a print command: every menu closed, then the button let go.
void EndPrintCommand();

// The start of both prints: BeginTool and two closes, the pointer hidden, and
// all of it once more, so that no menu is left in the picture they read.
void ClearMenusForPrint();

}  // namespace print
