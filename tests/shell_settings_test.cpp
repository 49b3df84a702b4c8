// The Set menu's commands, the colour picker, the grey view, Quit and the
// window's close button, through the main loop with the keyboard and mouse.
#include <string>

#include "canvas/palette.h"
#include "support/shell_support.h"

using namespace shelltest;

namespace {

// A script that runs dry while the loop still waits for input is the expected end, so a run that
// left through Quit with status 0 fails here.
void ExpectBackAtBar(const ShellRun& r) {
    EXPECT_EQ(r.outcome.status, headless::kStatusInputRanOut) << r.outcome.error;
    EXPECT_EQ(r.areasLeft, 1) << "only the bar stays saved";
    EXPECT_TRUE(r.restored == r.start) << "picture changed";
}

// The start values every run begins from.
shell::DrawStateRecord Fresh() { return shell::DrawStateRecord{}; }

}  // namespace

// The body is empty, so what is read afterwards are the globals as RunShell set them up, with no
// command having touched them.
TEST(ShellSettings, StartValues) {
    RunShell("wait 10\n", [] {});
    const shell::DrawStateRecord& d = shell::DrawState;
    EXPECT_EQ(d.frontColour, 15);
    EXPECT_EQ(d.backColour, 0);
    EXPECT_EQ(d.lineStyle, 0u);
    EXPECT_EQ(d.lineThickness, 1u);
    EXPECT_EQ(d.linePattern, 0xFFFFu);
    // The entry text and the value in force differ at the start: the pattern is 0xFFFF, but
    // accepting the offered text unchanged makes it 63000.
    EXPECT_EQ(d.linePatternText, "63000");
    EXPECT_EQ(d.fillPattern, 1u);
    EXPECT_FALSE(d.filled);
    EXPECT_EQ(d.brushShape, 0);
    EXPECT_EQ(d.brushWidth, 10);
    EXPECT_EQ(d.brushHeight, 6);
    EXPECT_EQ(d.textFont, 1);
    EXPECT_EQ(d.textScaleX, 1);
    EXPECT_EQ(d.textScaleY, 1);
    EXPECT_EQ(d.textVertical, 0);
    EXPECT_EQ(d.arrowSize, 15);
    EXPECT_EQ(d.arrowWidth, 5);
    // The same split holds for the arrows: size 15 is in force while the prompt offers "10", so
    // opening the entry and pressing Enter changes the size to 10.
    EXPECT_EQ(d.arrowSizeText, "10");
    EXPECT_EQ(d.arrowWidthText, "3");
    const shell::PickerLayoutRecord& p = shell::PickerLayout;
    EXPECT_EQ(p.unit, 1);
    EXPECT_EQ(p.band, 49);
    EXPECT_EQ(p.cw, 8);
    EXPECT_EQ(p.ch, 6);
    // Joining the four edges into one string makes a failure show the whole rectangle instead of a
    // single number.
    auto rect = [](const ui::Rect& r) { return std::to_string(r.x1) + "," + std::to_string(r.y1) + "," +
                                                std::to_string(r.x2) + "," + std::to_string(r.y2); };
    EXPECT_EQ(rect(p.colourPanel), "0,150,256,198");
    EXPECT_EQ(rect(p.patternPanel), "0,137,192,149");
    EXPECT_EQ(rect(p.linePanel), "0,124,128,136");
}

