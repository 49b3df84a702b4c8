// Images: a 4-byte header (width and height, 16 bits each, little end
// first), then one byte a pixel, row by row. Pixels of a GetImage rectangle
// that lie off the screen are stored as 0 and skipped again by PutImage, so a
// piece saved at an edge goes back exactly where it came from.
#include <algorithm>
#include <cstring>

#include "platform/graph/graph.h"
#include "platform/graph/graph_internal.h"

namespace graph {

using namespace detail;

namespace {

constexpr uint32_t kHeaderBytes = 4;

uint64_t Size64(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint32_t& w, uint32_t& h) {
    w = uint32_t(x2 > x1 ? x2 - x1 : x1 - x2) + 1;
    h = uint32_t(y2 > y1 ? y2 - y1 : y1 - y2) + 1;
    return kHeaderBytes + uint64_t(w) * h;
}

// dst = f(dst, src) for n bytes, eight at a time.
template <typename F>
void Combine(uint8_t* dst, const uint8_t* src, size_t n, F f) {
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t d, v;
        std::memcpy(&d, dst + i, 8);
        std::memcpy(&v, src + i, 8);
        d = f(d, v);
        std::memcpy(dst + i, &d, 8);
    }
    for (; i < n; ++i) dst[i] = uint8_t(f(dst[i], src[i]));
}

}  // namespace

uint16_t ImageSize(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    uint32_t w, h;
    const uint64_t size = Size64(x1, y1, x2, y2, w, h);
    return size > 0xFFFF ? 0 : uint16_t(size);
}

void GetImage(int16_t x1, int16_t y1, int16_t x2, int16_t y2, void* buffer) {
    if (!buffer) return;
    uint32_t w, h;
    if (Size64(x1, y1, x2, y2, w, h) > 0xFFFF) return;   // no buffer can hold it
    auto* out = static_cast<uint8_t*>(buffer);
    out[0] = uint8_t(w);
    out[1] = uint8_t(w >> 8);
    out[2] = uint8_t(h);
    out[3] = uint8_t(h >> 8);
    uint8_t* pixels = out + kHeaderBytes;
    const int32_t left = ToScreenX(std::min(x1, x2));
    const int32_t top = ToScreenY(std::min(y1, y2));
    const int32_t xa = std::max(left, 0), xb = std::min<int32_t>(left + int32_t(w) - 1, kWidth - 1);
    const int32_t ya = std::max(top, 0), yb = std::min<int32_t>(top + int32_t(h) - 1, kHeight - 1);
    if (xa != left || yb - ya + 1 != int32_t(h) || xb - xa + 1 != int32_t(w))
        std::memset(pixels, 0, size_t(w) * h);   // off-screen pixels read as 0
    if (xa > xb || ya > yb) return;
    const uint8_t* vram = Video();
    for (int32_t y = ya; y <= yb; ++y)
        std::memcpy(pixels + uint32_t(y - top) * w + uint32_t(xa - left), vram + y * kWidth + xa,
                    size_t(xb - xa + 1));
}

void PutImage(int16_t x, int16_t y, const void* buffer, int16_t op) {
    if (!buffer) return;
    const auto* in = static_cast<const uint8_t*>(buffer);
    const uint32_t w = in[0] | uint32_t(in[1]) << 8;
    const uint32_t h = in[2] | uint32_t(in[3]) << 8;
    if (w == 0 || h == 0 || kHeaderBytes + uint64_t(w) * h > 0xFFFF) return;
    const uint8_t* pixels = in + kHeaderBytes;
    const int32_t left = ToScreenX(x);
    const int32_t top = ToScreenY(y);
    const ClipRect clip = DrawClip();
    const int32_t xa = std::max(left, clip.x1);
    const int32_t xb = std::min<int32_t>(left + int32_t(w) - 1, clip.x2);
    const int32_t ya = std::max(top, clip.y1);
    const int32_t yb = std::min<int32_t>(top + int32_t(h) - 1, clip.y2);
    if (xa > xb || ya > yb) return;
    const size_t n = size_t(xb - xa + 1);
    uint8_t* vram = Video();
    if (op == CopyPut && w == uint32_t(kWidth) && n == size_t(kWidth)) {
        // Full-width rows are one run on both sides.
        std::memcpy(vram + ya * kWidth, pixels + uint32_t(ya - top) * w,
                    size_t(yb - ya + 1) * kWidth);
        return;
    }
    for (int32_t row = ya; row <= yb; ++row) {
        const uint8_t* src = pixels + uint32_t(row - top) * w + uint32_t(xa - left);
        uint8_t* dst = vram + row * kWidth + xa;
        switch (op) {
            case XORPut: Combine(dst, src, n, [](uint64_t d, uint64_t v) { return d ^ v; }); break;
            case OrPut: Combine(dst, src, n, [](uint64_t d, uint64_t v) { return d | v; }); break;
            case AndPut: Combine(dst, src, n, [](uint64_t d, uint64_t v) { return d & v; }); break;
            case NotPut: Combine(dst, src, n, [](uint64_t, uint64_t v) { return ~v; }); break;
            default: std::memcpy(dst, src, n); break;
        }
    }
}

}  // namespace graph
