// The drawing tools run under the script player, with the mouse and with the
// keyboard alone. Each run starts from a known picture; afterwards the same
// shape is drawn with the graphics library on that picture, and the two must
// be identical: whatever a rubber band drew has to be gone again.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <utility>
#include <sstream>
#include <string>
#include <vector>

#include "canvas/canvas.h"
#include "canvas/palette.h"
#include "devices/input.h"
#include "devices/mouse.h"
#include "devices/pointer.h"
#include "edit/undo_buffer.h"
#include "platform/backend/headless/headless.h"
#include "platform/graph/graph.h"
#include "platform/machine/host.h"
#include "platform/machine/machine.h"
#include "platform/machine/wrap16.h"
#include "shell/colour_picker.h"
#include "shell/draw_state.h"
#include "shell/startup.h"
#include "support/program_start.h"
#include "support/same_picture.h"
#include "support/scratch.h"
#include "support/script_harness.h"
#include "support/script_steps.h"
#include "tools/tool_frame.h"
#include "tools/tools.h"
#include "ui/area_stack.h"
#include "ui/toolkit_graphics.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
// Pictures are held as W * H bytes, row by row with one byte per pixel, so pixel (x, y) is at
// index y * W + x. The literal positions in the tests use this form: 100 * W + 100 is the pixel at
// (100, 100).
constexpr int W = 320, H = 200;

using testing_support::Keys;
using testing_support::MouseDrag;
using testing_support::SamePicture;
using testing_support::Screen;
using testing_support::Vram;

// Black suits the tests that count dots or look single pixels up by colour. Noise suits the
// comparisons of whole pictures, because a pixel left behind or put back wrongly by a rubber band
// stands out against it.
enum class Start { Black, Noise };

// Start-up as far as the tools need it: graphics, toolkit, settings, pointer,
// undo buffer; then the picture.
void StartTools(Start start) {
    // Start-up ends with the pointer showing, so it has to be hidden before the picture is
    // overwritten. Otherwise the background kept under the arrow would later be put back on top of
    // the new picture. Showing it again afterwards picks up the new background.
    testing_support::StartProgram(shell::StartStep::PointerShown);
    devices::HidePointer();
    uint8_t* v = Vram();
    // Or-ing with 0x10 sets bit 4 in each noise byte, so the colours 0 to 15 do not occur. Pixel 0
    // gives 0 | 0x10 = 16; for pixel 1 the product shifted right by 13 has the low byte 187, which
    // already has bit 4 set. The multiplication wraps in 32 bits by design.
    for (uint32_t i = 0; i < W * H; ++i)
        v[i] = start == Start::Black ? 0 : uint8_t(((i * 2654435761u) >> 13) | 0x10);
    // Drawing colours the picture does not hold, so every change shows.
    shell::DrawState.frontColour = 15;
    devices::ShowPointer();
}

// One run's results, copied out of the program's globals and video memory. The tests can therefore
// go on drawing with the library without changing what they compare. Both pictures are taken
// without the software arrow.
struct ToolRun {
    headless::Outcome outcome;
    std::vector<std::string> trace;
    Bytes start, end;
    bool mouse = true;
    int16_t pointerX = 0, pointerY = 0;
    // Matches a whole trace line, so the caller has to give the event exactly as it is logged,
    // with its quotes and coordinates.
    bool Has(const std::string& event) const {
        for (const auto& e : trace)
            if (e == event) return true;
        return false;
    }
};

// Runs tool on the picture under the script; with mouse off the pointer is
// put at (kx, ky) first, and the software arrow is taken off the result.
ToolRun RunTool(bool mouse, const std::string& script, const std::function<void()>& tool,
                Start start = Start::Noise, const std::function<void()>& setup = {},
                int16_t kx = 100, int16_t ky = 100) {
    // The lambda below fills this by reference while the script runs. The end picture and the
    // trace are read after RunScript has returned, when the tool has finished.
    ToolRun run;
    run.mouse = mouse;
    const fs::path dir = testing_support::TestScratchDir("chromapad-tools");
    // The mouse line comes first, then the trace file, then a wait, so the caller's own steps
    // follow the time given to start-up.
    const std::string text =
        std::string(mouse ? "mouse on\n" : "mouse off\n") + "trace t.txt\nwait 100\n" + script;
    run.outcome = headless::RunScript(
        text,
        [&] {
            StartTools(start);
            // Setup runs after StartTools, so its settings replace the start-up ones, such as
            // front colour 15. It runs before the start picture is taken, so whatever it draws
            // counts as part of the picture and not as the tool's work.
            if (setup) setup();
            if (!mouse) {
                devices::MovePointer(kx, ky);
                devices::PointerX = kx;
                devices::PointerY = ky;
            }
            // The arrow is hidden just for the copy and shown again before the tool starts, so the
            // tool meets the pointer in its usual visible state.
            devices::HidePointer();
            run.start = Screen();
            devices::ShowPointer();
            tool();
            run.pointerX = devices::PointerX;
            run.pointerY = devices::PointerY;
            if (!mouse) devices::HidePointer();  // the arrow lives in video memory
        },
        dir);
    run.end = Screen();
    run.trace = testing_support::ReadTraceEvents(dir / "t.txt");
    fs::remove_all(dir);
    return run;
}

// The run's start picture with `draw` done by the library in copy mode and
// the start-up drawing settings.
Bytes Expected(const ToolRun& run, const std::function<void()>& draw) {
    // This overwrites video memory, which is harmless because run.end is already a separate copy.
    // The viewport, write mode, colour and styles are all set again since the tool may have left
    // others behind. A draw function that needs another colour or fill sets it itself and so
    // overrides these.
    std::memcpy(Vram(), run.start.data(), W * H);
    graph::SetViewPort(0, 0, 319, 199, true);
    graph::SetWriteMode(graph::CopyPut);
    graph::SetColor(15);
    graph::SetLineStyle(graph::SolidLn, 0xFFFF, graph::NormWidth);
    graph::SetFillStyle(graph::SolidFill, 15);
    draw();
    return Screen();
}

