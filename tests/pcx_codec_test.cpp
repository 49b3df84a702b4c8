// The PCX codec on the machine: the mode table and settings, the 256-colour
// reader and writer byte for byte, palettes, bad input, and saving safely.
#include <functional>

#include "pcx/pcx_mode8.h"
#include "platform/machine/wrap16.h"
#include "support/pcx_support.h"

using namespace pcxtest;
using namespace pcx;

namespace {

constexpr size_t kData = 128;  // pixel data start

// Adds nothing to the machine fixture beyond a suite name and a common base for the parameterised
// writer and reader suites. Tests that save or show a picture without choosing a mode depend on
// the fixture having left a 256-colour mode selected and on the screen.
class PcxCodec : public MachineFixture {};

// ------------------------------------------------------------ module

TEST_F(PcxCodec, ModeTableHas22NamedEntries) {
    DisplayMode m{};
    for (int16_t i = 0; i < kPcxModeCount; ++i) {
        ASSERT_TRUE(PcxGetModeRecord(i, m)) << i;
        EXPECT_EQ(m.index, i);
        // Names are stored with a length byte in front and no terminator: 20 characters in name[1]
        // to name[20]. This is why the comparisons below take exactly 20 from name + 1.
        EXPECT_EQ(m.name[0], 20);
        EXPECT_NE(m.name[20], 0) << "names are blank-padded, not cut: " << i;
        for (uint8_t z : m.zero) EXPECT_EQ(z, 0);
    }
    // The index is signed, so the table has to refuse both sides of its range, 0 to 21.
    EXPECT_FALSE(PcxGetModeRecord(-1, m));
    EXPECT_FALSE(PcxGetModeRecord(22, m));

    ASSERT_TRUE(PcxGetModeRecord(8, m));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(m.name + 1), 20), "VGA 320x200x256     ");
    EXPECT_EQ(m.biosMode, 0x13);
    EXPECT_EQ(m.bits, 8);
    EXPECT_EQ(m.width, 320);
    EXPECT_EQ(m.height, 200);
    EXPECT_EQ(m.segment, 0xA000);
    EXPECT_EQ(m.paletteKind, kPaletteVga256);
    ASSERT_TRUE(PcxGetModeRecord(16, m));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(m.name + 1), 20), "Paradise 640x400x256");
    ASSERT_TRUE(PcxGetModeRecord(9, m));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(m.name + 1), 20), "Hercules 720x348x2  ");
    EXPECT_EQ(m.segment, 0xB000);
    EXPECT_EQ(m.pageSize, 0x8000);
    ASSERT_TRUE(PcxGetModeRecord(2, m));
    EXPECT_EQ(m.planes, 4);
    EXPECT_EQ(m.pages, 8);
    EXPECT_EQ(m.paletteKind, kPaletteEga16);
}

TEST_F(PcxCodec, ModeSelection) {
    // Drops the mode the fixture selected. PcxGetMode then answers with the error code itself in
    // place of an index.
    InitPcx();
    EXPECT_EQ(PcxGetMode(), kPcxBadMode);  // none selected at start
    for (int16_t bad : {machine::Wrap16(-1), machine::Wrap16(22), machine::Wrap16(-32768), machine::Wrap16(300)})
        EXPECT_EQ(PcxSetMode(bad), kPcxBadMode) << bad;
    EXPECT_EQ(PcxGetMode(), kPcxBadMode);
    EXPECT_EQ(PcxSetMode(21), 0);
    EXPECT_EQ(PcxSetMode(22), kPcxBadMode);
    EXPECT_EQ(PcxGetMode(), 21);  // a refused index changes nothing
    EXPECT_EQ(PcxSetMode(0), 0);
    EXPECT_EQ(PcxGetMode(), 0);
}

TEST_F(PcxCodec, WorkBufferSizes) {
    // Static, so the memory outlives the test in case the codec still holds its address
    // afterwards.
    static uint8_t big[4096];
    struct Case { uint16_t size; int16_t status; };
    // 2048 is the smallest buffer taken, and 2047 is refused. Size 0 is no error either: it is the
    // setting other tests use together with a null pointer.
    for (Case c : {Case{1, kPcxBufferTooSmall}, Case{2047, kPcxBufferTooSmall}, Case{2048, 0},
                   Case{4096, 0}, Case{0, 0}})
        EXPECT_EQ(PcxSetWorkBuffer(big, c.size), c.status) << c.size;
}

// ------------------------------------------------------------ writer

struct WriterCase {
    const char* name;
    // Runs on a canvas already cleared to 0, so a case sets just the pixels it is about and the
    // rest encodes as runs of zero.
    std::function<void(uint8_t* canvas)> paint;
    // Compared with as many bytes of the file as it holds. An empty list therefore leaves that end
    // of the data unchecked, which several cases use.
    Bytes dataStart;  // expected first bytes of the pixel data
    Bytes dataEnd;    // expected last bytes before the trailer
};

// GoogleTest finds this by argument lookup and prints the case by name; otherwise it would dump
// the raw bytes of the struct.
void PrintTo(const WriterCase& c, std::ostream* os) { *os << c.name; }

class PcxWriter : public PcxCodec, public ::testing::WithParamInterface<WriterCase> {};

TEST_P(PcxWriter, EncodesAsWritten) {
    const WriterCase& c = GetParam();
    std::memset(Video(), 0, 64000);
    c.paint(Video());
    ASSERT_EQ(PcxSaveFile("OUT.PCX", 0, 0, 319, 199, 0), 0);
    Bytes file = Get("OUT.PCX");
    ASSERT_GE(file.size(), kData + kPcxTrailerSize);
    // The palette trailer has a fixed size, so the end of the pixel data is found by counting back
    // from the end of the file.
    const size_t dataEnd = file.size() - kPcxTrailerSize;
    // Asserted before the slices below, as iterators past the end of the file would be undefined
    // behaviour.
    ASSERT_GE(dataEnd - kData, c.dataStart.size());
    EXPECT_EQ(Bytes(file.begin() + kData, file.begin() + kData + c.dataStart.size()), c.dataStart);
    ASSERT_GE(dataEnd - kData, c.dataEnd.size());
    EXPECT_EQ(Bytes(file.begin() + dataEnd - c.dataEnd.size(), file.begin() + dataEnd), c.dataEnd);
}

Bytes Repeat(Bytes unit, int times) {
    Bytes out;
    for (int i = 0; i < times; ++i) out.insert(out.end(), unit.begin(), unit.end());
    return out;
}

Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// An empty row: five runs of 63 and one of 5.
const Bytes kZeroRow = Cat({Repeat({0xFF, 0x00}, 5), {0xC5, 0x00}});

