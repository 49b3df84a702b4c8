// "simple_prinT": printing the canvas through the printer definitions of
// PRINTER.DAT, with the print settings of its submenu.
#pragma once

#include <cstdint>

#include "ui/rect.h"

namespace print {

// ---- print settings (start values from InitPrintDefinitions)
extern bool WhiteBackground;            // "Inverse": shade table B, colour 0 printed solid
extern double PrintScaleX, PrintScaleY; // "Scale": 1.0 is 1 dot across, 2.4 down a pixel
extern bool PrintWindowOn;              // "Window": print PrintWindow only
extern ui::Rect PrintWindow;

// Start-up: the settings' start values, then the library (PrnInit) with the
// graphics library's GetPixel and the two shade tables.
void InitPrintDefinitions();

// "simple_prinT": the print-target submenu beside the File menu's entry.
void SimplePrintCommand();
// Prints the canvas with record n (1, 2 or 3) of PRINTER.DAT.
void PrintWithDefinitions(int16_t record);

}  // namespace print
