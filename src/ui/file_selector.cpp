// The file selector: the file spec prompt and the dialog that scrolls the
// list of matching entries and picks one.
#include "ui/file_selector.h"

#include <algorithm>

#include "devices/input.h"
#include "devices/mouse.h"
#include "devices/pointer.h"
#include "platform/graph/graph.h"
#include "platform/machine/machine.h"
#include "platform/machine/wrap16.h"
#include "ui/area_stack.h"
#include "ui/colour_scheme.h"
#include "ui/dialogs.h"
#include "ui/file_list.h"
#include "ui/input_line.h"
#include "ui/menu.h"
#include "ui/rect.h"
#include "ui/scroll_bar.h"
#include "ui/toolkit_graphics.h"
#include "ui/window_drag.h"

namespace ui {

namespace {

using devices::keyEvent;

constexpr const char* kSpecPrompt = "Enter file spec:   ";
constexpr const char* kNoRoomMessage = "Not enough memory to list the files.";

// Everything one run of the dialog draws and tracks.
struct Dialog {
    FileList* list = nullptr;
    std::string title;
    int16_t x = 0, y = 0;          // top-left corner of the list box
    bool hasBar = false;
    Rect box, hints;               // the list box and the key-hint box under it
    Rect enterCell, escCell, moveCell;
    ScrollBar bar;
    MenuRecord rows;               // the visible names as a toolkit menu
    int16_t header = 0;
    int16_t areasBefore = 0;
    int32_t rowsReach = 0;         // the widest any page of rows reaches right of its left edge
};

// The title's start and base line: centred on the box's first text line.
int16_t TitleX(const Dialog& d, int16_t width) {
    return machine::Wrap16(d.x + (width - int32_t(TextWidthOf(d.title))) / 2);
}
int16_t TitleBase(const Dialog& d) { return machine::Wrap16(d.y + scheme.marginY + LineHeight()); }

int16_t CharWidth() { return machine::Wrap16(graph::TextWidth("X")); }

constexpr int16_t kRowsIndent = 15;  // the rows' left edge right of the box's, room for the ticks

// How far right of the rows' left edge any page of them reaches: the rows'
// menu box (as wide as a name and its margins) or the pixels of a name.
int32_t RowsReach(const FileList& l) {
    int32_t reach = 0;
    for (int16_t i = 1; i <= l.count; ++i) {
        const std::string_view name = FileListName(l, i);
        reach = std::max<int32_t>(reach, TextWidthOf(name) + 2 * scheme.marginX);
        int16_t x1, y1, x2, y2;
        if (graph::TextExtent(0, 0, ShortStringPart(name), x1, y1, x2, y2))
            reach = std::max<int32_t>(reach, scheme.marginX + x2 + 1);
    }
    return reach;
}

// The pixels the title sets, centred over the box of this width.
Rect TitleExtent(const Dialog& d, int16_t width) {
    Rect r{d.x, d.y, d.x, d.y};
    if (d.title.empty()) return r;
    int16_t x1, y1, x2, y2;
    if (!graph::TextExtent(TitleX(d, width), TitleBase(d), ShortStringPart(d.title), x1, y1, x2, y2)) return r;
    return Rect{x1, y1, x2, y2};
}

int16_t LastTop(const FileList& l) { return machine::Wrap16(std::max(1, l.count - l.visible + 1)); }

void LimitTop(Dialog& d) {
    if (d.hasBar && d.list->top > LastTop(*d.list)) d.list->top = LastTop(*d.list);
}

// The box's size from the names, without placing it.
void Measure(Dialog& d, int16_t& width, int16_t& height, int16_t& barlessWidth) {
    const FileList& l = *d.list;
    size_t longest = 0;
    for (int16_t i = 1; i <= l.count; ++i) longest = std::max(longest, FileListName(l, i).size());
    const int16_t lh = LineHeight();
    d.header = d.title.empty() ? 0 : machine::Wrap16(2 * scheme.marginY + lh);
    // Letters wider than "X" widen the box so that the rows stay inside it.
    barlessWidth = machine::Wrap16(std::max<int32_t>(2 * scheme.marginX + CharWidth() * int32_t(longest) + 16,
                                                     kRowsIndent + 1 + d.rowsReach));
    width = machine::Wrap16(barlessWidth + (d.hasBar ? scheme.marginX + scrollMetrics.barWidth + 2 : scheme.marginX));
    height = machine::Wrap16(d.header + 3 * scheme.marginY + l.visible * lh + scheme.marginY + 1);
}

int16_t HintsHeight() { return machine::Wrap16(2 * LineHeight() + 2 * scheme.marginY); }

// Both boxes inside the screen.
void KeepOnScreen(Dialog& d) {
    int16_t width = 0, height = 0, barless = 0;
    Measure(d, width, height, barless);
    const int16_t total = machine::Wrap16(height + 1 + HintsHeight());
    d.x = std::clamp<int16_t>(d.x, 0, std::max<int16_t>(0, machine::Wrap16(graph::GetMaxX() - width)));
    d.y = std::clamp<int16_t>(d.y, 0, std::max<int16_t>(0, machine::Wrap16(graph::GetMaxY() - total)));
}

void DrawTick(const Dialog& d, int16_t row, bool marked) {
    const int16_t lh = LineHeight();
    const int16_t x = d.rows.x;
    const int16_t base = machine::Wrap16(d.rows.y + scheme.marginY + row * lh);
    graph::SetColor(static_cast<uint16_t>(marked ? 10 : scheme.panelColour));
    graph::MoveTo(machine::Wrap16(x - 15), machine::Wrap16(base - lh / 2));
    graph::LineRel(2, machine::Wrap16(lh / 2));
    graph::LineTo(x, machine::Wrap16(base - lh));
}

// Rows, ticks and thumb for the current top.
void DrawRows(Dialog& d) {
    FileList& l = *d.list;
    for (int16_t r = 1; r <= l.visible; ++r) SetItemText(d.rows, r, FileListName(l, machine::Wrap16(l.top + r - 1)));
    const int16_t frame = scheme.frameColour;
    scheme.frameColour = scheme.panelColour;
    OpenMenu(d.rows, false);
    scheme.frameColour = frame;
    {
        DrawGuard guard;
        for (int16_t r = 1; r <= l.visible; ++r) DrawTick(d, r, l.marked[l.top + r - 1] != 0);
    }
    if (d.hasBar) {
        RepaintTrack(d.bar.track);
        PlaceVerticalThumb(d.bar.track, d.bar.thumb, machine::Wrap16((l.top - 1) * 100 / l.count),
                           machine::Wrap16(l.visible * 100 / l.count));
    }
}

// The list box with its title and the hint box under it, with their cells.
void DrawBoxes(Dialog& d, int16_t width) {
    DrawGuard guard;
    const int16_t lh = LineHeight();
    FillRect(d.box, scheme.panelColour);
    FrameRect(d.box, scheme.frameColour);
    if (!d.title.empty()) {
        graph::SetColor(static_cast<uint16_t>(scheme.textColour));
        graph::MoveTo(TitleX(d, width), TitleBase(d));
        ShowText(d.title);
    }
    // The hint box: "enter" and "esc" side by side, "move " under them.
    FillRect(d.hints, scheme.panelColour);
    FrameRect(d.hints, scheme.frameColour);
    const int16_t base1 = machine::Wrap16(d.hints.y1 + scheme.marginY + lh), base2 = machine::Wrap16(base1 + lh);
    const int16_t middle = machine::Wrap16((d.hints.x1 + d.hints.x2) / 2);
    d.enterCell = Rect{machine::Wrap16(d.hints.x1 + 1), machine::Wrap16(d.hints.y1 + 1), middle, base1};
    d.escCell = Rect{machine::Wrap16(middle + 1), machine::Wrap16(d.hints.y1 + 1), machine::Wrap16(d.hints.x2 - 1), base1};
    d.moveCell = Rect{machine::Wrap16(d.hints.x1 + 1), machine::Wrap16(base1 + 1), machine::Wrap16(d.hints.x2 - 1), machine::Wrap16(d.hints.y2 - 1)};
    graph::MoveTo(machine::Wrap16(d.hints.x1 + scheme.marginX), base1);
    DrawItemText("enter", static_cast<uint16_t>(scheme.hotColour), static_cast<uint16_t>(scheme.textColour));
    graph::MoveTo(machine::Wrap16(middle + scheme.marginX), base1);
    DrawItemText("esc", static_cast<uint16_t>(scheme.hotColour), static_cast<uint16_t>(scheme.textColour));
    graph::MoveTo(machine::Wrap16(d.hints.x1 + scheme.marginX), base2);
    DrawItemText("move ", static_cast<uint16_t>(scheme.hotColour), static_cast<uint16_t>(scheme.textColour));
}

// Saves what they cover and draws both boxes at (d.x, d.y); false when there
// was no room to save them (nothing is left drawn then).
bool DrawDialog(Dialog& d) {
    KeepOnScreen(d);
    int16_t width = 0, height = 0, barless = 0;
    Measure(d, width, height, barless);
    d.box = Rect{d.x, d.y, machine::Wrap16(d.x + width), machine::Wrap16(d.y + height)};
    d.hints = Rect{d.x, machine::Wrap16(d.box.y2 + 1), d.box.x2, machine::Wrap16(d.box.y2 + 1 + HintsHeight())};
    d.areasBefore = machine::Wrap16(AreaCount());
    int16_t status = kAreaOk;
    // The title is centred over the box and may be wider than it.
    const Rect title = TitleExtent(d, width);
    const Rect covered{std::min(d.box.x1, title.x1), std::min(d.box.y1, title.y1), std::max(d.box.x2, title.x2),
                       std::max(d.hints.y2, title.y2)};
    SaveArea(ScreenPart(covered), status);
    if (status != kAreaOk) return false;
    DrawBoxes(d, width);
    if (d.hasBar) {
        const Rect beside{d.x, machine::Wrap16(d.y + d.header + scheme.marginY), machine::Wrap16(d.x + barless), d.box.y2};
        DrawVerticalBar(beside, d.bar, false, true);
    }
    d.rows.x = machine::Wrap16(d.x + kRowsIndent);
    d.rows.y = machine::Wrap16(d.y + d.header + scheme.marginY);
    d.rows.shadow = false;
    DrawRows(d);
    return true;
}

void CloseDialog(Dialog& d) { RestoreAreasDownTo(d.areasBefore); }

// A step of s entries by the mouse rule: only while it stays inside the
// list, then pulled back to the last page when it would run past the end.
void MouseStep(Dialog& d, int16_t s) {
    FileList& l = *d.list;
    LimitTop(d);
    if (l.top + s > 0 && l.top + s + l.visible - 1 <= l.count) l.top = machine::Wrap16(l.top + s);
    if (l.top + s + l.visible - 1 > l.count) l.top = LastTop(l);
}

// The outline of both boxes follows the pointer while the left button is
// held after a "move " click; the dialog goes where it is let go.
void MoveDialog(Dialog& d) {
    CloseDialog(d);
    devices::WaitRelease(1);
    keyEvent.pressed = false;
    devices::WaitPress(1);
    if (keyEvent.pressed) {
        // A key instead of a press: the dialog comes back where it was.
        keyEvent.pressed = false;
        return;
    }
    const int16_t w = machine::Wrap16(d.box.x2 - d.box.x1), h = machine::Wrap16(d.hints.y2 - d.box.y1);
    const uint16_t colour = graph::GetColor();
    auto outline = [&](int16_t ox, int16_t oy) {
        devices::PointerHidden hidden;
        DragOutline(Rect{ox, oy, machine::Wrap16(ox + w), machine::Wrap16(oy + h)});
    };
    int16_t ox = devices::MouseX, oy = devices::MouseY;
    outline(ox, oy);
    // A key typed meanwhile puts the dialog down where the outline is.
    while (devices::LeftButtonDown() && !machine::KeyPressed()) {
        devices::ReadMouseState();
        if (devices::MouseX != ox || devices::MouseY != oy) {
            outline(ox, oy);
            ox = devices::MouseX;
            oy = devices::MouseY;
            outline(ox, oy);
        }
    }
    outline(ox, oy);
    graph::SetColor(colour);
    d.x = ox;
    d.y = oy;
}

enum class Outcome { Going, Chosen, Left };

// Marks the entry of a row; a single choice ends the dialog with it.
Outcome Mark(Dialog& d, int16_t row) {
    FileList& l = *d.list;
    const int16_t entry = machine::Wrap16(l.top + row - 1);
    if (row < 1 || row > l.visible || entry > l.count) return Outcome::Going;
    l.marked[entry] = 1;
    {
        DrawGuard guard;
        DrawTick(d, row, true);
    }
    return Outcome::Chosen;
}

// A key at the dialog: the scroll keys and the keys that end it; anything
// else goes to the rows' keyboard navigation.
Outcome DialogKey(Dialog& d) {
    FileList& l = *d.list;
    const uint8_t ch = keyEvent.ch;
    const int16_t dir = ch == 0 ? keyEvent.direction : devices::kDirNone;
    const int16_t oldTop = l.top;
    bool scroll = true;
    if (ch == 10) {
        keyEvent.pressed = false;
        return Outcome::Left;  // "enter": nothing is marked in this single-choice use
    }
    if (dir == devices::kDirEsc) {
        keyEvent.pressed = false;
        return Outcome::Left;
    }
    switch (dir) {
        case devices::kDirPgDn:
            LimitTop(d);
            l.top = l.top > l.count - 2 * l.visible + 1 ? LastTop(l) : machine::Wrap16(l.top + l.visible);
            break;
        case devices::kDirPgUp:
            LimitTop(d);
            l.top = machine::Wrap16(std::max(1, l.top - l.visible));
            break;
        case devices::kDirHome: l.top = 1; break;
        case devices::kDirEnd: l.top = LastTop(l); break;
        default: scroll = false;
    }
    if (scroll) {
        keyEvent.pressed = false;
        LimitTop(d);
        if (l.top != oldTop) DrawRows(d);
        return Outcome::Going;
    }
    // Only Up, Down, Enter and characters move among the rows; Left, Right,
    // Ins, Del, other control characters and extended keys end the highlight.
    const bool navigates = dir == devices::kDirUp || dir == devices::kDirDown || ch == 13 || ch > 26;
    if (!navigates) {
        keyEvent.pressed = false;
        return Outcome::Going;
    }
    devices::MouseMode = false;
    int16_t item = -1;
    MenuChoice(item, d.rows);
    // Right reports the highlighted row to a menu; here it only ends the highlight.
    if (keyEvent.pressed && keyEvent.ch == 0 && keyEvent.direction == devices::kDirRight) {
        ClearHighlight(d.rows);
        keyEvent.pressed = false;
        return Outcome::Going;
    }
    if (item > 0) {
        ClearHighlight(d.rows);
        return Mark(d, item);
    }
    return Outcome::Going;
}

// A press of the left button at the dialog.
Outcome DialogPress(Dialog& d) {
    FileList& l = *d.list;
    devices::MouseMode = true;
    if (PointerInRect(d.rows.box)) {
        int16_t item = -1;
        MenuChoice(item, d.rows);
        ClearHighlight(d.rows);
        if (item > 0) return Mark(d, item);
        return Outcome::Going;
    }
    if (PointerInRect(d.enterCell) || PointerInRect(d.escCell)) {
        devices::WaitRelease(1);
        return Outcome::Left;
    }
    if (PointerInRect(d.moveCell)) {
        MoveDialog(d);
        if (!DrawDialog(d)) return Outcome::Left;
        return Outcome::Going;
    }
    if (d.hasBar) {
        const int16_t oldTop = l.top;
        if (PointerInRect(d.bar.thumb)) {
            int16_t percent = 0;
            DragVerticalThumb(d.bar.track, d.bar.thumb, percent);
            if (d.bar.thumb.y2 >= d.bar.track.y2) {
                l.top = LastTop(l);
            } else {
                l.top = machine::Wrap16(std::max<int32_t>(1, int32_t{percent} * l.count / 100));
            }
            LimitTop(d);
            DrawRows(d);
            return Outcome::Going;
        }
        if (PointerInRect(d.bar.arrowBoxA)) MouseStep(d, -1);
        else if (PointerInRect(d.bar.arrowBoxB)) MouseStep(d, 1);
        else if (PointerInRect(d.bar.track)) MouseStep(d, machine::Wrap16(devices::MouseY < d.bar.thumb.y1 ? -l.visible : l.visible));
        if (l.top != oldTop) DrawRows(d);
    }
    devices::WaitRelease(1);
    return Outcome::Going;
}

// The dialog's whole run; the entry chosen, or 0.
int16_t RunDialog(FileList& l, std::string_view title, std::string_view fileSpec, int16_t x, int16_t y) {
    // Measured and drawn in the toolkit's own text setting, whatever the caller's.
    ToolkitText toolkitText;
    graph::SetTextJustify(graph::LeftText, graph::BottomText);
    if (!FileSpecMatches(fileSpec)) {
        MessageBox(std::string(fileSpec) + " not valid.");
        return 0;
    }
    BuildFileList(fileSpec, l);
    if (l.count == 0) {
        // Entries there were, but no room to list one of them.
        MessageBox(l.cut ? std::string(kNoRoomMessage) : std::string(fileSpec) + " not valid.");
        return 0;
    }
    l.visible = l.count > FileListRows ? FileListRows : l.count;
    if (l.cut) MessageBox("Only the first " + std::to_string(l.count) + " files are listed.");
    SortFileListByName(l);

    Dialog d;
    d.list = &l;
    d.rowsReach = RowsReach(l);
    d.title = std::string(title);
    d.x = x;
    d.y = y;
    d.hasBar = l.count > FileListRows;
    int16_t status = 0;
    NewMenu(l.visible, d.rows, status);
    d.rows.scrollKeysLeave = true;
    Outcome outcome = DrawDialog(d) ? Outcome::Going : Outcome::Left;
    while (outcome == Outcome::Going) {
        devices::WaitPress(1);
        outcome = keyEvent.pressed ? DialogKey(d) : DialogPress(d);
    }
    CloseDialog(d);
    FreeMenu(d.rows);
    keyEvent.pressed = false;
    for (int16_t i = 1; i <= l.count; ++i)
        if (l.marked[i]) return i;
    return 0;
}

}  // namespace

void SelectFile(std::string_view directory, std::string_view fileSpec, std::string& name,
                int16_t& status) {
    status = 0;
    if (!FileSpecMatches(fileSpec)) {
        status = -1;
        return;
    }
    const int16_t x = machine::Wrap16(graph::GetMaxX() / 2 - TextWidthOf(directory) / 2);
    const int16_t y = machine::Wrap16(3 * LineHeight());
    FileList list;
    const int16_t chosen = RunDialog(list, directory, fileSpec, x, y);
    if (chosen > 0) {
        name = std::string(FileListName(list, chosen));
    } else {
        status = -1;
        name.clear();
    }
    FreeFileList(list);
}

bool AskFileName(std::string& name) {
    devices::WaitRelease(1);
    devices::WaitAllReleased();
    int16_t status = 0;
    CloseTopArea(status);
    InputLine(kSpecPrompt, name, name);
    std::string dir, base, ext;
    machine::FSplit(name, dir, base, ext);
    // A longer directory part cannot be joined back to a name.
    if (dir.size() > kFileDirMax) {
        devices::WaitRelease(1);
        return false;
    }
    const std::string fileSpec = name;
    SelectFile(dir, fileSpec, name, status);
    devices::WaitRelease(1);
    if (status != 0 || name.empty()) return false;
    name = dir + name;
    return true;
}

bool AskFileName(ShortString& name) {
    std::string text(name);
    const bool chosen = AskFileName(text);
    name = text;
    return chosen;
}

}  // namespace ui