// In the data a byte of C0h or more is a count in its low six bits, followed by the value; a lower
// byte stands for itself. Single values from C0h up thus need the pair C1h and value, and a count
// cannot exceed 63. The names of the cases become parts of test names, so they must be unique and
// made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, PcxWriter,
    ::testing::Values(
        WriterCase{"RowOf320EqualThenAnotherValue",
                   [](uint8_t* v) {
                       // 320 equal pixels are five runs of 63, which make 315, and one of 5. The
                       // lone 08h that opens the next row is below C0h and stays a bare byte.
                       std::memset(v, 0x07, 320);
                       v[320] = 0x08;
                   },
                   Cat({Repeat({0xFF, 0x07}, 5), {0xC5, 0x07, 0x08}}), {}},
        WriterCase{"SingleValuesHighAsPairLowAsBareByte",
                   [](uint8_t* v) {
                       // C5h and C0h could be taken for counts, so each becomes a pair with C1h,
                       // and 10h goes out bare. BFh is the highest value that could stand alone;
                       // twice in a row it becomes C2h BFh.
                       v[0] = 0xC5;
                       v[1] = 0x10;
                       v[2] = 0xC0;
                       v[3] = 0xBF;
                       v[4] = 0xBF;
                   },
                   {0xC1, 0xC5, 0x10, 0xC1, 0xC0, 0xC2, 0xBF, 0xFF, 0x00}, {}},
        WriterCase{"RunsEndWithTheRow",
                   // Row 0 ends in 9s and row 1 begins with them: two runs.
                   [](uint8_t* v) {
                       // Row 0 has 310 zeros, four runs of 63 and one of 58 (FAh), then ten 9s
                       // (CAh 09h). The ten that open row 1 form a run of their own, although the
                       // value goes on.
                       std::memset(v + 310, 9, 20);
                   },
                   Cat({Repeat({0xFF, 0x00}, 4), {0xFA, 0x00, 0xCA, 0x09, 0xCA, 0x09}}), {}},
        WriterCase{"EmptyPictureIsTwelveBytesARow", [](uint8_t*) {}, Repeat(kZeroRow, 200),
                   kZeroRow},
        WriterCase{"LastSingleValueAsCountAndValue",
                   [](uint8_t* v) {
                       // Both marked pixels are single and low, and both follow 319 zeros in their
                       // row, 5 * 63 + 4. They differ in place alone: the one that ends the
                       // picture is written as C1h 05h.
                       v[63999] = 0x05;
                       v[319] = 0x05;  // end of row 0 stays a bare byte
                   },
                   Cat({Repeat({0xFF, 0x00}, 5), {0xC4, 0x00, 0x05}}),
                   Cat({Repeat({0xFF, 0x00}, 5), {0xC4, 0x00, 0xC1, 0x05}})},
        WriterCase{"LastRowEndsInSixteenDifferentLowValues",
                   [](uint8_t* v) {
                       // Fifteen of the values go out bare; the sixteenth, 10h, is the last of the
                       // picture and takes the form C1h 10h.
                       for (int i = 0; i < 16; ++i) v[63984 + i] = uint8_t(i + 1);
                   },
                   {},
                   {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D,
                    0x0E, 0x0F, 0xC1, 0x10}},
        WriterCase{"RowEndsInSixteenDifferentHighValues",
                   [](uint8_t* v) {
                       // The 304 zeros before them are four runs of 63 and one of 52. F0h to FFh
                       // then take a pair each, and the FFh that ends the row must not join the
                       // two that open the next.
                       for (int i = 0; i < 16; ++i) v[304 + i] = uint8_t(0xF0 + i);
                       std::memset(v + 320, 0xF0 + 15, 2);  // the next row starts with the same
                   },
                   Cat({Repeat({0xFF, 0x00}, 4), {0xC0 | 52, 0x00},
                        [] {
                            Bytes b;
                            for (int i = 0; i < 16; ++i) b.insert(b.end(), {0xC1, uint8_t(0xF0 + i)});
                            return b;
                        }(),
                        {0xC2, 0xFF}}),
                   {}},
        WriterCase{"SixtyFourthEqualByteStartsANewRun",
                   [](uint8_t* v) {
                       // The first 63 go out as FFh 03h. The one left over is a run of 1 and,
                       // being low, a bare 03h.
                       std::memset(v, 3, 64);
                       v[64] = 4;
                   },
                   {0xFF, 0x03, 0x03, 0x04}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Each field at its offset, words low byte first; every byte comes back.
TEST(PcxHeaderBytes, FieldsAtTheirOffsetsAndBack) {
    uint8_t bytes[kPcxHeaderBytes];
    // Since 7 is odd, the 128 bytes all differ, so a field read from the wrong offset cannot match
    // by chance of equal neighbours.
    for (int i = 0; i < kPcxHeaderBytes; ++i) bytes[i] = uint8_t(i * 7 + 3);
    const PcxHeader h = DecodePcxHeader(bytes);
    struct Field { int offset; int value; };
    const Field fields[] = {
        {0, h.manufacturer}, {1, h.version}, {2, h.encoding}, {3, h.bitsPerPixel},
        {4, h.xMin}, {6, h.yMin}, {8, h.xMax}, {10, h.yMax}, {12, h.hRes}, {14, h.vRes},
        {16, h.palette16[0]}, {63, h.palette16[47]}, {64, h.reserved}, {65, h.planes},
        {66, h.bytesPerLine}, {68, h.paletteInfo}, {70, h.filler[0]}, {127, h.filler[57]},
    };
    const int words[] = {4, 6, 8, 10, 12, 14, 66, 68};
    for (const Field& f : fields) {
        const bool word = std::find(std::begin(words), std::end(words), f.offset) != std::end(words);
        // The shift binds tighter than the bitwise or, which puts the second byte on top. At
        // offset 4 the bytes are 31 and 38, so the word is 31 + 38 * 256 = 9759.
        const int want = word ? bytes[f.offset] | bytes[f.offset + 1] << 8 : bytes[f.offset];
        EXPECT_EQ(f.value, want) << "offset " << f.offset;
    }
    uint8_t back[kPcxHeaderBytes] = {};
    EncodePcxHeader(h, back);
    // The comparison takes in the reserved byte and the filler, so decoding has to carry them
    // along even though nothing interprets them.
    EXPECT_EQ(std::memcmp(back, bytes, sizeof bytes), 0);
}

TEST_F(PcxCodec, SavedHeaderAndTrailer) {
    Bytes palette = DistinctPalette();
    LoadDac(palette.data());
    ASSERT_EQ(PcxSaveFile("RECT.PCX", 3, 5, 39, 27, 0), 0);  // 37 x 23: an odd width
    Bytes f = Get("RECT.PCX");
    ASSERT_GE(f.size(), kData + kPcxTrailerSize);
    const PcxHeader h = DecodePcxHeader(f.data());
    EXPECT_EQ(h.manufacturer, 0x0A);
    EXPECT_EQ(h.version, 5);
    EXPECT_EQ(h.encoding, 1);
    EXPECT_EQ(h.bitsPerPixel, 8);
    EXPECT_EQ(h.xMin, 3);
    EXPECT_EQ(h.yMin, 5);
    EXPECT_EQ(h.xMax, 39);
    EXPECT_EQ(h.yMax, 27);
    // The resolution fields hold the size of the screen, not that of the 37 x 23 area.
    EXPECT_EQ(h.hRes, 320);
    EXPECT_EQ(h.vRes, 200);
    EXPECT_EQ(h.planes, 1);
    EXPECT_EQ(h.bytesPerLine, 38);  // padded to even
    EXPECT_EQ(h.paletteInfo, 1);
    for (uint8_t b : h.palette16) EXPECT_EQ(b, 0);
    const size_t t = f.size() - kPcxTrailerSize;
    EXPECT_EQ(f[t], 0x0C);
    // The trailer stores 8-bit components: the 6-bit DAC value times 4, so 63 is stored as 252.
    for (int i = 0; i < 768; ++i) ASSERT_EQ(f[t + 1 + i], palette[i] * 4) << i;
}

// ------------------------------------------------------------ reader

struct ReaderCase {
    const char* name;
    Bytes file;
    // Where the picture's top left corner goes on the canvas. It may be negative or leave part of
    // the picture off the screen.
    int16_t x, y;
    // Pixels are compared whatever the status, so a refusal has to leave the canvas as it was.
    int16_t status;
    // Expected pixel for every canvas position, -1 for "untouched".
    std::function<int(int x, int y)> expect;
};

void PrintTo(const ReaderCase& c, std::ostream* os) { *os << c.name; }

class PcxReader : public PcxCodec, public ::testing::WithParamInterface<ReaderCase> {};

constexpr uint8_t kUntouched = 0x77;

// Through the file entry and the in-memory one alike.
TEST_P(PcxReader, Decodes) {
    const ReaderCase& c = GetParam();
    Put("IN.PCX", c.file);
    for (bool fromFile : {true, false}) {
        SCOPED_TRACE(fromFile ? "PcxDisplayFile" : "PcxDisplayBytes");
        // Fills the whole 64K segment, 1536 bytes more than the canvas, so that a write past the
        // last row shows up in the final loop.
        std::memset(Video(), kUntouched, 65536);
        EXPECT_EQ(fromFile ? PcxDisplayFile("IN.PCX", c.x, c.y, 0)
                           : PcxDisplayBytes(c.file.data(), uint32_t(c.file.size()), c.x, c.y, 0),
                  c.status);
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x) {
                const int want = c.expect(x, y);
                ASSERT_EQ(Video()[y * 320 + x], want < 0 ? kUntouched : want) << "at " << x << "," << y;
            }
        for (int i = 64000; i < 65536; ++i) ASSERT_EQ(Video()[i], kUntouched) << "past the canvas " << i;
    }
}

// Neighbours in a row differ by 3 and rows by 5, so a shift by one pixel or one row shows at once.
// Values wrap at 256: (100, 0) gives 300 - 256 = 44.
uint8_t Pattern(int x, int y) { return uint8_t((x * 3 + y * 5) & 0xFF); }

// Columns from w up to bpl are fill bytes, given the value EEh so that a reader that drew them or
// took them for the next row's pixels would miss the expected pattern.
Bytes PatternPixels(int w, int h, int bpl) {
    Bytes px;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < bpl; ++x) px.push_back(x < w ? Pattern(x, y) : 0xEE);
    return px;
}

