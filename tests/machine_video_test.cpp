// Video BIOS, colour registers, the console and what the display shows.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <unistd.h>

#include "platform/machine/host.h"
#include "platform/machine/machine.h"
#include "platform/machine/screen.h"
#include "platform/machine/shown_frame.h"

using namespace machine;

namespace {

namespace fs = std::filesystem;

// Tests of the emulated machine share one global state, reached through free functions, ports and
// segment pointers, so SetUp resets the host with default Settings before each of them. The tests
// then act as a DOS program would, through INT 10h, port writes and plain stores in video memory,
// and compare what the host side reports. Mode and Entry wrap the two register sequences that come
// up repeatedly.
class VideoTest : public ::testing::Test {
protected:
    void SetUp() override { host::Reset(Settings{}); }
    // Takes the whole of AX: the high byte 00h is the set-mode function of INT 10h and the low
    // byte is the mode, so 0x0013 asks for mode 13h and 0x0003 for 80-column text.
    static void Mode(uint16_t ax) {
        Registers r;
        r.ax = ax;
        Intr(0x10, r);
    }
    // Writing the index to 3C7h starts a read at that entry, and three reads of 3C9h then give
    // red, green and blue, each 0 to 63. The third read moves the index on, so the index has to be
    // written again for an entry out of sequence.
    static void Entry(int i, uint8_t rgb[3]) {
        PortOut8(0x3C7, uint8_t(i));
        for (int c = 0; c < 3; ++c) rgb[c] = PortIn8(0x3C9);
    }
};

TEST_F(VideoTest, Mode13ClearsVideoMemoryAndReportsItself) {
    // Filled with a nonzero value first, so that the zeros found below can come from nothing but
    // the mode switch.
    std::memset(Segment(kVideoSegment), 7, 64000);
    Mode(0x0013);
    const uint8_t* v = Segment(kVideoSegment);
    EXPECT_EQ(v[0], 0);
    EXPECT_EQ(v[63999], 0);
    Registers r;
    r.ah = 0x0F;
    Intr(0x10, r);
    EXPECT_EQ(r.al, 0x13);
    EXPECT_FALSE(host::TextMode());
    Mode(0x0003);
    // The call answers in the same registers it is asked through, with the column count in ah, so
    // the function number must be loaded again before each use.
    r.ah = 0x0F;
    Intr(0x10, r);
    EXPECT_EQ(r.al, 0x03);
    EXPECT_EQ(r.ah, 80);
    EXPECT_TRUE(host::TextMode());
}

TEST_F(VideoTest, DefaultPaletteEntries) {
    Mode(0x0013);
    struct Case { int index; uint8_t r, g, b; };
    // Components are on the 6-bit scale of the DAC: 42 is two thirds of 63 and 21 one third. The
    // rows sample the 16 text colours (entry 6 is brown, with green halved), the grey ramp from 16
    // to 31, points of the colour wheels from 32 on, and the black entries from 248 up.
    const Case cases[] = {
        {0, 0, 0, 0},      {1, 0, 0, 42},     {2, 0, 42, 0},    {4, 42, 0, 0},
        {6, 42, 21, 0},    {7, 42, 42, 42},   {8, 21, 21, 21},  {9, 21, 21, 63},
        {14, 63, 63, 21},  {15, 63, 63, 63},  {16, 0, 0, 0},    {17, 5, 5, 5},
        {23, 24, 24, 24},  {31, 63, 63, 63},  {32, 0, 0, 63},   {33, 16, 0, 63},
        {36, 63, 0, 63},   {40, 63, 0, 0},    {44, 63, 63, 0},  {48, 0, 63, 0},
        {52, 0, 63, 63},   {55, 0, 16, 63},   {56, 31, 31, 63}, {80, 45, 45, 63},
        {104, 0, 0, 28},   {176, 0, 0, 16},   {247, 11, 12, 16}, {248, 0, 0, 0},
        {255, 0, 0, 0}};
    for (const Case& c : cases) {
        uint8_t rgb[3];
        Entry(c.index, rgb);
        EXPECT_EQ(rgb[0], c.r) << "entry " << c.index;
        EXPECT_EQ(rgb[1], c.g) << "entry " << c.index;
        EXPECT_EQ(rgb[2], c.b) << "entry " << c.index;
    }
}

TEST_F(VideoTest, DacIndexesAutoIncrementAndAreSeparate) {
    Mode(0x0013);
    // Nine writes fill three entries from here: 254 takes 1, 2, 3, then 255 takes 4, 5, 6, and the
    // index wraps so that entry 0 takes 47h, 48h, 49h, kept as 07h, 08h, 09h.
    PortOut8(0x3C8, 254);
    for (uint8_t v : {1, 2, 3, 4, 5, 6, 0x47, 0x48, 0x49}) PortOut8(0x3C9, v);  // wraps to entry 0
    // This pointer is read again after the later port writes, so it must show the live registers,
    // three bytes an entry.
    const uint8_t* dac = host::Dac();
    EXPECT_EQ(dac[254 * 3], 1);
    EXPECT_EQ(dac[255 * 3 + 2], 6);
    EXPECT_EQ(dac[0], 0x07) << "values are 6-bit";
    EXPECT_EQ(dac[2], 0x09);
    EXPECT_EQ(PortIn8(0x3C8), 1) << "write index moved past the wrapped entry";

    // A read sequence in between does not disturb a half-written entry.
    PortOut8(0x3C8, 10);
    // Gives entry 10 its red alone; green and blue follow after the read sequence, which has an
    // index and a component position of its own.
    PortOut8(0x3C9, 11);
    PortOut8(0x3C7, 15);
    // The elements of a braced list are evaluated left to right, so these three reads arrive in
    // the order red, green, blue.
    uint8_t rgb[3] = {PortIn8(0x3C9), PortIn8(0x3C9), PortIn8(0x3C9)};
    EXPECT_EQ(rgb[0], 63);
    EXPECT_EQ(PortIn8(0x3C7), 3) << "read mode";
    PortOut8(0x3C9, 12);
    PortOut8(0x3C9, 13);
    EXPECT_EQ(dac[30], 11);
    EXPECT_EQ(dac[31], 12);
    EXPECT_EQ(dac[32], 13);
    // The read index went on to entry 16 (black), then 17 (grey 5).
    for (int i = 0; i < 3; ++i) EXPECT_EQ(PortIn8(0x3C9), 0);
    EXPECT_EQ(PortIn8(0x3C9), 5);
}

TEST_F(VideoTest, BlockLoadAndRead) {
    Mode(0x0013);
    uint8_t in[768], out[768];
    // Multiples of 7 wrap through the full byte range, so many exceed 6 bits and the mask shows:
    // byte 10 goes in as 70 and comes back as 6.
    for (int i = 0; i < 768; ++i) in[i] = uint8_t(i * 7);
    Registers r;
    r.ax = 0x1012; r.bx = 0; r.cx = 256; r.ptr = in;
    Intr(0x10, r);
    r.ax = 0x1017; r.bx = 0; r.cx = 256; r.ptr = out;
    Intr(0x10, r);
    for (int i = 0; i < 768; ++i) ASSERT_EQ(out[i], in[i] & 0x3F) << i;
}

TEST_F(VideoTest, RetraceComesSeventyTimesASecond) {
    // Count retrace starts seen by a loop that only reads the status port.
    auto inRetrace = [] { return (PortIn8(0x3DA) & 0x08) != 0; };
    while (!inRetrace()) {}
    uint32_t t0 = BiosTicks();
    int starts = 0;
    // The wait above ended inside a pulse, so the state starts as true and that pulse is not
    // counted as a start.
    bool was = true;
    // Reads are what moves time on here. Going by the next test, a frame costs 60 to 64 reads
    // inside the pulse and one outside, so 20000 reads cover more than 300 frames, over four
    // seconds at 70 a second.
    for (int i = 0; i < 20000; ++i) {
        bool now = inRetrace();
        if (now && !was) ++starts;
        was = now;
    }
    double seconds = (BiosTicks() - t0) / 18.2065;
    ASSERT_GT(seconds, 1.0);
    EXPECT_NEAR(starts / seconds, 70.0, 1.5);
}

// The retrace bit is the vertical sync, two scan lines (63.6 us) of the 449
// of a frame; each port access takes about a microsecond on the bus, so 63
// colours written through the DAC outlast it.
TEST_F(VideoTest, RetracePulseIsTwoScanLinesAndOutlastedByAColourBatch) {
    auto inRetrace = [] { return (PortIn8(0x3DA) & 0x08) != 0; };
    for (int frame = 0; frame < 5; ++frame) {
        while (!inRetrace()) {}
        // The read that ended the wait already fell inside the pulse, hence the count starts at 1.
        int reads = 1;
        while (inRetrace()) ++reads;
        EXPECT_GE(reads, 60) << frame;
        EXPECT_LE(reads, 64) << frame;
    }
    while (!inRetrace()) {}
    PortOut8(0x3C8, 1);
    // With the index write this makes 190 port accesses, about three times what fits in one pulse.
    for (int i = 0; i < 63 * 3; ++i) PortOut8(0x3C9, uint8_t(i & 63));
    // Each of these two checks reads the port itself and so moves the machine on. Another read
    // before or between them would change what they see.
    EXPECT_FALSE(inRetrace()) << "the batch outlasts the pulse";
    EXPECT_TRUE(inRetrace()) << "the next read comes at the next pulse";
}

TEST_F(VideoTest, ConsoleWritesWrapsAndScrolls) {
    TextAttr() = 0x1E;
    ClrScr();
    // Positions count from 1 while the text screen is an array of character and attribute pairs
    // from 0, so column 79 is at offset 78 * 2. The two letters fill the last two columns, and the
    // cursor goes on to the start of row 2.
    GotoXY(79, 1);
    Write("ab");
    const uint8_t* t = host::TextScreen();
    EXPECT_EQ(t[78 * 2], 'a');
    EXPECT_EQ(t[78 * 2 + 1], 0x1E);
    EXPECT_EQ(t[79 * 2], 'b');
    EXPECT_EQ(WhereX(), 1);
    EXPECT_EQ(WhereY(), 2);
    // The line feed on the bottom row has nowhere to go, so the text moves up to row 24, at offset
    // 23 * 160, while the cursor stays on row 25.
    GotoXY(1, 25);
    WriteLn("last");
    EXPECT_EQ(WhereY(), 25);
    EXPECT_EQ(t[23 * 160], 'l') << "the screen scrolled up one line";
    EXPECT_EQ(t[24 * 160], ' ');
    GotoXY(0, 5);  // outside: ignored
    EXPECT_EQ(WhereX(), 1);
    EXPECT_EQ(WhereY(), 25);
}

// The version moves with what the mode shows, and with a switch of mode.
TEST_F(VideoTest, DisplayVersionFollowsWhatTheModeShows) {
    Mode(0x0013);
    uint64_t v = host::DisplayVersion();
    // A plain store, with no call to tell the host about it: the version has to notice changed
    // memory by itself.
    Segment(kVideoSegment)[100] = 5;
    EXPECT_GT(host::DisplayVersion(), v) << "the canvas in mode 13h";
    v = host::DisplayVersion();
    EXPECT_EQ(host::DisplayVersion(), v) << "nothing written";
    Mode(0x0003);
    EXPECT_GT(host::DisplayVersion(), v) << "the switch";
    v = host::DisplayVersion();
    Segment(kTextSegment)[2] = 'A';
    EXPECT_GT(host::DisplayVersion(), v) << "the text screen in mode 3";
    v = host::DisplayVersion();
    Segment(kVideoSegment)[100] = 6;
    EXPECT_EQ(host::DisplayVersion(), v) << "the canvas is not shown in mode 3";
}

// The record both presenting back ends keep: a frame is drawn only when due
// and when something differs from what was shown; a blink alone redraws the
// cursor alone.
TEST_F(VideoTest, ShownFrameDrawsOnlyWhatChangedOncePerFrame) {
    using screen::kCursorBlinkMs;
    Mode(0x0013);
    screen::ShownFrame shown;
    screen::FrameToDraw frame;
    ASSERT_TRUE(shown.Take(0, 16, frame)) << "the first frame";
    EXPECT_TRUE(frame.changed && frame.whole && !frame.text);
    EXPECT_FALSE(shown.ChangeWaiting());
    // This look finds nothing, yet it still counts for the pacing: the next paced frame is due 16
    // ms after it, at 36, and not at 16.
    EXPECT_FALSE(shown.Take(20, 16, frame)) << "nothing new";
    EXPECT_EQ(shown.NextBlinkMs(20), ~0ull) << "no cursor in mode 13h";

    Segment(kVideoSegment)[1234] = 9;
    EXPECT_TRUE(shown.ChangeWaiting());
    EXPECT_FALSE(shown.Take(30, 16, frame)) << "the last frame was at 20: the next is due at 36";
    ASSERT_TRUE(shown.Take(36, 16, frame));
    EXPECT_TRUE(frame.changed && !frame.whole && !frame.modeChanged);
    EXPECT_FALSE(shown.ChangeWaiting());

    Mode(0x0003);
    // Time is cut into halves of kCursorBlinkMs, shown when the number of the half is even: this
    // moment lies in half 2, and half 3, where the cursor hides, begins at 3 * kCursorBlinkMs.
    const uint64_t t = 2 * kCursorBlinkMs + 1;  // in a shown half of the blink
    ASSERT_TRUE(shown.Take(t, 16, frame));
    EXPECT_TRUE(frame.changed && frame.modeChanged && frame.text && frame.cursorOn);
    EXPECT_EQ(shown.NextBlinkMs(t), 3 * kCursorBlinkMs);
    EXPECT_FALSE(shown.Take(t + 100, 16, frame)) << "the same half of the blink";
    ASSERT_TRUE(shown.Take(3 * kCursorBlinkMs, 16, frame)) << "the cursor hides";
    EXPECT_FALSE(frame.changed);
    EXPECT_FALSE(frame.cursorOn);

    Registers r;
    // Function 02h takes row and column from 0, while the frame reports them from 1, so row 4 and
    // column 9 come out as 5 and 10.
    r.ah = 0x02;
    r.dh = 4;
    r.dl = 9;
    Intr(0x10, r);
    ASSERT_TRUE(shown.Take(3 * kCursorBlinkMs + 20, 16, frame)) << "the cursor moved";
    EXPECT_TRUE(frame.changed && !frame.modeChanged);
    EXPECT_EQ(frame.cursorColumn, 10);
    EXPECT_EQ(frame.cursorRow, 5);

    shown.Relayout();
    EXPECT_TRUE(shown.ChangeWaiting());
    ASSERT_TRUE(shown.Take(3 * kCursorBlinkMs + 21, 16, frame)) << "a new layout is due at once";
    EXPECT_TRUE(frame.changed && frame.whole);
    EXPECT_FALSE(shown.Take(3 * kCursorBlinkMs + 22, 16, frame));
    EXPECT_FALSE(shown.Take(3 * kCursorBlinkMs + 22, 16, frame, screen::Look::Now)) << "at once, but nothing new";

    // Before a back end sleeps, a change is shown once a frame has passed
    // since the last one drawn, however recently it last looked.
    const uint64_t drawn = 3 * kCursorBlinkMs + 21, looked = drawn + 20;
    EXPECT_FALSE(shown.Take(looked, 16, frame)) << "a paced look that found nothing";
    Segment(kTextSegment)[0] = 'X';
    EXPECT_FALSE(shown.Take(looked + 1, 16, frame)) << "paced: the next look is a frame after the last";
    // Look::Drawn measures from the last frame drawn, 21 ms back, where the paced look just
    // refused measured from the look 1 ms earlier.
    EXPECT_TRUE(shown.Take(looked + 1, 16, frame, screen::Look::Drawn));
    EXPECT_TRUE(frame.changed);
    Segment(kTextSegment)[0] = 'Y';
    EXPECT_FALSE(shown.Take(looked + 2, 16, frame, screen::Look::Drawn)) << "a frame drawn 1 ms ago";
    EXPECT_TRUE(shown.ChangeWaiting());
    // The frame with the X was drawn at looked + 1, so looked + 17 is exactly 16 ms later and the
    // first moment the Y may show.
    EXPECT_TRUE(shown.Take(looked + 17, 16, frame, screen::Look::Drawn));
}

TEST(ScreenCp437, BytesAndCodePoints) {
    EXPECT_EQ(screen::Cp437ToUnicode(uint8_t(0x00)), 0x20) << "00h shows as a blank";
    EXPECT_EQ(screen::Cp437ToUnicode(uint8_t(0x01)), 0x263A);
    EXPECT_EQ(screen::Cp437ToUnicode(uint8_t('A')), 'A');
    EXPECT_EQ(screen::Cp437ToUnicode(uint8_t(0x7F)), 0x2302);
    EXPECT_EQ(screen::Cp437ToUnicode(uint8_t(0x82)), 0x00E9);
    EXPECT_EQ(screen::Cp437ToUnicode(uint8_t(0xB3)), 0x2502);
    EXPECT_EQ(screen::Cp437ToUnicode(uint8_t(0xC9)), 0x2554);
    EXPECT_EQ(screen::Cp437ToUnicode(uint8_t(0xCD)), 0x2550);
    EXPECT_EQ(screen::Cp437ToUnicode(uint8_t(0xDB)), 0x2588);
    EXPECT_EQ(screen::Cp437ToUnicode(uint8_t(0xE1)), 0x00DF);
    EXPECT_EQ(screen::Cp437ToUnicode(uint8_t(0xFF)), 0x00A0);
    // Every byte from 01h on has its own code point.
    std::set<uint32_t> seen;
    // With two bytes on one code point the set would come out smaller, and the way back from
    // Unicode could not tell them apart.
    for (int b = 1; b < 256; ++b) seen.insert(screen::Cp437ToUnicode(uint8_t(b)));
    EXPECT_EQ(seen.size(), 255u);

    // Bytes below 20h and 7Fh are left out of the round trip, since they show as pictures.
    for (int b = 0x20; b < 0x7F; ++b) EXPECT_EQ(screen::UnicodeToCp437(uint32_t(b)), b);
    for (int b = 0x80; b < 0x100; ++b) EXPECT_EQ(screen::UnicodeToCp437(screen::Cp437ToUnicode(uint8_t(b))), b);
    EXPECT_EQ(screen::UnicodeToCp437(0x263A), -1) << "control pictures are not typed";
    EXPECT_EQ(screen::UnicodeToCp437(0x20AC), -1) << "the euro sign has no byte";
    EXPECT_EQ(screen::UnicodeToCp437(0x0A), -1);
}

class ScreenFontTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process number keeps test programs that run at the same time out of each other's
        // directory, which TearDown deletes whole.
        dir_ = fs::temp_directory_path() / ("cp_screen_font_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path Write(const std::string& name, const std::string& text) {
        // The stream is a temporary that closes at the end of this statement, so the text is on
        // disk before the path is handed back.
        std::ofstream(dir_ / name) << text;
        return dir_ / name;
    }
    fs::path dir_;
};

