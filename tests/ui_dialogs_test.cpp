// The yes/no box, the message box, the entry line and the number entries,
// each run on its own over a patterned picture that must come back intact.
#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/machine/wrap16.h"
#include "support/shell_support.h"
#include "ui/dialogs.h"
#include "ui/heap_reserve.h"
#include "ui/input_line.h"

using namespace shelltest;

namespace {

void ExpectPictureBack(const ShellRun& r, int status = 0) {
    EXPECT_EQ(r.outcome.status, status) << r.outcome.error;
    EXPECT_EQ(r.areasLeft, 0);
    EXPECT_TRUE(r.vram == r.start) << "picture changed";
    EXPECT_EQ(r.memAvail, r.memAtStart);
}

}  // namespace

TEST(DialogsYesNo, KeysAndClicksAnswer) {
    struct Case {
        const char* script;
        bool yes;
    };
    const Case cases[] = {
        {"key y\n", true},  {"key Y\n", true},  {"key n\n", false}, {"key N\n", false},
        {"key Esc\n", false}, {"key Enter\nkey x\nkey Space\nkey F3\nkey y\n", true},
        {"wait 20\nclick left 100 143\n", true}, {"wait 20\nclick left 130 143\n", false},
    };
    for (const Case& c : cases) {
        bool answer = !c.yes;
        ShellRun r = RunShell(std::string("wait 20\n") + c.script, [&] { answer = ui::AskYesNo("Go on?"); });
        ExpectPictureBack(r);
        EXPECT_EQ(answer, c.yes) << c.script;
        EXPECT_TRUE(r.Has("question \"Go on?\""));
        EXPECT_TRUE(r.Has(c.yes ? "answer yes" : "answer no"));
    }
}

// The box puts the pointer on Yes; a left button already held when it opens
// (the end of a drag, the click that accepted an entry) is no answer. A click
// made after letting go is.
TEST(DialogsYesNo, AButtonHeldWhenTheBoxOpensDoesNotAnswer) {
    struct Case {
        const char* script;
        bool yes;
    };
    const Case cases[] = {
        {"wait 50\nkey n\nrelease left\n", false},
        {"wait 50\nrelease left\nwait 20\npress left\nwait 20\nrelease left\n", true},
    };
    for (const Case& c : cases) {
        bool answer = !c.yes;
        ShellRun r = RunShell(std::string("press left\n") + c.script, [&] {
            while (!devices::ButtonIs(1)) {
            }
            answer = ui::AskYesNo("Go on?");
        });
        EXPECT_EQ(answer, c.yes) << c.script;
        EXPECT_EQ(r.Count("question "), 1) << c.script;
        EXPECT_EQ(r.areasLeft, 0);
    }
}

TEST(DialogsYesNo, BoxWidthFixedUpToEightCharacters) {
    struct Case {
        std::string question;
        int16_t x2;  // right edge; -1: TextWidth("W") x length + 90
    };
    const Case cases[] = {{"12345678", 170}, {"", 170}, {"123456789", -1}};
    for (const Case& c : cases) {
        int16_t expected = c.x2;
        ShellRun r = RunShell("wait 20\nvram box.bin\nkey n\n", [&] {
            if (expected < 0) expected = machine::Wrap16(graph::TextWidth("W") * c.question.size() + 90);
            ui::AskYesNo(c.question);
        });
        ExpectPictureBack(r);
        // The frame is drawn in colour 4 on the right edge; the picture goes on beyond it.
        const Bytes& box = r.files["box.bin"];
        ASSERT_EQ(box.size(), 64000u);
        for (int y : {125, 145}) {
            EXPECT_EQ(box[y * 320 + expected], 4) << c.question;
            EXPECT_EQ(box[y * 320 + expected + 1], r.start[y * 320 + expected + 1]) << c.question;
        }
    }
}

TEST(DialogsYesNo, MarksOutsideTheBoxAreRemoved) {
    bool answer = true;
    ShellRun r = RunShell(
        "wait 20\nmove 20 20\npress left\nwait 10\nmove 21 20\nwait 10\nmove 22 21\nwait 10\nrelease left\n"
        "move 300 190\npress left\nwait 10\nrelease left\nwait 10\nmove 130 143\npress left\nwait 10\n"
        "release left\n",
        [&] { answer = ui::AskYesNo("Marks?"); });
    ExpectPictureBack(r);
    EXPECT_FALSE(answer);
}

