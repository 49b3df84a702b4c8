// Mouse layer, input poll, caret, the program's pointer and BeginTool, driven
// by scripted keys and mouse on the headless machine.
#include <vector>

#include "edit/undo_buffer.h"
#include "platform/machine/host.h"
#include "support/script_harness.h"
#include "tools/tool_frame.h"
#include "support/toolkit_support.h"

namespace {

using namespace toolkittest;
using testing_support::ScriptRun;

// The toolkit set up, and the pointer as start-up leaves it.
void StartWithPointer() {
    StartToolkit();
    edit::InitUndoBuffer();
    tools::InitToolPoints();
    devices::StartPointer();
    devices::SetPointerRange();
}

using devices::PlacePointer;

void PollPointer() {
    devices::PollPointer(devices::PointerX, devices::PointerY, devices::ShowCount, devices::MouseButtons);
}

// The arrow alone on a black screen at (x, y).
Bytes ArrowAlone(int16_t x, int16_t y) {
    Bytes saved = Screen();
    std::memset(Vram(), 0, 64000);
    devices::DrawSoftPointer(x, y);
    Bytes arrow = Screen();
    std::memcpy(Vram(), saved.data(), 64000);
    return arrow;
}

TEST(PointerKeys, HeldRightAcceleratesAndTheArrowFollows) {
    ScriptRun run;
    std::vector<int16_t> xs;
    Bytes screen, expected;
    auto outcome = run.Run("mouse off\nrepeat Right 10\nkey Left\nkey Esc\n", [&] {
        StartWithPointer();
        EXPECT_FALSE(devices::MousePresent);
        PlacePointer(100, 50);
        while (devices::MouseButtons != 2) {
            int16_t before = devices::PointerX;
            PollPointer();
            if (devices::PointerX != before) xs.push_back(devices::PointerX);
        }
        screen = Screen();
        expected = ArrowAlone(devices::PointerX, devices::PointerY);
    });
    ASSERT_EQ(outcome.status, 0) << outcome.error;
    ASSERT_EQ(xs.size(), 11u);
    EXPECT_EQ(xs[9], 155);   // 1 + 2 + ... + 10
    EXPECT_EQ(xs[10], 154);  // a new key starts again at 1
    for (size_t i = 1; i < 10; ++i) EXPECT_EQ(xs[i] - xs[i - 1], int(i) + 1);
    // Only the arrow at its last place is on the screen: every old one was erased.
    EXPECT_EQ(screen, expected);
    EXPECT_EQ(screen[50 * 320 + 155], 15);
    EXPECT_EQ(screen[55 * 320 + 154], 15);
    EXPECT_EQ(screen[62 * 320 + 166], 15);
}

TEST(PointerKeys, KeysCannotTakeThePointerOffTheScreen) {
    ScriptRun run;
    int16_t right = 0, down = 0, homeX = 0, homeY = 0;
    auto outcome = run.Run(
        "mouse off\nrepeat Right 30\nrepeat Down 30\nkey Esc\nrepeat Home 40\nkey Esc\n", [&] {
            StartWithPointer();
            PlacePointer(300, 180);
            while (devices::MouseButtons != 2) PollPointer();
            right = devices::PointerX;
            down = devices::PointerY;
            devices::MouseButtons = 0;
            while (devices::MouseButtons != 2) PollPointer();
            homeX = devices::PointerX;
            homeY = devices::PointerY;
        });
    ASSERT_EQ(outcome.status, 0) << outcome.error;
    EXPECT_EQ(right, 319);
    EXPECT_EQ(down, 199);
    EXPECT_EQ(homeX, 0);
    EXPECT_EQ(homeY, 0);
}

TEST(PointerKeys, EnterAndPlusPressAndReleaseEscIsTheRightButton) {
    ScriptRun run;
    std::vector<int16_t> states;
    auto outcome = run.Run("mouse off\nkey Enter\nkey Enter\nkey +\nkey Enter\nkey Esc\n", [&] {
        StartWithPointer();
        PlacePointer(10, 10);
        while (devices::MouseButtons != 2) {
            int16_t before = devices::MouseButtons;
            PollPointer();
            if (devices::MouseButtons != before) states.push_back(devices::MouseButtons);
        }
    });
    ASSERT_EQ(outcome.status, 0) << outcome.error;
    EXPECT_EQ(states, (std::vector<int16_t>{1, 0, 1, 0, 2}));
}

int pickerCalls = 0;

TEST(PointerKeys, SpaceOpensThePickerOutsideTheDemoOnly) {
    ScriptRun run;
    pickerCalls = 0;
    devices::DemoFlag = false;
    auto outcome = run.Run("mouse off\nkey Space\nkey Space\nkey Esc\n", [&] {
        StartWithPointer();
        // The shell's SpaceBarHook in small: a space key event opens the picker.
        devices::hooks.AfterPollHook = [] {
            if (devices::keyEvent.pressed && devices::keyEvent.ch == ' ') ++pickerCalls;
        };
        devices::keyEvent = devices::KeyEvent{true, 'x', 0, devices::kDirNone};
        while (devices::MouseButtons != 2) {
            bool waiting = machine::KeyPressed();
            PollPointer();
            if (waiting) devices::DemoFlag = true;   // the second space comes during the demo
        }
        // The key event pending before the polls is still pending after them.
        EXPECT_TRUE(devices::keyEvent.pressed);
        EXPECT_EQ(devices::keyEvent.ch, 'x');
    });
    devices::DemoFlag = false;
    ASSERT_EQ(outcome.status, 0) << outcome.error;
    EXPECT_EQ(pickerCalls, 1);
}

TEST(InputPoll, KeysBecomeKeyEventsWithDirections) {
    ScriptRun run;
    struct Seen { uint8_t ch, scan; int16_t direction, x, y; };
    std::vector<Seen> seen;
    auto outcome = run.Run("mouse off\nkey Up\nkey Right\nkey PgDn\nkey Del\nkey Esc\nkey a\nkey F1\n", [&] {
        StartWithPointer();
        devices::SetMousePos(50, 60);
        while (seen.size() < 7) {
            int16_t result = devices::PollEvent();
            if (!devices::keyEvent.pressed) continue;
            EXPECT_EQ(result, -1);
            const auto& k = devices::keyEvent;
            seen.push_back({k.ch, k.scan, k.direction, devices::MouseX, devices::MouseY});
            devices::keyEvent.pressed = false;
        }
    });
    ASSERT_EQ(outcome.status, 0) << outcome.error;
    ASSERT_EQ(seen.size(), 7u);
    struct Want { uint8_t ch, scan; int16_t direction, x, y; };
    const Want want[] = {
        {0, 72, devices::kDirUp, 50, 59},     // arrows nudge the pointer one pixel
        {0, 77, devices::kDirRight, 51, 59},
        {0, 81, devices::kDirPgDn, 51, 59},
        {0, 83, devices::kDirDel, 51, 59},
        {0, 0, devices::kDirEsc, 51, 59},
        {'a', 0, devices::kDirNone, 51, 59},
        {0, 59, devices::kDirNone, 51, 59},   // F1: extended, no direction
    };
    for (size_t i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(seen[i].ch, want[i].ch);
        EXPECT_EQ(seen[i].scan, want[i].scan);
        EXPECT_EQ(seen[i].direction, want[i].direction);
        EXPECT_EQ(seen[i].x, want[i].x);
        EXPECT_EQ(seen[i].y, want[i].y);
    }
}

TEST(InputPoll, CtrlCClosesGraphicsAndEndsWithExitCodeOne) {
    ScriptRun run;
    auto outcome = run.Run("mouse off\nkey a\nkey Ctrl-C\n", [&] {
        StartWithPointer();
        for (;;) {
            devices::PollEvent();
            devices::keyEvent.pressed = false;
        }
    });
    EXPECT_EQ(outcome.status, 1) << outcome.error;
    EXPECT_TRUE(machine::host::TextMode());
}

TEST(InputPoll, ButtonsAndWaits) {
    ScriptRun run;
    std::vector<int16_t> results;
    bool releasedWithKey = false;
    auto outcome = run.Run("move 40 30\npress left\nrelease left\npress right\nkey x\nrelease right\n", [&] {
        StartWithPointer();
        devices::WaitPress(1);
        results.push_back(devices::MouseButtons);
        EXPECT_TRUE(ui::PointerInRect(ui::Rect{40, 30, 40, 30}));
        devices::WaitRelease(1);
        results.push_back(devices::MouseButtons);
        devices::WaitPress(2);
        results.push_back(devices::MouseButtons);
        // A key while the right button is held ends the wait for its release.
        devices::WaitRelease(2);
        releasedWithKey = devices::keyEvent.pressed && devices::keyEvent.ch == 'x';
        devices::keyEvent.pressed = false;
        devices::WaitRelease(2);
    });
    ASSERT_EQ(outcome.status, 0) << outcome.error;
    EXPECT_EQ(results, (std::vector<int16_t>{1, 0, 2}));
    EXPECT_TRUE(releasedWithKey);
}

TEST(InputPoll, CaretBlinksEverySixTicks) {
    ScriptRun run;
    std::vector<uint32_t> toggles;
    std::vector<uint8_t> pixels;
    auto outcome = run.Run("mouse off\nwait 2000\nkey Esc\n", [&] {
        StartWithPointer();
        // As the entry line turns it on: with the toolkit's caret colour and line height.
        devices::caret.enabled = true;
        devices::caret.colour = uint16_t(ui::scheme.caretColour);
        devices::caret.height = ui::toolkit.lineHeight;
        devices::caret.vertical = true;
        devices::caret.x = 60;
        devices::caret.y = 40;
        devices::caret.lastToggle = machine::BiosTicks();
        while (!devices::keyEvent.pressed) {
            bool shown = devices::caret.shown;
            devices::PollEvent();
            // The tick it names for a back end's sleep is the next flip's.
            const uint64_t named = machine::host::NextTimedTickMs(0);
            machine::TimedNothingBefore(devices::caret.lastToggle + 6);
            ASSERT_EQ(named, machine::host::NextTimedTickMs(0));
            if (devices::caret.shown != shown) {
                toggles.push_back(devices::caret.lastToggle);
                pixels.push_back(Vram()[35 * 320 + 59]);
            }
        }
        devices::CaretOff();
        pixels.push_back(Vram()[35 * 320 + 59]);
    });
    ASSERT_EQ(outcome.status, 0) << outcome.error;
    ASSERT_GE(toggles.size(), 4u);
    for (size_t i = 1; i < toggles.size(); ++i) EXPECT_EQ(toggles[i] - toggles[i - 1], 6u);
    const uint8_t caretColour = uint8_t(ui::scheme.caretColour);
    EXPECT_EQ(caretColour, 14);
    for (size_t i = 0; i < toggles.size(); ++i) EXPECT_EQ(pixels[i], i % 2 == 0 ? caretColour : 0) << i;
    EXPECT_EQ(pixels.back(), 0);
}

// ---- without scripts: the mouse layer and the tool frame

class PointerUnitTest : public ToolkitFixture {};

TEST_F(PointerUnitTest, MousePositionsRoundTripInMode13h) {
    Start(true);
    devices::StartPointer();
    EXPECT_TRUE(devices::MousePresent);
    devices::SetMousePos(100, 50);
    int16_t x = 0, y = 0, count = 0, buttons = 0;
    devices::GetMouse(x, y, count, buttons);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 50);
    int16_t rawX = 0, rawY = 0;
    devices::ReadMouse(buttons, rawX, rawY);
    EXPECT_EQ(rawX, 200);   // the driver counts 640 across
}