// Each row is a run of its own from the start values, so a check may rely on the fields its keys
// did not touch. The rows walk down the Set menu: arrows, line styles, fill patterns, brushes,
// fonts.
TEST(ShellSettings, SetMenuCommands) {
    struct Case {
        const char* keys;
        const char* message;  // expected message box, or ""
        // A plain function pointer is enough because the lambdas in the table capture nothing;
        // they get the state as an argument and run after the script has ended.
        void (*check)(const shell::DrawStateRecord&);
    };
    // The entries probe both ends of their ranges: size takes 0 and refuses 101 and -1, width
    // takes 50 and refuses 0. A refused entry leaves the number alone but keeps the typed text, so
    // after "101" the size is 15 and its text "101". Refusals need one more Enter to close the
    // message box. "1e" shows that a number with trailing characters is refused whole.
    const Case cases[] = {
        {"key S\nkey A\nkey Enter\nwait 20\ntype \"50\"\nkey Enter\n", "",
         [](const shell::DrawStateRecord& d) { EXPECT_EQ(d.arrowSize, 50); EXPECT_EQ(d.arrowSizeText, "50"); }},
        {"key S\nkey A\nkey Enter\nwait 20\ntype \"0\"\nkey Enter\n", "",
         [](const shell::DrawStateRecord& d) { EXPECT_EQ(d.arrowSize, 0); }},
        {"key S\nkey A\nkey Enter\nwait 20\ntype \"101\"\nkey Enter\nwait 20\nkey Enter\n", "Invalid data =>101",
         [](const shell::DrawStateRecord& d) { EXPECT_EQ(d.arrowSize, 15); EXPECT_EQ(d.arrowSizeText, "101"); }},
        {"key S\nkey A\nkey Enter\nwait 20\ntype \"-1\"\nkey Enter\nwait 20\nkey Enter\n", "Invalid data =>-1",
         [](const shell::DrawStateRecord& d) { EXPECT_EQ(d.arrowSize, 15); }},
        {"key S\nkey A\nkey Enter\nwait 20\nkey Right\nkey Backspace\nkey Del\nkey Enter\nwait 20\nkey Enter\n",
         "Invalid data =>", [](const shell::DrawStateRecord& d) { EXPECT_EQ(d.arrowSize, 15); }},
        {"key S\nkey W\nkey Enter\nwait 20\ntype \"0\"\nkey Enter\nwait 20\nkey Enter\n", "Invalid data =>0",
         [](const shell::DrawStateRecord& d) { EXPECT_EQ(d.arrowWidth, 5); EXPECT_EQ(d.arrowWidthText, "0"); }},
        {"key S\nkey W\nkey Enter\nwait 20\ntype \"50\"\nkey Enter\n", "",
         [](const shell::DrawStateRecord& d) { EXPECT_EQ(d.arrowWidth, 50); }},
        {"key S\nkey W\nkey Enter\nwait 20\ntype \"1e\"\nkey Enter\nwait 20\nkey Enter\n", "Invalid data =>1e",
         [](const shell::DrawStateRecord& d) { EXPECT_EQ(d.arrowWidth, 5); }},
        // line styles
        {"key S\nkey S\nkey Enter\nwait 20\nkey A\nkey Enter\n", "",
         [](const shell::DrawStateRecord& d) { EXPECT_EQ(d.lineStyle, 3u); EXPECT_EQ(d.lineThickness, 1u); }},
        {"key S\nkey S\nkey Enter\nwait 20\nkey H\nkey Enter\n", "",
         [](const shell::DrawStateRecord& d) { EXPECT_EQ(d.lineStyle, 3u); EXPECT_EQ(d.lineThickness, 3u); }},
        {"key S\nkey S\nkey Enter\nwait 20\nkey T\nkey Enter\nwait 20\nkey Enter\n", "",
         [](const shell::DrawStateRecord& d) {
             // Style 4 takes its bits from the typed number. 63000 lies above the signed 16-bit
             // limit of 32767, so the field has to stay unsigned.
             EXPECT_EQ(d.lineStyle, 4u);
             EXPECT_EQ(d.linePattern, 63000u);  // the entry accepted unchanged
         }},
        {"key S\nkey S\nkey Enter\nwait 20\nkey U\nkey Enter\nwait 20\ntype \"x\"\nkey Enter\nwait 20\nkey Enter\n",
         "Data invalid :x",
         [](const shell::DrawStateRecord& d) {
             // Style and thickness change even when the pattern entry is refused; the pattern
             // itself keeps its earlier value of 0xFFFF.
             EXPECT_EQ(d.lineStyle, 4u);
             EXPECT_EQ(d.lineThickness, 3u);
             EXPECT_EQ(d.linePattern, 0xFFFFu);
         }},
        {"key S\nkey S\nkey Enter\nwait 20\nkey T\nkey Enter\nwait 20\ntype \"64001\"\nkey Enter\nwait 20\nkey Enter\n",
         "Data invalid :64001", [](const shell::DrawStateRecord& d) { EXPECT_EQ(d.linePattern, 0xFFFFu); }},
        {"key S\nkey S\nkey Enter\nwait 20\nkey Esc\n", "",
         [](const shell::DrawStateRecord& d) { EXPECT_EQ(d.lineStyle, 0u); EXPECT_EQ(d.lineThickness, 1u); }},
        // fill patterns
        {"key S\nkey P\nkey Enter\nwait 20\nkey E\nkey Enter\n", "",
         [](const shell::DrawStateRecord& d) { EXPECT_EQ(d.fillPattern, 0u); EXPECT_FALSE(d.filled); }},
        {"key S\nkey P\nkey Enter\nwait 20\nkey X\nkey Enter\n", "",
         [](const shell::DrawStateRecord& d) { EXPECT_EQ(d.fillPattern, 8u); EXPECT_TRUE(d.filled); }},
        {"key S\nkey P\nkey Enter\nwait 20\nkey Enter\n", "",
         [](const shell::DrawStateRecord& d) { EXPECT_EQ(d.fillPattern, 0u); EXPECT_FALSE(d.filled); }},
        // brushes
        {"key S\nkey T\nkey Enter\nwait 20\nkey I\nkey Enter\n", "",
         [](const shell::DrawStateRecord& d) { EXPECT_EQ(d.brushShape, 3); }},
        {"key S\nkey T\nkey Enter\nwait 20\nkey Z\nkey Enter\nwait 20\ntype \"12\"\nkey Enter\nwait 20\n"
         "type \"-8\"\nkey Enter\n",
         "", [](const shell::DrawStateRecord& d) {
             // The size item asks for width and then height and leaves the shape alone. A negative
             // height is accepted and stored with its sign.
             EXPECT_EQ(d.brushShape, 0);
             EXPECT_EQ(d.brushWidth, 12);
             EXPECT_EQ(d.brushHeight, -8);
         }},
        // fonts
        {"key S\nkey E\nkey Enter\nwait 20\nkey Enter\nwait 20\nkey S\nkey Enter\n", "",
         [](const shell::DrawStateRecord& d) { EXPECT_EQ(d.textFont, 3); }},
        {"key S\nkey E\nkey Enter\nwait 20\nkey Enter\nwait 20\nkey G\nkey Enter\n", "",
         [](const shell::DrawStateRecord& d) { EXPECT_EQ(d.textFont, 4); }},
        {"key S\nkey E\nkey Enter\nwait 20\nkey Enter\nwait 20\nkey End\nkey Enter\n", "",
         [](const shell::DrawStateRecord& d) { EXPECT_EQ(d.textFont, 2); }},
        {"key S\nkey E\nkey Enter\nwait 20\nkey Enter\nwait 20\nkey S\nkey Up\nkey Enter\n", "",
         [](const shell::DrawStateRecord& d) { EXPECT_EQ(d.textFont, 1); }},
        {"key S\nkey E\nkey Enter\nwait 20\nkey Enter\nwait 20\nkey Esc\n", "",
         [](const shell::DrawStateRecord& d) { EXPECT_EQ(d.textFont, 1); }},
        {"key S\nkey E\nkey Enter\nwait 20\nkey S\nkey Enter\nwait 20\ntype \"5\"\nkey Enter\nwait 20\ntype \"17\"\n"
         "key Enter\n",
         "", [](const shell::DrawStateRecord& d) { EXPECT_EQ(d.textScaleX, 5); EXPECT_EQ(d.textScaleY, 17); }},
        {"key S\nkey E\nkey Enter\nwait 20\nkey X\nkey Enter\nwait 20\nkey y\n", "",
         [](const shell::DrawStateRecord& d) { EXPECT_EQ(d.textVertical, 1); }},
        {"key S\nkey E\nkey Enter\nwait 20\nkey X\nkey Enter\nwait 20\nkey n\n", "",
         [](const shell::DrawStateRecord& d) { EXPECT_EQ(d.textVertical, 0); }},
    };
    // The added wait gives the last command time to finish before the input runs out. The state is
    // read from the global after the run, so it must be checked before the next RunShell.
    for (const Case& c : cases) {
        ShellRun r = RunShell(std::string(c.keys) + "wait 50\n");
        SCOPED_TRACE(c.keys);
        ExpectBackAtBar(r);
        c.check(shell::DrawState);
        // An empty message means that no message box may appear at all, so a valid entry that
        // brings up an unexpected box fails too.
        if (*c.message) EXPECT_TRUE(r.Has(std::string("message \"") + c.message + "\""));
        else EXPECT_EQ(r.Count("message "), 0);
    }
}

