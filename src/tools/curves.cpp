// Circle and ellipse rubber bands from a fixed sine table, and the quadratic
// Bezier curve of the Spline and Bline tools.
#include <cmath>

#include "platform/graph/graph.h"
#include "platform/machine/wrap16.h"
#include "tools/drag.h"
#include "tools/tools.h"

namespace tools {

namespace {

// sin(0, 6, ..., 90 degrees) x 1024; the last entry stays 1023 so products fit
// the old 16-bit shifts and the rightmost point is one pixel short of rx.
constexpr int16_t SineTable[16] = {0,   107, 213, 316, 417, 512, 602,  685,
                                   761, 828, 887, 936, 974, 1001, 1019, 1023};

}  // namespace

int32_t RoundHalfAway(double v) {
    double r = std::round(v);  // std::round already rounds halves away from zero
    if (r > 2147483647.0) return 2147483647;
    if (r < -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(r);
}

void PolyEllipse(int16_t cx, int16_t cy, int16_t rx, int16_t ry) {
    if (rx < 0 || ry < 0) return;
    int32_t px[16], py[16];
    for (int k = 0; k < 16; ++k) {
        px[k] = (static_cast<int32_t>(rx) * SineTable[k]) >> 10;
        py[k] = (static_cast<int32_t>(ry) * SineTable[15 - k]) >> 10;
    }
    for (int k = 1; k < 16; ++k) {
        const int32_t x0 = px[k - 1], y0 = py[k - 1], x1 = px[k], y1 = py[k];
        graph::Line(machine::Wrap16(cx - x0), machine::Wrap16(cy + y0), machine::Wrap16(cx - x1), machine::Wrap16(cy + y1));
        graph::Line(machine::Wrap16(cx + x0), machine::Wrap16(cy + y0), machine::Wrap16(cx + x1), machine::Wrap16(cy + y1));
        graph::Line(machine::Wrap16(cx + x0), machine::Wrap16(cy - y0), machine::Wrap16(cx + x1), machine::Wrap16(cy - y1));
        graph::Line(machine::Wrap16(cx - x0), machine::Wrap16(cy - y0), machine::Wrap16(cx - x1), machine::Wrap16(cy - y1));
    }
}

void CircleOutline(int16_t ax, int16_t ay, int16_t bx, int16_t by) {
    const double dy = static_cast<double>(ay) - by, dx = static_cast<double>(bx) - ax;
    const int32_t rx = RoundHalfAway(std::sqrt(dy * dy + dx * dx));
    const double yasp = Tools.yAsp == 0 ? 1.0 : Tools.yAsp;
    const int32_t ry = RoundHalfAway(static_cast<double>(rx) * Tools.xAsp / yasp);
    Tools.radiusX = machine::Wrap16(rx);
    Tools.radiusY = machine::Wrap16(ry);
    PolyEllipse(ax, ay, Tools.radiusX, Tools.radiusY);
}

void BezierCurve(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    static const double kCoefficient[3] = {1.0, 2.0, 1.0};
    const double step = 1.0 / 19.0;
    int16_t sx[20], sy[20];
    for (int i = 1; i <= 20; ++i) {
        const double t = (i - 1) * step;
        double u, s, X, Y;
        // Horner's rule from whichever end keeps the power of u at most 1.
        if (t <= 0.5) {
            u = t / (1.0 - t);
            s = (1.0 - t) * (1.0 - t);
            X = x2;
            X = X * u + kCoefficient[1] * x1;
            X = X * u + kCoefficient[0] * x0;
            Y = y2;
            Y = Y * u + kCoefficient[1] * y1;
            Y = Y * u + kCoefficient[0] * y0;
        } else {
            u = (1.0 - t) / t;
            s = t * t;
            X = x0;
            X = X * u + kCoefficient[1] * x1;
            X = X * u + kCoefficient[2] * x2;
            Y = y0;
            Y = Y * u + kCoefficient[1] * y1;
            Y = Y * u + kCoefficient[2] * y2;
        }
        sx[i - 1] = machine::Wrap16(RoundHalfAway(X * s));
        sy[i - 1] = machine::Wrap16(RoundHalfAway(Y * s));
    }
    for (int i = 0; i < 19; ++i) graph::Line(sx[i], sy[i], sx[i + 1], sy[i + 1]);
}

}  // namespace tools
