// INT 33h, the mouse driver, with a show counter and x halving.
//   0000h reset (AX FFFFh present, BX buttons)   0001h show   0002h hide
//   0003h read (BX buttons, CX x, DX y)          0004h set position (CX, DX)
//   0007h x range   0008h y range   0009h graphics shape (BX, CX hot spot, ES:DX masks)
//   0020h enable    0021h software reset (AX FFFFh)
#include "devices/mouse.h"
#include "platform/machine/wrap16.h"

#include "platform/machine/machine.h"

namespace devices {

int16_t MouseX = 0, MouseY = 0;
int16_t MouseButtons = 0;
int16_t ShowCount = 0;
bool MouseUsable = false;
bool HalveX = false;

namespace {

machine::Registers Call(uint16_t function, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
    machine::Registers regs;
    regs.ax = function;
    regs.bx = bx;
    regs.cx = cx;
    regs.dx = dx;
    machine::Intr(0x33, regs);
    return regs;
}

}  // namespace

void InitMouseLayer() {
    MouseX = MouseY = 0;
    MouseButtons = 0;
    ShowCount = 0;
    MouseUsable = false;
    HalveX = false;
}

bool MouseInstalled() {
    uint16_t segment = 0, offset = 0;
    machine::GetIntVec(0x33, segment, offset);
    if (segment == 0 && offset == 0) return false;
    return machine::Segment(segment)[offset] != 0xCF;  // an IRET: no driver behind it
}

void ResetMouse(int16_t& status, int16_t& buttons) {
    MouseUsable = MouseInstalled();
    if (!MouseUsable) {
        status = 0;
        buttons = 0;
        return;
    }
    auto regs = Call(0x0000);
    status = machine::Wrap16(regs.ax);
    buttons = machine::Wrap16(regs.bx);
}

void ShowMouse() {
    if (!MouseUsable) return;
    Call(0x0001);
    ++ShowCount;
}

void HideMouse() {
    if (!MouseUsable) return;
    Call(0x0002);
    --ShowCount;
}

void ReadMouse(int16_t& buttons, int16_t& x, int16_t& y) {
    auto regs = Call(0x0003);
    buttons = machine::Wrap16(regs.bx);
    x = machine::Wrap16(regs.cx);
    y = machine::Wrap16(regs.dx);
}

void GetMouse(int16_t& x, int16_t& y, int16_t& count, int16_t& buttons) {
    if (!MouseInstalled()) return;
    ReadMouse(buttons, x, y);
    count = ShowCount;
    if (HalveX) x = machine::Wrap16(x / 2);
}

void ClearMouseButtons() { MouseButtons = 0; }

bool LeftButtonDown() { return (MouseButtons & 1) != 0; }

void ReadMouseState() {
    int16_t count = 0, buttons = 0;
    GetMouse(MouseX, MouseY, count, buttons);
    MouseButtons = buttons;
}

void SetMousePos(int16_t x, int16_t y) {
    MouseX = x;
    MouseY = y;
    if (!MouseInstalled()) return;
    int16_t driverX = HalveX ? machine::Wrap16(x * 2) : x;
    Call(0x0004, 0, static_cast<uint16_t>(driverX), static_cast<uint16_t>(y));
}

void SetMouseXRange(int16_t min, int16_t max) {
    if (!MouseInstalled()) return;
    Call(0x0007, 0, static_cast<uint16_t>(min), static_cast<uint16_t>(max));
}

void SetMouseYRange(int16_t min, int16_t max) {
    if (!MouseInstalled()) return;
    Call(0x0008, 0, static_cast<uint16_t>(min), static_cast<uint16_t>(max));
}

void SetMouseShape(const PointerShape& shape) {
    if (!MouseInstalled()) return;
    machine::Registers regs;
    regs.ax = 0x0009;
    regs.bx = static_cast<uint16_t>(shape.hotX);
    regs.cx = static_cast<uint16_t>(shape.hotY);
    regs.ptr = const_cast<PointerShape*>(&shape);
    machine::Intr(0x33, regs);
}

void EnableMouseDriver() {
    if (!MouseInstalled()) return;
    Call(0x0020);
}

void SoftResetMouse(int16_t& status) {
    if (!MouseInstalled()) {
        status = -1;
        return;
    }
    auto regs = Call(0x0021);
    status = regs.ax == 0xFFFF ? 0 : -1;
}

void CloseMouse() { HideMouse(); }

}  // namespace devices
