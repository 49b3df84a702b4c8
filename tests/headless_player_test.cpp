// The script player: steps, outputs, the seen-before rule, errors, determinism.
#include <gtest/gtest.h>

#include <png.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/backend/headless/headless.h"
#include "platform/machine/host.h"
#include "platform/machine/machine.h"
#include "support/script_harness.h"

using namespace machine;
using testing_support::ScriptRun;

namespace {

// Runs small programs on the emulated machine under a script and checks what comes back: exit
// status, error text, screen dumps, screenshots, video memory, palette and trace. Each test that
// runs a program passes its script and a function to ScriptRun::Run, then reads the output files
// back from that run's folder. The functions play the part of the program: they read keys and
// mouse, write to the screen and end by returning or by Halt. Script and function must match step
// for step, since an expected value often depends on which read was waiting when a script step
// took effect.
void SetMode(uint16_t ax) {
    Registers r;
    r.ax = ax;
    Intr(0x10, r);
}

// Function 3 of interrupt 33h gives the buttons in bx (bit 0 left, bit 1 right) and the position
// in cx and dx. In the 320-pixel mode cx counts two per pixel, so callers halve it.
Registers ReadMouse() {
    Registers r;
    r.ax = 3;
    Intr(0x33, r);
    return r;
}

// A small program: title text, keys echoed to the screen until Esc, then a
// mouse loop that paints where the left button is seen and ends on the right.
void EchoProgram() {
    ClrScr();
    // Column 3, row 2, counted from 1: the title gets two blanks before it and stands in the
    // second line of a text dump.
    GotoXY(3, 2);
    Write("Title \xC9\xCD\xBB");
    for (;;) {
        char c = ReadKey();
        if (c == 27) break;
        // A key without a character arrives as 0 followed by its scan code, so a second read is
        // needed. Up gives 0 and 72 and is echoed as <72>.
        if (c == 0) {
            Write("<" + std::to_string(int(uint8_t(ReadKey()))) + ">");
            continue;
        }
        // Enter arrives as character 13 and is written unchanged, which moves the cursor to column
        // 1 of the same row.
        Write(std::string(1, c));
    }
    SetMode(0x13);
    Trace("message " + TraceQuote("painting"));
    for (;;) {
        Registers m = ReadMouse();
        // The right button is tested before the left, so the click that ends the loop never
        // paints.
        if (m.bx & 2) break;
        // One byte per pixel, 320 to a row: script position 10 20 reads as cx 20 and dx 20, so the
        // offset is 20 * 320 + 10 = 6410.
        if (m.bx & 1) Segment(kVideoSegment)[m.dx * 320 + m.cx / 2] = 15;
        PortIn8(0x3DA);
    }
    // These three calls make a single trace line, "beep 440 125".
    Sound(440);
    Delay(125);
    NoSound();
    // Port 3C8h picks the palette entry to write and 3C9h then takes red, green and blue in that
    // order. Entry 1 becomes 1, 2, 3.
    PortOut8(0x3C8, 1);
    PortOut8(0x3C9, 1);
    PortOut8(0x3C9, 2);
    PortOut8(0x3C9, 3);
    Halt(7);
}

TEST(ScriptPlayer, KeysMouseAndEveryOutput) {
    ScriptRun run;
    // The first text dump and screenshot come ahead of any key, so they show the screen while the
    // program waits in its first ReadKey. After "click right" the program ends by itself, and the
    // last three files show the state it left behind.
    auto out = run.Run(R"(# settings first
heap 200000
text title.txt
screenshot title.png
trace run.trace
key a Enter
type "b\"c"
key Up
text typed.txt
key Esc
click left 10 20
move 11 20
press left
release left
text graphics.txt
click right
vram end.vram
dac end.dac
screenshot end.png
)", EchoProgram);
    // Status 7 is the value given to Halt, so the program got through both loops. The files below
    // are worth reading only then.
    ASSERT_EQ(out.status, 7) << out.error;

    auto title = run.Lines("title.txt");
    // 25 screen rows and a closing line with the cursor position.
    ASSERT_EQ(title.size(), 26u);
    // Two blanks and nine title characters fill 11 of the 80 cells. The frame characters take
    // several bytes each in UTF-8 but one cell each on the screen.
    EXPECT_EQ(title[1], "  Title ╔═╗" + std::string(80 - 11, ' '));
    EXPECT_EQ(title[25], "cursor 12 2");
    auto typed = run.Lines("typed.txt");
    // Enter went back to column 1 and the next keys wrote over the title.
    EXPECT_EQ(typed[1], "b\"c<72> ╔═╗a" + std::string(80 - 12, ' '));
    // After Enter the cursor is in column 1; three typed characters and the four of <72> bring it
    // to column 8.
    EXPECT_EQ(typed[25], "cursor 8 2");

    auto vram = run.Bytes("end.vram");
    ASSERT_EQ(vram.size(), 64000u);
    EXPECT_EQ(vram[20 * 320 + 10], 15);
    EXPECT_EQ(vram[20 * 320 + 11], 15);
    // Exactly two pixels: the click at 10 20 and the press at 11 20. The move between them came
    // with the button up and must leave no mark.
    EXPECT_EQ(std::count(vram.begin(), vram.end(), 15), 2);
    auto dac = run.Bytes("end.dac");
    ASSERT_EQ(dac.size(), 768u);
    // Three bytes per entry, so entry 1 fills bytes 3 to 5. Components are 6 bits wide, which
    // makes 63 the full brightness expected in entry 15.
    EXPECT_EQ(dac[3], 1);
    EXPECT_EQ(dac[5], 3);
    EXPECT_EQ(dac[15 * 3], 63);
    // PNG width and height stand big-endian at bytes 16 and 20.
    auto size = [&](const char* name) {
        auto png = run.Bytes(name);
        EXPECT_GT(png.size(), 24u);
        // The length is tested first, so memcmp and the reads below stay inside the data. A bad
        // file gives 0 x 0 and fails the comparison.
        if (png.size() < 24 || std::memcmp(png.data(), "\x89PNG", 4) != 0) return std::make_pair(0, 0);
        // The low two of the four bytes are enough for sizes below 65536: 640 is stored as 2 and
        // 128, and 2 * 256 + 128 = 640.
        return std::make_pair(png[18] << 8 | png[19], png[22] << 8 | png[23]);
    };
    // Text cells are 8 x 16 pixels, so 80 x 25 of them make 640 x 400.
    EXPECT_EQ(size("title.png"), std::make_pair(640, 400));
    EXPECT_EQ(size("end.png"), std::make_pair(320, 200));

    auto events = run.TraceEvents("run.trace");
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0], "message \"painting\"");
    EXPECT_EQ(events[1], "beep 440 125");
    EXPECT_EQ(events[2], "exit 7");
}

