// The file selector over real folders made by each test: the file spec
// prompt, the sorted list, scrolling by keys, arrows, track and thumb, the
// choice joined to the directory, and every way out leaving the picture and
// the heap as they were.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/machine/wrap16.h"
#include "support/shell_support.h"
#include "ui/file_list.h"
#include "ui/file_selector.h"
#include "ui/stand_by.h"
#include "ui/scroll_bar.h"

using namespace shelltest;

namespace {

void Touch(const fs::path& p) { std::ofstream(p, std::ios::binary) << "x"; }

// The toolkit's measures once the graphics are up, for placing clicks.
struct Measures {
    int lh = 0, mx = 0, my = 0, cw = 0, maxX = 0;
};

const Measures& M() {
    static Measures m;
    if (m.lh == 0) {
        RunShell("wait 20\n", [] {
            m.lh = ui::toolkit.lineHeight;
            m.mx = ui::scheme.marginX;
            m.my = ui::scheme.marginY;
            m.cw = graph::TextWidth("X");
            m.maxX = graph::GetMaxX();
        });
    }
    return m;
}

// Where the dialog puts things for an untitled list of `count` names of
// `longest` characters, with the first row at entry `top`.
struct Layout {
    int x, y, height, barless, rowsX, rowsY, visible;
    bool bar;
    ui::Rect track, arrowUp, arrowDown, enter, esc, move;
    int count;

    Layout(int n, int longest) : count(n) {
        const Measures& m = M();
        visible = n > 8 ? 8 : n;
        bar = n > 8;
        barless = 2 * m.mx + m.cw * longest + 16;
        const int width = barless + (bar ? m.mx + 20 + 2 : m.mx);
        height = 3 * m.my + visible * m.lh + m.my + 1;
        x = std::min(m.maxX / 2, m.maxX - width);
        y = 3 * m.lh;
        rowsX = x + 15;
        rowsY = y + m.my;
        const int bx2 = x + barless;
        track = {machine::Wrap16(bx2 + 1), machine::Wrap16(y + m.my + 19), machine::Wrap16(bx2 + 21), machine::Wrap16(y + height - 19)};
        arrowUp = {track.x1, machine::Wrap16(y + m.my), track.x2, track.y1};
        arrowDown = {track.x1, track.y2, track.x2, machine::Wrap16(y + height)};
        const int h1 = y + height + 1, base1 = h1 + m.my + m.lh, middle = (x + x + width) / 2;
        enter = {machine::Wrap16(x + 1), machine::Wrap16(h1 + 1), machine::Wrap16(middle), machine::Wrap16(base1)};
        esc = {machine::Wrap16(middle + 1), machine::Wrap16(h1 + 1), machine::Wrap16(x + width - 1), machine::Wrap16(base1)};
        move = {machine::Wrap16(x + 1), machine::Wrap16(base1 + 1), machine::Wrap16(x + width - 1), machine::Wrap16(h1 + 2 * m.lh + 2 * m.my - 1)};
    }
    int RowY(int r) const { return rowsY + M().my + (r - 1) * M().lh + M().lh / 2; }
    // The thumb's top and bottom with `top` in the first row.
    std::pair<int, int> Thumb(int top) const {
        const int len = track.y2 - track.y1;
        int y1 = (top - 1) * 100 / count * len / 100 + track.y1;
        int y2 = y1 + visible * 100 / count * len / 100;
        if (y2 > track.y2) { y1 -= y2 - track.y2; y2 = track.y2; }
        return {std::max<int>(y1, track.y1), y2};
    }
};

std::string Click(int x, int y) {
    return "move " + std::to_string(x) + " " + std::to_string(y) + "\npress left\nwait 20\nrelease left\nwait 20\n";
}
// A text as the script's "type" step takes it.
std::string Typed(const std::string& text) {
    std::string out;
    for (char c : text) out += c == '\\' ? std::string("\\\\") : std::string(1, c);
    return "type \"" + out + "\\n\"\n";
}
std::string ClickIn(const ui::Rect& r) { return Click((r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2); }

struct Asked {
    ShellRun run;
    bool result = false;
    std::string name;
};

// AskFileName with `start` as the remembered name, over the folder `prepare` makes.
Asked Ask(const std::string& start, const std::string& script, const std::function<void(const fs::path&)>& prepare,
          const std::string& settings = "", const std::function<void()>& before = {}) {
    Asked a;
    a.name = start;
    a.run = RunShell(std::string("wait 20\n") + script, [&] {
        if (before) before();
        a.result = ui::AskFileName(a.name);
    }, settings, prepare);
    return a;
}

// n files f01.pcx .. (names of `digits` digits) and a file of another kind.
std::function<void(const fs::path&)> Numbered(int n, int digits = 2) {
    return [n, digits](const fs::path& dir) {
        for (int i = 1; i <= n; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "f%0*d.pcx", digits, i);
            Touch(dir / name);
        }
        Touch(dir / "notes.txt");
    };
}

std::string F(int i) {
    char name[32];
    std::snprintf(name, sizeof name, "f%02d.pcx", i);
    return name;
}

void ExpectClean(const Asked& a, const std::string& what) {
    EXPECT_EQ(a.run.outcome.status, 0) << what << ": " << a.run.outcome.error;
    EXPECT_EQ(a.run.areasLeft, 0) << what;
    EXPECT_TRUE(a.run.vram == a.run.start) << what << ": the picture changed";
    EXPECT_EQ(a.run.memAvail, a.run.memAtStart) << what;
}

}  // namespace

