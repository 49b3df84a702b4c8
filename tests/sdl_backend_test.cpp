// The SDL back end's parts that need no display: the scaling tables, the key
// mapping and the speaker's fallback.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <set>
#include <unistd.h>
#include <string>

#include "platform/backend/sdl/keymap.h"
#include "platform/backend/sdl/scaler.h"
#include "platform/backend/sdl/speaker.h"

namespace {

namespace fs = std::filesystem;
using sdl::Viewport;

TEST(SdlScaler, PictureIsTheLargestCentred4To3Rectangle) {
    struct Case { int w, h, x, y, vw, vh; };
    const Case cases[] = {
        {960, 720, 0, 0, 960, 720},      // exactly 4:3
        {1280, 720, 160, 0, 960, 720},   // wide: bars left and right
        {640, 800, 0, 160, 640, 480},    // tall: bars above and below
        {321, 241, 0, 0, 321, 240},      // odd sizes round down, stay inside
        {1600, 1200, 0, 0, 1600, 1200},  // 5 x 6 exactly
    };
    // At 1280 x 720 the height is the limit: 720 * 4 / 3 = 960 wide, and the 320 left over are
    // split into bars of 160. At 321 x 241 the width is the limit: 321 * 3 / 4 = 240.75 becomes
    // 240, and the one spare line halves to an offset of 0.
    for (const Case& c : cases) {
        Viewport v = sdl::FitViewport(c.w, c.h);
        EXPECT_EQ(v.x, c.x) << c.w << "x" << c.h;
        EXPECT_EQ(v.y, c.y) << c.w << "x" << c.h;
        EXPECT_EQ(v.width, c.vw) << c.w << "x" << c.h;
        EXPECT_EQ(v.height, c.vh) << c.w << "x" << c.h;
    }
}

// The tables give a driver position for each window column and row of the picture, in steps half a
// picture pixel wide, so halving an entry gives the pixel, 0..319 across and 0..199 down. Sizes
// that are no whole multiple of the picture are the hard ones: 800 / 320 = 2.5, so some pixels are
// 2 columns wide and others 3.
TEST(SdlScaler, EveryPixelIsShownInOrderAndPixelsAreNearlyEqual) {
    for (auto [w, h] : {std::pair{960, 720}, {1024, 768}, {800, 600}, {1366, 768}, {333, 250}}) {
        Viewport v = sdl::FitViewport(w, h);
        std::set<int> columns, rows;
        for (int i = 0; i < v.width; ++i) {
            columns.insert(v.column[i] / 2);
            if (i > 0) {
                ASSERT_LE(v.column[i - 1], v.column[i]);
            }
        }
        for (int i = 0; i < v.height; ++i) {
            rows.insert(v.row[i] / 2);
            if (i > 0) {
                ASSERT_LE(v.row[i - 1], v.row[i]);
            }
        }
        // 320 different values with 319 as the highest leave no gap, so no pixel is skipped even
        // at 333 columns, where only 13 pixels can be shown twice.
        EXPECT_EQ(columns.size(), 320u) << w << "x" << h;
        EXPECT_EQ(rows.size(), 200u) << w << "x" << h;
        EXPECT_EQ(*columns.rbegin(), 319);
        EXPECT_EQ(*rows.rbegin(), 199);
        // Each picture pixel covers floor or ceiling of the scale, no more.
        std::vector<int> width(320), height(200);
        for (int i = 0; i < v.width; ++i) ++width[v.column[i] / 2];
        for (int i = 0; i < v.height; ++i) ++height[v.row[i] / 2];
        auto [wmin, wmax] = std::minmax_element(width.begin(), width.end());
        auto [hmin, hmax] = std::minmax_element(height.begin(), height.end());
        EXPECT_LE(*wmax - *wmin, 1) << w << "x" << h;
        EXPECT_LE(*hmax - *hmin, 1) << w << "x" << h;
    }
}

TEST(SdlScaler, MouseLandsOnThePixelDrawnUnderIt) {
    Viewport v = sdl::FitViewport(1280, 720);  // picture at x 160..1119
    // Steps of 7 and 5 sample the picture without trying each point. The tables start at the
    // picture's corner, so v.x is taken off the window's x; the picture starts at y 0 here, so wy
    // needs no such shift.
    for (int wx = v.x; wx < v.x + v.width; wx += 7) {
        for (int wy = 0; wy < v.height; wy += 5) {
            int dx = -1, dy = -1;
            sdl::WindowToDriver(v, wx, wy, dx, dy);
            // The two results have different units: dx runs 0..639 and is halved to get the pixel,
            // while dy is already a picture row, 0..199.
            ASSERT_EQ(dx / 2, v.column[wx - v.x] / 2) << wx;
            ASSERT_EQ(dy, v.row[wy] / 2) << wy;
        }
    }
    // Over the bars the pointer stays on the picture's edge.
    struct Case { int wx, wy, dx, dy; };
    // The last case lies on the picture: x 1119 is its last column, 1119 - 160 = 959, which gives
    // 639, and row 360 of 720 gives 360 * 200 / 720 = 100. Points outside the window, such as
    // -50,900, are clamped like those over the bars.
    const Case cases[] = {{0, 0, 0, 0}, {100, 719, 0, 199}, {1279, 0, 639, 0}, {1279, 719, 639, 199},
                          {-50, 900, 0, 199}, {160, 0, 0, 0}, {1119, 360, 639, 100}};
    for (const Case& c : cases) {
        // Starting from -1, which no case expects, shows up a result that was never set.
        int dx = -1, dy = -1;
        sdl::WindowToDriver(v, c.wx, c.wy, dx, dy);
        EXPECT_EQ(dx, c.dx) << c.wx << "," << c.wy;
        EXPECT_EQ(dy, c.dy) << c.wx << "," << c.wy;
    }
}

// A pushed key carries a character and a scan code; character 0 means that the scan code alone
// tells the key, as for arrows and function keys. Ctrl with a letter gives the letter's place in
// the alphabet, so Ctrl-C is 3. The left Alt makes a command key, but the right one is AltGr on
// many layouts and has to leave its key to the text input.
TEST(SdlKeys, KeysBecomeWhatTheKeyboardBiosStores) {
    struct Case {
        const char* what;
        SDL_Keycode sym;
        SDL_Scancode code;
        uint16_t mod;
        bool push;
        int ascii, scan;
    };
    const Case cases[] = {
        {"Enter", SDLK_RETURN, SDL_SCANCODE_RETURN, 0, true, 13, 28},
        {"Ctrl-Enter", SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LCTRL, true, 10, 28},
        {"keypad Enter", SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, KMOD_NUM, true, 13, 28},
        {"Esc", SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 0, true, 27, 1},
        {"Backspace", SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, 0, true, 8, 14},
        {"Tab", SDLK_TAB, SDL_SCANCODE_TAB, 0, true, 9, 15},
        {"Shift-Tab", SDLK_TAB, SDL_SCANCODE_TAB, KMOD_LSHIFT, true, 0, 15},
        {"Ctrl-C", SDLK_c, SDL_SCANCODE_C, KMOD_LCTRL, true, 3, 46},
        {"Ctrl-A", SDLK_a, SDL_SCANCODE_A, KMOD_RCTRL, true, 1, 30},
        {"Alt-X", SDLK_x, SDL_SCANCODE_X, KMOD_LALT, true, 0, 45},
        {"Alt-F", SDLK_f, SDL_SCANCODE_F, KMOD_LALT, true, 0, 33},
        {"Alt-1", SDLK_1, SDL_SCANCODE_1, KMOD_LALT, true, 0, 120},
        {"F1", SDLK_F1, SDL_SCANCODE_F1, 0, true, 0, 59},
        {"F10", SDLK_F10, SDL_SCANCODE_F10, 0, true, 0, 68},
        {"Shift-F1", SDLK_F1, SDL_SCANCODE_F1, KMOD_LSHIFT, true, 0, 84},
        {"Ctrl-F2", SDLK_F2, SDL_SCANCODE_F2, KMOD_LCTRL, true, 0, 95},
        {"Alt-F3", SDLK_F3, SDL_SCANCODE_F3, KMOD_LALT, true, 0, 106},
        {"F12", SDLK_F12, SDL_SCANCODE_F12, 0, true, 0, 134},
        {"Up", SDLK_UP, SDL_SCANCODE_UP, 0, true, 0, 72},
        {"Down", SDLK_DOWN, SDL_SCANCODE_DOWN, 0, true, 0, 80},
        {"Left", SDLK_LEFT, SDL_SCANCODE_LEFT, 0, true, 0, 75},
        {"Right", SDLK_RIGHT, SDL_SCANCODE_RIGHT, 0, true, 0, 77},
        {"Home", SDLK_HOME, SDL_SCANCODE_HOME, 0, true, 0, 71},
        {"End", SDLK_END, SDL_SCANCODE_END, 0, true, 0, 79},
        {"PgUp", SDLK_PAGEUP, SDL_SCANCODE_PAGEUP, 0, true, 0, 73},
        {"PgDn", SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, 0, true, 0, 81},
        {"Ins", SDLK_INSERT, SDL_SCANCODE_INSERT, 0, true, 0, 82},
        {"Del", SDLK_DELETE, SDL_SCANCODE_DELETE, 0, true, 0, 83},
        {"Ctrl-Left", SDLK_LEFT, SDL_SCANCODE_LEFT, KMOD_LCTRL, true, 0, 115},
        {"Ctrl-PgUp", SDLK_PAGEUP, SDL_SCANCODE_PAGEUP, KMOD_LCTRL, true, 0, 132},
        {"keypad 8, Num Lock off", SDLK_KP_8, SDL_SCANCODE_KP_8, 0, true, 0, 72},
        {"keypad 3, Num Lock off", SDLK_KP_3, SDL_SCANCODE_KP_3, 0, true, 0, 81},
        // Printable keys come as text, so the layout decides the character.
        {"keypad 8, Num Lock on", SDLK_KP_8, SDL_SCANCODE_KP_8, KMOD_NUM, false, 0, 0},
        {"a", SDLK_a, SDL_SCANCODE_A, 0, false, 0, 0},
        {"Shift-a", SDLK_a, SDL_SCANCODE_A, KMOD_LSHIFT, false, 0, 0},
        {"AltGr-q", SDLK_q, SDL_SCANCODE_Q, KMOD_RALT, false, 0, 0},
        {"Space", SDLK_SPACE, SDL_SCANCODE_SPACE, 0, false, 0, 0},
        {"Shift alone", SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT, false, 0, 0},
    };
    for (const Case& c : cases) {
        sdl::PcKey key = sdl::MapKeyDown(c.sym, c.code, c.mod);
        EXPECT_EQ(key.push, c.push) << c.what;
        // Without a push the character and scan code are not compared; the zeros in those rows
        // only fill the columns.
        if (!c.push) continue;
        EXPECT_EQ(key.ascii, c.ascii) << c.what;
        EXPECT_EQ(key.scan, c.scan) << c.what;
        // SDL reports typed text apart from the key press, so each pushed key has to carry this
        // mark as well, even one like an arrow that types nothing.
        EXPECT_TRUE(key.eatsText) << c.what;
    }
}

// PC scan codes follow the rows of the keyboard, while SDL numbers the letters by the alphabet, so
// no fixed offset turns one into the other. The digit row starts with 1 at code 2 and ends with 0
// at 11. A key without a code here, such as the left GUI key, gives 0.
TEST(SdlKeys, ScanCodesOfTypedKeys) {
    EXPECT_EQ(sdl::PcScanCode(SDL_SCANCODE_Q), 16);
    EXPECT_EQ(sdl::PcScanCode(SDL_SCANCODE_Y), 21);
    EXPECT_EQ(sdl::PcScanCode(SDL_SCANCODE_M), 50);
    EXPECT_EQ(sdl::PcScanCode(SDL_SCANCODE_1), 2);
    EXPECT_EQ(sdl::PcScanCode(SDL_SCANCODE_0), 11);
    EXPECT_EQ(sdl::PcScanCode(SDL_SCANCODE_SPACE), 57);
    EXPECT_EQ(sdl::PcScanCode(SDL_SCANCODE_SLASH), 53);
    EXPECT_EQ(sdl::PcScanCode(SDL_SCANCODE_KP_MINUS), 74);
    EXPECT_EQ(sdl::PcScanCode(SDL_SCANCODE_LGUI), 0);
}

TEST(SdlSpeaker, WithoutASoundDeviceFallsBackQuietly) {
    // With 0 no SDL subsystem is started, so audio is not yet up when OpenSpeaker is called.
    ASSERT_EQ(SDL_Init(0), 0) << SDL_GetError();
    ::testing::internal::CaptureStderr();
    // The whole life of the speaker runs while stderr is captured, closing included, so a message
    // from any of these calls fails the test.
    sdl::OpenSpeaker();
    sdl::SetSpeaker(440, 0);
    sdl::SetSpeaker(0, 10);
    sdl::SpeakerIdle(100000);
    sdl::CloseSpeaker();
    const std::string noise = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(noise, "");
    // The driver's name is asked for after CloseSpeaker, so it has to outlast the closing and
    // still be something other than "none".
    EXPECT_STRNE(sdl::SpeakerDriver(), "none");
    SDL_Quit();
}

}  // namespace
