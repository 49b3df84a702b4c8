// The menu bar and pull-downs, driven through the main loop by keyboard and
// mouse: item texts, hot letters, arrows, leaving without a choice, sliding
// along the bar. Every run must leave the picture as it found it.
#include <string>
#include <vector>

#include "platform/machine/wrap16.h"
#include "print/print_menus.h"
#include "support/shell_support.h"

using namespace shelltest;

namespace {

// Texts drawn by the run, in order.
std::vector<std::string> TextsDrawn(const ShellRun& r) {
    std::vector<std::string> out;
    for (const auto& e : r.trace) {
        if (e.rfind("text ", 0) != 0) continue;
        size_t q = e.find('"');
        out.push_back(e.substr(q + 1, e.size() - q - 2));
    }
    return out;
}

int FirstIndex(const std::vector<std::string>& texts, const std::string& t, int from = 0) {
    for (size_t i = size_t(from); i < texts.size(); ++i)
        if (texts[i] == t) return int(i);
    return -1;
}

void ExpectBackAtBar(const ShellRun& r) {
    EXPECT_EQ(r.outcome.status, headless::kStatusInputRanOut) << r.outcome.error;
    EXPECT_EQ(r.areasLeft, 1) << "only the bar stays saved";
    EXPECT_TRUE(r.restored == r.start) << "picture changed";
}

}  // namespace