// EncodePairs spends two bytes on each pixel, which makes positions in the file easy to work out:
// an 8-pixel row is 16 bytes, and three such rows end at 128 + 16 * 3. EndsBeforeTheLastRow cuts
// the file there.
Bytes PatternFile(int w, int h, int bpl) {
    Bytes f = FileBytes(Header(w, h, bpl), EncodePairs(PatternPixels(w, h, bpl)));
    AppendTrailer(f, 0x0C, Bytes(768, 0));
    return f;
}

// Works on a copy, as WithByte does. n has to stay within the length, or resize would lengthen the
// file with zeros.
Bytes Prefix(Bytes f, size_t n) {
    f.resize(n);
    return f;
}

Bytes WithByte(Bytes f, size_t at, uint8_t v) {
    f[at] = v;
    return f;
}

// Sets the corner fields directly, so extents that make no sense as a picture, such as xMax below
// xMin, can be put in a header. Each value is cut to 16 bits.
PcxHeader WithExtents(int xMin, int xMax, int yMin, int yMax, int bpl) {
    PcxHeader h = Header(1, 1);
    h.xMin = uint16_t(xMin);
    h.xMax = uint16_t(xMax);
    h.yMin = uint16_t(yMin);
    h.yMax = uint16_t(yMax);
    h.bytesPerLine = uint16_t(bpl);
    return h;
}

const auto kNothing = [](int, int) { return -1; };

// The reader takes more than the writer makes: C8h 09h fills two rows of 4 in one run. Extents
// from 0 to 65535 mean a width of 65536, one more than 16 bits hold. In ExtentsFarBeyondTheScreen,
// 3000 runs of 63 give 189000 pixels; at 65002 a row that is two full rows and a part of the third
// wide enough to cover the screen, hence y < 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, PcxReader,
    ::testing::Values(
        ReaderCase{"RunsMayCrossRows", FileBytes(Header(4, 2), {0xC8, 0x09}), 0, 0, 0,
                   [](int x, int y) { return x < 4 && y < 2 ? 9 : -1; }},
        ReaderCase{"NotPcxRefusedBeforeAnyPixel", WithByte(PatternFile(8, 8, 8), 0, 0x0B), 0, 0,
                   kPcxNotPcx, kNothing},
        ReaderCase{"WidePictureCutAtTheRightEdge", PatternFile(401, 3, 402), 0, 0, 0,
                   [](int x, int y) { return y < 3 ? Pattern(x, y) : -1; }},
        ReaderCase{"TallPictureStopsAfterRow199", PatternFile(2, 260, 2), 0, 0, 0,
                   [](int x, int y) { return x < 2 ? Pattern(x, y) : -1; }},
        ReaderCase{"OddWidthFillBytesSkipped", PatternFile(5, 3, 6), 0, 0, 0,
                   [](int x, int y) { return x < 5 && y < 3 ? Pattern(x, y) : -1; }},
        ReaderCase{"PlacedAndCutAtBothEdges", PatternFile(10, 10, 10), 315, 195, 0,
                   [](int x, int y) {
                       // Ten pixels from column 315 and from row 195 leave a 5 x 5 corner on the
                       // screen.
                       return x >= 315 && y >= 195 ? Pattern(x - 315, y - 195) : -1;
                   }},
        ReaderCase{"NegativePositionCutsTopLeft", PatternFile(10, 10, 10), -4, -6, 0,
                   [](int x, int y) { return x < 6 && y < 4 ? Pattern(x + 4, y + 6) : -1; }},
        ReaderCase{"RunOfLengthZeroDrawsNothing",
                   FileBytes(Header(3, 1), {0xC0, 0x55, 0x01, 0x02, 0x03}), 0, 0, 0,
                   [](int x, int y) { return y == 0 && x < 3 ? x + 1 : -1; }},
        ReaderCase{"VersionIgnoredForPixels", WithByte(PatternFile(4, 4, 4), 1, 3), 0, 0, 0,
                   [](int x, int y) { return x < 4 && y < 4 ? Pattern(x, y) : -1; }},
        // Bad input: a status of the table, or a clean end, never out of bounds.
        ReaderCase{"EmptyFile", {}, 0, 0, kPcxNotPcx, kNothing},
        ReaderCase{"CutInsideTheHeader", Prefix(PatternFile(4, 4, 4), 60), 0, 0, kPcxReadError,
                   kNothing},
        ReaderCase{"OnlyAHeader", FileBytes(Header(4, 4), {}), 0, 0, 0, kNothing},
        ReaderCase{"BytesPerLineZero", FileBytes(Header(4, 4, 0), {1, 2, 3, 4}), 0, 0,
                   kPcxReadError, kNothing},
        ReaderCase{"XMaxBelowXMin", FileBytes(WithExtents(10, 2, 0, 3, 4), {1, 2, 3, 4}), 0, 0, 0,
                   kNothing},
        ReaderCase{"WiderThan65535", FileBytes(WithExtents(0, 65535, 0, 1, 65535), {0xFF, 4, 5}),
                   0, 0, 0, [](int x, int y) { return y == 0 && x < 64 ? (x < 63 ? 4 : 5) : -1; }},
        ReaderCase{"ExtentsFarBeyondTheScreen",
                   FileBytes(WithExtents(0, 65000, 0, 65000, 65002), Repeat({0xFF, 0xC9}, 3000)), 0,
                   0, 0, [](int, int y) { return y < 3 ? 0xC9 : -1; }},
        ReaderCase{"RunValueMissingAtTheEnd", FileBytes(Header(4, 1), {0x05, 0xC3}), 0, 0, 0,
                   [](int x, int y) { return x == 0 && y == 0 ? 5 : -1; }},
        ReaderCase{"EndsBeforeTheLastRow",
                   Prefix(PatternFile(8, 8, 8), 128 + 16 * 3), 0, 0, 0,
                   [](int x, int y) { return x < 8 && y < 3 ? Pattern(x, y) : -1; }}),
    [](const auto& info) { return std::string(info.param.name); });

