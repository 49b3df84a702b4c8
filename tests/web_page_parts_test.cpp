// The web page's parts that need no browser: the key map from the page's
// keyboard events, and the canvas raster, whose every pixel (with the
// pointer's small picture laid over it) must show the picture pixel that the
// mouse mapping gives for it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/backend/web/dom_keys.h"
#include "platform/backend/web/page_raster.h"
#include "platform/machine/host.h"
#include "platform/machine/machine.h"
#include "platform/machine/screen_cells.h"

namespace {

struct KeyCase {
    const char* code;
    const char* key;
    bool ctrl, alt, shift;
    bool push;
    int ascii, scan;
};

TEST(WebKeys, EventsBecomeWhatTheKeyboardBiosStores) {
    const KeyCase cases[] = {
        {"KeyA", "a", false, false, false, true, 'a', 30},
        {"KeyA", "A", false, false, true, true, 'A', 30},
        {"Digit1", "!", false, false, true, true, '!', 2},
        {"Space", " ", false, false, false, true, ' ', 57},
        {"Enter", "Enter", false, false, false, true, 13, 28},
        {"NumpadEnter", "Enter", true, false, false, true, 10, 28},     // Ctrl-Enter
        {"Escape", "Escape", false, false, false, true, 27, 1},
        {"Backspace", "Backspace", false, false, false, true, 8, 14},
        {"Tab", "Tab", false, false, true, true, 0, 15},                // Shift-Tab is extended
        {"ArrowUp", "ArrowUp", false, false, false, true, 0, 72},
        {"ArrowLeft", "ArrowLeft", true, false, false, true, 0, 115},   // Ctrl-Left
        {"Numpad7", "Home", false, false, false, true, 0, 71},          // keypad without Num Lock
        {"Numpad7", "7", false, false, false, true, '7', 71},           // with it
        {"Delete", "Delete", false, false, false, true, 0, 83},
        {"F1", "F1", false, false, false, true, 0, 59},
        {"F10", "F10", false, false, true, true, 0, 93},                // Shift-F10
        {"F2", "F2", true, false, false, true, 0, 95},                  // Ctrl-F2
        {"F3", "F3", false, true, false, true, 0, 106},                 // Alt-F3
        {"KeyC", "c", true, false, false, true, 3, 46},                 // Ctrl-C
        {"KeyQ", "a", true, false, false, true, 1, 16},                 // Ctrl follows the label (AZERTY)
        {"KeyF", "f", false, true, false, true, 0, 33},                 // Alt-F
        {"Digit2", "2", false, true, false, true, 0, 121},              // Alt-2
        {"Digit2", "@", true, true, false, true, '@', 3},               // AltGr types a character
        {"KeyE", "\xC3\xA9", false, false, false, true, 0x82, 18},      // é in code page 437
        {"ShiftLeft", "Shift", false, false, true, false, 0, 0},        // a modifier alone
        {"Quote", "Dead", false, false, false, false, 0, 0},            // a dead key
        {"KeyZ", "\xE2\x82\xAC", false, false, false, false, 0, 0},     // euro: not in code page 437
        {"Digit5", "5", true, false, false, false, 0, 0},               // Ctrl-5 has no code
    };
    for (const KeyCase& c : cases) {
        const web::PcKey pc = web::MapDomKey(web::DomKey{c.code, c.key, c.ctrl, c.alt, c.shift});
        const std::string what = std::string(c.code) + " / " + c.key;
        EXPECT_EQ(pc.push, c.push) << what;
        if (!c.push) continue;
        EXPECT_EQ(pc.ascii, c.ascii) << what;
        EXPECT_EQ(pc.scan, c.scan) << what;
    }
}

// Mode 13h with a pattern in video memory and a palette in which every index
// has its own colour.
uint8_t* PatternedScreen() {
    machine::host::Reset(machine::Settings{});
    machine::Registers r;
    r.ax = 0x0013;
    machine::Intr(0x10, r);
    uint8_t* video = machine::Segment(machine::kVideoSegment);
    for (int i = 0; i < 64000; ++i) video[i] = uint8_t((i % 320 + 7 * (i / 320)) & 0xFF);
    machine::PortOut8(0x3C8, 0);
    for (int i = 0; i < 256; ++i) {
        machine::PortOut8(0x3C9, uint8_t(i & 63));
        machine::PortOut8(0x3C9, uint8_t(i >> 2));
        machine::PortOut8(0x3C9, uint8_t((i * 5) & 63));
    }
    return video;
}

void MouseCall(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0, const void* masks = nullptr) {
    machine::Registers r;
    r.ax = ax;
    r.bx = bx;
    r.cx = cx;
    r.dx = dx;
    r.ptr = const_cast<void*>(masks);
    machine::Intr(0x33, r);
}

TEST(WebRaster, EveryCanvasPixelShowsThePixelTheMouseMapsItTo) {
    uint8_t* video = PatternedScreen();
    machine::screen::Glyphs glyphs{};
    web::PageRaster raster(glyphs);
    for (auto [w, h] : {std::pair{960, 720}, {1000, 761}, {333, 250}, {1366, 768}}) {
        raster.Layout(w, h);
        const web::DirtyRect all = raster.Present(false, false, 1, 1, true);
        ASSERT_EQ(all.width, raster.Width());
        ASSERT_EQ(all.height, raster.Height());
        EXPECT_LE(std::abs(raster.Width() * 3 - raster.Height() * 4), 4) << w << "x" << h;
        const uint8_t* rgba = raster.Pixels();
        const uint8_t* dac = machine::host::Dac();
        for (int y = 0; y < raster.Height(); ++y)
            for (int x = 0; x < raster.Width(); ++x) {
                int dx = 0, dy = 0;
                machine::screen::WindowToDriver(raster.View(), x, y, dx, dy);
                const uint8_t index = video[dy * 320 + dx / 2];
                const uint8_t* p = rgba + (size_t(y) * raster.Width() + x) * 4;
                const uint8_t red = uint8_t((dac[3 * index] << 2) | (dac[3 * index] >> 4));
                ASSERT_EQ(p[0], red) << w << "x" << h << " at " << x << "," << y;
                const uint8_t blue = uint8_t((dac[3 * index + 2] << 2) | (dac[3 * index + 2] >> 4));
                ASSERT_EQ(p[2], blue) << w << "x" << h << " at " << x << "," << y;
            }
    }
}

// The canvas with the pointer's picture over it, as the page's two canvases
// show it, must be what the driver draws: the picture with the pointer in it,
// every canvas pixel showing the pixel the mouse mapping gives for it.
void ExpectDriversPicture(const web::PageRaster& raster, const uint8_t* video, const std::string& where) {
    uint8_t drawn[64000];
    std::memcpy(drawn, video, sizeof drawn);
    machine::screen::OverlayPointer(machine::screen::CurrentPointer(), drawn);
    const web::DirtyRect& cell = raster.PointerRect();
    ASSERT_FALSE(cell.Empty()) << where;
    const uint32_t* canvas = reinterpret_cast<const uint32_t*>(raster.Pixels());
    const uint32_t* pointer = reinterpret_cast<const uint32_t*>(raster.PointerPixels());
    const uint8_t* dac = machine::host::Dac();
    for (int y = 0; y < raster.Height(); ++y)
        for (int x = 0; x < raster.Width(); ++x) {
            uint32_t shown = canvas[size_t(y) * raster.Width() + x];
            const bool inCell = x >= cell.x && x < cell.x + cell.width && y >= cell.y && y < cell.y + cell.height;
            if (inCell) {
                const uint32_t over = pointer[size_t(y - cell.y) * cell.width + (x - cell.x)];
                if (over >> 24) shown = over;
            }
            int dx = 0, dy = 0;
            machine::screen::WindowToDriver(raster.View(), x, y, dx, dy);
            const uint8_t index = drawn[dy * 320 + dx / 2];
            const uint32_t expected = uint32_t(machine::screen::Widen(dac[3 * index])) |
                                      uint32_t(machine::screen::Widen(dac[3 * index + 1])) << 8 |
                                      uint32_t(machine::screen::Widen(dac[3 * index + 2])) << 16 | 0xFF000000u;
            ASSERT_EQ(shown, expected) << where << " at " << x << "," << y << (inCell ? " (in the cell)" : "");
        }
}

TEST(WebRaster, ThePointerOverTheCanvasShowsWhatTheDriverDrawsWhereTheMouseMapsIt) {
    uint8_t* video = PatternedScreen();
    MouseCall(0x0000);
    MouseCall(0x0001);
    // Every way a mask bit pair draws: kept, black, white (XOR on black), inverted.
    uint16_t masks[32];
    for (int i = 0; i < 16; ++i) {
        masks[i] = 0xFF00;
        masks[16 + i] = uint16_t(i % 3 == 0 ? 0x0FF0 : 0x3C3C);
    }
    MouseCall(0x0009, 3, 5, 0, masks);
    machine::screen::Glyphs glyphs{};
    web::PageRaster raster(glyphs);
    const struct { int x, y; } spots[] = {{321, 77}, {0, 0}, {639, 199}, {8, 197}, {400, 3}};
    for (auto [w, h] : {std::pair{960, 720}, {1000, 761}, {333, 250}}) {
        raster.Layout(w, h);
        raster.Present(false, false, 1, 1, true);
        for (const auto& spot : spots) {
            MouseCall(0x0004, 0, uint16_t(spot.x), uint16_t(spot.y));
            const std::string where = std::to_string(w) + "x" + std::to_string(h) + " pointer at " +
                                      std::to_string(spot.x) + "," + std::to_string(spot.y);
            raster.Present(false, false, 1, 1, false);
            ExpectDriversPicture(raster, video, where);
            // The picture changes under the pointer, which stays.
            for (int y = std::max(spot.y - 5, 0); y < std::min(spot.y + 11, 200); ++y)
                for (int x = std::max(spot.x / 2 - 3, 0); x < std::min(spot.x / 2 + 13, 320); ++x) video[y * 320 + x] += 41;
            raster.Present(false, false, 1, 1, false);
            ExpectDriversPicture(raster, video, where + ", the picture changed under it");
        }
    }
}

TEST(WebRaster, APointerMovingOverAnUnchangedPictureLeavesTheCanvasAlone) {
    PatternedScreen();
    MouseCall(0x0000);
    MouseCall(0x0001);
    machine::screen::Glyphs glyphs{};
    web::PageRaster raster(glyphs);
    raster.Layout(960, 720);
    bool pixels = false;
    EXPECT_FALSE(raster.Present(false, false, 1, 1, true).Empty());
    EXPECT_TRUE(raster.TakePointerChange(pixels));
    EXPECT_TRUE(pixels);
    const web::DirtyRect first = raster.PointerRect();
    // Along x, three canvas pixels a picture pixel: the same cell, only moved
    // (to picture pixel 100, 100; the arrow's hot spot is its corner).
    MouseCall(0x0004, 0, 200, 100);
    EXPECT_TRUE(raster.Present(false, false, 1, 1, false).Empty());
    EXPECT_TRUE(raster.TakePointerChange(pixels));
    EXPECT_FALSE(pixels);
    EXPECT_EQ(raster.PointerRect().x, 300);
    EXPECT_EQ(raster.PointerRect().y, 360);
    EXPECT_EQ(raster.PointerRect().y, first.y);
    // Nothing new: nothing to send to the page.
    EXPECT_TRUE(raster.Present(false, false, 1, 1, false).Empty());
    EXPECT_FALSE(raster.TakePointerChange(pixels));
    // A change under the pointer redraws only that part of the canvas, and
    // the pointer, whose transparent part shows the canvas as it was.
    machine::Segment(machine::kVideoSegment)[100 * 320 + 101] ^= 0xFF;
    const web::DirtyRect dirty = raster.Present(false, false, 1, 1, false);
    EXPECT_EQ(dirty.width, 3);
    EXPECT_EQ(dirty.height, 4);
    // Cut by the picture's right edge: fewer pixels.
    MouseCall(0x0004, 0, 630, 100);
    raster.Present(false, false, 1, 1, false);
    EXPECT_TRUE(raster.TakePointerChange(pixels));
    EXPECT_TRUE(pixels);
    EXPECT_LT(raster.PointerRect().width, first.width);
    MouseCall(0x0002);
    raster.Present(false, false, 1, 1, false);
    EXPECT_TRUE(raster.TakePointerChange(pixels));
    EXPECT_TRUE(raster.PointerRect().Empty());
}

TEST(WebRaster, UnchangedPictureDrawsNothingAgainAndAChangeRedrawsIt) {
    machine::host::Reset(machine::Settings{});
    machine::Registers r;
    r.ax = 0x0013;
    machine::Intr(0x10, r);
    machine::screen::Glyphs glyphs{};
    web::PageRaster raster(glyphs);
    raster.Layout(640, 480);
    EXPECT_FALSE(raster.Present(false, false, 1, 1, true).Empty());
    EXPECT_TRUE(raster.Present(false, false, 1, 1, false).Empty());
    machine::Segment(machine::kVideoSegment)[100] = 9;
    EXPECT_FALSE(raster.Present(false, false, 1, 1, false).Empty());
}

}  // namespace