TEST(DialogsMessage, OneEnterOrOneClickCloses) {
    const char* scripts[] = {"wait 20\nkey Enter\n", "wait 20\nclick left 160 104\n", "wait 20\nclick left 10 190\n",
                             "wait 20\nkey Esc\n", "wait 20\nkey z\nkey Enter\n"};
    const std::string texts[] = {"Invalid data =>abc", "Error PRINTER.DAT =>" + std::string(120, 'W')};
    for (const std::string& text : texts) {
        for (const char* s : scripts) {
            ShellRun r = RunShell(s, [&] { ui::ShowMessage(text); });
            ExpectPictureBack(r);
            EXPECT_TRUE(r.Has("message \"" + text + "\"")) << s;
        }
    }
}

// Where the trace says a text was drawn: its x and y, or -1.
std::pair<int, int> DrawnAt(const ShellRun& r, const std::string& text, int nth = 0) {
    for (const auto& e : r.trace) {
        if (e.rfind("text ", 0) != 0 || e.size() < text.size() + 2) continue;
        if (e.compare(e.size() - text.size() - 2, std::string::npos, "\"" + text + "\"") != 0) continue;
        if (nth-- > 0) continue;
        int x = 0, y = 0;
        std::sscanf(e.c_str(), "text %d %d", &x, &y);
        return {x, y};
    }
    return {-1, -1};
}

TEST(DialogsMessage, TitleBarDragsTheBoxAndTheCloseBoxCloses) {
    ShellRun r = RunShell("wait 20\nmove 160 91\npress left\nwait 20\nmove 100 60\nwait 20\nrelease left\nwait 20\n"
                          "key Enter\n",
                          [] { ui::MessageBox("Drag me"); });
    ExpectPictureBack(r);
    auto first = DrawnAt(r, "Drag me"), second = DrawnAt(r, "Drag me", 1);
    ASSERT_GE(first.first, 0);
    EXPECT_EQ(second.first, first.first - 60);  // moved with the pointer, in steps of 2
    EXPECT_EQ(second.second, first.second - 30);

    // A first run shows where the close box "!" is; a click there closes with a beep.
    r = RunShell("wait 20\nkey Enter\n", [] { ui::MessageBox("Close me"); });
    auto mark = DrawnAt(r, "!");
    ASSERT_GE(mark.first, 0);
    r = RunShell("wait 20\nmove " + std::to_string(mark.first + 1) + " " + std::to_string(mark.second - 3) +
                     "\npress left\nwait 30\nrelease left\nwait 1200\n",
                 [] { ui::MessageBox("Close me"); });
    ExpectPictureBack(r);
    EXPECT_TRUE(r.Has("beep 444 50"));
}

TEST(DialogsEntry, EditingKeys) {
    struct Case {
        const char* keys;
        const char* prompt;
        const char* result;
    };
    const Case cases[] = {
        {"key Enter\n", "P:", "abc"},                         // accepted unchanged
        {"key x\nkey Enter\n", "P:", "x"},                    // the first key replaces the default
        {"key Right\nkey x\nkey Enter\n", "Prompt:", "axbc"},  // Right first: edit the default
        {"key z\nkey z\nkey Esc\n", "P:", "abc"},             // Esc restores the default
        {"key z\nkey z\nkey Up\n", "P:", "zz"},               // Up accepts as typed
        {"key z\nkey Down\n", "P:", "z"},                     // and Down
        {"type \"wxyz\"\nkey Enter\n", "P:", "wxy"},          // no longer than default or prompt
        {"type \"123456\"\nkey Enter\n", "Size:", "12345"},   // the prompt is the longer
        {"key Right\nkey Ins\nkey Q\nkey Enter\n", "P:", "aQc"},  // overwrite
        {"key End\nkey Backspace\nkey Enter\n", "Prompt:", "ab"},
        {"key End\nkey Backspace\nkey Enter\n", "P:", "ac"},   // End stops at the last column
        {"key Home\nkey Del\nkey Enter\n", "P:", "bc"},
        {"key Backspace\nkey Enter\n", "P:", "abc"},          // nothing before column 1
        {"key End\nkey Backspace\nkey Backspace\nkey Backspace\nkey Backspace\nkey Enter\n", "Prompt:", ""},
        {"key Right\nkey Right\nkey Right\nkey Right\nkey Ins\nkey k\nkey Enter\n", "P:", "abk"},
        {"key x\nkey Space\nkey y\nkey Enter\n", "Prompt:", "x y"},  // a space, not the picker
        {"key Tab\n", "P:", "abc"},
        {"key F2\n", "P:", "abc"},
        {"key PgDn\n", "P:", "abc"},
        {"wait 20\nclick left 5 5\n", "P:", "abc"},          // a mouse button accepts
    };
    for (const Case& c : cases) {
        std::string result = "unset";
        ShellRun r = RunShell(std::string("wait 20\n") + c.keys, [&] {
            result = "abc";
            ui::InputLine(c.prompt, result, result);
        });
        ExpectPictureBack(r);
        EXPECT_EQ(result, c.result) << c.keys;
        EXPECT_TRUE(r.Has(std::string("prompt \"") + c.prompt + "\" \"abc\"")) << c.keys;
        EXPECT_TRUE(r.Has(std::string("entered \"") + c.result + "\""));
    }
}

