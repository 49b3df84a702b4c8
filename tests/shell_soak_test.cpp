// A long random session over the menus, dialogs and the picker: whatever is
// pressed, typed or clicked, the run ends back at the bar with nothing left on
// the picture and the heap as it was. Quit and the commands of the later
// subsystems are filtered out; Ctrl-C is never typed.
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <utility>

#include "pcx/pcx_codec.h"
#include "support/shell_support.h"

using namespace shelltest;

namespace {

constexpr int kActions = 100000;

std::string RandomSession(uint32_t seed, int actions) {
    std::mt19937 rng(seed);
    auto pick = [&](int n) { return int(rng() % uint32_t(n)); };
    static const char* kNamed[] = {"Enter", "Esc", "Space", "Tab", "Backspace", "Up", "Down", "Left", "Right",
                                   "Home", "End", "PgUp", "PgDn", "Ins", "Del", "F1", "F5", "F10", "Ctrl-Enter",
                                   "Ctrl-A", "Ctrl-Z", "Hash", "Quote"};
    static const char kMenuLetters[] = "SFERDCAWPTBGXYNZMIUHLOQsferdcawptbgxyn0123456789-.*";
    std::ostringstream s;
    bool left = false, right = false;
    for (int i = 0; i < actions; ++i) {
        int r = pick(100);
        if (r < 12) {
            // the Set menu and its entries come up most often
            static const char* kSet[] = {"S", "Enter", "Enter", "Down", "A", "W", "T", "Z", "E", "X", "Space"};
            s << "key " << kSet[pick(int(std::size(kSet)))] << '\n';
        } else if (r < 30) {
            s << "key " << kMenuLetters[pick(int(sizeof kMenuLetters) - 1)] << '\n';
        } else if (r < 50) {
            s << "key " << kNamed[pick(int(std::size(kNamed)))] << '\n';
        } else if (r < 53) {
            char c = char(33 + pick(94));
            if (c == '"' || c == '#') c = '!';  // the script's own marks; sent by name above
            s << "key " << c << '\n';
        } else if (r < 75) {
            // mostly where the bar, the pull-downs and the dialogs are
            int x = pick(4) ? pick(230) : pick(320);
            int y = pick(3) ? pick(130) : pick(200);
            s << "move " << x << ' ' << y << '\n';
        } else if (r < 90) {
            s << (left ? "release left\n" : "press left\n");
            left = !left;
        } else if (r < 93) {
            s << (right ? "release right\n" : "press right\n");
            right = !right;
        } else {
            s << "wait " << 1 + pick(60) << '\n';
        }
    }
    // Let go of everything and back out of whatever is open.
    s << "release left\nrelease right\nwait 500\n";
    for (int i = 0; i < 12; ++i) s << "key Esc\nwait 400\n";
    return s.str();
}

bool SettingsAndGreyOnly(int16_t title, int16_t item) { return title == 3 || (title == 6 && item == 7); }

// F7, which the random sessions never press, lets the next Quit through: only
// the probes below reach the question, so no random click can answer it yes.
bool quitArmed = false;
devices::AfterPollProc shellAfterPoll = nullptr;

void ArmQuitOnF7() {
    if (devices::keyEvent.pressed && devices::keyEvent.ch == 0 && devices::keyEvent.scan == 65) quitArmed = true;
    if (shellAfterPoll) shellAfterPoll();
}

// The settings and the probes' Quit; not the grey view, which draws the
// toolkit's panels in another colour index and so would change the probes' pictures.
bool SettingsAndProbedQuit(int16_t title, int16_t item) {
    if (title == 1 && item == 6) return std::exchange(quitArmed, false);
    return title == 3;
}

// The main loop with the settings and the probes' Quit.
void ProbedMainLoop() {
    quitArmed = false;
    shellAfterPoll = devices::hooks.AfterPollHook;
    devices::hooks.AfterPollHook = ArmQuitOnF7;
    shell::CommandFilter = SettingsAndProbedQuit;
    shell::MainLoop();
    devices::hooks.AfterPollHook = shellAfterPoll;
}

// From the bar: File, Quit, the question on the screen (taken as `file`), no.
std::string QuitProbe(const std::string& file) {
    return "key F7\nkey F\nkey Q\nkey Enter\nwait 50\nvram " + file + "\nkey n\nwait 300\n";
}

// The file dialogs in the same random way: Load, Save and saveAs over a
// folder of pictures, bad files and a subfolder, with file specs typed,
// lists scrolled by keys, arrows, track and thumb, dialogs moved and left.
// Whatever happens, the run ends at the bar with only the bar saved, the heap
// as it was, no temporary file left and every picture file whole.
std::string FileSession(uint32_t seed, int actions) {
    std::mt19937 rng(seed);
    auto pick = [&](int n) { return int(rng() % uint32_t(n)); };
    static const char* kKeys[] = {"Enter", "Enter", "Esc", "Up", "Down", "PgUp", "PgDn", "Home", "End", "Left",
                                  "Right", "Ins", "Del", "Ctrl-Enter", "Backspace", "F5", "y", "n", "y", "1", "p"};
    static const char* kSpecs[] = {"*.pcx", "*.*", "sub\\*.pcx", "../*.pcx", "nodir\\*.pcx", "", "p*", "new.pcx",
                                   "sub/new.pcx", "LPT1", "con", "*.x?z", "sub\\", "b*.pcx"};
    std::ostringstream s;
    bool left = false;
    for (int i = 0; i < actions; ++i) {
        int r = pick(100);
        if (r < 10) {
            static const char* kFile[] = {"L", "S", "A", "L", "A"};
            s << "key F\nkey " << kFile[pick(5)] << "\nkey Enter\n";
        } else if (r < 15) {
            s << "type \"" << kSpecs[pick(int(std::size(kSpecs)))] << "\\n\"\n";
        } else if (r < 50) {
            s << "key " << kKeys[pick(int(std::size(kKeys)))] << '\n';
        } else if (r < 70) {
            s << "move " << 100 + pick(220) << ' ' << pick(200) << '\n';
        } else if (r < 90) {
            s << (left ? "release left\n" : "press left\n");
            left = !left;
        } else if (r < 93) {
            s << "key R\nkey G\nkey Enter\n";  // the grey view
        } else {
            s << "wait " << 1 + pick(60) << '\n';
        }
    }
    s << "release left\nwait 500\n";
    for (int i = 0; i < 12; ++i) s << "key Esc\nwait 400\n";
    return s.str();
}

bool FilesSettingsAndGrey(int16_t title, int16_t item) {
    return (title == 1 && item <= 3) || title == 3 || (title == 6 && item == 7);
}


}  // namespace

