// Dragging a titled window (a message box or submenu) by its title bar.
#pragma once

#include "ui/menu_items.h"

namespace ui {

// While the left button stays down the window's outline follows the pointer
// in steps of 2 pixels; on release the window is put down there (restored
// and drawn again). A key ends the drag and stays pending.
void DragWindow(MenuRecord& menu);
// The XOR outline of a box being dragged, in the drag colour: drawn again it
// is gone. Leaves copy mode and the drag colour current.
void DragOutline(const Rect& r);

}  // namespace ui
