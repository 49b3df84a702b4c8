// The menus' choice loops.
#include "ui/menu_choice.h"

#include "devices/input.h"
#include "devices/mouse.h"
#include "devices/pointer.h"
#include "platform/machine/machine.h"
#include "platform/machine/wrap16.h"
#include "ui/colour_scheme.h"
#include "ui/menu_draw.h"
#include "ui/toolkit_graphics.h"
#include "ui/window_drag.h"

namespace ui {

namespace {

using devices::keyEvent;

// Enter (13) is left out because the choice loops take it as "choose this item", not as a key that
// leaves the menu. Code 27 lies above the range too.
bool IsControl(uint8_t ch) { return ch >= 1 && ch <= 26 && ch != 13; }

// Esc, PgUp and PgDn are not in this set, so callers that give them a meaning must test for them
// separately.
bool IsMenuDirection(int16_t d) {
    return d == devices::kDirUp || d == devices::kDirDown || d == devices::kDirLeft ||
           d == devices::kDirRight || d == devices::kDirHome || d == devices::kDirEnd;
}

// A control character, or an extended key that is not an arrow, Home or End.
bool IsNonMenuKey() {
    if (!keyEvent.pressed) return false;
    if (IsControl(keyEvent.ch)) return true;
    return keyEvent.ch == 0 && keyEvent.direction != devices::kDirEsc &&
           !IsMenuDirection(keyEvent.direction);
}

// Changes ASCII letters only: 'a' (97) becomes 'A' (65), and every other code passes through
// unchanged.
char Upper(uint8_t ch) { return (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 32) : static_cast<char>(ch); }

// The keyboard's item choice of MenuChoice: the item a key selects, or -1.
int16_t ItemForKey(const MenuRecord& m, int16_t item) {
    if (keyEvent.ch != 0) return FindByChar(m, Upper(keyEvent.ch));
    switch (keyEvent.direction) {
        case devices::kDirDown: return FindStep(m, item, 1);
        case devices::kDirUp: return FindStep(m, item, -1);
        case devices::kDirHome: return FirstSelectable(m);
        case devices::kDirEnd: return LastSelectable(m);
        default: return -1;
    }
}

// The item under the pointer in the shown range (later ones win), or 0.
int16_t ItemUnderPointer(const MenuRecord& m) {
    int16_t found = 0;
    int16_t lh = LineHeight();
    // Only the height is tested, so the caller must first know that the pointer is inside the box.
    // Both edges count, so neighbours share one: with y 0, margin 4 and line height 10, item 1
    // spans 4..14 and item 2 spans 14..24, and a pointer at 14 gives item 2 if both are
    // selectable.
    for (int16_t i = m.firstShown; i <= m.lastShown; ++i) {
        if (!Selectable(m, i)) continue;
        int32_t top = m.y + scheme.marginY + (i - 1) * lh;
        int32_t bottom = m.y + scheme.marginY + i * lh;
        if (devices::MouseY >= top && devices::MouseY <= bottom) found = i;
    }
    return found;
}

// Mouse mode of MenuChoice, once the button is down in the box.
int16_t MouseChoice(MenuRecord& menu) {
    for (;;) {
        if (!PointerInRect(menu.box)) {
            ClearHighlight(menu);
            return -1;
        }
        int16_t under = ItemUnderPointer(menu);
        // Redraws only when the item changes. With the pointer between items nothing is cleared,
        // so the last highlight stays until another item is reached or the menu is left.
        if (under > 0 && HighlightedItem(menu) != under) {
            ClearHighlight(menu);
            HighlightItem(menu, under);
        }
        devices::PollEvent();
        if (under > 0) {
            // Over an item the menu follows the mouse alone: a key pressed in
            // the drag is dropped (it must not close the menu, nor answer what
            // the chosen item asks), and letting go here chooses the item.
            keyEvent.pressed = false;
            // The item was found before the poll, so the one returned is the one highlighted. The
            // highlight is left on.
            if (!devices::LeftButtonDown()) return under;
            continue;
        }
        // Off the items (margins, separators, disabled items) a key gives up the menu.
        if (keyEvent.pressed) {
            ClearHighlight(menu);
            return -1;
        }
    }
}

// Keyboard mode of MenuChoice.
int16_t KeyboardChoice(MenuRecord& menu) {
    int16_t lh = LineHeight();
    // With -1 nothing is highlighted until a key finds an item, and Enter then returns -1.
    int16_t item = Selectable(menu, menu.current) ? menu.current : -1;
    devices::SetMousePos(machine::Wrap16(menu.x + 7), machine::Wrap16(menu.y + lh / 2));
    for (;;) {
        if (item > 0) {
            devices::SetMousePos(machine::Wrap16(menu.x + 7),
                                 machine::Wrap16(menu.y + scheme.marginY + item * lh));
            if (HighlightedItem(menu) != item) {
                ClearHighlight(menu);
                HighlightItem(menu, item);
            }
        }
        devices::WaitPress(1);
        // No key means that a mouse button ended the wait. The rest of the choice runs in mouse
        // mode, and the shared flag stays set for the caller.
        if (!keyEvent.pressed) {
            ClearHighlight(menu);
            devices::MouseMode = true;
            return MouseChoice(menu);
        }
        if (keyEvent.ch == 13) return item;
        // The direction counts only for keys without a character.
        int16_t d = keyEvent.ch == 0 ? keyEvent.direction : devices::kDirNone;
        const bool scrollKey = d == devices::kDirHome || d == devices::kDirEnd;
        // The key stays marked as pressed on this way out, so SubmenuChoice can still tell PgUp or
        // PgDn from Left or Esc. Home and End leave only when the menu asks for it; otherwise they
        // move to the first or last selectable item.
        if (d == devices::kDirLeft || d == devices::kDirPgUp || d == devices::kDirPgDn ||
            d == devices::kDirEsc || (menu.scrollKeysLeave && scrollKey)) {
            ClearHighlight(menu);
            return -1;
        }
        if (d == devices::kDirRight) return item;
        ClearHighlight(menu);
        item = ItemForKey(menu, item);
        // A letter that matches no item keeps the menu open, while a control or other extended key
        // leaves it with the key still marked as pressed.
        if (item == -1 && (IsControl(keyEvent.ch) ||
                           (keyEvent.ch == 0 && !IsMenuDirection(d)))) {
            return -1;
        }
        // The key is used up here; left set, it would be taken for a new one after the next wait.
        keyEvent.pressed = false;
    }
}

}  // namespace

void MenuBarChoice(int16_t& choice, MenuRecord& bar) {
    // WaitPress (1), ended too by the window's close button.
    for (;;) {
        // A button or key is tested first, so it wins over a close request that arrives at the
        // same time.
        if (devices::ButtonIs(1) || keyEvent.pressed) break;
        if (machine::TakeCloseRequest()) {
            choice = kBarCloseRequested;
            return;
        }
    }
    choice = kBarNoTitle;
    bar.highlightX = -1;
    // What ended the wait decides the mode that EnterMenu and MenuChoice go on with.
    devices::MouseMode = !keyEvent.pressed;
    int16_t found = -1;
    if (keyEvent.pressed) {
        int16_t d = keyEvent.ch == 0 ? keyEvent.direction : devices::kDirNone;
        if (IsControl(keyEvent.ch) || (keyEvent.ch == 0 && !IsMenuDirection(d))) {
            keyEvent.pressed = false;
            choice = kBarOtherKey;
            return;
        }
        char c = Upper(keyEvent.ch);
        // Up, Down, Home and End match no branch here, so they are dropped and the choice stays
        // kBarNoTitle.
        if (keyEvent.ch != 0 && (c == '*' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'))) {
            found = FindByChar(bar, c);
        } else if (d == devices::kDirRight) {
            found = FindStep(bar, bar.current, 1);
        } else if (d == devices::kDirLeft) {
            found = FindStep(bar, bar.current, -1);
        }
        keyEvent.pressed = false;
    } else if (devices::LeftButtonDown() && PointerInRect(bar.box)) {
        for (int16_t i = 1; i <= bar.count; ++i) {
            Rect cell = TitleCell(bar, i);
            if (PointerInRect(cell)) {
                found = i;
                break;
            }
        }
    }
    if (found > 0) {
        Rect cell = TitleCell(bar, found);
        {
            devices::PointerHidden hidden;
            XorHighlight(cell);
        }
        bar.highlightX = cell.x1;
        bar.highlight = cell;
        bar.current = found;
        choice = found;
    }
}

// Decides how an opened pull-down goes on, by one key or by following the held button. It needs
// the bar highlight that MenuBarChoice sets when it finds a title.
void EnterMenu(MenuRecord& bar, MenuRecord& menu, int16_t& status) {
    // The open title's column at full bar height, so that holding the button there does not count
    // as moving to another title.
    Rect titleCell{bar.highlight.x1, bar.box.y1, bar.highlight.x2, bar.box.y2};
    status = kEnterOtherKey;
    if (!devices::MouseMode) {
        if (Selectable(menu, menu.current)) HighlightItem(menu, menu.current);
        devices::WaitPress(1);
        if (keyEvent.pressed) {
            int16_t d = keyEvent.ch == 0 ? keyEvent.direction : devices::kDirNone;
            bool selects = keyEvent.ch == 13 || d == devices::kDirUp || d == devices::kDirDown ||
                           d == devices::kDirHome || d == devices::kDirEnd ||
                           (keyEvent.ch != 0 && FindByChar(menu, Upper(keyEvent.ch)) > 0);
            // One line and a margin further down: from 5, with line height 10 and margin 4, the
            // pointer goes to 19.
            int16_t moveY = machine::Wrap16(devices::MouseY + LineHeight() + scheme.marginY);
            if (d == devices::kDirLeft || d == devices::kDirRight) {
                devices::SetMousePos(devices::MouseX, moveY);
                status = kEnterKey;
            } else if (selects) {
                devices::SetMousePos(devices::MouseX, moveY);
                status = kEnterEntered;
            }
            // The key is only looked at, not used up: it stays marked as pressed on return.
            ClearHighlight(menu);
            return;
        }
        ClearHighlight(menu);
        devices::MouseMode = true;
    }
    // Runs while the button is held. Holding it on the open title, or outside both bar and menu,
    // just keeps polling.
    for (;;) {
        devices::PollEvent();
        if (keyEvent.pressed) {
            status = kEnterKey;
            return;
        }
        if (devices::LeftButtonDown()) {
            if (PointerInRect(menu.box)) {
                status = kEnterEntered;
                return;
            }
            if (PointerInRect(bar.box) && !PointerInRect(titleCell)) {
                status = kEnterBarPress;
                return;
            }
        } else {
            status = kEnterNothing;
            return;
        }
    }
}

// Gives the item, or -1 for none. In mouse mode it does not wait for a press: the button must
// already be down in the box. Only a real choice updates the current item, where the next keyboard
// run starts.
void MenuChoice(int16_t& item, MenuRecord& menu) {
    item = -1;
    if (devices::MouseMode) {
        if (!devices::LeftButtonDown() || !PointerInRect(menu.box)) return;
        item = MouseChoice(menu);
    } else {
        item = KeyboardChoice(menu);
    }
    if (item > 0) menu.current = item;
}

// Sets item to the chosen number, 0 for a press elsewhere, -1 for the left title box or a keyboard
// run that was given up, and -2 for a key that is not a menu key.
void SubmenuChoice(MenuRecord& menu, int16_t& item, bool allowTitleDrag) {
    item = 0;
    for (;;) {
        if (!devices::MouseMode) {
            MenuChoice(item, menu);
            // The keyboard run may have ended through the mouse, so the button is read afresh; if
            // it is down, the result is dropped and the mouse loop takes over.
            devices::ReadMouseState();
            if (!devices::LeftButtonDown()) {
                if (IsNonMenuKey()) item = -2;
                return;
            }
            // The key that ended the keyboard run has been acted on.
            keyEvent.pressed = false;
            devices::MouseMode = true;
            ClearHighlight(menu);
        }
        item = 0;
        for (;;) {
            int16_t buttons = devices::PollEvent();
            if (keyEvent.pressed) {
                // The key stays pending, so the keyboard run started by the outer loop acts on it.
                devices::MouseMode = false;
                break;
            }
            if (buttons <= 0) continue;
            bool titled = !menu.title.empty();
            if ((buttons & 1) && titled && PointerInRect(menu.titleLeft)) {
                item = -1;
                Beep(444, 50);
                // An even number of XOR passes leaves the box looking as it did before.
                for (int n = 0; n < 4; ++n) {
                    {
                        devices::PointerHidden hidden;
                        XorHighlight(menu.titleLeft);
                    }
                    machine::Delay(250);
                }
                return;
            }
            if ((buttons & 1) && allowTitleDrag && titled && PointerInRect(menu.titleBar)) {
                DragWindow(menu);
                continue;
            }
            if ((buttons & 1) && PointerInRect(menu.box)) {
                int16_t chosen = -1;
                MenuChoice(chosen, menu);
                if (chosen > 0) {
                    item = chosen;
                    return;
                }
                ClearHighlight(menu);
                // A key pressed off the items ended the mouse run, so the same key is passed on to
                // a keyboard run. Without one, the pointer merely left the box and polling goes
                // on.
                if (keyEvent.pressed) {
                    devices::MouseMode = false;
                    break;
                }
                continue;
            }
            item = 0;
            return;
        }
    }
}

}  // namespace ui
