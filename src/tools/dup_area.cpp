// dupArea: copies of a dragged rectangle stamped wherever the user clicks,
// with the piece floating under the pointer in between. The clipboard is
// not touched: the piece lives in blocks of its own for this command.
#include <algorithm>
#include <cstdlib>

#include "canvas/overlay.h"
#include "devices/input.h"
#include "devices/pointer.h"
#include "platform/graph/graph.h"
#include "platform/machine/machine.h"
#include "platform/machine/wrap16.h"
#include "tools/drag.h"
#include "tools/tool_frame.h"
#include "tools/tools.h"
#include "ui/heap_reserve.h"

namespace tools {

namespace {

// The reverse order of ShowPiece: the piece is drawn first, so back then holds the copy itself,
// and taking the floating piece away leaves that copy in the picture.
void Stamp(Point16 at, int16_t w, int16_t h, void* piece, void* back) {
    graph::PutImage(at.x, at.y, piece, graph::CopyPut);
    graph::GetImage(at.x, at.y, machine::Wrap16(at.x + w), machine::Wrap16(at.y + h), back);
}

}  // namespace

void ShowPiece(Point16 at, int16_t w, int16_t h, const void* piece, void* back) {
    graph::GetImage(at.x, at.y, machine::Wrap16(at.x + w), machine::Wrap16(at.y + h), back);
    graph::PutImage(at.x, at.y, piece, graph::CopyPut);
}

// Floats the piece from its own corner; every left click leaves a copy.
void FloatPiece(Point16 corner, int16_t w, int16_t h, void* piece, void* back) {
    // From here on pointA is where the piece floats. Placing the pointer there too means the piece
    // does not jump at the first poll.
    Points.pointA = corner;
    devices::PlacePointer(corner.x, corner.y);
    devices::HidePointer();
    // Nothing is drawn yet, since the piece's own pixels are already on the screen here. The
    // pointer is hidden so that its image does not get into back.
    graph::GetImage(corner.x, corner.y, machine::Wrap16(corner.x + w), machine::Wrap16(corner.y + h), back);
    // The floating piece covers back at pointA; stamped copies are the picture.
    canvas::SavedBack under{corner.x, corner.y, back};
    // The guard is given the address of under, so under is declared first and outlives it.
    const canvas::OverlayGuard floating(canvas::TakeOffSavedBack, &under);
    // pointA and under must change together, or back would be restored at a place it was not taken
    // from.
    auto floatTo = [&](Point16 p) {
        Points.pointA = p;
        under.x = p.x;
        under.y = p.y;
    };
    devices::ShowPointer();
    for (;;) {
        Poll();
        const Point16 p = Pointer();
        if (ButtonState() == 1) {
            Points.pointB = p;
            {
                const devices::PointerHidden hidden;
                // The click may arrive in the same poll as a move; the old place must be restored
                // before Stamp overwrites back.
                if (!SamePoint(p, Points.pointA)) {
                    graph::PutImage(Points.pointA.x, Points.pointA.y, back, graph::CopyPut);
                    floatTo(p);
                }
                Stamp(p, w, h, piece, back);
            }
            // Without this wait, a held button would stamp again at every poll.
            devices::WaitAllReleased();
        } else if (!SamePoint(p, Points.pointA)) {
            const devices::PointerHidden hidden;
            // Restored before ShowPiece, which reuses the same buffer for the new place.
            graph::PutImage(Points.pointA.x, Points.pointA.y, back, graph::CopyPut);
            ShowPiece(p, w, h, piece, back);
            floatTo(p);
        }
        if (Cancelled()) break;
    }
    const devices::PointerHidden hidden;
    graph::PutImage(Points.pointA.x, Points.pointA.y, back, graph::CopyPut);
}

void DupAreaTool() {
    BeginTool();
    for (;;) {
        Poll();
        if (ButtonState() == 1) {
            StartDrag();
            const bool moved = FollowDrag(RectangleOutline);
            const Point16 a = Points.pointA, b = Points.pointB;
            // The band must be off the picture before GetImage, or its lines would be copied into
            // the piece. Without a move none was drawn, and XOR would add one.
            if (moved) EraseBoxBand(a, b);
            graph::SetWriteMode(graph::CopyPut);
            // A drag from (50, 40) to (20, 60) gives corner (20, 40), w = 30 and h = 20, an image
            // of 31 by 21 pixels.
            const Point16 corner{std::min(a.x, b.x), std::min(a.y, b.y)};
            const int16_t w = machine::Wrap16(std::abs(a.x - b.x)), h = machine::Wrap16(std::abs(a.y - b.y));
            const uint16_t size = graph::ImageSize(0, 0, w, h);
            // A size of 0 or a failed allocation leaves back null; the tool then ends without
            // floating anything, and a piece already allocated is still freed below.
            void* piece = size != 0 ? ui::AllocWithReserve(size) : nullptr;
            void* back = piece != nullptr ? ui::AllocWithReserve(size) : nullptr;
            if (back != nullptr) {
                {
                    const devices::PointerHidden hidden;
                    graph::GetImage(a.x, a.y, b.x, b.y, piece);
                }
                devices::WaitAllReleased();
                FloatPiece(corner, w, h, piece, back);
            }
            // Freed only after FloatPiece has returned, when its overlay guard no longer refers to
            // back.
            if (back != nullptr) machine::FreeMem(back, size);
            if (piece != nullptr) machine::FreeMem(piece, size);
            return;
        }
        if (Cancelled()) return;
    }
}

}  // namespace tools