TEST(FileSelector, DirectoryPartJoinedBackToTheLowerCaseName) {
    struct Case {
        const char* typed;
        const char* cwd;       // the current directory while asking
        const char* expected;
    };
    const Case cases[] = {
        {"pics\\*.pcx", "", "pics\\a.pcx"},
        {"PICS/*.PCX", "", "PICS/a.pcx"},
        {"../pics/*.pcx", "sub", "../pics/a.pcx"},
        {"..\\PICS\\A*.*", "sub", "..\\PICS\\a.pcx"},
    };
    for (const Case& c : cases) {
        Asked a = Ask("*.pcx", Typed(c.typed) + "wait 50\nkey Enter\n",
                      [](const fs::path& dir) {
                          fs::create_directories(dir / "pics");
                          fs::create_directories(dir / "sub");
                          Touch(dir / "pics" / "A.PCX");
                          Touch(dir / "pics" / "b.pcx");
                      },
                      "", [&] { if (*c.cwd) machine::ChDir(c.cwd); });
        ExpectClean(a, c.typed);
        EXPECT_TRUE(a.result) << c.typed;
        EXPECT_EQ(a.name, c.expected) << c.typed;
        EXPECT_TRUE(a.run.Has("prompt \"Enter file spec:   \" \"*.pcx\"")) << c.typed;
        // The directory part is the dialog's title; the entries are bare lower-case names.
        std::string dir(c.typed);
        dir = dir.substr(0, dir.find_last_of("\\/") + 1);
        bool titled = false, lower = false, upper = false;
        for (const auto& e : a.run.trace) {
            if (e.rfind("text ", 0) != 0) continue;
            titled |= e.find(machine::TraceQuote(dir)) != std::string::npos;
            lower |= e.find("\"a.pcx\"") != std::string::npos;
            upper |= e.find("A.PCX") != std::string::npos;
        }
        EXPECT_TRUE(titled) << c.typed;
        EXPECT_TRUE(lower) << c.typed;
        EXPECT_FALSE(upper) << c.typed;
    }
}

