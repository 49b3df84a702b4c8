// The start every tool and editing command shares.
#include "tools/tool_frame.h"

#include "devices/input.h"
#include "devices/pointer.h"
#include "devices/shared_types.h"
#include "edit/undo_buffer.h"
#include "tools/drag.h"
#include "ui/area_stack.h"

namespace tools {

ToolPoints Points;

void InitToolPoints() { Points = ToolPoints{}; }

void BeginTool() {
    // A key typed while the button comes up is read into a key event by the
    // wait; it belongs to the tool, whose poll reads the keyboard itself.
    const bool keyBefore = devices::keyEvent.pressed;
    ForgetBand();  // a band a tool left behind is part of the picture now
    devices::WaitRelease(1);
    devices::ReleaseKeyButton();  // a keyboard press never outlives its tool
    if (!keyBefore) devices::HoldKeyEvent();
    int16_t status = 0;
    ui::CloseTopArea(status);  // the open pull-down
    ui::CloseTopArea(status);  // the menu bar
    Poll();
    Points.pointA = Points.pointB = Pointer();
    if (!devices::DemoFlag) edit::TakeUndoSnapshot();
}

}  // namespace tools
