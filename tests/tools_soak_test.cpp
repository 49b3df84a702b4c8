// A long random session over the drawing tools and the drawing settings:
// every Draw and draw_C entry driven with random moves, presses, keys, texts
// and angles, with settings at and beyond their limits. Whatever happens, the
// run ends at the bar, the heap comes back and nothing is written past the
// 64000 canvas bytes of the video segment. File and scReen's last four are
// filtered out (Quit among them), and Edit and scReen's first six unless the
// session takes the editing commands too; Ctrl-C is never typed.
#include <iostream>
#include <random>
#include <set>
#include <sstream>
#include <string>

#include "canvas/overlay.h"
#include "edit/clipboard.h"
#include "support/shell_support.h"
#include "tools/tools.h"

using namespace shelltest;

namespace {

constexpr int kActions = 60000;

struct SessionOptions {
    bool mouse = true;
    // Never answer yes by chance: with little heap the tools may ask
    // "Out of memory. Abort program ?" and the box puts the pointer on its
    // yes cell, so a left press could land there whatever move came before.
    // Drags and clicks are then made with Enter and "+" alone.
    bool avoidYes = false;
    // Edit 1-9 and scReen 1-6 among the tools: undo, the clipboard and its
    // transforms, the zoom view and the whole-screen commands.
    bool editing = false;
};

class Session {
public:
    Session(uint32_t seed, SessionOptions o) : rng_(seed), o_(o) {}

    std::string Build(int actions) {
        while (count_ < actions) {
            int r = Pick(100);
            if (r < 30) Settings();
            else if (o_.editing && r < 65) Editing();
            else Tool();
        }
        // Let go of everything and back out of whatever is open.
        // An apex being placed waits for a left press or Enter alone.
        if (o_.mouse) s_ << "release left\nrelease right\n";
        s_ << "wait 500\n";
        for (int i = 0; i < 12; ++i) {
            if (o_.mouse && !o_.avoidYes) s_ << "move 300 190\nclick left\nwait 100\n";
            s_ << "key Enter\nwait 100\nkey Esc\nwait 200\nkey Esc\nwait 200\n";
        }
        return s_.str();
    }

private:
    int Pick(int n) { return int(rng_() % uint32_t(n)); }
    template <size_t N> const char* OneOf(const char* const (&a)[N]) { return a[Pick(int(N))]; }

    void Key(const std::string& k) { s_ << "key " << k << '\n'; ++count_; }
    void Type(const std::string& t) {
        if (t.empty()) return;
        s_ << "type \"" << t << "\"\n";
        count_ += int(t.size());
    }
    void Wait(int ms) { s_ << "wait " << ms << '\n'; }

    // Edges and corners come up often.
    int Coord(int max) {
        int r = Pick(10);
        if (r == 0) return 0;
        if (r == 1) return max;
        if (r == 2) return Pick(3);
        if (r == 3) return max - Pick(3);
        return Pick(max + 1);
    }
    void Move(int x, int y) {
        s_ << "move " << x << ' ' << y << '\n';
        ++count_;
    }
    void MoveAnywhere() { Move(Coord(319), Coord(199)); }
    // With the mouse, r below 55 moves it (35 in 100), presses or lets go of
    // the left button, or clicks it; false when r leaves it to the caller.
    bool LeftMouseAction(int r, bool& left) {
        if (!o_.mouse || r >= 55) return false;
        if (r < 35) {
            MoveAnywhere();
        } else if (r < 50) {
            left ? Release("left") : Press("left");
            left = !left;
        } else {
            Click("left");
        }
        return true;
    }
    // A cursor key, now and then held down for a while.
    void MoveKey() {
        static const char* kMoves[] = {"Up", "Down", "Left", "Right", "Home", "End", "PgUp", "PgDn"};
        const char* k = OneOf(kMoves);
        if (Pick(4) == 0) {
            int n = 2 + Pick(40);
            s_ << "repeat " << k << ' ' << n << '\n';
            count_ += n;
        } else {
            Key(k);
        }
    }
    void Press(const char* b) {
        if (o_.avoidYes && b[0] == 'l') {
            Key(Pick(2) ? "Enter" : "+");
            return;
        }
        s_ << "press " << b << '\n';
        ++count_;
    }
    void Release(const char* b) {
        if (o_.avoidYes && b[0] == 'l') return;
        s_ << "release " << b << '\n';
        ++count_;
    }
    void Click(const char* b) {
        Press(b);
        Release(b);
    }

