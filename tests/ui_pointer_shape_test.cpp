// Pointer shape files: the two we ship and the text-stream reading of .CUR data.
#include <fstream>
#include <iterator>

#include "support/toolkit_support.h"
#include "ui/pointer_shape.h"

namespace {

using namespace toolkittest;

// EncodeCur's result is not passed on, so callers hand in shapes that can be stored.
Bytes Encoded(const ui::PointerShape& shape) {
    Bytes b(ui::kCurFileBytes);
    ui::EncodeCur(shape, b.data());
    return b;
}

// Comparing field by field leaves any padding in the struct out of the result.
bool SameShape(const ui::PointerShape& a, const ui::PointerShape& b) {
    return a.hotX == b.hotX && a.hotY == b.hotY &&
           std::memcmp(a.screenMask, b.screenMask, sizeof a.screenMask) == 0 &&
           std::memcmp(a.pointerMask, b.pointerMask, sizeof a.pointerMask) == 0;
}

TEST(CursorFiles, ShippedArrowsAreStorableAndReadBackWhole) {
    struct Case { const char* name; bool right; int16_t hotX; };
    for (const Case& c : {Case{"Larrow.CUR", false, 0}, Case{"Rarrow.CUR", true, 15}}) {
        SCOPED_TRACE(c.name);
        std::ifstream in(fs::path(CHROMAPAD_DATA_DIR) / c.name, std::ios::binary);
        Bytes file((std::istreambuf_iterator<char>(in)), {});
        // A file that could not be opened reads as 0 bytes and stops the test here, before
        // DecodeCurText sees it.
        ASSERT_EQ(file.size(), 66u);
        // DecodeCurText ends a string at 10 or 13 and the whole text at 26, so one such byte would
        // cut the arrow short.
        for (uint8_t b : file) {
            EXPECT_NE(b, 10);
            EXPECT_NE(b, 13);
            EXPECT_NE(b, 26);
        }
        ui::PointerShape shape{};
        EXPECT_EQ(ui::DecodeCurText(file.data(), uint32_t(file.size()), shape), 66);
        EXPECT_TRUE(SameShape(shape, ui::ArrowShape(c.right)));
        EXPECT_EQ(shape.hotX, c.hotX);
        EXPECT_EQ(shape.hotY, 0);
        // The hot spot is on the outline: opaque and black.
        uint16_t bit = uint16_t(0x8000 >> shape.hotX);
        EXPECT_EQ(shape.screenMask[0] & bit, 0);
        EXPECT_EQ(shape.pointerMask[0] & bit, 0);
        // A white inside: some pixels are opaque and white.
        int white = 0;
        // A set pointer bit over a clear screen bit is a white pixel. The complement widens to
        // int, but the 16-bit pointer mask clears the upper bits again.
        for (int r = 0; r < 16; ++r) white += __builtin_popcount(shape.pointerMask[r] & ~shape.screenMask[r]);
        EXPECT_GT(white, 20);
    }
}

TEST(CursorFiles, MirroredArrowsAreMirrors) {
    ui::PointerShape l = ui::ArrowShape(false), r = ui::ArrowShape(true);
    for (int row = 0; row < 16; ++row) {
        uint16_t mirrored = 0;
        // Bit b moves to bit 15 - b, so a left row of 0x3FFF must appear as 0xFFFC on the right.
        for (int b = 0; b < 16; ++b)
            if (l.screenMask[row] & (1 << b)) mirrored |= uint16_t(1 << (15 - b));
        EXPECT_EQ(r.screenMask[row], mirrored) << row;
    }
}

TEST(CursorText, LineEndsEndOfTextAndShortFiles) {
    const Bytes good = Encoded(ui::ArrowShape(false));
    struct Case {
        const char* what;
        Bytes data;
        int taken;
        uint16_t screen0, pointer0, pointer15;
    };
    // Both helpers work on copies, so good stays whole for the later cases.
    auto with = [&](int at, uint8_t v) { Bytes b = good; b[at] = v; return b; };
    auto cut = [&](size_t n) { return Bytes(good.begin(), good.begin() + long(n)); };
    Bytes longer = good;
    // The line end added here lies past byte 66, where reading has already stopped, so it changes
    // nothing.
    longer.insert(longer.end(), {1, 2, 3, 13, 10});
    // Bytes 0 and 1 are the hot spot, 2 to 33 the screen mask and 34 to 65 the pointer mask, high
    // byte first. What is not read becomes 0x1A: a 13 at byte 3 keeps the 0x3F before it and gives
    // 0x3F1A. Byte 40 is in pointer row 3, so row 0 survives and row 15 is filler.
    const Case cases[] = {
        {"whole", good, 66, 0x3FFF, 0x0000, 0x0000},
        {"longer", longer, 66, 0x3FFF, 0x0000, 0x0000},
        // A 13 inside the screen mask ends that string; the pointer mask string
        // then starts at the line end and is empty.
        {"CR in screen mask", with(3, 13), 3, 0x3F1A, 0x1A1A, 0x1A1A},
        {"LF in pointer mask", with(40, 10), 40, 0x3FFF, 0x0000, 0x1A1A},
        {"Ctrl-Z ends the file", with(2, 26), 2, 0x1A1A, 0x1A1A, 0x1A1A},
        {"cut after 20 bytes", cut(20), 20, 0x3FFF, 0x1A1A, 0x1A1A},
        {"empty", Bytes{}, 0, 0x1A1A, 0x1A1A, 0x1A1A},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starting from zeros shows that the 0x1A filler is written by the decoder.
        ui::PointerShape s{};
        EXPECT_EQ(ui::DecodeCurText(c.data.data(), uint32_t(c.data.size()), s), c.taken);
        EXPECT_EQ(s.screenMask[0], c.screen0);
        EXPECT_EQ(s.pointerMask[0], c.pointer0);
        EXPECT_EQ(s.pointerMask[15], c.pointer15);
    }
}

TEST(CursorText, UnstorableShapesAreRefused) {
    ui::PointerShape s = ui::ArrowShape(false);
    uint8_t out[ui::kCurFileBytes];
    EXPECT_TRUE(ui::EncodeCur(s, out));
    // The high byte is 13, which would end the string when read back.
    s.pointerMask[3] = 0x0D00;
    EXPECT_FALSE(ui::EncodeCur(s, out));
    // Starting from a fresh arrow leaves the hot spot as the only reason for the second refusal.
    s = ui::ArrowShape(false);
    s.hotY = 26;
    EXPECT_FALSE(ui::EncodeCur(s, out));
}

class CursorLoadTest : public ToolkitFixture {};

TEST_F(CursorLoadTest, LoadingHandsTheShapeToTheDriverAndMissingFilesKeepIt) {
    Start(true);
    ui::LoadPointerShape("Larrow.CUR");   // from the data folder
    EXPECT_TRUE(SameShape(ui::pointerShape, ui::ArrowShape(false)));
    EXPECT_TRUE(devices::MouseUsable);
    ui::LoadPointerShape("nothere.cur");
    EXPECT_TRUE(SameShape(ui::pointerShape, ui::ArrowShape(false)));
    Bytes mine = Encoded(ui::ArrowShape(true));
    // Byte 0 is hotX. The value 7 differs from both shipped arrows (0 and 15), so it can only come
    // from this file.
    mine[0] = 7;
    WriteHostFile(dir_ / "MINE.CUR", mine);
    // The name differs in case from the file written above, and the load must still find it.
    ui::LoadPointerShape("mine.cur");
    EXPECT_EQ(ui::pointerShape.hotX, 7);
    int x = 0, y = 0, hx = 0, hy = 0;
    const uint16_t *screen = nullptr, *cursor = nullptr;
    devices::ShowMouse();
    // The assertion also guards the screen pointer, which is null until this call fills it in.
    ASSERT_TRUE(machine::host::PointerVisible(x, y, screen, cursor, hx, hy));
    EXPECT_EQ(hx, 7);
    EXPECT_EQ(screen[5], ui::ArrowShape(true).screenMask[5]);
}

TEST_F(CursorLoadTest, WithoutADriverNothingIsCalled) {
    Start(false);
    ui::LoadPointerShape("Larrow.CUR");
    EXPECT_FALSE(devices::MouseUsable);
    EXPECT_EQ(devices::ShowCount, 0);
}

}  // namespace
