// The demo of the title screen, played by the script player through the whole
// program: the intro's frame time, the pauses and their keys, the colours that
// cycling leaves alone, the random shapes that repeat from run to run.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "canvas/palette.h"
#include "platform/machine/machine.h"
#include "shell/program.h"
#include "support/script_harness.h"

namespace {

using testing_support::ScriptRun;

// One trace event with its virtual time.
struct Event {
    long ms;
    std::string text;
};

std::vector<Event> Timed(const ScriptRun& run, const std::string& file) {
    std::vector<Event> out;
    for (const std::string& line : run.Lines(file)) {
        const size_t space = line.find(' ');
        if (space == std::string::npos) continue;
        out.push_back({std::atol(line.c_str()), line.substr(space + 1)});
    }
    return out;
}

// Times at which a text containing what was drawn.
std::vector<long> Drawn(const std::vector<Event>& events, const std::string& what) {
    std::vector<long> out;
    for (const Event& e : events)
        if (e.text.rfind("text ", 0) == 0 && e.text.find(what) != std::string::npos) out.push_back(e.ms);
    return out;
}

const std::string kLines = "cycle LINEs in 256 colors.";
const std::string kRectangles = "cycle RECTANGLEs in 256 colors.";
const std::string kCircles = "cycle CIRCLEs in 256 colors.";
const std::string kPolygons = "draw Filled POLYGONS in 256 colors";
const std::string kBar = "\"CPAD 1.10\"";  // the menu bar is back

struct DemoRun {
    headless::Outcome outcome;
    std::vector<Event> trace;
    uint16_t frameDelay = 0;
    uint32_t memAvail = 0;
};

// The title screen's "y", then script; the run ends where the input runs out.
DemoRun PlayDemo(ScriptRun& run, const std::string& script) {
    DemoRun d;
    d.outcome = run.Run("trace t.txt\nkey y\nwait 400\n" + script, shell::ProgramMain);
    d.trace = Timed(run, "t.txt");
    d.frameDelay = canvas::FrameDelay;
    d.memAvail = machine::MemAvail();
    return d;
}

}  // namespace

// A digit 1 to 9 sets that many seconds; any other key but Esc and Enter sets
// one second and starts the show.
TEST(ShowDemo, IntroKeySetsTheFrameDelay) {
    struct Case {
        const char* key;
        uint16_t delay;
    };
    const Case cases[] = {{"5", 5000}, {"1", 1000}, {"9", 9000}, {"0", 1000}, {"Space", 1000}, {"a", 1000},
                          {"F1", 1000}};
    for (const Case& c : cases) {
        ScriptRun run;
        const DemoRun d = PlayDemo(run, std::string("key ") + c.key + "\nwait 12000\nkey Esc\nwait 500\n");
        EXPECT_EQ(d.outcome.status, headless::kStatusInputRanOut) << c.key << d.outcome.error;
        EXPECT_EQ(d.frameDelay, c.delay) << c.key;
        const std::vector<long> lines = Drawn(d.trace, kLines), rects = Drawn(d.trace, kRectangles);
        ASSERT_FALSE(lines.empty()) << c.key << ": the show did not start";
        ASSERT_FALSE(rects.empty()) << c.key;
        // The cycling after the lines ends once its steps, reckoned at 70 ms
        // each, cover the frame time: each takes its 20 ms pause and at most
        // 50 ms of writing.
        const long steps = (c.delay + 69) / 70, cycle = rects[0] - lines[0];
        EXPECT_GE(cycle, 20 * steps) << c.key;
        EXPECT_LE(cycle, 70 * steps + 300) << c.key;
        EXPECT_FALSE(Drawn(d.trace, kBar).empty()) << c.key << ": not back at the menu bar";
    }
}