TEST(ShellSettings, FontScaleEntriesStartFromTheCurrentScales) {
    // The two bare Enters accept both prompts as offered. The offered texts are the start scales
    // of 1, unlike the arrow prompts, whose texts differ from the values in force.
    ShellRun r = RunShell("key S\nkey E\nkey Enter\nwait 20\nkey S\nkey Enter\nwait 20\nkey Enter\nwait 20\nkey Enter\n"
                          "wait 50\n");
    ExpectBackAtBar(r);
    EXPECT_TRUE(r.Has("prompt \"Enter Text X scale: [0..10]:\" \"1\""));
    EXPECT_TRUE(r.Has("prompt \"Enter Text Y scale: [1..10]:\" \"1\""));
}

// Opens the picker in several ways, clicks one point and compares the five values a click can
// change. Listing all five in each row also catches a click that alters a neighbouring setting.
TEST(ShellPicker, ClicksPickColoursPatternsAndStyles) {
    struct Case {
        const char* open;  // keys that open the picker
        int x, y;
        int16_t front, back;
        uint16_t pattern, style, thickness;
    };
    // A colour is column * 8 + row, with column = x / 8 and row = (y - 150) / 6: the click at
    // 130,190 gives column 16, row 6 and so 134. Pattern and line cells are 16 wide: x 190 falls
    // in pattern cell 11, x 70 in line cell 4. Line cell 3 gives style 3 at thickness 1, cell 4
    // gives style 0 at thickness 3. Points on a panel's border lines pick nothing.
    const Case cases[] = {
        {"key S\nkey F\nkey Enter\n", 255, 197, 255, 0, 1, 0, 1},  // column 31, row 7
        {"key S\nkey F\nkey Enter\n", 9, 151, 8, 0, 1, 0, 1},      // column 1, row 0
        {"key S\nkey F\nkey Enter\n", 0, 160, 15, 0, 1, 0, 1},     // x = 0 picks nothing
        {"key S\nkey F\nkey Enter\n", 100, 150, 15, 0, 1, 0, 1},   // top line of the colours
        {"key S\nkey F\nkey Enter\n", 100, 198, 15, 0, 1, 0, 1},   // bottom line
        {"key S\nkey F\nkey Enter\n", 256, 160, 15, 0, 1, 0, 1},   // right edge
        {"key S\nkey F\nkey Enter\n", 300, 100, 15, 0, 1, 0, 1},   // the picture
        {"key S\nkey F\nkey Enter\n", 20, 140, 15, 0, 1, 0, 1},    // pattern cell 1 (solid)
        {"key S\nkey F\nkey Enter\n", 5, 140, 15, 0, 0, 0, 1},     // pattern cell 0 (empty)
        {"key S\nkey F\nkey Enter\n", 190, 140, 15, 0, 11, 0, 1},  // pattern cell 11
        {"key S\nkey F\nkey Enter\n", 100, 137, 15, 0, 1, 0, 1},   // top line of the patterns
        {"key S\nkey B\nkey Enter\n", 70, 130, 15, 0, 1, 0, 3},    // back colour picker, line cell 4
        {"key S\nkey B\nkey Enter\n", 50, 130, 15, 0, 1, 3, 1},    // line cell 3
        {"key S\nkey B\nkey Enter\n", 20, 160, 15, 17, 1, 0, 1},   // back colour 17
        {"key Space\n", 255, 197, 255, 0, 1, 0, 1},                  // the space bar at the bar
        {"key S\nkey Space\n", 130, 190, 134, 0, 1, 0, 1},           // in a pull-down: column 16, row 6
    };
    for (const Case& c : cases) {
        // The wait before the click lets the picker come up first. Two Escs are sent because the
        // picker may have been opened over a pull-down, which then has to be left as well.
        std::string script = std::string(c.open) + "wait 30\nclick left " + std::to_string(c.x) + " " +
                             std::to_string(c.y) + "\nwait 200\nkey Esc\nkey Esc\nwait 50\n";
        SCOPED_TRACE(script);
        ShellRun r = RunShell(script);
        ExpectBackAtBar(r);
        const shell::DrawStateRecord& d = shell::DrawState;
        EXPECT_EQ(d.frontColour, c.front);
        EXPECT_EQ(d.backColour, c.back);
        EXPECT_EQ(d.fillPattern, c.pattern);
        // filled follows a pattern cell only when one was hit
        bool patternHit = c.y > 137 && c.y < 149 && c.x > 0 && c.x < 192;
        // At the start the pattern is 1 but filled is false, so a click on cell 1 shows up in
        // filled alone. Cell 0 sets the pattern to 0 and must leave filled false.
        EXPECT_EQ(d.filled, patternHit ? c.pattern != 0 : Fresh().filled);
        EXPECT_EQ(d.lineStyle, c.style);
        EXPECT_EQ(d.lineThickness, c.thickness);
    }
}