TEST(ScriptPlayer, EachStepWaitsUntilTheOneBeforeWasSeen) {
    // A program that reads keys only every 500 ms still gets every key, in order.
    ScriptRun run;
    std::string got;
    auto out = run.Run("type \"slow\"\nkey Esc\n", [&] {
        for (;;) {
            Delay(500);
            // Takes at most one key per half second. A player that sent keys without watching the
            // program would get far ahead of it here.
            if (!KeyPressed()) continue;
            char c = ReadKey();
            if (c == 27) return;
            got += c;
        }
    });
    EXPECT_EQ(out.status, 0) << out.error;
    EXPECT_EQ(got, "slow");
}

TEST(ScriptPlayer, KeysComeAtLeastTwentyMillisecondsApart) {
    ScriptRun run;
    std::vector<uint32_t> times;
    auto out = run.Run("key a b c\nrepeat Right 3\n", [&] {
        for (int i = 0; i < 6; ++i) {
            // Waits without reading, so the time noted is that of the key's arrival and not of its
            // removal.
            while (!KeyPressed()) {}
            uint16_t h, m, s, c;
            GetTime(h, m, s, c);
            // Milliseconds within the current minute: 1 second and 24 hundredths give 1240. The
            // minute is left out, so differences hold only while the run stays inside one minute.
            times.push_back(uint32_t(s * 1000 + c * 10));
            // Right is an extended key; its second half must be taken here or it would count as
            // another key.
            if (ReadKey() == 0) ReadKey();
        }
    });
    ASSERT_EQ(out.status, 0) << out.error;
    ASSERT_EQ(times.size(), 6u);
    // Indexes 0 to 2 are a, b and c, and 3 to 5 the repeated Right. The gap between the two steps,
    // at index 3, is not checked.
    for (int i = 1; i < 3; ++i) EXPECT_GE(times[i] - times[i - 1], 20u);
    for (int i = 4; i < 6; ++i) EXPECT_GE(times[i] - times[i - 1], 30u) << "typematic rate";
}