    std::string Number() {
        static const char* kNumbers[] = {"0",     "1",      "-1",    "2",     "3",  "5",    "10",   "15",
                                         "49",    "50",     "51",    "99",    "100", "101", "255",  "319",
                                         "320",   "1000",   "-5",    "-100",  "32767", "-32768", "32768",
                                         "64000", "64001",  "65535", "99999", "abc", "",     "7x",   "360",
                                         "361",   "720",    "-360",  "-90",   "45",  "270",  "12345"};
        return kNumbers[Pick(int(std::size(kNumbers)))];
    }
    // An entry line: the first printable key replaces the default.
    void Entry() {
        if (Pick(8) == 0) { Key("Enter"); return; }  // the default as it stands
        // half the time a value at or just beyond the limits of some setting
        static const char* kLimits[] = {"0", "1", "-1", "-7", "50", "50", "51", "100", "100", "101", "10", "11", "2000"};
        Type(Pick(2) ? Number() : OneOf(kLimits));
        Key("Enter");
    }
    // A two-number entry; a non-number asks whether to re-enter.
    void TwoNumbers() {
        for (int i = 0; i < 2; ++i) {
            Entry();
            // Declines a re-entry question if there is one; otherwise an
            // entry line takes the n (and the next Enter) or a tool ignores it.
            if (Pick(3) == 0) Key("n");
        }
    }
    void Answer() {
        if (!o_.avoidYes && Pick(2)) Key("y");
        else Key(Pick(2) ? "n" : "Esc");
    }

    void Settings() {
        Key("S");
        static const char* kItems[] = {"A", "A", "W", "W", "S", "P", "T", "T", "B", "F", "E", "E", "E"};
        std::string item = OneOf(kItems);
        Key(item);
        Key("Enter");
        Wait(30);
        if (item == "A" || item == "W") {
            Entry();
            Key("Enter");  // the message box of a refused entry, if any
        } else if (item == "S") {
            static const char* kStyles[] = {"S", "D", "C", "A", "T", "I", "O", "N", "H", "U"};
            std::string st = OneOf(kStyles);
            Key(st);
            Key("Enter");
            if (st == "T" || st == "U") {
                Entry();
                Key("Enter");
            }
        } else if (item == "P") {
            static const char* kPatterns[] = {"E", "S", "L", "T", "A", "K", "B", "H", "X"};
            Key(OneOf(kPatterns));
            Key("Enter");
        } else if (item == "T") {
            static const char* kBrushes[] = {"S", "C", "E", "I", "Z", "Z", "Z"};
            std::string b = OneOf(kBrushes);
            Key(b);
            Key("Enter");
            if (b == "Z") TwoNumbers();
        } else if (item == "B" || item == "F") {
            Picker();
        } else {
            static const char* kFont[] = {"T", "S", "S", "X"};
            std::string f = OneOf(kFont);
            Key(f);
            Key("Enter");
            if (f == "T") {
                // Triplex, Sansserif, Gothic; Small by moving down to it
                int n = Pick(4);
                for (int i = 0; i < n; ++i) Key("Down");
                Key("Enter");
            } else if (f == "S") {
                TwoNumbers();
            } else {
                Answer();
            }
        }
        Wait(30);
        Key("Esc");
    }

    // The colour picker closes on one click anywhere or on any key.
    void Picker() {
        if (o_.mouse && Pick(4)) {
            // mostly on the panels at the bottom left
            int x = Pick(3) ? Pick(258) : Coord(319);
            int y = Pick(3) ? 120 + Pick(80) : Coord(199);
            Move(x, y);
            Click(Pick(4) && !o_.avoidYes ? "left" : "right");
        } else {
            Key(Pick(2) ? "Enter" : "x");
        }
    }