TEST(FileSelector, SortedIgnoringCaseWhileTheStandByBoxIsUp) {
    struct Case {
        const char* keys;
        const char* expected;
    };
    const Case cases[] = {{"key Enter\n", "a.pcx"}, {"key Down\nkey Enter\n", "b.pcx"},
                          {"key Down\nkey Down\nkey Enter\n", "c.pcx"}, {"key Up\nkey Enter\n", "c.pcx"}};
    for (const Case& c : cases) {
        Asked a = Ask("*.pcx", std::string("key Enter\nwait 50\n") + c.keys, [](const fs::path& dir) {
            Touch(dir / "C.pcx");
            Touch(dir / "B.PCX");
            Touch(dir / "a.pcx");
        });
        ExpectClean(a, c.keys);
        EXPECT_TRUE(a.result);
        EXPECT_EQ(a.name, c.expected) << c.keys;
        int sortText = 0, standBy = 0;
        for (const auto& e : a.run.trace) {
            sortText += e.find("\"Sorting by name (ascending).\"") != std::string::npos;
            standBy += e.find("\"stand by\"") != std::string::npos;
        }
        EXPECT_EQ(sortText, 1);
        EXPECT_EQ(standBy, 1);
    }
}

TEST(FileSelector, SortOrderOfTheList) {
    // Byte order of the upper-case forms, the shorter first on a common prefix,
    // equal names in their search order.
    std::vector<std::string> names = {"b.pcx", "a.pcx", "A_.pcx", "a.pc", "ab.pcx", "\xe9t\xe9.pcx", "1.pcx", "Z.PCX"};
    std::vector<std::string> listed;
    RunShell("wait 20\n", [&] {
        ui::FileList list;
        ui::BuildFileList("*.pc*", list);
        ui::SortFileListByName(list);
        for (int16_t i = 1; i <= list.count; ++i) listed.emplace_back(ui::FileListName(list, i));
        ui::FreeFileList(list);
    }, "", [&](const fs::path& dir) {
        for (const auto& n : names)
            if (n != "a.pcx") Touch(dir / n);
    });
    // The host name that is not UTF-8 is listed with stand-ins (0FEh).
    const std::vector<std::string> expected = {"1.pcx", "a.pc", "ab.pcx", "a_.pcx", "b.pcx", "z.pcx", "\xfet\xfe.pcx"};
    EXPECT_EQ(listed, expected);
}

TEST(FileSelector, EightMatchesNoBarNineWithOne) {
    struct Case {
        int files;
        std::string keys;
        std::string expected;
    };
    const Layout eight(8, 7), nine(9, 7);
    const Case cases[] = {
        {8, "key PgDn\nkey Enter\n", F(1)},
        {9, "key PgDn\nkey Enter\n", F(2)},
        {9, "key PgDn\nkey Down\nkey Down\nkey Down\nkey Down\nkey Down\nkey Down\nkey Down\nkey Enter\n", F(9)},
        // The down arrow of the bar; where the bar would be with 8 files nothing happens.
        {9, ClickIn(nine.arrowDown) + "key Enter\n", F(2)},
        {8, ClickIn(nine.arrowDown) + "key Enter\n", F(1)},
        {8, "key End\nkey Enter\n", F(1)},
    };
    for (const Case& c : cases) {
        Asked a = Ask("*.pcx", "key Enter\nwait 50\n" + c.keys, Numbered(c.files));
        ExpectClean(a, c.keys);
        EXPECT_TRUE(a.result) << c.keys;
        EXPECT_EQ(a.name, c.expected) << c.files << " files: " << c.keys;
    }
}