TEST(ShellSoak, RandomSessionEndsAtTheBarWithNothingLeft) {
    uint32_t memAtBar = 0;
    // The heap once the bar is up, for comparison.
    ShellRun idle = RunShell("wait 50\n", [] { MenusOnly(); });
    memAtBar = idle.memAvail;

    const std::string session = RandomSession(20261220u, kActions);
    ShellRun r = RunShell(session, [] {
        shell::CommandFilter = SettingsAndGreyOnly;
        shell::MainLoop();
    }, "limit 5000000\n");
    EXPECT_EQ(r.outcome.status, headless::kStatusInputRanOut) << r.outcome.error;
    EXPECT_TRUE(shell::BarShown);
    EXPECT_EQ(r.areasLeft, 1) << "only the bar stays saved";
    EXPECT_TRUE(r.restored == r.start) << "something was left drawn on the picture";
    EXPECT_EQ(r.memAvail, r.memAtStart);
    EXPECT_EQ(r.memAvail, memAtBar);
    // The session really went through menus, dialogs and the picker.
    EXPECT_GT(r.Count("prompt "), 50);
    // A yes/no box opened under a held button waits for it to be let go, so
    // fewer questions come and go in the same number of actions.
    EXPECT_GT(r.Count("question "), 3);
    EXPECT_GT(r.Count("message "), 20);
    RecordProperty("actions", kActions);
}