    std::string RandomText() {
        static const char kChars[] =
            "abcdefghijklmnopqrstuvwxzABCDEFGHIJKLMNOPQRSTUVWXZ0123456789 .,;:!?-+=*/()[]<>'@$%&_~^|{}";
        int r = Pick(10);
        int n = r == 0 ? 0 : r < 7 ? 1 + Pick(12) : r < 9 ? 20 + Pick(40) : 100 + Pick(155);
        std::string t;
        for (int i = 0; i < n; ++i) t += kChars[Pick(int(sizeof kChars) - 1)];
        return t;
    }

    void Tool() {
        // Draw: Draw Line Rectangle Triangle Spray Brush Flood dupArea Pyramid polyGon duppOint
        static const char* kDraw[] = {"D", "L", "R", "T", "S", "B", "F", "A", "P", "G", "O"};
        // draw_C: Spline Bline Circle Ellipse Arc Text aRrow wideLine
        static const char* kDrawC[] = {"S", "B", "C", "E", "A", "T", "R", "L"};
        const bool curves = Pick(2);
        std::string entry = curves ? OneOf(kDrawC) : OneOf(kDraw);
        // the text and arc tools take typed input: a little more of them
        if (curves && Pick(3) == 0) entry = Pick(2) ? "T" : "A";
        Key(curves ? "C" : "D");
        Key(entry);
        Key("Enter");
        Wait(30);
        const bool text = curves && entry == "T";
        const bool arc = curves && entry == "A";
        if (text) {
            if (Pick(6) == 0) Key("Esc");  // the entry as it was
            else {
                std::string t = RandomText();
                if (t.empty()) Key("Backspace");
                Type(t);
            }
            Key("Enter");
            // a refusal's message box, or the out-of-memory question
            if (Pick(2)) Key("n");
        }
        int steps = 5 + Pick(60);
        bool left = false, right = false;
        for (int i = 0; i < steps; ++i) {
            int r = Pick(100);
            if (LeftMouseAction(r, left)) continue;
            if (o_.mouse && r < 57) {
                right ? Release("right") : Press("right");
                right = !right;
            } else if (r < 85) {
                MoveKey();
            } else if (r < 93) {
                Key(Pick(2) ? "Enter" : "+");
            } else if (r < 95) {
                Key("Space");  // the picker; the next key or click closes it
                Picker();
            } else if (r < 97 && arc) {
                TwoNumbers();  // the angles asked after each arc drag
            } else {
                Wait(1 + Pick(40));
            }
        }
        if (arc) TwoNumbers();
        if (o_.mouse) {
            if (left) Release("left");
            if (right) Release("right");
        }
        Wait(20);
        if (o_.mouse && Pick(2)) Click("right");
        else Key("Esc");
        Wait(50);
        // Whatever prompt or box is still open goes; at the bar Esc does nothing.
        Key("Esc");
        Key("Esc");
    }

    // A scale entry: factors at and past the limits, and not numbers.
    void ScaleEntry() {
        static const char* kFactors[] = {"2", "0.5", "1", "3", "0", "-1", "-0.5", "1000", "7.3", "0.01", "1.5", "abc", ""};
        for (int i = 0; i < 2; ++i) {
            if (Pick(6) == 0) Key("Esc");
            else Type(OneOf(kFactors));
            Key("Enter");
            if (Pick(3) == 0) Key("n");  // declines a re-entry, if asked
        }
    }

