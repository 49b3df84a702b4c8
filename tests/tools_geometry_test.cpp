// The tools' geometry and the seed fill, run directly on a fresh machine in
// mode 13h: outlines, curves, arrow outlines, turning, and the fill against a
// plain breadth-first reference on ordinary and hostile pictures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <deque>
#include <functional>
#include <numbers>
#include <random>
#include <tuple>
#include <vector>

#include "canvas/canvas.h"
#include "platform/graph/graph.h"
#include "platform/machine/host.h"
#include "platform/machine/machine.h"
#include "platform/machine/wrap16.h"
#include "shell/draw_state.h"
#include "tools/tools.h"

namespace {

// A picture holds one byte per pixel, row after row, so (10, 10) is at 10 * 320 + 10 = 3210.
constexpr int W = 320, H = 200;
using Picture = std::vector<uint8_t>;

// Every test starts from a reset machine, a default draw state and a black canvas. The helpers
// read and write the canvas directly, so the checks do not depend on the drawing code under test.
class ToolsGeometry : public ::testing::Test {
protected:
    void SetUp() override {
        machine::host::Reset(machine::Settings{});
        graph::InitGraphLibrary();
        int16_t driver = graph::Detect, mode = 0;
        graph::InitGraph(driver, mode, "");
        canvas::InitCanvas();
        canvas::SetUpCanvasSegment();
        shell::DrawState = shell::DrawStateRecord{};
        tools::InitTools();
        std::memset(Vram(), 0, W * H);
    }
    static uint8_t* Vram() { return canvas::Canvas(); }
    static uint8_t At(int x, int y) { return Vram()[y * W + x]; }
    static Picture Snapshot() { return Picture(Vram(), Vram() + W * H); }
    // Copies a full W * H bytes, so p must hold a whole picture.
    static void Load(const Picture& p) { std::memcpy(Vram(), p.data(), W * H); }
    // The box starts inside out, so the first lit pixel sets all four sides. A black canvas leaves
    // x1 = 320, x2 = -1 and count 0.
    struct Box { int x1 = W, y1 = H, x2 = -1, y2 = -1; int count = 0; };
    static Box LitBox() {
        Box b;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                if (At(x, y) != 0) {
                    b.x1 = std::min(b.x1, x); b.x2 = std::max(b.x2, x);
                    b.y1 = std::min(b.y1, y); b.y2 = std::max(b.y2, y);
                    ++b.count;
                }
        return b;
    }
    // The same seed gives the same picture on every platform, because the standard fixes the
    // output of mt19937.
    static Picture Noise(uint32_t seed) {
        std::mt19937 rng(seed);
        Picture p(W * H);
        for (auto& v : p) v = uint8_t(rng());
        return p;
    }
};

TEST_F(ToolsGeometry, PolyEllipseReachesOnePixelShortOfItsRadii) {
    graph::SetColor(15);
    graph::SetWriteMode(graph::CopyPut);
    tools::PolyEllipse(160, 100, 100, 50);
    const Box b = LitBox();
    EXPECT_EQ(b.x2, 259);  // 100 x 1023 >> 10 = 99
    // The vertical radius shrinks the same way: 50 x 1023 >> 10 = 49, so the outline runs from row
    // 51 to row 149.
    EXPECT_EQ(b.y1, 51);
    EXPECT_EQ(b.x1, 61);
    EXPECT_EQ(b.y2, 149);
    EXPECT_EQ(At(259, 100), 15);
    EXPECT_EQ(At(160, 51), 15);
    EXPECT_EQ(At(160, 149), 15);
    // The centre stays black: only the outline is drawn, not the inside.
    EXPECT_EQ(At(160, 100), 0);
}

TEST_F(ToolsGeometry, PolyEllipseTwiceInXorRestoresThePicture) {
    const Picture before = Noise(7);
    Load(before);
    graph::SetColor(0x5A);
    graph::SetWriteMode(graph::XORPut);
    // The second ellipse reaches past the left edge. The last has its centre off the canvas, yet
    // its arc crosses the bottom left corner from about (0, 168) to (49, 199), so clipping has to
    // be the same in both passes.
    const int16_t cases[][4] = {{160, 100, 100, 50}, {10, 10, 300, 7}, {100, 100, 3, 2},
                                {-50, 250, 120, 90}};
    for (const auto& c : cases) {
        tools::PolyEllipse(c[0], c[1], c[2], c[3]);
        // Without this check an ellipse that draws nothing would pass the restore test below.
        EXPECT_NE(Snapshot(), before) << c[2] << " x " << c[3];
        tools::PolyEllipse(c[0], c[1], c[2], c[3]);
        EXPECT_EQ(Snapshot(), before) << c[2] << " x " << c[3];
    }
    tools::PolyEllipse(100, 100, -1, 20);  // negative radius: nothing
    EXPECT_EQ(Snapshot(), before);
    tools::PolyEllipse(319, 0, 0, 0);      // radius 0: the point is inverted an even number of times
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(ToolsGeometry, CircleOutlineRadiiFromTheDragAndTheAspectRatio) {
    uint16_t xasp = 0, yasp = 0;
    graph::GetAspectRatio(xasp, yasp);
    graph::SetWriteMode(graph::XORPut);
    // The x radius is the length of the drag, rounded: a drag of 3 across and 4 down gives 5, and
    // one that goes nowhere gives 0.
    struct Case { int16_t ax, ay, bx, by, rx; } cases[] = {
        {100, 100, 130, 100, 30}, {100, 100, 103, 104, 5}, {50, 60, 50, 60, 0},
        {0, 0, 319, 199, 376}};  // sqrt(319^2 + 199^2) = 375.98
    for (const auto& c : cases) {
        tools::CircleOutline(c.ax, c.ay, c.bx, c.by);
        EXPECT_EQ(tools::Tools.radiusX, c.rx);
        // The y radius is scaled so that the circle looks round on pixels that are not square. At
        // a ratio of 5 to 6, for example, a radius of 30 would become 25 rows.
        EXPECT_EQ(tools::Tools.radiusY, machine::Wrap16(std::lround(c.rx * double(xasp) / yasp)));
        // Drawing the same outline again in XOR takes it off, which is why the canvas must be
        // black after the loop.
        tools::CircleOutline(c.ax, c.ay, c.bx, c.by);
    }
    EXPECT_EQ(LitBox().count, 0);
}

TEST_F(ToolsGeometry, BezierThroughCollinearPointsIsTheStraightSegment) {
    graph::SetColor(9);
    graph::SetWriteMode(graph::CopyPut);
    // Bline order: ends first and last, the third point in the middle.
    tools::BezierCurve(50, 100, 80, 100, 250, 100);
    Box b = LitBox();
    EXPECT_EQ(b.y1, 100);
    EXPECT_EQ(b.y2, 100);
    EXPECT_EQ(b.x1, 50);
    EXPECT_EQ(b.x2, 250);
    // Columns 50 to 250 are 201 pixels. As the box is one row high, this count also proves that
    // the line has no gaps.
    EXPECT_EQ(b.count, 201);

    // LitBox looks at the whole canvas, so the previous curve has to go before the next is
    // measured.
    std::memset(Vram(), 0, W * H);
    tools::BezierCurve(10, 10, 100, 100, 190, 190);
    b = LitBox();
    EXPECT_EQ(b.count, 181);
    for (int i = 10; i <= 190; ++i) EXPECT_EQ(At(i, i), 9) << i;

    std::memset(Vram(), 0, W * H);
    // With all three points equal the curve shrinks to a single pixel, which must still be drawn.
    tools::BezierCurve(70, 80, 70, 80, 70, 80);
    b = LitBox();
    EXPECT_EQ(b.count, 1);
    EXPECT_EQ(At(70, 80), 9);
}

TEST_F(ToolsGeometry, BezierStartsAndEndsAtItsEndPointsAndStaysInTheirHull) {
    graph::SetColor(3);
    tools::BezierCurve(20, 180, 160, 10, 300, 180);
    EXPECT_EQ(At(20, 180), 3);
    EXPECT_EQ(At(300, 180), 3);
    const Box b = LitBox();
    EXPECT_EQ(b.x1, 20);
    EXPECT_EQ(b.x2, 300);
    EXPECT_EQ(b.y2, 180);
    // At the middle of the curve each end counts a quarter and the pull point a half: 45 + 5 + 45
    // = 95.
    EXPECT_EQ(b.y1, 95);  // the apex of the curve is halfway to the pull point: (180 + 10) / 2
}

TEST_F(ToolsGeometry, DirectionCoversEveryQuadrantAndTheAxes) {
    const double pi = std::numbers::pi;
    // dy comes first and grows downwards. A drag of no length counts as pi / 2, where atan2 would
    // give 0, and straight left is +pi, not -pi.
    struct Case { int dy, dx; double angle; } cases[] = {
        {0, 0, pi / 2},   {5, 0, pi / 2},       {-5, 0, -pi / 2},     {0, 7, 0.0},
        {0, -7, pi},      {1, 1, pi / 4},       {1, -1, 3 * pi / 4},  {-1, -1, -3 * pi / 4},
        {-1, 1, -pi / 4}, {3, -4, std::atan2(3.0, -4.0)}};
    for (const auto& c : cases)
        EXPECT_NEAR(tools::Direction(c.dy, c.dx), c.angle, 1e-12) << c.dy << "," << c.dx;
}

TEST_F(ToolsGeometry, RotatePointTurnsAboutTheOrigin) {
    const double pi = std::numbers::pi;
    // Since y grows downwards, a positive angle turns clockwise: the offset (10, 0) turned by pi /
    // 2 becomes (0, 10), so (110, 100) lands on (100, 110).
    struct Case { tools::Point16 p, o; double r; tools::Point16 want; } cases[] = {
        {{110, 100}, {100, 100}, pi / 2, {100, 110}},  // a quarter turn clockwise on screen
        {{110, 100}, {100, 100}, pi, {90, 100}},
        {{113, 104}, {100, 100}, 0.0, {113, 104}},     // exactly 0: untouched
        {{100, 100}, {100, 100}, 1.0, {100, 100}},     // on the origin it stays
        {{100, 90}, {100, 100}, -pi / 2, {90, 100}}};
    for (const auto& c : cases) {
        // RotatePoint changes its argument in place, so it gets a copy of the table entry.
        tools::Point16 p = c.p;
        tools::RotatePoint(p, c.o, c.r);
        EXPECT_EQ(p.x, c.want.x);
        EXPECT_EQ(p.y, c.want.y);
    }
}

TEST_F(ToolsGeometry, ArrowStraightUpIsDrawnUnturned) {
    tools::Point16 o[8];
    tools::ArrowOutline(100, 150, 100, 50, tools::kArrow, o);
    // P1 to P8 are o[0] to o[7]. The tip is o[4], 15 pixels beyond the end of the drag at y = 50
    // and one pixel to the right of its line.
    const tools::Point16 want[8] = {{98, 150}, {103, 150}, {103, 50}, {108, 50},
                                    {101, 35}, {94, 50},   {99, 50},  {99, 150}};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(o[i].x, want[i].x) << "P" << i + 1;
        EXPECT_EQ(o[i].y, want[i].y) << "P" << i + 1;
    }
    // The wide line is the same without its head.
    tools::ArrowOutline(100, 150, 100, 50, tools::kWideLine, o);
    EXPECT_EQ(o[4].y, 50);
    // div drops the fraction towards zero, so -5 div 2 is -2; rounding down would give -3 and move
    // the edge by a pixel.
    EXPECT_EQ(o[3].x, 101);  // m = (0 - 5) div 2 = -2
}

TEST_F(ToolsGeometry, ArrowTurnsOntoTheDrag) {
    tools::Point16 o[8];
    tools::ArrowOutline(100, 100, 200, 100, tools::kArrow, o);  // to the right
    EXPECT_EQ(o[4].x, 215);
    // The unturned tip is one pixel beside the line. Turning the arrow carries that pixel into the
    // other coordinate, hence the tolerance of 1.
    EXPECT_NEAR(o[4].y, 100, 1);
    tools::ArrowOutline(100, 100, 100, 160, tools::kArrow, o);  // straight down
    EXPECT_EQ(o[4].y, 175);
    EXPECT_NEAR(o[4].x, 100, 1);
    // A drag of no length has no direction of its own, so the arrow keeps its upright form: the
    // tip is at 70 - 15 = 55 and the head's base stays on row 70.
    tools::ArrowOutline(60, 70, 60, 70, tools::kArrow, o);       // a click: head only, up
    EXPECT_EQ(o[4].x, 61);
    EXPECT_EQ(o[4].y, 55);
    EXPECT_EQ(o[2].y, 70);
}

TEST_F(ToolsGeometry, ArrowAtItsLimitsDrawsOnlyOnTheCanvas) {
    // The smallest and largest sizes and widths in all four pairings, then one ordinary arrow. The
    // drag ends near the top right corner, so a long head runs off the canvas.
    struct Case { int16_t size, width; } cases[] = {{0, 1}, {100, 50}, {0, 50}, {100, 1}, {2, 10}};
    for (const auto& c : cases) {
        std::memset(Vram(), 0, W * H);
        shell::DrawState.arrowSize = c.size;
        shell::DrawState.arrowWidth = c.width;
        shell::DrawState.frontColour = 12;
        graph::SetColor(12);
        graph::SetWriteMode(graph::CopyPut);
        tools::ArrowShape(5, 195, 315, 3, tools::kArrow);
        const Box b = LitBox();
        // The drag covers columns 5 to 315, which is 311 of them, so even the thinnest arrow has
        // to light more than 300 pixels.
        EXPECT_GT(b.count, 300) << c.size << "/" << c.width;
        EXPECT_EQ(At(5, 195), 12);
        EXPECT_EQ(At(315, 3), 12);
    }
}

// --------------------------------------------------------------- seed fill

// 4-connected component of the seed's colour, breadth first.
Picture ReferenceFill(Picture p, int sx, int sy, uint8_t colour) {
    const uint8_t old = p[sy * W + sx];
    // Without this return a filled pixel would still match the old colour and be queued again
    // without end.
    if (old == colour) return p;
    std::deque<int> q{sy * W + sx};
    p[sy * W + sx] = colour;
    while (!q.empty()) {
        const int i = q.front();
        q.pop_front();
        const int x = i % W, y = i / W;
        const int next[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
        for (const auto& n : next) {
            // The coordinates are checked before the index is formed, because x = -1 in row 5
            // would give 1599, the last pixel of row 4.
            if (n[0] < 0 || n[0] >= W || n[1] < 0 || n[1] >= H) continue;
            const int j = n[1] * W + n[0];
            if (p[j] != old) continue;
            // Pixels are coloured when they are queued, not when they are taken out, so each
            // enters the queue at most once.
            p[j] = colour;
            q.push_back(j);
        }
    }
    return p;
}

// Pictures in two colours (0 open, 1 wall) that make the fill branch a lot.
struct Pattern { const char* name; std::function<bool(int x, int y)> wall; int sx, sy; };

// Each seed has to lie on an open pixel, or the test skips the picture. The noise entries compare
// the top byte of a hash with a limit: 102 of 256 values is about 40% wall, 77 about 30%.
const Pattern kPatterns[] = {
    {"empty", [](int, int) { return false; }, 160, 100},
    {"empty from x = 0", [](int, int) { return false; }, 0, 57},
    {"empty from x = 319", [](int, int) { return false; }, 319, 142},
    {"empty from a corner", [](int, int) { return false; }, 319, 199},
    {"box", [](int x, int y) {
         return (x >= 50 && x <= 250 && (y == 40 || y == 160)) ||
                (y >= 40 && y <= 160 && (x == 50 || x == 250)); }, 100, 100},
    {"box with a one-pixel gap", [](int x, int y) {
         // The gap in the top wall lets the fill out, so the area outside the box has to be filled
         // through one pixel.
         if (x == 150 && y == 40) return false;
         return (x >= 50 && x <= 250 && (y == 40 || y == 160)) ||
                (y >= 40 && y <= 160 && (x == 50 || x == 250)); }, 100, 100},
    {"touching at a corner", [](int x, int y) {
         // The two open quarters meet only diagonally, at (159, 99) and (160, 100). The fill must
         // not pass from one to the other.
         const bool a = x < 160 && y < 100, b = x >= 160 && y >= 100;
         return !(a || b); }, 20, 20},
    {"checkerboard", [](int x, int y) { return (x + y) % 2 != 0; }, 0, 0},
    {"vertical comb", [](int x, int y) { return y != 199 && x % 2 == 1; }, 0, 0},
    {"horizontal comb", [](int x, int y) { return x != 0 && y % 2 == 1; }, 319, 198},
    {"serpentine", [](int x, int y) {
         if (y % 2 == 0) return false;
         // Row 1 is open only at x = 319 and row 3 only at x = 0, so the area is one long path
         // that changes direction at each even row.
         return (y / 2) % 2 == 0 ? x != 319 : x != 0; }, 0, 0},
    {"comb of combs", [](int x, int y) {
         // Teeth two apart on every fourth row, joined by spines; spines alternate ends.
         if (y % 4 == 0) return false;
         // Row 2 is open except at x = 319 and row 6 except at x = 0, while the odd rows have an
         // opening in every second column.
         if (y % 4 == 2) return ((y / 4) % 2 == 0) ? x == 319 : x == 0;
         return x % 2 == 1; }, 160, 0},
    {"ladder", [](int x, int y) { return y % 2 == 1 && x % 2 == 1; }, 1, 0},
    {"diagonal lattice", [](int x, int y) { return (x + 2 * y) % 5 == 0 || (2 * x + y) % 7 == 0; }, 1, 1},
    {"open bands between rows with one wall pixel", [](int x, int y) {
         // The wall pixel sits at the edges of the row and of its vector blocks.
         static const int kAt[] = {0, 319, 31, 32, 63, 64, 255, 256, 288, 160};
         // Row 3 has its wall at x = 0, row 10 at 319 and row 17 at 31. A scan that mishandles a
         // block edge would paint over the wall or stop short of it.
         return y % 7 == 3 && x == kAt[(y / 7) % 10]; }, 100, 0},
    {"open bands, seed on the bottom row", [](int x, int y) {
         // Two walls in every ninth row, at places that shift from row to row: row 4 has them at
         // 148 and 219.
         return y % 9 == 4 && (x == (y * 37) % 320 || x == (y * 53 + 7) % 320); }, 5, 199},
    {"one wall pixel in each of the last 32 columns, seed on the bottom row", [](int x, int y) {
         // The last block of a row's vector check; the first fill goes up from row 199.
         return y % 6 == 2 && x == 288 + (y / 6) % 32; }, 17, 199},
    {"noise 40%", [](int x, int y) { return (uint32_t(x * 7919 + y * 104729) * 2654435761u >> 24) < 102; }, 3, 3},
    {"noise 30%", [](int x, int y) { return (uint32_t(x * 7919 + y * 104729) * 2654435761u >> 24) < 77; }, 3, 3},
};

// Each picture through the widest vector scans, through SSE2 and through the
// plain loops.
class SeedFillPatterns : public ToolsGeometry,
                         public ::testing::WithParamInterface<std::tuple<Pattern, int>> {};

TEST_P(SeedFillPatterns, FillsExactlyTheReachableArea) {
    const auto& [pat, vectorBits] = GetParam();
    Picture p(W * H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) p[y * W + x] = pat.wall(x, y) ? 1 : 0;
    if (p[pat.sy * W + pat.sx] != 0) GTEST_SKIP() << "seed on a wall";
    Load(p);
    // The reference works on its own copy, so p still holds the picture that was loaded.
    const Picture want = ReferenceFill(p, pat.sx, pat.sy, 4);
    tools::SeedFillVectorBits(vectorBits);
    tools::SeedFill(machine::Wrap16(pat.sx), machine::Wrap16(pat.sy), 4);
    // The scan width is a setting shared by all fills, so the widest is put back for the tests
    // that follow.
    tools::SeedFillVectorBits(256);
    EXPECT_EQ(Snapshot(), want) << pat.name;
    EXPECT_LE(tools::SeedFillPeakDepth(), tools::kFillStackCapacity);
    // A fill also leaves its colour behind as the current drawing colour.
    EXPECT_EQ(graph::GetColor(), 4);
}

INSTANTIATE_TEST_SUITE_P(Pictures, SeedFillPatterns,
                         ::testing::Combine(::testing::ValuesIn(kPatterns), ::testing::Values(256, 128, 0)),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores and must
                             // differ, so "noise 40%" at 256 bits becomes noise_40__256_bit. The
                             // cast keeps isalnum away from negative char values.
                             std::string n = std::get<0>(info.param).name;
                             for (char& c : n) if (!std::isalnum(uint8_t(c))) c = '_';
                             return n + "_" + std::to_string(std::get<1>(info.param)) + "_bit";
                         });

TEST_F(ToolsGeometry, SeedFillKeepsFarMoreSegmentsThanAFewHundred) {
    // Open rows joined by teeth: each tooth row leaves 160 segments pending,
    // so 100 of them need about 16000 places on the stack at once.
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) Vram()[y * W + x] = (y % 2 == 1 && x % 2 == 1) ? 1 : 0;
    tools::SeedFill(1, 0, 5);
    // The right picture alone would not show that the stack was ever this full, so the depth is
    // checked as well.
    EXPECT_GT(tools::SeedFillPeakDepth(), 15000);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            ASSERT_EQ(At(x, y), (y % 2 == 1 && x % 2 == 1) ? 1 : 5) << x << "," << y;
}