TEST(MenuTree, ItemTextsAreExact) {
    struct Case {
        ui::MenuRecord* menu;
        std::vector<std::string> items;
    };
    RunShell("wait 10\n", [] {});
    const std::vector<Case> cases = {
        {&shell::MenuBar, {"File", "Edit", "Set", "Draw", "draw_C", "scReen", ""}},
        {&shell::FileMenu, {"Load", "Save", "saveAs", "laser_Print", "simple_prinT", "Quit"}},
        {&shell::EditMenu, {"Undo", "Cut", "coPy", "paSte", "Inverse", "Rotate", "Horizon", "Vertical", "scaleXy"}},
        {&shell::SetMenu, {"Arrow_size", "arrow_Width", ">line_Style", ">Pattern", ">brush_Type", ">color_Back",
                           ">color_Front", ">font_scalE"}},
        {&shell::DrawMenu, {"Draw", "Line", "Rectangle", "Triangle", "Spray", "Brush", "Flood", "dupArea", "Pyramid",
                            "polyGon", "duppOint"}},
        {&shell::DrawCMenu, {"Spline", "Bline", "Circle", "Ellipse", "Arc", "Text", "aRrow", "wideLine"}},
        {&shell::ScreenMenu, {"zooM 4x", "Zoom 8x", "Clear", "flipX", "flipY", "Inverse", "Grayscale", "cyclE",
                              "Shrink", "cartooN"}},
        {&shell::FontMenu, {">Type", "Scale", "X_y"}},
        {&shell::TypefaceMenu, {"Triplex", "Sansserif", "Gothic", "Small"}},
        {&print::LaserQualityMenu, {"A_5_level/75dpi", "B_16_level/150dpi", "C_64_level/300dpi"}},
        {&print::PrintTargetMenu, {"Laserjet", "Inverse", "Dotmatrix", "Eps-24pin", "Scale", "Window"}},
        {&shell::LineStyleMenu, {"Solid", "Dotted", "Center", "dAshed", "cusTom", "solId_t", "dOt_t", "ceNter_t",
                                 "dasH_t", "cUst_t"}},
        {&shell::PatternMenu, {"Empty", "Solid", "Line", "lTslash", "slAsh", "bKslash", "ltBlslh", "Hatch", "Xhatch"}},
        {&shell::BrushMenu, {"Square", "Circle", "s_squarE", "s_cIrcle", "siZe"}},
        {&shell::ColourMenu, {"blacK", "Blue", "Green", "Cyan", "Red", "Magenta", "browN", "lH_gray", "grAy", "l_blUe",
                              "l_grEen", "lT_cyan", "L_red", "lI_mage", "Yellow", "White"}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(c.menu->count, machine::Wrap16(c.items.size()));
        for (size_t i = 0; i < c.items.size(); ++i)
            EXPECT_EQ(ui::ItemText(*c.menu, machine::Wrap16(i + 1)), c.items[i]);
    }
    EXPECT_EQ(shell::MenuBar.x, 3);
    EXPECT_EQ(shell::MenuBar.y, 3);
}

TEST(MenuTree, BarIsDrawnWithCaptionAndHotLetters) {
    ShellRun r = RunShell("wait 50\n");
    ExpectBackAtBar(r);
    EXPECT_EQ(r.Count("text "), 13);  // six titles, six hot letters, the caption
    bool caption = false;
    for (const auto& e : r.trace)
        if (e.find("\"CPAD 1.10\"") != std::string::npos) caption = true;
    EXPECT_TRUE(caption);
    // The hot letter of "scReen" is drawn in the hot-key colour.
    EXPECT_TRUE(r.Has("text 188 13 2 0 11 \"R\""));
    EXPECT_EQ(shell::MenuBar.box.x2, 313);  // GetMaxX - 2 shadow widths
}

// Hot letters match capitals only: "M" is "zooM 4x", "Z" is "Zoom 8x".
TEST(MenuTree, HotLettersPickItemsByTheirCapital) {
    struct Case {
        const char* keys;
        ui::MenuRecord* menu;
        int16_t current;
    };
    const Case cases[] = {
        {"key R\nkey M\nkey Enter\n", &shell::ScreenMenu, 1},
        {"key r\nkey z\nkey Enter\n", &shell::ScreenMenu, 2},
        {"key e\nkey x\nkey Enter\n", &shell::EditMenu, 9},   // scaleXy
        {"key d\nkey G\nkey Enter\n", &shell::DrawMenu, 10},  // polyGon
        {"key C\nkey R\nkey Enter\n", &shell::DrawCMenu, 7},  // aRrow
        {"key E\nkey End\nkey Enter\n", &shell::EditMenu, 9},
        {"key E\nkey Down\nkey Down\nkey Up\nkey Enter\n", &shell::EditMenu, 2},
        {"key E\nkey Up\nkey Enter\n", &shell::EditMenu, 9},  // wraps to the last item
    };
    for (const Case& c : cases) {
        ShellRun r = RunShell(c.keys, MenusOnly);
        ExpectBackAtBar(r);
        EXPECT_EQ(c.menu->current, c.current) << c.keys;
    }
}

TEST(MenuTree, UnknownLetterKeepsMenuOpenAndEnterThenChoosesNothing) {
    // "q" matches nothing in Edit: no highlight, the menu stays; Enter gives -1.
    ShellRun r = RunShell("key E\nkey Down\nkey q\nkey Enter\nwait 50\n");
    ExpectBackAtBar(r);
    EXPECT_EQ(shell::EditMenu.current, 1);
}

TEST(MenuTree, LeavingWithoutChoiceRemovesThePullDown) {
    const char* scripts[] = {
        "key S\nkey Esc\nwait 50\n",
        "key S\nkey Down\nkey Esc\nwait 50\n",
        "key S\nkey Tab\nwait 50\n",
        "key S\nkey F5\nwait 50\n",
        // mouse: into the pull-down, out to the picture, release there
        "move 72 8\npress left\nmove 72 30\nmove 250 150\nrelease left\nwait 50\n",
        // mouse: press on the title and let go there
        "move 72 8\npress left\nrelease left\nwait 50\n",
        // a click outside the bar chooses nothing
        "click left 200 120\nwait 50\n",
    };
    for (const char* s : scripts) {
        ShellRun r = RunShell(s);
        ExpectBackAtBar(r);
        EXPECT_EQ(shell::DrawState.arrowSize, 15) << s;
        EXPECT_EQ(shell::SetMenu.current, 1) << s;
    }
}

TEST(MenuTree, MouseDragAndReleaseChoosesTheItem) {
    // Set, item 1 "Arrow_size": the entry line comes up, Enter keeps "10".
    ShellRun r = RunShell(PickWithMouse(72, 26) + "key Enter\nwait 50\n");
    ExpectBackAtBar(r);
    EXPECT_TRUE(r.Has("prompt \"Enter arrow size: 0..100\" \"10\""));
    EXPECT_EQ(shell::DrawState.arrowSize, 10);
    // Item 2 "arrow_Width" by its line.
    r = RunShell(PickWithMouse(72, 36) + "key Enter\nwait 50\n");
    EXPECT_TRUE(r.Has("prompt \"Enter arrow line width : 1..50\" \"3\""));
    EXPECT_EQ(shell::DrawState.arrowWidth, 3);
}

// A key pressed while the left button drags over a pull-down's items is
// dropped: the menu stays, letting go over Quit still asks, and the key does
// not answer the question. Off the items (the menu's margin) a key still
// gives the menu up.
TEST(MenuTree, AKeyInADragOverTheItemsIsDropped) {
    struct Case {
        const char* key;
        int keyY;       // where the pointer is when the key comes
        bool asked;     // the Quit question comes
    };
    const Case cases[] = {
        {"Q", 40, true}, {"Esc", 40, true}, {"y", 60, true}, {"Enter", 40, true}, {"F5", 78, true},
        {"Q", 20, false},  // the top margin, above the first item
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " at y " + std::to_string(c.keyY));
        const std::string script = "move 20 10\npress left\nwait 30\nmove 30 " + std::to_string(c.keyY) +
                                   "\nwait 30\nkey " + c.key + "\nwait 30\nmove 30 78\nwait 30\nrelease left\n"
                                   "wait 200\nkey n\nwait 100\n";
        ShellRun r = RunShell(script, [] {
            shell::CommandFilter = [](int16_t title, int16_t item) { return title == 1 && item == 6; };
            shell::MainLoop();
        });
        ExpectBackAtBar(r);
        EXPECT_EQ(r.Has("question \"Quit the program?\""), c.asked);
        if (c.asked) {
            EXPECT_TRUE(r.Has("answer no")) << "the key in the drag answered nothing";
        }
    }
}