    // One Edit or scReen 1-6 entry, driven like a tool, its questions
    // answered at random.
    void Editing() {
        // Undo Cut coPy paSte Inverse Rotate Horizon Vertical scaleXy, copies more often
        static const char* kEdit[] = {"U", "C", "P", "P", "P", "S", "S", "I", "R", "H", "V", "X", "X"};
        // zooM 4x, Zoom 8x, Clear, flipX, flipY, Inverse
        static const char* kScreen[] = {"M", "Z", "C", "X", "Y", "I"};
        const bool screen = Pick(3) == 0;
        const std::string entry = screen ? OneOf(kScreen) : OneOf(kEdit);
        Key(screen ? "R" : "E");
        Key(entry);
        Key("Enter");
        Wait(30);
        if (!screen && entry == "X") ScaleEntry();
        int steps = 3 + Pick(40);
        bool left = false;
        for (int i = 0; i < steps; ++i) {
            int r = Pick(100);
            if (LeftMouseAction(r, left)) continue;
            if (r < 75) {
                MoveKey();
            } else if (r < 83) {
                Key(Pick(2) ? "Enter" : "+");
            } else if (r < 93) {
                Answer();
            } else if (r < 95) {
                Key("Space");
                Picker();
            } else {
                Wait(1 + Pick(40));
            }
        }
        if (o_.mouse && left) Release("left");
        Wait(20);
        if (o_.mouse && Pick(2)) Click("right");
        else Key("Esc");
        Wait(50);
        // A question still up (the view's "Image OK?"), a message box, or the bar.
        Answer();
        Key("Enter");
        Key("Esc");
        Key("Esc");
    }

    std::mt19937 rng_;
    SessionOptions o_;
    std::ostringstream s_;
    int count_ = 0;
};

// Only the menus whose commands are under test run.
bool SetAndDrawMenus(int16_t title, int16_t) { return title == 3 || title == 4 || title == 5; }
bool WithEditing(int16_t title, int16_t item) {
    return SetAndDrawMenus(title, item) || title == 2 || (title == 6 && item <= 6);
}

// Bytes 64000..65535 of the video segment are not canvas; checked at every
// poll of the menus and dialogs, and at the end.
devices::AfterPollProc shellHook = nullptr;
bool strayWrite = false;
uint32_t memAtLoop = 0;  // free heap as the main loop starts

bool TailClear() {
    const uint8_t* seg = static_cast<const uint8_t*>(machine::Segment(0xA000));
    for (uint32_t i = 64000; i < 65536; ++i)
        if (seg[i] != 0) return false;
    return true;
}

// The settings the session reached, as the menus saw them between tools.
std::set<std::string> reached;

void NoteSettings() {
    const auto& d = shell::DrawState;
    auto note = [](bool c, const char* what) {
        if (c) reached.insert(what);
    };
    note(d.brushWidth == 0 || d.brushHeight == 0, "brush 0");
    note(d.brushWidth < 0 || d.brushHeight < 0, "brush negative");
    note(d.brushWidth >= 1000 || d.brushHeight >= 1000, "brush huge");
    note(d.textScaleX == 0 || d.textScaleY == 0, "text scale 0");
    note(d.textScaleX < 0 || d.textScaleY < 0, "text scale negative");
    note(d.textScaleX >= 100 || d.textScaleY >= 100, "text scale huge");
    note(d.textVertical == 1, "text vertical");
    note(d.arrowSize == 0, "arrow size 0");
    note(d.arrowSize == 100, "arrow size 100");
    note(d.arrowWidth == 1, "arrow width 1");
    note(d.arrowWidth == 50, "arrow width 50");
    note(d.lineStyle == 4 && d.linePattern != 0xFFFF, "custom pattern");
    note(d.lineThickness == 3, "thick");
    note(d.fillPattern == 0, "fill empty");
    note(d.fillPattern >= 9, "fill from the picker");
    note(d.brushShape == 3, "brush shape 3");
    note(d.textFont == 2, "small font");
    note(d.textFont == 4, "gothic font");
}

void CheckingHook() {
    if (!TailClear()) strayWrite = true;
    NoteSettings();
    if (shellHook) shellHook();
}

bool editingSession = false;

void ToolsMainLoop() {
    shell::CommandFilter = editingSession ? WithEditing : SetAndDrawMenus;
    shellHook = devices::hooks.AfterPollHook;
    devices::hooks.AfterPollHook = CheckingHook;
    strayWrite = false;
    reached.clear();
    memAtLoop = machine::MemAvail();
    shell::MainLoop();
}

struct SoakResult {
    ShellRun run;
    bool tailClear = false;
    bool stray = false;
    uint32_t memAtLoop = 0;
    uint32_t clipHeld = 0;  // the clipboard's two blocks, which stay
};

SoakResult Soak(const std::string& session, const std::string& settings, uint32_t room = 0,
               bool editing = false) {
    SoakResult res;
    editingSession = editing;
    res.run = RunShell(session, [room] {
        if (room != 0) machine::GetMem(machine::MaxAvail() - room);
        ToolsMainLoop();
    }, settings + "limit 50000000\n");
    res.tailClear = TailClear();
    res.stray = strayWrite;
    res.memAtLoop = memAtLoop;
    // The heap hands out 8-byte grains.
    if (edit::ClipboardFull()) res.clipHeld = 2u * ((edit::Clipboard.clipSize + 7u) / 8u * 8u);
    return res;
}

// With a few KB left even the bar finds no room to save what is under it.
void ExpectCleanEnd(const SoakResult& s, const std::string& what) {
    const ShellRun& r = s.run;
    EXPECT_EQ(r.outcome.status, headless::kStatusInputRanOut) << what << ": " << r.outcome.error;
    if (r.outcome.status != headless::kStatusInputRanOut)
        for (size_t i = r.trace.size() > 12 ? r.trace.size() - 12 : 0; i < r.trace.size(); ++i)
            std::cerr << "  " << r.trace[i] << '\n';
    EXPECT_TRUE(shell::BarShown) << what;
    EXPECT_EQ(r.areasLeft, 1) << what << ": only the bar stays saved";
    EXPECT_EQ(canvas::OverlayCount(), 0) << what << ": a command left its overlay registered";
    EXPECT_EQ(r.memAvail + s.clipHeld, s.memAtLoop) << what << ": the heap did not come back";
    EXPECT_TRUE(s.tailClear) << what << ": written past the canvas";
    EXPECT_FALSE(s.stray) << what << ": written past the canvas during the run";
}

}  // namespace

