// The demo: colour-cycled lines, rectangles, circles and curves in the rainbow
// palette, filled shapes in random patterns and stroked text, frame after
// frame, each followed by a pause that a key can end.
#include "show/demo.h"

#include <cstring>
#include <string>

#include "canvas/canvas.h"
#include "canvas/palette.h"
#include "devices/input.h"
#include "devices/pointer.h"
#include "edit/area_transforms.h"
#include "edit/clipboard.h"
#include "edit/screen_commands.h"
#include "edit/undo_buffer.h"
#include "pcx/load_save.h"
#include "platform/graph/graph.h"
#include "platform/machine/machine.h"
#include "platform/machine/wrap16.h"
#include "shell/draw_state.h"
#include "show/cartoon.h"
#include "tools/tools.h"

namespace show {

namespace {

constexpr char kEscape = 27;
constexpr char kEnter = 13;
constexpr char kSpace = ' ';
constexpr size_t kCaptionLength = 50;

// A key is waiting: in the keyboard, handed back by a poll, or read by the
// poll of a command the demo called (its wait for the buttons) and left there.
bool KeyWaiting() { return devices::keyEvent.pressed || devices::KeyWaiting(); }

// One keystroke, waited for: an extended key (0 and its scan code) counts as
// one key and answers 0, so its scan code is never taken for a key of its own.
char ReadOneKey() {
    if (devices::keyEvent.pressed) {
        devices::keyEvent.pressed = false;
        return devices::keyEvent.direction == devices::kDirEsc ? kEscape : char(devices::keyEvent.ch);
    }
    const char key = char(devices::NextKeyByte());
    if (key == 0) devices::NextKeyByte();
    return key;
}

void ClearCanvasBytes() { std::memset(canvas::Canvas(), 0, canvas::kCanvasBytes); }

// The two pauses of the frames: cycling the rainbow, or a plain wait.
bool Cycle() { return DemoPause(1, 254, 20); }
bool Wait() { return DemoPause(0, 0, 0); }

// ---- the frames; each returns false when its pause says stop

// Each pass begins in the rainbow as built (cycling leaves it rotated) with
// the cartoon, played once. The show ends in the working palette, whose top
// entries may be black (the VGA default's are): the rainbow goes back, so the
// captions in colour 255 can be read.
bool CartoonFrame() {
    shell::ShowPalette(*canvas::DemoPalette);
    SlideShow();
    shell::ShowPalette(*canvas::DemoPalette);
    return true;
}

bool LinesFrame() {
    DemoCaption("cycle LINEs in 256 colors.  [SPACE BAR] or [Enter]");
    for (int16_t i = 0; i <= 255; ++i) {
        graph::SetColor(uint16_t(i));
        graph::Line(160, 50, machine::Wrap16(i + 32), 100);
        graph::Line(160, 150, machine::Wrap16(i + 32), 100);
    }
    return Cycle();
}

bool RectanglesFrame() {
    DemoCaption("cycle RECTANGLEs in 256 colors. [SPACE BAR] or [Enter]");
    for (int16_t i = 0; i <= 159; ++i) {
        graph::SetColor(uint16_t(i));
        graph::Rectangle(machine::Wrap16(160 - i), machine::Wrap16(100 - i / 2), machine::Wrap16(160 + i), machine::Wrap16(100 + i / 2));
    }
    return Cycle();
}

bool CirclesFrame() {
    DemoCaption("cycle CIRCLEs in 256 colors. [SPACE BAR] or [Enter]");
    for (int16_t i = 49; i >= 0; --i) {
        graph::SetColor(uint16_t(2 * i));
        graph::Circle(machine::Wrap16(160 + 2 * i), 100, uint16_t(99 - 2 * i));
    }
    for (int16_t i = 49; i >= 0; --i) {
        graph::SetColor(uint16_t(2 * i + 100));
        graph::Circle(machine::Wrap16(160 - 2 * i), 100, uint16_t(99 - 2 * i));
    }
    return Cycle();
}

bool BezierFrame() {
    DemoCaption("cycle BEZIER curves.  [SPACE BAR] or [Enter]");
    for (int16_t i = 0; i <= 50; ++i) {
        graph::SetColor(uint16_t(2 * i));
        tools::BezierCurve(319, 0, machine::Wrap16(4 * i), machine::Wrap16(4 * i), 0, 199);
    }
    for (int16_t i = 0; i <= 50; ++i) {
        graph::SetColor(uint16_t(2 * i + 100));
        tools::BezierCurve(0, 0, machine::Wrap16(319 - 4 * i), machine::Wrap16(4 * i), 319, 199);
    }
    return Cycle();
}

bool PolygonsFrame() {
    DemoCaption("draw Filled POLYGONS in 256 colors");
    tools::Point16* vertices = tools::Tools.polygonVertices;
    for (int q = 0; q <= 255; ++q) {
        graph::SetFillStyle(machine::Random(11), uint16_t(q));
        graph::SetColor(machine::Random(255));
        const int16_t cx = machine::Wrap16(machine::Random(299));
        const int16_t cy = machine::Wrap16(machine::Random(179));
        graph::PointType points[6];
        for (int p = 0; p <= 5; ++p) {
            // x drawn before y, so the shapes repeat from run to run
            vertices[p].x = machine::Wrap16(cx + machine::Random(40));
            vertices[p].y = machine::Wrap16(cy + 15 + machine::Random(40));
            points[p] = {vertices[p].x, vertices[p].y};
        }
        graph::FillPoly(6, points);
    }
    return Cycle();
}

bool RectangleGridFrame() {
    DemoCaption("draw Filled RECTANGLES in 256 colors");
    for (int q = 0; q <= 255; ++q) {
        const int16_t a = machine::Wrap16(q / 16), b = machine::Wrap16(q % 16);
        graph::SetFillStyle(machine::Random(11), uint16_t(q));
        graph::SetColor(machine::Random(255));
        const int16_t x1 = machine::Wrap16(20 * a + 2), y1 = machine::Wrap16(10 * b + 17);
        const int16_t x2 = machine::Wrap16(20 * a + 18), y2 = machine::Wrap16(10 * b + 23);
        graph::Bar(x1, y1, x2, y2);
        graph::Rectangle(x1, y1, x2, y2);
    }
    return Cycle();
}

bool EllipseGridFrame() {
    DemoCaption("draw Filled ELLIPSEs in 256 colors");
    for (int q = 0; q <= 255; ++q) {
        const int16_t a = machine::Wrap16(q / 16), b = machine::Wrap16(q % 16);
        graph::SetFillStyle(machine::Random(11), uint16_t(q));
        graph::SetColor(machine::Random(255));
        graph::FillEllipse(machine::Wrap16(20 * a + 2), machine::Wrap16(10 * b + 32), 12, 6);
        graph::Ellipse(machine::Wrap16(20 * a + 2), machine::Wrap16(10 * b + 32), 0, 360, 12, 6);
    }
    return Cycle();
}

bool FontsFrame() {
    DemoCaption("draw TEXT in different fonts and sizes.");
    struct Block {
        int16_t font;
        const char* word;
        int16_t colourFactor, yOffset;
    };
    static const Block kBlocks[] = {{graph::GothicFont, "Gothic", 10, 15},
                                    {graph::SansSerifFont, "SansSerif", 12, 60},
                                    {graph::TriplexFont, "Triplex", 13, 100},
                                    {graph::SmallFont, "Small", 14, 140}};
    for (const Block& block : kBlocks) {
        graph::SetTextStyle(block.font, graph::HorizDir, 0);
        for (int16_t p = 0; p <= 5; ++p) {
            graph::SetColor(uint16_t(p * block.colourFactor));
            graph::OutTextXY(machine::Wrap16(30 * p), machine::Wrap16(5 * p + block.yOffset), block.word);
        }
    }
    graph::SetTextStyle(graph::SmallFont, graph::HorizDir, 0);
    return Cycle();
}

bool ScaledTextFrame() {
    DemoCaption("draw scaled TEXT vertically and horizontally.");
    graph::SetTextStyle(graph::TriplexFont, graph::VertDir, 0);
    for (int16_t p = 1; p <= 5; ++p) {
        graph::SetColor(uint16_t(30 * p + 10));
        graph::SetUserCharSize(uint16_t(p), 1, uint16_t(p), 1);
        graph::SetTextStyle(graph::TriplexFont, graph::VertDir, 0);
        graph::OutTextXY(machine::Wrap16(30 * p), machine::Wrap16(7 * p + 10), "A");
        graph::SetColor(uint16_t(40 * p + 10));
        graph::SetTextStyle(graph::TriplexFont, graph::HorizDir, 0);
        graph::OutTextXY(machine::Wrap16(20 * p), machine::Wrap16(8 * p + 10), "A");
    }
    graph::SetTextStyle(graph::SmallFont, graph::HorizDir, 0);
    graph::SetUserCharSize(1, 1, 1, 1);
    return Cycle();
}

// The demo's picture, kept in the undo buffer for the frames after it.
bool PictureFrame() {
    {
        const devices::PointerHidden hidden;  // shown as often as hidden, whatever the passes
        pcx::LoadPicture("author.pcx", canvas::ScratchPalette, 1);
        edit::TakeUndoSnapshot();
    }
    return Wait();
}

// Shrink and scale begin as every command does, with a poll that would take a
// waiting key for itself: the demo reads it first, so Esc or Enter typed in
// the frame before still ends the show.
bool KeyLetsGoOn() { return !KeyWaiting() || DemoPause(0, 0, 0); }

bool HalfFrame() {
    if (!KeyLetsGoOn()) return false;
    ShrinkScreen(2, 2);
    return Wait();
}

// The picture back, reduced by 4; the half stays in the undo buffer.
bool QuarterFrame() {
    edit::SwapUndo();
    if (!KeyLetsGoOn()) return false;
    ShrinkScreen(4, 4);
    return Wait();
}

bool FlipsFrame() {
    edit::SwapUndo();
    edit::ScreenFlip(true);
    if (!Wait()) return false;
    edit::ScreenFlip(false);
    return Wait();
}

// The quarter's corner into the paste buffer, turned four times.
bool RotationsFrame() {
    edit::SwapUndo();
    bool done = false;
    edit::TakeClip(0, 0, 30, 30, false, done);
    // Without memory for the piece the clipboard is empty: nothing to show.
    if (edit::ClipboardFull()) {
        for (int q = 0; q <= 3; ++q) {
            edit::RotatePiece(0, 0, 30, 30);
            if (!edit::ClipboardFull()) break;
            const int16_t y = machine::Wrap16(40 * (q + 1));
            graph::PutImage(0, y, edit::Clipboard.clipImage, graph::CopyPut);
            graph::SetWriteMode(graph::CopyPut);
            graph::SetColor(120);
            graph::OutTextXY(100, machine::Wrap16(y + 10), "Rotated by " + std::to_string(90 * (q + 1)) + " degrees");
        }
        if (edit::ClipboardFull()) graph::PutImage(0, 0, edit::Clipboard.clipImage, graph::CopyPut);
    }
    return Wait();
}

// The paste buffer scaled by 1 to 3 each way, each shown for a quarter frame.
bool ScalingFrame() {
    ClearCanvasBytes();
    constexpr int16_t kFirstRow = 160, kRows = 39;  // rows 160..198
    for (int p = 1; p <= 3; ++p)
        for (int q = 1; q <= 3; ++q) {
            double sx = p, sy = q;
            if (!KeyLetsGoOn()) return false;
            edit::ScaleCommand(sx, sy);
            std::memset(canvas::Canvas() + canvas::RowTable[kFirstRow], 0, size_t(kRows) * canvas::kWidth);
            graph::SetWriteMode(graph::CopyPut);
            graph::OutTextXY(0, 180, "Paste buffer scaled by " + std::to_string(p) + "X,  " + std::to_string(q) +
                                         "Y");
        }
    return true;
}

using Frame = bool (*)();
const Frame kFrames[] = {CartoonFrame,     LinesFrame,   RectanglesFrame,    CirclesFrame,
                         BezierFrame,      PolygonsFrame, RectangleGridFrame, EllipseGridFrame,
                         FontsFrame,       ScaledTextFrame, PictureFrame,     HalfFrame,
                         QuarterFrame,     FlipsFrame,    RotationsFrame,     ScalingFrame};

// The clipboard as the demo found it, empty (the demo's piece is not the
// user's), so the heap is as it was before the show.
void EmptyClipboard() {
    edit::ClipboardRecord& c = edit::Clipboard;
    if (c.clipBack) machine::FreeMem(c.clipBack, c.clipSize);
    if (c.clipImage) machine::FreeMem(c.clipImage, c.clipSize);
    c = edit::ClipboardRecord{};
}

// The intro: false when Esc or Enter leave at once (the canvas cleared).
bool IntroScreen() {
    shell::ShowPalette(*canvas::DemoPalette);
    graph::SetColor(255);
    graph::SetWriteMode(graph::CopyPut);
    graph::OutTextXY(1, 15, "Enter screen frame delays in seconds: 1 .. 9 ");
    graph::OutTextXY(1, 30, "or press SPACE bar to start. [Default delay 1 second]");
    graph::SetColor(100);
    graph::OutTextXY(1, 150, "When in demo, press SPACE BAR to stop or continue demo.");
    graph::OutTextXY(1, 165, "[ESC] or [ENTER] key to exit.");
    const char key = ReadOneKey();
    canvas::FrameDelay = (key >= '1' && key <= '9') ? uint16_t(1000 * (key - '0')) : 1000;
    if (key == kEscape || key == kEnter) {
        ClearCanvasBytes();
        return false;
    }
    return true;
}

}  // namespace

void DemoCaption(std::string_view text) {
    ClearCanvasBytes();
    graph::SetColor(255);
    graph::SetWriteMode(graph::CopyPut);
    graph::SetTextJustify(graph::LeftText, graph::TopText);
    graph::OutTextXY(1, 1, text.substr(0, kCaptionLength));
}

bool DemoPause(uint8_t start, int16_t count, uint16_t stepDelay) {
    if (KeyWaiting()) {
        char key = ReadOneKey();
        if (key == kSpace) key = ReadOneKey();
        return key != kEscape && key != kEnter;
    }
    if (stepDelay != 0)
        canvas::CyclePalette(*canvas::DemoPalette, start, count, stepDelay);
    else
        machine::Delay(canvas::FrameDelay);
    return true;
}

void DemoShow() {
    if (!IntroScreen()) return;
    for (bool going = true; going;)
        for (Frame frame : kFrames)
            if (!(going = frame())) break;
    EmptyClipboard();
}

}  // namespace show