TEST(ScriptPlayer, ErrorsHaveTheirOwnStatuses) {
    struct Case { const char* script; int status; const char* message; };
    // The message is only a part of the expected text. Script lines count from 1, and 320 is one
    // past the last column of a 320-pixel screen. The last two scripts are well formed and fail
    // while running.
    const Case cases[] = {
        {"key a\nfrobnicate 3\n", headless::kStatusScriptError, "line 2: unknown step 'frobnicate'"},
        {"key NoSuchKey\n", headless::kStatusScriptError, "line 1: unknown key 'NoSuchKey'"},
        {"key a\nmouse off\n", headless::kStatusScriptError, "line 2: setting 'mouse' after the first step"},
        {"move 320 0\n", headless::kStatusScriptError, "line 1: position outside"},
        {"mouse off\nclick left\n", headless::kStatusScriptError, "line 2: 'click' needs the mouse driver"},
        {"key a\n", headless::kStatusInputRanOut, "ran out of input"},
        {"limit 5000\nwait 10000\nkey a\n", headless::kStatusTimeLimit, "virtual-time limit of 5000 ms"},
    };
    for (const Case& c : cases) {
        ScriptRun run;
        // Reads keys forever, so the run can end only when the player stops it.
        auto out = run.Run(c.script, [] { for (;;) ReadKey(); });
        EXPECT_EQ(out.status, c.status) << c.script;
        EXPECT_NE(out.error.find(c.message), std::string::npos) << out.error;
    }
}

TEST(ScriptPlayer, SettingsReachTheMachine) {
    ScriptRun run;
    // The starting values are the opposite of what is expected, so a program that never ran fails
    // the test.
    bool mouse = true, ems = true;
    uint32_t heap = 0;
    uint8_t lpt2 = 0;
    auto out = run.Run("mouse off\nems off\nheap 123456\nprinter lpt2 paperout\n", [&] {
        uint16_t seg, off;
        GetIntVec(0x33, seg, off);
        // A zero vector for interrupt 33h means that no mouse driver is installed.
        mouse = seg || off;
        GetIntVec(0x67, seg, off);
        // The usual test for expanded memory: the driver's name stands at offset 10 of the segment
        // that the interrupt 67h vector points to.
        ems = std::memcmp(Segment(seg) + 10, "EMMXXXX0", 8) == 0;
        heap = MemAvail();
        Registers r;
        r.ah = 2;
        // Printer ports count from 0 here, so 1 is LPT2.
        r.dx = 1;
        Intr(0x17, r);
        lpt2 = r.ah;
    });
    EXPECT_EQ(out.status, 0);
    EXPECT_FALSE(mouse);
    EXPECT_FALSE(ems);
    EXPECT_EQ(heap, 123456u);
    // 38h is out of paper (20h), selected (10h) and I/O error (08h).
    EXPECT_EQ(lpt2, 0x38);
}

TEST(ScriptPlayer, SameScriptTwiceGivesIdenticalOutputs) {
    const char* script =
        "trace t.trace\nkey x y\nkey Esc\nmove 100 50\nclick left\nscreenshot s.png\n"
        "click left 200 150\nclick right\ntext t.txt\nvram v.vram\n";
    auto program = [] {
        Randomize();
        for (int i = 0; i < 5; ++i) Write(std::to_string(Random(1000)) + " ");
        EchoProgram();
    };
    ScriptRun a, b;
    ASSERT_EQ(a.Run(script, program).status, 7);
    ASSERT_EQ(b.Run(script, program).status, 7);
    for (const char* f : {"t.trace", "s.png", "t.txt", "v.vram"}) {
        // Two empty results would also compare equal, so each file must first hold something.
        EXPECT_FALSE(a.Bytes(f).empty()) << f;
        EXPECT_EQ(a.Bytes(f), b.Bytes(f)) << f;
    }
}