// The fuzzed in-memory entries and the file entries give the same status,
// pixels and palette on every kept fuzz input, whatever the work buffer.
TEST_F(PcxCodec, InMemoryAndFileEntriesAgreeOnTheFuzzCorpus) {
    static uint8_t buffer2048[2048];
    static uint8_t buffer20000[20000];
    const fs::path corpus = fs::path(CHROMAPAD_SOURCE_DIR) / "tests/fuzz/corpus/pcx";
    int files = 0;
    for (const auto& entry : fs::directory_iterator(corpus)) {
        const Bytes f = ReadHostFile(entry.path());
        const std::string name = entry.path().filename().string();
        Put("F.PCX", f);
        // Takes the position from the last bytes of the input, read as signed, so the corpus
        // itself spreads pictures over the edges. A final FFh is -1 and gives x = -3; the range is
        // -384 to 381 for x and -256 to 254 for y.
        const int16_t x = f.size() > 2 ? machine::Wrap16(int8_t(f[f.size() - 1]) * 3) : 0;
        const int16_t y = f.size() > 2 ? machine::Wrap16(int8_t(f[f.size() - 2]) * 2) : 0;
        std::memset(Video(), kUntouched, 65536);
        // The in-memory result with the buffer setting then in force is the reference; the file
        // entry must match it, status and all 65536 bytes, for three buffer settings.
        const int16_t want = PcxDisplayBytes(f.data(), uint32_t(f.size()), x, y, 0);
        const Bytes wantVideo(Video(), Video() + 65536);
        struct Buffer { uint8_t* at; uint16_t size; };
        for (Buffer b : {Buffer{nullptr, 0}, Buffer{buffer2048, 2048}, Buffer{buffer20000, 20000}}) {
            ASSERT_EQ(PcxSetWorkBuffer(b.at, b.size), 0);
            std::memset(Video(), kUntouched, 65536);
            EXPECT_EQ(PcxDisplayFile("F.PCX", x, y, 0), want) << name << " buffer " << b.size;
            EXPECT_TRUE(Bytes(Video(), Video() + 65536) == wantVideo) << name << " buffer " << b.size;
        }
        // The two modes take different paths: the 256-colour one reads the palette from the
        // trailer, mode 7 from the 48 bytes in the header.
        for (int16_t mode : {int16_t(kPcxVga256), int16_t(7)}) {
            PackedPalette fromFile, fromMemory;
            // Both arrays start out alike, so the comparison of all 768 bytes holds when a read is
            // refused, or fills just the first 48, as long as both entries touch the same bytes.
            std::memset(fromFile, 0x99, sizeof fromFile);
            std::memset(fromMemory, 0x99, sizeof fromMemory);
            EXPECT_EQ(PcxReadPalette(mode, "F.PCX", fromFile),
                      PcxReadPaletteBytes(mode, f.data(), uint32_t(f.size()), fromMemory))
                << name << " mode " << mode;
            EXPECT_EQ(Bytes(fromFile, fromFile + 768), Bytes(fromMemory, fromMemory + 768)) << name;
        }
        ++files;
    }
    // Without this the test would pass on an empty directory, having compared nothing.
    EXPECT_GT(files, 50) << "the kept corpus is there";
}

TEST_F(PcxCodec, SaveBytesWritesWhatSaveFileWrites) {
    Bytes palette = DistinctPalette();
    LoadDac(palette.data());
    std::memcpy(Video(), RandomBytes(64000, 9).data(), 64000);
    // Rows 50 to 69 become one colour, since noise alone would hardly contain a run.
    std::memset(Video() + 320 * 50, 0x33, 320 * 20);  // long runs too
    struct Rect { int16_t x1, y1, x2, y2; };
    Bytes out(kPcxLargestFile);
    // The areas include an odd width at an odd position, one that touches the right edge, a single
    // pixel, and one that reaches over all four edges and has to be cut the same way by both
    // entries.
    for (Rect r : {Rect{0, 0, 319, 199}, Rect{3, 5, 39, 27}, Rect{200, 0, 319, 199}, Rect{319, 199, 319, 199},
                   Rect{-20, -20, 400, 300}}) {
        SCOPED_TRACE(testing::Message() << r.x1 << "," << r.y1 << " - " << r.x2 << "," << r.y2);
        ASSERT_EQ(PcxSaveFile("OUT.PCX", r.x1, r.y1, r.x2, r.y2, 0), 0);
        const Bytes file = Get("OUT.PCX");
        uint32_t size = 0;
        ASSERT_EQ(PcxSaveBytes(out.data(), uint32_t(out.size()), size, r.x1, r.y1, r.x2, r.y2, 0), 0);
        EXPECT_TRUE(Bytes(out.begin(), out.begin() + size) == file);
        // Exactly enough room is enough; a byte less is refused without a write past it.
        Bytes exact(file.size() + 16, 0xEE);
        // Sixteen guard bytes lie behind the room that is announced; they are checked after the
        // refused call too.
        ASSERT_EQ(PcxSaveBytes(exact.data(), uint32_t(file.size()), size, r.x1, r.y1, r.x2, r.y2, 0), 0);
        EXPECT_EQ(size, file.size());
        EXPECT_EQ(PcxSaveBytes(exact.data(), uint32_t(file.size() - 1), size, r.x1, r.y1, r.x2, r.y2, 0),
                  kPcxBufferTooSmall);
        EXPECT_LT(size, file.size());
        EXPECT_EQ(Bytes(exact.begin() + file.size(), exact.end()), Bytes(16, 0xEE));
    }
    // Starts nonzero to show that a refused call sets the size as well. With a null target nothing
    // has been written, so it must be 0.
    uint32_t size = 99;
    EXPECT_EQ(PcxSaveBytes(nullptr, 1000, size, 0, 0, 9, 9, 0), kPcxBufferTooSmall);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(PcxSaveBytes(out.data(), 100, size, 0, 0, 9, 9, 0), kPcxBufferTooSmall);  // not even a header
    // The worst picture fits the largest size.
    for (int i = 0; i < 64000; ++i) Video()[i] = uint8_t(0xC0 + (i & 1));
    ASSERT_EQ(PcxSaveBytes(out.data(), uint32_t(out.size()), size, 0, 0, 319, 199, 0), 0);
    EXPECT_EQ(size, kPcxLargestFile);
    SetVideoMode(0x03);
    EXPECT_EQ(PcxSaveBytes(out.data(), uint32_t(out.size()), size, 0, 0, 319, 199, 0), kPcxWrongVideoMode);
}

TEST_F(PcxCodec, MissingFileOrDirectoryIsNotOpened) {
    fs::create_directory(Path("PICS"));
    // One comparison at the end covers both display calls: neither a missing file nor a directory
    // may change a pixel.
    std::memset(Video(), kUntouched, 64000);
    EXPECT_EQ(PcxDisplayFile("NONE.PCX", 0, 0, 0), kPcxOpenFailed);
    EXPECT_NE(PcxDisplayFile("PICS", 0, 0, 0), 0);
    PackedPalette pal;
    EXPECT_EQ(PcxReadPalette(kPcxVga256, "NONE.PCX", pal), kPcxOpenFailed);
    EXPECT_NE(PcxReadPalette(kPcxVga256, "PICS", pal), 0);
    EXPECT_EQ(Canvas(), Bytes(64000, kUntouched));
}

TEST_F(PcxCodec, ModeChecksOfTheReader) {
    Put("IN.PCX", PatternFile(4, 4, 4));
    // With no mode selected the answer is kPcxBadMode although the screen itself is in order; the
    // mode chosen in the codec and the one the BIOS shows are checked separately.
    InitPcx();
    EXPECT_EQ(PcxDisplayFile("IN.PCX", 0, 0, 0), kPcxBadMode);
    ASSERT_EQ(PcxSetMode(7), 0);  // a mode this program has no reader for
    EXPECT_EQ(PcxDisplayFile("IN.PCX", 0, 0, 0), kPcxWrongVideoMode);
    ASSERT_EQ(PcxSetMode(8), 0);
    SetVideoMode(0x03);
    EXPECT_EQ(PcxDisplayFile("IN.PCX", 0, 0, 0), kPcxWrongVideoMode);
    // The screen is still in text mode here, so two things are wrong at once and the status tells
    // which is checked first.
    Put("BAD.PCX", WithByte(PatternFile(4, 4, 4), 0, 0));
    EXPECT_EQ(PcxDisplayFile("BAD.PCX", 0, 0, 0), kPcxNotPcx);  // -5 comes before -7
}