TEST(MenuTree, SlidingAlongTheBarOpensEachPullDownInTurn) {
    ShellRun r = RunShell("move 15 8\npress left\nwait 30\nmove 43 8\nwait 30\nmove 72 8\nwait 30\nmove 100 8\nwait 30\nrelease left\nwait 50\n");
    ExpectBackAtBar(r);
    auto texts = TextsDrawn(r);
    int load = FirstIndex(texts, "Load");
    int undo = FirstIndex(texts, "Undo");
    int arrow = FirstIndex(texts, "Arrow_size");
    int draw = FirstIndex(texts, "Rectangle");
    EXPECT_GE(load, 0);
    EXPECT_GT(undo, load);
    EXPECT_GT(arrow, undo);
    EXPECT_GT(draw, arrow);
}

TEST(MenuTree, ArrowsOnTheBarWrapAround) {
    // Right from "scReen" opens "File"; Left from "File" opens "scReen".
    ShellRun r = RunShell("key R\nkey Right\nkey Esc\nkey F\nkey Left\nkey Esc\nwait 50\n");
    ExpectBackAtBar(r);
    auto texts = TextsDrawn(r);
    int zoom = FirstIndex(texts, "zooM 4x");
    int load = FirstIndex(texts, "Load", zoom);
    int zoomAgain = FirstIndex(texts, "zooM 4x", load);
    EXPECT_GE(zoom, 0);
    EXPECT_GT(load, zoom);
    EXPECT_GT(zoomAgain, load);
}

TEST(MenuTree, RightOnASubmenuItemOpensItBeside) {
    // Set, ">line_Style" highlighted, Right opens the line styles beside it.
    ShellRun r = RunShell("key S\nkey S\nkey Right\nkey D\nkey Enter\nwait 50\n");
    ExpectBackAtBar(r);
    EXPECT_EQ(shell::DrawState.lineStyle, 1u);  // "Dotted"
    EXPECT_GE(shell::LineStyleMenu.box.x1, shell::SetMenu.box.x2 - 1);
}