// The picture is saved while the picker is open, then x closes it. The front colour must still be
// 15, since a key closes the picker without picking.
TEST(ShellPicker, AnyKeyClosesItAndIsLeftForTheCaller) {
    ShellRun r = RunShell("key S\nkey F\nkey Enter\nwait 30\nvram open.bin\nkey x\nwait 50\n");
    ExpectBackAtBar(r);
    EXPECT_EQ(shell::DrawState.frontColour, 15);
    // While open, the colour panel shows colour j + 8 i in column i, row j.
    const Bytes& open = r.files["open.bin"];
    // 320 * 200 bytes make 64000. The assertion stops the test here, because the indexing below
    // would run past a short or absent dump.
    ASSERT_EQ(open.size(), 64000u);
    // Offsets are y * 320 + x. Point 252,197 lies in column 31, row 7, colour 255; point 12,153
    // lies in column 1, row 0, colour 8.
    EXPECT_EQ(open[197 * 320 + 252], 255);
    EXPECT_EQ(open[153 * 320 + 12], 8);
}

// The click lands where an open picker would give colour 255, so an unchanged front colour of 15
// proves that the space bar opened nothing.
TEST(ShellPicker, DemoKeepsTheSpaceBarFromOpeningIt) {
    ShellRun r = RunShell("key Space\nwait 30\nclick left 255 197\nwait 50\n", [] {
        devices::DemoFlag = true;
        shell::MainLoop();
    });
    // The flag is a global that was set inside the run; without this line later tests in the same
    // process could start in demo mode.
    devices::DemoFlag = false;
    EXPECT_EQ(shell::DrawState.frontColour, 15);
    EXPECT_EQ(r.areasLeft, 1);
}