// Long files cross many buffer refills; every buffer size gives the same picture.
TEST_F(PcxCodec, RefillsKeepRunsWhole) {
    static uint8_t buffer2048[2048];
    static uint8_t buffer20000[20000];
    Bytes px = RandomBytes(320 * 200, 7);
    Bytes data;
    // Mixed literals and runs of every length, some across rows.
    std::mt19937 rng(11);
    // Builds the file data and corrects px to match, so px ends up as the picture to expect. Draws
    // of 0 and of 64 to 69 become a bare byte, cut to 7 bits so that it cannot look like a count;
    // 1 to 63 become a run, whose value is copied over the next n - 1 pixels.
    for (size_t i = 0; i < px.size();) {
        // Held to what remains, so the last run ends exactly at the last pixel.
        size_t n = std::min<size_t>(px.size() - i, rng() % 70);
        if (n == 0 || n > 63) {
            px[i] &= 0x7F;
            data.push_back(px[i]);
            ++i;
            continue;
        }
        for (size_t k = 1; k < n; ++k) px[i + k] = px[i];
        data.push_back(uint8_t(0xC0 | n));
        data.push_back(px[i]);
        i += n;
    }
    Bytes f = FileBytes(Header(320, 200), data);
    AppendTrailer(f, 0x0C, Bytes(768, 0x40));
    Put("LONG.PCX", f);
    struct Case { uint8_t* buffer; uint16_t size; };
    // The pairs of a run lie at arbitrary offsets, so some are bound to straddle a refill; a count
    // parted from its value must still be put together.
    for (Case c : {Case{nullptr, 0}, Case{buffer2048, 2048}, Case{buffer20000, 20000}}) {
        ASSERT_EQ(PcxSetWorkBuffer(c.buffer, c.size), 0);
        std::memset(Video(), 0, 64000);
        ASSERT_EQ(PcxDisplayFile("LONG.PCX", 0, 0, 0), 0) << c.size;
        ASSERT_EQ(Canvas(), px) << c.size;
    }
}

TEST_F(PcxCodec, RoundTripsEveryKindOfPicture) {
    static uint8_t buffer[2048];
    struct Case { const char* name; Bytes pixels; };
    Bytes worst(64000);
    // Neighbours alternate and the row adds 0, 2 or 4, so neither a row nor the step to the next
    // one holds equal values, and with C0h as the floor each pixel takes two bytes.
    for (size_t i = 0; i < worst.size(); ++i) worst[i] = uint8_t(0xC0 + (i % 2) + 2 * ((i / 320) % 3));
    Bytes low = RandomBytes(64000, 3, 0, 0xBF);
    Bytes bands(64000);
    // Bands of 97 pixels need a run of 63 and one of 34, and since 97 does not divide 320 they
    // break at a different column from row to row.
    for (size_t i = 0; i < bands.size(); ++i) bands[i] = uint8_t((i / 97) % 256);
    for (const Case& c : {Case{"noise", RandomBytes(64000, 1)}, Case{"worst", worst},
                          Case{"low", low}, Case{"bands", bands}}) {
        for (uint16_t size : {uint16_t(0), uint16_t(2048)}) {
            ASSERT_EQ(PcxSetWorkBuffer(buffer, size), 0);
            std::memcpy(Video(), c.pixels.data(), 64000);
            ASSERT_EQ(PcxSaveFile("RT.PCX", 0, 0, 319, 199, 0), 0) << c.name;
            // Cleared between saving and reading, or a reader that drew nothing would pass.
            std::memset(Video(), 0, 64000);
            ASSERT_EQ(PcxDisplayFile("RT.PCX", 0, 0, 0), 0) << c.name;
            ASSERT_EQ(Canvas(), c.pixels) << c.name << " buffer " << size;
        }
    }
}

// ------------------------------------------------------------ palettes

TEST_F(PcxCodec, TrailerMarkers) {
    Bytes palette = DistinctPalette();
    Bytes times4 = palette;
    for (auto& v : times4) v = uint8_t(v * 4);
    // The stored pointer refers to one of the two arrays above, which must outlive the table.
    struct Case { const char* name; uint8_t version, marker; const Bytes* stored; int16_t status; };
    const Case cases[] = {
        {"marker 0Ch is divided by 4", 5, 0x0C, &times4, 0},
        {"marker 0Ah is taken unchanged", 5, 0x0A, &palette, 0},
        {"other marker", 5, 0x0B, &palette, kPcxBadPalette},
        {"version 3", 3, 0x0C, &times4, kPcxNotVersion5},
    };
    for (const Case& c : cases) {
        Bytes f = PatternFile(4, 4, 4);
        // PatternFile brings a trailer of its own; it is cut off so that the one under test is the
        // last thing in the file.
        f.resize(f.size() - kPcxTrailerSize);
        f[1] = c.version;
        AppendTrailer(f, c.marker, *c.stored);
        Put("PAL.PCX", f);
        PackedPalette out;
        // A known filling, so that a refused palette can be seen to have left the caller's array
        // alone.
        std::memset(out, 0x99, sizeof out);
        EXPECT_EQ(PcxReadPalette(kPcxVga256, "PAL.PCX", out), c.status) << c.name;
        if (c.status == 0) {
            EXPECT_EQ(Bytes(out, out + 768), palette) << c.name;
        } else {
            EXPECT_EQ(Bytes(out, out + 768), Bytes(768, 0x99)) << c.name << ": palette left alone";
        }
    }
}

TEST_F(PcxCodec, PaletteOfBadFiles) {
    PackedPalette out;
    // 128 bytes of header and 100 of data are fewer than the trailer's marker and 768 components
    // alone.
    Put("SHORT.PCX", FileBytes(Header(4, 4), Bytes(100, 1)));  // too short for a trailer
    EXPECT_EQ(PcxReadPalette(kPcxVga256, "SHORT.PCX", out), kPcxReadError);
    Put("TINY.PCX", {0x0A, 5, 1});
    EXPECT_EQ(PcxReadPalette(kPcxVga256, "TINY.PCX", out), kPcxReadError);
    Bytes notPcx = PatternFile(4, 4, 4);
    notPcx[0] = 0x42;
    Put("NOT.PCX", notPcx);
    EXPECT_EQ(PcxReadPalette(kPcxVga256, "NOT.PCX", out), kPcxNotPcx);
    Put("OK.PCX", PatternFile(4, 4, 4));
    // The mode is looked up in the table, so an index outside 0 to 21 gets a status of its own
    // even though the file is good.
    EXPECT_EQ(PcxReadPalette(22, "OK.PCX", out), kPcxNoRecord);
    EXPECT_EQ(PcxReadPalette(-1, "OK.PCX", out), kPcxNoRecord);
    EXPECT_EQ(PcxReadPalette(kPcxVga256, "OK.PCX", out), 0);
}

TEST_F(PcxCodec, SetPaletteLoadsTheDac) {
    Bytes palette = DistinctPalette();
    ASSERT_EQ(PcxSetPalette(palette.data()), 0);
    EXPECT_EQ(DacBytes(), palette);
    InitPcx();
    EXPECT_EQ(PcxSetPalette(palette.data()), kPcxBadMode);
    ASSERT_EQ(PcxSetMode(4), 0);  // monochrome: no palette to set
    EXPECT_EQ(PcxSetPalette(palette.data()), kPcxBadPalette);
}