// A menu of nothing but separators and disabled items: arrows find nothing,
// Enter then gives -1 and the screen comes back.
TEST(MenuTree, MenuWithNothingToChoose) {
    int16_t result = 99;
    ShellRun r = RunShell("key Down\nkey Up\nkey Home\nkey End\nkey x\nkey Enter\n", [&] {
        ui::MenuRecord m;
        int16_t status = 0;
        ui::NewMenu(3, m, status);
        ui::SetItemText(m, 1, "_");
        ui::SetItemText(m, 2, "Off");
        ui::SetItemText(m, 3, "_");
        m.enabled[2] = false;
        m.x = 40;
        m.y = 40;
        devices::MouseMode = false;
        ui::OpenMenu(m, true);
        ui::MenuChoice(result, m);
        ui::CloseTopArea(status);
        ui::FreeMenu(m);
    });
    EXPECT_EQ(r.outcome.status, 0) << r.outcome.error;
    EXPECT_EQ(result, -1);
    EXPECT_EQ(r.areasLeft, 0);
    EXPECT_TRUE(r.vram == r.start);
    EXPECT_EQ(r.memAvail, r.memAtStart);
}

TEST(MenuTree, NewMenuRefusesMoreThanSeventyItems) {
    int16_t status70 = 1, status71 = 0;
    uint32_t before = 0, after70 = 0, afterFree = 0;
    RunShell("wait 10\n", [&] {
        ui::MenuRecord a, b;
        before = machine::MemAvail();
        ui::NewMenu(71, b, status71);
        ui::NewMenu(70, a, status70);
        after70 = machine::MemAvail();
        ui::SetItemText(a, 70, std::string(100, 'x'));
        EXPECT_EQ(ui::ItemText(a, 70).size(), 80u);
        ui::FreeMenu(a);
        afterFree = machine::MemAvail();
    });
    EXPECT_EQ(status71, -1);
    EXPECT_EQ(status70, 0);
    EXPECT_GE(before - after70, 70u * 81u);
    EXPECT_EQ(afterFree, before);
}

// A pull-down whose area finds no room (heap nearly full, or expanded memory
// failing) is drawn all the same from the store outside the heap, works, and
// leaves the picture as it was when it closes.
TEST(MenuTree, PullDownWithoutRoomIsDrawnAndWorks) {
    const char* scripts[] = {
        // keys: open Set, take the picture with it open, leave it
        "wait 20\nvram bar.bin\nkey S\nwait 700\nvram open.bin\nkey Esc\nwait 50\nvram after.bin\n",
        // the mouse: press on Set, take the picture over the items, release beside them
        "wait 20\nvram bar.bin\nmove 72 8\npress left\nwait 700\nmove 90 40\nwait 700\nvram open.bin\n"
        "move 300 150\nwait 30\nrelease left\nwait 50\nvram after.bin\n",
    };
    struct Memory {
        const char* settings;
        uint32_t room;  // heap left free once the menus are built; 0: all of it
    };
    const Memory memories[] = {{"ems off\n", 7000}, {"ems allocate\n", 0}, {"ems map\n", 0}};
    for (const Memory& m : memories) {
        for (const char* s : scripts) {
            SCOPED_TRACE(std::string(m.settings) + s);
            ShellRun r = RunShell(s, [&m] {
                if (m.room) machine::GetMem(machine::MaxAvail() - m.room);  // room for the bar, not the Set menu
                MenusOnly();
            }, m.settings);
            EXPECT_EQ(r.outcome.status, headless::kStatusInputRanOut) << r.outcome.error;
            if (m.room) {
                EXPECT_GE(r.Count("beep 500"), 2);
            }
            ASSERT_EQ(r.files["after.bin"].size(), 64000u);
            ASSERT_EQ(r.files["open.bin"].size(), 64000u);
            EXPECT_TRUE(r.files["after.bin"] == r.files["bar.bin"]);
            // The Set menu was on the screen with its items.
            EXPECT_TRUE(r.Has("text 80 31 2 0 15 \"Arrow_size\"")) << "not drawn";
            int changed = 0;
            for (int y = 20; y < 100; ++y)
                for (int x = 70; x < 130; ++x)
                    changed += r.files["open.bin"][y * 320 + x] != r.files["bar.bin"][y * 320 + x];
            EXPECT_GT(changed, 60 * 80 / 2);
            EXPECT_EQ(r.areasLeft, 1);
            EXPECT_TRUE(r.restored == r.start);
        }
    }
}
