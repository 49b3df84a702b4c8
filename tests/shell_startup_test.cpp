// Start-up and shut-down through the script player: the title screen to the
// character, the demo answer, the closing screen and the exit codes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include <string>
#include <vector>

#include "platform/machine/machine.h"
#include "shell/program.h"
#include "shell/startup.h"
#include "support/script_harness.h"

namespace {

using testing_support::ScriptRun;

// Held as a string, not a char: in UTF-8 this character takes three bytes, so the byte length of a
// framed row is larger than its column count.
const std::string kDouble = "\u2550";  // the frame's horizontal line
const std::string kSide = "\u2551";

// Takes a string because the frame characters are several bytes long. A count of zero or less
// gives an empty string.
std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// Counts bytes, so it fits plain ASCII text only. Text longer than the width is cut, not kept.
std::string Pad(std::string s, size_t width) {
    s.resize(width, ' ');
    return s;
}

// A framed screen as a person reads it: text written from column 1 in the
// given rows, then the double frame over columns left..right, rows 1..bottom.
std::vector<std::string> Framed(const std::vector<std::pair<int, std::string>>& rows, int right,
                                int bottom) {
    // The plain rows hold one byte per column, which lets the code below cut them by column with
    // substr. The multi-byte frame characters go only into the finished rows.
    std::vector<std::string> plain(25, std::string(80, ' '));
    // Rows count from 1 and must lie in 1..25, since the index is not checked. A row given twice
    // keeps the later text.
    for (const auto& [row, text] : rows) plain[row - 1] = Pad(text, 80);
    std::vector<std::string> out;
    for (int row = 1; row <= 25; ++row) {
        const std::string& p = plain[row - 1];
        // With right = 80 this is the empty string, as substr may start exactly at the end; with
        // right = 79 it is the one column beside the frame.
        std::string after = p.substr(right);  // columns right+1..80
        if (row == 1) out.push_back("\u2554" + Repeat(kDouble, right - 2) + "\u2557" + after);
        else if (row == bottom) out.push_back("\u255A" + Repeat(kDouble, right - 2) + "\u255D" + after);
        else if (row < bottom) out.push_back(kSide + p.substr(1, right - 2) + kSide + after);
        else out.push_back(p);
    }
    return out;
}

// The frame replaces columns 1 and 80 of rows 2 to 23, so whatever a text has in column 1 is lost;
// that is why each begins with a blank. Row 25 lies below the frame and stays blank.
const std::vector<std::string> kTitle = Framed(
    {
        {5, "                             Chromapad 1.10"},
        {18, " << Once in program, press SPACE BAR to bring up the COLOR, LINE and FILL >>"},
        {19, " << pattern menus and press left mouse button to select.                  >>"},
        {20, " << Press right button or ESC to exit.                                    >>"},
        {22, "   Demo ? [Y/N]  Press Y for demo other keys to continue."},
    },
    80, 24);

TEST(StartupScreens, TitleScreenToTheCharacter) {
    ScriptRun run;
    headless::Outcome outcome = run.Run("text title.txt\nkey n\n", shell::ProgramMain);
    EXPECT_EQ(outcome.status, headless::kStatusInputRanOut) << outcome.error;
    EXPECT_EQ(run.TextScreen("title.txt"), kTitle);
    std::vector<std::string> lines = run.Lines("title.txt");
    // The capture has the 25 screen rows and then one line for the cursor, at index 25.
    ASSERT_EQ(lines.size(), 26u);
    EXPECT_EQ(lines[25], "cursor 13 22");
}

TEST(StartupScreens, OnlyYStartsTheDemo) {
    struct Case { const char* key; bool demo; };
    const Case cases[] = {{"y", true}, {"Y", true}, {"n", false}, {"Enter", false},
                          {"Esc", false}, {"F1", false}, {"z", false}};
    for (const Case& c : cases) {
        // Both results start at the value that fails, so a run that ends before the lambda sets
        // them cannot pass by accident.
        bool demo = !c.demo;
        bool keyLeft = true;
        ScriptRun run;
        // Only the title screen runs here, not the whole program: the lambda returns once the key
        // is taken, so the status is 0 and not that of a script that ran out.
        headless::Outcome outcome = run.Run(std::string("key ") + c.key + "\n", [&] {
            shell::TitleScreen();
            demo = devices::DemoFlag;
            // The whole key press is taken, an extended key's scan code too.
            keyLeft = machine::KeyPressed();
        });
        EXPECT_EQ(outcome.status, 0) << c.key << ": " << outcome.error;
        EXPECT_EQ(demo, c.demo) << c.key;
        EXPECT_FALSE(keyLeft) << c.key;
    }
}

TEST(StartupScreens, QuitShowsTheClosingScreenAndExitsWithZero) {
    ScriptRun run;
    // The first key answers the title screen, the next three choose Quit from the File menu and y
    // confirms it. The capture comes after a further second.
    headless::Outcome outcome = run.Run(
        "trace t.txt\nkey n\nkey F\nkey Q\nkey Enter\nkey y\nwait 1000\ntext closing.txt\n", shell::ProgramMain);
    ASSERT_EQ(outcome.status, 0) << outcome.error;
    std::vector<std::string> screen = run.TextScreen("closing.txt");
    // Asserted, not just expected, because the rows are indexed directly below.
    ASSERT_EQ(screen.size(), 25u);
    // The frame is 79 columns wide and 22 rows high; the notice starts in row 2.
    EXPECT_EQ(screen[0], "\u2554" + Repeat(kDouble, 77) + "\u2557 ");
    EXPECT_EQ(screen[21], "\u255A" + Repeat(kDouble, 77) + "\u255D ");
    EXPECT_NE(screen[1].find("Chromapad 1.10"), std::string::npos) << screen[1];
    // Indexes 1 to 20 are screen rows 2 to 21, those between the top and bottom lines of the
    // frame.
    for (int row = 1; row < 21; ++row) {
        EXPECT_EQ(screen[row].rfind(kSide, 0), 0u) << row;
        // The last four bytes are the three of the side character and the blank in column 80.
        EXPECT_EQ(screen[row].substr(screen[row].size() - 4), kSide + " ") << row;
    }
    for (int row = 22; row < 25; ++row) EXPECT_EQ(screen[row], std::string(80, ' ')) << row;
    EXPECT_EQ(run.Lines("closing.txt").at(25), "cursor 1 22");
    std::vector<std::string> events = run.TraceEvents("t.txt");
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), "exit 0");
}

