// What a command shows over the picture for a while: the zoom's magnified
// view, a preview or a floating piece over its saved back, a rubber band in
// XOR, a palette turned by the colour cycling, the frames of a slide show.
// The command registers how to take its overlay off while it is up, so that
// a rescue of the picture keeps the picture as it will be once the overlay
// is gone, in the working colours.
#pragma once

#include <cstdint>

#include "canvas/palette.h"

namespace canvas {

// Puts back on the screen (or in the colour registers) what an overlay covers.
using OverlayTakeOff = void (*)(const void* what);

// Overlays can nest (a band over a zoom view); more than this is a mistake.
constexpr int kMaxOverlays = 8;

// Program start: no overlay is up.
void InitOverlays();

// From now on the screen shows an overlay; takeOff(what) takes it off. what
// identifies it and must stay valid until RemoveOverlay(what).
void AddOverlay(OverlayTakeOff takeOff, const void* what);
// The overlay registered with what is gone from the screen (no-op if none).
void RemoveOverlay(const void* what);
// How many overlays are up (for tests).
int OverlayCount();

// For the rescue, after the open boxes are closed: every overlay taken off,
// the latest first. PutOverlaysBack shows the colours, write mode and colour
// of the drawing as they were; the pixels are the caller's to put back.
void TakeOffOverlays();
void PutOverlaysBack();

// Registers an overlay for the guard's scope.
struct OverlayGuard {
    OverlayGuard(OverlayTakeOff takeOff, const void* what);
    ~OverlayGuard();
    OverlayGuard(const OverlayGuard&) = delete;
    OverlayGuard& operator=(const OverlayGuard&) = delete;
    const void* what;
};

// The common kinds of overlay, each with the record it is registered with.

// A library image (the canvas a piece or preview covers) to put back at (x, y).
struct SavedBack {
    int16_t x = 0, y = 0;
    const void* image = nullptr;
};
void TakeOffSavedBack(const void* savedBack);
// A copy of all 64000 canvas bytes.
void TakeOffScreenCopy(const void* canvasCopy);
// A Palette record to show instead of what the colour registers hold.
void TakeOffPalette(const void* palette);

}  // namespace canvas
