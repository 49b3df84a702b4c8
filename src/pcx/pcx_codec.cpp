// PCX codec: module state, the display-mode table, palettes, and reading and
// writing files by DOS handle. Only the 256-colour mode (table entry 8) has a
// reader and a writer; the other entries describe their geometry and palette
// so that the table stays whole, and displaying or saving in them gives -6.
#include "pcx/pcx_codec.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "pcx/pcx_mode8.h"
#include "platform/machine/machine.h"
#include "platform/machine/wrap16.h"

namespace pcx {

namespace {

constexpr int16_t kHerculesIndex = 9;  // no BIOS mode: the mode check skips it

struct ModeEntry {
    const char* name;
    uint8_t biosMode, bits;
    uint16_t width, height;
    uint8_t planes, pages;
    uint16_t segment, pageSize, paletteKind;
};

constexpr ModeEntry kModes[kPcxModeCount] = {
    {"CGA 320x200x4       ", 0x04, 2, 320, 200, 1, 1, 0xB800, 0, kPaletteCga4},
    {"CGA 640x200x2       ", 0x06, 1, 640, 200, 1, 1, 0xB800, 0, kPaletteCga2},
    {"EGA 320x200x16      ", 0x0D, 1, 320, 200, 4, 8, 0xA000, 0x2000, kPaletteEga16},
    {"EGA 640x200x16      ", 0x0E, 1, 640, 200, 4, 4, 0xA000, 0x4000, kPaletteEga16},
    {"EGA 640x350x2       ", 0x0F, 1, 640, 350, 1, 2, 0xA000, 0x8000, kPaletteMono},
    {"EGA 640x350x16      ", 0x10, 1, 640, 350, 4, 2, 0xA000, 0x8000, kPaletteEga16},
    {"VGA 640x480x2       ", 0x11, 1, 640, 480, 1, 1, 0xA000, 0, kPaletteMono},
    {"VGA 640x480x16      ", 0x12, 1, 640, 480, 4, 1, 0xA000, 0, kPaletteVga16},
    {"VGA 320x200x256     ", 0x13, 8, 320, 200, 1, 1, 0xA000, 0, kPaletteVga256},
    {"Hercules 720x348x2  ", 0x00, 1, 720, 348, 1, 2, 0xB000, 0x8000, kPaletteMono},
    {"Tseng 800x600x16    ", 0x29, 1, 800, 600, 4, 1, 0xA000, 0, kPaletteVga16},
    {"Tseng 640x350x256   ", 0x2D, 8, 640, 350, 1, 1, 0xA000, 0, kPaletteVga256},
    {"Tseng 640x480x256   ", 0x2E, 8, 640, 480, 1, 1, 0xA000, 0, kPaletteVga256},
    {"Tseng 800x600x256   ", 0x30, 8, 800, 600, 1, 1, 0xA000, 0, kPaletteVga256},
    {"Paradise 800x600x16 ", 0x58, 1, 800, 600, 4, 1, 0xA000, 0, kPaletteVga16},
    {"Paradise 800x600x2  ", 0x59, 1, 800, 600, 1, 1, 0xA000, 0, kPaletteMono},
    {"Paradise 640x400x256", 0x5E, 8, 640, 400, 1, 1, 0xA000, 0, kPaletteVga256},
    {"Paradise 640x480x256", 0x5F, 8, 640, 480, 1, 1, 0xA000, 0, kPaletteVga256},
    {"Video7 800x600x16   ", 0x16, 1, 800, 600, 4, 1, 0xA000, 0, kPaletteVga16},
    {"Video7 640x400x256  ", 0x1A, 8, 640, 400, 1, 1, 0xA000, 0, kPaletteVga256},
    {"Video7 640x480x256  ", 0x1B, 8, 640, 480, 1, 1, 0xA000, 0, kPaletteVga256},
    {"Video7 800x600x256  ", 0x1D, 8, 800, 600, 1, 1, 0xA000, 0, kPaletteVga256},
};

struct PcxState {
    int16_t selectedMode;
    int16_t modeCheck;
    int16_t fileHandle;
    uint8_t* workBuffer;       // null: the built-in buffer
    uint16_t readLength;
    uint32_t bufferFilePos;
    uint16_t bufferValid;      // bytes the last read put into the buffer
    bool readersInstalled;
    bool writersInstalled;
    uint16_t tempSerial;       // for names of files being saved
    // The in-memory entries: the whole file to read, or the memory to write
    // into; null while the codec works on a DOS file.
    const uint8_t* memoryIn;
    uint32_t memoryInSize;
    uint8_t* memoryOut;
    uint32_t memoryOutCapacity;
    uint32_t memoryOutSize;
    DisplayMode table[kPcxModeCount];
};

// What InitPcx sets: no mode selected, the built-in buffer, the mode table
// filled from kModes. Constant, so the module starts in it with no constructor.
constexpr PcxState StartState() {
    PcxState s{};
    s.selectedMode = -1;
    s.modeCheck = 1;
    s.fileHandle = -1;
    s.workBuffer = nullptr;
    s.readLength = kPcxBuiltInSize;
    s.bufferFilePos = 0;
    s.bufferValid = 0;
    s.readersInstalled = false;
    s.writersInstalled = false;
    s.tempSerial = 0;
    s.memoryIn = nullptr;
    s.memoryInSize = 0;
    s.memoryOut = nullptr;
    s.memoryOutCapacity = 0;
    s.memoryOutSize = 0;
    for (int i = 0; i < kPcxModeCount; ++i) {
        const ModeEntry& e = kModes[i];
        DisplayMode& m = s.table[i];
        m = DisplayMode{};
        m.index = uint8_t(i);
        m.biosMode = e.biosMode;
        m.bits = e.bits;
        m.width = e.width;
        m.height = e.height;
        m.planes = e.planes;
        m.pages = e.pages;
        m.segment = e.segment;
        m.pageSize = e.pageSize;
        m.paletteKind = e.paletteKind;
    }
    return s;
}

constinit PcxState state = StartState();
uint8_t builtInBuffer[kPcxBuiltInSize + kPcxSpare];

uint8_t* Buffer() { return state.workBuffer ? state.workBuffer : builtInBuffer; }

const DisplayMode* Record(int16_t index) {
    if (index < 0 || index >= kPcxModeCount) return nullptr;
    return &state.table[index];
}

bool ValidIndex(int16_t index) { return index >= 0 && index < kPcxModeCount; }

// The selected mode, or a status: -6 without one, -999 without its record,
// -7 when the screen is in another BIOS mode.
int16_t CheckMode(const DisplayMode*& mode) {
    if (!ValidIndex(state.selectedMode)) return kPcxBadMode;
    mode = Record(state.selectedMode);
    if (!mode) return kPcxNoRecord;
    if (state.modeCheck == 1 && state.selectedMode != kHerculesIndex) {
        machine::Registers r;
        r.ah = 0x0F;
        machine::Intr(0x10, r);
        if (r.al != mode->biosMode) return kPcxWrongVideoMode;
    }
    return kPcxOk;
}

uint16_t Handle() { return uint16_t(state.fileHandle); }

}  // namespace

// ------------------------------------------------------------ the header

namespace {

uint16_t Word(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

void PutWord(uint8_t* p, uint16_t w) {
    p[0] = uint8_t(w);
    p[1] = uint8_t(w >> 8);
}

}  // namespace

PcxHeader DecodePcxHeader(const uint8_t* b) {
    PcxHeader h{};
    h.manufacturer = b[0];
    h.version = b[1];
    h.encoding = b[2];
    h.bitsPerPixel = b[3];
    h.xMin = Word(b + 4);
    h.yMin = Word(b + 6);
    h.xMax = Word(b + 8);
    h.yMax = Word(b + 10);
    h.hRes = Word(b + 12);
    h.vRes = Word(b + 14);
    std::memcpy(h.palette16, b + 16, sizeof h.palette16);
    h.reserved = b[64];
    h.planes = b[65];
    h.bytesPerLine = Word(b + 66);
    h.paletteInfo = Word(b + 68);
    std::memcpy(h.filler, b + 70, sizeof h.filler);
    return h;
}

void EncodePcxHeader(const PcxHeader& h, uint8_t* b) {
    b[0] = h.manufacturer;
    b[1] = h.version;
    b[2] = h.encoding;
    b[3] = h.bitsPerPixel;
    PutWord(b + 4, h.xMin);
    PutWord(b + 6, h.yMin);
    PutWord(b + 8, h.xMax);
    PutWord(b + 10, h.yMax);
    PutWord(b + 12, h.hRes);
    PutWord(b + 14, h.vRes);
    std::memcpy(b + 16, h.palette16, sizeof h.palette16);
    b[64] = h.reserved;
    b[65] = h.planes;
    PutWord(b + 66, h.bytesPerLine);
    PutWord(b + 68, h.paletteInfo);
    std::memcpy(b + 70, h.filler, sizeof h.filler);
}

namespace {

// ------------------------------------------------------------ mode 8 reader

// A file held in memory is decoded in one pass: it is all there.
int16_t ReadMode8FromMemory(int16_t x, int16_t y) {
    const uint8_t* data = state.memoryIn;
    // Bounded so that positions stay in 32 bits; no picture needs more.
    const int32_t size = int32_t(std::min<uint32_t>(state.memoryInSize, 0x7FFFFFF0u));
    if (size < kPcxHeaderBytes) return kPcxReadError;
    const PcxHeader header = DecodePcxHeader(data);
    if (header.bytesPerLine == 0) return kPcxReadError;
    Mode8Decoder d;
    Mode8DecodeStart(d, machine::Segment(machine::kVideoSegment), header, x, y);
    const int32_t pos = Mode8Decode(d, data, kPcxHeaderBytes, size - 2);
    Mode8DecodeTail(d, data, pos, size);
    return kPcxOk;
}

int16_t ReadMode8(const DisplayMode&, int16_t x, int16_t y, int16_t) {
    if (state.memoryIn) return ReadMode8FromMemory(x, y);
    uint8_t* buf = Buffer();
    int32_t valid = state.bufferValid;
    if (valid < kPcxHeaderBytes) return kPcxReadError;  // not even a whole header
    const PcxHeader header = DecodePcxHeader(buf);
    if (header.bytesPerLine == 0) return kPcxReadError;  // rows that hold nothing
    Mode8Decoder d;
    Mode8DecodeStart(d, machine::Segment(machine::kVideoSegment), header, x, y);
    const int32_t readLength = state.readLength;
    int32_t pos = kPcxHeaderBytes;
    while (!d.done) {
        if (valid < readLength) {
            // The file ends in this buffer: take what is there. Rows it does
            // not reach keep what the screen showed.
            if (valid >= 2) pos = Mode8Decode(d, buf, pos, valid - 2);
            Mode8DecodeTail(d, buf, pos, valid);
            break;
        }
        // A full buffer: runs are taken up to the data limit, 10 bytes short
        // of its end, so that a run's two bytes are always both there.
        pos = Mode8Decode(d, buf, pos, readLength - kPcxSpare - 1);
        if (d.done) break;
        state.bufferFilePos += uint32_t(pos);
        uint32_t at = 0;
        uint16_t got = 0;
        if (machine::DosSeek(Handle(), int32_t(state.bufferFilePos), machine::kSeekStart, at) != 0 ||
            machine::DosRead(Handle(), buf, uint16_t(readLength), got) != 0)
            return kPcxReadError;
        valid = got;
        state.bufferValid = got;
        pos = 0;
    }
    return kPcxOk;
}

// ------------------------------------------------------------ mode 8 writer

// Where the writer puts its bytes: the work buffer, written out whole to the
// open file, or the caller's memory, where a flush only moves past them.
struct Output {
    uint8_t* start;
    int32_t threshold;  // bytes that may go in before the next flush
};

Output FirstOutput() {
    if (state.memoryOut)
        return {state.memoryOut, int32_t(std::min<uint32_t>(state.memoryOutCapacity, 0x7FFFFFF0u))};
    return {Buffer(), state.readLength};
}

int16_t Flush(Output& o, int32_t count) {
    if (count <= 0) return kPcxOk;  // a DOS write of 0 bytes would cut the file
    if (state.memoryOut) {
        state.memoryOutSize += uint32_t(count);
        o.start += count;
        o.threshold -= count;
        return kPcxOk;
    }
    uint16_t done = 0;
    if (machine::DosWrite(Handle(), o.start, uint16_t(count), done) != 0 || done != count)
        return kPcxWriteError;
    return kPcxOk;
}

int16_t WriteMode8(const DisplayMode& mode, int16_t x1, int16_t y1, int16_t x2, int16_t y2,
                   int16_t) {
    // Only what lies on the screen can be saved.
    const int32_t left = std::max<int32_t>(x1, 0), top = std::max<int32_t>(y1, 0);
    const int32_t right = std::min<int32_t>(x2, kScreenWidth - 1);
    const int32_t bottom = std::min<int32_t>(y2, kScreenHeight - 1);
    if (left > right || top > bottom) return kPcxWriteError;

    Output o = FirstOutput();
    if (o.threshold < kPcxHeaderBytes) return kPcxBufferTooSmall;
    PcxHeader h{};
    h.manufacturer = 0x0A;
    h.version = 5;
    h.encoding = 1;
    h.bitsPerPixel = mode.bits;
    h.xMin = uint16_t(left);
    h.yMin = uint16_t(top);
    h.xMax = uint16_t(right);
    h.yMax = uint16_t(bottom);
    h.hRes = mode.width;
    h.vRes = mode.height;
    h.planes = mode.planes;
    int32_t bpl = ((right - left + 1) * mode.bits + 7) / 8;
    if (bpl & 1) ++bpl;
    h.bytesPerLine = uint16_t(bpl);
    h.paletteInfo = 1;
    EncodePcxHeader(h, o.start);
    int32_t out = kPcxHeaderBytes;

    const uint8_t* canvas = machine::Segment(machine::kVideoSegment);
    uint8_t padded[kScreenWidth + 2];
    Mode8Encoder encoder;
    for (int32_t y = top; y <= bottom; ++y) {
        // A row's output is at most two bytes a pixel; whole buffers go out.
        if (out + 2 * bpl > o.threshold) {
            if (int16_t s = Flush(o, out)) return s;
            out = 0;
            if (2 * bpl > o.threshold) return kPcxBufferTooSmall;  // memory that is too small
        }
        const uint8_t* src = canvas + y * kScreenWidth + left;
        if (left + bpl > kScreenWidth) {
            // The fill byte of an odd width at the right edge: 0, not the
            // next row's first pixel.
            std::memset(padded, 0, sizeof padded);
            std::memcpy(padded, src, size_t(right - left + 1));
            src = padded;
        }
        out = int32_t(Mode8EncodeRow(encoder, src, bpl, o.start + out, y == bottom) - o.start);
    }
    if (int16_t s = Flush(o, out)) return s;
    if (o.threshold < kPcxTrailerSize) return kPcxBufferTooSmall;

    uint8_t* buf = o.start;
    buf[0] = 0x0C;
    machine::Registers r;
    r.ax = 0x1017;
    r.bx = 0;
    r.cx = 256;
    r.ptr = buf + 1;
    machine::Intr(0x10, r);
    for (int i = 1; i < kPcxTrailerSize; ++i) buf[i] = uint8_t(buf[i] << 2);
    return Flush(o, kPcxTrailerSize);
}

void InstallReaders() {
    if (state.readersInstalled) return;
    state.table[kPcxVga256].reader = ReadMode8;
    state.readersInstalled = true;
}

void InstallWriters() {
    if (state.writersInstalled) return;
    state.table[kPcxVga256].writer = WriteMode8;
    state.writersInstalled = true;
}

// ------------------------------------------------------------ saving safely

bool Exists(const std::string& name, uint8_t* attr = nullptr) {
    machine::SearchRec rec;
    const bool found = machine::FindFirst(name, 0x3F, rec) == 0;
    if (found && attr) *attr = rec.attr;
    machine::FindClose(rec);
    return found;
}

constexpr const char* kTempPrefix = "CPSV";
constexpr const char* kTempExt = ".$$$";

// A name beside the target that nothing uses yet.
std::string FreeName(const std::string& dir, const char* ext) {
    static const char kHex[] = "0123456789ABCDEF";
    for (int tries = 0; tries < 4096; ++tries) {
        const uint16_t n = state.tempSerial++;
        std::string name = dir + kTempPrefix;
        for (int shift = 12; shift >= 0; shift -= 4) name += kHex[(n >> shift) & 0xF];
        name += ext;
        if (!Exists(name)) return name;
    }
    return {};
}

// Puts the finished file in place of target in one rename, so that the name
// holds the old picture or the new one at every moment, even across a kill.
bool Replace(const std::string& temp, const std::string& target) {
    return machine::DosReplace(temp, target) == 0;
}

int16_t WriteOpenFile(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t page) {
    InstallWriters();
    const DisplayMode* mode = nullptr;
    if (int16_t s = CheckMode(mode)) return s;
    if (!mode->writer) return kPcxBadMode;
    return mode->writer(*mode, x1, y1, x2, y2, page);
}

// Writes into the open handle, closes it; a failed close counts as a write error.
int16_t WriteAndClose(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t page) {
    int16_t status = WriteOpenFile(x1, y1, x2, y2, page);
    if (machine::DosClose(Handle()) != 0 && status == kPcxOk) status = kPcxWriteError;
    state.fileHandle = -1;
    return status;
}

}  // namespace

void InitPcx() {
    state = StartState();
    Mode8VectorBits(256);
}

int16_t PcxSetWorkBuffer(void* buffer, uint16_t size) {
    if (size == 0) {
        state.workBuffer = nullptr;
        state.readLength = kPcxBuiltInSize;
        return kPcxOk;
    }
    if (size < kPcxBuiltInSize || buffer == nullptr) return kPcxBufferTooSmall;
    state.workBuffer = static_cast<uint8_t*>(buffer);
    state.readLength = uint16_t(size - kPcxSpare);
    return kPcxOk;
}

int16_t PcxSetMode(int16_t index) {
    if (!ValidIndex(index)) return kPcxBadMode;
    state.selectedMode = index;
    return kPcxOk;
}

int16_t PcxGetMode() { return ValidIndex(state.selectedMode) ? state.selectedMode : kPcxBadMode; }

bool PcxGetModeRecord(int16_t index, DisplayMode& record) {
    const DisplayMode* m = Record(index);
    if (!m) return false;
    record = *m;
    record.name[0] = 20;
    std::memcpy(record.name + 1, kModes[index].name, 20);
    return true;
}

int16_t PcxHeaderToHardware(uint16_t kind, const uint8_t header[48], uint8_t* hw) {
    switch (kind) {
    case kPaletteCga4:
        hw[0] = header[0] / 16;  // background
        hw[1] = header[3] / 32;  // palette number
        return kPcxOk;
    case kPaletteCga2:
        hw[0] = header[0] / 16;
        return kPcxOk;
    case kPaletteEga16:
        for (int i = 0; i < 16; ++i) {
            const uint8_t r = header[3 * i], g = header[3 * i + 1], b = header[3 * i + 2];
            hw[i] = uint8_t(((r & 0x48) | ((g & 0x48) >> 1) | ((b & 0x48) >> 2)) >> 1);
        }
        hw[16] = 0;  // border
        return kPcxOk;
    case kPaletteVga16:
        for (int i = 0; i < 48; ++i) hw[i] = header[i] / 4;
        return kPcxOk;
    default:
        return kPcxBadPalette;
    }
}

int16_t PcxHardwareToHeader(uint16_t kind, const uint8_t* hw, uint8_t header[48]) {
    std::memset(header, 0, 48);
    switch (kind) {
    case kPaletteCga4:
        header[0] = uint8_t(hw[0] * 16);
        header[3] = uint8_t(hw[1] * 32);
        return kPcxOk;
    case kPaletteCga2:
        header[0] = uint8_t(hw[0] * 16);
        return kPcxOk;
    case kPaletteEga16: {
        // Each colour has a low-intensity bit (5, 4, 3) and a high one (2, 1, 0).
        static const uint8_t kLevel[4] = {0x00, 0xAA, 0x55, 0xFF};  // index: low*2 + high
        for (int i = 0; i < 16; ++i) {
            const uint8_t v = hw[i];
            for (int c = 0; c < 3; ++c) {
                const int lowBit = (v >> (5 - c)) & 1, highBit = (v >> (2 - c)) & 1;
                header[3 * i + c] = kLevel[lowBit * 2 + highBit];
            }
        }
        return kPcxOk;
    }
    case kPaletteVga16:
        for (int i = 0; i < 48; ++i) header[i] = uint8_t(hw[i] * 4);
        return kPcxOk;
    default:
        return kPcxBadPalette;
    }
}

namespace {

// The first bytes of a file whose 256-colour palette is asked for.
int16_t CheckPaletteHead(const uint8_t* head) {
    if (head[0] != 0x0A) return kPcxNotPcx;  // not a picture: its last bytes are no palette either
    if (head[1] != 5) return kPcxNotVersion5;
    return kPcxOk;
}

// The 769-byte trailer into DAC values.
int16_t TrailerToPalette(const uint8_t* trailer, uint8_t* palette) {
    if (trailer[0] != 0x0C && trailer[0] != 0x0A) return kPcxBadPalette;
    const bool eightBit = trailer[0] == 0x0C;
    for (int i = 0; i < 768; ++i) palette[i] = eightBit ? uint8_t(trailer[i + 1] >> 2) : trailer[i + 1];
    return kPcxOk;
}

}  // namespace

int16_t PcxReadPaletteBytes(int16_t modeIndex, const uint8_t* file, uint32_t size, uint8_t* palette) {
    const DisplayMode* mode = Record(modeIndex);
    if (!mode) return kPcxNoRecord;
    if (mode->paletteKind != kPaletteVga256) {
        if (size < 16 + 48) return kPcxReadError;
        return PcxHeaderToHardware(mode->paletteKind, file + 16, palette);
    }
    if (size < 10) return kPcxReadError;
    if (int16_t s = CheckPaletteHead(file)) return s;
    if (size < uint32_t(kPcxHeaderBytes) + kPcxTrailerSize) return kPcxReadError;
    return TrailerToPalette(file + (size - kPcxTrailerSize), palette);
}

int16_t PcxReadPalette(int16_t modeIndex, std::string_view name, uint8_t* palette) {
    machine::DosHandle h = 0;
    if (machine::DosOpen(name, machine::kOpenRead, h) != 0) return kPcxOpenFailed;
    state.fileHandle = machine::Wrap16(h);
    int16_t status = kPcxOk;
    const DisplayMode* mode = Record(modeIndex);
    uint16_t got = 0;
    uint32_t at = 0;
    if (!mode) {
        status = kPcxNoRecord;
    } else if (mode->paletteKind == kPaletteVga256) {
        uint8_t head[10] = {};
        uint8_t trailer[kPcxTrailerSize];
        uint32_t size = 0;
        if (machine::DosRead(h, head, sizeof head, got) != 0 || got < sizeof head) {
            status = kPcxReadError;
        } else if ((status = CheckPaletteHead(head)) != kPcxOk) {
        } else if (machine::DosFileSize(h, size) != 0 || size < uint32_t(kPcxHeaderBytes) + kPcxTrailerSize ||
                   machine::DosSeek(h, int32_t(size - kPcxTrailerSize), machine::kSeekStart, at) != 0 ||
                   machine::DosRead(h, trailer, 1, got) != 0 || got != 1) {
            status = kPcxReadError;
        } else if (trailer[0] != 0x0C && trailer[0] != 0x0A) {
            status = kPcxBadPalette;  // before the read, as the marker alone decides it
        } else if (machine::DosRead(h, trailer + 1, 768, got) != 0 || got != 768) {
            status = kPcxReadError;
        } else {
            status = TrailerToPalette(trailer, palette);
        }
    } else {
        uint8_t header[48];
        if (machine::DosSeek(h, 16, machine::kSeekStart, at) != 0 ||
            machine::DosRead(h, header, sizeof header, got) != 0 || got != sizeof header)
            status = kPcxReadError;
        else
            status = PcxHeaderToHardware(mode->paletteKind, header, palette);
    }
    machine::DosClose(h);
    state.fileHandle = -1;
    return status;
}

namespace {

// Video BIOS 0Bh: colour set id (0 background, 1 palette) := value.
void SetCgaColour(uint8_t id, uint8_t value) {
    machine::Registers r;
    r.ah = 0x0B;
    r.bh = id;
    r.bl = value;
    machine::Intr(0x10, r);
}

}  // namespace

int16_t PcxSetPalette(const uint8_t* palette) {
    if (!ValidIndex(state.selectedMode)) return kPcxBadMode;
    const DisplayMode* mode = Record(state.selectedMode);
    if (!mode) return kPcxNoRecord;
    machine::Registers r;
    switch (mode->paletteKind) {
    case kPaletteVga256:
        r.ax = 0x1012;
        r.bx = 0;
        r.cx = 256;
        r.ptr = const_cast<uint8_t*>(palette);
        machine::Intr(0x10, r);
        return kPcxOk;
    case kPaletteVga16:
        for (uint8_t i = 0; i < 16; ++i) {
            machine::Registers q;
            q.ax = 0x1007;  // which DAC register palette register i points to
            q.bl = i;
            machine::Intr(0x10, q);
            machine::Registers s;
            s.ax = 0x1010;
            s.bx = q.bh;
            s.dh = palette[3 * i];
            s.ch = palette[3 * i + 1];
            s.cl = palette[3 * i + 2];
            machine::Intr(0x10, s);
        }
        return kPcxOk;
    case kPaletteEga16:
        r.ax = 0x1002;  // 16 palette registers and the border
        r.ptr = const_cast<uint8_t*>(palette);
        machine::Intr(0x10, r);
        return kPcxOk;
    case kPaletteCga4:
        SetCgaColour(0, palette[0]);
        SetCgaColour(1, palette[1]);
        return kPcxOk;
    case kPaletteCga2:
        SetCgaColour(0, palette[0]);
        return kPcxOk;
    default:
        return kPcxBadPalette;
    }
}

namespace {

// What both display entries do once the file's first bytes are at hand.
int16_t DisplayLoaded(const uint8_t* first, uint32_t got, int16_t x, int16_t y, int16_t page) {
    if (got == 0 || first[0] != 0x0A) return kPcxNotPcx;
    const DisplayMode* mode = nullptr;
    if (int16_t s = CheckMode(mode)) return s;
    if (!mode->reader) return kPcxBadMode;
    return mode->reader(*mode, x, y, page);
}

}  // namespace

int16_t PcxDisplayFile(std::string_view name, int16_t x, int16_t y, int16_t page) {
    machine::DosHandle h = 0;
    if (machine::DosOpen(name, machine::kOpenRead, h) != 0) return kPcxOpenFailed;
    state.fileHandle = machine::Wrap16(h);
    int16_t status = kPcxOk;
    uint8_t* buf = Buffer();
    uint16_t got = 0;
    state.bufferFilePos = 0;
    state.bufferValid = 0;
    InstallReaders();
    if (machine::DosRead(h, buf, state.readLength, got) != 0) {
        status = kPcxReadError;
    } else {
        state.bufferValid = got;
        status = DisplayLoaded(buf, got, x, y, page);
    }
    machine::DosClose(h);
    state.fileHandle = -1;
    return status;
}

int16_t PcxDisplayBytes(const uint8_t* file, uint32_t size, int16_t x, int16_t y, int16_t page) {
    InstallReaders();
    state.memoryIn = file;
    state.memoryInSize = size;
    const int16_t status = DisplayLoaded(file, size, x, y, page);
    state.memoryIn = nullptr;
    state.memoryInSize = 0;
    return status;
}

int16_t PcxSaveBytes(uint8_t* out, uint32_t capacity, uint32_t& size, int16_t x1, int16_t y1,
                     int16_t x2, int16_t y2, int16_t page) {
    state.memoryOut = out;
    state.memoryOutCapacity = out ? capacity : 0;
    state.memoryOutSize = 0;
    const int16_t status = out ? WriteOpenFile(x1, y1, x2, y2, page) : kPcxBufferTooSmall;
    size = state.memoryOutSize;
    state.memoryOut = nullptr;
    state.memoryOutCapacity = 0;
    state.memoryOutSize = 0;
    return status;
}

int16_t PcxSaveFile(std::string_view nameView, int16_t x1, int16_t y1, int16_t x2, int16_t y2,
                    int16_t page) {
    const std::string name(nameView);
    if (name.empty() || name.find_first_of("*?") != std::string::npos) return kPcxOpenFailed;
    std::string dir, base, ext;
    machine::FSplit(name, dir, base, ext);
    machine::DosHandle h = 0;

    if (machine::IsDeviceName(base)) {
        // Nothing to protect on a device: write to it directly.
        if (machine::DosCreate(name, h) != 0) return kPcxOpenFailed;
        state.fileHandle = machine::Wrap16(h);
        return WriteAndClose(x1, y1, x2, y2, page);
    }

    uint8_t attr = 0;
    // A directory, a read-only file or a system file (a FIFO, a device, a
    // dangling link) is not replaced.
    if (base.empty() || (Exists(name, &attr) && (attr & (machine::kAttrDirectory | 0x01 | 0x04))))
        return kPcxOpenFailed;
    const std::string temp = FreeName(dir, kTempExt);
    if (temp.empty() || machine::DosCreate(temp, h) != 0) return kPcxOpenFailed;
    state.fileHandle = machine::Wrap16(h);
    int16_t status = WriteAndClose(x1, y1, x2, y2, page);
    if (status == kPcxOk && !Replace(temp, name)) status = kPcxOpenFailed;
    if (status != kPcxOk) machine::DosDelete(temp);
    return status;
}

void PcxRemoveLeftTemporaries() {
    std::vector<std::string> left;
    machine::SearchRec rec;
    const std::string pattern = std::string(kTempPrefix) + "????" + kTempExt;
    for (uint16_t e = machine::FindFirst(pattern, 0, rec); e == 0; e = machine::FindNext(rec)) left.push_back(rec.name);
    machine::FindClose(rec);
    for (const std::string& name : left) machine::DosDelete(name);
}

}  // namespace pcx