TEST_F(ScreenFontTest, ReadsOnlyNarrowGlyphsOfTheCodePage) {
    const std::string wide = "2554:" + std::string(64, 'F');  // 16 wide: not a text cell
    // A glyph line is a code point and its rows in hex: 32 digits make 16 rows of 8 pixels, 64
    // digits a glyph 16 wide. The wide line and the line that is no glyph must be passed over
    // without losing the full block after them.
    fs::path file = Write("mini.hex", "0020:" + std::string(32, '0') + "\n" +
                                          "0041:00000000183C66C3C3FFC3C3C3C30000\n" + wide +
                                          "\nnot a glyph line\n2588:" + std::string(32, 'F') + "\n");
    screen::Glyphs font;
    std::string error;
    ASSERT_TRUE(screen::ReadGlyphs(file, font, error)) << error;
    // Two digits a row: the fifth pair of the line is 18 and the tenth is FF, the bar of the
    // letter.
    EXPECT_EQ(font['A'][4], 0x18);
    EXPECT_EQ(font['A'][9], 0xFF);
    for (int r = 0; r < 16; ++r) {
        EXPECT_EQ(font[0xDB][r], 0xFF) << r;  // full block, from U+2588
        EXPECT_EQ(font[0xC9][r], 0) << r;     // the wide glyph was refused
        EXPECT_EQ(font[0][r], 0) << r;
    }
}