// Esc or Enter at the intro leave at once: no frame is drawn, the canvas is
// cleared and the menu bar comes.
TEST(ShowDemo, EscOrEnterAtTheIntroLeaveAtOnce) {
    for (const char* key : {"Esc", "Enter"}) {
        ScriptRun run;
        const DemoRun d = PlayDemo(run, std::string("key ") + key + "\nwait 500\nvram v.bin\n");
        EXPECT_EQ(d.outcome.status, headless::kStatusInputRanOut) << key;
        EXPECT_TRUE(Drawn(d.trace, kLines).empty()) << key;
        EXPECT_FALSE(Drawn(d.trace, kBar).empty()) << key;
        const std::vector<uint8_t> v = run.Bytes("v.bin");
        ASSERT_EQ(v.size(), 64000u);
        int lit = 0;
        for (size_t i = 320 * 30; i < v.size(); ++i) lit += v[i] != 0;  // below the bar
        EXPECT_EQ(lit, 0) << key;
    }
}

// The space bar pauses until the next key: Esc then ends the show, another key
// lets it go on. A key during a cycle ends it; the next frame is drawn and its
// pause reads the key.
TEST(ShowDemo, SpaceBarPausesUntilTheNextKey) {
    struct Case {
        const char* after;
        bool ends;
    };
    for (const Case& c : {Case{"Esc", true}, Case{"Enter", true}, Case{"x", false}}) {
        ScriptRun run;
        // The cartoon takes the first 0.8 s or so, then the lines cycle.
        const DemoRun d = PlayDemo(run, std::string("key Space\nwait 1000\nkey Space\nwait 3000\nkey ") + c.after +
                                            "\nwait 1500\n" + (c.ends ? "" : "key Esc\nwait 1500\n"));
        EXPECT_EQ(d.outcome.status, headless::kStatusInputRanOut) << c.after << d.outcome.error;
        const std::vector<long> rects = Drawn(d.trace, kRectangles), circles = Drawn(d.trace, kCircles);
        ASSERT_EQ(rects.size(), 1u) << c.after;
        const std::vector<long> bar = Drawn(d.trace, kBar);
        ASSERT_FALSE(bar.empty()) << c.after;
        // The rectangles stay for the 3 s pause; nothing is drawn meanwhile.
        EXPECT_GE(bar[0] - rects[0], 3000) << c.after;
        if (c.ends) {
            EXPECT_TRUE(circles.empty()) << c.after;
        } else {
            ASSERT_EQ(circles.size(), 1u) << c.after;
            EXPECT_GE(circles[0] - rects[0], 3000) << c.after;
        }
    }
}

// While the rainbow cycles, every entry 1..253 shows the entry a fixed number
// of places on, and 0, 254 and 255 keep their colours: the captions stay white.
TEST(ShowDemo, CyclingLeavesColoursZeroAndTheTopTwoAlone) {
    ScriptRun run;
    const DemoRun d = PlayDemo(run, "dac intro.dac\nkey Space\nwait 1000\ndac a.dac\nwait 200\ndac b.dac\n"
                                    "wait 1300\ndac c.dac\nkey Esc\nwait 500\n");
    ASSERT_EQ(d.outcome.status, headless::kStatusInputRanOut) << d.outcome.error;
    const std::vector<uint8_t> rainbow = run.Bytes("intro.dac");
    ASSERT_EQ(rainbow.size(), 768u);
    std::vector<int> shifts;
    for (const char* name : {"a.dac", "b.dac", "c.dac"}) {
        const std::vector<uint8_t> dac = run.Bytes(name);
        ASSERT_EQ(dac.size(), 768u) << name;
        for (int i : {0, 254, 255})
            for (int k = 0; k < 3; ++k) EXPECT_EQ(dac[3 * i + k], rainbow[3 * i + k]) << name << " entry " << i;
        int found = -1;
        for (int shift = 1; shift < 256 && found < 0; ++shift) {
            bool all = true;
            for (int i = 1; i <= 253 && all; ++i)
                for (int k = 0; k < 3; ++k) all = all && dac[3 * i + k] == rainbow[3 * ((i + shift) % 256) + k];
            if (all) found = shift;
        }
        EXPECT_GT(found, 0) << name << ": entries 1..253 are not the rainbow turned";
        shifts.push_back(found);
    }
    EXPECT_NE(shifts[0], shifts[1]) << "the colours do not move";
    EXPECT_EQ(rainbow[3 * 255], 63);  // the captions' colour is white in the rainbow
}

