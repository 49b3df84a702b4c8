// The printer library's own state and the operations its raster passes, the
// fuzz targets and the tests share. Not for the commands: they use
// printer_library.h.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "devices/short_string.h"
#include "platform/machine/machine.h"
#include "print/printer_library.h"
#include "print/printer_record.h"

namespace print {

constexpr int kOutputBufferBytes = 256;

// The library's one instance, reset by PrnInit.
struct PrnLibrary {
    bool recordLoaded = false;
    bool printerOpen = false;
    PortKind portKind = kNoPort;
    uint8_t portNumber = 0;
    machine::DosHandle handle = 0;
    // the print window in pixels and in dots
    int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    int32_t dx1 = 0, dy1 = 0, dx2 = 0, dy2 = 0;
    uint16_t hscale = 1000, vscale = 1000;  // thousandths of a dot per pixel
    uint16_t hres = 0, vres = 0;            // current resolution
    // print counters: bands or rows (S), the current one (I), bytes to send (W)
    int32_t S = 0, I = 0, W = 0;
    int32_t X = 0, Y = 0;                   // macro values
    uint8_t buffer[kOutputBufferBytes] = {};
    uint16_t fill = 0;
    uint16_t error = 0;
    uint8_t shade[16][8] = {};              // ShadeTable
    uint16_t colourMap[16] = {};            // ColourMap
    uint8_t shadeA[128] = {}, shadeB[128] = {};
    uint16_t waitTicks = 60;
    AbortCheck abortCheck = nullptr;
    PixelReader reader = nullptr;
    ui::ShortString tableFile;
    uint8_t record[kRecordBytes] = {};
    // derived when the record is loaded
    uint8_t bytesPerColumn = 0, padBytes = 0, planes = 1;
    bool transform = false;
    uint16_t running = 0;                   // sequences running now, one bit each
    uint8_t nearest[256] = {};              // colour index -> 0..15 for the tables
};
extern PrnLibrary Prn;

// Reads record n of the table file; error 11, 9, 2 or 10 on failure.
bool LoadPrinterRecord(int16_t record);
// Accepts 444 bytes as the record: the check byte, the fields the passes
// divide by, every sequence ending inside the record, macros of at most nine
// characters. Error 10 when refused.
bool AcceptRecord(const uint8_t* bytes);
// Sends sequence n; false (error 5) for a bad macro, a number outside 0..10 or
// a sequence that is already running.
bool RunSequence(int n);
bool ExpandMacro(std::string_view text);
void PutByte(uint8_t b);
void PutGraphicsByte(uint8_t b);
void FlushOutput();
// 0 ready, 1 no printer, 2 not ready, 3 out of paper, 4 time-out, 5 serial error:
// of the open device's port, or of any port.
uint16_t PortStatus();
uint16_t PortStatusOf(PortKind kind, uint8_t number);
// a x b / c, halves rounded up.
int32_t ScaleDiv(int32_t a, int32_t b, int32_t c);

// The passes (raster_passes.cpp): true when sequence 3 was sent.
bool RasterRowPass();
bool DotMatrixPass();
bool ColourPlanePass();

}  // namespace print
