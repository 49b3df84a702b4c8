// The area transforms. The piece is transformed in memory and only shown on
// the canvas, so a piece reaching past the right or bottom edge keeps every
// pixel, the preview is cut at the edge and what it covered comes back.
#include "edit/area_transforms.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "canvas/overlay.h"
#include "canvas/palette.h"
#include "devices/pointer.h"
#include "devices/shared_types.h"
#include "edit/clipboard.h"
#include "edit/piece_image.h"
#include "platform/graph/graph.h"
#include "platform/machine/machine.h"
#include "platform/machine/wrap16.h"
#include "tools/drag.h"
#include "tools/tool_frame.h"
#include "ui/dialogs.h"
#include "ui/heap_reserve.h"
#include "ui/input_line.h"

namespace edit {

constinit ScaleFactorsRecord ScaleFactors{};

void InitScaleFactors() { ScaleFactors = ScaleFactorsRecord{}; }

namespace {

uint8_t& Px(uint8_t* image, int32_t x, int32_t y) { return *ImagePixel(image, x, y); }

// Each of the three is its own inverse, so a no turns the piece back.
void TransformInPlace(uint8_t* image, int16_t kind) {
    const int32_t w = ImageWidth(image), h = ImageHeight(image);
    switch (kind) {
        case kVertical:
            for (int32_t i = 0; i < h / 2; ++i)
                std::swap_ranges(&Px(image, 0, i), &Px(image, 0, i) + w, &Px(image, 0, h - 1 - i));
            break;
        case kHorizon:
            for (int32_t y = 0; y < h; ++y) std::reverse(&Px(image, 0, y), &Px(image, 0, y) + w);
            break;
        case kInverse:
            for (uint8_t* p = image + kImageHeader; p < image + ImageBytes(w, h); ++p) *p = uint8_t(255 - *p);
            break;
        default: break;
    }
}

}  // namespace

void FlipInvertCommand(int16_t kind) {
    tools::BeginTool();
    if (!ClipboardFull() || kind < kHorizon || kind > kVertical) return;
    ClipboardRecord& c = Clipboard;
    const devices::PointerHidden hidden;
    TransformInPlace(c.clipImage, kind);
    tools::ShowPiece(tools::Point16{c.clipX, c.clipY}, c.clipWidth, c.clipHeight, c.clipImage, c.clipBack);
    {
        const canvas::SavedBack under{c.clipX, c.clipY, c.clipBack};
        const canvas::OverlayGuard preview(canvas::TakeOffSavedBack, &under);
        devices::ShowPointer();
        const bool yes = ui::AskYesNo("Image OK?");
        devices::HidePointer();
        if (!yes) TransformInPlace(c.clipImage, kind);
        devices::WaitAllReleased();
    }
    graph::PutImage(c.clipX, c.clipY, c.clipBack, graph::CopyPut);
}

void RotateCommand() {
    tools::BeginTool();
    if (!ClipboardFull()) {
        ui::ShowMessage("Needs to Cut or Copy first.");
        return;
    }
    const ClipboardRecord& c = Clipboard;
    tools::Points.pointA = tools::Point16{c.clipX, c.clipY};
    devices::PlacePointer(c.clipX, c.clipY);
    const devices::PointerHidden hidden;
    RotatePiece(c.clipX, c.clipY, c.clipWidth, c.clipHeight);
}

void RotatePiece(int16_t x, int16_t y, int16_t w, int16_t h) {
    if (!ClipboardFull()) return;
    ClipboardRecord& c = Clipboard;
    // Only the piece itself is read, whatever extent the caller gives.
    w = machine::Wrap16(std::clamp<int32_t>(w, 0, ImageWidth(c.clipImage) - 1));
    h = machine::Wrap16(std::clamp<int32_t>(h, 0, ImageHeight(c.clipImage) - 1));
    const uint64_t n = uint64_t(w + 2) * uint64_t(h + 2);
    const uint64_t turnedBytes = ImageBytes(uint64_t(h) + 1, uint64_t(w) + 1);
    if (n > kMaxBlock || turnedBytes > c.clipSize) {
        devices::ShowPointer();
        ui::ShowMessage("Too big to rotate");
        devices::HidePointer();
        return;
    }
    const uint32_t bytes = static_cast<uint32_t>(std::max(n, turnedBytes));
    auto* turned = static_cast<uint8_t*>(ui::AllocWithReserve(bytes));
    if (!turned) return;
    SetImageSize(turned, h + 1, w + 1);
    // The piece's left column, read top to bottom, becomes the top row, written right to left.
    for (int32_t j = 0; j <= w; ++j)
        for (int32_t k = 0; k <= h; ++k) Px(turned, h - k, j) = Px(c.clipImage, j, k);
    tools::ShowPiece(tools::Point16{x, y}, h, w, turned, c.clipBack);
    bool kept = false;
    {
        const canvas::SavedBack under{x, y, c.clipBack};
        const canvas::OverlayGuard preview(canvas::TakeOffSavedBack, &under);
        devices::ShowPointer();
        kept = devices::DemoFlag || ui::AskYesNo("Rotated Ok?");
        devices::HidePointer();
    }
    if (kept) {
        std::swap(c.clipWidth, c.clipHeight);
        std::memcpy(c.clipImage, turned, static_cast<size_t>(turnedBytes));
    }
    graph::PutImage(x, y, c.clipBack, graph::CopyPut);
    machine::FreeMem(turned, bytes);
}

namespace {

using tools::RoundHalfAway;

// Enlarging by 2 or more spreads source column c over round((c - 1) x f) ..
// round(c x f), the lower column winning where two meet, so column 0 of the
// piece is not copied: destination column 0 gets source column 1. Each span
// starts right of every column still to be read, so this works in place.
// Between 1 and 2 spans would start on columns not yet read: there each
// target takes the nearest source column, round(t / f), written from the
// right so that every source is read before anything lands on it.
// Shrinking moves column c to round(c x f), a later one winning; columns
// right of the new width keep what they showed.
void HorizontalPass(uint8_t* work, int32_t oldW, int32_t newW, int32_t oldH, double sx) {
    auto copyColumn = [&](int32_t from, int32_t to) {
        for (int32_t y = 0; y <= oldH; ++y) Px(work, to, y) = Px(work, from, y);
    };
    if (sx >= 2) {
        for (int32_t c = oldW; c >= 1; --c) {
            const int32_t s = RoundHalfAway((c - 1) * sx), e = RoundHalfAway(c * sx);
            for (int32_t x = s; x <= e; ++x) copyColumn(c, x);
        }
    } else if (sx > 1) {
        for (int32_t t = newW; t >= 0; --t) copyColumn(std::min(RoundHalfAway(t / sx), oldW), t);
    } else {
        for (int32_t c = 0; c <= oldW; ++c) copyColumn(c, RoundHalfAway(c * sx));
    }
}

// Rows of the new width, the same rules with sy.
void VerticalPass(uint8_t* work, int32_t newW, int32_t oldH, int32_t newH, double sy) {
    auto copyRow = [&](int32_t from, int32_t to) {
        if (from != to) std::memcpy(&Px(work, 0, to), &Px(work, 0, from), size_t(newW) + 1);
    };
    if (sy >= 2) {
        for (int32_t r = oldH; r >= 1; --r) {
            const int32_t s = RoundHalfAway((r - 1) * sy), e = RoundHalfAway(r * sy);
            for (int32_t y = s; y <= e; ++y) copyRow(r, y);
        }
    } else if (sy > 1) {
        for (int32_t t = newH; t >= 0; --t) copyRow(std::min(RoundHalfAway(t / sy), oldH), t);
    } else {
        for (int32_t r = 0; r <= oldH; ++r) copyRow(r, RoundHalfAway(r * sy));
    }
}

}  // namespace

void ScaleCommand(double& sx, double& sy) {
    tools::BeginTool();
    if (!ClipboardFull()) return;
    const bool demo = devices::DemoFlag;
    // The entries start from the scale texts Shrink shares.
    if (!demo)
        ui::AskReals("Enter X scale:", "Enter Y scale:", ScaleFactors.xText, ScaleFactors.yText, sx,
                     sy);
    if (!(sx > 0) || !(sy > 0)) return;  // 0, negative, not a number
    ClipboardRecord& c = Clipboard;
    const int32_t oldW = c.clipWidth, oldH = c.clipHeight;
    // Beyond this either side alone makes the work box larger than 64000 bytes.
    constexpr double kLongest = 8000;
    const double wantW = oldW * sx, wantH = oldH * sy;
    if (!(wantW < kLongest) || !(wantH < kLongest)) {
        ui::ShowMessage("Not enough memory to save image.");
        return;
    }
    const int32_t newW = RoundHalfAway(wantW), newH = RoundHalfAway(wantH);
    const int32_t bw = (sx < 1 ? oldW : newW) + 8, bh = (sy < 1 ? oldH : newH) + 8;
    const uint64_t size = ImageBytes(uint64_t(bw) + 1, uint64_t(bh) + 1);
    if (size > kMaxBlock) {
        ui::ShowMessage("Not enough memory to save image.");
        return;
    }
    // The new blocks come first: whatever is refused, the clipboard stays whole.
    const auto newSize = static_cast<uint16_t>(size);
    auto* back = static_cast<uint8_t*>(ui::AllocWithReserve(newSize));
    if (!back) return;
    auto* work = static_cast<uint8_t*>(ui::AllocWithReserve(newSize));
    if (!work) {
        machine::FreeMem(back, newSize);
        return;
    }
    const devices::PointerHidden hidden;
    const int16_t x2 = machine::Wrap16(c.clipX + bw), y2 = machine::Wrap16(c.clipY + bh);
    graph::GetImage(c.clipX, c.clipY, x2, y2, back);
    std::memcpy(work, back, newSize);
    StampImage(work, c.clipImage);
    HorizontalPass(work, oldW, newW, oldH, sx);
    VerticalPass(work, newW, oldH, newH, sy);
    graph::PutImage(c.clipX, c.clipY, work, graph::CopyPut);
    bool yes = false;
    {
        const canvas::SavedBack under{c.clipX, c.clipY, back};
        const canvas::OverlayGuard preview(canvas::TakeOffSavedBack, &under);
        devices::ShowPointer();
        if (demo) machine::Delay(canvas::FrameDelay / 4);
        else yes = ui::AskYesNo("Image OK?");
        devices::HidePointer();
    }
    graph::PutImage(c.clipX, c.clipY, back, graph::CopyPut);
    if (yes) {
        CropImage(work, newW + 1, newH + 1);
        machine::FreeMem(c.clipBack, c.clipSize);
        machine::FreeMem(c.clipImage, c.clipSize);
        c.clipImage = work;
        c.clipBack = back;
        c.clipSize = newSize;
        c.clipWidth = machine::Wrap16(newW);
        c.clipHeight = machine::Wrap16(newH);
    } else {
        machine::FreeMem(work, newSize);
        machine::FreeMem(back, newSize);
    }
    devices::WaitAllReleased();
}

}  // namespace edit