TEST(FileSelector, TwentyMatchesScrollByKeysArrowsTrackAndThumb) {
    const Layout l(20, 7);
    const auto thumbAt5 = l.Thumb(5);
    std::string toTop5;
    for (int i = 0; i < 4; ++i) toTop5 += ClickIn(l.arrowDown);
    const int mid = (l.track.x1 + l.track.x2) / 2;
    struct Case {
        std::string keys;
        std::string expected;
    };
    const Case cases[] = {
        {"key PgDn\nkey Enter\n", F(9)},
        {"key PgDn\nkey PgDn\nkey Enter\n", F(13)},
        {"key PgDn\nkey PgDn\nkey PgDn\nkey Enter\n", F(13)},
        {"key PgDn\nkey PgUp\nkey Enter\n", F(1)},
        {"key End\nkey Enter\n", F(13)},
        {"key End\nkey PgUp\nkey Enter\n", F(5)},
        {"key End\nkey Home\nkey Enter\n", F(1)},
        // Home and End end the row navigation and scroll, as they do without it
        {"key Down\nkey End\nkey Enter\n", F(13)},
        {"key Down\nkey End\nkey End\nkey Enter\n", F(13)},
        {"key Down\nkey Down\nkey End\nkey Down\nkey Enter\n", F(14)},
        {"key End\nkey Down\nkey Home\nkey Enter\n", F(1)},
        {"key Down\nkey Down\nkey Enter\n", F(3)},
        // the track below the thumb from the top: straight to 13
        {Click(mid, l.track.y2 - 3) + "key Enter\n", F(13)},
        {toTop5 + "key Enter\n", F(5)},
        // the track above the thumb at top 5 does nothing; the up arrow steps
        {toTop5 + Click(mid, thumbAt5.first - 2) + "key Enter\n", F(5)},
        {toTop5 + ClickIn(l.arrowUp) + "key Enter\n", F(4)},
        {ClickIn(l.arrowUp) + "key Enter\n", F(1)},
        // the down arrow stops at the last page
        {"key End\n" + ClickIn(l.arrowDown) + "key Enter\n", F(13)},
        // a row clicked is chosen at once
        {Click(l.rowsX + 10, l.RowY(3)), F(3)},
        {"key PgDn\n" + Click(l.rowsX + 10, l.RowY(8)), F(16)},
        // the thumb dragged to the bottom, to the middle
        {"move " + std::to_string(mid) + " " + std::to_string((l.Thumb(1).first + l.Thumb(1).second) / 2) +
             "\npress left\nwait 20\nmove " + std::to_string(mid) + " 199\nwait 20\nrelease left\nwait 20\nkey Enter\n",
         F(13)},
    };
    for (const Case& c : cases) {
        Asked a = Ask("*.pcx", "key Enter\nwait 50\n" + c.keys, Numbered(20));
        ExpectClean(a, c.keys);
        EXPECT_TRUE(a.result) << c.keys;
        EXPECT_EQ(a.name, c.expected) << c.keys;
    }
}

TEST(FileSelector, LeavingWithoutAChoiceEmptiesTheName) {
    const Layout l(3, 7);
    const std::string ways[] = {"key Esc\n", "key Ctrl-Enter\n", ClickIn(l.esc), ClickIn(l.enter),
                                "key Down\nkey Esc\n"};
    for (const std::string& way : ways) {
        Asked a = Ask("*.pcx", "key Enter\nwait 50\n" + way + "wait 50\nkey Enter\n", Numbered(3), "", {});
        ExpectClean(a, way);
        EXPECT_FALSE(a.result) << way;
        EXPECT_EQ(a.name, "") << way;
    }
    // The next prompt starts from the emptied name.
    std::string name = "*.pcx";
    bool first = true, second = true;
    ShellRun r = RunShell("wait 20\nkey Enter\nwait 50\nkey Esc\nwait 50\nkey Esc\n", [&] {
        first = ui::AskFileName(name);
        second = ui::AskFileName(name);
    }, "", Numbered(3));
    EXPECT_FALSE(first);
    EXPECT_FALSE(second);
    EXPECT_TRUE(r.Has("prompt \"Enter file spec:   \" \"\""));
    EXPECT_EQ(r.areasLeft, 0);
}

// File specs that match nothing: no dialog, no message, the typed text kept.
TEST(FileSelector, FileSpecsThatMatchNothing) {
    const std::string longDir(70, 'd');
    const std::string cases[] = {"",        "*.xyz",      "nodir\\*.pcx", "LPT1",        "con",
                                 "p*s\\*.pcx", "pics\\",   "?ics\\a.pcx", longDir + "\\*.pcx",
                                 std::string(255, 'q')};
    for (const std::string& typed : cases) {
        Asked a = Ask(typed, "key Enter\n", [&](const fs::path& dir) {
            fs::create_directories(dir / "pics");
            Touch(dir / "pics" / "a.pcx");
            fs::create_directories(dir / longDir);
            Touch(dir / longDir / "a.pcx");
        });
        const std::string what = typed.substr(0, 20);
        ExpectClean(a, what);
        EXPECT_FALSE(a.result) << what;
        EXPECT_EQ(a.name, typed) << what;
        EXPECT_EQ(a.run.Count("message "), 0) << what;
    }
}

