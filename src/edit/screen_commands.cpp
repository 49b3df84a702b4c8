// Zoom view and the whole-screen commands.
#include "edit/screen_commands.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstring>

#include "canvas/canvas.h"
#include "canvas/overlay.h"
#include "devices/mouse.h"
#include "devices/pointer.h"
#include "platform/graph/graph.h"
#include "platform/machine/machine.h"
#include "platform/machine/wrap16.h"
#include "shell/draw_state.h"
#include "tools/drag.h"
#include "tools/tool_frame.h"
#include "ui/dialogs.h"
#include "ui/heap_reserve.h"

namespace edit {

namespace {

uint16_t FrontColour() { return static_cast<uint16_t>(shell::DrawState.frontColour); }

// Waits for a left click and returns the window's origin: centred on the
// click, then moved so that the whole window lies on the canvas.
tools::Point16 PickWindow(int16_t w, int16_t h) {
    do tools::Poll();
    while (tools::ButtonState() != 1);
    const tools::Point16 p = tools::Pointer();
    const int32_t maxX = graph::GetMaxX() + 1 - (w + 1), maxY = graph::GetMaxY() + 1 - (h + 1);
    return tools::Point16{machine::Wrap16(std::clamp<int32_t>(p.x - w / 2, 0, maxX)),
                          machine::Wrap16(std::clamp<int32_t>(p.y - h / 2, 0, maxY))};
}

// Paints under the pointer until the right button or Esc: the thumbnail pixel
// always, the enlarged cell only where it lies clear of the thumbnail.
void PaintCells(int16_t f, int16_t w, int16_t h) {
    tools::Points.pointA = tools::Point16{-1, -1};
    do {
        tools::Poll();
        const tools::Point16 p = tools::Pointer();
        if (tools::ButtonState() != 1 || tools::SamePoint(p, tools::Points.pointA)) continue;
        const int16_t i = machine::Wrap16(p.x / f), j = machine::Wrap16(p.y / f);
        {
            const devices::PointerHidden hidden;
            if (p.x >= w + f || p.y >= h + f) {
                graph::SetFillStyle(graph::SolidFill, FrontColour());
                graph::Bar(machine::Wrap16(f * i + 1), machine::Wrap16(f * j + 1),
                           machine::Wrap16(f * (i + 1)), machine::Wrap16(f * (j + 1)));
            }
            graph::PutPixel(i, j, FrontColour());
        }
        tools::Points.pointA = p;
    } while (!tools::Cancelled());
}

// Puts the screen copy back and frees it.
void RestoreScreen(uint8_t* copy) {
    canvas::RemoveOverlay(copy);
    std::memcpy(canvas::Canvas(), copy, canvas::kCanvasBytes);
    machine::FreeMem(copy, canvas::kCanvasBytes);
}

}  // namespace

bool ShowMagnified(tools::Point16 o, int16_t f, int16_t w, int16_t h) {
    const uint16_t size = graph::ImageSize(0, 0, w, h);
    void* window = ui::AllocWithReserve(size);
    if (!window) return false;
    {
        const devices::PointerHidden hidden;
        graph::GetImage(o.x, o.y, machine::Wrap16(o.x + w), machine::Wrap16(o.y + h), window);
        graph::PutImage(0, 0, window, graph::CopyPut);
        // Backwards, so that each thumbnail pixel is read before a bar covers it;
        // neighbouring bars overlap by one pixel and the left or upper one wins.
        for (int16_t m = h; m >= 0; --m)
            for (int16_t l = w; l >= 0; --l) {
                graph::SetFillStyle(graph::SolidFill, graph::GetPixel(l, m));
                graph::Bar(machine::Wrap16(f * l), machine::Wrap16(f * m), machine::Wrap16(f * (l + 1)),
                           machine::Wrap16(f * (m + 1)));
            }
        graph::PutImage(0, 0, window, graph::CopyPut);
    }
    machine::FreeMem(window, size);
    graph::SetFillStyle(graph::SolidFill, FrontColour());
    return true;
}

void ZoomCommand(int16_t f) {
    tools::BeginTool();
    if (f <= 0) return;
    const int16_t w = machine::Wrap16((graph::GetMaxX() + 1) / f - 1);
    const int16_t h = machine::Wrap16((graph::GetMaxY() + 1) / f - 1);
    // Without the copy there would be no way back from the enlarged view.
    if (machine::MaxAvail() < canvas::kCanvasBytes) {
        ui::ShowMessage("Not enough memory to save image.");
        return;
    }
    auto* copy = static_cast<uint8_t*>(machine::GetMem(canvas::kCanvasBytes));
    {
        const devices::PointerHidden hidden;
        std::memcpy(copy, canvas::Canvas(), canvas::kCanvasBytes);
        // The view covers the whole picture until the copy goes back.
        canvas::AddOverlay(canvas::TakeOffScreenCopy, copy);
    }
    tools::Point16 o{0, 0};
    do {
        o = PickWindow(w, h);
        tools::Points.pointA = tools::Points.pointB = o;
        devices::WaitAllReleased();
        if (!ShowMagnified(o, f, w, h)) {
            const devices::PointerHidden hidden;
            RestoreScreen(copy);
            return;
        }
        PaintCells(f, w, h);
        // Esc or the right button seen by the poll ends the view; otherwise
        // the user zooms again on the screen as it now stands.
    } while (!tools::Cancelled());

    const uint16_t size = graph::ImageSize(0, 0, w, h);
    void* edited = ui::AllocWithReserve(size);
    void* earlier = edited ? ui::AllocWithReserve(size) : nullptr;
    {
        const devices::PointerHidden hidden;
        if (!earlier) {
            // No room to carry the edits over: the canvas as it was.
            if (edited) machine::FreeMem(edited, size);
            RestoreScreen(copy);
            return;
        }
        graph::GetImage(0, 0, w, h, edited);
        RestoreScreen(copy);
        tools::ShowPiece(o, w, h, edited, earlier);
    }
    bool kept = false;
    {
        // Until the answer the edits are only shown.
        const canvas::SavedBack under{o.x, o.y, earlier};
        const canvas::OverlayGuard shown(canvas::TakeOffSavedBack, &under);
        kept = ui::AskYesNo("Image OK?");
    }
    if (!kept) {
        const devices::PointerHidden hidden;
        graph::PutImage(o.x, o.y, earlier, graph::CopyPut);
    }
    machine::FreeMem(earlier, size);
    machine::FreeMem(edited, size);
}

void ClearCanvas() {
    const auto back = static_cast<uint16_t>(shell::DrawState.backColour);
    const devices::PointerHidden hidden;
    graph::SetFillStyle(graph::SolidFill, back);
    graph::SetWriteMode(graph::CopyPut);
    graph::Bar(0, 0, graph::GetMaxX(), graph::GetMaxY());
    graph::SetColor(back);
    graph::Line(0, 0, 0, graph::GetMaxY());
}

void ClearCommand() {
    tools::BeginTool();
    if (ui::AskYesNo("Clear the screen ?")) {
        devices::HideMouse();
        ClearCanvas();
        devices::ShowMouse();
    }
    devices::WaitAllReleased();
}

namespace {

static_assert(canvas::kWidth % 16 == 0, "rows go in 16-byte pieces");

// Two rows exchanged 16 bytes at a time: a third of the traffic of going
// through the row buffers, which missed the goal of 4 memcpy times.
void ExchangeRows(uint8_t* a, uint8_t* b) {
    for (int i = 0; i < canvas::kWidth; i += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(a + i), y);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(b + i), x);
    }
}

