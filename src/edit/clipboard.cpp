// Undo, Cut, coPy and paSte.
#include "edit/clipboard.h"

#include <cstdlib>

#include "devices/input.h"
#include "devices/pointer.h"
#include "edit/area_transforms.h"
#include "edit/undo_buffer.h"
#include "platform/graph/graph.h"
#include "platform/machine/machine.h"
#include "platform/machine/wrap16.h"
#include "shell/draw_state.h"
#include "tools/drag.h"
#include "tools/tool_frame.h"
#include "ui/area_stack.h"
#include "ui/dialogs.h"
#include "ui/heap_reserve.h"

namespace edit {

// Keeps one rectangular piece of the canvas in two heap blocks of equal size: the piece itself and
// room for what it covers when shown. A cut or copy drags out a box, asks, and fills the shared
// record through TakeClip; paste floats that piece over the canvas, and the area transforms work
// on the same record. Undo leaves the record alone and swaps the picture through SwapUndo.
ClipboardRecord Clipboard;

namespace {

// Frees both blocks; the clipboard is empty afterwards.
void EmptyClipboard() {
    // clipSize is the size of both blocks, so it is cleared only after both are freed.
    ClipboardRecord& c = Clipboard;
    if (c.clipBack) machine::FreeMem(c.clipBack, c.clipSize);
    machine::FreeMem(c.clipImage, c.clipSize);
    c.clipImage = c.clipBack = nullptr;
    c.clipSize = 0;
}

}  // namespace

void InitEdit() {
    // Overwrites the pointers without freeing them, so it belongs before the first TakeClip.
    Clipboard = ClipboardRecord{};
    InitScaleFactors();
}

bool ClipboardFull() { return Clipboard.clipImage != nullptr && Clipboard.clipSize != 0; }

void TakeClip(int16_t x1, int16_t y1, int16_t x2, int16_t y2, bool cut, bool& done) {
    ClipboardRecord& c = Clipboard;
    // The old piece goes before the new size is checked: a refusal below leaves the clipboard
    // empty.
    if (c.clipSize != 0 && c.clipImage) EmptyClipboard();
    if (c.clipSize != 0 || c.clipImage || c.clipBack) {
        ui::ShowMessage("internal error in malloc_b of cut");
        return;
    }
    // Extents, one less than the pixel count: corners 10 and 30 give w = 20 for 21 columns.
    const int16_t w = machine::Wrap16(std::abs(x1 - x2));
    const int16_t h = machine::Wrap16(std::abs(y1 - y2));
    const uint16_t size = graph::ImageSize(0, 0, machine::Wrap16(w + 8), machine::Wrap16(h + 8));
    if (size == 0 || size > 64000 || machine::MaxAvail() < 2u * size) {
        ui::ShowMessage("Not enough memory to save image.");
        return;
    }
    // Both blocks or neither: a clipboard with only its piece would be full
    // but have nowhere to keep what the piece covers.
    auto* image = static_cast<uint8_t*>(ui::AllocWithReserve(size));
    if (!image) return;
    auto* back = static_cast<uint8_t*>(ui::AllocWithReserve(size));
    if (!back) {
        machine::FreeMem(image, size);
        return;
    }
    // Set only once both blocks exist; until then CutCopyCommand keeps offering another drag.
    done = true;
    c.clipImage = image;
    c.clipBack = back;
    c.clipSize = size;
    c.clipWidth = w;
    c.clipHeight = h;
    c.clipX = std::min(x1, x2);
    c.clipY = std::min(y1, y2);
    const devices::PointerHidden hidden;
    graph::GetImage(x1, y1, x2, y2, c.clipImage);
    if (cut) {
        graph::SetFillStyle(graph::SolidFill, static_cast<uint16_t>(shell::DrawState.backColour));
        // Taking off the software arrow leaves the write mode at XOR.
        graph::SetWriteMode(graph::CopyPut);
        graph::Bar(x1, y1, x2, y2);
    }
}

void UndoCommand() {
    devices::WaitRelease(1);
    int16_t status = 0;
    ui::CloseTopArea(status);  // the pull-down
    ui::CloseTopArea(status);  // the bar
    tools::Poll();
    tools::Points.pointA = tools::Points.pointB = tools::Pointer();
    const devices::PointerHidden hidden;
    SwapUndo();
}

void CutCopyCommand(bool cut) {
    tools::BeginTool();
    bool done = false;
    for (;;) {
        tools::Poll();
        if (tools::ButtonState() == 1) {
            tools::StartDrag();
            const bool moved = tools::FollowDrag(tools::RectangleOutline);
            // Copied before the question, so the band erased and the piece taken share the same
            // corners.
            const tools::Point16 a = tools::Points.pointA, b = tools::Points.pointB;
            const bool yes = ui::AskYesNo(cut ? "Cut it?" : "Copy it?");
            devices::WaitAllReleased();
            // The band must be gone before TakeClip reads the canvas, or it would become part of
            // the piece.
            if (moved) tools::EraseBoxBand(a, b);
            graph::SetWriteMode(graph::CopyPut);
            if (yes) TakeClip(a.x, a.y, b.x, b.y, cut, done);
        }
        if (tools::Cancelled() || done) return;
    }
}

void PasteCommand() {
    tools::BeginTool();
    if (!ClipboardFull()) {
        ui::ShowMessage("Needs to Cut or Copy first.");
        return;
    }
    const ClipboardRecord& c = Clipboard;
    tools::FloatPiece(tools::Point16{c.clipX, c.clipY}, c.clipWidth, c.clipHeight, c.clipImage, c.clipBack);
}

}  // namespace edit