TEST(FileSelector, OddNamesAreListedAndReturned) {
    struct Case {
        const char* file;
        const char* listed;
    };
    const Case cases[] = {{"My Picture.PCX", "my picture.pcx"},
                          {"a long name of a picture.pcx", "a long name of a picture.pcx"},
                          {"\xc3\xa9t\xc3\xa9.PCX", "\x82t\x82.pcx"},  // code page 437's e acute
                          {"UPPER.PCX", "upper.pcx"}};
    for (const Case& c : cases) {
        Asked a = Ask("*.pcx", "key Enter\nwait 50\nkey Enter\n",
                      [&](const fs::path& dir) { Touch(dir / c.file); });
        ExpectClean(a, c.file);
        EXPECT_TRUE(a.result) << c.file;
        EXPECT_EQ(a.name, c.listed);
    }
    // A name the list cannot hold whole is left out rather than cut.
    Asked a = Ask("*.pcx", "key Enter\nwait 50\nkey Enter\n", [&](const fs::path& dir) {
        Touch(dir / (std::string(60, 'n') + ".pcx"));
        Touch(dir / "z.pcx");
    });
    EXPECT_TRUE(a.result);
    EXPECT_EQ(a.name, "z.pcx");
}

TEST(FileSelector, ThreeHundredFiftyListedAndNoMore) {
    struct Case {
        int files;
        bool message;
        std::string last;
    };
    const Case cases[] = {{350, false, "f343.pcx"}, {351, true, "f343.pcx"}, {1, false, "f001.pcx"}};
    for (const Case& c : cases) {
        // The message box, when there is one, closes with its own Enter.
        Asked a = Ask("*.pcx", std::string("key Enter\nwait 50\n") + (c.message ? "key Enter\nwait 50\n" : "") +
                                   "key End\nkey Enter\n",
                      Numbered(c.files, 3));
        ExpectClean(a, std::to_string(c.files));
        EXPECT_TRUE(a.result) << c.files;
        EXPECT_EQ(a.name, c.last) << c.files;
        EXPECT_EQ(a.run.Count("message \"Only the first 350 files are listed.\""), c.message ? 1 : 0) << c.files;
    }
}

// With the heap nearly full the list is cut at what fits, said once, and
// every block taken comes back.
TEST(FileSelector, NoRoomForTheNamesCutsTheList) {
    uint32_t before = 0, after = 0;
    Asked a = Ask("*.pcx", "key Enter\nwait 50\nkey Enter\nwait 50\nkey End\nkey Enter\n", Numbered(100, 3), "", [&] {
        machine::GetMem(machine::MaxAvail() - (5000 + 40 * 51 + 1000));
        before = machine::MemAvail();
    });
    after = machine::MemAvail();
    EXPECT_EQ(a.run.outcome.status, 0) << a.run.outcome.error;
    EXPECT_EQ(a.run.areasLeft, 0);
    EXPECT_TRUE(a.run.vram == a.run.start);
    EXPECT_EQ(after, before);
    EXPECT_EQ(a.run.Count("message \"Only the first "), 1);
    EXPECT_FALSE(a.run.Has("message \"Only the first 100 files are listed.\""));
    EXPECT_TRUE(a.result);
    EXPECT_GT(a.name, "f010.pcx");
    EXPECT_LT(a.name, "f100.pcx");
}

