// Drawing menus over the picture.
#include "ui/menu_draw.h"

#include <algorithm>
#include <string>

#include "devices/input.h"
#include "devices/mouse.h"
#include "devices/pointer.h"
#include "platform/graph/graph.h"
#include "platform/machine/wrap16.h"
#include "ui/area_stack.h"
#include "ui/colour_scheme.h"
#include "ui/toolkit_graphics.h"

namespace ui {

using devices::keyEvent;

// Draws menus in layers: the picture underneath goes on the area stack first, then shadow, panel,
// frame and texts are painted over it. The MenuRecord carries the geometry from call to call: a
// Place routine sets x and y, OpenMenu turns them into box and rightX, and DrawTitleBar and
// HighlightItem work from those. Highlights are XORed, so the rectangle remembered in the record
// is what takes one off again.
int16_t LineHeight() { return toolkit.lineHeight; }

namespace {

// The rectangle a menu covers with its shadow, kept on the screen.
Rect WithShadow(const Rect& r, bool shadow) {
    Rect s = r;
    if (shadow) {
        // Only the right and bottom edges move, so the box and its shadow are saved as one area.
        s.x2 = machine::Wrap16(s.x2 + toolkit.shadowDX);
        s.y2 = machine::Wrap16(s.y2 + toolkit.shadowDY);
    }
    return ScreenPart(s);
}

}  // namespace

void SaveUnder(const Rect& r, bool shadow) {
    int16_t status = 0;
    Rect s = WithShadow(r, shadow);
    // Corners that cross after the clipping leave nothing to keep, and no area is pushed.
    if (s.x1 > s.x2 || s.y1 > s.y2) return;
    KeepArea(s, status);
}

// Adds up the titles before i, each with the two blanks DrawMenuBar writes after it. With bar.x 0,
// margin 8, a gap of 16 and titles 40 and 32 wide, title 3 starts at 8 + 56 + 48 = 112.
Rect TitleCell(const MenuRecord& bar, int16_t i) {
    int32_t x = bar.x + scheme.marginX;
    for (int16_t k = 1; k < i; ++k) x += TextWidthOf(ItemText(bar, k)) + TextWidthOf("  ");
    return Rect{machine::Wrap16(x), machine::Wrap16(bar.y + 2),
                machine::Wrap16(x + TextWidthOf(ItemText(bar, i))),
                machine::Wrap16(bar.y + LineHeight())};
}

// Inverts HighlightItem's formula, so menu.y must not have changed since. With y 20, margin 4 and
// line height 10, item 3 is highlighted from 44, and (44 - 20 - 4) / 10 + 1 gives 3 again.
int16_t HighlightedItem(const MenuRecord& m) {
    if (!HasHeight(m.highlight)) return 0;
    int16_t lh = LineHeight();
    if (lh <= 0) return 0;
    return machine::Wrap16((m.highlight.y1 - m.y - scheme.marginY) / lh + 1);
}

// Writes the whole text in textColour, then writes its first capital A to Z a second time on top.
// In "eXit" that is the X, placed by measuring the "e" before it. A text without a capital stays
// plain.
void DrawItemText(std::string_view text, uint16_t hotColour, uint16_t textColour) {
    int16_t startX = graph::GetX(), startY = graph::GetY();
    graph::SetColor(textColour);
    ShowText(text);
    int16_t endX = graph::GetX(), endY = graph::GetY();
    size_t k = 0;
    while (k < text.size() && !(text[k] >= 'A' && text[k] <= 'Z')) ++k;
    if (k == text.size()) return;
    int16_t hotX = machine::Wrap16(startX + TextWidthOf(text.substr(0, k)));
    std::string_view letter = text.substr(k, 1);
    if (toolkit.colourCount == 2) {
        // No colour to spare: the letter sits in a small inverted box.
        Rect cell{hotX, machine::Wrap16(startY - LineHeight() + 3),
                  machine::Wrap16(hotX + TextWidthOf(letter)), startY};
        // The panel fill wipes the letter already there; the new one is then inverted together
        // with its box.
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
    // Leaves the position behind the whole text, not behind the hot letter: DrawMenuBar writes the
    // next title from there.
    graph::MoveTo(endX, endY);
}

void DrawMenuBar(MenuRecord& bar, bool saveUnder) {
    devices::MouseMode = true;
    DrawGuard guard;
    int32_t total = 0;
    for (int16_t i = 1; i <= bar.count; ++i) total += TextWidthOf(std::string(ItemText(bar, i)) + "  ");
    // A rightX too small for the titles is replaced, a larger one is kept. With x 0, titles
    // needing 200 and a shadow of 4, 0 or 150 becomes 196, while 300 stays.
    if (bar.rightX <= 0 || bar.rightX < bar.x + total)
        bar.rightX = machine::Wrap16(bar.x + total - (bar.shadow ? toolkit.shadowDX : 0));
    // Leaves room for the shadow at the screen's edge: with a last column of 639 and a shadow of
    // 4, anything beyond 635 is pulled back to 631.
    if (bar.shadow && bar.rightX > graph::GetMaxX() - toolkit.shadowDX)
        bar.rightX = machine::Wrap16(graph::GetMaxX() - 2 * toolkit.shadowDX);
    bar.box = Rect{bar.x, bar.y, bar.rightX, machine::Wrap16(bar.y + LineHeight() + scheme.marginY)};
    bar.highlightX = -1;
    bar.highlight = Rect{};
    // Must come before the shadow and the panel, or the saved area would hold the menu instead of
    // the picture.
    if (saveUnder) SaveUnder(bar.box, bar.shadow);
    if (bar.shadow) FillRect(OffsetRect(bar.box, toolkit.shadowDX, toolkit.shadowDY), scheme.shadowColour);
    FillRect(bar.box, scheme.panelColour);
    // Set once for the whole row; each title continues where DrawItemText left off.
    graph::MoveTo(machine::Wrap16(bar.x + scheme.marginX), machine::Wrap16(bar.y + LineHeight()));
    for (int16_t i = 1; i <= bar.count; ++i) {
        std::string title(ItemText(bar, i));
        if (title.empty()) continue;
        if (i < bar.count) title += "  ";
        DrawItemText(title, static_cast<uint16_t>(scheme.hotColour), static_cast<uint16_t>(scheme.textColour));
    }
    FrameRect(bar.box, scheme.frameColour);
}

// Takes only the right end and the height from rect; its x1 is ignored. The text starts at the
// box's left edge, so the room measured for "XX" is left over on the right.
void DrawBarCaption(const Rect& rect, std::string_view caption) {
    DrawGuard guard;
    int16_t w = machine::Wrap16(TextWidthOf(std::string(caption) + "XX"));
    Rect box = rect;
    box.x1 = machine::Wrap16(rect.x2 - w);
    FillRect(box, scheme.captionBack);
    graph::MoveTo(box.x1, machine::Wrap16(rect.y2 - 4));
    graph::SetColor(static_cast<uint16_t>(scheme.captionText));
    ShowText(caption);
}

// Needs a highlighted title, since highlightX is -1 after DrawMenuBar, and the bar's box already
// set. The menu's top edge lies on the bar's bottom edge.
void PlaceUnderTitle(const MenuRecord& bar, MenuRecord& menu) {
    menu.x = bar.highlightX;
    menu.y = bar.box.y2;
}

void PlaceBesideItem(const MenuRecord& parent, MenuRecord& sub) {
    if (HasHeight(parent.highlight)) {
        sub.x = parent.highlight.x2;
        // Going up by the margin puts the submenu's first row level with the parent's highlighted
        // item, as HighlightItem adds the same margin again.
        sub.y = machine::Wrap16(parent.highlight.y1 - scheme.marginY);
    } else {
        sub.x = parent.box.x2;
        sub.y = parent.box.y1;
    }
    if (!devices::MouseMode) {
        keyEvent.pressed = false;
        // Half a line below the margin is the middle of the submenu's first row, worked out before
        // OpenMenu may shift the box.
        devices::SetMousePos(machine::Wrap16(sub.x + 7),
                             machine::Wrap16(sub.y + scheme.marginY + LineHeight() / 2));
    }
}

void OpenMenu(MenuRecord& menu, bool saveUnder) {
    DrawGuard guard;
    int16_t lh = LineHeight();
    menu.firstShown = 1;
    menu.lastShown = menu.count;
    menu.highlight = Rect{};
    // Starts from the title, so a menu with short items still gets a box wide enough for it.
    std::string_view widest = menu.title;
    for (int16_t i = 1; i <= menu.count; ++i)
        if (ItemText(menu, i).size() > widest.size()) widest = ItemText(menu, i);
    // A text with fewer but wider letters (m, w) would be drawn past a box
    // sized by the longest one: the box takes the widest in pixels then.
    int32_t widestPixels = TextWidthOf(widest);
    widestPixels = std::max<int32_t>(widestPixels, TextWidthOf(menu.title));
    for (int16_t i = 1; i <= menu.count; ++i) widestPixels = std::max<int32_t>(widestPixels, TextWidthOf(ItemText(menu, i)));
    int16_t w = machine::Wrap16(widestPixels);
    menu.box = Rect{menu.x, menu.y, machine::Wrap16(menu.x + w + 2 * scheme.marginX),
                    machine::Wrap16(menu.y + menu.count * lh + 2 * scheme.marginY)};
    // The shadow counts even for a menu without one. With x2 at 630, a shadow of 16 and a last
    // column of 639, the box moves 7 to the left.
    int16_t excessX = machine::Wrap16(menu.box.x2 + toolkit.shadowDX - graph::GetMaxX());
    if (excessX > 0) {
        menu.box = OffsetRect(menu.box, machine::Wrap16(-excessX), 0);
        // x and y must follow the box, because the texts and HighlightItem are placed from them.
        menu.x = machine::Wrap16(menu.x - excessX);
    }
    int16_t excessY = machine::Wrap16(menu.box.y2 + toolkit.shadowDY - graph::GetMaxY());
    if (excessY > 0) {
        menu.box = OffsetRect(menu.box, 0, machine::Wrap16(-excessY));
        menu.y = machine::Wrap16(menu.y - excessY);
    }
    menu.rightX = menu.box.x2;
    // Only here is the box final; saving before the shifts would keep the wrong area.
    if (saveUnder) SaveUnder(menu.box, menu.shadow);
    if (menu.shadow) FillRect(OffsetRect(menu.box, toolkit.shadowDX, toolkit.shadowDY), scheme.shadowColour);
    FillRect(menu.box, scheme.panelColour);
    FrameRect(menu.box, scheme.frameColour);
    for (int16_t i = menu.firstShown; i <= menu.lastShown; ++i) {
        int16_t tx = machine::Wrap16(menu.x + scheme.marginX);
        int16_t ty = machine::Wrap16(menu.y + scheme.marginY + i * lh);
        graph::MoveTo(tx, ty);
        std::string_view text = ItemText(menu, i);
        // A separator still takes a full row, so item numbers and row positions stay in step; its
        // line runs half a line above the text base.
        if (text == "_") {
            int16_t ly = machine::Wrap16(ty - lh / 2);
            graph::SetColor(static_cast<uint16_t>(scheme.frameColour));
            graph::Line(menu.x, ly, machine::Wrap16(menu.x + w + 2 * scheme.marginX), ly);
            continue;
        }
        DrawItemText(text, static_cast<uint16_t>(scheme.hotColour), static_cast<uint16_t>(scheme.textColour));
        // A disabled item loses its hot colour: the text is wiped, written again in the plain
        // colour and then thinned by vertical lines in the panel colour.
        if (!menu.enabled[i]) {
            int16_t tw = machine::Wrap16(TextWidthOf(text));
            Rect r{tx, machine::Wrap16(ty + 3 - (lh - scheme.marginY)), machine::Wrap16(tx + tw),
                   machine::Wrap16(ty + 3)};
            FillRect(r, scheme.panelColour);
            graph::MoveTo(tx, ty);
            graph::SetColor(static_cast<uint16_t>(scheme.textColour));
            ShowText(text);
            int16_t step = machine::Wrap16(TextWidthOf("H") / std::max<int16_t>(toolkit.hatchDivisor, 1));
            // A step of 0 would keep the hatching loop from ending. An "H" 8 wide with a divisor
            // of 4 gives 2, one with a divisor of 16 gives 0 and is raised to 1.
            if (step < 1) step = 1;
            graph::SetColor(static_cast<uint16_t>(scheme.panelColour));
            for (int16_t hx = tx; hx <= r.x2; hx = machine::Wrap16(hx + step)) graph::Line(hx, r.y1, hx, r.y2);
        }
    }
    if (!devices::MouseMode) devices::SetMousePos(menu.x, machine::Wrap16(menu.y + lh / 2));
}

// Call it after OpenMenu, whose final box it builds on. With box.y1 100, margin 4 and line height
// 16 the bar covers 80 to 96.
void DrawTitleBar(MenuRecord& menu, bool saveUnder) {
    if (menu.title.empty()) return;
    DrawGuard guard;
    int16_t lh = LineHeight();
    menu.titleBar = Rect{menu.box.x1, machine::Wrap16(menu.box.y1 - scheme.marginY - lh), menu.box.x2,
                         machine::Wrap16(menu.box.y1 - scheme.marginY)};
    // Both end cells take the wider of the two marks plus 2 pixels on each side.
    int16_t cell = machine::Wrap16(std::max<int>(TextWidthOf("D"), TextWidthOf("!")) + 4);
    menu.titleLeft = Rect{menu.titleBar.x1, menu.titleBar.y1, machine::Wrap16(menu.titleBar.x1 + cell),
                          menu.titleBar.y2};
    menu.titleRight = Rect{machine::Wrap16(menu.titleBar.x2 - cell), menu.titleBar.y1, menu.titleBar.x2,
                           menu.titleBar.y2};
    // A second area, pushed after the menu's own, so it has to come off the stack first; a menu
    // without a title has none.
    if (saveUnder) SaveUnder(menu.titleBar, menu.shadow);
    if (menu.shadow)
        FillRect(OffsetRect(menu.titleBar, toolkit.shadowDX, toolkit.shadowDY), scheme.shadowColour);
    FillRect(menu.titleBar, scheme.labelBack);
    int16_t base = machine::Wrap16(menu.titleBar.y2 - 2);
    int16_t tw = machine::Wrap16(TextWidthOf(menu.title));
    graph::SetColor(static_cast<uint16_t>(scheme.labelText));
    graph::MoveTo(machine::Wrap16((menu.titleBar.x1 + menu.titleBar.x2 - tw) / 2), base);
    ShowText(menu.title);
    graph::SetColor(static_cast<uint16_t>(scheme.titleMark));
    graph::MoveTo(machine::Wrap16(menu.titleLeft.x1 + 2), base);
    ShowText("!");
    graph::MoveTo(machine::Wrap16(menu.titleRight.x1 + 2), base);
    ShowText("D");
    graph::SetColor(static_cast<uint16_t>(scheme.frameColour));
    graph::Line(menu.titleLeft.x1, menu.titleBar.y1, menu.titleRight.x2, menu.titleBar.y1);
}

// An earlier highlight has to be cleared first: its rectangle is overwritten here, and it would
// stay on the screen. Nothing checks i against count.
void HighlightItem(MenuRecord& menu, int16_t i) {
    if (i < 1) return;
    Rect r{machine::Wrap16(menu.x + scheme.insetWidth),
           machine::Wrap16(menu.y + scheme.marginY + (i - 1) * LineHeight()),
           machine::Wrap16(menu.rightX - scheme.insetWidth),
           machine::Wrap16(menu.y + scheme.marginY + i * LineHeight() + 1)};
    devices::PointerHidden hidden;
    XorHighlight(r);
    menu.highlight = r;
}

// XORing the same rectangle again brings the old pixels back, provided nothing was drawn there in
// between. The emptied rectangle makes a second call do nothing.
void ClearHighlight(MenuRecord& menu) {
    if (!HasHeight(menu.highlight)) return;
    devices::PointerHidden hidden;
    XorHighlight(menu.highlight);
    menu.highlight = Rect{};
}

}  // namespace ui