TEST(DialogsEntry, EmptyPromptAndDefault) {
    std::string result = "?";
    ShellRun r = RunShell("wait 20\ntype \"abc\"\nkey Ins\nkey x\nkey Enter\n", [&] { ui::InputLine("", result, ""); });
    ExpectPictureBack(r);
    EXPECT_EQ(result, "");
}

TEST(DialogsEntry, LongDefaultStaysOnTheScreenAndComesBack) {
    std::string result(255, 'w');
    ShellRun r = RunShell("wait 20\nkey End\nkey Backspace\nkey Enter\n", [&] { ui::InputLine("Enter text:", result, result); });
    ExpectPictureBack(r);
    EXPECT_EQ(result, std::string(254, 'w'));
}

TEST(DialogsNumbers, IntegersAndReEntry) {
    struct Case {
        const char* keys;
        int16_t first, second;
        int questions;
    };
    const Case cases[] = {
        {"key Enter\nkey Enter\n", 10, 6, 0},
        {"type \"12\"\nkey Enter\ntype \"-7\"\nkey Enter\n", 12, -7, 0},
        {"type \"abc\"\nkey Enter\nkey n\nkey Enter\n", 0, 6, 1},
        {"type \"abc\"\nkey Enter\nkey y\nwait 20\ntype \"5\"\nkey Enter\nkey Enter\n", 5, 6, 1},
        {"type \"99999\"\nkey Enter\nkey n\nkey Enter\n", 0, 6, 1},
        {"key End\nkey Backspace\nkey Backspace\nkey Enter\nkey n\ntype \"3\"\nkey Enter\n", 0, 3, 1},
        {"type \"1x\"\nkey Enter\nkey n\ntype \"2.5\"\nkey Enter\nkey n\n", 0, 0, 2},
    };
    for (const Case& c : cases) {
        int16_t a = 111, b = 222;
        ShellRun r = RunShell(std::string("wait 20\n") + c.keys,
                              [&] { ui::AskIntegers("Enter brush x size:", "Enter brush y size:", "10", "6", a, b); });
        ExpectPictureBack(r);
        EXPECT_EQ(a, c.first) << c.keys;
        EXPECT_EQ(b, c.second) << c.keys;
        EXPECT_EQ(r.Count("question \"Error!.   Reenter data ?\""), c.questions) << c.keys;
    }
}

TEST(DialogsNumbers, OnlyTheFirstWhenThereIsNoSecondPrompt) {
    int16_t a = 0, b = 42;
    ShellRun r = RunShell("wait 20\ntype \"9\"\nkey Enter\n", [&] { ui::AskIntegers("Only:", "", "1", "2", a, b); });
    ExpectPictureBack(r);
    EXPECT_EQ(a, 9);
    EXPECT_EQ(b, 42);
    EXPECT_EQ(r.Count("prompt "), 1);
}