TEST_F(ToolsGeometry, SeedFillOfTheEmptyCanvasFillsAll64000Pixels) {
    tools::SeedFill(0, 0, 200);
    // ASSERT stops at the first wrong pixel instead of reporting thousands.
    for (int i = 0; i < W * H; ++i) ASSERT_EQ(Vram()[i], 200) << i;
}

TEST_F(ToolsGeometry, SeedFillOnTheNewColourOrOffTheCanvasChangesNothing) {
    const Picture before = Noise(3);
    Load(before);
    // The new colour is the one already under the seed, so there is nothing to fill.
    tools::SeedFill(10, 10, At(10, 10));
    tools::SeedFill(-1, 10, 1);
    // One column too far matters: 10 * 320 + 320 = 3520 is pixel (0, 11), so without a check on x
    // the fill would start on the canvas in the wrong row.
    tools::SeedFill(320, 10, 1);
    tools::SeedFill(10, 200, 1);
    tools::SeedFill(10, -5, 1);
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(ToolsGeometry, SeedFillMatchesTheReferenceOnRandomPictures) {
    // Two colours near the percolation threshold give the most ragged areas.
    std::mt19937 rng(12345);
    for (int round = 0; round < 12; ++round) {
        // Walls go from 30% to 63%. With four neighbours, open areas stop spanning a large grid at
        // about 41% walls, so the rounds lie on both sides of that point.
        const int wallPercent = 30 + round * 3;
        Picture p(W * H);
        for (auto& v : p) v = (rng() % 100) < uint32_t(wallPercent) ? 1 : 0;
        const int sx = int(rng() % W), sy = int(rng() % H);
        // The seed is opened by force, so each round has an area to fill even when the picture is
        // mostly wall.
        p[sy * W + sx] = 0;
        Load(p);
        tools::SeedFill(machine::Wrap16(sx), machine::Wrap16(sy), 2);
        ASSERT_EQ(Snapshot(), ReferenceFill(p, sx, sy, 2)) << wallPercent << "%";
    }
}

}  // namespace
