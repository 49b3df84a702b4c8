// The printer-definition library: records, the macro language of the escape
// sequences, the device and its port status, the output buffer, the byte
// transform and the print of a screen area.
//
// Port status through the BIOS:
//   INT 17h AH=02h DX=port-1 -> AH status: bit 7 not busy, 5 out of paper,
//     4 selected, 3 I/O error, 0 time-out
//   INT 14h AH=03h DX=port-1 -> AH line status: bit 7 time-out, 3 framing,
//     2 parity, 1 overrun
//   INT 21h AX=4400h/4401h get/set device information (bit 7 device, 5 raw)
#include "print/printer_library.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "canvas/palette.h"
#include "platform/graph/graph.h"
#include "print/printer_library_internal.h"

namespace print {

// Prints a screen area on a printer described by one record of a table file, with Prn holding the
// state that the functions here and the raster passes share. PrnInit comes first; PrnOpen then
// loads and checks a record, tests the port, creates the device and sends sequence 0; PrnPrintArea
// picks a pass by the record's kind, and PrnClose sends the closing sequences. Output goes through
// PutByte into a buffer that FlushOutput writes to DOS. Failures are left in Prn.error, where a
// later failure replaces them and success does not clear them.
PrnLibrary Prn;

const DeviceName DeviceNames[9] = {
    {"PRN", kParallel, 1},  {"LPT1", kParallel, 1}, {"LPT2", kParallel, 2},
    {"LPT3", kParallel, 3}, {"AUX", kSerial, 1},    {"COM1", kSerial, 1},
    {"COM2", kSerial, 2},   {"COM3", kSerial, 3},   {"COM4", kSerial, 4}};

namespace {

// Indexed by error code, so the order must match PrnErrorCode. Entries 13 to 17 are also the
// PortStatus answers 1 to 5 with 12 added.
constexpr const char* kErrorTexts[18] = {
    "Printer status OKAY",
    "File/Printer open error",
    "File read error",
    "File/Printer write error",
    "File not found",
    "Supplied value not usable",
    "Out of memory",
    "Printer not open",
    "No device registered",
    "Invalid PDT or record out of range",
    "Invalid device record",
    "Device table not found",
    "No GetPixel function registered",
    "Printer device does not exist",
    "Printer not ready",
    "Printer out of paper",
    "Printer time out error",
    "Serial port I/O error",
};

// The unsigned parameter keeps characters above 7Fh from reaching toupper as negative values, for
// which it is undefined.
char Upper(uint8_t c) { return char(std::toupper(c)); }

// The start of sequence n inside the record, or -1 when its offset points
// outside the record.
int SequenceStart(const uint8_t* record, int n) {
    // The sum is an int, so a large offset word cannot wrap back into the record: offset 351 gives
    // 443, the last byte, and 352 gives 444, which is refused.
    const int at = kSequencesAt + RecordWord(record, kSeqOffset + 2 * n);
    return at < kRecordBytes ? at : -1;
}

// Walks sequence n: each plain byte to plain, each macro text to macro; stops
// at FFh (true) or at the first failure: no FFh inside the record, a macro
// without '>' within nine characters, or a callback's refusal.
template <typename Plain, typename Macro>
bool WalkSequence(const uint8_t* record, int n, Plain plain, Macro macro) {
    int at = SequenceStart(record, n);
    if (at < 0) return false;
    while (at < kRecordBytes) {
        const uint8_t b = record[at++];
        if (b == kSequenceEnd) return true;
        if (b != '<') {
            if (!plain(b)) return false;
            continue;
        }
        int end = at;
        // The scan goes at most one place beyond nine characters, so a '>' right after the ninth
        // is still found. An FFh stops it as well, so a macro cannot swallow the end of its
        // sequence.
        while (end < kRecordBytes && end - at <= kMacroMaxText && record[end] != '>' && record[end] != kSequenceEnd)
            ++end;
        if (end >= kRecordBytes || record[end] != '>' || end - at > kMacroMaxText) return false;
        if (!macro(std::string_view(reinterpret_cast<const char*>(record + at), size_t(end - at)))) return false;
        at = end + 1;
    }
    return false;
}

// Waits ticks of the BIOS count (its low word, allowing for it passing FFFFh).
void WaitTicks(uint16_t ticks) {
    // The unsigned 16-bit difference survives the wrap: from FFF0h to 0005h it is 15h, or 21
    // ticks. This is a busy loop that needs the BIOS count to keep running.
    const uint16_t start = uint16_t(machine::BiosTicks());
    while (uint16_t(machine::BiosTicks() - start) < ticks) {}
}

// PortStatus with the one wait and second request for a busy printer; a
// non-zero answer becomes the error code answer + 12.
bool PortReady() {
    // Only answer 2, not ready, earns the wait; the others are reported at once. When the port is
    // ready, Prn.error keeps whatever it held before.
    uint16_t answer = PortStatus();
    if (answer == 2) {
        WaitTicks(Prn.waitTicks);
        answer = PortStatus();
    }
    if (answer != 0) Prn.error = uint16_t(answer + 12);
    return answer == 0;
}

// Takes bits from the lowest up and pushes them in from the right, so 13h becomes C8h.
uint8_t ReverseBits(uint8_t b) {
    uint8_t r = 0;
    for (int i = 0; i < 8; ++i) r = uint8_t(r << 1 | (b >> i & 1));
    return r;
}

// The sign is not counted in minDigits: -7 with three digits gives -007. Negating in 64 bits keeps
// the lowest int32_t value from overflowing.
void PutDecimal(int32_t value, int minDigits) {
    std::string digits = std::to_string(value < 0 ? -int64_t(value) : int64_t(value));
    if (int(digits.size()) < minDigits) digits.insert(0, size_t(minDigits) - digits.size(), '0');
    if (value < 0) PutByte('-');
    for (char c : digits) PutByte(uint8_t(c));
}

// The nearest of colours 0..15 on screen for every colour index.
void MapColoursAbove15() {
    canvas::Palette dac;
    canvas::ReadDacPalette(dac);
    for (int c = 0; c < 256; ++c) {
        if (c < 16) {
            Prn.nearest[c] = uint8_t(c);
            continue;
        }
        // Squared distance over red, green and blue. The strict comparison below keeps the lowest
        // index when two colours are equally near.
        int best = 0, bestDistance = 1 << 30;
        for (int k = 0; k < 16; ++k) {
            const int dr = dac.entry[c].red - dac.entry[k].red;
            const int dg = dac.entry[c].green - dac.entry[k].green;
            const int db = dac.entry[c].blue - dac.entry[k].blue;
            const int d = dr * dr + dg * dg + db * db;
            if (d < bestDistance) bestDistance = d, best = k;
        }
        Prn.nearest[c] = uint8_t(best);
    }
}

}  // namespace

// A file name comes back as kNoPort, which PortStatusOf reports as ready, so printing to a file
// passes the same checks as a printer. "lpt2" matches LPT2, but "LPT1:" has five characters and
// counts as a file name.
DeviceName LookUpDevice(std::string_view name) {
    if (name.size() < 5) {
        std::string upper;
        for (char c : name) upper += Upper(uint8_t(c));
        for (const DeviceName& d : DeviceNames)
            if (upper == d.name) return d;
    }
    return DeviceName{"", kNoPort, 0};
}

// The 64-bit product cannot overflow. For 3 x 1500 / 1000 the quotient is 4 and the remainder 500;
// 2 x 500 + 1 exceeds 1000, so the result is 5. A zero divisor gives 0.
int32_t ScaleDiv(int32_t a, int32_t b, int32_t c) {
    if (c == 0) return 0;
    const int64_t p = int64_t(a) * b;
    int64_t q = p / c;
    const int64_t r = p % c;
    if (2 * r + 1 > c) ++q;
    return int32_t(q);
}

void PrnInit(PixelReader reader, const uint8_t* shadeB, const uint8_t* shadeA, std::string_view tableFile) {
    // The reset must come first, since it also wipes the reader, the shade tables and the file
    // name stored below. A null shade table leaves its copy all zero.
    Prn = PrnLibrary{};
    Prn.reader = reader;
    if (shadeB) std::memcpy(Prn.shadeB, shadeB, 128);
    if (shadeA) std::memcpy(Prn.shadeA, shadeA, 128);
    Prn.tableFile = std::string(tableFile);
    PrnSetShading(0);
    for (int c = 0; c < 16; ++c) Prn.colourMap[c] = uint16_t(c);
}

void PrnSetTableFile(std::string_view name) { Prn.tableFile = std::string(name); }

bool AcceptRecord(const uint8_t* bytes) {
    // Cleared before the checks, so that after a refusal PrnPrintArea cannot print with the
    // earlier record.
    Prn.recordLoaded = false;
    const uint8_t* r = bytes;
    const uint8_t bitsPerByte = r[kBitsPerByte], bandHeight = r[kBandHeight], columnBits = r[kColumnBits];
    // These limits protect later arithmetic: bitsPerByte is a divisor and sets the first bit of
    // DotPacker, bandHeight is the step of the dot-matrix loop, and columnBits below bandHeight
    // would make padBytes negative.
    bool ok = NameCheck(r) == r[kCheck] && bitsPerByte >= 1 && bitsPerByte <= 8 && bandHeight >= 1 &&
              columnBits >= bandHeight;
    // Every sequence must end inside the record with well-formed macros, so
    // that no run can read past its 444 bytes.
    for (int n = 0; ok && n < kSequenceCount; ++n)
        ok = WalkSequence(r, n, [](uint8_t) { return true; }, [](std::string_view) { return true; });
    if (!ok) {
        Prn.error = kPrnBadRecord;
        return false;
    }
    std::memcpy(Prn.record, bytes, kRecordBytes);
    Prn.hres = RecordWord(r, kHres);
    Prn.vres = RecordWord(r, kVres);
    // Both counts round up to whole bytes. With 8 bits per byte, a band of 8 and 16 column bits,
    // bytesPerColumn is 7 / 8 + 1 = 1 and padBytes is 15 / 8 + 1 - 1 = 1.
    Prn.bytesPerColumn = uint8_t((bandHeight - 1) / bitsPerByte + 1);
    Prn.padBytes = uint8_t((columnBits - 1) / bitsPerByte + 1 - Prn.bytesPerColumn);
    Prn.planes = (r[kKind] == 'C' || r[kKind] == 'c') ? 4 : 1;
    Prn.transform = r[kReverseBits] || r[kShiftLeft] || r[kOrMask] || r[kAddValue] || r[kDoubleByte];
    Prn.recordLoaded = true;
    return true;
}

bool LoadPrinterRecord(int16_t record) {
    Prn.recordLoaded = false;
    machine::DosHandle h = 0;
    if (machine::DosOpen(Prn.tableFile, machine::kOpenRead, h) != 0) {
        Prn.error = kPrnNoTable;
        return false;
    }
    uint8_t bytes[kRecordBytes];
    bool ok = false;
    // Record 3 starts at 2 x 444 = 888. A number below 1 is refused before any seek is made.
    const int32_t at = (int32_t(record) - 1) * kRecordBytes;
    uint32_t position = 0;
    uint16_t done = 0;
    if (record < 1 || machine::DosSeek(h, at, machine::kSeekStart, position) != 0 || position != uint32_t(at)) {
        Prn.error = kPrnBadRecordNumber;
    } else if (machine::DosRead(h, bytes, kRecordBytes, done) != 0 || done < kRecordBytes) {
        Prn.error = kPrnReadError;
    } else {
        ok = AcceptRecord(bytes);
    }
    // Reached on success and on failure alike once the open has worked, so the handle is not left
    // open.
    machine::DosClose(h);
    return ok;
}

uint16_t PortStatus() { return PortStatusOf(Prn.portKind, Prn.portNumber); }

uint16_t PortStatusOf(PortKind kind, uint8_t number) {
    if (kind == kNoPort) return 0;
    machine::Registers regs;
    regs.dx = uint16_t(number - 1);
    if (kind == kParallel) {
        regs.ah = 0x02;  // printer status
        machine::Intr(0x17, regs);
        // The order of the tests decides when several bits are set. No meaningful bit at all means
        // no printer; paper out wins over the rest, so B0h gives 3; 88h is not busy but with an
        // I/O error and gives 4; 90h gives 0. What remains is busy and gives 2.
        const uint8_t s = regs.ah;
        if ((s & 0xF9) == 0) return 1;
        if (s & 0x20) return 3;
        if ((s & 0x80) && (s & 0x08)) return 4;
        if (s & 0x80) return 0;
        return 2;
    }
    regs.ah = 0x03;  // line status
    machine::Intr(0x14, regs);
    const uint8_t s = regs.ah;
    if (s & 0x80) return 4;
    if (s & 0x0E) return 5;
    return 0;
}

void FlushOutput() {
    if (Prn.fill == 0) return;
    // The answer is not used here: a port problem is recorded in Prn.error and the write is still
    // tried. A failed or short write then replaces that code with the write error.
    PortReady();
    uint16_t done = 0;
    if (machine::DosWrite(Prn.handle, Prn.buffer, Prn.fill, done) != 0 || done < Prn.fill) Prn.error = kPrnWriteError;
    // Emptied even after a failed write, because PutByte relies on a free place in the buffer. The
    // unwritten bytes are dropped, not tried again.
    Prn.fill = 0;
}

void PutByte(uint8_t b) {
    // On entry fill is below 256; flushing as soon as it reaches 256 keeps the next index inside
    // the buffer.
    Prn.buffer[Prn.fill++] = b;
    if (Prn.fill == kOutputBufferBytes) FlushOutput();
}

void PutGraphicsByte(uint8_t b) {
    const uint8_t* r = Prn.record;
    if (Prn.transform) {
        // The order of the steps matters. With shift 2, reversal, add 3Fh and OR 80h, the byte 01h
        // becomes 04h, 20h, 5Fh and then DFh. The addition wraps at 256, and the doubling compares
        // the finished byte.
        b = r[kShiftLeft] >= 8 ? 0 : uint8_t(b << r[kShiftLeft]);
        if (r[kReverseBits]) b = ReverseBits(b);
        b = uint8_t(b + r[kAddValue]);
        b |= r[kOrMask];
        if (r[kDoubleByte] != 0 && r[kDoubleByte] == b) PutByte(b);
    }
    PutByte(b);
}

bool ExpandMacro(std::string_view text) {
    if (text.empty()) {
        Prn.error = kPrnBadValue;
        return false;
    }
    // The first character picks the value and the second its format; without a second the value
    // goes out in plain decimal. With W = 80, "W" sends 80, "W4" sends 0080 and "WL" sends the
    // bytes 50h 00h.
    const char key = Upper(uint8_t(text[0]));
    const uint8_t* r = Prn.record;
    if (key == '$') {
        int32_t m = 0;
        int16_t code = 0;
        machine::Val(text.substr(1), m, code);
        if (text.size() < 2 || code != 0 || m < 0 || m >= kSequenceCount) {
            Prn.error = kPrnBadValue;
            return false;
        }
        // "$3" sends sequence 3 in place of the macro. RunSequence refuses one that is already
        // running, which bounds the nesting.
        return RunSequence(int(m));
    }
    int32_t value = 0;
    switch (key) {
    case 'B': value = Prn.planes; break;
    case 'C': {
        // Needs an accepted record, whose bytes per column are at least 1; before that the divisor
        // would be 0. For bands with three bytes a column, W = 2880 gives 960 columns.
        value = Prn.W / (Prn.bytesPerColumn + Prn.padBytes);
        const uint8_t kind = r[kKind];
        if (kind == 'P' || kind == 'F') value *= 8;
        else if (kind == 'H') value *= r[kBandHeight];
        break;
    }
    case 'H': case 'M': case 'R': value = Prn.hres; break;
    case 'I': value = Prn.I; break;
    case 'N': value = Prn.S * r[kBandHeight]; break;
    case 'P': value = std::min<int32_t>(r[kBandHeight], Prn.S - Prn.I + 1); break;
    case 'S': value = Prn.S; break;
    case 'U': case 'V': value = Prn.vres; break;
    case 'W': value = Prn.W; break;
    case 'X': value = Prn.X; break;
    case 'Y': value = Prn.Y; break;
    default: value = text.size() > 1 ? uint8_t(text[1]) : 0; break;
    }
    const char format = text.size() > 1 ? Upper(uint8_t(text[1])) : '0';
    switch (format) {
    case '0': case 'A': PutDecimal(value, 1); return true;
    case '1': case '2': case '3': case '4': case '5': PutDecimal(value, format - '0'); return true;
    case 'B':
        // Leaves the switch for the error below, since one byte cannot hold the value.
        if (value < 0 || value > 255) break;
        PutByte(uint8_t(value));
        return true;
    // This is how a sequence sends a literal '<', which WalkSequence otherwise takes as the start
    // of a macro: "<<C>" has the key '<' and sends it.
    case 'C': PutByte(uint8_t(key)); return true;
    // H sends the high byte first and L the low byte first; both send only the low 16 bits of the
    // value.
    case 'H': PutByte(uint8_t(value >> 8)); PutByte(uint8_t(value)); return true;
    case 'L': PutByte(uint8_t(value)); PutByte(uint8_t(value >> 8)); return true;
    default: break;
    }
    Prn.error = kPrnBadValue;
    return false;
}

bool RunSequence(int n) {
    // A sequence that runs itself again, directly or through others, would
    // never end.
    if (n < 0 || n >= kSequenceCount || (Prn.running >> n & 1)) {
        Prn.error = kPrnBadValue;
        return false;
    }
    Prn.running = uint16_t(Prn.running | 1u << n);
    const bool ok = WalkSequence(
        Prn.record, n, [](uint8_t b) { PutByte(b); return true; },
        [](std::string_view text) { return ExpandMacro(text); });
    // Cleared after failure too; a bit left set would make this sequence refused from then on.
    // Bytes sent before a bad macro stay in the buffer.
    Prn.running = uint16_t(Prn.running & ~(1u << n));
    if (!ok && Prn.error == 0) Prn.error = kPrnBadValue;
    return ok;
}

void PrnOpen(std::string_view device, int16_t record) {
    const DeviceName d = LookUpDevice(device);
    // Stored before PortReady, which reads the port from Prn. Nothing is returned, so a caller
    // learns of failure through PrnError or PrnIsOpen.
    Prn.portKind = d.kind;
    Prn.portNumber = d.port;
    if (!LoadPrinterRecord(record)) return;
    if (!PortReady()) return;
    if (machine::DosCreate(device, Prn.handle) != 0) {
        Prn.error = kPrnOpenError;
        return;
    }
    machine::Registers regs;
    regs.ax = 0x4400;  // get device information
    regs.bx = Prn.handle;
    machine::Intr(0x21, regs);
    // Bit 7 is set for a character device, not a disk file. Raw mode stops DOS from acting on
    // control bytes such as 1Ah, which graphics data can contain.
    if (!(regs.flags & machine::kCarryFlag) && (regs.dx & 0x80)) {
        regs.ax = 0x4401;  // set device information: a device, raw
        regs.bx = Prn.handle;
        regs.dx = 0x00A0;
        machine::Intr(0x21, regs);
    }
    // Set before sequence 0 runs, so that PrnClose can still release the handle if that sequence
    // fails.
    Prn.printerOpen = true;
    Prn.fill = 0;
    RunSequence(0);
}

void PrnSetAbortCheck(AbortCheck check) { Prn.abortCheck = check; }

void PrnSetResolution(uint16_t horizontal, uint16_t vertical) {
    if (!Prn.printerOpen) {
        Prn.error = kPrnNotOpen;
        return;
    }
    // Replaces the values from the record before sequence 9 runs, so its macros print the new
    // ones. Advance also uses vres to work out the feed per band.
    Prn.hres = horizontal;
    Prn.vres = vertical;
    RunSequence(9);
}

uint16_t PrnError() { return Prn.error; }
bool PrnIsOpen() { return Prn.printerOpen; }
// Worth calling before a new print: a code of 12 or more still standing makes EndBand fail the
// pass.
void PrnClearError() { Prn.error = 0; }

std::string PrnErrorText() { return PrnErrorText(Prn.error); }
std::string PrnErrorText(uint16_t code) { return code < 18 ? kErrorTexts[code] : "Unknown printer error"; }

std::string PortStateText(std::string_view device) {
    const DeviceName d = LookUpDevice(device);
    // Asks the port of the named device directly and leaves Prn alone, so it also works with no
    // printer open.
    const uint16_t answer = PortStatusOf(d.kind, d.port);
    return PrnErrorText(answer != 0 ? answer + 12 : kPrnWriteError);
}

void PrnSetScale(int32_t horizontal, int32_t vertical) {
    // The lower limit keeps the scales from being zero, as the passes divide by them to get from
    // dots back to pixels.
    Prn.hscale = uint16_t(std::clamp<int32_t>(horizontal, 100, 10000));
    Prn.vscale = uint16_t(std::clamp<int32_t>(vertical, 100, 10000));
}

void PrnSetShading(int16_t mode) {
    switch (mode) {
    case 0:
    case 1:
        // The two comparisons agree for colour 0 only in mode 1, and for the other colours only in
        // mode 0; agreement gives solid FFh rows.
        for (int c = 0; c < 16; ++c)
            std::memset(Prn.shade[c], (c == 0) == (mode == 1) ? 0xFF : 0x00, 8);
        break;
    case 2: std::memcpy(Prn.shade, Prn.shadeA, 128); break;
    case 3: break;
    case 4: std::memcpy(Prn.shade, Prn.shadeB, 128); break;
    default: Prn.error = kPrnBadValue; break;
    }
}

void PrnPrintArea(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    if (!Prn.recordLoaded) { Prn.error = kPrnNoDevice; return; }
    if (!Prn.printerOpen) { Prn.error = kPrnNotOpen; return; }
    // The corners are inclusive, yet an area one pixel wide or high is refused.
    if (x2 <= x1 || y2 <= y1) { Prn.error = kPrnBadValue; return; }
    Prn.x1 = x1; Prn.y1 = y1; Prn.x2 = x2; Prn.y2 = y2;
    // The window in dots: at scale 1500, pixel 639 becomes 958.5, rounded up to 959.
    Prn.dx1 = ScaleDiv(x1, Prn.hscale, 1000);
    Prn.dx2 = ScaleDiv(x2, Prn.hscale, 1000);
    Prn.dy1 = ScaleDiv(y1, Prn.vscale, 1000);
    Prn.dy2 = ScaleDiv(y2, Prn.vscale, 1000);
    if (!Prn.reader) { Prn.error = kPrnNoPixelReader; return; }
    Prn.X = Prn.Y = 0;  // each print starts at the top of its macro values
    // Done for each print, since the palette may have changed since the last one.
    MapColoursAbove15();
    const uint8_t kind = Prn.record[kKind];
    // The pass's result is dropped; errors stay in Prn.error. The test for 0 is needed because
    // strchr also matches the string's closing 0 byte.
    if (kind == 'C' || kind == 'c') ColourPlanePass();
    else if (std::strchr("FHPfhp", kind) && kind != 0) RasterRowPass();
    else DotMatrixPass();
}

void PrnPrintScreen() {
    graph::ViewPortType saved;
    graph::GetViewSettings(saved);
    // The graphics library's GetPixel counts from the viewport's corner, so the viewport must
    // start at 0, 0 for the area's coordinates to be screen coordinates.
    graph::SetViewPort(0, 0, graph::GetMaxX(), graph::GetMaxY(), true);
    PrnPrintArea(0, 0, graph::GetMaxX(), graph::GetMaxY());
    graph::SetViewPort(saved.x1, saved.y1, saved.x2, saved.y2, saved.clip);
}

bool PrnClose(bool eject) {
    if (!Prn.printerOpen) {
        Prn.error = kPrnNotOpen;
        return false;
    }
    if (eject) RunSequence(6);
    // The sequences only fill the buffer, so the flush has to follow them and come before the
    // handle is closed. The result covers sequence 1 alone; a failed eject or flush shows in
    // Prn.error.
    const bool ok = RunSequence(1);
    FlushOutput();
    Prn.printerOpen = false;
    machine::DosClose(Prn.handle);
    return ok;
}

}  // namespace print
