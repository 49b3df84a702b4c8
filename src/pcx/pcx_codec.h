// PCX pictures between DOS files and the screen: version 5, run-length
// encoded, with the 256-colour palette trailer. Callers test the returned
// status for zero and show their own messages; the codec writes none.
#pragma once

#include <cstdint>
#include <string_view>

namespace pcx {

// Status codes (0 is success).
constexpr int16_t kPcxOk = 0;
constexpr int16_t kPcxOpenFailed = -1;      // cannot open (read) or create (write)
constexpr int16_t kPcxBufferTooSmall = -2;  // buffer 1..2047, or the trailer does not fit
constexpr int16_t kPcxReadError = -3;       // read error, or fewer bytes than needed
constexpr int16_t kPcxWriteError = -4;      // write error or short write while saving
constexpr int16_t kPcxNotPcx = -5;          // first byte is not 0Ah
constexpr int16_t kPcxBadMode = -6;         // no valid display mode selected
constexpr int16_t kPcxWrongVideoMode = -7;  // the screen is not in the mode's BIOS mode
constexpr int16_t kPcxBadPalette = -9;      // trailer marker not 0Ch/0Ah, or no palette kind
constexpr int16_t kPcxNotVersion5 = -10;    // 256 colours asked of a file that is not version 5
constexpr int16_t kPcxNoRecord = -999;      // no table record for the index

constexpr int16_t kPcxModeCount = 22;
constexpr int16_t kPcxVga256 = 8;           // "VGA 320x200x256", the program's mode
constexpr uint16_t kPcxBuiltInSize = 2048;  // built-in buffer, plus 10 spare bytes
constexpr uint16_t kPcxSpare = 10;
constexpr uint16_t kPcxTrailerSize = 769;   // marker + 256 x (red, green, blue)

// Palette kinds of the display modes.
enum PcxPaletteKind : uint16_t {
    kPaletteMono = 0, kPaletteCga4 = 1, kPaletteCga2 = 2, kPaletteEga16 = 3,
    kPaletteVga16 = 4, kPaletteVga256 = 5
};

// The 128-byte file header; read and written field by field (words low byte first).
constexpr int32_t kPcxHeaderBytes = 128;
struct PcxHeader {
    uint8_t manufacturer;     // 0Ah
    uint8_t version;          // 5
    uint8_t encoding;         // 1, run-length
    uint8_t bitsPerPixel;     // per plane
    uint16_t xMin, yMin, xMax, yMax;
    uint16_t hRes, vRes;
    uint8_t palette16[48];
    uint8_t reserved;
    uint8_t planes;
    uint16_t bytesPerLine;
    uint16_t paletteInfo;
    uint8_t filler[58];
};
// The header from the first kPcxHeaderBytes bytes of a file, and back.
PcxHeader DecodePcxHeader(const uint8_t* bytes);
void EncodePcxHeader(const PcxHeader& header, uint8_t* bytes);

struct DisplayMode;
using PcxReader = int16_t (*)(const DisplayMode& mode, int16_t x, int16_t y, int16_t page);
using PcxWriter = int16_t (*)(const DisplayMode& mode, int16_t x1, int16_t y1, int16_t x2,
                              int16_t y2, int16_t page);

// One entry of the display-mode table.
struct DisplayMode {
    uint8_t index;
    uint8_t name[21];         // length byte + 20 characters; filled only in copies handed out
    uint8_t biosMode;
    uint8_t bits;             // bits per pixel per plane
    uint16_t width, height;
    uint8_t planes;
    uint8_t pages;
    uint16_t segment;
    uint16_t pageSize;
    uint16_t paletteKind;
    PcxReader reader;         // filled on first use; null where this program has none
    PcxWriter writer;
    uint8_t zero[16];
};

// The 768 bytes of red, green, blue the codec exchanges with the DAC (0..63).
using PackedPalette = uint8_t[768];

// Sets the module's start values and fills the mode table.
void InitPcx();

// size >= 2048: use buffer from now on (size - 10 bytes a read); 0: back to the
// built-in buffer; 1..2047: -2 and nothing changes.
int16_t PcxSetWorkBuffer(void* buffer, uint16_t size);
// 0..21 selects the mode and gives 0; anything else -6 and nothing changes.
int16_t PcxSetMode(int16_t index);
// The selected index, or -6 when none is selected.
int16_t PcxGetMode();
// A copy of the table record with its name filled in (blank-padded to 20);
// false for an index outside the table.
bool PcxGetModeRecord(int16_t index, DisplayMode& record);

// Reads the file's palette in the form of mode index's palette kind: for kind 5
// 768 DAC values, for kinds 1 to 4 the header palette converted (2, 1, 17 or
// 48 bytes). palette must hold 768 bytes.
int16_t PcxReadPalette(int16_t modeIndex, std::string_view name, uint8_t* palette);
// Loads a palette of the selected mode's kind into the display hardware.
int16_t PcxSetPalette(const uint8_t* palette);
// Decodes the file onto the screen with its top-left corner at (x, y); what
// falls outside the screen is cut.
int16_t PcxDisplayFile(std::string_view name, int16_t x, int16_t y, int16_t page);
// Writes the screen rectangle (x1, y1)-(x2, y2), inclusive, with the DAC's
// palette. The file appears under name only once it is complete; on failure
// a file that was there before stays as it was.
int16_t PcxSaveFile(std::string_view name, int16_t x1, int16_t y1, int16_t x2, int16_t y2,
                    int16_t page);

// The same three operations on a whole file held in memory, for the
// converter, the benchmarks and the fuzz target: the file entries above are
// these with the DOS calls around them, and give the same statuses and pixels.
// Decodes size bytes of a PCX file onto the screen at (x, y).
int16_t PcxDisplayBytes(const uint8_t* file, uint32_t size, int16_t x, int16_t y, int16_t page);
// The file's palette, as PcxReadPalette reads it.
int16_t PcxReadPaletteBytes(int16_t modeIndex, const uint8_t* file, uint32_t size, uint8_t* palette);
// Encodes the rectangle as PcxSaveFile writes it (header, pixels, trailer)
// into out; size is the length written. -2 when capacity is too small; the
// largest file, a full screen of single values of C0h and above, is
// kPcxLargestFile bytes.
constexpr uint32_t kPcxLargestFile = uint32_t(kPcxHeaderBytes) + 2 * 320 * 200 + kPcxTrailerSize;
int16_t PcxSaveBytes(uint8_t* out, uint32_t capacity, uint32_t& size, int16_t x1, int16_t y1,
                     int16_t x2, int16_t y2, int16_t page);

// Header palette conversions of kinds 1 to 4 (file bytes <-> hardware values);
// the result sizes are 2, 1, 17 and 48 bytes. Other kinds give -9.
// Start-up: removes what saves cut short by a kill left in the current
// folder (their temporaries); one still being written by another copy of the
// program is in use and stays.
void PcxRemoveLeftTemporaries();
int16_t PcxHeaderToHardware(uint16_t kind, const uint8_t header[48], uint8_t* hardware);
int16_t PcxHardwareToHeader(uint16_t kind, const uint8_t* hardware, uint8_t header[48]);

}  // namespace pcx