// The same with the saved areas in conventional memory: every block they took
// comes back to the heap.
TEST(ShellSoak, WithoutExpandedMemoryTheHeapComesBack) {
    const std::string session = RandomSession(7u, 30000);
    ShellRun r = RunShell(session, [] {
        shell::CommandFilter = SettingsAndGreyOnly;
        shell::MainLoop();
    }, "ems off\nlimit 5000000\n");
    EXPECT_EQ(r.outcome.status, headless::kStatusInputRanOut) << r.outcome.error;
    EXPECT_EQ(r.areasLeft, 1);
    EXPECT_TRUE(r.restored == r.start);
    EXPECT_EQ(r.memAvail, r.memAtStart);
    EXPECT_GT(r.Count("prompt "), 10);
}

// With the heap nearly full most areas find no room: they are kept outside the
// heap instead, so everything is drawn and the picture still comes back whole.
TEST(ShellSoak, NearlyFullHeapLeavesNothingOnThePicture) {
    const std::string session = RandomSession(99u, 20000);
    for (uint32_t room : {3000u, 7000u, 12000u}) {
        ShellRun r = RunShell(session, [room] {
            machine::GetMem(machine::MaxAvail() - room);
            shell::CommandFilter = SettingsAndGreyOnly;
            shell::MainLoop();
        }, "ems off\nlimit 5000000\n");
        EXPECT_EQ(r.outcome.status, headless::kStatusInputRanOut) << room << ": " << r.outcome.error;
        EXPECT_EQ(r.areasLeft, 1) << room;
        EXPECT_TRUE(r.restored == r.start) << room << ": something was left drawn on the picture";
        EXPECT_GT(r.Count("beep 500"), 0) << room;
    }
}

// Low memory of every kind: the heap nearly full, or each expanded-memory
// function failing. The session runs in steps; after every step the program
// is backed out to the bar and File > Quit must bring up its question drawn
// exactly as with memory to spare (bar, File menu and box over the intact
// picture), and "no" must carry on.
TEST(ShellSoak, LowMemoryKeepsTheBarMenusAndQuitReachable) {
    ShellRun ref = RunShell(QuitProbe("q.bin"), ProbedMainLoop);
    ASSERT_EQ(ref.outcome.status, headless::kStatusInputRanOut) << ref.outcome.error;
    const Bytes& question = ref.files["q.bin"];
    ASSERT_EQ(question.size(), 64000u);
    ASSERT_TRUE(ref.Has("question \"Quit the program?\""));

    struct Memory {
        const char* settings;
        uint32_t room;  // heap left free as the main loop starts; 0: all of it
    };
    const Memory memories[] = {
        {"ems off\n", 3000},  {"ems off\n", 12000}, {"ems allocate\n", 0}, {"ems map\n", 0},
        {"ems release\n", 0}, {"ems status\n", 0},  {"ems handles\n", 0},
    };  // (failing pageframe, pagecounts or version end the program at start-up)
    constexpr int kSteps = 40;
    for (const Memory& m : memories) {
        SCOPED_TRACE(std::string(m.settings) + " room " + std::to_string(m.room));
        std::string session;
        for (int step = 0; step < kSteps; ++step)
            session += RandomSession(1000u * m.room + uint32_t(step) + 5u, 250) +
                       QuitProbe("step" + std::to_string(step) + ".bin");
        ShellRun r = RunShell(session, [&m] {
            if (m.room) machine::GetMem(machine::MaxAvail() - m.room);
            ProbedMainLoop();
        }, std::string(m.settings) + "limit 5000000\n");
        EXPECT_EQ(r.outcome.status, headless::kStatusInputRanOut) << r.outcome.error;
        if (r.outcome.status != headless::kStatusInputRanOut)
            for (size_t i = r.trace.size() > 12 ? r.trace.size() - 12 : 0; i < r.trace.size(); ++i)
                std::cerr << "  " << r.trace[i] << '\n';
        int reached = 0;
        for (int step = 0; step < kSteps; ++step) {
            const Bytes& shot = r.files["step" + std::to_string(step) + ".bin"];
            if (shot == question) ++reached;
            else ADD_FAILURE() << "step " << step << ": the question was not on the screen as it should be";
        }
        EXPECT_EQ(reached, kSteps);
        EXPECT_GE(r.Count("question \"Quit the program?\""), kSteps);
        EXPECT_TRUE(shell::BarShown);
        EXPECT_EQ(r.areasLeft, 1);
        EXPECT_TRUE(r.restored == r.start) << "something was left drawn on the picture";
        EXPECT_EQ(r.memAvail, m.room ? m.room : r.memAtStart) << "the heap did not come back";
    }
}