TEST_F(PointerUnitTest, ShowAndHideCountOnlyWithADriver) {
    Start(true);
    devices::StartPointer();
    int16_t count = devices::ShowCount;
    devices::ShowPointer();
    EXPECT_EQ(devices::ShowCount, count + 1);
    devices::HidePointer();
    EXPECT_EQ(devices::ShowCount, count);
    Start(false);
    devices::StartPointer();
    EXPECT_FALSE(devices::MousePresent);
    EXPECT_EQ(devices::ShowCount, 0);
}

// Without a mouse the software arrow counts shows and hides as the driver
// does: visible at 0, a show never above 0, moved unseen while hidden.
TEST_F(PointerUnitTest, SoftArrowCountsShowsAndHidesLikeTheDriver) {
    struct Case {
        const char* steps;   // S show, H hide, M move to (150, 120)
        bool visible;
        int16_t x, y;        // where the arrow is then
    };
    const Case cases[] = {
        {"", true, 100, 60},
        {"SSH", false, 100, 60},   // shows above 0 are not counted
        {"HHS", false, 100, 60},
        {"HS", true, 100, 60},
        {"HMS", true, 150, 120},   // moved while hidden, drawn where it went
        {"HM", false, 150, 120},
        {"SM", true, 150, 120},
        {"HMHSS", true, 150, 120},
    };
    for (const Case& c : cases) {
        Start(false);
        devices::StartPointer();
        ASSERT_FALSE(devices::MousePresent);
        devices::MovePointer(100, 60);
        for (const char* k = c.steps; *k; ++k) {
            if (*k == 'S') devices::ShowPointer();
            if (*k == 'H') devices::HidePointer();
            if (*k == 'M') devices::MovePointer(150, 120);
        }
        EXPECT_EQ(devices::SoftPointerVisible(), c.visible) << c.steps;
        EXPECT_EQ(devices::SoftX, c.x) << c.steps;
        EXPECT_EQ(devices::SoftY, c.y) << c.steps;
        const Bytes want = c.visible ? ArrowAlone(c.x, c.y) : Bytes(64000, 0);
        EXPECT_TRUE(Screen() == want) << c.steps;
    }
}

