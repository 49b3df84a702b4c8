// The print-target submenu and the print through a printer definition.
#include "print/definitions_print.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "devices/pointer.h"
#include "platform/graph/graph.h"
#include "platform/machine/machine.h"
#include "print/print_menus.h"
#include "print/printer_library.h"
#include "print/raster_passes.h"
#include "tools/drag.h"
#include "tools/tool_frame.h"
#include "ui/area_stack.h"
#include "ui/dialogs.h"
#include "ui/input_line.h"

namespace print {

bool WhiteBackground = false;
double PrintScaleX = 1.0, PrintScaleY = 1.0;
bool PrintWindowOn = false;
ui::Rect PrintWindow;

namespace {

uint16_t ScreenPixel(int16_t x, int16_t y) { return graph::GetPixel(x, y); }

// The print stops after the band or row in progress when a key is waiting;
// the key stays in the buffer.
int16_t KeyWaiting(int16_t, int16_t) { return machine::KeyPressed() ? 1 : 0; }

// Thousandths for the library, halves away from zero; far beyond its range
// the value only needs to stay beyond it.
int32_t Thousandths(double scale, double factor) {
    return int32_t(std::round(std::clamp(scale * factor, -1e9, 1e9)));
}

std::string ScaleText(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

void ShowPrinterMessage(const std::string& prefix) { ui::MessageBox(prefix + PrnErrorText()); }

void ScaleCommand() {
    double x = PrintScaleX, y = PrintScaleY;
    ui::AskReals("Enter print X scale:", "Enter print Y scale:", ScaleText(PrintScaleX), ScaleText(PrintScaleY), x,
                 y);
    // 0 (also an entry given up on) keeps the old value.
    if (x != 0) PrintScaleX = x;
    if (y != 0) PrintScaleY = y;
}

// A rectangle dragged with the left button, as the clipboard's copy takes one.
void WindowCommand() {
    if (!ui::AskYesNo("Print a window only?")) {
        PrintWindowOn = false;
        return;
    }
    // The bar, the File menu and the submenu are three areas: none stays up
    // under the rubber band.
    ui::CloseAllAreas();
    tools::BeginTool();
    for (;;) {
        tools::Poll();
        if (tools::ButtonState() == 1) {
            tools::StartDrag();
            // The band is drawn at the anchor first, so that the first move's
            // erase and the last removal leave the picture as it was.
            tools::XorOutline(tools::RectangleOutline, tools::Points.pointA, tools::Points.pointA);
            tools::FollowDrag(tools::RectangleOutline);
            const tools::Point16 a = tools::Points.pointA, b = tools::Points.pointB;
            tools::XorOutline(tools::RectangleOutline, a, b);
            graph::SetWriteMode(graph::CopyPut);
            PrintWindow = ui::Rect{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
            PrintWindowOn = true;
            return;
        }
        if (tools::Cancelled()) return;
    }
}

}  // namespace

void InitPrintDefinitions() {
    WhiteBackground = false;
    PrintScaleX = PrintScaleY = 1.0;
    PrintWindowOn = false;
    PrintWindow = ui::Rect{};
    PrnInit(ScreenPixel, &ShadeTableB[0][0], &ShadeTableA[0][0], "BDRV.PDT");
}

void PrintWithDefinitions(int16_t record) {
    ClearMenusForPrint();
    devices::WaitAllReleased();
    PrnClearError();
    PrnSetTableFile("PRINTER.DAT");
    PrnOpen("LPT1", record);
    PrnSetAbortCheck(KeyWaiting);
    if (PrnError() != 0) {
        // Sequence 0 may fail with the device already open: it is closed (no
        // eject), or every such print would keep a DOS handle.
        const std::string text = PrnErrorText();
        if (PrnIsOpen()) PrnClose(false);
        ui::MessageBox("Error PRINTER.DAT =>" + text);
    } else if (record == 3 && (PrnSetResolution(300, 300), PrnError() != 0)) {
        PrnClose(false);
        ShowPrinterMessage("Error PRINTER.DAT =>");
    } else {
        PrnSetScale(Thousandths(PrintScaleX, 1000), Thousandths(PrintScaleY, 2400));
        PrnSetShading(WhiteBackground ? 4 : 2);
        if (PrintWindowOn) PrnPrintArea(PrintWindow.x1, PrintWindow.y1, PrintWindow.x2, PrintWindow.y2);
        else PrnPrintScreen();
        PrnClose(true);
        if (PrnError() != 0) ShowPrinterMessage("Printer error => ");
    }
    devices::ShowPointer();
}

void SimplePrintCommand() {
    const int16_t item = RunPrintMenu(PrintTargetMenu);
    if (item <= 0) return;
    switch (item) {
    case 1:
        if (ui::AskYesNo("Print on LaserJet printer ?")) PrintWithDefinitions(3);
        break;
    case 2: WhiteBackground = ui::AskYesNo("Print with white background :"); break;
    case 3: PrintWithDefinitions(1); break;
    case 4: PrintWithDefinitions(2); break;
    case 5: ScaleCommand(); break;
    case 6: WindowCommand(); break;
    default: break;
    }
    EndPrintCommand();
}

}  // namespace print