TEST(ToolsSoak, RandomSessionWithTheMouse) {
    const std::string session = Session(20261221u, {}).Build(kActions);
    SoakResult s = Soak(session, "");
    ExpectCleanEnd(s, "mouse");
    const ShellRun& r = s.run;
    // The session really drew, asked and refused.
    EXPECT_FALSE(r.restored == r.start) << "nothing was drawn";
    EXPECT_GT(r.Count("prompt \"Enter text:"), 25);
    EXPECT_GT(r.Count("prompt \"Enter starting angle"), 20);
    EXPECT_GT(r.Count("message "), 20);
    for (const char* what : {"brush 0", "brush negative", "brush huge", "text scale 0", "text scale negative",
                             "text scale huge", "text vertical", "arrow size 0", "arrow size 100", "arrow width 1",
                             "arrow width 50", "custom pattern", "thick", "fill empty", "fill from the picker",
                             "brush shape 3", "small font", "gothic font"})
        EXPECT_TRUE(reached.count(what)) << "the session never set " << what;
    std::cerr << r.Count("prompt \"Enter text:") << " texts " << r.Count("prompt \"Enter starting") << " arcs "
              << r.Count("message ") << " messages " << r.Count("question ") << " questions\n";
    RecordProperty("actions", kActions);
    if (getenv("SOAK_DUMP"))
        for (const auto& e : r.trace) std::cerr << e << '\n';
}

TEST(ToolsSoak, RandomSessionWithTheKeyboardAlone) {
    const std::string session = Session(4242u, {.mouse = false}).Build(kActions);
    SoakResult s = Soak(session, "mouse off\n");
    ExpectCleanEnd(s, "keyboard");
    EXPECT_FALSE(s.run.restored == s.run.start) << "nothing was drawn";
    EXPECT_GT(s.run.Count("prompt \"Enter text:"), 25);
}

TEST(ToolsSoak, WithoutExpandedMemory) {
    const std::string session = Session(77u, {}).Build(20000);
    ExpectCleanEnd(Soak(session, "ems off\n"), "ems off");
}

// With the heap nearly full the text tool and dupArea find no room: they end
// with the canvas as it was, and nothing is lost from the heap.
TEST(ToolsSoak, NearlyFullHeap) {
    for (uint32_t room : {3000u, 9000u, 30000u, 70000u}) {
        const std::string session = Session(room, {.avoidYes = true}).Build(15000);
        SoakResult s = Soak(session, "ems off\n", room);
        ExpectCleanEnd(s, "room " + std::to_string(room));
        if (room > 20000) {
            EXPECT_GT(s.run.Count("prompt "), 20) << room;
        }
    }
}