TEST(ScriptPlayer, TraceRecordsFilesPrinterJobsAndExit) {
    ScriptRun run;
    auto out = run.Run("printer lpt2 busy\ntrace t.trace\nclick left\n", [] {
        DosHandle h;
        uint16_t done;
        DosCreate("Pic.pcx", h);
        DosWrite(h, "x", 1, done);
        DosClose(h);
        DosRename("pic.pcx", "q.pcx");
        DosDelete("Q.PCX");
        DosOpen("LPT1", kOpenWrite, h);
        DosWrite(h, "page one", 8, done);
        ReadMouse();  // the program turns back to the mouse: the job has ended
        DosWrite(h, "two", 3, done);
        // The second job on LPT1 is still open at this point, which is why its line follows this
        // open in the expected trace.
        DosOpen("lpt2", kOpenWrite, h);
        // 29 is the DOS write fault. The refused bytes reach neither the trace nor a capture file.
        EXPECT_EQ(DosWrite(h, "busy", 4, done), 29);
        Halt(2);
    });
    EXPECT_EQ(out.status, 2) << out.error;
    EXPECT_EQ(run.TraceEvents("t.trace"),
              (std::vector<std::string>{"file create \"Pic.pcx\"", "file rename \"pic.pcx\" \"q.pcx\"",
                                        "file delete \"Q.PCX\"", "file open \"LPT1\"", "printer LPT1 8",
                                        "file open \"lpt2\"", "printer LPT1 3", "exit 2"}));
    EXPECT_EQ(run.Text("lpt1.prn"), "page onetwo");
    EXPECT_FALSE(run.Exists("lpt2.prn"));
    // Quotes and backslashes get a backslash, while the control byte and the byte above 7Fh become
    // \x and two hex digits.
    EXPECT_EQ(TraceQuote("a\"b\\c\x01\xE9"), "\"a\\\"b\\\\c\\x01\\xE9\"");
}

TEST(ScriptPlayer, PressHappensWhereTheProgramPutThePointer) {
    ScriptRun run;
    std::vector<std::pair<int, int>> presses;
    auto out = run.Run("move 10 10\nkey a\nclick left\nclick left 30 40\nkey Esc\n", [&] {
        uint16_t last = 0;
        for (;;) {
            if (KeyPressed()) {
                if (ReadKey() == 27) return;
                Registers set;
                // Function 4 moves the pointer, with x doubled as in the readings: 200 stands for
                // column 100.
                set.ax = 4; set.cx = 2 * 100; set.dx = 50;
                Intr(0x33, set);
            }
            Registers m = ReadMouse();
            // Counts a press only when the button was up in the previous reading, so a button held
            // over several turns is one entry.
            if ((m.bx & 1) && !(last & 1)) presses.push_back({m.cx / 2, m.dx});
            last = m.bx;
        }
    });
    EXPECT_EQ(out.status, 0) << out.error;
    // The click without a position lands at 100 50, where the program moved the pointer, and not
    // at the script's earlier 10 10.
    EXPECT_EQ(presses, (std::vector<std::pair<int, int>>{{100, 50}, {30, 40}}));
}

TEST(ScriptPlayer, PendingOutputsComeFromTheFinalState) {
    ScriptRun run;
    // The program returns right after its only key, so the two output steps are still to be done
    // when it ends.
    auto out = run.Run("key q\ntext last.txt\ntrace late.trace\n", [] {
        ReadKey();
        Write("bye");
    });
    EXPECT_EQ(out.status, 0);
    EXPECT_EQ(run.Lines("last.txt")[0].substr(0, 3), "bye");
    EXPECT_TRUE(run.Exists("late.trace"));
}

// ---- screenshot FILE 4:3

