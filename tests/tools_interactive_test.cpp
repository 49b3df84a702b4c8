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
#include <sstream>
#include <string>
#include <vector>

#include "canvas/canvas.h"
#include "canvas/palette.h"
#include "devices/input.h"
#include "devices/mouse.h"
#include "devices/pointer.h"
#include "edit/undo_snapshot.h"
#include "platform/backend/headless/headless.h"
#include "platform/graph/graph.h"
#include "platform/machine/host.h"
#include "platform/machine/machine.h"
#include "shell/colour_picker.h"
#include "shell/draw_state.h"
#include "tools/tool_frame.h"
#include "tools/tools.h"
#include "ui/area_stack.h"
#include "ui/toolkit_graphics.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
constexpr int W = 320, H = 200;

uint8_t* Vram() { return machine::Segment(machine::kVideoSegment); }
Bytes Screen() { return Bytes(Vram(), Vram() + W * H); }

enum class Start { Black, Noise };

// Start-up as far as the tools need it: graphics, toolkit, settings, pointer,
// undo buffer; then the picture.
void StartTools(Start start) {
    devices::InitMouseLayer();
    devices::InitInput();
    devices::InitPointer();
    ui::InitToolkit();
    edit::InitUndoBuffer();
    tools::InitToolPoints();
    graph::InitGraphLibrary();
    devices::HalveX = true;
    graph::InstallUserDriver("VGA256", [] { return int16_t(1); });
    int16_t driver = graph::Detect, mode = 0;
    graph::InitGraph(driver, mode, "");
    machine::Registers r;
    r.ax = 0x0013;
    machine::Intr(0x10, r);
    ui::GM_init();
    graph::SetTextStyle(graph::SmallFont, graph::HorizDir, 0);
    ui::SetLineHeight();
    ui::GM_initAreas();
    devices::AfterPollHook = shell::SpaceBarHook;
    canvas::InitCanvas();
    canvas::SetUpCanvasSegment();
    canvas::InitPalettes();
    canvas::AllocatePalettes();
    shell::InitDrawState();
    tools::InitTools();
    edit::AllocUndoBuffer();
    devices::StartPointer();
    devices::ShowPointer();
    devices::SetPointerRange();
    devices::HidePointer();
    uint8_t* v = Vram();
    for (uint32_t i = 0; i < W * H; ++i)
        v[i] = start == Start::Black ? 0 : uint8_t(((i * 2654435761u) >> 13) | 0x10);
    // Drawing colours the picture does not hold, so every change shows.
    shell::DrawState.frontColour = 15;
    devices::ShowPointer();
}

struct ToolRun {
    headless::Outcome outcome;
    std::vector<std::string> trace;
    Bytes start, end;
    bool mouse = true;
    int16_t pointerX = 0, pointerY = 0;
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
    ToolRun run;
    run.mouse = mouse;
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    for (auto& c : name)
        if (c == '/') c = '_';
    const fs::path dir =
        fs::temp_directory_path() / ("chromapad-tools-" + std::to_string(::getpid())) / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string text =
        std::string(mouse ? "mouse on\n" : "mouse off\n") + "trace t.txt\nwait 100\n" + script;
    run.outcome = headless::RunScript(
        text,
        [&] {
            StartTools(start);
            if (setup) setup();
            if (!mouse) {
                devices::MovePointer(kx, ky);
                devices::PointerX = kx;
                devices::PointerY = ky;
            }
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
    std::ifstream in(dir / "t.txt");
    std::string line;
    while (std::getline(in, line)) {
        const size_t sp = line.find(' ');
        run.trace.push_back(sp == std::string::npos ? line : line.substr(sp + 1));
    }
    fs::remove_all(dir);
    return run;
}

// The run's start picture with `draw` done by the library in copy mode and
// the start-up drawing settings.
Bytes Expected(const ToolRun& run, const std::function<void()>& draw) {
    std::memcpy(Vram(), run.start.data(), W * H);
    graph::SetViewPort(0, 0, 319, 199, true);
    graph::SetWriteMode(graph::CopyPut);
    graph::SetColor(15);
    graph::SetLineStyle(graph::SolidLn, 0xFFFF, graph::NormWidth);
    graph::SetFillStyle(graph::SolidFill, 15);
    draw();
    return Screen();
}

int Changed(const Bytes& a, const Bytes& b) {
    int n = 0;
    for (size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
    return n;
}

// Equal pictures, or where they differ.
::testing::AssertionResult SamePicture(const Bytes& actual, const Bytes& expected) {
    std::ostringstream where;
    int n = 0;
    for (size_t i = 0; i < actual.size(); ++i)
        if (actual[i] != expected[i]) {
            if (n < 8)
                where << " (" << i % W << "," << i / W << "): " << int(actual[i]) << " not "
                      << int(expected[i]) << ";";
            ++n;
        }
    if (n == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << n << " pixels differ:" << where.str();
}

// Pixels moved by n presses of the same arrow key: 1 + 2 + ... + n.
int Steps(int n) { return n * (n + 1) / 2; }

std::string Keys(const std::string& key, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "key " + key + "\n";
    return s;
}

std::string MouseDrag(int x1, int y1, int x2, int y2) {
    std::ostringstream s;
    s << "move " << x1 << " " << y1 << "\nwait 5\npress left\nwait 5\nmove " << (x1 + x2) / 2 << " "
      << (y1 + y2) / 2 << "\nwait 5\nmove " << x2 << " " << y2 << "\nwait 5\nrelease left\nwait 5\n";
    return s.str();
}

// From the keyboard pointer at (100, 100): Enter, 4 x Right (10), 3 x Down (6), Enter.
const std::string kKeyDrag = "key Enter\n" + Keys("Right", 4) + Keys("Down", 3) + "key Enter\n";
constexpr int16_t kKeyEndX = 110, kKeyEndY = 106;

void ExpectEndedCleanly(const ToolRun& r) {
    EXPECT_EQ(r.outcome.status, 0) << r.outcome.error;
}

// ------------------------------------------------------------------ Line, Rectangle

TEST(ToolsLine, MouseDragCommitsTheLineAndNothingElse) {
    const ToolRun r = RunTool(true, MouseDrag(100, 100, 150, 120) + "click right\n",
                              [] { tools::LineTool(tools::kLine); });
    ExpectEndedCleanly(r);
    EXPECT_TRUE(SamePicture(r.end, Expected(r, [] { graph::Line(100, 100, 150, 120); })));
}

TEST(ToolsLine, KeyboardDragCommitsTheLine) {
    const ToolRun r = RunTool(false, kKeyDrag + "key Esc\n", [] { tools::LineTool(tools::kLine); });
    ExpectEndedCleanly(r);
    EXPECT_TRUE(SamePicture(r.end, Expected(r, [] { graph::Line(100, 100, kKeyEndX, kKeyEndY); })));
}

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

TEST(ToolsRectangle, OutlineOrFilledBarWithOutline) {
    for (bool filled : {false, true}) {
        const ToolRun r = RunTool(
            true, MouseDrag(200, 150, 60, 40) + "click right\n",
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