// Three palette dumps frame the two toggles. Comparing the first and last shows that nothing is
// lost on the way through grey, and the middle one shows that grey really was on the screen.
TEST(ShellGrey, ToggleTwiceBringsTheColoursBack) {
    ShellRun r = RunShell("dac before.bin\nkey R\nkey G\nkey Enter\nwait 30\ndac grey.bin\nkey R\nkey G\nkey Enter\n"
                          "wait 30\ndac after.bin\nwait 50\n");
    ExpectBackAtBar(r);
    EXPECT_EQ(ui::ItemText(shell::ScreenMenu, 7), "Grayscale");
    EXPECT_TRUE(r.files["before.bin"] == r.files["after.bin"]);
    const Bytes& grey = r.files["grey.bin"];
    // 256 entries of three bytes each.
    ASSERT_EQ(grey.size(), 768u);
    // Guards against a toggle that does nothing, which would pass the before and after comparison
    // above.
    EXPECT_FALSE(grey == r.files["before.bin"]);
    for (int i = 0; i < 256; ++i) {
        // Grey means equal red, green and blue in each entry; how bright an entry comes out is not
        // checked here.
        EXPECT_EQ(grey[i * 3], grey[i * 3 + 1]);
        EXPECT_EQ(grey[i * 3], grey[i * 3 + 2]);
    }
    // After one toggle the item text is the way back, and the panels take
    // the grey nearest mid-grey.
    r = RunShell("key R\nkey G\nkey Enter\nwait 50\n");
    // The two trailing spaces belong to the caption and bring it to the nine characters of
    // "Grayscale". The comparison is exact, so trimming them fails.
    EXPECT_EQ(ui::ItemText(shell::ScreenMenu, 7), "G_color  ");
    // DAC components run from 0 to 63, so 32 in all three is the middle grey.
    EXPECT_EQ(ui::scheme.panelColour, canvas::NearestColour(32, 32, 32));
}