// Random is not seeded: two runs draw the same random polygons, and the same
// events at the same virtual times.
TEST(ShowDemo, TwoRunsDrawTheSameRandomShapes) {
    std::vector<uint8_t> pictures[2];
    std::vector<std::string> traces[2];
    int k = 0;
    for (auto& picture : pictures) {
        ScriptRun run;
        // The polygons' cycle begins about 3.9 s after the show starts.
        const DemoRun d = PlayDemo(run, "key Space\nwait 4300\nkey Space\nwait 200\nvram v.bin\nkey Esc\nwait 300\n");
        ASSERT_EQ(d.outcome.status, headless::kStatusInputRanOut) << d.outcome.error;
        const std::vector<long> polygons = Drawn(d.trace, kPolygons);
        ASSERT_EQ(polygons.size(), 1u);
        picture = run.Bytes("v.bin");
        traces[k++] = run.Lines("t.txt");
    }
    EXPECT_GT(traces[0].size(), 30u);
    EXPECT_TRUE(traces[0] == traces[1]);
    ASSERT_EQ(pictures[0].size(), 64000u);
    int lit = 0;
    for (size_t i = 320 * 20; i < 64000; ++i) lit += pictures[0][i] != 0;
    EXPECT_GT(lit, 10000) << "no polygons on the screen";
    EXPECT_TRUE(pictures[0] == pictures[1]);
}

// One whole pass: the cartoon, every frame in its order, the picture, its
// shrinks, flips, rotations and scalings; Esc in the next pass ends the show at
// the menu bar with the heap as a start without the demo leaves it.
TEST(ShowDemo, WholePassEndsCleanlyAtTheBar) {
    ScriptRun run;
    const DemoRun d = PlayDemo(run, "key Space\nwait 25000\nkey Esc\nwait 1000\ndac end.dac\n");
    ASSERT_EQ(d.outcome.status, headless::kStatusInputRanOut) << d.outcome.error;
    const std::vector<std::string> marks = {
        "file open \"cartbg.pcx\"",  "file open \"cart1.pcx\"", "file open \"cart8.pcx\"", kLines, kRectangles,
        kCircles, "cycle BEZIER curves.", kPolygons, "draw Filled RECTANGLES", "draw Filled ELLIPSEs",
        "draw TEXT in different fonts", "draw scaled TEXT", "file open \"author.pcx\"", "Rotated by 90 degrees",
        "Rotated by 360 degrees", "Paste buffer scaled by 1X,  1Y", "Paste buffer scaled by 3X,  3Y",
        "file open \"cartbg.pcx\"", kBar};
    size_t at = 0;
    for (const std::string& mark : marks) {
        while (at < d.trace.size() && d.trace[at].text.find(mark) == std::string::npos) ++at;
        ASSERT_LT(at, d.trace.size()) << "missing or out of order: " << mark;
        ++at;
    }
    for (const Event& e : d.trace) EXPECT_EQ(e.text.rfind("message ", 0), std::string::npos) << e.text;
    ScriptRun plain;
    const headless::Outcome o = plain.Run("key x\nwait 1000\ndac end.dac\n", shell::ProgramMain);
    ASSERT_EQ(o.status, headless::kStatusInputRanOut) << o.error;
    EXPECT_EQ(d.memAvail, machine::MemAvail()) << "the demo leaves the heap otherwise";
    // Start-up writes the working palette back after the demo.
    EXPECT_EQ(run.Bytes("end.dac"), plain.Bytes("end.dac"));
    EXPECT_EQ(run.Bytes("end.dac").size(), 768u);
}