// A row mirrored 8 bytes at a time from both ends (std::reverse goes byte
// by byte, 20 times a memcpy of the canvas).
void MirrorRow(uint8_t* row) {
    for (int i = 0; i < canvas::kWidth / 2; i += 8) {
        uint64_t left, right;
        std::memcpy(&left, row + i, 8);
        std::memcpy(&right, row + canvas::kWidth - 8 - i, 8);
        left = __builtin_bswap64(left);
        right = __builtin_bswap64(right);
        std::memcpy(row + i, &right, 8);
        std::memcpy(row + canvas::kWidth - 8 - i, &left, 8);
    }
}

}  // namespace

void ScreenFlip(bool vertical) {
    uint8_t* screen = canvas::Canvas();
    if (vertical) {
        for (int16_t i = 0; i < canvas::kHeight / 2; ++i)
            ExchangeRows(screen + canvas::RowTable[i], screen + canvas::RowTable[canvas::kHeight - 1 - i]);
        return;
    }
    // Exchanging columns j and 319 - j for every j is mirroring every row.
    for (int16_t y = 0; y < canvas::kHeight; ++y) MirrorRow(screen + canvas::RowTable[y]);
}

void FlipCommand(bool vertical) {
    tools::BeginTool();
    {
        const devices::PointerHidden hidden;
        ScreenFlip(vertical);
    }
    devices::WaitAllReleased();
}

void InvertCanvas() {
    uint8_t* screen = canvas::Canvas();
    for (uint32_t i = 0; i < canvas::kCanvasBytes; ++i) screen[i] = static_cast<uint8_t>(255 - screen[i]);
}

void InvertScreenCommand() {
    tools::BeginTool();
    {
        const devices::PointerHidden hidden;
        InvertCanvas();
    }
    devices::WaitAllReleased();
}

}  // namespace edit