TEST(FileSelector, MovedDialogWorksAtItsNewPlace) {
    const Layout l(3, 7);
    const int dx = 5 - l.x, dy = 20 - l.y;  // the new top-left corner is (5, 20)
    std::string script = "key Enter\nwait 50\n" + ClickIn(l.move) +
                         "move 40 40\npress left\nwait 20\nmove 30 30\nwait 20\nmove 5 20\nwait 20\nrelease left\n"
                         "wait 50\n" + Click(l.rowsX + dx + 10, l.RowY(2) + dy);
    Asked a = Ask("*.pcx", script, Numbered(3));
    ExpectClean(a, "move");
    EXPECT_TRUE(a.result);
    EXPECT_EQ(a.name, F(2));
    // Dragged past the screen's corner, it comes back inside.
    Asked b = Ask("*.pcx", "key Enter\nwait 50\n" + ClickIn(l.move) +
                               "move 100 100\npress left\nwait 20\nmove 319 199\nwait 20\nrelease left\nwait 50\n"
                               "vram moved.bin\nkey Esc\n",
                  Numbered(3));
    ExpectClean(b, "corner");
    const Bytes& v = b.run.files["moved.bin"];
    ASSERT_EQ(v.size(), 64000u);
    EXPECT_NE(v[199 * 320 + 319], b.run.start[199 * 320 + 319]) << "the hint box reaches the corner";
}

// A run that ends while the stand-by box is up (Ctrl-C, a signal) leaves no
// box behind for the next start: its RemoveStandBy puts back nothing of the
// areas that run saved.
TEST(FileSelector, StandByOfAnEndedRunIsForgottenAtTheNextStart) {
    ShellRun first = RunShell("wait 20\nkey Ctrl-C\n", [] {
        ui::ShowStandBy("Sorting");
        for (;;) devices::PollEvent();   // Ctrl-C ends the program here
    });
    EXPECT_EQ(first.outcome.status, shell::kExitDriverOrBreak) << first.outcome.error;
    int before = -1, after = -1;
    ShellRun second = RunShell("wait 20\n", [&] {
        int16_t status = 0;
        ui::SaveArea(ui::Rect{10, 10, 60, 40}, status);
        before = ui::AreaCount();
        ui::RemoveStandBy();
        after = ui::AreaCount();
    });
    EXPECT_EQ(second.outcome.status, 0) << second.outcome.error;
    EXPECT_EQ(before, 1);
    EXPECT_EQ(after, before);
}

// Texts wider than their letter count in "X"s (a title centred over a narrow
// box, wide letters, a typed spec wider than the entry field) are drawn
// inside what the dialogs save: the picture comes back byte for byte.
TEST(FileSelector, WideTextsLeaveNothingOnThePicture) {
    struct Case {
        std::string typed;
        std::vector<std::string> files;   // made under the folder part of typed
        std::string keys;                 // at the dialog
    };
    const std::string m24(24, 'm'), m50(46, 'm');
    const Case cases[] = {
        {"XXXXXXXXXXXXX\\*.pcx", {"XXXXXXXXXXXXX/a.pcx"}, "key Esc\n"},
        {"drawings\\2024\\*.pcx", {"drawings/2024/a.pcx"}, "key Esc\n"},
        {"*.pcx", {"mmmmmmmm.pcx", "wwwwwwww.pcx"}, "key Esc\n"},
        {"*.pcx", {"mmmmmmmm.pcx", "wwwwwwww.pcx"}, "key Down\nkey Enter\n"},
        {"*.pcx", {m24 + ".pcx", "a.pcx"}, "key Esc\n"},
        {"*.pcx", {m24 + ".pcx", "a.pcx"}, "key Down\nkey Enter\n"},
        {"*.pcx", {m50 + ".pcx", "w.pcx"}, "key Esc\n"},
        {"mmmmmmmmmmmmm\\*.pcx", {}, ""},   // nothing matches: the entry line alone
    };
    for (const Case& c : cases) {
        const std::string what = c.typed + " " + (c.files.empty() ? "" : c.files[0]) + " " + c.keys;
        Asked a = Ask("*.pcx", Typed(c.typed) + "wait 50\n" + c.keys, [&](const fs::path& dir) {
            for (const std::string& f : c.files) {
                fs::create_directories((dir / f).parent_path());
                Touch(dir / f);
            }
        });
        ExpectClean(a, what);
        int differ = 0;
        for (size_t i = 0; i < a.run.vram.size() && i < a.run.start.size(); ++i) differ += a.run.vram[i] != a.run.start[i];
        EXPECT_EQ(differ, 0) << what;
    }
}

