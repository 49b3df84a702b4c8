// The tools in the whole program: chosen from their menus, drawn with the
// mouse or the keyboard alone, the menus gone again afterwards.
#include <fstream>
#include <iterator>
#include <string>

#include "shell/program.h"
#include "support/shell_support.h"

using namespace shelltest;

namespace {

struct ProgramRun {
    headless::Outcome outcome;
    Bytes vram;
};

// Runs the program under script; the script's "vram v.bin" step is read back.
ProgramRun RunProgram(const std::string& script) {
    ProgramRun run;
    fs::path dir = ScratchDir();
    run.outcome = headless::RunScript(script, [] { shell::ProgramMain(); }, dir);
    std::ifstream in(dir / "v.bin", std::ios::binary);
    run.vram.assign(std::istreambuf_iterator<char>(in), {});
    fs::remove_all(dir);
    return run;
}

const std::string kQuit = "key F\nkey Q\nkey Enter\nwait 50\nkey y\n";

int At(const Bytes& v, int x, int y) { return v[static_cast<size_t>(y) * 320 + x]; }

}  // namespace

// The circle tool takes its y radius from the mode's aspect ratio, which the
// tools read at start-up: the circle is round, not a flat line.
TEST(ToolsProgram, CircleFromTheMenuWithTheMouse) {
    const ProgramRun r = RunProgram(
        "mouse on\nkey x\nwait 200\nkey C\nkey C\nkey Enter\nwait 50\n"
        "move 100 100\nwait 5\npress left\nwait 5\nmove 120 100\nwait 5\nmove 140 100\nwait 5\n"
        "release left\nwait 5\nclick right\nwait 100\nvram v.bin\n" + kQuit);
    ASSERT_EQ(r.outcome.status, 0) << r.outcome.error;
    ASSERT_EQ(r.vram.size(), 64000u);
    EXPECT_EQ(At(r.vram, 140, 100), 15);
    EXPECT_EQ(At(r.vram, 60, 100), 15);
    int top = -1;
    for (int y = 99; y >= 40 && top < 0; --y)
        if (At(r.vram, 100, y) == 15) top = y;
    EXPECT_GE(top, 50);  // a radius near 40 scaled by the aspect ratio
    EXPECT_LE(top, 70);
    EXPECT_EQ(At(r.vram, 100, 100), 0);  // the centre stays clear
}

// Keyboard alone: the Draw menu's Line, a drag made of Enter, arrows and Enter,
// Esc to end; the bar comes back and nothing else is on the canvas.
TEST(ToolsProgram, LineFromTheMenuWithTheKeyboardAlone) {
    const ProgramRun r = RunProgram(
        "mouse off\nkey x\nwait 200\nkey D\nkey L\nkey Enter\nwait 50\n"
        "repeat Down 14\nrepeat Right 14\nkey Enter\n"
        "key Right\nkey Down\nkey Right\nkey Down\nkey Right\nkey Enter\nkey Esc\n"
        "wait 100\nvram v.bin\n" + kQuit);
    ASSERT_EQ(r.outcome.status, 0) << r.outcome.error;
    ASSERT_EQ(r.vram.size(), 64000u);
    // The arrow starts off screen at (-40, -40): the first Down puts it on the
    // edge (0, 0), 13 more repeats move 2 + ... + 14 = 104; the first Right
    // moves 1, then 104 more. Enter does not break the run of Rights, so the
    // next Right moves 15: the line runs from (105, 104) to (122, 106).
    EXPECT_EQ(At(r.vram, 105, 104), 15);
    EXPECT_EQ(At(r.vram, 104, 104), 0);
    EXPECT_EQ(At(r.vram, 113, 105), 15);
    // Everything else lit belongs to the software arrow, whose tip is at the
    // line's end, or to the bar.
    for (int y = 20; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            const bool line = x >= 105 && x <= 122 && y >= 104 && y <= 106;
            const bool arrow = x >= 122 && x <= 134 && y >= 106 && y <= 118;
            if (!line && !arrow) {
                ASSERT_EQ(At(r.vram, x, y), 0) << x << "," << y;
            }
        }
    int bar = 0;
    for (int x = 0; x < 320; ++x) bar += At(r.vram, x, 8) != 0;
    EXPECT_GT(bar, 200);  // the bar is back
}

// Keyboard alone: after a tool has moved the arrow onto the picture, a
// pull-down opened and closed (F, Down, Down, Esc) leaves the screen as it
// was, the arrow in one place and no copy of it left behind.
TEST(ToolsProgram, PullDownOpenedAndClosedLeavesNoArrowBehind) {
    fs::path dir = ScratchDir();
    const headless::Outcome outcome = headless::RunScript(
        "mouse off\nkey x\nwait 200\nkey D\nkey L\nwait 50\nrepeat Right 10\nrepeat Down 10\n"
        "wait 50\nkey Esc\nwait 50\nkey Esc\nwait 100\nvram before.bin\n"
        "key F\nkey Down\nkey Down\nkey Esc\nwait 100\nvram after.bin\n" + kQuit,
        [] { shell::ProgramMain(); }, dir);
    auto read = [&](const char* name) {
        std::ifstream in(dir / name, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    };
    const Bytes before = read("before.bin"), after = read("after.bin");
    fs::remove_all(dir);
    ASSERT_EQ(outcome.status, 0) << outcome.error;
    ASSERT_EQ(before.size(), 64000u);
    // The arrow's 37 pixels are on the empty picture, and only once.
    int lit = 0;
    for (int y = 20; y < 200; ++y)
        for (int x = 0; x < 320; ++x) lit += At(before, x, y) != 0;
    EXPECT_EQ(lit, 37);
    EXPECT_TRUE(before == after);
}