// CancelRequested reads one waiting key; Esc is consumed, any other key is
// handed back whole for the next poll (an extended key as 0 and its scan).
TEST_F(PointerUnitTest, CancelRequestedReadsOneKeyAndKeepsAllButEsc) {
    Start(false);
    struct Case { uint8_t ascii, scan; int16_t buttons; bool cancel; uint8_t key; };
    const Case cases[] = {
        {27, 1, 0, true, 27}, {'q', 16, 0, false, 'q'}, {0, 72, 0, false, 72},
        {0, 0, 2, true, ' '}, {0, 0, 3, false, ' '}, {0, 0, 1, false, ' '},
        {13, 28, 2, true, 13},
    };
    for (const Case& c : cases) {
        const bool typed = c.ascii || c.scan;
        if (typed) machine::host::PushKey(c.ascii, c.scan);
        devices::MouseButtons = c.buttons;
        EXPECT_EQ(devices::CancelRequested(), c.cancel) << int(c.ascii) << " " << int(c.scan);
        EXPECT_EQ(devices::LastToolKey, c.key);
        EXPECT_FALSE(machine::KeyPressed());
        const bool kept = typed && c.ascii != 27;
        ASSERT_EQ(devices::KeyWaiting(), kept) << int(c.ascii);
        if (kept) {
            EXPECT_EQ(devices::NextKeyByte(), c.ascii);
            if (c.ascii == 0) {
                EXPECT_EQ(devices::NextKeyByte(), c.scan);
            }
            EXPECT_FALSE(devices::KeyWaiting());
        }
    }
}