TEST(DialogsNumbers, Reals) {
    double a = -1, b = -1;
    ShellRun r = RunShell("wait 20\ntype \"2.5\"\nkey Enter\ntype \"x\"\nkey Enter\nkey n\n",
                          [&] { ui::AskReals("Enter X scale:", "Enter Y scale:", "2", "2", a, b); });
    ExpectPictureBack(r);
    EXPECT_DOUBLE_EQ(a, 2.5);
    EXPECT_DOUBLE_EQ(b, 0.0);
}

TEST(DialogsBreak, CtrlCInADialogEndsWithExitCodeOne) {
    ShellRun r = RunShell("wait 20\nkey Ctrl-C\n", [] {
        std::string t = "x";
        ui::InputLine("P:", t, t);
    });
    EXPECT_EQ(r.outcome.status, 1) << r.outcome.error;
    EXPECT_TRUE(r.Has("exit 1"));
}

TEST(DialogsMemory, AllocWithReserve) {
    void* block = nullptr;
    uint32_t freeBefore = 0, freeAfter = 0;
    ShellRun r = RunShell("wait 20\n", [&] {
        freeBefore = machine::MemAvail();
        block = ui::AllocWithReserve(1000);
        freeAfter = machine::MemAvail();
        if (block) machine::FreeMem(block, 1000);
    });
    EXPECT_NE(block, nullptr);
    EXPECT_GE(freeBefore - freeAfter, 1000u);
    EXPECT_EQ(r.Count("question "), 0);

    // Not enough left with the reserve: the question; no gives nothing back.
    bool reached = false;
    r = RunShell("wait 20\nkey n\n", [&] {
        block = ui::AllocWithReserve(machine::MaxAvail() - 4000);
        reached = true;
    });
    EXPECT_TRUE(reached);
    EXPECT_EQ(block, nullptr);
    EXPECT_TRUE(r.Has("question \"Out of memory. Abort program ?\""));
    ExpectPictureBack(r);

    // Yes ends the program with exit code 0.
    reached = false;
    r = RunShell("wait 20\nkey y\n", [&] {
        ui::AllocWithReserve(machine::MemAvail());
        reached = true;
    });
    EXPECT_FALSE(reached);
    EXPECT_EQ(r.outcome.status, 0) << r.outcome.error;
    EXPECT_TRUE(r.Has("exit 0"));
}

// With the heap nearly full, and with expanded memory failing, every dialog is
// still drawn and answers as usual; its area goes to the store outside the heap
// (after the double beep), so the picture under it and the area of its caller
// (here a pretend pull-down) come back exactly.
TEST(DialogsMemory, NoRoomForTheAreaStillShowsTheDialogAndPutsThePictureBack) {
    struct Case {
        const char* name;
        const char* script;
        std::function<void()> dialog;
        ui::Rect box;  // part of what the dialog draws
    };
    bool answer = false;
    std::string entered;
    int16_t front = -1;
    const Case cases[] = {
        {"yes/no", "key y\n", [&] { answer = ui::AskYesNo("Out of memory. Abort program ?"); }, {81, 121, 160, 152}},
        {"entry line", "type \"7\"\nkey Enter\n",
         [&] { entered = "42"; ui::InputLine("Enter:", entered, entered); }, {97, 67, 130, 90}},
        {"message box", "key Enter\n", [] { ui::MessageBox("Nothing to say"); }, {110, 90, 200, 115}},
        {"picker", "click left 21 175\n", [&] { shell::OpenColourPicker(front, true); }, {1, 151, 318, 198}},
    };
    const char* memories[] = {"ems off\n", "ems allocate\n", "ems map\n"};
    for (const char* memory : memories) {
        const bool heapShort = std::string(memory) == "ems off\n";
        answer = false;
        entered.clear();
        front = -1;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " with " + memory);
            Bytes before, after;
            int callerAreas = -1;
            ShellRun r = RunShell(std::string("wait 20\nvram shown.bin\nwait 2500\n") + c.script + "wait 1000\n", [&] {
                int16_t status = 0;
                ui::KeepArea(ui::Rect{20, 20, 90, 100}, status);
                ASSERT_EQ(status, 0);
                const uint32_t hold = heapShort ? machine::MaxAvail() - 1500 : 0;
                void* block = heapShort ? machine::GetMem(hold) : nullptr;
                before = Screen();
                c.dialog();
                after = Screen();
                callerAreas = ui::AreaCount();
                if (block) machine::FreeMem(block, hold);
                ui::RestoreArea(status);
            }, memory);
            EXPECT_EQ(r.outcome.status, 0) << r.outcome.error;
            EXPECT_EQ(callerAreas, 1);
            EXPECT_TRUE(after == before) << "picture changed";
            EXPECT_TRUE(r.vram == r.start) << "the caller's area did not come back";
            EXPECT_EQ(r.memAvail, r.memAtStart);
            // The dialog was on the screen while it waited.
            const Bytes& shown = r.files["shown.bin"];
            ASSERT_EQ(shown.size(), 64000u);
            int changed = 0;
            for (int y = c.box.y1; y <= c.box.y2; ++y)
                for (int x = c.box.x1; x <= c.box.x2; ++x) changed += shown[y * 320 + x] != before[y * 320 + x];
            EXPECT_GT(changed, (c.box.x2 - c.box.x1 + 1) * (c.box.y2 - c.box.y1 + 1) / 3) << "not drawn";
            if (heapShort) {
                EXPECT_GE(r.Count("beep 500"), 2) << "the box's area found no room in the heap";
            }
        }
        EXPECT_TRUE(answer);
        EXPECT_EQ(entered, "7");
        EXPECT_GE(front, 0) << "the picker took the click";
    }
}