TEST(StartupScreens, ExitCodes) {
    struct Case { const char* settings; const char* steps; int code; };
    const Case cases[] = {
        {"", "key n\nwait 100\nkey Ctrl-C\n", 1},  // Ctrl-C at the menu bar
        {"ems pagecounts\n", "key n\n", 1},        // EMS failing while read at start-up
        {"ems pageframe\n", "key n\n", 2},
        {"ems version\n", "key n\n", 3},
    };
    for (const Case& c : cases) {
        ScriptRun run;
        // The memory setting has to lead the script, since these failures strike while the program
        // is starting.
        const std::string script = std::string(c.settings) + "trace t.txt\n" + c.steps;
        headless::Outcome outcome = run.Run(script, shell::ProgramMain);
        EXPECT_EQ(outcome.status, c.code) << script << outcome.error;
        std::vector<std::string> events = run.TraceEvents("t.txt");
        ASSERT_FALSE(events.empty()) << script;
        EXPECT_EQ(events.back(), "exit " + std::to_string(c.code)) << script;
    }
}

TEST(StartupScreens, NoFontFileAtAllEndsWithOneLineAndStatus70) {
    ScriptRun run;
    // An empty folder for the system's fonts; the work and data folders hold none either.
    const std::filesystem::path noFonts = run.Dir() / "nofonts";
    std::filesystem::create_directory(noFonts);
    ::setenv("CHROMAPAD_FONT_DIR", noFonts.c_str(), 1);
    // The variable is set just for this run and removed straight after, so later tests in the same
    // process do not see the empty folder.
    const int status = run.RunBinary("trace t.txt\nkey n\nwait 500\n");
    ::unsetenv("CHROMAPAD_FONT_DIR");
    EXPECT_EQ(status, shell::kExitNoFont);
    const std::string& err = run.StdErr();
    EXPECT_NE(err.find("no font file found"), std::string::npos) << err;
    // A single newline in the error output means the message is one line with nothing printed
    // beside it.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    std::vector<std::string> events = run.TraceEvents("t.txt");
    ASSERT_FALSE(events.empty());
    // The status was compared with the named constant; the trace pins the number itself.
    EXPECT_EQ(events.back(), "exit 70");
}

}  // namespace
