// LaserJet printing of the whole canvas in PCL raster graphics: 75 dpi with 5
// grey levels, 150 dpi with 16, 300 dpi with 64, the picture turned a quarter
// turn clockwise (each canvas column a band of raster rows).
#pragma once

#include <cstdint>

#include "platform/machine/machine.h"

namespace print {

// ---- state of the LaserJet print
// PrinterOut: the DOS device "LPT1", opened for writing once at start-up (no
// check) and kept open for the whole run, in raw mode.
struct PrinterStream {
    machine::DosHandle handle = 0;
    bool open = false;
};
extern PrinterStream PrinterOut;

// Start-up: opens "LPT1" and sets bit 5 (raw) of its device word through IOCTL
// 4400h/4401h.
void OpenPrinterOut();

// "laser_Print": the quality submenu beside the File menu's entry, then the print.
void LaserPrintCommand();
// Quality 1, 2, 3: 75, 150, 300 dpi; any other value prints nothing.
void PrintLaserJet(int16_t quality);
// One page each to PrinterOut.
void PrintLaser75();
void PrintLaser150();
void PrintLaser300();
// Widens a 200-byte 300 dpi row to 233 bytes: every sixth byte twice (target:
// 249 bytes, of which 0..232 are sent).
void StretchRow300(const uint8_t* source, uint8_t* target);

constexpr int kStretchedBytes = 249;
constexpr int kStretchedSent = 233;

}  // namespace print