// With the heap nearly full the demo's copy, rotations and scalings find no
// room: the questions of those commands (answered no), no crash, Esc ends at
// the bar, and the heap comes back.
TEST(ShowDemo, NearlyFullHeapWhileRotatingAndScaling) {
    ScriptRun plain;
    // Without expanded memory the toolkit's saved areas come from the heap too.
    ASSERT_EQ(plain.Run("ems off\nkey x\nwait 500\n", shell::ProgramMain).status, headless::kStatusInputRanOut);
    const uint32_t used = 400u * 1024u - machine::MemAvail();
    struct Case {
        uint32_t room;
        const char* expect;  // a box the demo must have shown, or ""
    };
    for (const Case& c : {Case{2500, "question \"Out of memory. Abort program ?\""},
                          Case{7000, "question \"Out of memory. Abort program ?\""},
                          Case{12000, ""}}) {
        SCOPED_TRACE(c.room);
        const std::string settings = "heap " + std::to_string(used + c.room) + "\nems off\n";
        ScriptRun bare;
        ASSERT_EQ(bare.Run(settings + "key x\nwait 500\n", shell::ProgramMain).status, headless::kStatusInputRanOut);
        const uint32_t atBar = machine::MemAvail();
        // n answers a question no, and in a pause lets the show go on.
        std::string answers;
        for (int i = 0; i < 40; ++i) answers += "wait 600\nkey n\n";
        ScriptRun run;
        const headless::Outcome o =
            run.Run(settings + "trace t.txt\nkey y\nwait 400\nkey Space\n" +
                        answers +
                        "wait 1000\nkey Esc\nwait 1500\nkey Esc\nwait 1500\nkey Esc\nwait 1000\n",
                    shell::ProgramMain);
        EXPECT_EQ(o.status, headless::kStatusInputRanOut) << o.error;
        const std::vector<Event> trace = Timed(run, "t.txt");
        bool shown = *c.expect == 0;
        for (const Event& e : trace) shown = shown || e.text == c.expect;
        EXPECT_TRUE(shown) << c.expect;
        EXPECT_FALSE(Drawn(trace, kBar).empty()) << "not back at the menu bar";
        EXPECT_FALSE(Drawn(trace, "Paste buffer scaled by 3X,  3Y").empty()) << "the pass did not reach its end";
        EXPECT_EQ(machine::MemAvail(), atBar) << "the heap did not come back";
    }
}

// Esc at every point of a pass (the cartoon, each frame, each pause, the
// shrinks' delays, the scalings) ends the show at the bar within the longest
// stretch without a pause; any other key there lets the show go on.
TEST(ShowDemo, KeysAtEveryPointOfAPass) {
    for (long at = 0; at <= 20000; at += 500) {
        SCOPED_TRACE(at);
        ScriptRun run;
        const DemoRun d = PlayDemo(run, "key Space\nwait " + std::to_string(at) + "\nkey Esc\nwait 5000\n");
        ASSERT_EQ(d.outcome.status, headless::kStatusInputRanOut) << d.outcome.error;
        const std::vector<long> bar = Drawn(d.trace, kBar);
        ASSERT_FALSE(bar.empty());
        // The intro's key is read at about 400 ms.
        EXPECT_GE(bar[0], 400 + at);
        EXPECT_LE(bar[0], 400 + at + 4000);
    }
    for (long at = 0; at <= 20000; at += 2500) {
        SCOPED_TRACE(at);
        ScriptRun run;
        const DemoRun d =
            PlayDemo(run, "key Space\nwait " + std::to_string(at) + "\nkey x\nwait 6000\nkey Esc\nwait 5000\n");
        ASSERT_EQ(d.outcome.status, headless::kStatusInputRanOut) << d.outcome.error;
        const std::vector<long> bar = Drawn(d.trace, kBar);
        ASSERT_FALSE(bar.empty());
        EXPECT_GE(bar[0], 400 + at + 6000) << "the other key ended the show";
    }
}
