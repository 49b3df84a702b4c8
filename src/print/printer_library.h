// The printer-definition library: a record of PRINTER.DAT describes the
// printer (its escape sequences in a small macro language, the raster pass
// to use, a byte transform); the library opens the device, checks the port
// through the BIOS, buffers the output and prints a screen area through the
// record's pass (raster rows, dot-matrix bands or colour planes).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace print {

// Error codes; PrnErrorText gives their texts.
enum PrnErrorCode : uint16_t {
    kPrnOkay = 0,
    kPrnOpenError = 1,
    kPrnReadError = 2,
    kPrnWriteError = 3,
    kPrnFileNotFound = 4,
    kPrnBadValue = 5,
    kPrnOutOfMemory = 6,
    kPrnNotOpen = 7,
    kPrnNoDevice = 8,
    kPrnBadRecordNumber = 9,
    kPrnBadRecord = 10,
    kPrnNoTable = 11,
    kPrnNoPixelReader = 12,
    kPrnNoPrinter = 13,
    kPrnNotReady = 14,
    kPrnPaperOut = 15,
    kPrnTimeOut = 16,
    kPrnSerialError = 17,
};

// The colour index of a screen pixel (the graphics library's GetPixel).
using PixelReader = uint16_t (*)(int16_t x, int16_t y);
// Asked after each band or row with (I, S); non-zero stops the print.
using AbortCheck = int16_t (*)(int16_t current, int16_t count);

// Port kinds of DeviceNames.
enum PortKind : uint8_t { kNoPort = 0, kParallel = 1, kSerial = 2 };
struct DeviceName {
    const char* name;
    PortKind kind;
    uint8_t port;
};
// The names that stand for a printer port (compared in upper case).
extern const DeviceName DeviceNames[9];
// The kind and port of a device or file name: kNoPort for five or more
// characters or a name not in DeviceNames.
DeviceName LookUpDevice(std::string_view name);

// Once at start-up: the pixel reader, copies of the two 128-byte shade tables,
// the table file name; shading mode 0, scales 1000, X and Y 0, error 0, no
// record, printer closed, colour map 0..15 onto itself.
void PrnInit(PixelReader reader, const uint8_t* shadeB, const uint8_t* shadeA, std::string_view tableFile);
void PrnSetTableFile(std::string_view name);
// Loads record n of the table file, checks the port, creates the device and
// sends sequence 0. Failures set the error code.
void PrnOpen(std::string_view device, int16_t record);
void PrnSetAbortCheck(AbortCheck check);
// Stores the resolution and sends sequence 9.
void PrnSetResolution(uint16_t horizontal, uint16_t vertical);
uint16_t PrnError();
// The device is open (PrnOpen got as far as sequence 0, until PrnClose).
bool PrnIsOpen();
void PrnClearError();
std::string PrnErrorText();
std::string PrnErrorText(uint16_t code);
// Why a device took nothing, in the table's words: its port's state, or a
// write error when the port is ready (its output could not be written).
std::string PortStateText(std::string_view device);
// Thousandths of a dot per pixel, each kept within 100..10000.
void PrnSetScale(int32_t horizontal, int32_t vertical);
// 0 colour 0 blank, others solid; 1 the opposite; 2 ShadeTableA; 3 unchanged;
// 4 ShadeTableB.
void PrnSetShading(int16_t mode);
void PrnPrintArea(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
// The whole screen, with the viewport set to it for the print.
void PrnPrintScreen();
// Sequence 6 when eject, sequence 1, the buffer out, the device closed; true
// when sequence 1 ran.
bool PrnClose(bool eject);

}  // namespace print