TEST(ShellGrey, AnyOtherCaptionWritesTheWorkingColoursBack) {
    // A picture loaded while grey puts its own colours in the DAC and leaves
    // "G_color  ": the next choice shows the working colours and reads "Grayscale".
    Bytes working;
    ShellRun r = RunShell("key R\nkey G\nkey Enter\nwait 50\ndac after.bin\n", [&] {
        // Sets the caption directly instead of toggling, so the menu claims to be grey although no
        // grey conversion was made in this run.
        ui::SetItemText(shell::ScreenMenu, 7, shell::kColourCaption);
        // The working colours are copied before the loop starts, in red, green, blue order, to
        // match the byte order of the DAC dump they are compared with.
        for (int i = 0; i < 256; ++i) {
            const canvas::PaletteEntry& e = canvas::WorkingPalette->entry[i];
            working.insert(working.end(), {e.red, e.green, e.blue});
        }
        // Port 0x3C8 sets the first entry to write. Port 0x3C9 then takes red, green and blue in
        // turn and moves to the next entry by itself, so one index write serves all 768 bytes. The
        // values 0 to 6 stand in for a loaded picture's colours.
        machine::PortOut8(0x3C8, 0);
        for (int i = 0; i < 768; ++i) machine::PortOut8(0x3C9, uint8_t(i % 7));
        shell::MainLoop();
    });
    ExpectBackAtBar(r);
    EXPECT_EQ(ui::ItemText(shell::ScreenMenu, 7), "Grayscale");
    EXPECT_TRUE(r.files["after.bin"] == working);
}

// The flag is set after MainLoop returns, which separates a real return from a run that stopped
// because its script was used up. The first run answers no and must leave it false; the second
// answers yes.
TEST(ShellQuit, YesEndsTheLoopNoReturnsToTheBar) {
    bool ended = false;
    ShellRun r = RunShell("key F\nkey Q\nkey Enter\nwait 30\nkey n\nwait 50\n", [&] {
        shell::MainLoop();
        ended = true;
    });
    ExpectBackAtBar(r);
    EXPECT_FALSE(ended);
    EXPECT_TRUE(r.Has("question \"Quit the program?\""));
    EXPECT_TRUE(r.Has("answer no"));

    // Quit is chosen with the mouse this time, so both ways of picking it lead to the question.
    r = RunShell(PickWithMouse(15, 76) + "key y\n", [&] {
        shell::MainLoop();
        ended = true;
    });
    EXPECT_EQ(r.outcome.status, 0) << r.outcome.error;
    EXPECT_TRUE(ended);
    EXPECT_TRUE(shell::QuitFlag);
    EXPECT_TRUE(r.Has("answer yes"));
    EXPECT_EQ(r.areasLeft, 1);  // the bar, which shut-down leaves behind
}

