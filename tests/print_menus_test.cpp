// The two print submenus of the File menu, run with the mouse alone as the
// settings' submenus are: the button let go on the File entry leaves the
// submenu open, a click on a quality or printer prints the page.
#include <string>

#include "support/print_support.h"
#include "support/shell_support.h"

using namespace printtest;

namespace {

std::function<void()> Stripes() {
    return [] {
        uint8_t* v = canvas::Canvas();
        for (int i = 0; i < 64000; ++i) v[i] = static_cast<uint8_t>((i / 320) % 16);
    };
}

// The File entry's row and the submenu's row (the submenu's first item stands
// on the entry's row, each further one a text line lower).
struct MouseCase {
    const char* name;
    int entryY;          // laser_Print 56, simple_prinT 66
    int subItem;         // 1-based item of the submenu
    bool asks;           // the choice asks before printing: Yes is clicked
    std::string keys;    // the same print with the keyboard
};

std::string MousePrint(const MouseCase& c) {
    std::string s = shelltest::PickWithMouse(15, c.entryY);
    s += "click left 110 " + std::to_string(c.entryY + 10 * (c.subItem - 1)) + "\nwait 100\n";
    if (c.asks) s += "click left 100 143\n";
    return s + "wait 4000\n";
}

}  // namespace

TEST(PrintMenus, TheMouseAlonePrintsFromBothSubmenus) {
    const MouseCase cases[] = {
        {"laser quality A", 56, 1, true, "key F\nkey P\nkey Enter\nwait 100\nkey A\nkey Enter\nwait 100\nkey y\nwait 4000\n"},
        {"printer Dotmatrix", 66, 3, false, "key F\nkey T\nkey Enter\nwait 100\nkey D\nkey Enter\nwait 4000\n"},
    };
    for (const MouseCase& c : cases) {
        SCOPED_TRACE(c.name);
        const PrintRun byMouse = RunPrint(MousePrint(c) + kQuit, Stripes());
        ASSERT_EQ(byMouse.outcome.status, 0) << byMouse.outcome.error;
        const PrintRun byKeys = RunPrint(c.keys + kQuit, Stripes());
        ASSERT_EQ(byKeys.outcome.status, 0) << byKeys.outcome.error;
        ASSERT_GT(byKeys.lpt1.size(), 1000u);
        EXPECT_EQ(byMouse.lpt1, byKeys.lpt1) << "the page the keyboard prints";
        EXPECT_EQ(byMouse.Count("message "), 0);
        EXPECT_EQ(byMouse.after, byMouse.before) << "no menu left in the picture";
    }
}