// Whatever text setting the caller has (here a large vertical triplex,
// centred), every box draws its text in the toolkit's small font and the
// caller's setting is back afterwards, with the picture as it was.
TEST(DialogsText, BoxesDrawInTheToolkitsFontAndKeepTheCallers) {
    struct Case {
        const char* name;
        const char* script;
        std::function<void()> box;
        const char* text;  // one text the box draws
    };
    std::string entered;
    const Case cases[] = {
        {"yes/no", "key n\n", [] { ui::AskYesNo("Out of memory. Abort program ?"); }, "Out of memory. Abort program ?"},
        {"message box", "key Enter\n", [] { ui::MessageBox("Please reduce text length."); }, "Please reduce text length."},
        {"entry line", "key Enter\n", [&] { entered = "10"; ui::InputLine("Arrow size:", entered, entered); }, "Arrow size:"},
        {"bar and pull-down", "", [] {
             ui::DrawMenuBar(shell::MenuBar, true);
             ui::DrawBarCaption(shell::MenuBar.box, "CPAD 1.10");
             shell::MenuBar.highlightX = 60;
             ui::PlaceUnderTitle(shell::MenuBar, shell::SetMenu);
             ui::OpenMenu(shell::SetMenu, true);
             ui::CloseAllAreas();
         }, "Arrow_size"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        graph::TextSettingsType after{};
        uint16_t ratios[4] = {};
        ShellRun r = RunShell(std::string("wait 20\n") + c.script + "wait 200\n", [&] {
            graph::SetTextStyle(graph::TriplexFont, graph::VertDir, graph::UserCharSize);
            graph::SetUserCharSize(3, 1, 2, 1);
            graph::SetTextJustify(graph::CenterText, graph::CenterText);
            c.box();
            graph::GetTextSettings(after);
            graph::GetUserCharSize(ratios[0], ratios[1], ratios[2], ratios[3]);
        });
        ExpectPictureBack(r);
        EXPECT_EQ(after.font, graph::TriplexFont);
        EXPECT_EQ(after.direction, graph::VertDir);
        EXPECT_EQ(after.charSize, graph::UserCharSize);
        EXPECT_EQ(after.horiz, graph::CenterText);
        EXPECT_EQ(after.vert, graph::CenterText);
        EXPECT_EQ(std::vector<uint16_t>(ratios, ratios + 4), (std::vector<uint16_t>{3, 1, 2, 1}));
        int texts = 0;
        for (const auto& e : r.trace) {
            if (e.rfind("text ", 0) != 0) continue;
            ++texts;
            // text X Y FONT DIRECTION COLOUR "string"
            std::istringstream fields(e.substr(5));
            int x = 0, y = 0, font = -1, direction = -1;
            fields >> x >> y >> font >> direction;
            EXPECT_EQ(font, graph::SmallFont) << e;
            EXPECT_EQ(direction, graph::HorizDir) << e;
        }
        EXPECT_GT(texts, 0);
        bool found = false;
        for (const auto& e : r.trace) found = found || e.find(std::string("\"") + c.text + "\"") != std::string::npos;
        EXPECT_TRUE(found) << c.text;
    }
}

// A message or a question too long for the screen is cut to fit, ending in
// "...": the box stays on the screen and a message's close box can be clicked.
TEST(DialogsMessage, TooLongATextIsCutAndTheBoxStaysOnTheScreen) {
    const std::string name(60, 'W');
    const std::string texts[] = {"Load failed: C:\\PICTURES\\" + name + ".PCX", std::string(255, 'x'), "Short one"};
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.substr(0, 20));
        ShellRun r = RunShell("wait 20\nkey Enter\n", [&] { ui::MessageBox(text); });
        ExpectPictureBack(r);
        EXPECT_EQ(r.Count("message \"" + text.substr(0, 9)), 1);
        if (text.find('\\') == std::string::npos) {
            EXPECT_TRUE(r.Has("message \"" + text + "\"")) << "the trace keeps the whole message";
        }
        const bool cut = text.size() > 40;
        std::string drawn;
        for (const auto& e : r.trace)
            if (e.rfind("text ", 0) == 0 && e.find(cut ? "...\"" : "\"" + text + "\"") != std::string::npos) drawn = e;
        ASSERT_FALSE(drawn.empty()) << "the title as drawn";
        int x = -1, y = -1;
        std::sscanf(drawn.c_str(), "text %d %d", &x, &y);
        EXPECT_GE(x, 0);
        auto mark = DrawnAt(r, "!");
        ASSERT_GE(mark.first, 2) << "the close box is on the screen";
        // A click on the close box closes it.
        r = RunShell("wait 20\nmove " + std::to_string(mark.first + 1) + " " + std::to_string(mark.second - 3) +
                         "\npress left\nwait 30\nrelease left\nwait 1200\n",
                     [&] { ui::MessageBox(text); });
        ExpectPictureBack(r);
        EXPECT_TRUE(r.Has("beep 444 50"));
        // Nothing was drawn right of the screen: the "D" mark ends the bar inside it.
        auto right = DrawnAt(r, "D");
        EXPECT_GT(right.first, mark.first);
        EXPECT_LE(right.first + 8, 319 - 3);
    }
    // A question: cut as well, inside its box.
    ShellRun r = RunShell("wait 20\nkey n\n", [] { ui::AskYesNo(std::string(80, 'Q') + "?"); });
    ExpectPictureBack(r);
    bool cut = false;
    for (const auto& e : r.trace) cut = cut || (e.rfind("text 83 122 ", 0) == 0 && e.find("...\"") != std::string::npos);
    EXPECT_TRUE(cut);
}

