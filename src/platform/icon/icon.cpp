// Chromapad's icon: a low-resolution picture on a 4:3 screen with a paint
// brush across it, on a rounded tile. Each size is drawn afresh from the
// shapes (4 x 4 samples a pixel), so small sizes stay sharp.
#include "platform/icon/icon.h"

#include <algorithm>
#include <cmath>

namespace icon {
namespace {


struct Rgb {
    uint8_t r, g, b;
};

// Distance of p from the segment a-b and where along it p lies (0..1).
double SegmentDistance(double px, double py, double ax, double ay, double bx, double by, double& t) {
    const double dx = bx - ax, dy = by - ay;
    t = std::clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

// A stroke whose radius runs from r0 at a to r1 at b.
bool InStroke(double x, double y, double ax, double ay, double bx, double by, double r0, double r1) {
    double t = 0;
    const double d = SegmentDistance(x, y, ax, ay, bx, by, t);
    return d <= r0 + (r1 - r0) * t;
}

bool InRoundedRect(double x, double y, double x1, double y1, double x2, double y2, double radius) {
    const double cx = std::clamp(x, x1 + radius, x2 - radius), cy = std::clamp(y, y1 + radius, y2 - radius);
    return x >= x1 && x <= x2 && y >= y1 && y <= y2 && std::hypot(x - cx, y - cy) <= radius;
}

// The picture on the screen, 16 x 12 coarse pixels: sky, sun, two hills.
Rgb ScenePixel(int cx, int cy) {
    const double x = (cx + 0.5) / 16.0, y = (cy + 0.5) / 12.0;
    if (std::hypot(x - 0.72, y - 0.30) < 0.16) return {252, 216, 56};
    const double backHill = 0.62 - 0.14 * std::sin(x * 3.3 + 0.4);
    const double frontHill = 0.80 - 0.10 * std::sin(x * 4.6 + 2.2);
    if (y > frontHill) return {36, 148, 52};
    if (y > backHill) return {92, 196, 72};
    return y < 0.25 ? Rgb{60, 96, 220} : y < 0.45 ? Rgb{88, 136, 236} : Rgb{132, 176, 244};
}

// The colour at (x, y) of the unit square, or false where the icon is clear.
bool Sample(double x, double y, Rgb& c) {
    // The brush, on top: red bristles, a steel ferrule, a wooden handle.
    if (InStroke(x, y, 0.58, 0.50, 0.66, 0.60, 0.012, 0.048)) return c = {220, 40, 48}, true;
    if (InStroke(x, y, 0.66, 0.60, 0.72, 0.675, 0.05, 0.05)) return c = {196, 200, 212}, true;
    if (InStroke(x, y, 0.72, 0.675, 0.93, 0.93, 0.042, 0.034)) return c = {196, 124, 52}, true;
    // The screen inside its bezel.
    constexpr double sx1 = 0.15, sy1 = 0.21, sx2 = 0.85, sy2 = 0.735;  // 4:3
    if (x >= sx1 && x < sx2 && y >= sy1 && y < sy2)
        return c = ScenePixel(int((x - sx1) / (sx2 - sx1) * 16), int((y - sy1) / (sy2 - sy1) * 12)), true;
    if (InRoundedRect(x, y, 0.10, 0.16, 0.90, 0.785, 0.04)) return c = {208, 208, 200}, true;
    // The tile, darker towards the bottom.
    if (InRoundedRect(x, y, 0.03, 0.03, 0.97, 0.97, 0.17)) {
        const double k = 1.0 - 0.45 * y;
        return c = {uint8_t(40 * k), uint8_t(48 * k), uint8_t(112 * k)}, true;
    }
    return false;
}

}  // namespace

std::vector<uint8_t> DrawRgba(int size) {
    std::vector<uint8_t> rgba(size_t(size) * size * 4, 0);
    constexpr int kSamples = 4;
    for (int py = 0; py < size; ++py)
        for (int px = 0; px < size; ++px) {
            int hits = 0, r = 0, g = 0, b = 0;
            for (int sy = 0; sy < kSamples; ++sy)
                for (int sx = 0; sx < kSamples; ++sx) {
                    Rgb c{};
                    if (!Sample((px + (sx + 0.5) / kSamples) / size, (py + (sy + 0.5) / kSamples) / size, c)) continue;
                    ++hits, r += c.r, g += c.g, b += c.b;
                }
            uint8_t* out = &rgba[(size_t(py) * size + px) * 4];
            if (hits == 0) continue;
            out[0] = uint8_t(r / hits), out[1] = uint8_t(g / hits), out[2] = uint8_t(b / hits);
            out[3] = uint8_t(hits * 255 / (kSamples * kSamples));
        }
    return rgba;
}

}  // namespace icon
