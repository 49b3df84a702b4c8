// Drawing menus over the picture.
#include "ui/menu_draw.h"

#include <algorithm>
#include <string>

#include "devices/input.h"
#include "devices/mouse.h"
#include "devices/pointer.h"
#include "platform/graph/graph.h"
#include "ui/area_stack.h"
#include "ui/colour_scheme.h"
#include "ui/toolkit_graphics.h"

namespace ui {

using devices::keyEvent;

DrawGuard::DrawGuard() : colour(graph::GetColor()) {
    devices::HidePointer();
    graph::SetWriteMode(graph::CopyPut);
    graph::SetTextJustify(graph::LeftText, graph::BottomText);
    graph::SetLineStyle(graph::SolidLn, 0xFFFF, graph::NormWidth);
}

DrawGuard::~DrawGuard() {
    graph::SetColor(colour);
    devices::ShowPointer();
}

int16_t LineHeight() { return toolkit.lineHeight; }

namespace {

// The rectangle a menu covers with its shadow, kept on the screen.
Rect WithShadow(const Rect& r, bool shadow) {
    Rect s = r;
    if (shadow) {
        s.x2 = static_cast<int16_t>(s.x2 + toolkit.shadowDX);
        s.y2 = static_cast<int16_t>(s.y2 + toolkit.shadowDY);
    }
    return ScreenPart(s);
}

}  // namespace

void SaveUnder(const Rect& r, bool shadow) {
    int16_t status = 0;
    Rect s = WithShadow(r, shadow);
    if (s.x1 > s.x2 || s.y1 > s.y2) return;
    KeepArea(s, status);
}

Rect TitleCell(const MenuRecord& bar, int16_t i) {
    int32_t x = bar.x + scheme.marginX;
    for (int16_t k = 1; k < i; ++k) x += TextWidthOf(ItemText(bar, k)) + TextWidthOf("  ");
    return Rect{static_cast<int16_t>(x), static_cast<int16_t>(bar.y + 2),
                static_cast<int16_t>(x + TextWidthOf(ItemText(bar, i))),
                static_cast<int16_t>(bar.y + LineHeight())};
}

int16_t HighlightedItem(const MenuRecord& m) {
    if (!HasHeight(m.highlight)) return 0;
    int16_t lh = LineHeight();
    if (lh <= 0) return 0;
    return static_cast<int16_t>((m.highlight.y1 - m.y - scheme.marginY) / lh + 1);
}

void DrawItemText(std::string_view text, uint16_t hotColour, uint16_t textColour) {
    int16_t startX = graph::GetX(), startY = graph::GetY();
    graph::SetColor(textColour);
    ShowText(text);
    int16_t endX = graph::GetX(), endY = graph::GetY();
    size_t k = 0;
    while (k < text.size() && !(text[k] >= 'A' && text[k] <= 'Z')) ++k;
    if (k == text.size()) return;
    int16_t hotX = static_cast<int16_t>(startX + TextWidthOf(text.substr(0, k)));
    std::string_view letter = text.substr(k, 1);
    if (toolkit.colourCount == 2) {
        // No colour to spare: the letter sits in a small inverted box.
        Rect cell{hotX, static_cast<int16_t>(startY - LineHeight() + 3),
                  static_cast<int16_t>(hotX + TextWidthOf(letter)), startY};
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
    graph::MoveTo(endX, endY);
}

void DrawMenuBar(MenuRecord& bar, bool saveUnder) {
    devices::MouseMode = true;
    DrawGuard guard;
    int32_t total = 0;
    for (int16_t i = 1; i <= bar.count; ++i) total += TextWidthOf(std::string(ItemText(bar, i)) + "  ");
    if (bar.rightX <= 0 || bar.rightX < bar.x + total)
        bar.rightX = static_cast<int16_t>(bar.x + total - (bar.shadow ? toolkit.shadowDX : 0));
    if (bar.shadow && bar.rightX > graph::GetMaxX() - toolkit.shadowDX)
        bar.rightX = static_cast<int16_t>(graph::GetMaxX() - 2 * toolkit.shadowDX);
    bar.box = Rect{bar.x, bar.y, bar.rightX, static_cast<int16_t>(bar.y + LineHeight() + scheme.marginY)};
    bar.highlightX = -1;
    bar.highlight = Rect{};
    if (saveUnder) SaveUnder(bar.box, bar.shadow);
    if (bar.shadow) FillRect(OffsetRect(bar.box, toolkit.shadowDX, toolkit.shadowDY), scheme.shadowColour);
    FillRect(bar.box, scheme.panelColour);
    graph::MoveTo(static_cast<int16_t>(bar.x + scheme.marginX), static_cast<int16_t>(bar.y + LineHeight()));
    for (int16_t i = 1; i <= bar.count; ++i) {
        std::string title(ItemText(bar, i));
        if (title.empty()) continue;
        if (i < bar.count) title += "  ";
        DrawItemText(title, static_cast<uint16_t>(scheme.hotColour), static_cast<uint16_t>(scheme.textColour));
    }
    FrameRect(bar.box, scheme.frameColour);
}

void DrawBarCaption(const Rect& rect, std::string_view caption) {
    DrawGuard guard;
    int16_t w = static_cast<int16_t>(TextWidthOf(std::string(caption) + "XX"));
    Rect box = rect;
    box.x1 = static_cast<int16_t>(rect.x2 - w);
    FillRect(box, scheme.captionBack);
    graph::MoveTo(box.x1, static_cast<int16_t>(rect.y2 - 4));
    graph::SetColor(static_cast<uint16_t>(scheme.captionText));
    ShowText(caption);
}

void PlaceUnderTitle(const MenuRecord& bar, MenuRecord& menu) {
    menu.x = bar.highlightX;
    menu.y = bar.box.y2;
}

void PlaceBesideItem(const MenuRecord& parent, MenuRecord& sub) {
    if (HasHeight(parent.highlight)) {
        sub.x = parent.highlight.x2;
        sub.y = static_cast<int16_t>(parent.highlight.y1 - scheme.marginY);
    } else {
        sub.x = parent.box.x2;
        sub.y = parent.box.y1;
    }
    if (!devices::MouseMode) {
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
    std::string_view widest = menu.title;
    for (int16_t i = 1; i <= menu.count; ++i)
        if (ItemText(menu, i).size() > widest.size()) widest = ItemText(menu, i);
    int16_t w = static_cast<int16_t>(TextWidthOf(widest));
    menu.box = Rect{menu.x, menu.y, static_cast<int16_t>(menu.x + w + 2 * scheme.marginX),
                    static_cast<int16_t>(menu.y + menu.count * lh + 2 * scheme.marginY)};
    int16_t excessX = static_cast<int16_t>(menu.box.x2 + toolkit.shadowDX - graph::GetMaxX());
    if (excessX > 0) {
        menu.box = OffsetRect(menu.box, static_cast<int16_t>(-excessX), 0);
        menu.x = static_cast<int16_t>(menu.x - excessX);
    }
    int16_t excessY = static_cast<int16_t>(menu.box.y2 + toolkit.shadowDY - graph::GetMaxY());
    if (excessY > 0) {
        menu.box = OffsetRect(menu.box, 0, static_cast<int16_t>(-excessY));
        menu.y = static_cast<int16_t>(menu.y - excessY);
    }
    menu.rightX = menu.box.x2;
    if (saveUnder) SaveUnder(menu.box, menu.shadow);
    if (menu.shadow) FillRect(OffsetRect(menu.box, toolkit.shadowDX, toolkit.shadowDY), scheme.shadowColour);
    FillRect(menu.box, scheme.panelColour);
    FrameRect(menu.box, scheme.frameColour);
    for (int16_t i = menu.firstShown; i <= menu.lastShown; ++i) {
        int16_t tx = static_cast<int16_t>(menu.x + scheme.marginX);
        int16_t ty = static_cast<int16_t>(menu.y + scheme.marginY + i * lh);
        graph::MoveTo(tx, ty);
        std::string_view text = ItemText(menu, i);
        if (text == "_") {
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
            FillRect(r, scheme.panelColour);
            graph::MoveTo(tx, ty);
            graph::SetColor(static_cast<uint16_t>(scheme.textColour));
            ShowText(text);
            int16_t step = static_cast<int16_t>(TextWidthOf("H") / std::max<int16_t>(toolkit.hatchDivisor, 1));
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
    menu.titleBar = Rect{menu.box.x1, static_cast<int16_t>(menu.box.y1 - scheme.marginY - lh), menu.box.x2,
                         static_cast<int16_t>(menu.box.y1 - scheme.marginY)};
    int16_t cell = static_cast<int16_t>(std::max<int>(TextWidthOf("D"), TextWidthOf("!")) + 4);
    menu.titleLeft = Rect{menu.titleBar.x1, menu.titleBar.y1, static_cast<int16_t>(menu.titleBar.x1 + cell),
                          menu.titleBar.y2};
    menu.titleRight = Rect{static_cast<int16_t>(menu.titleBar.x2 - cell), menu.titleBar.y1, menu.titleBar.x2,
                           menu.titleBar.y2};
    if (saveUnder) SaveUnder(menu.titleBar, menu.shadow);
    if (menu.shadow)
        FillRect(OffsetRect(menu.titleBar, toolkit.shadowDX, toolkit.shadowDY), scheme.shadowColour);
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

void HighlightItem(MenuRecord& menu, int16_t i) {
    if (i < 1) return;
    Rect r{static_cast<int16_t>(menu.x + scheme.insetWidth),
           static_cast<int16_t>(menu.y + scheme.marginY + (i - 1) * LineHeight()),
           static_cast<int16_t>(menu.rightX - scheme.insetWidth),
           static_cast<int16_t>(menu.y + scheme.marginY + i * LineHeight() + 1)};
    devices::HidePointer();
    XorHighlight(r);
    devices::ShowPointer();
    menu.highlight = r;
}

void ClearHighlight(MenuRecord& menu) {
    if (!HasHeight(menu.highlight)) return;
    devices::HidePointer();
    XorHighlight(menu.highlight);
    devices::ShowPointer();
    menu.highlight = Rect{};
}

}  // namespace ui