// The same through the machine's own heap setting: start-up takes its
// buffers, and little is left for the tools.
TEST(ToolsSoak, SmallHeapSetting) {
    ShellRun idle = RunShell("wait 50\n", [] { MenusOnly(); });
    const uint32_t used = 400u * 1024u - idle.memAtStart;
    for (uint32_t room : {6000u, 40000u}) {
        const std::string session = Session(room + 1, {.avoidYes = true}).Build(15000);
        SoakResult s = Soak(session, "heap " + std::to_string(used + room) + "\nems off\n");
        ExpectCleanEnd(s, "heap room " + std::to_string(room));
    }
}

// The editing commands among the tools: whatever the clipboard, the view or
// the answers, each ends at the bar with only its clipboard left on the heap.
TEST(ToolsSoak, EditingCommandsWithTheMouse) {
    const std::string session = Session(1212u, {.editing = true}).Build(kActions);
    SoakResult s = Soak(session, "", 0, true);
    ExpectCleanEnd(s, "editing, mouse");
    const ShellRun& r = s.run;
    EXPECT_GT(r.Count("answer yes"), 50);
    const std::pair<const char*, int> kAsked[] = {
        {"question \"Cut it?\"", 10},        {"question \"Copy it?\"", 10},
        {"question \"Image OK?\"", 10},      {"question \"Rotated Ok?\"", 3},
        {"question \"Clear the screen ?\"", 3}, {"prompt \"Enter X scale:\"", 3},
        {"message \"Not enough memory to save image.\"", 3},
        // only before the first piece is taken, or after a refused take
        {"message \"Needs to Cut or Copy first.\"", 1},
    };
    for (auto [q, least] : kAsked) EXPECT_GE(r.Count(q), least) << q;
    std::cerr << r.Count("question \"Copy it?\"") << " copies asked " << r.Count("question \"Image OK?\"")
              << " results asked " << r.Count("answer yes") << " yes\n";
}

TEST(ToolsSoak, EditingCommandsWithTheKeyboardAlone) {
    const std::string session = Session(3434u, {.mouse = false, .editing = true}).Build(kActions);
    SoakResult s = Soak(session, "mouse off\n", 0, true);
    ExpectCleanEnd(s, "editing, keyboard");
    EXPECT_GT(s.run.Count("question \"Image OK?\""), 10);
    EXPECT_GT(s.run.Count("question \"Copy it?\""), 10);
}

// With the heap nearly full the zoom view, the clipboard and the transforms
// find no room: refused or backed out of, the heap whole again each time.
TEST(ToolsSoak, EditingCommandsWithANearlyFullHeap) {
    for (uint32_t room : {3000u, 9000u, 30000u, 70000u}) {
        const std::string session = Session(room + 5, {.avoidYes = true, .editing = true}).Build(15000);
        SoakResult s = Soak(session, "ems off\n", room, true);
        ExpectCleanEnd(s, "editing, room " + std::to_string(room));
    }
}

// The same through the machine's heap setting: start-up takes its buffers,
// and the zoom view's 64000-byte copy and the clipboard find little room.
TEST(ToolsSoak, EditingCommandsWithASmallHeapSetting) {
    ShellRun idle = RunShell("wait 50\n", [] { MenusOnly(); });
    const uint32_t used = 400u * 1024u - idle.memAtStart;
    for (uint32_t room : {6000u, 40000u, 70000u}) {
        const std::string session = Session(room + 7, {.avoidYes = true, .editing = true}).Build(15000);
        SoakResult s = Soak(session, "heap " + std::to_string(used + room) + "\nems off\n", 0, true);
        ExpectCleanEnd(s, "editing, heap room " + std::to_string(room));
        if (room < 64000) {
            EXPECT_GT(s.run.Count("message \"Not enough memory to save image.\""), 0) << room;
        }
    }
}