TEST_F(PcxCodec, HeaderPalettesOfTheOtherKinds) {
    // hardware holds the registers of one kind in their natural number: 2 or 1 for the CGA modes,
    // 17 for EGA, 48 for 16-colour VGA. The length of the vector also sizes the array that is read
    // back.
    struct Case { uint16_t kind; Bytes hardware; };
    Bytes vga16(48);
    for (int i = 0; i < 48; ++i) vga16[i] = uint8_t((i * 5) & 63);
    Bytes ega(17);
    for (int i = 0; i < 16; ++i) ega[i] = uint8_t((i * 37) & 63);
    // The header has room for 16 colours of 3 bytes, so the seventeenth register cannot travel in
    // it and comes back as 0.
    ega[16] = 0;
    for (const Case& c : {Case{kPaletteCga4, {3, 1}}, Case{kPaletteCga2, {9}}, Case{kPaletteEga16, ega},
                          Case{kPaletteVga16, vga16}}) {
        uint8_t header[48];
        ASSERT_EQ(PcxHardwareToHeader(c.kind, c.hardware.data(), header), 0);
        Bytes back(c.hardware.size());
        ASSERT_EQ(PcxHeaderToHardware(c.kind, header, back.data()), 0);
        EXPECT_EQ(back, c.hardware) << "kind " << c.kind;
    }
    uint8_t header[48] = {};
    uint8_t hw[768];
    EXPECT_EQ(PcxHeaderToHardware(kPaletteMono, header, hw), kPcxBadPalette);
    EXPECT_EQ(PcxHardwareToHeader(kPaletteVga256, hw, header), kPcxBadPalette);
    // Register 3Fh (every bit) is white, 07h is the three high-intensity bits.
    const uint8_t regs[17] = {0x3F, 0x07, 0x38};
    // Each of the low three bits adds AAh to its colour and each of the high three 55h, so 3Fh
    // gives AAh + 55h = FFh in all components, 07h gives AAh and 38h gives 55h.
    ASSERT_EQ(PcxHardwareToHeader(kPaletteEga16, regs, header), 0);
    EXPECT_EQ(Bytes(header, header + 9), (Bytes{0xFF, 0xFF, 0xFF, 0xAA, 0xAA, 0xAA, 0x55, 0x55, 0x55}));

    // Read from a file's header for a 16-colour mode.
    Bytes f = PatternFile(4, 4, 4);
    std::memcpy(f.data() + 16, vga16.data(), 48);
    // The 3 sets the two low bits that a 6-bit register cannot hold, so the reader must drop them:
    // 45 is stored as 183, and 183 / 4 is 45 again.
    for (int i = 0; i < 48; ++i) f[16 + i] = uint8_t(vga16[i] * 4 + 3);
    Put("V16.PCX", f);
    uint8_t out[768];
    ASSERT_EQ(PcxReadPalette(7, "V16.PCX", out), 0);
    EXPECT_EQ(Bytes(out, out + 48), vga16);
    EXPECT_EQ(PcxReadPalette(4, "V16.PCX", out), kPcxBadPalette);
}

// ------------------------------------------------------------ saving safely

TEST_F(PcxCodec, FailedSaveLeavesTheOldFile) {
    const Bytes old = {1, 2, 3, 4, 5};
    Put("KEEP.PCX", old);
    // The failures are brought about one after another, each with the earlier one put right first:
    // text mode, then no mode selected, then an area wholly right of the screen.
    SetVideoMode(0x03);
    EXPECT_EQ(PcxSaveFile("KEEP.PCX", 0, 0, 319, 199, 0), kPcxWrongVideoMode);
    EXPECT_EQ(Get("KEEP.PCX"), old);
    SetVideoMode(0x13);
    InitPcx();
    EXPECT_EQ(PcxSaveFile("KEEP.PCX", 0, 0, 319, 199, 0), kPcxBadMode);
    EXPECT_EQ(Get("KEEP.PCX"), old);
    ASSERT_EQ(PcxSetMode(8), 0);
    EXPECT_EQ(PcxSaveFile("KEEP.PCX", 400, 0, 500, 10, 0), kPcxWriteError);  // nothing on screen
    EXPECT_EQ(Get("KEEP.PCX"), old);
    EXPECT_EQ(PcxSaveFile("NEW.PCX", 0, 0, 319, 199, 0), 0);
    // The exact listing also shows that neither the failures nor the success left a temporary file
    // behind.
    EXPECT_EQ(Listing(), (std::vector<std::string>{"KEEP.PCX", "NEW.PCX"}));
}

TEST_F(PcxCodec, SaveReplacesAnExistingFile) {
    Put("PIC.PCX", Bytes(5000, 0xAB));
    Bytes px = RandomBytes(64000, 5);
    std::memcpy(Video(), px.data(), 64000);
    ASSERT_EQ(PcxSaveFile("PIC.PCX", 0, 0, 319, 199, 0), 0);
    EXPECT_EQ(Listing(), (std::vector<std::string>{"PIC.PCX"}));
    std::memset(Video(), 0, 64000);
    // Written under upper case and opened under lower case, as DOS names make no difference
    // between them.
    ASSERT_EQ(PcxDisplayFile("pic.pcx", 0, 0, 0), 0);
    EXPECT_EQ(Canvas(), px);
}

TEST_F(PcxCodec, SaveRefusesNamesThatCannotBeFiles) {
    fs::create_directory(Path("PICS"));
    // Wildcards, a directory and a path through a directory that does not exist are refused alike.
    // The listing afterwards shows that no file was created on the way.
    for (const char* name : {"*.pcx", "A?.PCX", "", "PICS", "NODIR\\A.PCX"})
        EXPECT_EQ(PcxSaveFile(name, 0, 0, 319, 199, 0), kPcxOpenFailed) << name;
    EXPECT_EQ(Listing(), (std::vector<std::string>{"PICS"}));
    // A backslash separates directories as in DOS, and the file lands in the matching directory of
    // the host.
    EXPECT_EQ(PcxSaveFile("PICS\\IN.PCX", 0, 0, 319, 199, 0), 0);
    EXPECT_TRUE(fs::exists(Path("PICS") / "IN.PCX"));
}

}  // namespace

namespace {

// The rows of a saved file as stored, fill bytes included: every run spelt
// out, read by the format's rule alone.
Bytes StoredRows(const Bytes& file) {
    const PcxHeader h = DecodePcxHeader(file.data());
    const size_t want = size_t(h.bytesPerLine) * (h.yMax - h.yMin + 1);
    Bytes rows;
    // The first condition keeps i ahead of the trailer, so the value after a count is still inside
    // the file; the second stops once the rows the header promises are complete.
    for (size_t i = kData; i + kPcxTrailerSize < file.size() && rows.size() < want; ++i) {
        if (file[i] >= 0xC0) {
            // Inserts the value as many times as the count says; a count of 0 adds nothing.
            rows.insert(rows.end(), file[i] & 0x3F, file[i + 1]);
            ++i;
        } else {
            rows.push_back(file[i]);
        }
    }
    return rows;
}

// An odd width gets one fill byte a row: the screen pixel right of the area,
// as the rows are read, but 0 where the area ends at the right edge, not the
// next row's first pixel.
TEST_F(PcxCodec, FillByteOfOddWidths) {
    // Values run from 1 to 251 and are never 0, so a fill byte of 0 at the right edge cannot be
    // mistaken for a pixel, least of all the first one of the next row.
    for (int i = 0; i < 64000; ++i) Video()[i] = uint8_t(1 + i % 251);
    struct Case { int16_t x1, y1, x2, y2; bool atEdge; };
    for (Case c : {Case{1, 0, 319, 199, true}, Case{319, 5, 319, 9, true}, Case{101, 7, 319, 7, true},
                   Case{0, 0, 318, 3, false}, Case{5, 2, 9, 4, false}}) {
        SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2);
        ASSERT_EQ(PcxSaveFile("ODD.PCX", c.x1, c.y1, c.x2, c.y2, 0), 0);
        const Bytes file = Get("ODD.PCX");
        // Each area here has an odd width, so one fill byte makes the line even: columns 5 to 9
        // are 5 pixels in lines of 6.
        const int width = c.x2 - c.x1 + 1, bpl = width + 1;
        ASSERT_EQ(DecodePcxHeader(file.data()).bytesPerLine, bpl);
        const Bytes rows = StoredRows(file);
        ASSERT_EQ(rows.size(), size_t(bpl) * (c.y2 - c.y1 + 1));
        for (int y = c.y1; y <= c.y2; ++y) {
            const uint8_t* stored = rows.data() + size_t(y - c.y1) * bpl;
            ASSERT_EQ(Bytes(stored, stored + width), Bytes(Video() + y * 320 + c.x1, Video() + y * 320 + c.x2 + 1));
            ASSERT_EQ(stored[width], c.atEdge ? 0 : Video()[y * 320 + c.x2 + 1]) << "row " << y;
        }
    }
}