// The request is made before the loop starts, and the scripts hold nothing but the answer. The
// question must therefore come up without a menu choice.
TEST(ShellQuit, WindowCloseAsksAtTheBar) {
    struct Case {
        const char* script;
        bool ends;
    };
    const Case cases[] = {{"wait 30\nkey y\n", true}, {"wait 30\nkey n\nwait 50\n", false}};
    for (const Case& c : cases) {
        bool ended = false;
        ShellRun r = RunShell(c.script, [&] {
            machine::host::RequestClose();
            shell::MainLoop();
            ended = true;
        });
        EXPECT_EQ(ended, c.ends) << c.script;
        // Exactly one question: answering no uses the request up, otherwise the loop would ask
        // again during the wait that follows.
        EXPECT_EQ(r.Count("question \"Quit the program?\""), 1);
        EXPECT_EQ(r.areasLeft, 1);
        EXPECT_TRUE(r.restored == r.start);
    }
    // Asked while a dialog is open, it waits until the loop is back at the bar.
    ShellRun r = RunShell("key S\nkey A\nkey Enter\nwait 30\ntype \"7\"\nkey Enter\nwait 30\nkey y\n", [] {
        // The filter runs when a command is chosen, which places the close request just before the
        // arrow size entry opens. Returning true lets the command go ahead; title 3 is the Set
        // menu.
        shell::CommandFilter = [](int16_t title, int16_t) {
            machine::host::RequestClose();
            return title == 3;
        };
        shell::MainLoop();
    });
    EXPECT_EQ(r.outcome.status, 0) << r.outcome.error;
    // The 7 was typed while the request was pending, so its arrival shows that the entry was
    // neither cut short nor answered by the close question.
    EXPECT_EQ(shell::DrawState.arrowSize, 7);
    EXPECT_TRUE(r.Has("answer yes"));
}

// With the mouse switched off, one script goes through an entry line, a nested menu and the
// picker. Hatch is the eighth pattern and so number 7, and x has to close the picker with no
// colour chosen.
TEST(ShellSettings, KeyboardAloneWithoutAMouseDriver) {
    ShellRun r = RunShell("key S\nkey A\nkey Enter\nwait 20\ntype \"42\"\nkey Enter\nwait 20\nkey S\nkey P\nkey Enter\n"
                          "wait 20\nkey H\nkey Enter\nwait 20\nkey S\nkey F\nkey Enter\nwait 20\nkey x\nwait 50\n",
                          {}, "mouse off\n");
    EXPECT_EQ(r.outcome.status, headless::kStatusInputRanOut) << r.outcome.error;
    EXPECT_EQ(r.areasLeft, 1);
    EXPECT_EQ(shell::DrawState.arrowSize, 42);
    EXPECT_EQ(shell::DrawState.fillPattern, 7u);
    EXPECT_EQ(shell::DrawState.frontColour, 15);
}

