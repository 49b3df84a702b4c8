// Menus over the picture: the bar, pull-downs, submenus and the message box's
// one-item menu. Every routine hides the pointer while it draws and keeps the
// caller's drawing colour.
#include "ui/menu.h"

#include <algorithm>
#include <cstring>

#include "devices/input.h"
#include "devices/mouse.h"
#include "devices/pointer.h"
#include "platform/graph/graph.h"
#include "platform/machine/machine.h"
#include "ui/area_stack.h"
#include "ui/colour_scheme.h"
#include "ui/toolkit_graphics.h"

namespace ui {

// MenuBarChoice calls this on each pass that finds neither button nor key. A return of true ends
// the wait with choice 0; null means there is no idle test.
bool (*MenuBarIdle)() = nullptr;

namespace {

using devices::keyEvent;

// One length byte plus the characters. NewMenu and FreeMenu must use the same size, since FreeMem
// is told how much to give back.
constexpr uint32_t kItemBlock = kItemCapacity + 1;

int16_t LineHeight() { return toolkit.lineHeight; }

// Colour and pointer kept around every drawing routine.
struct DrawGuard {
    uint16_t colour;
    // Only the colour and the pointer are put back at the end of the scope; the write mode,
    // justification and line style set here stay in force afterwards.
    DrawGuard() : colour(graph::GetColor()) {
        devices::HidePointer();
        graph::SetWriteMode(graph::CopyPut);
        graph::SetTextJustify(graph::LeftText, graph::BottomText);
        graph::SetLineStyle(graph::SolidLn, 0xFFFF, graph::NormWidth);
    }
    // Runs on early returns too, so a routine that gives up halfway still shows the pointer again.
    ~DrawGuard() {
        graph::SetColor(colour);
        devices::ShowPointer();
    }
};

Rect Offset(const Rect& r, int16_t dx, int16_t dy) {
    return Rect{static_cast<int16_t>(r.x1 + dx), static_cast<int16_t>(r.y1 + dy),
                static_cast<int16_t>(r.x2 + dx), static_cast<int16_t>(r.y2 + dy)};
}

// The rectangle a menu covers with its shadow, kept on the screen.
Rect WithShadow(const Rect& r, bool shadow) {
    Rect s = r;
    if (shadow) {
        // The shadow falls to the right and below, so just those two edges grow. The result is
        // then clipped: with GetMaxX 639 and shadowDX 6, a right edge of 636 becomes 642 and is
        // cut to 639.
        s.x2 = static_cast<int16_t>(s.x2 + toolkit.shadowDX);
        s.y2 = static_cast<int16_t>(s.y2 + toolkit.shadowDY);
    }
    s.x1 = std::max<int16_t>(s.x1, 0);
    s.y1 = std::max<int16_t>(s.y1, 0);
    s.x2 = std::min<int16_t>(s.x2, graph::GetMaxX());
    s.y2 = std::min<int16_t>(s.y2, graph::GetMaxY());
    return s;
}

// True when the area was saved (or there is nothing on the screen to save).
bool SaveUnder(const Rect& r, bool shadow) {
    int16_t status = 0;
    Rect s = WithShadow(r, shadow);
    // A rectangle wholly off the screen has nothing to save and counts as success, so the menu is
    // still treated as shown.
    if (s.x1 > s.x2 || s.y1 > s.y2) return true;
    SaveArea(s, status);
    return status == kAreaOk;
}

bool IsSeparator(const MenuRecord& m, int16_t i) { return ItemText(m, i) == "_"; }

// The range is tested first because i also indexes enabled. Separators, disabled items and empty
// texts cannot be chosen by mouse or key.
bool Selectable(const MenuRecord& m, int16_t i) {
    return i >= 1 && i <= m.count && m.enabled[i] && !IsSeparator(m, i) && !ItemText(m, i).empty();
}

// An empty Rect stands for no highlight, and equal top and bottom edges are the test for it.
bool HasHeight(const Rect& r) { return r.y2 != r.y1; }

// Enter (13) is left out because it chooses an item, and 0 because it marks an extended key.
bool IsControl(uint8_t ch) { return ch >= 1 && ch <= 26 && ch != 13; }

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

char Upper(uint8_t ch) { return (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 32) : static_cast<char>(ch); }

// First selectable item containing c, or -1.
int16_t FindByChar(const MenuRecord& m, char c) {
    // Callers pass an upper-case letter and the search respects case, so a letter key matches
    // capitals anywhere in the text. With "Open" and "Save As", both S and A give item 2, while P
    // finds nothing.
    for (int16_t i = 1; i <= m.count; ++i)
        if (Selectable(m, i) && ItemText(m, i).find(c) != std::string_view::npos) return i;
    return -1;
}

// The next (step 1) or previous (step -1) selectable item from `from`, wrapping once.
int16_t FindStep(const MenuRecord& m, int16_t from, int16_t step) {
    if (m.count <= 0) return -1;
    int16_t i = from;
    // A start outside the menu is moved just before the first or just after the last item. That
    // makes the search work with no current item (-1) and serves FirstSelectable and
    // LastSelectable.
    if (i < 1 || i > m.count) i = step > 0 ? 0 : static_cast<int16_t>(m.count + 1);
    // At most count steps are tried, the last of them on the starting item itself, so a lone
    // selectable item is found again and a menu without one gives -1. In a menu of 5, a step down
    // from 5 goes to 1.
    for (int n = 0; n < m.count; ++n) {
        i = static_cast<int16_t>(i + step);
        if (i > m.count) i = 1;
        if (i < 1) i = m.count;
        if (Selectable(m, i)) return i;
    }
    return -1;
}

int16_t FirstSelectable(const MenuRecord& m) { return FindStep(m, 0, 1); }
int16_t LastSelectable(const MenuRecord& m) { return FindStep(m, static_cast<int16_t>(m.count + 1), -1); }

// The cell of bar title i.
Rect TitleCell(const MenuRecord& bar, int16_t i) {
    // Adds up the titles before i, each followed by the two-space gap that DrawMenuBar appends.
    // With x 0, marginX 8, a gap of 16 and titles 32 and 40 wide, title 3 starts at 8 + 48 + 56 =
    // 112.
    int32_t x = bar.x + scheme.marginX;
    for (int16_t k = 1; k < i; ++k) x += TextWidthOf(ItemText(bar, k)) + TextWidthOf("  ");
    return Rect{static_cast<int16_t>(x), static_cast<int16_t>(bar.y + 2),
                static_cast<int16_t>(x + TextWidthOf(ItemText(bar, i))),
                static_cast<int16_t>(bar.y + LineHeight())};
}

// The keyboard's item choice of MenuChoice: the item a key selects, or -1.
int16_t ItemForKey(const MenuRecord& m, int16_t item) {
    // A character looks for its capital letter; extended keys move relative to item, which may be
    // -1 when nothing is highlighted.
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
    for (int16_t i = m.firstShown; i <= m.lastShown; ++i) {
        if (!Selectable(m, i)) continue;
        // Only the vertical position is tested; the caller has checked the box. Neighbouring items
        // share a pixel row: with y 100, marginY 4 and lh 16, item 1 covers 104 to 120 and item 2
        // 120 to 136, so row 120 belongs to item 2.
        int32_t top = m.y + scheme.marginY + (i - 1) * lh;
        int32_t bottom = m.y + scheme.marginY + i * lh;
        if (devices::MouseY >= top && devices::MouseY <= bottom) found = i;
    }
    return found;
}

void ReadMouseNow() {
    int16_t count = 0;
    devices::GetMouse(devices::MouseX, devices::MouseY, count, devices::MouseButtons);
}

bool LeftDown() { return (devices::MouseButtons & 1) != 0; }

// Works the item number back from the highlight's top edge, so no separate number has to be kept
// in step. With y 100, marginY 4 and lh 16, a top of 136 gives 32 / 16 + 1 = 3.
int16_t HighlightedItem(const MenuRecord& m) {
    if (!HasHeight(m.highlight)) return 0;
    int16_t lh = LineHeight();
    if (lh <= 0) return 0;
    return static_cast<int16_t>((m.highlight.y1 - m.y - scheme.marginY) / lh + 1);
}

// Mouse mode of MenuChoice from its step 2 on.
int16_t MouseChoice(MenuRecord& menu) {
    for (;;) {
        // Leaving the box ends the choice with -1 and no highlight, so the caller can look at what
        // else lies under the pointer.
        if (!PointerInRect(menu.box)) {
            ClearHighlight(menu);
            return -1;
        }
        int16_t under = ItemUnderPointer(menu);
        // The highlight is redrawn only when the item changes, which avoids flicker. Over a
        // separator or disabled item the previous highlight stays.
        if (under > 0 && HighlightedItem(menu) != under) {
            ClearHighlight(menu);
            HighlightItem(menu, under);
        }
        // A key while the button is held gives up the menu, on the items or off them.
        devices::PollEvent();
        if (keyEvent.pressed) {
            ClearHighlight(menu);
            return -1;
        }
        // Letting the button go over a selectable item chooses it, and its highlight stays on the
        // screen. A release elsewhere in the box does not end the loop.
        if (under > 0 && !LeftDown()) return under;
    }
}

// Keyboard mode of MenuChoice.
int16_t KeyboardChoice(MenuRecord& menu) {
    int16_t lh = LineHeight();
    // Starts on the item chosen last time, or with none when that one can no longer be selected.
    int16_t item = Selectable(menu, menu.current) ? menu.current : -1;
    devices::SetMousePos(static_cast<int16_t>(menu.x + 7), static_cast<int16_t>(menu.y + lh / 2));
    for (;;) {
        if (item > 0) {
            // The pointer follows the highlighted item, so a switch to the mouse starts close to
            // it and inside the menu.
            devices::SetMousePos(static_cast<int16_t>(menu.x + 7),
                                 static_cast<int16_t>(menu.y + scheme.marginY + item * lh));
            if (HighlightedItem(menu) != item) {
                ClearHighlight(menu);
                HighlightItem(menu, item);
            }
        }
        devices::WaitPress(1);
        // A return without a key means a mouse button was pressed: the highlight is dropped and
        // the rest of the choice is made in mouse mode.
        if (!keyEvent.pressed) {
            ClearHighlight(menu);
            devices::MouseMode = true;
            return MouseChoice(menu);
        }
        // Enter returns the current item, which is -1 when none is highlighted. Right acts the
        // same way further down. Both leave keyEvent.pressed set for the caller.
        if (keyEvent.ch == 13) return item;
        int16_t d = keyEvent.ch == 0 ? keyEvent.direction : devices::kDirNone;
        if (d == devices::kDirLeft || d == devices::kDirPgUp || d == devices::kDirPgDn ||
            d == devices::kDirEsc) {
            ClearHighlight(menu);
            return -1;
        }
        if (d == devices::kDirRight) return item;
        // The old highlight is removed before item changes; the top of the loop draws the new one.
        ClearHighlight(menu);
        item = ItemForKey(menu, item);
        // A control character or a key that is no menu direction leaves the menu. An unmatched
        // letter merely leaves no item, so Down then starts at the first selectable one and Up at
        // the last.
        if (item == -1 && (IsControl(keyEvent.ch) ||
                           (keyEvent.ch == 0 && !IsMenuDirection(d)))) {
            return -1;
        }
        keyEvent.pressed = false;
    }
}

// The outline of a titled window while it is dragged.
Rect WindowRect(const MenuRecord& m) {
    // Reaches from the top of the title bar to the bottom of the box, so the gap between them
    // moves along too.
    return Rect{m.box.x1, m.titleBar.y1, m.box.x2, m.box.y2};
}

void XorOutline(const Rect& r) {
    // Drawn in XOR, the same outline a second time restores the picture. The copy mode is set back
    // at once because later drawing expects it.
    graph::SetWriteMode(graph::XORPut);
    graph::SetColor(static_cast<uint16_t>(scheme.dragColour));
    graph::Rectangle(r.x1, r.y1, r.x2, r.y2);
    graph::SetWriteMode(graph::CopyPut);
}

// Drags a titled window by its title bar while the left button stays down.
void DragWindow(MenuRecord& menu) {
    constexpr int16_t kStep = 2;
    // No DrawGuard is used here, as the pointer must stay visible during the drag, so the colour
    // that XorOutline changes is kept by hand.
    uint16_t colour = graph::GetColor();
    Rect start = WindowRect(menu);
    int16_t grabX = devices::MouseX, grabY = devices::MouseY;
    int16_t width = static_cast<int16_t>(start.x2 - start.x1);
    int16_t height = static_cast<int16_t>(start.y2 - start.y1);
    // The furthest left edge that keeps the shadow on the screen: 639 - 6 - 200 = 433 for a window
    // 200 wide with shadowDX 6.
    int16_t maxX1 = static_cast<int16_t>(graph::GetMaxX() - toolkit.shadowDX - width);
    int16_t maxY1 = static_cast<int16_t>(graph::GetMaxY() - toolkit.shadowDY - height);
    Rect shown = start;
    devices::HidePointer();
    XorOutline(shown);
    devices::ShowPointer();
    for (;;) {
        // A key ends the drag here; it stays pending for the menu.
        devices::PollEvent();
        // Either of the two low button bits keeps the drag going.
        if (keyEvent.pressed || (devices::MouseButtons & 3) == 0) break;
        // Movement is measured from the grab point, not from the last position, and rounded
        // towards zero to steps of two: 7 pixels count as 6.
        int32_t dx = (devices::MouseX - grabX) / kStep * kStep;
        int32_t dy = (devices::MouseY - grabY) / kStep * kStep;
        // The upper bound is raised to 0 for a window wider than the screen, since clamp needs its
        // bounds in order.
        int32_t x1 = std::clamp<int32_t>(start.x1 + dx, 0, std::max<int16_t>(maxX1, 0));
        int32_t y1 = std::clamp<int32_t>(start.y1 + dy, 0, std::max<int16_t>(maxY1, 0));
        if (x1 != shown.x1 || y1 != shown.y1) {
            devices::HidePointer();
            // The outline is erased at its old place before shown changes; otherwise it would
            // remain on the picture.
            XorOutline(shown);
            shown = Offset(start, static_cast<int16_t>(x1 - start.x1), static_cast<int16_t>(y1 - start.y1));
            XorOutline(shown);
            devices::ShowPointer();
        }
    }
    devices::HidePointer();
    XorOutline(shown);
    devices::ShowPointer();
    graph::SetColor(colour);
    // Without a move the window on the screen and its saved areas are still valid, so nothing is
    // redrawn.
    if (shown.x1 == start.x1 && shown.y1 == start.y1) return;
    int16_t status = 0;
    // Saved areas come back in reverse order: OpenMenu saved the box first and DrawTitleBar the
    // bar second.
    RestoreArea(status);  // title bar
    RestoreArea(status);  // box
    menu.x = static_cast<int16_t>(menu.x + shown.x1 - start.x1);
    menu.y = static_cast<int16_t>(menu.y + shown.y1 - start.y1);
    // The old highlight vanished with the window, so its record is dropped before the menu is
    // drawn at the new place; a later XOR would otherwise mark a spot that is not highlighted.
    menu.highlight = Rect{};
    OpenMenu(menu, true);
    DrawTitleBar(menu, true);
}

}  // namespace

// Items are numbered from 1 to kMenuItems. A bad count gives status -1 and leaves menu untouched.
// Pointers already in the record are overwritten without being freed, so a menu in use has to go
// through FreeMenu first.
void NewMenu(int16_t count, MenuRecord& menu, int16_t& status) {
    if (count > kMenuItems || count < 0) {
        status = -1;
        return;
    }
    status = 0;
    for (int16_t i = 1; i <= count; ++i) {
        menu.items[i] = static_cast<uint8_t*>(machine::GetMem(kItemBlock));
        // A zeroed block has length byte 0 and therefore reads as an empty, unselectable item
        // until SetItemText fills it.
        std::memset(menu.items[i], 0, kItemBlock);
        menu.enabled[i] = true;
        menu.hotChar[i] = 0;
        menu.hotScan[i] = 0;
    }
    for (int16_t i = static_cast<int16_t>(count + 1); i <= kMenuItems; ++i) {
        menu.items[i] = nullptr;
        menu.enabled[i] = false;
    }
    menu.count = count;
    menu.shadow = true;
    menu.current = 1;
    menu.highlight = Rect{};
    menu.highlightX = -1;
    menu.firstShown = 1;
    menu.lastShown = count;
    menu.title.clear();
}

// Clears the pointers and the count, so a second call does nothing and ItemText then returns an
// empty text for every index.
void FreeMenu(MenuRecord& menu) {
    for (int16_t i = 1; i <= menu.count && i <= kMenuItems; ++i) {
        if (menu.items[i]) machine::FreeMem(menu.items[i], kItemBlock);
        menu.items[i] = nullptr;
    }
    menu.count = 0;
}

// Stores the length byte and then the characters, "Quit" as 4 followed by its letters. Longer
// texts are cut to kItemCapacity, and an index outside the menu is ignored.
void SetItemText(MenuRecord& menu, int16_t i, std::string_view text) {
    if (i < 1 || i > menu.count || !menu.items[i]) return;
    size_t n = std::min<size_t>(text.size(), kItemCapacity);
    menu.items[i][0] = static_cast<uint8_t>(n);
    std::memcpy(menu.items[i] + 1, text.data(), n);
}

// The view points into the item's own block: it ends with FreeMenu, and SetItemText changes what
// it shows.
std::string_view ItemText(const MenuRecord& menu, int16_t i) {
    if (i < 1 || i > menu.count || !menu.items[i]) return {};
    return std::string_view(reinterpret_cast<const char*>(menu.items[i] + 1), menu.items[i][0]);
}

// Draws the whole text at the current position, then its first capital again in hotColour. In
// "save As" that is index 5, placed after the width of "save ". The drawing position ends behind
// the text, which is how DrawMenuBar sets its titles side by side.
void DrawItemText(std::string_view text, uint16_t hotColour, uint16_t textColour) {
    int16_t startX = graph::GetX(), startY = graph::GetY();
    graph::SetColor(textColour);
    ShowText(text);
    int16_t endX = graph::GetX(), endY = graph::GetY();
    size_t k = 0;
    while (k < text.size() && !(text[k] >= 'A' && text[k] <= 'Z')) ++k;
    // Without a capital there is nothing to mark, and position and colour are already as the
    // caller expects them.
    if (k == text.size()) return;
    int16_t hotX = static_cast<int16_t>(startX + TextWidthOf(text.substr(0, k)));
    std::string_view letter = text.substr(k, 1);
    if (toolkit.colourCount == 2) {
        // No colour to spare: the letter sits in a small inverted box.
        Rect cell{hotX, static_cast<int16_t>(startY - LineHeight() + 3),
                  static_cast<int16_t>(hotX + TextWidthOf(letter)), startY};
        // The letter drawn with the text is wiped first, then drawn alone and inverted together
        // with its cell.
        FillRect(cell, scheme.panelColour);
        graph::SetColor(textColour);
        graph::MoveTo(hotX, startY);
        ShowText(letter);
        XorHighlight(cell);
    } else {
        graph::MoveTo(hotX, startY);
        graph::SetColor(hotColour);
        ShowText(letter);
    }
    graph::SetColor(textColour);
    // Marking the letter moved the drawing position back, so it is returned to the end of the
    // text.
    graph::MoveTo(endX, endY);
}

void DrawMenuBar(MenuRecord& bar, bool saveUnder) {
    devices::MouseMode = true;
    DrawGuard guard;
    int32_t total = 0;
    for (int16_t i = 1; i <= bar.count; ++i) total += TextWidthOf(std::string(ItemText(bar, i)) + "  ");
    // A width set by the caller is kept if the titles fit into it; otherwise it is worked out from
    // their total.
    if (bar.rightX <= 0 || bar.rightX < bar.x + total)
        bar.rightX = static_cast<int16_t>(bar.x + total - (bar.shadow ? toolkit.shadowDX : 0));
    // Keeps the shadow on the screen: with GetMaxX 639 and shadowDX 6, a right edge beyond 633
    // becomes 627.
    if (bar.shadow && bar.rightX > graph::GetMaxX() - toolkit.shadowDX)
        bar.rightX = static_cast<int16_t>(graph::GetMaxX() - 2 * toolkit.shadowDX);
    bar.box = Rect{bar.x, bar.y, bar.rightX, static_cast<int16_t>(bar.y + LineHeight() + scheme.marginY)};
    bar.highlightX = -1;
    bar.highlight = Rect{};
    // Without its saved area the bar would stay on the picture: it is not
    // drawn, and its hot letters still work.
    bar.shown = !saveUnder || SaveUnder(bar.box, bar.shadow);
    if (!bar.shown) return;
    if (bar.shadow) FillRect(Offset(bar.box, toolkit.shadowDX, toolkit.shadowDY), scheme.shadowColour);
    FillRect(bar.box, scheme.panelColour);
    graph::MoveTo(static_cast<int16_t>(bar.x + scheme.marginX), static_cast<int16_t>(bar.y + LineHeight()));
    for (int16_t i = 1; i <= bar.count; ++i) {
        std::string title(ItemText(bar, i));
        if (title.empty()) continue;
        if (i < bar.count) title += "  ";
        DrawItemText(title, static_cast<uint16_t>(scheme.hotColour), static_cast<uint16_t>(scheme.textColour));
    }
    // The frame comes last so that neither the fill nor a title covers it.
    FrameRect(bar.box, scheme.frameColour);
}

void DrawBarCaption(const Rect& rect, std::string_view caption) {
    DrawGuard guard;
    // The caption sits at the right end of rect, in a box two letters wider than its text.
    int16_t w = static_cast<int16_t>(TextWidthOf(std::string(caption) + "XX"));
    Rect box = rect;
    box.x1 = static_cast<int16_t>(rect.x2 - w);
    FillRect(box, scheme.captionBack);
    graph::MoveTo(box.x1, static_cast<int16_t>(rect.y2 - 4));
    graph::SetColor(static_cast<uint16_t>(scheme.captionText));
    ShowText(caption);
}

// choice becomes the title's number, 0 when the idle test ended the wait, -2 for a key that is not
// meant for menus, and -1 when a press hit no title. A title found is highlighted and made
// current.
void MenuBarChoice(int16_t& choice, MenuRecord& bar) {
    // WaitPress (1), with the shell's idle test while nothing happens.
    for (;;) {
        if (devices::ButtonIs(1) || keyEvent.pressed) break;
        if (MenuBarIdle && MenuBarIdle()) {
            choice = 0;
            return;
        }
    }
    choice = -1;
    bar.highlightX = -1;
    // What ended the wait decides how the menus opened next are worked, by mouse or by keyboard.
    devices::MouseMode = !keyEvent.pressed;
    int16_t found = -1;
    if (keyEvent.pressed) {
        int16_t d = keyEvent.ch == 0 ? keyEvent.direction : devices::kDirNone;
        // Esc falls in this group as well. Enter, Up, Down, Home and End pass the test but find no
        // title, so they give -1.
        if (IsControl(keyEvent.ch) || (keyEvent.ch == 0 && !IsMenuDirection(d))) {
            keyEvent.pressed = false;
            choice = -2;
            return;
        }
        char c = Upper(keyEvent.ch);
        if (keyEvent.ch != 0 && (c == '*' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'))) {
            found = FindByChar(bar, c);
        } else if (d == devices::kDirRight) {
            found = FindStep(bar, bar.current, 1);
        } else if (d == devices::kDirLeft) {
            found = FindStep(bar, bar.current, -1);
        }
        keyEvent.pressed = false;
    } else if (LeftDown() && PointerInRect(bar.box)) {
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
        // A bar that is not on the screen gets no XOR mark, but its cell is still recorded below
        // because PlaceUnderTitle and EnterMenu need it.
        if (bar.shown) {
            devices::HidePointer();
            XorHighlight(cell);
            devices::ShowPointer();
        }
        bar.highlightX = cell.x1;
        bar.highlight = cell;
        bar.current = found;
        choice = found;
    }
}

// Uses the highlight left by MenuBarChoice, so it belongs after a choice above 0; highlightX is -1
// otherwise.
void PlaceUnderTitle(const MenuRecord& bar, MenuRecord& menu) {
    menu.x = bar.highlightX;
    menu.y = bar.box.y2;
}

void PlaceBesideItem(const MenuRecord& parent, MenuRecord& sub) {
    if (HasHeight(parent.highlight)) {
        sub.x = parent.highlight.x2;
        // Raising the submenu by the top margin puts its first item level with the parent's: a
        // highlight at 136 with marginY 4 gives y 132 and a first item at 136.
        sub.y = static_cast<int16_t>(parent.highlight.y1 - scheme.marginY);
    } else {
        sub.x = parent.box.x2;
        sub.y = parent.box.y1;
    }
    if (!devices::MouseMode) {
        // The key that opened the submenu is used up here, so it does not also act inside it.
        keyEvent.pressed = false;
        devices::SetMousePos(static_cast<int16_t>(sub.x + 7),
                             static_cast<int16_t>(sub.y + scheme.marginY + LineHeight() / 2));
    }
}

void OpenMenu(MenuRecord& menu, bool saveUnder) {
    DrawGuard guard;
    int16_t lh = LineHeight();
    menu.firstShown = 1;
    menu.lastShown = menu.count;
    menu.highlight = Rect{};
    // The longest text by character count, title included, sets the width of the box.
    std::string_view widest = menu.title;
    for (int16_t i = 1; i <= menu.count; ++i)
        if (ItemText(menu, i).size() > widest.size()) widest = ItemText(menu, i);
    int16_t w = static_cast<int16_t>(TextWidthOf(widest));
    menu.box = Rect{menu.x, menu.y, static_cast<int16_t>(menu.x + w + 2 * scheme.marginX),
                    static_cast<int16_t>(menu.y + menu.count * lh + 2 * scheme.marginY)};
    // A menu reaching past the right or bottom edge is pushed back until its shadow fits: a right
    // edge of 650 with shadowDX 6 and GetMaxX 639 moves it by 17. menu.x and menu.y move too,
    // because highlights and hit tests are computed from them.
    int16_t excessX = static_cast<int16_t>(menu.box.x2 + toolkit.shadowDX - graph::GetMaxX());
    if (excessX > 0) {
        menu.box = Offset(menu.box, static_cast<int16_t>(-excessX), 0);
        menu.x = static_cast<int16_t>(menu.x - excessX);
    }
    int16_t excessY = static_cast<int16_t>(menu.box.y2 + toolkit.shadowDY - graph::GetMaxY());
    if (excessY > 0) {
        menu.box = Offset(menu.box, 0, static_cast<int16_t>(-excessY));
        menu.y = static_cast<int16_t>(menu.y - excessY);
    }
    menu.rightX = menu.box.x2;
    // If the screen underneath cannot be saved, nothing is drawn and shown stays false, which
    // MenuChoice, SubmenuChoice and EnterMenu test before they start.
    menu.shown = !saveUnder || SaveUnder(menu.box, menu.shadow);
    if (!menu.shown) return;
    if (menu.shadow) FillRect(Offset(menu.box, toolkit.shadowDX, toolkit.shadowDY), scheme.shadowColour);
    FillRect(menu.box, scheme.panelColour);
    FrameRect(menu.box, scheme.frameColour);
    for (int16_t i = menu.firstShown; i <= menu.lastShown; ++i) {
        int16_t tx = static_cast<int16_t>(menu.x + scheme.marginX);
        int16_t ty = static_cast<int16_t>(menu.y + scheme.marginY + i * lh);
        graph::MoveTo(tx, ty);
        std::string_view text = ItemText(menu, i);
        if (text == "_") {
            // A separator takes a full item row, with its line half a row above the text's base
            // line.
            int16_t ly = static_cast<int16_t>(ty - lh / 2);
            graph::SetColor(static_cast<uint16_t>(scheme.frameColour));
            graph::Line(menu.x, ly, static_cast<int16_t>(menu.x + w + 2 * scheme.marginX), ly);
            continue;
        }
        DrawItemText(text, static_cast<uint16_t>(scheme.hotColour), static_cast<uint16_t>(scheme.textColour));
        if (!menu.enabled[i]) {
            int16_t tw = static_cast<int16_t>(TextWidthOf(text));
            Rect r{tx, static_cast<int16_t>(ty + 3 - (lh - scheme.marginY)), static_cast<int16_t>(tx + tw),
                   static_cast<int16_t>(ty + 3)};
            // The text of a disabled item is wiped and drawn again in one colour, which removes
            // the marked hot letter, and then thinned by vertical lines in the panel colour.
            FillRect(r, scheme.panelColour);
            graph::MoveTo(tx, ty);
            graph::SetColor(static_cast<uint16_t>(scheme.textColour));
            ShowText(text);
            int16_t step = static_cast<int16_t>(TextWidthOf("H") / std::max<int16_t>(toolkit.hatchDivisor, 1));
            // The step must be at least 1 or the hatching loop would not end. An "H" 8 wide with
            // hatchDivisor 4 gives a line every 2 pixels.
            if (step < 1) step = 1;
            graph::SetColor(static_cast<uint16_t>(scheme.panelColour));
            for (int16_t hx = tx; hx <= r.x2; hx = static_cast<int16_t>(hx + step)) graph::Line(hx, r.y1, hx, r.y2);
        }
    }
    if (!devices::MouseMode) devices::SetMousePos(menu.x, static_cast<int16_t>(menu.y + lh / 2));
}

void DrawTitleBar(MenuRecord& menu, bool saveUnder) {
    if (menu.title.empty()) return;
    DrawGuard guard;
    int16_t lh = LineHeight();
    // Built from menu.box, so OpenMenu has to run first. With box.y1 100, marginY 4 and lh 16 the
    // bar covers 80 to 96.
    menu.titleBar = Rect{menu.box.x1, static_cast<int16_t>(menu.box.y1 - scheme.marginY - lh), menu.box.x2,
                         static_cast<int16_t>(menu.box.y1 - scheme.marginY)};
    // Both end cells take the width of the wider mark plus 4, so they are equal in size.
    int16_t cell = static_cast<int16_t>(std::max<int>(TextWidthOf("D"), TextWidthOf("!")) + 4);
    menu.titleLeft = Rect{menu.titleBar.x1, menu.titleBar.y1, static_cast<int16_t>(menu.titleBar.x1 + cell),
                          menu.titleBar.y2};
    menu.titleRight = Rect{static_cast<int16_t>(menu.titleBar.x2 - cell), menu.titleBar.y1, menu.titleBar.x2,
                           menu.titleBar.y2};
    // This second saved area lies above the box's own on the stack. If it cannot be saved, the
    // whole menu counts as not shown.
    if (saveUnder && !SaveUnder(menu.titleBar, menu.shadow)) {
        menu.shown = false;
        return;
    }
    if (menu.shadow)
        FillRect(Offset(menu.titleBar, toolkit.shadowDX, toolkit.shadowDY), scheme.shadowColour);
    FillRect(menu.titleBar, scheme.labelBack);
    int16_t base = static_cast<int16_t>(menu.titleBar.y2 - 2);
    int16_t tw = static_cast<int16_t>(TextWidthOf(menu.title));
    graph::SetColor(static_cast<uint16_t>(scheme.labelText));
    graph::MoveTo(static_cast<int16_t>((menu.titleBar.x1 + menu.titleBar.x2 - tw) / 2), base);
    ShowText(menu.title);
    graph::SetColor(static_cast<uint16_t>(scheme.titleMark));
    graph::MoveTo(static_cast<int16_t>(menu.titleLeft.x1 + 2), base);
    ShowText("!");
    graph::MoveTo(static_cast<int16_t>(menu.titleRight.x1 + 2), base);
    ShowText("D");
    graph::SetColor(static_cast<uint16_t>(scheme.frameColour));
    graph::Line(menu.titleLeft.x1, menu.titleBar.y1, menu.titleRight.x2, menu.titleBar.y1);
}

// Does not remove an earlier highlight; callers use ClearHighlight first, since the record holds a
// single rectangle and a forgotten one could not be undone.
void HighlightItem(MenuRecord& menu, int16_t i) {
    if (i < 1) return;
    Rect r{static_cast<int16_t>(menu.x + scheme.insetWidth),
           static_cast<int16_t>(menu.y + scheme.marginY + (i - 1) * LineHeight()),
           static_cast<int16_t>(menu.rightX - scheme.insetWidth),
           static_cast<int16_t>(menu.y + scheme.marginY + i * LineHeight() + 1)};
    devices::HidePointer();
    XorHighlight(r);
    devices::ShowPointer();
    // Exactly the inverted rectangle is kept, because ClearHighlight removes it by inverting the
    // same pixels again.
    menu.highlight = r;
}

void ClearHighlight(MenuRecord& menu) {
    // Without a highlight this returns at once, so calling it twice does not bring the mark back.
    if (!HasHeight(menu.highlight)) return;
    devices::HidePointer();
    XorHighlight(menu.highlight);
    devices::ShowPointer();
    menu.highlight = Rect{};
}

// Decides what follows once a pull-down is open. status 0 means go into the menu, -1 that the
// button is on another part of the bar, -2 that a key leads away, -3 that the button was released
// or nothing is shown, and -99 that a key had no meaning here.
void EnterMenu(MenuRecord& bar, MenuRecord& menu, int16_t& status) {
    // As high as the whole bar, unlike the highlight, so the strips above and below the title
    // still belong to it.
    Rect titleCell{bar.highlight.x1, bar.box.y1, bar.highlight.x2, bar.box.y2};
    status = -99;
    if (!menu.shown) {
        status = -3;  // nothing on the screen to enter
        return;
    }
    if (!devices::MouseMode) {
        if (Selectable(menu, menu.current)) HighlightItem(menu, menu.current);
        devices::WaitPress(1);
        if (keyEvent.pressed) {
            int16_t d = keyEvent.ch == 0 ? keyEvent.direction : devices::kDirNone;
            bool selects = keyEvent.ch == 13 || d == devices::kDirUp || d == devices::kDirDown ||
                           d == devices::kDirHome || d == devices::kDirEnd ||
                           (keyEvent.ch != 0 && FindByChar(menu, Upper(keyEvent.ch)) > 0);
            int16_t moveY = static_cast<int16_t>(devices::MouseY + LineHeight() + scheme.marginY);
            if (d == devices::kDirLeft || d == devices::kDirRight) {
                devices::SetMousePos(devices::MouseX, moveY);
                status = -2;
            } else if (selects) {
                devices::SetMousePos(devices::MouseX, moveY);
                status = 0;
            }
            // The highlight here was a preview; KeyboardChoice draws its own from menu.current.
            ClearHighlight(menu);
            return;
        }
        ClearHighlight(menu);
        // A button ended the wait, so the decision continues below in mouse mode.
        devices::MouseMode = true;
    }
    for (;;) {
        devices::PollEvent();
        if (keyEvent.pressed) {
            status = -2;
            return;
        }
        // While the button is held on the menu's own title or off both bar and menu, the loop
        // simply goes on.
        if (LeftDown()) {
            if (PointerInRect(menu.box)) {
                status = 0;
                return;
            }
            if (PointerInRect(bar.box) && !PointerInRect(titleCell)) {
                status = -1;
                return;
            }
        } else {
            status = -3;
            return;
        }
    }
}

void MenuChoice(int16_t& item, MenuRecord& menu) {
    item = -1;
    if (!menu.shown) return;
    if (devices::MouseMode) {
        // In mouse mode the choice must begin with the left button held inside the box; otherwise
        // item stays -1.
        if (!LeftDown() || !PointerInRect(menu.box)) return;
        item = MouseChoice(menu);
    } else {
        item = KeyboardChoice(menu);
    }
    // The chosen item is where the keyboard starts next time; a cancelled choice leaves the old
    // one.
    if (item > 0) menu.current = item;
}

// item becomes the chosen number, -1 for the closing mark or a cancelled keyboard choice, -2 for a
// key not meant for menus, and 0 for a press outside or a menu that is not shown. The outer loop
// turns each time the user changes between keyboard and mouse.
void SubmenuChoice(MenuRecord& menu, int16_t& item, bool allowTitleDrag) {
    item = 0;
    if (!menu.shown) return;
    for (;;) {
        if (!devices::MouseMode) {
            MenuChoice(item, menu);
            // Without the left button the keyboard result stands. If it is down, that result is
            // dropped and the press is handled by the mouse loop.
            ReadMouseNow();
            if (!LeftDown()) {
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
                // The key stays pending, and the outer loop starts again in keyboard mode.
                devices::MouseMode = false;
                break;
            }
            if (buttons <= 0) continue;
            bool titled = !menu.title.empty();
            // The left end cell lies within the title bar, so it is tested before dragging.
            if ((buttons & 1) && titled && PointerInRect(menu.titleLeft)) {
                item = -1;
                Beep(444, 50);
                // Four inversions at 250 ms make a one-second flash, and their even number leaves
                // the cell as it was.
                for (int n = 0; n < 4; ++n) {
                    devices::HidePointer();
                    XorHighlight(menu.titleLeft);
                    devices::ShowPointer();
                    machine::Delay(250);
                }
                return;
            }
            if ((buttons & 1) && allowTitleDrag && titled && PointerInRect(menu.titleBar)) {
                DragWindow(menu);
                if (!menu.shown) return;  // no room to put it down again
                continue;
            }
            if ((buttons & 1) && PointerInRect(menu.box)) {
                int16_t chosen = -1;
                MenuChoice(chosen, menu);
                if (chosen > 0) {
                    item = chosen;
                    return;
                }
                // Nothing was chosen: a key switches to the keyboard, otherwise the loop waits for
                // the next press.
                ClearHighlight(menu);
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