// Counts the positions that differ, not by how much. The pictures must have the same size, since
// the length of a is used to index both.
int Changed(const Bytes& a, const Bytes& b) {
    int n = 0;
    for (size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
    return n;
}


// Pixels moved by n presses of the same arrow key: 1 + 2 + ... + n.
int Steps(int n) { return n * (n + 1) / 2; }



// From the keyboard pointer at (100, 100): Enter, 4 x Right (10), 3 x Down (6), Enter.
const std::string kKeyDrag = "key Enter\n" + Keys("Right", 4) + Keys("Down", 3) + "key Enter\n";
// Each repeat of an arrow key moves one pixel further than the press before, and another key
// starts again at one. So x = 100 + 1 + 2 + 3 + 4 = 110 and y = 100 + 1 + 2 + 3 = 106.
constexpr int16_t kKeyEndX = 110, kKeyEndY = 106;

// EXPECT rather than ASSERT lets the picture check that follows run as well, so a failing test
// shows both the script's error and what was drawn.
void ExpectEndedCleanly(const ToolRun& r) {
    EXPECT_EQ(r.outcome.status, 0) << r.outcome.error;
}

// ------------------------------------------------------------------ Line, Rectangle

TEST(ToolsLine, MouseDragCommitsTheLineAndNothingElse) {
    // Committing a line does not end the tool, which goes on waiting for the next one; the right
    // click is what ends it.
    const ToolRun r = RunTool(true, MouseDrag(100, 100, 150, 120, 5) + "click right\n",
                              [] { tools::LineTool(tools::kLine); });
    ExpectEndedCleanly(r);
    EXPECT_TRUE(SamePicture(r.end, Expected(r, [] { graph::Line(100, 100, 150, 120); })));
}

// The keyboard alone drags whether or not a mouse driver is there: with one,
// the driver's idle buttons must not let go of the key's press.
TEST(ToolsLine, KeyboardDragCommitsTheLine) {
    for (bool mouse : {false, true}) {
        // Both rounds must begin at (100, 100). With a mouse the script moves there; without one
        // RunTool's default start position does it.
        const std::string start = mouse ? "move 100 100\nwait 50\n" : "";
        const ToolRun r = RunTool(mouse, start + kKeyDrag + "key Esc\n", [] { tools::LineTool(tools::kLine); });
        ExpectEndedCleanly(r);
        EXPECT_TRUE(SamePicture(r.end, Expected(r, [] { graph::Line(100, 100, kKeyEndX, kKeyEndY); })))
            << (mouse ? "with a mouse" : "without a mouse");
    }
}

// With a mouse, the mouse's own left button coming up ends a key's press.
TEST(ToolsLine, MouseReleaseEndsAKeyboardPress) {
    // Enter presses at (100, 100), and the real button's release at (130, 100) ends that drag. The
    // later move to (150, 150) shows that the line is no longer being dragged: had the key's press
    // lived on, the line would end there.
    const ToolRun r = RunTool(true, "move 100 100\nwait 50\nkey Enter\nmove 130 100\npress left\nrelease left\n"
                                    "move 150 150\nwait 50\nkey Esc\n",
                              [] { tools::LineTool(tools::kLine); });
    ExpectEndedCleanly(r);
    EXPECT_TRUE(SamePicture(r.end, Expected(r, [] { graph::Line(100, 100, 130, 100); })));
}

// Keys typed as fast as a keyboard allows: each one reaches the tool, whether
// its poll or its end test read it. Alternating keys move one pixel each.
TEST(ToolsLine, NoKeyOfAQuickKeyboardDragIsLost) {
    // Changing direction on each press keeps the step at one pixel, so 15 Rights and 15 Downs lead
    // from (100, 100) to (115, 115). A Down lost in the middle would put two Rights next to each
    // other, the second moving two pixels, and the line would end at (116, 114).
    std::string keys;
    for (int i = 0; i < 30; ++i) keys += i % 2 ? "key Down\n" : "key Right\n";
    const ToolRun r = RunTool(false, "key Enter\n" + keys + "key Enter\nkey Esc\n",
                              [] { tools::LineTool(tools::kLine); });
    ExpectEndedCleanly(r);
    EXPECT_TRUE(SamePicture(r.end, Expected(r, [] { graph::Line(100, 100, 115, 115); })));
}

// A key that BeginTool's wait for the button read as a key event is the
// tool's first key: here the Enter that starts the drag.
TEST(ToolsLine, TheKeyTypedWhileTheToolStartsIsKept) {
    // The loop holds the tool back until the script's Enter has arrived, so that key is already
    // waiting when the tool begins. Without the loop the key could arrive later and the case would
    // not be reached.
    const ToolRun r = RunTool(false, kKeyDrag + "key Esc\n", [] {
        while (!machine::KeyPressed()) machine::Delay(1);
        tools::LineTool(tools::kLine);
    });
    ExpectEndedCleanly(r);
    EXPECT_TRUE(SamePicture(r.end, Expected(r, [] { graph::Line(100, 100, kKeyEndX, kKeyEndY); })));
}

// Press and release at the same point must commit a shape of zero size. The noise holds no 15, so
// that pixel is sure to count as changed, and a count of exactly 1 also shows that nothing else
// was touched.
TEST(ToolsLine, ClickWithoutMovementLeavesOnePixel) {
    for (bool mouse : {true, false}) {
        for (int16_t kind : {tools::kLine, tools::kRectangle}) {
            const std::string script = mouse ? "move 100 100\nwait 5\nclick left\nwait 5\nclick right\n"
                                             : "key Enter\nkey Enter\nkey Esc\n";
            const ToolRun r = RunTool(mouse, script, [kind] {
                if (kind == tools::kLine) tools::LineTool(kind);
                else tools::RectangleTool(kind);
            });
            ExpectEndedCleanly(r);
            EXPECT_EQ(Changed(r.start, r.end), 1) << mouse << " " << kind;
            EXPECT_EQ(r.end[100 * W + 100], 15);
        }
    }
}

// The drag runs from bottom right to top left, so the tool has to cope with corners in reverse
// order. The expected bar is given sorted corners, (60, 40) to (200, 150), and the outline is
// drawn after it so that it lies over the hatching.
TEST(ToolsRectangle, OutlineOrFilledBarWithOutline) {
    for (bool filled : {false, true}) {
        const ToolRun r = RunTool(
            true, MouseDrag(200, 150, 60, 40, 5) + "click right\n",
            [] { tools::RectangleTool(tools::kRectangle); }, Start::Noise, [filled] {
                shell::DrawState.filled = filled;
                shell::DrawState.fillPattern = graph::HatchFill;
                shell::DrawState.frontColour = 9;
            });
        ExpectEndedCleanly(r);
        EXPECT_TRUE(SamePicture(r.end, Expected(r, [filled] {
                      graph::SetColor(9);
                      graph::SetFillStyle(graph::HatchFill, 9);
                      if (filled) graph::Bar(60, 40, 200, 150);
                      graph::Rectangle(200, 150, 60, 40);
                  })));
    }
}

}  // namespace