// The box's size as the file list gives it: 2 x marginX + the width of "X"
// times the longest name + 16, widened by marginX + bar + 2 with a bar or by
// marginX without; header, 3 x marginY, the rows, marginY and 1 high.
TEST(FileSelector, BoxSizeWithAndWithoutTheBar) {
    for (int files : {3, 8, 9, 20}) {
        const Layout l(files, 7);
        const Measures& m = M();
        const int width = l.barless + (l.bar ? m.mx + 20 + 2 : m.mx);
        Asked a = Ask("*.pcx", "key Enter\nwait 50\nvram shown.bin\nkey Esc\n", Numbered(files));
        ExpectClean(a, std::to_string(files));
        const Bytes& v = a.run.files["shown.bin"];
        ASSERT_EQ(v.size(), 64000u);
        const int frame = ui::scheme.frameColour;
        auto at = [&](int x, int y) { return int(v[size_t(y) * 320 + size_t(x)]); };
        auto was = [&](int x, int y) { return int(a.run.start[size_t(y) * 320 + size_t(x)]); };
        // (The rows' ticks start on the left edge, so that edge is read from
        // the top and bottom edges and the untouched column left of it.)
        for (int y = l.y; y <= l.y + l.height; ++y) {
            EXPECT_EQ(at(l.x - 1, y), was(l.x - 1, y)) << files << " files: left of the box";
            EXPECT_EQ(at(l.x + width, y), frame) << files << " files, right edge row " << y;
            EXPECT_EQ(at(l.x + width + 1, y), was(l.x + width + 1, y)) << files << " files: wider than the formula";
        }
        // (The bar's down arrow box ends on the bottom edge.)
        for (int x = l.x; x <= l.x + width; ++x) {
            EXPECT_EQ(at(x, l.y), frame) << files << " files, top edge column " << x;
            if (x <= l.x + l.barless) {
                EXPECT_EQ(at(x, l.y + l.height), frame) << files << " files, bottom edge column " << x;
            }
        }
        EXPECT_EQ(at(l.x, l.y + l.height + 1), frame) << files << " files: the hint box right under the list box";
    }
}

// A dragged thumb's percent of the track picks the top row: percent x count
// div 100; 300 entries at 50 % give 150.
TEST(FileSelector, ThumbDragPercentPicksTheTopRow) {
    struct Case {
        int files;
        int percent;
    };
    const Case cases[] = {{300, 50}, {300, 25}, {20, 50}, {100, 10}};
    for (const Case& c : cases) {
        const Layout l(c.files, 8);
        const int length = l.track.y2 - l.track.y1;
        const auto thumb = l.Thumb(1);
        const int half = (thumb.second - thumb.first) / 2;
        // The thumb's top to the least offset that gives the percent.
        int offset = 0;
        while (offset * 100 / length < c.percent) ++offset;
        const int mid = (l.track.x1 + l.track.x2) / 2;
        const std::string drag = "move " + std::to_string(mid) + " " + std::to_string(thumb.first + half) +
                                 "\npress left\nwait 20\nmove " + std::to_string(mid) + " " +
                                 std::to_string(l.track.y1 + offset + half) + "\nwait 20\nrelease left\nwait 20\n";
        Asked a = Ask("*.pcx", "key Enter\nwait 50\n" + drag + "key Enter\n", Numbered(c.files, 3));
        ExpectClean(a, std::to_string(c.files));
        char expected[32];
        std::snprintf(expected, sizeof expected, "f%03d.pcx", std::max(1, c.percent * c.files / 100));
        EXPECT_EQ(a.name, expected) << c.files << " files at " << c.percent << " %";
    }
}