// Many saves in one run, each through its own temporary name beside the
// target, some of those names already taken: every save lands whole under
// its own name and leaves nothing else behind.
TEST_F(PcxCodec, ManySavesInOneRun) {
    std::vector<std::string> expected;
    // Takes the numbers 0, 3, 6 and so on to 18, the last one spelt CPSV0012.$$$ in hex. The names
    // go into expected as well, because a save has to step round such a file and leave it in
    // place.
    for (int n = 0; n < 0x14; n += 3) {  // a kill's leftovers in some of the names
        char name[16];
        std::snprintf(name, sizeof name, "CPSV%04X.$$$", n);
        Put(name, {1});
        expected.push_back(name);
    }
    for (int save = 0; save < 40; ++save) {
        // Forty saves share 25 names, so saves 25 to 39 replace the pictures P0 to P14. A name
        // therefore joins the expected list just the first time round.
        const std::string name = "P" + std::to_string(save % 25) + ".PCX";
        Bytes px = RandomBytes(64000, uint32_t(save));
        std::memcpy(Video(), px.data(), 64000);
        ASSERT_EQ(PcxSaveFile(name, 0, 0, 319, 199, 0), 0) << "save " << save;
        std::memset(Video(), 0, 64000);
        ASSERT_EQ(PcxDisplayFile(name, 0, 0, 0), 0) << "save " << save;
        ASSERT_EQ(Canvas(), px) << "save " << save;
        if (save < 25) expected.push_back(name);
    }
    // Sorted as text to match the listing, where P10 comes before P2.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Listing(), expected);
}

}  // namespace

namespace {

// ------------------------------------------------------------ the coder against plain models

// The writer's bytes as the format gives them, a byte at a time: rows of
// bytes per line from the area's left column (0 past the screen's right
// edge), runs of up to 63 that end with the row, a single value below C0h as
// itself, and the picture's very last run always as a count and a value.
Bytes ModelPixelData(const uint8_t* screen, int x1, int y1, int x2, int y2) {
    // Lines are padded to an even length: a width of 37 gives 38 bytes, and the extra one is
    // fetched by at() like a pixel.
    const int width = x2 - x1 + 1, bpl = width + (width & 1);
    Bytes out;
    for (int y = y1; y <= y2; ++y) {
        for (int i = 0; i < bpl;) {
            // k may reach one column beyond the area. On the screen this is the neighbouring
            // pixel; past column 319 it is 0, as the index would otherwise run into the next row.
            auto at = [&](int k) { return x1 + k < 320 ? screen[y * 320 + x1 + k] : uint8_t(0); };
            const uint8_t v = at(i);
            int n = 1;
            while (i + n < bpl && n < 63 && at(i + n) == v) ++n;
            i += n;
            // i already points behind the run, so i == bpl on row y2 identifies the last run of
            // the picture, which keeps its count even when it is a single low value.
            if (n == 1 && v < 0xC0 && !(y == y2 && i == bpl)) {
                out.push_back(v);
            } else {
                out.push_back(uint8_t(0xC0 | n));
                out.push_back(v);
            }
        }
    }
    return out;
}

// Pictures of every mixture the coder has a path for: a photograph's single
// values and short runs, long runs, all single values low, high or mixed,
// noise, and runs of every length up to beyond 63.
std::vector<std::pair<const char*, Bytes>> VariedPictures() {
    std::vector<std::pair<const char*, Bytes>> pictures;
    // The fixed seed makes each call return the same pictures, so the vector widths are compared
    // on equal input.
    std::mt19937 rng(5);
    Bytes photo(64000);
    for (int i = 0; i < 64000; ++i) {  // a dithered gradient: neighbours mostly differ
        // The gradient reaches 199 + 49 = 248 in the last corner; the dither added below can push
        // it past 255, where the cast wraps it.
        const int base = (i % 320) * 200 / 320 + (i / 320) / 4;
        photo[i] = uint8_t(base + int(rng() % 3) * 17 + ((rng() % 8 == 0) ? 0 : int(rng() % 2)));
        if (i && rng() % 6 == 0) photo[i] = photo[i - 1];  // a short run now and then
    }
    pictures.push_back({"photo", photo});
    Bytes shortRuns(64000);  // single values and runs of 2 to 12 of both halves, as a dithered photograph's
    for (size_t i = 0; i < shortRuns.size();) {
        const size_t n = std::min<size_t>(shortRuns.size() - i, rng() % 2 ? 1 : 2 + rng() % 11);
        std::memset(shortRuns.data() + i, int(rng() % 256), n);
        i += n;
    }
    pictures.push_back({"short runs", shortRuns});
    Bytes runs(64000);
    for (size_t i = 0; i < runs.size();) {
        // Lengths go up to 80, beyond the longest count: 80 equal pixels within a row must be
        // split into 63 and 17.
        const size_t n = std::min<size_t>(runs.size() - i, 1 + rng() % 80);
        std::memset(runs.data() + i, int(rng() % 256), n);
        i += n;
    }
    pictures.push_back({"runs of every length", runs});
    Bytes high(64000), low(64000), mixed(64000);
    for (int i = 0; i < 64000; ++i) {
        // The added row number shifts the pattern by one on each row, and neighbours differ
        // throughout, so there is no run to find.
        high[i] = uint8_t(0xC0 + (i + i / 320) % 64);
        low[i] = uint8_t((i * 7 + i / 320) % 0xC0);
        mixed[i] = uint8_t(i % 2 ? 0xC0 + (i * 5) % 64 : (i * 3) % 0xC0);
    }
    pictures.push_back({"single high values", high});
    pictures.push_back({"single low values", low});
    pictures.push_back({"single values high and low", mixed});
    pictures.push_back({"noise", RandomBytes(64000, 21)});
    Bytes rowsOfKinds(64000);  // rows that change kind from one to the next
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            const uint8_t* kind[] = {high.data(), low.data(), runs.data(), photo.data()};
            // The kind changes after three rows, so a coder that picks its path by row has to
            // switch over while its output continues.
            rowsOfKinds[y * 320 + x] = kind[(y / 3) % 4][y * 320 + x];
        }
    pictures.push_back({"rows of each kind in turn", rowsOfKinds});
    return pictures;
}

struct Area { int16_t x1, y1, x2, y2; };
// Widths of 16, 17 and 33 sit on or just past multiples of a 16-byte block; others are a single
// column, a single row and a single pixel. Starts at columns 1, 3 and 5 make the rows unaligned.
constexpr Area kAreas[] = {{0, 0, 319, 199}, {3, 5, 39, 27},   {0, 0, 15, 9},    {0, 0, 16, 9},
                           {1, 1, 17, 3},    {5, 0, 37, 199},  {300, 190, 319, 199}, {1, 0, 319, 199},
                           {319, 0, 319, 199}, {0, 199, 319, 199}, {100, 50, 100, 50}};