TEST_F(ScreenFontTest, ScreenshotsWantTheWholeCodePage) {
    const screen::Glyphs* glyphs = nullptr;
    std::string error;
    fs::path file = Write("part.hex", "0041:00000000183C66C3C3FFC3C3C3C30000\n");
    // ReadGlyphs is content with a file of a few glyphs, as above; LoadGlyphs refuses one that
    // leaves characters of the code page without a shape.
    EXPECT_FALSE(screen::LoadGlyphs(glyphs, error, file));
    EXPECT_NE(error.find("lacks"), std::string::npos) << error;
}

TEST_F(ScreenFontTest, MissingOrUselessFileIsAClearError) {
    screen::Glyphs font;
    std::string error;
    EXPECT_FALSE(screen::ReadGlyphs(dir_ / "absent.hex", font, error));
    EXPECT_NE(error.find("absent.hex"), std::string::npos) << error;
    EXPECT_NE(error.find("unifont"), std::string::npos) << error;
    // Emptied so that the last check proves the second failure wrote a message of its own.
    error.clear();
    // The second line is a well-formed narrow glyph, but its code point has no byte in the code
    // page, so the file yields nothing usable.
    EXPECT_FALSE(screen::ReadGlyphs(Write("junk.hex", "hello\n4E00:" + std::string(32, 'F') + "\n"), font, error));
    EXPECT_FALSE(error.empty());
}