struct Decoded {
    int width = 0, height = 0;
    bool indexed = false;
    std::vector<uint8_t> rgb;
    // Three bytes per pixel, row after row, with no range check: callers compare the sizes first.
    const uint8_t* At(int x, int y) const { return &rgb[(size_t(y) * width + x) * 3]; }
};

Decoded ReadPng(const std::filesystem::path& file) {
    Decoded d;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, file.c_str())) return d;
    // Must be read before the next line replaces the file's format with the one wanted for
    // decoding.
    d.indexed = (image.format & PNG_FORMAT_FLAG_COLORMAP) != 0;
    image.format = PNG_FORMAT_RGB;
    // The buffer size follows from the format just set, so this cannot come earlier.
    d.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, d.rgb.data(), 0, nullptr)) return d;
    // Set only after a full decode; a width of 0 therefore tells the caller that reading failed.
    d.width = int(image.width);
    d.height = int(image.height);
    return d;
}

// The text screen, then mode 13h with a pattern where neighbours differ.
void TwoScreens() {
    Write("Hello, 4:3");
    // Holds the text screen while the script takes its first pair of screenshots; the later
    // ReadKey does the same for the graphics.
    ReadKey();
    Registers r;
    r.ax = 0x0013;
    Intr(0x10, r);
    uint8_t* video = Segment(kVideoSegment);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) video[y * 320 + x] = uint8_t((x * 7 + y * 13) & 0x3F);
    ReadKey();
}

// Stretched to 640 x 480 as the window does: mode 13h pixels twice as wide
// and 2.4 times as tall (rows shown 2 or 3 times), the text screen's 400 rows
// 1.2 times; an indexed PNG, each pixel the plain screenshot's it stands for.
TEST(ScriptPlayer, FourByThreeScreenshotIsTheWindowsShape) {
    ScriptRun run;
    auto out = run.Run("screenshot t43.png 4:3\nscreenshot t.png\nkey a\n"
                       "screenshot g43.png 4:3\nscreenshot g.png\nkey b\n",
                       TwoScreens);
    ASSERT_EQ(out.status, 0) << out.error;
    struct Case {
        const char* stretched;
        const char* plain;
        int plainWidth, plainHeight;
    };
    for (const Case& c : {Case{"t43.png", "t.png", 640, 400}, Case{"g43.png", "g.png", 320, 200}}) {
        SCOPED_TRACE(c.stretched);
        const Decoded big = ReadPng(run.Dir() / c.stretched), small = ReadPng(run.Dir() / c.plain);
        ASSERT_EQ(big.width, 640);
        ASSERT_EQ(big.height, 480);
        EXPECT_TRUE(big.indexed);
        ASSERT_EQ(small.width, c.plainWidth);
        ASSERT_EQ(small.height, c.plainHeight);
        // Counted and checked once, so a wrong picture gives one failure instead of one for each
        // pixel.
        int mismatches = 0;
        std::vector<int> shown(size_t(c.plainHeight), 0);
        for (int y = 0; y < 480; ++y) {
            const int sourceY = y * c.plainHeight / 480;
            ++shown[sourceY];
            for (int x = 0; x < 640; ++x)
                mismatches += std::memcmp(big.At(x, y), small.At(x * c.plainWidth / 640, sourceY), 3) != 0;
        }
        EXPECT_EQ(mismatches, 0);
        // 480 / 200 gives 2, so rows appear 2 or 3 times; 480 / 400 gives 1, so 1 or 2 times.
        const int least = 480 / c.plainHeight;
        for (int count : shown) EXPECT_TRUE(count == least || count == least + 1) << count;
    }
}

TEST(ScriptPlayer, ScreenshotTakesOnlyTheFourByThreeForm) {
    // A ratio other than 4:3, a word too many, and no file name.
    for (const char* line : {"screenshot a.png 16:9\n", "screenshot a.png 4:3 b\n", "screenshot\n"}) {
        ScriptRun run;
        auto out = run.Run(line, TwoScreens);
        EXPECT_EQ(out.status, headless::kStatusScriptError) << line;
        EXPECT_NE(out.error.find("line 1"), std::string::npos) << out.error;
        EXPECT_FALSE(run.Exists("a.png"));
    }
}

}  // namespace