// The widths of vector paths the coder is held to the models with: as wide
// as this processor has, 16-byte blocks, and the plain loops.
constexpr int kVectorBits[] = {256, 128, 0};

// The writer puts out exactly the model's bytes, whichever path each row takes.
TEST_F(PcxCodec, WriterBytesMatchThePlainModel) {
    Bytes file(kPcxLargestFile);
    for (int bits : kVectorBits) {
        for (const auto& [name, pixels] : VariedPictures()) {
            SCOPED_TRACE(testing::Message() << "vectors of " << bits << " bits");
            Mode8VectorBits(bits);
            std::memcpy(Video(), pixels.data(), 64000);
            for (Area a : kAreas) {
                uint32_t size = 0;
                ASSERT_EQ(PcxSaveBytes(file.data(), uint32_t(file.size()), size, a.x1, a.y1, a.x2, a.y2, 0), 0);
                const Bytes model = ModelPixelData(pixels.data(), a.x1, a.y1, a.x2, a.y2);
                // The length is settled first, so the slice compared next is known to lie within
                // the file.
                ASSERT_EQ(size, kData + model.size() + kPcxTrailerSize) << name << " " << a.x1 << "," << a.y1;
                ASSERT_TRUE(Bytes(file.begin() + kData, file.begin() + kData + model.size()) == model)
                    << name << " " << a.x1 << "," << a.y1 << " - " << a.x2 << "," << a.y2;
            }
        }
    }
}

// What the format says the screen shows after decoding file at (x, y): a
// pixel at a time, cut at the screen's edges, stopping after the last row
// or where the data end.
void ModelDecode(const Bytes& file, int x, int y, uint8_t* screen) {
    if (file.size() < kData) return;
    const PcxHeader h = DecodePcxHeader(file.data());
    // Worked out in int, so extents of 0 to 65535 give 65536 and an xMax below xMin a width of 0
    // or less, for which no pixel is drawn.
    const int width = int(h.xMax) - h.xMin + 1, height = int(h.yMax) - h.yMin + 1, bpl = h.bytesPerLine;
    if (bpl == 0) return;
    int column = 0, row = 0;
    for (size_t pos = kData; row < height && pos < file.size();) {
        int n = 1;
        uint8_t v = file[pos];
        if (v >= 0xC0) {
            // A count that is the last byte of the data has no value, and decoding ends there.
            if (pos + 1 >= file.size()) return;
            n = v & 0x3F;
            v = file[pos + 1];
            pos += 2;
        } else {
            ++pos;
        }
        for (; n > 0 && row < height; --n) {
            const int sx = x + column, sy = y + row;
            // Columns from width on are fill bytes: they move the position along but are not
            // drawn, and neither is what falls outside the screen.
            if (column < width && sx >= 0 && sx < 320 && sy >= 0 && sy < 200) screen[sy * 320 + sx] = v;
            // Rows end by bytes per line and not by width, and the test sits inside the run, so a
            // run may go on into the next row.
            if (++column == bpl) {
                column = 0;
                ++row;
                if (y + row >= 200) return;
            }
        }
    }
}

// The reader puts exactly the model's pixels on the screen: each picture
// above saved in several areas, read back at places that cut it at every
// edge, whole and cut short.
TEST_F(PcxCodec, ReaderPixelsMatchThePlainModel) {
    Bytes file(kPcxLargestFile);
    std::mt19937 rng(8);
    struct Place { int16_t x, y; };
    const Place places[] = {{0, 0}, {-7, -3}, {5, 2}, {300, 190}, {-319, 0}, {17, -150}, {319, 199}};
    Bytes want(65536);
    for (int bits : kVectorBits) {
        for (const auto& [name, pixels] : VariedPictures()) {
            SCOPED_TRACE(testing::Message() << "vectors of " << bits << " bits");
            Mode8VectorBits(bits);
            for (Area a : kAreas) {
                // Copied in again for each area, because reading the pictures back overwrites the
                // canvas the save takes its pixels from.
                std::memcpy(Video(), pixels.data(), 64000);
                uint32_t size = 0;
                ASSERT_EQ(PcxSaveBytes(file.data(), uint32_t(file.size()), size, a.x1, a.y1, a.x2, a.y2, 0), 0);
                const Bytes whole(file.begin(), file.begin() + size);
                for (Place p : places) {
                    // Keeps the whole header and drops at least the last byte. The cut may fall in
                    // the pixel data, even between a count and its value, or in the trailer.
                    const Bytes cut(whole.begin(), whole.begin() + kData + rng() % (size - kData));
                    for (const Bytes& f : {whole, cut}) {
                        std::memset(Video(), kUntouched, 65536);
                        std::memset(want.data(), kUntouched, 65536);
                        ModelDecode(f, p.x, p.y, want.data());
                        ASSERT_EQ(PcxDisplayBytes(f.data(), uint32_t(f.size()), p.x, p.y, 0), 0);
                        ASSERT_TRUE(Bytes(Video(), Video() + 65536) == want)
                            << name << " area " << a.x1 << "," << a.y1 << " at " << p.x << "," << p.y << ", "
                            << f.size() << " of " << size << " bytes";
                    }
                }
            }
        }
    }
}

// Made-up data of every kind of byte (counts of 0 to 63 included), in rows
// of odd, even, narrow and too wide lengths: the reader agrees with the model.
TEST_F(PcxCodec, ReaderMatchesTheModelOnAnyData) {
    std::mt19937 rng(13);
    Bytes want(65536);
    for (int round = 0; round < 1200; ++round) {
        // Takes the widths in turn, so each gets 400 of the 1200 rounds.
        const int bits = kVectorBits[round % 3];
        Mode8VectorBits(bits);
        const int w = 1 + int(rng() % 400), h = 1 + int(rng() % 220);
        const int bpl = w + int(rng() % 3);
        // Up to 2999 bytes often end before the picture does; a quarter of the rounds get 80000
        // more, to reach the bottom of large pictures as well.
        Bytes data(rng() % 3000 + (rng() % 4 == 0 ? 80000 : 0));
        const int kind = int(rng() % 5);
        for (auto& b : data) {
            // One draw serves both decisions: the low bits choose the sort of byte, and the bits
            // from 8 up give the count or value, so the two are not tied together.
            const uint32_t r = rng();
            b = kind == 0   ? uint8_t(r)                                            // anything
                : kind == 1 ? uint8_t(r % 5 == 0 ? 0xC1 : r % 0xC0)                 // mostly literals
                : kind == 2 ? uint8_t(r % 2 ? 0xC1 : 0xC0 + (r >> 8) % 64)          // pairs
                : kind == 3 ? uint8_t(r % 7 == 0 ? 0xC0 + (r >> 8) % 64 : r % 256)  // mixed
                            : uint8_t(r % 3 == 0 ? 0xC1 + (r >> 8) % 8 : r % 256);  // short runs, a photograph's
        }
        const Bytes f = FileBytes(Header(w, h, bpl), data);
        // Positions run from -60 to 339 and from -30 to 229, so some pictures are cut at the left
        // or top and some lie wholly off the screen.
        const int16_t x = machine::Wrap16(int(rng() % 400) - 60), y = machine::Wrap16(int(rng() % 260) - 30);
        std::memset(Video(), kUntouched, 65536);
        std::memset(want.data(), kUntouched, 65536);
        ModelDecode(f, x, y, want.data());
        ASSERT_EQ(PcxDisplayBytes(f.data(), uint32_t(f.size()), x, y, 0), 0);
        ASSERT_TRUE(Bytes(Video(), Video() + 65536) == want)
            << "round " << round << ", vectors of " << bits << " bits: " << w << " x " << h << ", " << bpl
            << " a row, kind " << kind << " at " << x << "," << y;
    }
}

}  // namespace
