// The yes/no question and the message box.
#include "ui/dialogs.h"

#include <algorithm>
#include <string>
#include <vector>

#include "devices/input.h"
#include "devices/mouse.h"
#include "devices/pointer.h"
#include "platform/graph/graph.h"
#include "platform/machine/machine.h"
#include "platform/machine/wrap16.h"
#include "ui/area_stack.h"
#include "ui/colour_scheme.h"
#include "ui/menu.h"
#include "ui/toolkit_graphics.h"

namespace ui {

bool MessageBoxOtherKey = false;

namespace {

using devices::keyEvent;

// Pixels the held button marked outside the box, put back when it closes.
struct Mark {
    int16_t x, y;
    uint8_t old;
};

// The question's box, its cells and texts, written from their top left.
void DrawQuestion(const Rect& box, const Rect& yesCell, const Rect& noCell, std::string_view asked) {
    DrawGuard guard;
    graph::SetTextJustify(graph::LeftText, graph::TopText);
    FillRect(box, scheme.panelColour);
    FillRect(yesCell, 0);
    FillRect(noCell, 0);
    FrameRect(box, 4);
    FrameRect(yesCell, 4);
    FrameRect(noCell, 4);
    graph::SetColor(15);
    graph::MoveTo(91, 137);
    ShowText("Yes");
    graph::MoveTo(127, 137);
    ShowText("No");
    graph::MoveTo(83, 122);
    ShowText(asked);
}

}  // namespace

bool AskYesNo(std::string_view question) {
    ToolkitText toolkitText;
    if (machine::Tracing()) machine::Trace("question " + machine::TraceQuote(question));
    const int16_t maxX = graph::GetMaxX();
    // The question is written from x 83: one too long for the screen is cut.
    const std::string asked = FitText(question, maxX - 83 - 2);
    int32_t length = static_cast<int32_t>(asked.size());
    int32_t x2 = length < 9 ? 170 : static_cast<int32_t>(TextWidthOf("W")) * length + 90;
    // Letters wider than "W" widen the box to the question's real pixels.
    graph::SetTextJustify(graph::LeftText, graph::TopText);
    int16_t ex1 = 0, ey1 = 0, ex2 = 0, ey2 = 0;
    if (graph::TextExtent(83, 122, asked, ex1, ey1, ex2, ey2)) x2 = std::max<int32_t>(x2, ex2 + 3);
    // A long question still fits on the screen (the area must cover the box).
    Rect box{80, 120, machine::Wrap16(std::min<int32_t>(x2, maxX)), 153};
    const Rect yesCell{89, 137, 111, 149};
    const Rect noCell{125, 137, 140, 149};
    int16_t status = 0;

    keyEvent.pressed = false;
    devices::SetMousePos(160, 100);
    const int before = AreaCount();
    KeepArea(box, status);
    DrawQuestion(box, yesCell, noCell, asked);
    devices::SetMousePos(94, 142);

    std::vector<bool> marked(64000, false);
    std::vector<Mark> marks;
    int answer = -1;
    // The box puts the pointer on Yes: a button still held from what came
    // before (a drag, the click that accepted an entry) must not answer.
    bool letGo = false;
    while (answer < 0) {
        machine::Delay(1);
        int16_t buttons = devices::PollEvent();
        if (buttons == 0) letGo = true;
        if (keyEvent.pressed) {
            uint8_t c = keyEvent.ch;
            if (c == 'y' || c == 'Y') answer = 1;
            else if (c == 'n' || c == 'N' || (c == 0 && keyEvent.direction == devices::kDirEsc)) answer = 0;
            keyEvent.pressed = false;
            continue;
        }
        if (letGo && buttons > 0 && (buttons & 1)) {
            int16_t x = devices::MouseX, y = devices::MouseY;
            if (x >= 0 && y >= 0 && x <= maxX && y <= graph::GetMaxY()) {
                devices::PointerHidden hidden;
                if (!PointInRect(x, y, box)) {
                    size_t at = static_cast<size_t>(y) * 320 + static_cast<size_t>(x);
                    if (at < marked.size() && !marked[at]) {
                        marked[at] = true;
                        marks.push_back(Mark{x, y, static_cast<uint8_t>(graph::GetPixel(x, y))});
                    }
                }
                graph::PutPixel(x, y, 10);
            }
            if (PointInRect(x, y, yesCell)) answer = 1;
            else if (PointInRect(x, y, noCell)) answer = 0;
        }
    }
    {
        DrawGuard guard;
        FillRect(answer ? yesCell : noCell, 15);
    }
    machine::Delay(100);
    RestoreAreasDownTo(before);
    {
        devices::PointerHidden hidden;
        for (auto it = marks.rbegin(); it != marks.rend(); ++it) graph::PutPixel(it->x, it->y, it->old);
    }
    if (machine::Tracing()) machine::Trace(answer ? "answer yes" : "answer no");
    return answer == 1;
}

void MessageBox(std::string_view text) {
    ToolkitText toolkitText;
    if (machine::Tracing()) machine::Trace("message " + machine::TraceQuote(text));
    toolkit.screen = Rect{0, 0, graph::GetMaxX(), graph::GetMaxY()};
    // The box's one item needs no heap block: a full heap is among what a
    // message may have to tell.
    MenuRecord box;
    uint8_t itemBlock[1][kItemCapacity + 1];
    int16_t status = 0;
    NewMenuOn(1, box, itemBlock, status);
    // The box is as wide as its title: a title too long for the screen is cut,
    // so that the box and its close box stay on it.
    std::string shown = FitText(text, graph::GetMaxX() - toolkit.shadowDX - 2 * scheme.marginX);
    box.title = shown;
    std::string item = "(enter or mouse button)";
    if (shown.size() > item.size()) item = std::string((shown.size() - item.size()) / 2, ' ') + item;
    SetItemText(box, 1, item);
    int16_t w = item.size() < shown.size() ? machine::Wrap16(TextWidthOf(shown + "AA"))
                                           : machine::Wrap16(TextWidthOf(item));
    box.x = machine::Wrap16(std::max(0, (graph::GetMaxX() - w) / 2));
    box.y = machine::Wrap16(graph::GetMaxY() / 2);
    const int before = AreaCount();
    OpenMenu(box, true);
    DrawTitleBar(box, true);
    keyEvent.pressed = false;
    devices::WaitPress(1);
    if (keyEvent.pressed && keyEvent.ch != 13) MessageBoxOtherKey = true;
    // The key that ended the wait is kept, so one Enter closes the box; a
    // click that is already over closes it too.
    int16_t chosen = 0;
    if (!keyEvent.pressed) {
        devices::MouseMode = true;
        devices::ReadMouseState();
        if (devices::MouseButtons != 0) SubmenuChoice(box, chosen, true);
    } else {
        SubmenuChoice(box, chosen, true);
    }
    // Title bar and box.
    RestoreAreasDownTo(before);
    devices::WaitRelease(1);
    keyEvent.pressed = false;
}

void ShowMessage(std::string_view text) {
    MessageBox(text);
    devices::SetMousePos(devices::PointerX, 10);
}

}  // namespace ui
