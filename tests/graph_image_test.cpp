// Images: sizes, saving and putting back, the put operations and clipping.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/graph/graph.h"
#include "platform/machine/host.h"
#include "platform/machine/machine.h"
#include "platform/machine/wrap16.h"

namespace {

using namespace graph;

// Start of the 64 KB video segment; the tests treat its first 64000 bytes as 200 rows of 320
// one-byte pixels.
uint8_t* Vram() { return machine::Segment(machine::kVideoSegment); }

class ImageTest : public ::testing::Test {
protected:
    // The machine is reset before the graph library starts on it. The whole segment is cleared, so
    // the 1536 bytes past the last row begin at zero too.
    void SetUp() override {
        machine::host::Reset(machine::Settings{});
        InitGraphLibrary();
        std::memset(Vram(), 0, 65536);
    }
    // Neighbouring pixels differ by 31 and a pixel differs from the one above it by 199 (320 * 31
    // + 7, mod 256), so an image displaced by one pixel either way cannot match.
    static void Pattern(int seed) {
        for (int i = 0; i < 64000; ++i) Vram()[i] = uint8_t(i * 31 + i / 320 * 7 + seed);
    }
    static uint8_t At(int x, int y) { return Vram()[y * 320 + x]; }
};

TEST_F(ImageTest, ImageSizeIsHeaderPlusPixelsUpTo16Bits) {
    struct Case { int16_t x1, y1, x2, y2; uint16_t size; };
    // The size is 4 + width * height, or 0 once that exceeds 65535. Columns -32768 to 32762 make
    // 65531 pixels, 65535 bytes with the header; one more column gives 0. The full square has 2^32
    // pixels, a product that would wrap to 0 in 32 bits.
    const Case cases[] = {
        {0, 0, 0, 0, 5},
        {0, 0, 319, 199, 4 + 64000},
        {319, 199, 0, 0, 4 + 64000},        // corners in any order
        {10, 5, 3, 9, 4 + 8 * 5},
        {0, 0, 255, 254, 4 + 256 * 255},
        {0, 0, 255, 255, 0},                // 65540 bytes do not fit
        {-32768, 0, 32762, 0, 65535},       // the largest that fits
        {-32768, 0, 32763, 0, 0},
        {-32768, -32768, 32767, 32767, 0},
        {-32768, 0, 32767, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ImageSize(c.x1, c.y1, c.x2, c.y2), c.size) << c.x1 << "," << c.y1 << " " << c.x2
                                                             << "," << c.y2;
}

TEST_F(ImageTest, GetAndPutRoundTripWithCornersInAnyOrder) {
    Pattern(1);
    std::vector<uint8_t> a(ImageSize(20, 30, 59, 44)), b(ImageSize(59, 44, 20, 30));
    GetImage(20, 30, 59, 44, a.data());
    GetImage(59, 44, 20, 30, b.data());
    EXPECT_EQ(a, b);
    // The source rows, 30 to 44, lie clear of the target rows, 100 to 114, so this snapshot serves
    // as both source and background.
    std::vector<uint8_t> screen(Vram(), Vram() + 64000);
    PutImage(100, 100, a.data(), CopyPut);
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(At(100 + x, 100 + y), screen[(30 + y) * 320 + 20 + x]) << x << "," << y;
    // The 40 by 15 image ends at column 139 and row 114; these pixels just outside it must keep
    // their old values.
    EXPECT_EQ(At(99, 100), screen[100 * 320 + 99]);
    EXPECT_EQ(At(140, 100), screen[100 * 320 + 140]);
    EXPECT_EQ(At(100, 115), screen[115 * 320 + 100]);
}

TEST_F(ImageTest, PutOperations) {
    struct Case { int16_t op; uint8_t (*expect)(uint8_t dst, uint8_t src); };
    const Case cases[] = {
        {CopyPut, [](uint8_t, uint8_t s) { return s; }},
        {XORPut, [](uint8_t d, uint8_t s) { return uint8_t(d ^ s); }},
        {OrPut, [](uint8_t d, uint8_t s) { return uint8_t(d | s); }},
        {AndPut, [](uint8_t d, uint8_t s) { return uint8_t(d & s); }},
        {NotPut, [](uint8_t, uint8_t s) { return uint8_t(~s); }},
    };
    for (const Case& c : cases) {
        Pattern(2);
        std::vector<uint8_t> img(ImageSize(0, 0, 15, 15));
        GetImage(0, 0, 15, 15, img.data());
        // A second seed makes background and image differ: the first pixel has source 2 over 255,
        // so XORPut must give 253 and AndPut 2.
        Pattern(77);
        std::vector<uint8_t> before(Vram(), Vram() + 64000);
        PutImage(50, 60, img.data(), c.op);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                ASSERT_EQ(At(50 + x, 60 + y),
                          c.expect(before[(60 + y) * 320 + 50 + x], img[4 + y * 16 + x]))
                    << "op " << c.op << " at " << x << "," << y;
    }
}

TEST_F(ImageTest, PuttingPastTheScreenEdgesIsClipped) {
    Pattern(3);
    std::vector<uint8_t> img(ImageSize(0, 0, 29, 19));
    GetImage(0, 0, 29, 19, img.data());
    struct Case { int16_t x, y; };
    // At (310, 190) a 10 by 10 corner shows, at (-29, -19) only the image's last pixel. At 32767
    // the far edge passes the 16-bit range, and a wrapped sum must not bring pixels back on
    // screen.
    const Case cases[] = {{310, 190}, {-25, -15}, {-25, 190}, {300, -10}, {-32768, 32767},
                          {32767, -32768}, {319, 199}, {-29, -19}};
    for (const Case& c : cases) {
        std::memset(Vram(), 0, 65536);
        PutImage(c.x, c.y, img.data(), CopyPut);
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x) {
                const int ix = x - c.x, iy = y - c.y;
                const bool in = ix >= 0 && ix < 30 && iy >= 0 && iy < 20;
                ASSERT_EQ(At(x, y), in ? img[4 + iy * 30 + ix] : 0) << c.x << "," << c.y;
            }
        // Row 200 would start at byte 64000, so an image not cut at the bottom would show up here.
        for (int i = 64000; i < 65536; ++i) ASSERT_EQ(Vram()[i], 0) << c.x << "," << c.y;
    }
}

TEST_F(ImageTest, PieceSavedAtAnEdgeGoesBackWhereItCameFrom) {
    // The text tool saves a box that hangs below the screen and restores it.
    Pattern(4);
    std::vector<uint8_t> screen(Vram(), Vram() + 64000);
    for (const auto& corner : {std::pair<int16_t, int16_t>{1, 198}, {-10, -10}, {300, 5}}) {
        const int16_t x = corner.first, y = corner.second;
        const uint16_t size = ImageSize(x, y, machine::Wrap16(x + 40), machine::Wrap16(y + 30));
        // The size covers the whole 41 by 31 box, 1275 bytes, even where it hangs off the screen.
        // The 16 extra bytes are a guard against writes past it.
        std::vector<uint8_t> img(size + 16, 0xEE);
        GetImage(x, y, machine::Wrap16(x + 40), machine::Wrap16(y + 30), img.data());
        for (size_t i = size; i < img.size(); ++i) ASSERT_EQ(img[i], 0xEE);   // stays in the buffer
        // Blanking the box first means the match below has to come from PutImage, not from pixels
        // left in place.
        SetFillStyle(SolidFill, 0);
        Bar(x, y, machine::Wrap16(x + 40), machine::Wrap16(y + 30));
        PutImage(x, y, img.data(), CopyPut);
        ASSERT_EQ(std::memcmp(screen.data(), Vram(), 64000), 0) << x << "," << y;
    }
}

TEST_F(ImageTest, ImagesAreViewportRelative) {
    Pattern(5);
    SetViewPort(100, 50, 200, 150, true);
    std::vector<uint8_t> img(ImageSize(0, 0, 9, 9));
    GetImage(0, 0, 9, 9, img.data());
    EXPECT_EQ(img[4], At(100, 50));
    EXPECT_EQ(img[4 + 9 * 10 + 9], At(109, 59));
    // Clipped at the viewport's edge.
    std::vector<uint8_t> before(Vram(), Vram() + 64000);
    PutImage(95, 95, img.data(), XORPut);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            // Viewport position (95, 95) is screen (195, 145). The viewport includes column 200
            // and row 150, so 6 by 6 of the 10 by 10 image remains.
            const bool in = x >= 195 && x <= 200 && y >= 145 && y <= 150;
            if (!in) {
                ASSERT_EQ(At(x, y), before[y * 320 + x]) << x << "," << y;
            }
        }
    EXPECT_EQ(At(195, 145), before[145 * 320 + 195] ^ img[4]);
}

}  // namespace