// Each setting gets a value different from its default, so a field that is not passed on shows up.
// The results are copied into locals during the run and compared after it.
TEST(ShellSettings, ApplyAndResetLineStyle) {
    graph::LineSettingsType line{}, reset{};
    graph::FillSettingsType fill{};
    uint16_t colour = 0, back = 0;
    RunShell("wait 10\n", [&] {
        shell::DrawState.frontColour = 40;
        shell::DrawState.backColour = 7;
        shell::DrawState.lineStyle = 4;
        // The pattern goes with style 4, the user-defined line; the solid style that comes back
        // after the reset reports 0xFFFF.
        shell::DrawState.linePattern = 0x0F0F;
        shell::DrawState.lineThickness = 3;
        shell::DrawState.fillPattern = 8;
        shell::ApplyDrawState();
        colour = graph::GetColor();
        back = graph::GetBkColor();
        graph::GetLineSettings(line);
        graph::GetFillSettings(fill);
        // Read into a second record, so the applied settings and the reset ones can both be
        // checked.
        shell::ResetLineStyle();
        graph::GetLineSettings(reset);
    });
    EXPECT_EQ(colour, 40);
    EXPECT_EQ(back, 7);
    EXPECT_EQ(line.lineStyle, 4);
    EXPECT_EQ(line.pattern, 0x0F0F);
    EXPECT_EQ(line.thickness, 3);
    EXPECT_EQ(fill.pattern, 8);
    // The fill has no colour of its own in the state: it takes the front colour, 40.
    EXPECT_EQ(fill.color, 40);
    EXPECT_EQ(reset.lineStyle, 0);
    EXPECT_EQ(reset.pattern, 0xFFFF);
    EXPECT_EQ(reset.thickness, 1);
}

// scReen "cyclE": the working colours turn through entries 1 to 254 until a
// key (read and dropped: F opens no menu) or a mouse button; then the colours
// and the picture are as before, the bar back on it.
TEST(ShellCycle, TurnsTheColoursUntilAKeyOrAButtonAndPutsThemBack) {
    // first runs before the reference dumps are taken, stop ends the turning, and name labels a
    // failure.
    struct Case {
        const char* first;
        const char* stop;
        const char* name;
    };
    const Case cases[] = {
        {"", "key F\n", "a key"},
        {"", "key Right\n", "an extended key"},
        {"", "click left 200 150\n", "a click"},
        {"key R\nkey G\nkey Enter\nwait 500\n", "key x\n", "in the grey view, which stays grey"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The reference dumps come after the opening keys, so in the grey case they hold the grey
        // colours and the end must match those. Two dumps 100 apart are taken while the colours
        // turn, and the long wait after the stop leaves time to put everything back.
        ShellRun r = RunShell(std::string("wait 30\n") + c.first +
                              "dac before.bin\nvram bar.bin\nkey R\nkey E\nkey Enter\nwait 300\ndac turning.bin\n"
                              "wait 100\ndac turned.bin\n" + std::string(c.stop) + "wait 2000\ndac after.dac\nvram after.vram\n");
        ExpectBackAtBar(r);
        const Bytes& before = r.files["before.bin"];
        ASSERT_EQ(before.size(), 768u);
        const Bytes& turning = r.files["turning.bin"];
        const Bytes& turned = r.files["turned.bin"];
        ASSERT_EQ(turning.size(), 768u);
        // The first check shows that the turning began, the second that it went on; a single shift
        // of the colours would pass the first alone.
        EXPECT_FALSE(turning == before);
        EXPECT_FALSE(turned == turning) << "still turning";
        // Entries 0 and 255 keep their colours while the rest turn.
        for (int k = 0; k < 3; ++k) {
            // k runs over red, green and blue. Entry 255 starts at byte 255 * 3 = 765.
            EXPECT_EQ(turning[k], before[k]);
            EXPECT_EQ(turning[765 + k], before[765 + k]);
        }
        EXPECT_TRUE(r.files["after.dac"] == before) << "the colours are back";
        ASSERT_EQ(r.files["after.vram"].size(), 64000u);
        EXPECT_TRUE(r.files["after.vram"] == r.files["bar.bin"]) << "the picture and the bar as before";
        // The File menu draws "Load" at this place, so a count of zero shows that F was taken by
        // the cycling and did not reach the bar.
        EXPECT_EQ(r.Count("text 23 31 2 0 15 \"Load\""), 0) << "the key opened the File menu";
    }
}