// With the area stack full a dialog cannot save what it covers: it is drawn
// and answers all the same, and closing it puts back none of its caller's
// areas, which all come back whole afterwards.
TEST(DialogsMemory, AFullAreaStackLeavesTheCallersAreasAlone) {
    struct Case {
        const char* name;
        const char* script;
        std::function<void()> dialog;
    };
    std::string entered;
    int16_t front = -1;
    const Case cases[] = {
        {"yes/no", "key n\n", [] { ui::AskYesNo("Go on?"); }},
        {"message box", "key Enter\n", [] { ui::MessageBox("Nothing to say"); }},
        {"entry line", "key Enter\n", [&] { entered = "7"; ui::InputLine("Enter:", entered, entered); }},
        {"picker", "wait 200\nclick left 21 175\n", [&] { shell::OpenColourPicker(front, true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int callerAreas = -1;
        ShellRun r = RunShell(std::string("wait 20\n") + c.script + "wait 500\n", [&] {
            int16_t status = 0;
            ui::SaveArea(ui::Rect{0, 0, 319, 199}, status);
            for (int i = 1; i < ui::kAreaRecords - 1; ++i) ui::SaveArea(ui::Rect{machine::Wrap16(i), 0, machine::Wrap16(i), 0}, status);
            ASSERT_EQ(ui::AreaCount(), ui::kAreaRecords - 1);
            c.dialog();
            callerAreas = ui::AreaCount();
        });
        EXPECT_EQ(r.outcome.status, 0) << r.outcome.error;
        EXPECT_EQ(callerAreas, ui::kAreaRecords - 1);
        EXPECT_TRUE(r.restored == r.start) << "the caller's whole-screen area came back";
    }
}

// Whatever the letters, every dialog gives back exactly the picture it
// covered: wide letters, a title wider than its item, an entry typed wider
// than its field.
TEST(DialogsText, WideLettersLeaveNothingOnThePicture) {
    struct Case {
        const char* what;
        std::string script;
        std::function<void()> body;
    };
    std::string text;
    const Case cases[] = {
        {"question of m", "wait 20\nkey n\n", [] { ui::AskYesNo(std::string(30, 'm') + "?"); }},
        {"question of W", "wait 20\nkey n\n", [] { ui::AskYesNo(std::string(30, 'W')); }},
        {"question of 8 m", "wait 20\nkey n\n", [] { ui::AskYesNo("mmmmmmmm"); }},
        {"message of m", "wait 20\nkey Enter\n", [] { ui::MessageBox(std::string(36, 'm')); }},
        {"message of W", "wait 20\nkey Enter\n", [] { ui::MessageBox(std::string(20, 'W') + " not valid."); }},
        {"short message of m", "wait 20\nkey Enter\n", [] { ui::MessageBox("mmmmmmmmmmmmmmmmmmmmmmmmm"); }},
        {"message of m shorter than its item", "wait 20\nkey Enter\n", [] { ui::MessageBox(std::string(22, 'm')); }},
        {"message of m as long as its item", "wait 20\nkey Enter\n", [] { ui::MessageBox(std::string(23, 'm')); }},
        {"entry of m", "wait 20\ntype \"mmmmmmmmmmmmmmmmmmmmmmmmmmmmmm\"\nkey Enter\n",
         [&] { ui::InputLine("Enter file spec:   ", text, "*.pcx"); }},
        {"entry of W past the screen", "wait 20\ntype \"WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW\"\nkey Enter\n",
         [&] { ui::InputLine(std::string(38, 'a'), text, ""); }},
    };
    for (const Case& c : cases) {
        ShellRun r = RunShell(c.script, c.body);
        EXPECT_EQ(r.outcome.status, 0) << c.what << ": " << r.outcome.error;
        EXPECT_EQ(r.areasLeft, 0) << c.what;
        int differ = 0;
        for (size_t i = 0; i < r.vram.size() && i < r.start.size(); ++i) differ += r.vram[i] != r.start[i];
        EXPECT_EQ(differ, 0) << c.what;
    }
}

// The entry field is drawn under its prompt: every pixel the prompt sets
// stays on the screen while the entry line waits.
TEST(DialogsEntry, TheFieldLeavesThePromptReadable) {
    std::string text;
    Bytes withPrompt, alone;
    ShellRun r = RunShell("wait 20\nvram shown.bin\nkey Enter\n",
                          [&] { ui::InputLine("Enter file spec:   ", text, "*.pcx"); });
    ASSERT_EQ(r.outcome.status, 0) << r.outcome.error;
    const Bytes shown = r.files["shown.bin"];
    ASSERT_EQ(shown.size(), 64000u);
    // The prompt alone, drawn as the entry line draws it, on a plain panel.
    int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    std::vector<std::pair<int, int>> promptPixels;
    RunShell("wait 20\n", [&] {
        ui::ToolkitText toolkit;
        graph::SetTextJustify(graph::LeftText, graph::BottomText);
        const int16_t left = graph::GetMaxX() / 3, base = graph::GetMaxY() / 3 + ui::toolkit.lineHeight;
        ui::FillRect(ui::Rect{0, 0, 319, 199}, ui::scheme.panelColour);
        graph::SetColor(ui::scheme.textColour);
        graph::MoveTo(left, base);
        graph::OutText("Enter file spec:   ");
        ASSERT_TRUE(graph::TextExtent(left, base, "Enter file spec:   ", x1, y1, x2, y2));
        const Bytes v = Screen();
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x)
                if (v[size_t(y) * 320 + size_t(x)] == ui::scheme.textColour) promptPixels.emplace_back(x, y);
    });
    ASSERT_FALSE(promptPixels.empty());
    int lost = 0;
    for (auto [x, y] : promptPixels) lost += shown[size_t(y) * 320 + size_t(x)] != ui::scheme.textColour;
    EXPECT_EQ(lost, 0) << "prompt pixels covered by the field";
}
