// Menus: the menu bar, pull-downs, submenus and message boxes. Menus save
// what they cover on the area stack and run with the mouse or the keyboard.
// The unit is in four files: item storage, drawing, the choice loops and the
// window drag.
#pragma once

#include "ui/menu_choice.h"
#include "ui/menu_draw.h"
#include "ui/menu_items.h"
