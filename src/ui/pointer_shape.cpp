// Pointer shapes for the mouse driver and the .CUR files that hold them.
#include "ui/pointer_shape.h"

#include "devices/mouse.h"
#include "platform/machine/machine.h"
#include "ui/read_file.h"

namespace ui {

// Builds the pointer's two bit masks from a drawn arrow or from the bytes of a .CUR file, and
// turns a shape back into such bytes. Loading sets up the mouse driver first, then decodes the
// file into the shared pointerShape and hands that to the driver. Decoding goes through a reader
// that treats the bytes as text, so certain values cut a mask short, and encoding reports shapes
// that hold them.
PointerShape pointerShape;

namespace {

// '#' outline (black), 'o' inside (white), '.' the picture shows through.
const char* const kArrowArt[16] = {
    "##..............",
    "#o#.............",
    "#oo#............",
    "#ooo#...........",
    "#oooo#..........",
    "#ooooo#.........",
    "#oooooo#........",
    "#ooooooo#.......",
    "#oooooooo#......",
    "#ooooo#####.....",
    "#oo#oo#.........",
    "#o#.#oo#........",
    "##..#oo#........",
    ".....#oo#.......",
    ".....#oo#.......",
    "......##........",
};

constexpr uint8_t kEndOfText = 26;

// A text file as the run time reads it: Ctrl-Z ends it, line ends stop strings.
struct TextReader {
    const uint8_t* data;
    uint32_t size;
    uint32_t pos = 0;
    // The end mark is never stepped over, so every later read stops there too.
    bool Eof() const { return pos >= size || data[pos] == kEndOfText; }
    uint8_t ReadChar() { return Eof() ? kEndOfText : data[pos++]; }
    // At most max characters, up to (not over) a line end.
    int ReadString(uint8_t* out, int max) {
        // Because a line end is not consumed, a screen mask stopped by one leaves the pointer mask
        // nothing to read.
        int n = 0;
        while (n < max && !Eof() && data[pos] != 13 && data[pos] != 10) out[n++] = data[pos++];
        return n;
    }
};

void ReadMask(TextReader& reader, uint16_t mask[16]) {
    uint8_t chars[32];
    int n = reader.ReadString(chars, 32);
    // Missing bytes become 26, so a mask row wholly missing reads 0x1A1A.
    for (int i = n; i < 32; ++i) chars[i] = kEndOfText;
    // Two bytes make a row, high byte first: 0x80 and 0x01 give 0x8001.
    for (int i = 0; i < 16; ++i) mask[i] = static_cast<uint16_t>(chars[2 * i] << 8 | chars[2 * i + 1]);
}

}  // namespace

// A set screen bit keeps the picture, a set pointer bit draws white, and neither draws black. The
// second row, "#o#" and 13 dots, gives screen 0x1FFF and pointer 0x4000; mirrored it gives 0xFFF8
// and 0x0002.
PointerShape ArrowShape(bool pointsRight) {
    PointerShape shape{};
    for (int row = 0; row < 16; ++row) {
        uint16_t screen = 0, pointer = 0;
        for (int col = 0; col < 16; ++col) {
            char c = kArrowArt[row][pointsRight ? 15 - col : col];
            uint16_t bit = static_cast<uint16_t>(0x8000 >> col);
            if (c == '.') screen |= bit;
            if (c == 'o') pointer |= bit;
        }
        shape.screenMask[row] = screen;
        shape.pointerMask[row] = pointer;
    }
    // The tip is in column 0, which mirroring moves to column 15.
    shape.hotX = pointsRight ? 15 : 0;
    shape.hotY = 0;
    return shape;
}

void InitPointerShape() { pointerShape = ArrowShape(false); }

// The order of the reads is the file's layout. A full image takes 66 bytes and anything after them
// is ignored; one cut short returns fewer.
int DecodeCurText(const uint8_t* data, uint32_t size, PointerShape& shape) {
    TextReader reader{data, size};
    shape.hotX = reader.ReadChar();
    shape.hotY = reader.ReadChar();
    ReadMask(reader, shape.screenMask);
    ReadMask(reader, shape.pointerMask);
    return static_cast<int>(reader.pos);
}

// The screen mask fills bytes 2 to 33, the pointer mask 34 to 65. All 66 are written even when the
// result is false.
bool EncodeCur(const PointerShape& shape, uint8_t out[kCurFileBytes]) {
    out[0] = static_cast<uint8_t>(shape.hotX);
    out[1] = static_cast<uint8_t>(shape.hotY);
    for (int i = 0; i < 16; ++i) {
        out[2 + 2 * i] = static_cast<uint8_t>(shape.screenMask[i] >> 8);
        out[3 + 2 * i] = static_cast<uint8_t>(shape.screenMask[i]);
        out[34 + 2 * i] = static_cast<uint8_t>(shape.pointerMask[i] >> 8);
        out[35 + 2 * i] = static_cast<uint8_t>(shape.pointerMask[i]);
    }
    // A hot spot outside 0 to 255 has lost its upper bits in the single byte above, so it could
    // not be read back.
    bool storable = shape.hotX >= 0 && shape.hotX <= 255 && shape.hotY >= 0 && shape.hotY <= 255;
    for (int i = 0; i < kCurFileBytes; ++i) {
        if (out[i] == 10 || out[i] == 13 || out[i] == kEndOfText) storable = false;
    }
    return storable;
}

// The driver is reset before the shape is handed over. If the file does not open, pointerShape
// keeps its value and no shape is set.
void LoadPointerShape(std::string_view fileName) {
    if (!devices::MouseInstalled()) {
        devices::MouseUsable = false;
        return;
    }
    devices::MouseUsable = true;
    devices::EnableMouseDriver();
    int16_t status = 0, buttons = 0;
    devices::ResetMouse(status, buttons);
    int16_t softStatus = 0;
    devices::SoftResetMouse(softStatus);
    devices::SetMouseYRange(0, 639);

    machine::DosHandle handle = 0;
    if (machine::DosOpen(fileName, machine::kOpenRead, handle) == 0) {
        uint8_t bytes[256];
        const uint32_t size = ReadUpTo(handle, bytes, sizeof bytes);
        machine::DosClose(handle);
        // A short or cut file is still accepted, its gaps filled by the decoder.
        DecodeCurText(bytes, size, pointerShape);
        devices::HideMouse();
        devices::SetMouseShape(pointerShape);
        devices::ShowMouse();
    }
    devices::ShowMouse();
}

}  // namespace ui