namespace {

// ------------------------------------------------------------------ three points, pyramid, polygon

TEST(ToolsTriangle, TwoSidesAndTheRightButtonIgnoredWhileTheApexIsPlaced) {
    // The drag lays down a guide from (60, 150) to (200, 150). The right click at (130, 60) must
    // not end the tool, because the apex is still to be placed; the left click at (140, 50) places
    // it. The expected picture has two sides and no base, so the guide itself must have been
    // erased.
    const std::string script = MouseDrag(60, 150, 200, 150, 5) +
                               "move 130 60\nwait 5\nclick right\nwait 5\nmove 140 50\nwait 5\n"
                               "click left\nwait 5\nclick right\n";
    const ToolRun r = RunTool(true, script, [] { tools::ThreePointTool(tools::kTriangle); });
    ExpectEndedCleanly(r);
    EXPECT_TRUE(SamePicture(r.end, Expected(r, [] {
        graph::Line(60, 150, 140, 50);
        graph::Line(200, 150, 140, 50);
    })));
}

TEST(ToolsTriangle, KeyboardTriangle) {
    // Guide to (110, 106); apex 3 x Up (6) from there; Enter fixes it and starts a
    // new guide at the apex, which Enter ends at once (zero length, nothing).
    const std::string script = kKeyDrag + Keys("Up", 3) + "key Enter\nkey Enter\nkey Esc\n";
    const ToolRun r = RunTool(false, script, [] { tools::ThreePointTool(tools::kTriangle); });
    ExpectEndedCleanly(r);
    EXPECT_TRUE(SamePicture(r.end, Expected(r, [] {
        graph::Line(100, 100, 110, 100);
        graph::Line(110, 106, 110, 100);
    })));
}

// A click without a drag gives a guide of zero length, and the tool must not go on to ask for an
// apex. If it did, the right click would be ignored, as in the triangle test above, and the tool
// would not end.
TEST(ToolsTriangle, PressWithoutMovingPlacesNoApex) {
    const ToolRun r = RunTool(true, "move 80 80\nwait 5\nclick left\nwait 5\nmove 120 90\nwait 5\nclick right\n",
                              [] { tools::ThreePointTool(tools::kTriangle); });
    ExpectEndedCleanly(r);
    EXPECT_EQ(r.end, r.start);
}

// The third point (120, 100) has the same y as the guide, so the kBline curve falls together with
// the line from (50, 100) to (250, 100). For kSpline the expected picture comes from BezierCurve
// itself, so that case checks the points handed over and the cleaning up, not the curve's own
// shape.
TEST(ToolsBline, ThirdPointOnTheGuideGivesTheStraightLine) {
    for (int16_t kind : {tools::kBline, tools::kSpline}) {
        const std::string script = MouseDrag(50, 100, 250, 100, 5) + "move 120 100\nwait 5\nclick left\nwait 5\nclick right\n";
        const ToolRun r = RunTool(true, script, [kind] { tools::ThreePointTool(kind); });
        ExpectEndedCleanly(r);
        EXPECT_TRUE(SamePicture(r.end, Expected(r, [kind] {
            if (kind == tools::kBline) graph::Line(50, 100, 250, 100);
            else tools::BezierCurve(50, 100, 250, 100, 120, 100);
        })));
    }
}

// The drag gives two opposite corners, (80, 160) and (240, 120). The other two are made by
// swapping their y values, (80, 120) and (240, 160), and all four are joined to the apex (160,
// 30).
TEST(ToolsPyramid, BaseAtOnceThenFourLinesToTheApex) {
    const std::string script = MouseDrag(80, 160, 240, 120, 5) + "move 160 30\nwait 5\nclick left\nwait 5\nclick right\n";
    const ToolRun r = RunTool(true, script, [] { tools::PyramidTool(); });
    ExpectEndedCleanly(r);
    EXPECT_TRUE(SamePicture(r.end, Expected(r, [] {
        graph::Rectangle(80, 160, 240, 120);
        graph::Line(80, 160, 160, 30);
        graph::Line(240, 120, 160, 30);
        graph::Line(80, 120, 160, 30);
        graph::Line(240, 160, 160, 30);
    })));
}

TEST(ToolsPolygon, ThreeVerticesAreFilledEvenWhenFilledIsOff) {
    for (bool mouse : {true, false}) {
        // Keyboard: first edge to (110, 106), then 4 x Left (10) to (100, 106).
        const std::string script =
            mouse ? MouseDrag(60, 60, 200, 80, 5) + MouseDrag(200, 80, 120, 170, 5) + "click right\n"
                  : kKeyDrag + "key Enter\n" + Keys("Left", 4) + "key Enter\nkey Esc\n";
        const ToolRun r = RunTool(mouse, script, [] { tools::PolygonTool(); }, Start::Noise,
                                  [] { shell::DrawState.filled = false; });
        ExpectEndedCleanly(r);
        // The last corner appears twice, so FillPoly is passed four points for a polygon of three
        // corners. The repeated point adds no area. The keyboard corner (100, 106) comes from four
        // Lefts: 110 - (1 + 2 + 3 + 4) = 100.
        const std::vector<graph::PointType> v =
            mouse ? std::vector<graph::PointType>{{60, 60}, {200, 80}, {120, 170}, {120, 170}}
                  : std::vector<graph::PointType>{{100, 100}, {110, 106}, {100, 106}, {100, 106}};
        EXPECT_TRUE(SamePicture(r.end, Expected(r, [&v] {
            graph::Line(v[0].x, v[0].y, v[1].x, v[1].y);
            graph::Line(v[1].x, v[1].y, v[2].x, v[2].y);
            graph::Line(v[0].x, v[0].y, v[2].x, v[2].y);
            graph::FillPoly(4, v.data());
        }))) << (mouse ? "mouse" : "keyboard");
    }
}

// The pointer moves but no button goes down, so the right click must end the tool without a
// closing line or a fill.
TEST(ToolsPolygon, NoPressDrawsNothing) {
    const ToolRun r = RunTool(true, "move 50 50\nwait 5\nmove 90 90\nwait 5\nclick right\n",
                              [] { tools::PolygonTool(); });
    ExpectEndedCleanly(r);
    EXPECT_EQ(r.end, r.start);
}

TEST(ToolsPolygon, TheFullTableClosesThePolygonByItself) {
    // 199 edges zigzagging down the screen, and no right click: the last fix
    // closes the polygon; writing vertex 200 would be past the table.
    std::string script;
    // The start point and 199 edge ends make 200 vertices, indices 0 to 199. The ends alternate
    // between x = 300 and x = 20 while y sinks by integer division: 10 + 180 / 199 = 10, then 10 +
    // 360 / 199 = 11, and for the last edge 10 + 180 = 190. All of them stay on the screen.
    int x = 20, y = 10;
    for (int i = 0; i < 199; ++i) {
        const int nx = (i % 2 == 0) ? 300 : 20, ny = 10 + (i + 1) * 180 / 199;
        script += MouseDrag(x, y, nx, ny, 5);
        x = nx;
        y = ny;
    }
    const ToolRun r = RunTool(true, script, [] { tools::PolygonTool(); });
    ExpectEndedCleanly(r);  // ended without being told: the table was full
    // After the loop x and y hold the last release point, (300, 190), which must be in the table's
    // last slot.
    EXPECT_EQ(tools::Tools.polygonVertices[199].x, x);
    EXPECT_EQ(tools::Tools.polygonVertices[199].y, y);
    EXPECT_EQ(r.end[10 * W + 20], 15);
}

// ------------------------------------------------------------------ freehand, spray, brush, flood

TEST(ToolsFreehand, SegmentsFollowThePointerWhileTheButtonIsHeld) {
    // The waits let the tool see (80, 60) and (90, 100) as separate positions; if the first were
    // skipped, one straight segment would replace two. The move to (200, 150) comes after the
    // release and must draw nothing.
    const std::string script = "move 50 50\nwait 5\npress left\nwait 5\nmove 80 60\nwait 5\nmove 90 100\n"
                               "wait 5\nrelease left\nwait 5\nmove 200 150\nwait 5\nclick right\n";
    const ToolRun r = RunTool(true, script, [] { tools::FreehandTool(); });
    ExpectEndedCleanly(r);
    EXPECT_TRUE(SamePicture(r.end, Expected(r, [] {
        graph::Line(50, 50, 80, 60);
        graph::Line(80, 60, 90, 100);
    })));
}

TEST(ToolsSpray, HeldStillAddsNoDotsMovingAddsDabs) {
    // The button stays down for a long wait with no movement, so dabs set off by time instead of
    // by movement would show here.
    const ToolRun still = RunTool(true, "move 100 100\nwait 5\npress left\nwait 300\nrelease left\nwait 5\nclick right\n",
                                  [] { tools::SprayTool(); }, Start::Black);
    ExpectEndedCleanly(still);
    EXPECT_EQ(still.end, still.start);

    const ToolRun moved = RunTool(true, "move 100 100\nwait 5\npress left\nwait 5\nmove 150 120\nwait 5\nrelease left\nwait 5\nclick right\n",
                                  [] { tools::SprayTool(); }, Start::Black);
    ExpectEndedCleanly(moved);
    // One dab: an X of five dots whose centre lies 0..9 right of and below the pointer.
    int cx = -1, cy = -1;
    // The scan goes row by row for a dot with another dot ten rows below in the same column, which
    // is the left side of the X. With the centre at (153, 124) it first meets (148, 119), finds
    // (148, 129) set, and adds 5 to both coordinates. The test y + 10 < H keeps the lookup inside
    // the picture. The break leaves just the inner loop; the cx < 0 condition stops the outer one.
    for (int y = 0; y < H && cx < 0; ++y)
        for (int x = 0; x < W; ++x)
            if (moved.end[y * W + x] == 15 && y + 10 < H && moved.end[(y + 10) * W + x] == 15) {
                cx = x + 5;
                cy = y + 5;
                break;
            }
    // This has to be an ASSERT: with cx and cy still -1, the lookups below would use indices
    // before the start of the picture.
    ASSERT_GE(cx, 0);
    EXPECT_EQ(Changed(moved.start, moved.end), 5);
    EXPECT_GE(cx, 150); EXPECT_LE(cx, 159);
    EXPECT_GE(cy, 120); EXPECT_LE(cy, 129);
    for (auto [dx, dy] : {std::pair{0, 0}, {5, 5}, {5, -5}, {-5, 5}, {-5, -5}})
        EXPECT_EQ(moved.end[(cy + dy) * W + cx + dx], 15);
}

TEST(ToolsBrush, SquareSitsAboveLeftOfThePointerCircleAroundIt) {
    // The boxes have one corner on the pointer, (120, 110), and reach 10 left and 6 up to (110,
    // 104). The ellipses are centred on the pointer with 10 and 6 as radii. There is no stamp at
    // (100, 100), where the button went down, because the brush draws when the pointer moves.
    struct Case { int16_t shape; std::function<void()> draw; } cases[] = {
        {0, [] { graph::Rectangle(120, 110, 110, 104); }},
        {1, [] { graph::Ellipse(120, 110, 0, 360, 10, 6); }},
        {2, [] { graph::Bar(110, 104, 120, 110); }},
        {3, [] { graph::FillEllipse(120, 110, 10, 6); }}};
    for (const auto& c : cases) {
        const int16_t shape = c.shape;
        const ToolRun r = RunTool(true, "move 100 100\nwait 5\npress left\nwait 5\nmove 120 110\nwait 5\nrelease left\nwait 5\nclick right\n",
                                  [] { tools::BrushTool(); }, Start::Noise,
                                  [shape] { shell::DrawState.brushShape = shape; });
        ExpectEndedCleanly(r);
        EXPECT_TRUE(SamePicture(r.end, Expected(r, c.draw))) << "shape " << shape;
    }
}

TEST(ToolsBrush, ZeroAndNegativeSizesStayOnTheCanvas) {
    // The sizes are zero, negative, and both ends of the 16-bit range; -32768 has no positive
    // counterpart in 16 bits. The pointer stops at (3, 2), close to the corner, where a shape soon
    // reaches over the edge. Beyond a normal end, the test asks just that the pixel under the
    // pointer is painted.
    for (auto [w, h] : {std::pair<int16_t, int16_t>{0, 0}, {-10, -6}, {-32768, 32767}}) {
        const ToolRun r = RunTool(true, "move 5 5\nwait 5\npress left\nwait 5\nmove 3 2\nwait 5\nrelease left\nwait 5\nclick right\n",
                                  [] { tools::BrushTool(); }, Start::Black, [w, h] {
                                      shell::DrawState.brushShape = 3;
                                      shell::DrawState.brushWidth = w;
                                      shell::DrawState.brushHeight = h;
                                  });
        ExpectEndedCleanly(r);
        EXPECT_EQ(r.end[2 * W + 3], 15) << w << "x" << h;
    }
}

// A closed box with an optional gap, and a second box touching it at a corner.
void Boxes(bool gap) {
    graph::SetColor(1);
    graph::SetWriteMode(graph::CopyPut);
    graph::Rectangle(40, 40, 140, 120);
    graph::Rectangle(141, 121, 200, 180);  // touches only at the corner (140, 120) - (141, 121)
    // One missing pixel in the top edge is enough to join the inside of the first box to the
    // outside.
    if (gap) graph::PutPixel(90, 40, 0);
}

TEST(ToolsFlood, StopsAtOutlinesLeaksThroughAGapNotThroughCorners) {
    for (bool gap : {false, true}) {
        for (bool mouse : {true, false}) {
            const std::string script = mouse ? "move 100 100\nwait 5\nclick left\nwait 20\nclick right\n"
                                             : "key Enter\nwait 20\nkey Esc\n";
            // Both kinds of run seed the fill at (100, 100), inside the first box. The points (10,
            // 10) and (319, 199) lie outside it and can be reached only through the gap, while
            // (170, 150) lies in the second box, which is closed in either case.
            const ToolRun r = RunTool(mouse, script, [] { tools::FloodTool(); }, Start::Black,
                                      [gap] { Boxes(gap); });
            ExpectEndedCleanly(r);
            EXPECT_EQ(r.end[100 * W + 100], 15);
            EXPECT_EQ(r.end[41 * W + 41], 15);
            EXPECT_EQ(r.end[40 * W + 40], 1);       // the outline stays
            EXPECT_EQ(r.end[150 * W + 170], 0);     // the corner-touching box is not reached
            EXPECT_EQ(r.end[10 * W + 10], gap ? 15 : 0);
            EXPECT_EQ(r.end[199 * W + 319], gap ? 15 : 0);
        }
    }
}

TEST(ToolsFlood, EmptyCanvasFromEitherEdgeColumn) {
    for (int x : {0, 319}) {
        const ToolRun r = RunTool(true, "move " + std::to_string(x) + " 100\nwait 5\nclick left\nwait 20\nclick right\n",
                                  [] { tools::FloodTool(); }, Start::Black);
        ExpectEndedCleanly(r);
        // ASSERT stops at the first wrong pixel; EXPECT could report up to 64000 failures for one
        // faulty fill.
        for (int i = 0; i < W * H; ++i) ASSERT_EQ(r.end[i], 15) << "seed x " << x << " pixel " << i;
    }
}

// ------------------------------------------------------------------ circles, ellipses, arcs

TEST(ToolsCircle, DragCommitsTheLibraryEllipseWithTheAspectRadius) {
    const ToolRun r = RunTool(true, MouseDrag(160, 100, 190, 100, 5) + "click right\n",
                              [] { tools::CircleTool(tools::kEllipse); });
    ExpectEndedCleanly(r);
    uint16_t xa = 0, ya = 0;
    graph::GetAspectRatio(xa, ya);
    // The drag is level and 30 pixels long, so the horizontal radius is 30 and the vertical one is
    // scaled by the aspect ratio and rounded. With xa : ya at 5 : 6, for example, it would be 25.
    // Writing 30.0 makes the calculation run in floating point, so the quotient is not cut off
    // before rounding.
    const int16_t ry = machine::Wrap16(std::lround(30.0 * xa / ya));
    EXPECT_EQ(tools::Tools.radiusX, 30);
    EXPECT_EQ(tools::Tools.radiusY, ry);
    EXPECT_TRUE(SamePicture(r.end, Expected(r, [ry] { graph::Ellipse(160, 100, 0, 360, 30, uint16_t(ry)); })));
}

TEST(ToolsEllipse, RadiiAreTheDistancesOfTheReleasePoint) {
    for (bool mouse : {true, false}) {
        const ToolRun r = RunTool(mouse, mouse ? MouseDrag(150, 90, 100, 130, 5) + "click right\n" : kKeyDrag + "key Esc\n",
                                  [] { tools::EllipseTool(tools::kEllipse); });
        ExpectEndedCleanly(r);
        // The radii are distances without sign: the mouse drag goes 50 to the left and 40 down,
        // from (150, 90) to (100, 130), and gives 50 and 40. The key drag gives 10 and 6.
        EXPECT_TRUE(SamePicture(r.end, Expected(r, [mouse] {
            if (mouse) graph::Ellipse(150, 90, 0, 360, 50, 40);
            else graph::Ellipse(100, 100, 0, 360, 10, 6);
        })));
    }
}

TEST(ToolsArc, ZeroAndZeroDrawNothingZeroTo360IsTheFullArc) {
    // The drag fixes the centre (160, 100) and the radius 40. Two typed numbers follow, the start
    // and the end angle, each closed with Enter. Comparing the whole picture also shows that the
    // input boxes have gone again.
    const std::string drag = MouseDrag(160, 100, 200, 100, 5);
    const ToolRun none = RunTool(true, drag + "wait 50\ntype \"0\"\nkey Enter\nwait 50\ntype \"0\"\nkey Enter\nwait 50\nclick right\n",
                                 [] { tools::ArcTool(); });
    ExpectEndedCleanly(none);
    EXPECT_TRUE(SamePicture(none.end, none.start));
    const ToolRun full = RunTool(true, drag + "wait 50\ntype \"0\"\nkey Enter\nwait 50\ntype \"360\"\nkey Enter\nwait 50\nclick right\n",
                                 [] { tools::ArcTool(); });
    ExpectEndedCleanly(full);
    EXPECT_TRUE(SamePicture(full.end, Expected(full, [] { graph::Arc(160, 100, 0, 360, 40); })));
}

// ------------------------------------------------------------------ arrows

TEST(ToolsArrow, StraightUpIsDrawnUnturned) {
    const ToolRun r = RunTool(true, MouseDrag(100, 150, 100, 50, 5) + "click right\n",
                              [] { tools::LineTool(tools::kArrow); });
    ExpectEndedCleanly(r);
    // These corners are written out as numbers, so this test checks the outline itself and not
    // just how it is used. The tip at y = 35 lies 15 pixels beyond the release point at y = 50.
    const graph::PointType p[8] = {{98, 150}, {103, 150}, {103, 50}, {108, 50},
                                   {101, 35}, {94, 50},   {99, 50},  {99, 150}};
    EXPECT_TRUE(SamePicture(r.end, Expected(r, [&p] {
        graph::Line(100, 150, 100, 50);
        graph::FillPoly(8, p);
        graph::DrawPoly(8, p);
    })));
}

}  // namespace

