// Curves and filled shapes: circles, arcs, ellipses, pie slices, polygons.
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/graph/graph.h"
#include "platform/graph/graph_internal.h"

namespace graph {

using namespace detail;

namespace {

constexpr double kPi = 3.14159265358979323846;

uint16_t AspectRadius(uint16_t r) {
    return uint16_t((uint32_t(r) * kAspectX + kAspectY / 2) / kAspectY);
}

// An angle range, counter-clockwise from start, in degrees.
struct Sweep {
    double start = 0;
    double length = 360;   // 0 draws nothing, 360 or more the whole curve
};

Sweep MakeSweep(int16_t startAngle, int16_t endAngle) {
    Sweep s;
    const int32_t diff = int32_t(endAngle) - startAngle;
    int32_t st = startAngle % 360;
    if (st < 0) st += 360;
    s.start = st;
    if (diff == 0) s.length = 0;
    else if (diff >= 360 || diff <= -360) s.length = 360;
    else s.length = double(((diff % 360) + 360) % 360);
    return s;
}

// Angle of a point of the ellipse, as it looks on the display: the radii
// undo the squashing, so a Circle's quarter marks sit at 90 degrees.
double PointAngle(int32_t dx, int32_t dy, uint16_t rx, uint16_t ry) {
    if (dx == 0 && dy == 0) return 0;
    const double fx = double(dx) / (rx ? rx : 1);
    const double fy = -double(dy) / (ry ? ry : 1);
    double a = std::atan2(fy, fx) * 180.0 / kPi;
    if (a < 0) a += 360;
    return a;
}

bool InSweep(double angle, const Sweep& s) {
    if (s.length >= 360) return true;
    double d = angle - s.start;
    if (d < 0) d += 360;
    if (d >= 360) d -= 360;
    return d <= s.length + 1e-9;
}

// Visits one quarter of an ellipse's outline (dx, dy >= 0): the flat part
// stepped along x, the steep part along y, so the curve is connected for
// any radii without large intermediate products.
template <typename F>
void QuarterPoints(uint16_t rx, uint16_t ry, F&& f) {
    if (rx == 0 || ry == 0) {
        // A straight stroke: visit every pixel along it.
        for (int32_t x = 0; x <= rx; ++x) f(x, 0);
        for (int32_t y = 0; y <= ry; ++y) f(0, y);
        return;
    }
    const double a = rx, b = ry;
    const double n = std::sqrt(a * a + b * b);
    const int32_t xm = int32_t(a * a / n);
    const int32_t ym = int32_t(b * b / n);
    for (int32_t x = 0; x <= xm; ++x) {
        const double t = double(x) / a;
        f(x, int32_t(std::lround(b * std::sqrt(std::max(0.0, 1 - t * t)))));
    }
    for (int32_t y = 0; y <= ym; ++y) {
        const double t = double(y) / b;
        f(int32_t(std::lround(a * std::sqrt(std::max(0.0, 1 - t * t)))), y);
    }
}

// The outline of an ellipse (or the part of it in the sweep) in the current
// colour, write mode and thickness; callers start the shape.
void EllipseOutline(int32_t cx, int32_t cy, uint16_t rx, uint16_t ry, const Sweep& sweep) {
    if (sweep.length <= 0) return;
    const ClipRect clip = DrawClip();
    const bool thick = S().thickness == ThickWidth;
    // Nothing of a curve wholly outside the window is visited point by point.
    const int32_t w = thick ? 1 : 0;
    if (cx + int32_t(rx) + w < clip.x1 || cx - int32_t(rx) - w > clip.x2 ||
        cy + int32_t(ry) + w < clip.y1 || cy - int32_t(ry) - w > clip.y2)
        return;
    auto plot = [&](int32_t dx, int32_t dy) {
        if (sweep.length < 360 && !InSweep(PointAngle(dx, dy, rx, ry), sweep)) return;
        const int32_t x = cx + dx, y = cy + dy;
        PlotClipped(x, y, clip);
        if (thick) {
            PlotClipped(x - 1, y, clip);
            PlotClipped(x + 1, y, clip);
            PlotClipped(x, y - 1, clip);
            PlotClipped(x, y + 1, clip);
        }
    };
    QuarterPoints(rx, ry, [&](int32_t dx, int32_t dy) {
        plot(dx, dy);
        plot(-dx, dy);
        plot(dx, -dy);
        plot(-dx, -dy);
    });
}

// Half width of the ellipse's row at offset dy from the centre.
int32_t HalfWidth(int32_t dy, uint16_t rx, uint16_t ry) {
    if (ry == 0) return dy == 0 ? rx : -1;
    const double t = double(dy) / ry;
    if (t * t > 1) return -1;
    return int32_t(std::lround(rx * std::sqrt(std::max(0.0, 1 - t * t))));
}

// Fills the ellipse's inside (the part in the sweep) with the fill style.
void EllipseFill(int32_t cx, int32_t cy, uint16_t rx, uint16_t ry, const Sweep& sweep) {
    if (sweep.length <= 0) return;
    const ClipRect clip = DrawClip();
    const int32_t top = std::max(cy - int32_t(ry), clip.y1);
    const int32_t bottom = std::min(cy + int32_t(ry), clip.y2);
    for (int32_t y = top; y <= bottom; ++y) {
        const int32_t hw = HalfWidth(y - cy, rx, ry);
        if (hw < 0) continue;
        const int32_t xa = std::max(cx - hw, clip.x1), xb = std::min(cx + hw, clip.x2);
        if (xa > xb) continue;
        if (sweep.length >= 360) {
            FillSpan(y, xa, xb, clip);
            continue;
        }
        // The row's pixels inside the sweep, one span for each run of them.
        auto inside = [&](int32_t x) { return InSweep(PointAngle(x - cx, y - cy, rx, ry), sweep); };
        for (int32_t x = xa; x <= xb; ++x) {
            if (!inside(x)) continue;
            const int32_t first = x;
            while (x < xb && inside(x + 1)) ++x;
            FillSpan(y, first, x, clip);
        }
    }
}

void EndPoint(int32_t cx, int32_t cy, uint16_t rx, uint16_t ry, double degrees, int32_t& x,
              int32_t& y) {
    const double r = degrees * kPi / 180.0;
    x = cx + int32_t(std::lround(rx * std::cos(r)));
    y = cy - int32_t(std::lround(ry * std::sin(r)));
}

// Four corners joined by two level and two upright edges, in either order.
bool UprightRectangle(uint16_t count, const int32_t* xs, const int32_t* ys) {
    if (count != 4) return false;
    const bool levelFirst = ys[0] == ys[1] && xs[1] == xs[2] && ys[2] == ys[3] && xs[3] == xs[0];
    const bool uprightFirst = xs[0] == xs[1] && ys[1] == ys[2] && xs[2] == xs[3] && ys[3] == ys[0];
    return levelFirst || uprightFirst;
}

}  // namespace

void Circle(int16_t x, int16_t y, uint16_t radius) {
    BeginShape(S().writeMode == XORPut);
    EllipseOutline(ToScreenX(x), ToScreenY(y), radius, AspectRadius(radius), Sweep{});
}

void Arc(int16_t x, int16_t y, int16_t startAngle, int16_t endAngle, uint16_t radius) {
    BeginShape(S().writeMode == XORPut);
    EllipseOutline(ToScreenX(x), ToScreenY(y), radius, AspectRadius(radius),
                   MakeSweep(startAngle, endAngle));
}

void Ellipse(int16_t x, int16_t y, int16_t startAngle, int16_t endAngle, uint16_t xRadius,
             uint16_t yRadius) {
    BeginShape(S().writeMode == XORPut);
    EllipseOutline(ToScreenX(x), ToScreenY(y), xRadius, yRadius, MakeSweep(startAngle, endAngle));
}

void FillEllipse(int16_t x, int16_t y, uint16_t xRadius, uint16_t yRadius) {
    const int32_t cx = ToScreenX(x), cy = ToScreenY(y);
    EllipseFill(cx, cy, xRadius, yRadius, Sweep{});
    BeginShape(S().writeMode == XORPut);
    EllipseOutline(cx, cy, xRadius, yRadius, Sweep{});
}

void PieSlice(int16_t x, int16_t y, int16_t startAngle, int16_t endAngle, uint16_t radius) {
    const int32_t cx = ToScreenX(x), cy = ToScreenY(y);
    const uint16_t ry = AspectRadius(radius);
    const Sweep sweep = MakeSweep(startAngle, endAngle);
    if (sweep.length <= 0) return;
    EllipseFill(cx, cy, radius, ry, sweep);
    BeginShape(S().writeMode == XORPut);
    EllipseOutline(cx, cy, radius, ry, sweep);
    if (sweep.length < 360) {
        const ClipRect clip = DrawClip();
        int32_t ex, ey;
        EndPoint(cx, cy, radius, ry, sweep.start, ex, ey);
        StrokeLine(cx, cy, ex, ey, clip, S().linePattern, S().thickness == ThickWidth);
        EndPoint(cx, cy, radius, ry, sweep.start + sweep.length, ex, ey);
        StrokeLine(cx, cy, ex, ey, clip, S().linePattern, S().thickness == ThickWidth);
    }
}

void FillPoly(uint16_t count, const PointType* points) {
    if (count == 0 || !points) return;
    const ClipRect clip = DrawClip();
    // The corners in screen coordinates; a small polygon's on the stack.
    constexpr uint16_t kSmall = 16;
    int32_t smallXs[kSmall], smallYs[kSmall];
    std::vector<int32_t> bigXs(count > kSmall ? count : 0), bigYs(count > kSmall ? count : 0);
    int32_t* const xs = count > kSmall ? bigXs.data() : smallXs;
    int32_t* const ys = count > kSmall ? bigYs.data() : smallYs;
    int32_t top = INT32_MAX, bottom = INT32_MIN;
    for (uint16_t i = 0; i < count; ++i) {
        xs[i] = ToScreenX(points[i].x);
        ys[i] = ToScreenY(points[i].y);
        top = std::min(top, ys[i]);
        bottom = std::max(bottom, ys[i]);
    }
    // Even-odd rule at pixel centres; an edge counts for rows from its upper
    // end up to, not including, its lower end, so vertices are not doubled.
    const int32_t lastRow = bottom - 1;
    top = std::max(top, clip.y1);
    bottom = std::min(bottom, clip.y2);
    if (UprightRectangle(count, xs, ys)) {
        // The rule gives every row but the last the span between the two
        // upright edges.
        const int32_t left = std::min(xs[0], xs[2]), right = std::max(xs[0], xs[2]);
        for (int32_t y = top; y <= std::min(bottom, lastRow); ++y) FillSpan(y, left, right, clip);
        bottom = top - 1;
    }
    std::vector<double> cross;
    for (int32_t y = top; y <= bottom; ++y) {
        cross.clear();
        for (uint16_t i = 0; i < count; ++i) {
            const uint16_t j = uint16_t(i + 1 == count ? 0 : i + 1);
            int32_t ya = ys[i], yb = ys[j], xa = xs[i], xb = xs[j];
            if (ya == yb) continue;
            if (ya > yb) { std::swap(ya, yb); std::swap(xa, xb); }
            if (y < ya || y >= yb) continue;
            cross.push_back(xa + double(y - ya) * double(xb - xa) / double(yb - ya));
        }
        std::sort(cross.begin(), cross.end());
        for (size_t k = 0; k + 1 < cross.size(); k += 2) {
            const double l = std::ceil(cross[k]), r = std::floor(cross[k + 1]);
            if (l > r) continue;
            const int32_t xl = int32_t(std::max<double>(l, clip.x1 - 1));
            const int32_t xr = int32_t(std::min<double>(r, clip.x2 + 1));
            FillSpan(y, xl, xr, clip);
        }
    }
    // The closed outline with the current line settings.
    BeginShape(S().writeMode == XORPut);
    const uint16_t pattern = S().linePattern;
    const bool thick = S().thickness == ThickWidth;
    for (uint16_t i = 0; i < count; ++i) {
        const uint16_t j = uint16_t(i + 1 == count ? 0 : i + 1);
        StrokeLine(xs[i], ys[i], xs[j], ys[j], clip, pattern, thick);
    }
}

}  // namespace graph
