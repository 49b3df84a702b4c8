// The mouse layer: thin calls of the mouse driver (INT 33h) with a show
// counter and the halving of x that mode 13h needs (the driver reports 0..639).
#pragma once

#include <cstdint>

namespace devices {

// The graphics pointer as the driver takes it (function 0009h).
struct PointerShape {
    uint16_t screenMask[16];   // AND mask; bit 15 is the leftmost pixel
    uint16_t pointerMask[16];  // XOR mask
    int16_t hotX, hotY;
};

// Mouse layer state, one set for the whole run (InitMouseLayer sets start values).
extern int16_t MouseX, MouseY;   // last position read; without a driver the last one set
extern int16_t MouseButtons;     // last button mask read: bit 0 left, 1 right, 2 middle
extern int16_t ShowCount;        // +1 per show, -1 per hide that reached the driver
extern bool MouseUsable;         // the driver may be called (LoadPointerShape, ResetMouse)
extern bool HalveX;              // set at graphics set-up: x arrives doubled in mode 13h

// Unit start: show counter 0, HalveX false, positions and buttons 0.
void InitMouseLayer();

// True when the INT 33h vector is non-zero and does not point at an IRET.
bool MouseInstalled();
// Function 0000h: status := AX (non-zero: a mouse), buttons := BX; MouseUsable := MouseInstalled.
void ResetMouse(int16_t& status, int16_t& buttons);
// Function 0001h when MouseUsable; ShowCount + 1. Called by ShowPointer.
void ShowMouse();
// Function 0002h when MouseUsable; ShowCount - 1. Called by HidePointer and CloseMouse.
void HideMouse();
// Function 0003h as the driver answers it (x in driver units).
void ReadMouse(int16_t& buttons, int16_t& x, int16_t& y);
// Function 0003h when a driver is installed: x halved when HalveX, count := ShowCount.
// Without a driver the outputs keep their values. Called by PollEvent and PollPointer.
void GetMouse(int16_t& x, int16_t& y, int16_t& count, int16_t& buttons);
// MouseButtons := 0: a press already waited out is not seen again.
void ClearMouseButtons();
// The left button is down in MouseButtons, the last read.
bool LeftButtonDown();
// GetMouse into MouseX, MouseY and MouseButtons; without a driver the
// position stays and the buttons read 0.
void ReadMouseState();
// Function 0004h (x doubled when HalveX); without a driver only MouseX, MouseY change.
void SetMousePos(int16_t x, int16_t y);
// Function 0007h: horizontal range in driver units; set once at start-up.
void SetMouseXRange(int16_t min, int16_t max);
// Function 0008h: vertical range; set by LoadPointerShape and at start-up.
void SetMouseYRange(int16_t min, int16_t max);
// Function 0009h: the graphics pointer masks and hot spot (LoadPointerShape).
void SetMouseShape(const PointerShape& shape);
// Function 0020h: enables a driver that was disabled (LoadPointerShape).
void EnableMouseDriver();
// Function 0021h: status 0 when AX = FFFFh, else -1 (LoadPointerShape).
void SoftResetMouse(int16_t& status);
// Hides the driver's pointer; the toolkit's shut-down calls it.
void CloseMouse();

}  // namespace devices
