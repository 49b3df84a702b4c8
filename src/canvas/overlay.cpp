/*
 * Keeps a small table of what is temporarily drawn over the picture, so that the picture can be
 * recovered without it. Commands register a take-off function and a record, usually for the life
 * of an OverlayGuard. TakeOffOverlays saves the colours and drawing state, then runs the
 * functions; PutOverlaysBack restores that state but redraws no pixels. The entries stay
 * registered throughout, so their owners still remove them as usual.
 */
#include "canvas/overlay.h"

#include <cstring>

#include "canvas/canvas.h"
#include "platform/graph/graph.h"

namespace canvas {

namespace {

struct OverlayEntry {
    OverlayTakeOff takeOff = nullptr;
    const void* what = nullptr;
};

// The overlays up now, oldest first; what the rescue changed, to put back.
struct OverlayState {
    OverlayEntry entry[kMaxOverlays];
    int count = 0;
    bool takenOff = false;
    Palette shown{};
    int16_t writeMode = graph::CopyPut;
    uint16_t colour = 0;
};
OverlayState overlays;

}  // namespace

void InitOverlays() {
    overlays.count = 0;
    overlays.takenOff = false;
}

void AddOverlay(OverlayTakeOff takeOff, const void* what) {
    // Past the table an overlay goes unregistered: the rescue then keeps it
    // as shown, which is what it did before there was a table.
    if (overlays.count < kMaxOverlays) overlays.entry[overlays.count++] = OverlayEntry{takeOff, what};
}

void RemoveOverlay(const void* what) {
    // Searches from the newest, so if one record was registered twice the later entry goes first.
    // Closing the gap keeps the order by age: A, B, C without B becomes A, C.
    for (int i = overlays.count - 1; i >= 0; --i) {
        if (overlays.entry[i].what != what) continue;
        for (int j = i; j + 1 < overlays.count; ++j) overlays.entry[j] = overlays.entry[j + 1];
        --overlays.count;
        return;
    }
}

int OverlayCount() { return overlays.count; }

void TakeOffOverlays() {
    overlays.takenOff = overlays.count > 0;
    if (!overlays.takenOff) return;
    // Saved before any take-off function runs, since those may change the DAC or the write mode.
    ReadDacPalette(overlays.shown);
    overlays.writeMode = graph::GetWriteMode();
    overlays.colour = graph::GetColor();
    // Newest first: a band drawn over a zoom view must go before the view beneath it is replaced.
    for (int i = overlays.count - 1; i >= 0; --i) overlays.entry[i].takeOff(overlays.entry[i].what);
}

void PutOverlaysBack() {
    if (!overlays.takenOff) return;
    overlays.takenOff = false;
    TakeOffPalette(&overlays.shown);
    graph::SetWriteMode(overlays.writeMode);
    graph::SetColor(overlays.colour);
}

OverlayGuard::OverlayGuard(OverlayTakeOff takeOff, const void* what) : what(what) { AddOverlay(takeOff, what); }

OverlayGuard::~OverlayGuard() { RemoveOverlay(what); }

void TakeOffSavedBack(const void* savedBack) {
    const auto* back = static_cast<const SavedBack*>(savedBack);
    graph::PutImage(back->x, back->y, back->image, graph::CopyPut);
}

void TakeOffScreenCopy(const void* canvasCopy) { std::memcpy(Canvas(), canvasCopy, kCanvasBytes); }

void TakeOffPalette(const void* palette) { WritePalette(*static_cast<const Palette*>(palette)); }

}  // namespace canvas