namespace {

TEST(ToolsLine, EscDuringAKeyboardDragCommitsAndEnds) {
    // ArrowShape waits for the buttons' release, which clears a keyboard button
    // state: the Esc that ended the drag does not end the tool, a second one does.
    const ToolRun r = RunTool(false, "key Enter\n" + Keys("Left", 5) + Keys("Up", 2) + "key Esc\nwait 20\nkey Esc\n",
                              [] { tools::LineTool(tools::kWideLine); }, Start::Noise,
                              [] { shell::DrawState.arrowWidth = 1; });
    ExpectEndedCleanly(r);
    tools::Point16 o[8];
    tools::ArrowOutline(100, 100, 85, 97, tools::kWideLine, o);
    graph::PointType p[8];
    for (int i = 0; i < 8; ++i) p[i] = graph::PointType{o[i].x, o[i].y};
    EXPECT_TRUE(SamePicture(r.end, Expected(r, [&p] {
        graph::Line(100, 100, 85, 97);
        graph::FillPoly(8, p);
        graph::DrawPoly(8, p);
    })));
}

// ------------------------------------------------------------------ text

// A text of exactly `target` pixels in the text tool's settings (font 1, scale 1).
std::string TextOfWidth(int target) {
    graph::SetTextStyle(graph::TriplexFont, graph::HorizDir, graph::UserCharSize);
    graph::SetUserCharSize(1, 1, 1, 1);
    const std::string chars = "ilI1.:jtfrxaWMm";
    // prev[s] holds the width reached before the last character was added to get width s, with -2
    // for a width not reached and -1 for the empty start; used[s] holds that character. Widths are
    // tried in rising order, so prev[s] is settled before s is built upon.
    std::vector<int> prev(target + 1, -2);
    std::vector<char> used(target + 1, 0);
    prev[0] = -1;
    for (int s = 0; s <= target; ++s) {
        if (prev[s] == -2) continue;
        for (char c : chars) {
            const int w = graph::TextWidth(std::string(1, c));
            if (w > 0 && s + w <= target && prev[s + w] == -2) {
                prev[s + w] = s;
                used[s + w] = c;
            }
        }
    }
    std::string text;
    // Walks back from the target through prev. If i were 5 wide and W 8, a target of 13 would give
    // W, then i, then stop at 0, for the text "Wi". If the target cannot be reached, the text
    // stays empty and the caller's check of the measured width fails.
    for (int s = target; s > 0 && prev[s] >= 0; s = prev[s]) text.push_back(used[s]);
    graph::SetTextStyle(graph::SmallFont, graph::HorizDir, 0);
    return text;
}

TEST(ToolsText, A318PixelTextIsTakenA319PixelTextRefused) {
    for (int width : {318, 319}) {
        int measured = 0;
        // 319: Enter takes the text, the second closes the message. 318: the
        // preview shows and the right button ends the tool at once.
        const std::string script = width == 319 ? "wait 50\nkey Enter\nwait 50\nkey Enter\n"
                                                : "wait 50\nkey Enter\nwait 50\nclick right\n";
        const ToolRun r = RunTool(true, script,
                                  [] { tools::TextTool(); }, Start::Noise, [&] {
                                      // The text is put in place before the tool starts, so the
                                      // script's first Enter can accept it as it stands. It is
                                      // then measured as a whole in the tool's font, and the
                                      // defaults are restored so that the tool does not start with
                                      // the test's settings.
                                      tools::Tools.textToolText = TextOfWidth(width);
                                      graph::SetTextStyle(graph::TriplexFont, 0, 0);
                                      graph::SetUserCharSize(1, 1, 1, 1);
                                      measured = graph::TextWidth(tools::Tools.textToolText);
                                      tools::RestoreTextDefaults();
                                  });
        // Guards the test itself: the width limit is tested only if the text really has the
        // intended width.
        ASSERT_EQ(measured, width);
        ExpectEndedCleanly(r);
        EXPECT_EQ(r.Has("message \"Please reduce text length.\""), width == 319) << width;
        EXPECT_TRUE(SamePicture(r.end, r.start)) << width;
        graph::TextSettingsType t;
        graph::GetTextSettings(t);
        EXPECT_EQ(t.font, graph::SmallFont);  // the toolkit's text settings are back
        EXPECT_EQ(t.direction, graph::HorizDir);
    }
}

TEST(ToolsText, ClicksStampTheTextAndThePreviewGoes) {
    for (bool mouse : {true, false}) {
        const std::string script =
            mouse ? "wait 50\ntype \"Hi\"\nkey Enter\nwait 50\nmove 100 80\nwait 5\nclick left\nwait 5\nmove 200 20\nwait 5\nclick right\n"
                  : "wait 50\ntype \"Hi\"\nkey Enter\nwait 50\n" + Keys("Up", 10) + "key Enter\nwait 20\n" + Keys("Right", 3) + "key Esc\n";
        // The steps after the stamp, a move to (200, 20) or three Rights, take the preview to
        // another place before the tool ends. A single "Hi" at the stamped place is expected, so
        // the preview must be erased where it stopped.
        const ToolRun r = RunTool(mouse, script, [] { tools::TextTool(); });
        ExpectEndedCleanly(r);
        EXPECT_EQ(tools::Tools.textToolText, "Hi");
        // Keyboard: the preview jumps from its start corner to the pointer at
        // (100, 100), then 10 x Up moves it 55 pixels.
        const int16_t x = 100, y = mouse ? 80 : machine::Wrap16(100 - Steps(10));
        EXPECT_TRUE(SamePicture(r.end, Expected(r, [&] {
            graph::SetTextJustify(graph::LeftText, graph::TopText);
            graph::SetTextStyle(graph::TriplexFont, graph::HorizDir, graph::UserCharSize);
            graph::SetUserCharSize(1, 1, 1, 1);
            graph::OutTextXY(x, y, "Hi");
        }))) << (mouse ? "mouse" : "keyboard");
    }
}

TEST(ToolsText, RefusedReserveLeavesTheCanvasAlone) {
    const ToolRun r = RunTool(true, "wait 50\ntype \"Hi\"\nkey Enter\nwait 50\nkey n\nwait 50\nclick right\n",
                              [] { tools::TextTool(); }, Start::Noise, [] {
                                  while (machine::MemAvail() > 4100) {
                                      // Uses up the heap until about 4000 bytes remain: with 10000
                                      // free in one block it takes 6000. If the heap is split up,
                                      // it takes the largest block each time, and the limit of 64
                                      // stops the loop when only scraps are left.
                                      const uint32_t take = std::min(machine::MaxAvail(), machine::MemAvail() - 4000);
                                      if (take < 64) break;
                                      machine::GetMem(take);
                                  }
                              });
    ExpectEndedCleanly(r);
    EXPECT_TRUE(r.Has("question \"Out of memory. Abort program ?\""));
    EXPECT_TRUE(r.Has("answer no"));
    // The tool drew no text, and the question, asked while the tool's own
    // font is set, came in the toolkit's small font and went without a trace.
    for (const auto& e : r.trace) {
        // Finds a line that begins with "text " and shows "Hi" in font 1, direction 0 and colour
        // 15, wherever it was drawn. The coordinates are left out so that a preview at any
        // position counts.
        const bool triplexHi = e.rfind("text ", 0) == 0 && e.find(" 1 0 15 \"Hi\"") != std::string::npos;
        EXPECT_FALSE(triplexHi) << e;
    }
    EXPECT_TRUE(r.Has("text 83 122 2 0 15 \"Out of memory. Abort program ?\""));
    EXPECT_TRUE(SamePicture(r.end, r.start));
}

// Wherever the preview passes it leaves the picture as it was: the area kept
// under it covers every pixel of the text, descenders of tall scales and the
// side of vertical text included.
TEST(ToolsText, ThePreviewLeavesNothingWhereItPassed) {
    struct Case {
        int16_t font, scaleX, scaleY, vertical;
        const char* text;
    };
    const Case cases[] = {
        {graph::SmallFont, 1, 2, 0, "gjy_"},       {graph::SmallFont, 1, 5, 0, "gjy_"},
        {graph::SmallFont, 1, 3, 1, "gjy_"},       {graph::SmallFont, 2, 4, 1, "Qgjpqy_"},
        {graph::TriplexFont, 1, 2, 0, "gjy_|"},    {graph::SansSerifFont, 2, 3, 0, "Ag_j"},
        {graph::GothicFont, 1, 1, 1, "gjy"},       {graph::TriplexFont, 1, 1, 0, "gjy_"},
        {graph::SmallFont, 1, 4, 1, "gjy_"},       {graph::SmallFont, 3, 3, 1, "gjy_"},
        {graph::TriplexFont, 1, 3, 1, "gjy_"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " font " + std::to_string(c.font) + " scale " + std::to_string(c.scaleX) +
                     "x" + std::to_string(c.scaleY) + (c.vertical ? " vertical" : ""));
        std::string script = std::string("wait 50\ntype \"") + c.text + "\"\nkey Enter\nwait 50\nmove 1 1\nwait 5\n";
        // Twelve short steps lead from (1, 1) to (200, 120), the first to (17, 10), so the old and
        // the new place of the preview can overlap. The two long moves afterwards test places far
        // apart, the last one near the right edge. No left click follows, so no text may remain.
        for (int i = 1; i <= 12; ++i)
            script += "move " + std::to_string(1 + i * 199 / 12) + " " + std::to_string(1 + i * 119 / 12) + "\nwait 5\n";
        script += "move 60 150\nwait 5\nmove 300 10\nwait 5\nclick right\n";
        const ToolRun r = RunTool(true, script, [] { tools::TextTool(); }, Start::Noise, [&] {
            tools::Tools.textToolText.clear();
            shell::DrawState.textFont = c.font;
            shell::DrawState.textScaleX = c.scaleX;
            shell::DrawState.textScaleY = c.scaleY;
            shell::DrawState.textVertical = c.vertical;
        });
        ExpectEndedCleanly(r);
        // Had the tool refused the text, no preview would have appeared and the picture comparison
        // would pass without testing anything. The minimum trace length below guards against the
        // same thing.
        EXPECT_FALSE(r.Has("message \"Please reduce text height.\"")) << "the case must run";
        EXPECT_GT(r.trace.size(), 20u);
        EXPECT_TRUE(SamePicture(r.end, r.start));
    }
}

// ------------------------------------------------------------------ dupArea, duppOint

// The start picture with the w x h block at (sx, sy) copied to (dx, dy).
Bytes WithCopy(const Bytes& start, int sx, int sy, int w, int h, int dx, int dy) {
    // Pixels are read from start and written to out, so a copy that overlaps its source does not
    // pick up pixels it has just written. Parts beyond the right or bottom edge are dropped; the
    // source block must lie wholly inside the picture.
    Bytes out = start;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (dx + x < W && dy + y < H) out[(dy + y) * W + dx + x] = start[(sy + y) * W + sx + x];
    return out;
}

TEST(ToolsDupArea, ClicksStampCopiesAndTheFloatingPieceGoes) {
    const ToolRun m = RunTool(true, MouseDrag(80, 70, 50, 50, 5) + "wait 50\nmove 200 120\nwait 5\nclick left\nwait 5\n"
                                    "move 300 190\nwait 5\nclick left\nwait 5\nmove 10 150\nwait 5\nclick right\n",
                              [] { tools::DupAreaTool(); });
    ExpectEndedCleanly(m);
    // Both corners belong to the block: 80 - 50 + 1 = 31 columns and 70 - 50 + 1 = 21 rows, with
    // (50, 50) as top left although the drag began at the other corner. At (300, 190) only 20
    // columns and 10 rows fit on the screen.
    EXPECT_TRUE(SamePicture(m.end, WithCopy(WithCopy(m.start, 50, 50, 31, 21, 200, 120), 50, 50, 31, 21, 300, 190)));

    const ToolRun k = RunTool(false, kKeyDrag + Keys("Right", 4) + "key Enter\nwait 20\n" + Keys("Down", 2) + "key Esc\n",
                              [] { tools::DupAreaTool(); });
    ExpectEndedCleanly(k);
    // The piece starts at the block's own corner (100, 100), not at the release point (110, 106),
    // so four Rights bring it to (110, 100). There it overlaps the source in column 110. The two
    // Downs before Esc move the floating piece away from its stamp, and it must then vanish.
    EXPECT_TRUE(SamePicture(k.end, WithCopy(k.start, 100, 100, 11, 7, 110, 100)));
}

TEST(ToolsDupPoint, EachClickTakesTheColourUnderThePointer) {
    for (bool mouse : {true, false}) {
        const ToolRun r = RunTool(mouse, mouse ? "move 37 141\nwait 5\nclick left\nwait 5\nclick right\n"
                                               : "key Enter\nwait 20\nkey Esc\n",
                                  [] { tools::DupPointTool(); });
        ExpectEndedCleanly(r);
        const int at = mouse ? 141 * W + 37 : 100 * W + 100;
        // The front colour starts at 15, which the noise does not contain, so a match shows that
        // the tool really took over the colour. The tool must leave the picture itself unchanged.
        EXPECT_EQ(shell::DrawState.frontColour, r.start[at]);
        EXPECT_EQ(r.end, r.start);
    }
}

}  // namespace
