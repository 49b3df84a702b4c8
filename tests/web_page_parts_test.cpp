// The web page's parts that need no browser: the key map from the page's
// keyboard events, and the canvas raster, whose every pixel must show the
// picture pixel that the mouse mapping gives for it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/backend/web/dom_keys.h"
#include "platform/backend/web/page_raster.h"
#include "platform/machine/host.h"
#include "platform/machine/machine.h"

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

TEST(WebRaster, EveryCanvasPixelShowsThePixelTheMouseMapsItTo) {
    machine::host::Reset(machine::Settings{});
    machine::Registers r;
    r.ax = 0x0013;
    machine::Intr(0x10, r);
    uint8_t* video = machine::Segment(machine::kVideoSegment);
    for (int i = 0; i < 64000; ++i) video[i] = uint8_t((i % 320 + 7 * (i / 320)) & 0xFF);
    // A palette in which every index has its own colour.
    machine::PortOut8(0x3C8, 0);
    for (int i = 0; i < 256; ++i) {
        machine::PortOut8(0x3C9, uint8_t(i & 63));
        machine::PortOut8(0x3C9, uint8_t(i >> 2));
        machine::PortOut8(0x3C9, uint8_t((i * 5) & 63));
    }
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