// The key handed back comes before the keyboard buffer, in the poll that
// moves the pointer too.
TEST_F(PointerUnitTest, AHeldKeyIsReadBeforeTheKeyboard) {
    Start(false);
    devices::PointerX = devices::PointerY = 100;
    machine::host::PushKey(0, devices::kScanDown);
    devices::HoldKey(0, devices::kScanRight);
    int16_t count = 0, buttons = 0;
    devices::PollPointer(devices::PointerX, devices::PointerY, count, buttons);
    EXPECT_EQ(devices::PointerX, 101);
    EXPECT_EQ(devices::PointerY, 100);
    EXPECT_FALSE(devices::KeyWaiting());  // the poll flushed the held-down repeat
}

TEST_F(PointerUnitTest, BeginToolClosesTwoAreasAndTakesTheSnapshot) {
    Start(true, machine::EmsSetting::Off);
    edit::InitUndoBuffer();
    edit::AllocUndoBuffer();
    devices::StartPointer();
    PaintPattern(11);
    const Bytes picture = Screen();
    int16_t status = 0;
    ui::SaveArea(ui::Rect{0, 0, 319, 12}, status);    // the bar
    ui::SaveArea(ui::Rect{20, 12, 90, 80}, status);   // a pull-down
    graph::SetFillStyle(graph::SolidFill, 4);
    graph::Bar(20, 0, 90, 80);   // menus drawn over what the two areas cover
    devices::SetMousePos(70, 33);
    tools::BeginTool();
    EXPECT_EQ(ui::areaStack.index, 1);
    EXPECT_EQ(Screen(), picture);
    EXPECT_EQ(std::memcmp(edit::UndoBuffer, picture.data(), 64000), 0);
    EXPECT_EQ(tools::Points.pointA.x, 70);
    EXPECT_EQ(tools::Points.pointA.y, 33);
    EXPECT_EQ(tools::Points.pointB.x, 70);
    EXPECT_EQ(tools::Points.pointB.y, 33);
    // In the demo the snapshot is skipped.
    devices::DemoFlag = true;
    PaintPattern(12);
    tools::BeginTool();
    devices::DemoFlag = false;
    EXPECT_EQ(std::memcmp(edit::UndoBuffer, picture.data(), 64000), 0);
}

}  // namespace