TEST(ShellSoak, FileDialogsLeaveNothingBehind) {
    // The start-up pattern as the codec writes it.
    ShellRun made = RunShell("wait 20\n", [&] { pcx::PcxSaveFile("pic.pcx", 0, 0, 319, 199, 0); });
    const Bytes picture = made.files["pic.pcx"];
    ASSERT_GT(picture.size(), 769u);
    const Bytes bad = {0x0A, 5, 1};
    auto prepare = [&](const fs::path& dir) {
        fs::create_directories(dir / "sub");
        for (int i = 0; i < 12; ++i) {
            std::ofstream f(dir / ("p" + std::to_string(i) + ".pcx"), std::ios::binary);
            f.write(reinterpret_cast<const char*>(picture.data()), std::streamsize(picture.size()));
        }
        std::ofstream(dir / "sub" / "S.PCX", std::ios::binary).write(reinterpret_cast<const char*>(bad.data()), 3);
        std::ofstream(dir / "bad.pcx", std::ios::binary).write(reinterpret_cast<const char*>(bad.data()), 3);
        std::ofstream(dir / "empty.pcx");
    };
    // Saved areas in expanded memory, then in the heap beside the name blocks.
    for (uint32_t seed : {5u, 6u, 7u}) {
        ShellRun r = RunShell(FileSession(seed, 20000), [] {
            shell::CommandFilter = FilesSettingsAndGrey;
            shell::MainLoop();
        }, seed == 7u ? "ems off\nlimit 5000000\n" : "limit 5000000\n", prepare);
        EXPECT_EQ(r.outcome.status, headless::kStatusInputRanOut) << seed << ": " << r.outcome.error;
        EXPECT_EQ(r.areasLeft, 1) << seed << ": only the bar stays saved";
        EXPECT_EQ(r.memAvail, r.memAtStart) << seed;
        EXPECT_GT(r.Count("prompt \"Enter file spec:   \""), 20) << seed;
        EXPECT_GT(r.Count("question \"Load "), 0) << seed;
        EXPECT_GT(r.Count("file create"), 0) << seed;
        for (const auto& [name, bytes] : r.files) {
            EXPECT_EQ(name.find('$'), std::string::npos) << seed << ": temporary file " << name << " left";
            if (name.size() < 4 || name.substr(name.size() - 4) != ".pcx") continue;
            if (name == "bad.pcx" || name == "empty.pcx") {
                if (bytes.size() <= 3) continue;  // as it was, unless a save replaced it whole
            }
            ASSERT_GT(bytes.size(), 769u) << seed << ": " << name;
            EXPECT_EQ(bytes[0], 0x0A) << seed << ": " << name;
            EXPECT_EQ(bytes[bytes.size() - 769], 0x0C) << seed << ": " << name << " is not whole";
        }
    }
}