TEST(ScreenFont, SystemUnifontHasTheWholeCodePage) {
    const fs::path system = "/usr/share/unifont/unifont.hex";
    if (!fs::exists(system)) GTEST_SKIP() << "unifont is not installed";
    screen::Glyphs font;
    std::string error;
    ASSERT_TRUE(screen::ReadGlyphs(system, font, error)) << error;
    // Counts the set pixels of a glyph, one bit each over 16 rows of 8, so a full block gives 128.
    auto ink = [&](int ch) {
        int n = 0;
        for (int r = 0; r < 16; ++r) n += __builtin_popcount(font[ch][r]);
        return n;
    };
    EXPECT_EQ(ink(0), 0);
    EXPECT_EQ(ink(' '), 0);
    EXPECT_EQ(ink(0xDB), 128) << "full block";
    for (int ch = 1; ch < 256; ++ch) {
        // The space and FFh, the no-break space, are blank by nature; a zero elsewhere would mean
        // a glyph that was not found.
        if (ch != ' ' && ch != 0xFF) {
            EXPECT_GT(ink(ch), 0) << ch;
        }
    }
    // The double frame's corner joins the lines to its right and below.
    EXPECT_NE(font[0xC9][15] & 0x30, 0);
    EXPECT_NE(font[0xCD][15] | font[0xCD][6], 0);
}

}  // namespace