// The stand-by box is on the screen while it is up, where and as large as
// its message says, and takes nothing away when it goes.
TEST(FileSelector, StandByBoxIsOnTheScreenWhileItIsUp) {
    for (const std::string message : {"Sorting by name (ascending).", "Short", ""}) {
        Bytes shown, gone;
        int x1 = 0, y1 = 0, x2 = 0, y2 = 0, frame = 0, panel = 0;
        ShellRun r = RunShell("wait 20\n", [&] {
            const int cw = graph::TextWidth("X"), lh = ui::toolkit.lineHeight;
            const int n = std::max<int>(int(message.size()), 15);
            x1 = ui::toolkit.centreX - (n / 2) * cw;
            y1 = ui::toolkit.centreY;
            x2 = x1 + (n + 2) * cw;
            y2 = y1 + 3 * lh + 20;
            frame = ui::scheme.frameColour;
            panel = ui::scheme.panelColour;
            ui::ShowStandBy(message);
            shown = Screen();
            ui::RemoveStandBy();
            gone = Screen();
        });
        EXPECT_EQ(r.outcome.status, 0) << r.outcome.error;
        ASSERT_EQ(shown.size(), 64000u);
        auto at = [&](int x, int y) { return int(shown[size_t(y) * 320 + size_t(x)]); };
        for (int x = x1; x <= x2; ++x) {
            EXPECT_EQ(at(x, y1), frame) << message << ": top edge " << x;
            EXPECT_EQ(at(x, y2), frame) << message << ": bottom edge " << x;
        }
        for (int y = y1; y <= y2; ++y) {
            EXPECT_EQ(at(x1, y), frame) << message << ": left edge " << y;
            EXPECT_EQ(at(x2, y), frame) << message << ": right edge " << y;
        }
        EXPECT_EQ(at(x1 + 1, y1 + 2), panel) << message;
        int written = 0;
        for (int y = y1 + 1; y < y2; ++y)
            for (int x = x1 + 1; x < x2; ++x) written += at(x, y) != panel;
        EXPECT_GT(written, 20) << message << ": no text in the box";
        EXPECT_TRUE(r.Has("text " + std::to_string((x1 + x2) / 2 - graph::TextWidth("stand by") / 2) + " " +
                          std::to_string(y1 + 10 + 3 * M().lh) + " 2 0 " + std::to_string(ui::scheme.textColour) +
                          " \"stand by\""))
            << message;
        EXPECT_TRUE(gone == r.start) << message << ": the picture under it did not come back";
    }
}

// Names up to the 50 characters a name block holds are listed and returned
// whole; a longer one is left out.
TEST(FileSelector, NamesOfFortyNineFiftyAndFiftyOneCharacters) {
    struct Case {
        size_t length;
        bool listed;
    };
    const Case cases[] = {{49, true}, {50, true}, {51, false}};
    for (const Case& c : cases) {
        const std::string name = std::string(c.length - 4, 'n') + ".pcx";
        Asked a = Ask("*.pcx", "key Enter\nwait 50\nkey Enter\n", [&](const fs::path& dir) {
            Touch(dir / name);
            Touch(dir / "z.pcx");
        });
        ExpectClean(a, std::to_string(c.length));
        EXPECT_TRUE(a.result) << c.length;
        EXPECT_EQ(a.name, c.listed ? name : std::string("z.pcx")) << c.length;
    }
}

// The hint box's "move " is written on its second line, and clicking it moves
// the dialog (tested above); here that the hint is on the screen.
TEST(FileSelector, MoveHintIsDrawnOnTheHintBoxsSecondLine) {
    const Layout l(3, 7);
    Asked a = Ask("*.pcx", "key Enter\nwait 50\nvram shown.bin\nkey Esc\n", Numbered(3));
    ExpectClean(a, "move hint");
    const Measures& m = M();
    const int base2 = l.enter.y2 + m.lh;
    EXPECT_TRUE(a.run.Has("text " + std::to_string(l.x + m.mx) + " " + std::to_string(base2) + " 2 0 " +
                          std::to_string(ui::scheme.textColour) + " \"move \""));
    const Bytes& v = a.run.files["shown.bin"];
    ASSERT_EQ(v.size(), 64000u);
    int letters = 0;
    for (int y = l.move.y1; y <= l.move.y2; ++y)
        for (int x = l.move.x1; x <= l.move.x2; ++x) letters += v[size_t(y) * 320 + size_t(x)] == ui::scheme.textColour;
    EXPECT_GT(letters, 10) << "no \"move \" in the hint box";
}
