// The graphics library's drawing primitives: small golden pictures and
// properties over many random arguments.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/graph/graph.h"
#include "platform/machine/host.h"
#include "platform/machine/machine.h"
#include "platform/machine/wrap16.h"

namespace {

using namespace graph;

// Base of the video segment, one byte per pixel. The tests index it as y * 320 + x, so the screen
// fills bytes 0 to 63999; the 1536 bytes after it show nothing on screen, and several tests check
// that they stay as they were.
uint8_t* Vram() { return machine::Segment(machine::kVideoSegment); }

// Fixture that gives each test the same start: machine reset, library initialised, canvas zero.
// Tests may therefore leave viewports, styles and write modes changed without affecting one
// another.
class GraphTest : public ::testing::Test {
protected:
    void SetUp() override {
        machine::host::Reset(machine::Settings{});
        InitGraphLibrary();
        // Clears the full 64 KB and not just the visible part, so that a test can also tell when a
        // byte past row 199 was written.
        std::memset(Vram(), 0, 65536);
        // The library starts with colour 15, which Picture would print as 'f'. With colour 1 a
        // plain outline reads as '#'.
        SetColor(1);
    }

    // The pixels of a window as text: '.' for 0, '#' for colour 1, otherwise
    // the digit or letter of the value.
    static std::string Picture(int x0, int y0, int w, int h) {
        // Reads memory directly, so the window is in screen coordinates whatever viewport is set.
        // Each row, the last included, ends in a newline, and the expected texts must do the same.
        std::string s;
        for (int y = y0; y < y0 + h; ++y) {
            for (int x = x0; x < x0 + w; ++x) {
                const uint8_t v = Vram()[y * 320 + x];
                // Values from 10 up map to letters: 10 is 'a', 15 is 'f', 35 is 'z'. Golden cases
                // should keep to colours below 36, since higher values run past the letters.
                s += v == 0 ? '.' : v == 1 ? '#' : v < 10 ? char('0' + v) : char('a' + v - 10);
            }
            s += '\n';
        }
        return s;
    }
};

// ------------------------------------------------------------ golden pictures

struct GoldenCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture. Each starts from the
    // state SetUp leaves and sets whatever else its picture depends on.
    void (*draw)();
    // Window to compare, in screen coordinates. It should be a little larger than the shape,
    // because a lit pixel outside it fails the test too.
    int x0, y0, w, h;
    const char* expected;
};

// The pictures are worked out from the drawing rules. In the first, dx is 7 and dy is 3, so the
// row offset at step i is floor((6i + 7) / 14): 0 0 1 1 2 2 3 3, which gives four rows of two
// pixels each.
const GoldenCase kGolden[] = {
    {"line both ends, Bresenham", [] { Line(2, 1, 9, 4); }, 0, 0, 12, 6,
     "............\n"
     "..##........\n"
     "....##......\n"
     "......##....\n"
     "........##..\n"
     "............\n"},
    {"steep line upwards", [] { Line(3, 5, 1, 0); }, 0, 0, 5, 6,
     ".#...\n"
     ".#...\n"
     "..#..\n"
     "..#..\n"
     "...#.\n"
     "...#.\n"},
    {"thick line is three wide across", [] {
         // Thickness is added across the major axis only: the level line at y = 2 covers rows 1 to
         // 3 and the upright one at x = 9 covers columns 8 to 10, while neither gets longer at its
         // ends.
         SetLineStyle(SolidLn, 0, ThickWidth);
         Line(1, 2, 6, 2);
         Line(9, 1, 9, 3);
     }, 0, 0, 12, 5,
     "............\n"
     ".######.###.\n"
     ".######.###.\n"
     ".######.###.\n"
     "............\n"},
    {"dotted line pattern from the first end", [] {
         // The pattern argument counts only for UserBitLn; here 0 is passed and the built-in dots
         // still appear. Bit 15 belongs to the first pixel, so 0xA000, binary 1010 followed by
         // zeros, lights steps 0 and 2 and leaves the rest of the ten dark.
         SetLineStyle(DottedLn, 0, NormWidth);
         Line(0, 0, 9, 0);
         SetLineStyle(UserBitLn, 0xA000, NormWidth);
         Line(0, 1, 9, 1);
     }, 0, 0, 10, 2,
     "##..##..##\n"
     "#.#.......\n"},
    {"rectangle", [] { Rectangle(5, 3, 1, 1); }, 0, 0, 7, 5,
     ".......\n"
     ".#####.\n"
     ".#...#.\n"
     ".#####.\n"
     ".......\n"},
    {"circle takes the aspect ratio", [] { Circle(3, 2, 3); }, 0, 0, 7, 5,
     "..###..\n"
     "##...##\n"
     "#.....#\n"
     "##...##\n"
     "..###..\n"},
    {"thick circle: each point of the thin one with its four neighbours", [] {
         // The thin circle of radius 3 reaches 3 columns and 2 rows from its centre, as in the
         // picture before. Thickness adds one pixel each way, so this one spans columns 1 to 9 and
         // rows 1 to 7.
         SetLineStyle(SolidLn, 0, ThickWidth);
         Circle(5, 4, 3);
     }, 0, 0, 11, 9,
     "...........\n"
     "....###....\n"
     "..#######..\n"
     ".#########.\n"
     ".###...###.\n"
     ".#########.\n"
     "..#######..\n"
     "....###....\n"
     "...........\n"},
    {"quarter arc, counter-clockwise from 3 o'clock", [] { Arc(3, 2, 0, 90, 3); }, 0, 0, 7, 5,
     "...##..\n"
     ".....##\n"
     "......#\n"
     ".......\n"
     ".......\n"},
    {"bar includes both corners, no outline", [] {
         // Colour 2 would show up as '2' if the bar had an outline. The corners are given bottom
         // right first, so the case also covers their sorting.
         SetColor(2);
         SetFillStyle(SolidFill, 1);
         Bar(4, 3, 1, 1);
     }, 0, 0, 6, 5,
     "......\n"
     ".####.\n"
     ".####.\n"
     ".####.\n"
     "......\n"},
    {"fill pattern aligned to the screen, zeros in the background colour", [] {
         // Zero bits of the pattern are written in background colour 3, not skipped. The lit
         // pixels all have x + y = 7 although the bar starts at (2, 1), which shows that the
         // pattern is anchored to the screen and not to the bar.
         SetBkColor(3);
         SetFillStyle(LtSlashFill, 1);
         Bar(2, 1, 9, 4);
     }, 0, 0, 11, 6,
     "...........\n"
     "..3333#333.\n"
     "..333#3333.\n"
     "..33#33333.\n"
     "..3#333333.\n"
     "...........\n"},
    {"empty fill is the background colour", [] {
         // The fill colour 1 passed with EmptyFill has no effect; the pixels take background
         // colour 5.
         SetBkColor(5);
         SetFillStyle(EmptyFill, 1);
         Bar(1, 1, 3, 2);
     }, 0, 0, 5, 4,
     ".....\n"
     ".555.\n"
     ".555.\n"
     ".....\n"},
    {"filled polygon is outlined in the current colour", [] {
         // Different colours tell border from interior. Only three points are passed, so the edge
         // from (1, 4) back to (1, 1) must be supplied by FillPoly.
         SetColor(2);
         SetFillStyle(SolidFill, 1);
         const PointType tri[3] = {{1, 1}, {7, 1}, {1, 4}};
         FillPoly(3, tri);
     }, 0, 0, 9, 6,
     ".........\n"
     ".2222222.\n"
     ".2##22...\n"
     ".222.....\n"
     ".2.......\n"
     ".........\n"},
    {"pie slice: filled quarter with its radii", [] {
         // The slice takes the aspect ratio as a circle does: radius 5 reaches column 6 to the
         // right of the centre at column 1, but only 4 rows up, to row 0.
         SetColor(2);
         SetFillStyle(SolidFill, 1);
         PieSlice(1, 4, 0, 90, 5);
     }, 0, 0, 8, 6,
     ".222....\n"
     ".2##2...\n"
     ".2###2..\n"
     ".2####2.\n"
     ".222222.\n"
     "........\n"},
    {"filled ellipse", [] {
         // Both radii are given, so no aspect ratio is applied: the shape reaches exactly 4
         // columns and 2 rows from its centre.
         SetColor(2);
         SetFillStyle(SolidFill, 1);
         FillEllipse(4, 2, 4, 2);
     }, 0, 0, 9, 5,
     "..22222..\n"
     ".2#####2.\n"
     "2#######2\n"
     ".2#####2.\n"
     "..22222..\n"},
};

// Joins the fixture with a table row as parameter. SetUp runs anew for each row, so a thick line
// or background colour set by one picture does not reach the next.
class GoldenTest : public GraphTest, public ::testing::WithParamInterface<GoldenCase> {};

TEST_P(GoldenTest, DrawsExpectedPixels) {
    const GoldenCase& c = GetParam();
    c.draw();
    EXPECT_EQ(Picture(c.x0, c.y0, c.w, c.h), c.expected) << c.name;
    // Nothing else on the screen.
    int outside = 0;
    // Strays are counted first and checked once, so a badly wrong shape gives one failure message
    // instead of thousands.
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            if ((x < c.x0 || x >= c.x0 + c.w || y < c.y0 || y >= c.y0 + c.h) && Vram()[y * 320 + x])
                ++outside;
    EXPECT_EQ(outside, 0) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Pictures, GoldenTest, ::testing::ValuesIn(kGolden));

TEST_F(GraphTest, ViewportMovesOriginAndClips) {
    // Viewport corners are inclusive: this one is 5 pixels wide and 3 high.
    SetViewPort(10, 10, 14, 12, true);
    // Viewport coordinates: the line lies on screen row 11 from x = 5 to 110, of which columns 10
    // to 14 remain. GetPixel below uses the same origin, so its (0, 0) is the screen's (10, 10).
    Line(-5, 1, 100, 1);
    PutPixel(0, 0, 7);
    EXPECT_EQ(GetPixel(0, 0), 7);
    EXPECT_EQ(Vram()[10 * 320 + 10], 7);
    for (int x = 0; x < 320; ++x) EXPECT_EQ(Vram()[11 * 320 + x], x >= 10 && x <= 14 ? 1 : 0) << x;
    // Without clipping only the screen bounds the drawing.
    SetViewPort(10, 10, 14, 12, false);
    // Row 5 of the viewport is screen row 15, below its bottom edge at 12. The line is still
    // drawn, from -5 + 10 = 5 to 100 + 10 = 110, because without clipping the viewport only moves
    // the origin.
    Line(-5, 5, 100, 5);
    for (int x = 0; x < 320; ++x) EXPECT_EQ(Vram()[15 * 320 + x], x >= 5 && x <= 110 ? 1 : 0) << x;
    // A viewport outside the screen is refused.
    SetViewPort(0, 0, 320, 199, true);
    EXPECT_EQ(GraphResult(), grError);
    ViewPortType v;
    GetViewSettings(v);
    EXPECT_EQ(v.x1, 10);
    EXPECT_EQ(v.x2, 14);
}

TEST_F(GraphTest, RefusedSettingsKeepThePreviousOnes) {
    SetLineStyle(DashedLn, 0, ThickWidth);
    // A call with one bad argument is refused as a whole. Style 5 is past the last style, so its
    // valid NormWidth must not be taken either; in the next call thickness 2 is bad, so SolidLn
    // must not replace DashedLn.
    SetLineStyle(5, 0xFFFF, NormWidth);
    SetLineStyle(SolidLn, 0xFFFF, 2);
    LineSettingsType ls;
    GetLineSettings(ls);
    EXPECT_EQ(ls.lineStyle, DashedLn);
    EXPECT_EQ(ls.thickness, ThickWidth);

    SetBkColor(9);
    // Background colours end at 15, unlike drawing colours, which go up to 255.
    SetBkColor(16);
    EXPECT_EQ(GetBkColor(), 9);

    SetFillStyle(HatchFill, 4);
    // Pattern 13 is out of range, so colour 5 must be dropped along with it and 4 remain.
    SetFillStyle(13, 5);
    FillSettingsType fs;
    GetFillSettings(fs);
    EXPECT_EQ(fs.pattern, HatchFill);
    EXPECT_EQ(fs.color, 4);
}

TEST_F(GraphTest, CurrentPositionFollowsLineToAndLineRel) {
    MoveTo(5, 5);
    LineTo(10, 5);
    // Relative to the end of the line before, (10, 5), so it ends at (10, 8). Both line calls
    // leave the current position at their end point.
    LineRel(0, 3);
    EXPECT_EQ(GetX(), 10);
    EXPECT_EQ(GetY(), 8);
    EXPECT_EQ(Vram()[5 * 320 + 5], 1);
    EXPECT_EQ(Vram()[8 * 320 + 10], 1);
    MoveRel(-2, -2);
    EXPECT_EQ(GetX(), 8);
    EXPECT_EQ(GetY(), 6);
}

TEST_F(GraphTest, SetUpAnswers) {
    int16_t driver = 0, mode = 0;
    DetectGraph(driver, mode);
    EXPECT_EQ(driver, VGA);
    EXPECT_EQ(mode, 2);
    EXPECT_EQ(GetMaxX(), 319);
    EXPECT_EQ(GetMaxY(), 199);
    EXPECT_EQ(GetMaxColor(), 255);
    uint16_t xa, ya;
    GetAspectRatio(xa, ya);
    // Vertical size is horizontal size times 8333 / 10000. A circle of radius 20 therefore stands
    // 16.67, drawn as 17, rows high above its centre; the arc test at the end relies on that.
    EXPECT_EQ(xa, 8333);
    EXPECT_EQ(ya, 10000);

    // The function passed is the driver's detection routine; the value it returns becomes the mode
    // when InitGraph is asked to detect.
    const int16_t first = InstallUserDriver("VGA256", [] () -> int16_t { return 1; });
    EXPECT_GE(first, 0);
    EXPECT_EQ(InstallUserDriver("VGA256", nullptr), first);   // same name, same slot
    int16_t last = first;
    // The driver table has a fixed size. Twenty new names must be enough to fill it, and the loop
    // stops at the first refusal so that last keeps the error.
    for (int i = 0; i < 20 && last != grError; ++i)
        last = InstallUserDriver("D" + std::to_string(i), nullptr);
    EXPECT_EQ(last, grError);

    // Empties the full driver table; otherwise the detection routine below might not be
    // registered.
    InitGraphLibrary();
    const int16_t n = InstallUserDriver("VGA256", [] () -> int16_t { return 1; });
    // Detect asks InitGraph to choose. It must pick the user driver and write its number back,
    // with the mode from its routine: mode still held 2 from DetectGraph, so the 1 checked below
    // can only come from this call.
    driver = Detect;
    InitGraph(driver, mode, "");
    EXPECT_EQ(GraphResult(), grOk);
    EXPECT_EQ(driver, n);
    EXPECT_EQ(mode, 1);
    EXPECT_FALSE(machine::host::TextMode());
    CloseGraph();
}

TEST_F(GraphTest, DriverNamesAreMatchedOnTheir255FirstCharacters) {
    const std::string base(255, 'N');
    const int16_t first = InstallUserDriver(base, nullptr);
    EXPECT_GE(first, 0);
    // The first 255 characters agree, so this is the same driver. The 254-character name in the
    // next check is only a prefix and must not match.
    EXPECT_EQ(InstallUserDriver(base + "tail", nullptr), first);
    EXPECT_NE(InstallUserDriver(base.substr(1), nullptr), first);
}

TEST_F(GraphTest, InitGraphLibraryStartsClean) {
    // Takes the first free slot of an empty table. After the second initialisation OTHER must land
    // in that same slot, which proves that the old names are gone.
    const int16_t first = InstallUserDriver("VGA256", nullptr);
    InstallUserDriver("OTHER", nullptr);
    // From here on the settings are moved away from their defaults, so a field that
    // InitGraphLibrary forgets would keep a value that the checks below can tell apart.
    SetColor(99);
    SetBkColor(7);
    SetWriteMode(XORPut);
    SetLineStyle(UserBitLn, 0x1234, ThickWidth);
    SetFillStyle(HatchFill, 3);
    SetViewPort(5, 5, 50, 50, false);
    MoveTo(9, 9);
    SetTextStyle(GothicFont, VertDir, 3);
    SetTextJustify(RightText, BottomText);
    SetUserCharSize(3, 1, 2, 1);
    SetActivePage(1);

    InitGraphLibrary();
    EXPECT_EQ(GraphResult(), grOk);
    EXPECT_EQ(InstallUserDriver("OTHER", nullptr), first);
    // The library's own default, not the 1 that SetUp chooses after initialising.
    EXPECT_EQ(GetColor(), 15);
    EXPECT_EQ(GetBkColor(), 0);
    EXPECT_EQ(GetWriteMode(), CopyPut);
    LineSettingsType ls;
    GetLineSettings(ls);
    EXPECT_EQ(ls.lineStyle, SolidLn);
    EXPECT_EQ(ls.pattern, 0xFFFF);
    EXPECT_EQ(ls.thickness, NormWidth);
    FillSettingsType fs;
    GetFillSettings(fs);
    EXPECT_EQ(fs.pattern, SolidFill);
    ViewPortType v;
    GetViewSettings(v);
    EXPECT_EQ(v.x1, 0);
    EXPECT_EQ(v.y1, 0);
    EXPECT_EQ(v.x2, 319);
    EXPECT_EQ(v.y2, 199);
    EXPECT_TRUE(v.clip);
    EXPECT_EQ(GetX(), 0);
    TextSettingsType ts;
    GetTextSettings(ts);
    EXPECT_EQ(ts.font, DefaultFont);
    EXPECT_EQ(ts.direction, HorizDir);
    EXPECT_EQ(ts.charSize, 1);
    EXPECT_EQ(ts.horiz, LeftText);
    EXPECT_EQ(ts.vert, TopText);
    // The user size cannot be read back directly, so it is seen through a text height: had the
    // earlier 3:1 and 2:1 ratios survived, the height would differ from the 7 of the unscaled
    // font.
    SetTextStyle(SmallFont, HorizDir, UserCharSize);
    EXPECT_EQ(TextHeight("H"), 7);   // user size back at 1:1
}

// ------------------------------------------------------------ properties

// One random call of a primitive, arguments anywhere in 16 bits but often near
// the screen.
struct Randomizer {
    // Fixed seed, so a failing call number can be reproduced with the same build. The tests copy
    // and restore this member to replay a call with identical arguments.
    std::mt19937 rng{12345};
    int16_t Coord() {
        switch (rng() % 4) {
            // Four equally likely kinds: the whole 16-bit range; -90 to 409, around the screen;
            // the last three values at either end of the range, where sums overflow; and 0 to 319,
            // on the screen.
            case 0: return machine::Wrap16(rng());                       // anything
            case 1: return machine::Wrap16(int(rng() % 500) - 90);
            case 2: return machine::Wrap16(rng() % 2 ? 32767 - rng() % 3 : -32768 + rng() % 3);
            default: return machine::Wrap16(rng() % 320);
        }
    }
    uint16_t Radius() {
        // One radius in five is anything up to 65535, the rest are 0 to 199. Radius 0 is included.
        return rng() % 5 == 0 ? uint16_t(rng()) : uint16_t(rng() % 200);
    }
    // One angle in four is any 16-bit value, the rest run from -400 to 399, a little past a full
    // turn either way.
    int16_t Angle() { return rng() % 4 == 0 ? machine::Wrap16(rng()) : machine::Wrap16(int(rng() % 800) - 400); }
    void Style() {
        // Styles 0 to 4 are the valid ones. The random pattern matters only when the user style
        // comes up.
        SetLineStyle(uint16_t(rng() % 5), uint16_t(rng()), rng() % 2 ? NormWidth : ThickWidth);
        // Colour 0 is left out, since XOR with 0 changes nothing and a copied 0 cannot be seen on
        // black; a test would then pass without having looked at a shape.
        SetColor(uint16_t(1 + rng() % 255));
    }
    // An XOR-able outline primitive.
    void Outline() {
        std::array<PointType, 7> pts;
        for (auto& p : pts) p = {Coord(), Coord()};
        switch (rng() % 7) {
            // C++ does not fix the order in which function arguments are evaluated, so the same
            // seed may give different shapes with another compiler.
            case 0: Line(Coord(), Coord(), Coord(), Coord()); break;
            case 1: Rectangle(Coord(), Coord(), Coord(), Coord()); break;
            // Sends 0 to 7 points, so the empty list and the single point are covered; 7 is also
            // the size of the array.
            case 2: DrawPoly(uint16_t(rng() % 8), pts.data()); break;
            case 3: Circle(Coord(), Coord(), Radius()); break;
            case 4: Arc(Coord(), Coord(), Angle(), Angle(), Radius()); break;
            case 5: Ellipse(Coord(), Coord(), Angle(), Angle(), Radius(), Radius()); break;
            default: {
                // The position has to be set first because LineRel moves it. Without this a
                // replayed call would start where the first one ended and draw a different line.
                // The two offsets may also sum past 16 bits.
                MoveTo(pts[0].x, pts[0].y);
                LineRel(pts[1].x, pts[1].y);
                break;
            }
        }
    }
    // Anything that draws.
    void Any() {
        std::array<PointType, 9> pts;
        for (auto& p : pts) p = {Coord(), Coord()};
        SetFillStyle(uint16_t(rng() % 12), uint16_t(rng()));
        switch (rng() % 9) {
            case 0: Bar(Coord(), Coord(), Coord(), Coord()); break;
            // 0 to 9 points, matching the nine in the array.
            case 1: FillPoly(uint16_t(rng() % 10), pts.data()); break;
            case 2: FillEllipse(Coord(), Coord(), Radius(), Radius()); break;
            case 3: PieSlice(Coord(), Coord(), Angle(), Angle(), Radius()); break;
            case 4: PutPixel(Coord(), Coord(), uint16_t(rng())); break;
            case 5: {
                // Static to keep 64 KB off the stack, and cleared on each use so that nothing from
                // an earlier image can reach PutImage.
                static uint8_t image[65536];
                std::memset(image, 0, sizeof image);
                const int16_t x = Coord(), y = Coord();
                // The second corner lies 0 to 59 pixels beyond the first and may wrap past 32767.
                GetImage(x, y, machine::Wrap16(x + rng() % 60), machine::Wrap16(y + rng() % 60), image);
                PutImage(Coord(), Coord(), image, machine::Wrap16(rng() % 5));
                break;
            }
            case 6: ClearViewPort(); break;
            // Cases 7 and 8 of the nine end up here, so about two calls in nine draw an outline.
            default: Outline(); break;
        }
    }
};

// Draws each random outline twice in XOR mode and expects the canvas back. A pixel flipped twice
// within one shape would cancel here and go unseen; the next test is the one that catches it.
TEST_F(GraphTest, XorTwiceRestoresTheCanvas) {
    Randomizer r;
    std::vector<uint8_t> before(65536);
    // A canvas of varying bytes: neighbours differ by 7, so a pixel that is overwritten or shifted
    // instead of XORed is noticed.
    for (int i = 0; i < 65536; ++i) Vram()[i] = uint8_t(i * 7 + i / 320);
    SetWriteMode(XORPut);
    for (int n = 0; n < 1500; ++n) {
        std::memcpy(before.data(), Vram(), 65536);
        r.Style();
        // Saved after Style, so only the shape's arguments are replayed while style and colour
        // stay the same for both drawings.
        const auto saved = r.rng;
        r.Outline();
        r.rng = saved;
        r.Outline();
        ASSERT_EQ(std::memcmp(before.data(), Vram(), 65536), 0) << "call " << n;
    }
}

TEST_F(GraphTest, XorNeverChangesAPixelTwiceInOneShape) {
    // On a black canvas one XOR shape must look exactly like the copied one:
    // joints of polylines and the symmetric points of curves stay lit.
    Randomizer r;
    std::vector<uint8_t> copied(64000);
    for (int n = 0; n < 1500; ++n) {
        r.Style();
        const auto saved = r.rng;
        std::memset(Vram(), 0, 64000);
        // The copied drawing comes first as the reference. XOR of colour c onto 0 gives c, the
        // same as a copy; a pixel hit twice would fall back to 0 and differ.
        SetWriteMode(CopyPut);
        r.Outline();
        std::memcpy(copied.data(), Vram(), 64000);
        std::memset(Vram(), 0, 64000);
        // Rewinds the generator so that the XOR drawing gets the same arguments as the copied one.
        r.rng = saved;
        SetWriteMode(XORPut);
        r.Outline();
        ASSERT_EQ(std::memcmp(copied.data(), Vram(), 64000), 0) << "call " << n;
    }
}

TEST_F(GraphTest, NothingIsDrawnOutsideTheViewport) {
    Randomizer r;
    std::vector<uint8_t> before(65536);
    for (int n = 0; n < 1500; ++n) {
        const int16_t x1 = machine::Wrap16(r.rng() % 320), y1 = machine::Wrap16(r.rng() % 200);
        // The second corner is picked between the first and the last column or row, so the
        // viewport is valid each time and can shrink to one pixel.
        const int16_t x2 = machine::Wrap16(x1 + r.rng() % (320 - x1)), y2 = machine::Wrap16(y1 + r.rng() % (200 - y1));
        SetViewPort(x1, y1, x2, y2, true);
        SetWriteMode(r.rng() % 2 ? XORPut : CopyPut);
        // The background shifts with n, so a byte that by chance equals the drawn colour in one
        // call will not do so in each of them.
        for (int i = 0; i < 65536; ++i) Vram()[i] = uint8_t(i * 13 + n);
        std::memcpy(before.data(), Vram(), 65536);
        r.Style();
        r.Any();
        for (int i = 0; i < 65536; ++i) {
            const int x = i % 320, y = i / 320;
            // Bytes from 64000 on are below the last row and count as outside whatever their x.
            const bool inside = i < 64000 && x >= x1 && x <= x2 && y >= y1 && y <= y2;
            if (!inside) {
                ASSERT_EQ(Vram()[i], before[i]) << "call " << n << " at " << x << "," << y;
            }
        }
    }
}

// Curves and polygons crossing, touching and beyond each edge of the window
// (the screen, and a viewport inside it): what is drawn is exactly the part of
// the whole shape inside the window. The whole shape is drawn once in the
// middle of the screen and moved; nothing is drawn outside the window.
TEST_F(GraphTest, ShapesAtEachEdgeOfTheWindowKeepTheirPartInside) {
    // Each function draws its shape around the given centre, in viewport coordinates. Those that
    // need a thick or dashed line set it themselves; the loop restores the thin one before each
    // drawing.
    struct Shape { const char* name; void (*draw)(int16_t x, int16_t y); };
    static const Shape kShapes[] = {
        {"circle", [](int16_t x, int16_t y) { Circle(x, y, 20); }},
        {"thick circle", [](int16_t x, int16_t y) {
             SetLineStyle(SolidLn, 0, ThickWidth);
             Circle(x, y, 20);
         }},
        {"ellipse", [](int16_t x, int16_t y) { Ellipse(x, y, 0, 360, 30, 12); }},
        {"thick dashed ellipse", [](int16_t x, int16_t y) {
             SetLineStyle(DashedLn, 0, ThickWidth);
             Ellipse(x, y, 0, 360, 12, 30);
         }},
        {"arc", [](int16_t x, int16_t y) { Arc(x, y, 30, 300, 25); }},
        {"filled ellipse", [](int16_t x, int16_t y) { FillEllipse(x, y, 25, 15); }},
        {"pie slice", [](int16_t x, int16_t y) { PieSlice(x, y, 45, 315, 22); }},
        {"filled polygon", [](int16_t x, int16_t y) {
             using machine::Wrap16;
             const PointType pts[5] = {{x, Wrap16(y - 20)}, {Wrap16(x + 25), Wrap16(y + 5)},
                                       {Wrap16(x + 8), Wrap16(y + 18)}, {Wrap16(x - 22), Wrap16(y + 12)},
                                       {Wrap16(x - 15), Wrap16(y - 9)}};
             FillPoly(5, pts);
         }},
        {"thin filled triangle", [](int16_t x, int16_t y) {
             using machine::Wrap16;
             // One edge falls a single row over 60 columns, so a clipping error in its slope would
             // show as shifted pixels.
             const PointType pts[3] = {{Wrap16(x - 30), y}, {Wrap16(x + 30), Wrap16(y + 1)}, {x, Wrap16(y + 25)}};
             FillPoly(3, pts);
         }},
        {"polygon outline", [](int16_t x, int16_t y) {
             using machine::Wrap16;
             // DrawPoly joins only the points it is given, so the first one is repeated at the
             // end. FillPoly closes its shape itself.
             const PointType pts[4] = {{Wrap16(x - 20), Wrap16(y - 20)}, {Wrap16(x + 20), Wrap16(y - 10)},
                                       {Wrap16(x + 5), Wrap16(y + 20)}, {Wrap16(x - 20), Wrap16(y - 20)}};
             DrawPoly(4, pts);
         }},
    };
    struct Window { int x1, y1, x2, y2; };
    const Window kWindows[] = {{0, 0, 319, 199}, {80, 50, 239, 149}};
    enum Edge { kLeft, kTop, kRight, kBottom };
    // How far the shape's nearest pixel lies beyond the edge: inside (crossing),
    // on the edge line, one pixel out, far out.
    const int kBeyond[] = {-12, 0, 1, 25};
    std::vector<uint8_t> whole(64000), expected(64000);
    for (const Shape& shape : kShapes) {
        SetViewPort(0, 0, 319, 199, true);
        std::memset(Vram(), 0, 64000);
        SetLineStyle(SolidLn, 0, NormWidth);
        SetFillStyle(SolidFill, 2);
        shape.draw(160, 100);
        std::memcpy(whole.data(), Vram(), 64000);
        // Bounding box of the lit pixels, started inside out so that the first one found sets all
        // four sides.
        int bx1 = 320, by1 = 200, bx2 = -1, by2 = -1;
        for (int i = 0; i < 64000; ++i)
            if (whole[i]) {
                bx1 = std::min(bx1, i % 320), bx2 = std::max(bx2, i % 320);
                by1 = std::min(by1, i / 320), by2 = std::max(by2, i / 320);
            }
        // A shape touching the screen border might already have been cut there, and would then be
        // no reference for the whole one.
        ASSERT_TRUE(bx1 > 0 && by1 > 0 && bx2 < 319 && by2 < 199) << shape.name << ": not whole on the screen";
        for (const Window& w : kWindows)
            for (int edge = kLeft; edge <= kBottom; ++edge)
                for (int k : kBeyond) {
                    // The move that puts the shape k pixels beyond the edge,
                    // centred along it.
                    int dx = (w.x1 + w.x2) / 2 - 160, dy = (w.y1 + w.y2) / 2 - 100;
                    // For the left edge the shape's rightmost column bx2 lands on w.x1 - k. With
                    // w.x1 = 80, k = 0 puts it on column 80, k = 1 on 79, just out of sight, and k
                    // = -12 on 92, leaving 13 columns inside.
                    if (edge == kLeft) dx = w.x1 - k - bx2;
                    if (edge == kRight) dx = w.x2 + k - bx1;
                    if (edge == kTop) dy = w.y1 - k - by2;
                    if (edge == kBottom) dy = w.y2 + k - by1;
                    int lit = 0;
                    for (int y = 0; y < 200; ++y)
                        for (int x = 0; x < 320; ++x) {
                            // Undoes the move to find which pixel of the centred drawing belongs
                            // here. Places that map back to off-screen positions are empty,
                            // because the whole shape was on the screen.
                            const int fx = x - dx, fy = y - dy;
                            const bool inside = x >= w.x1 && x <= w.x2 && y >= w.y1 && y <= w.y2;
                            const bool onScreen = fx >= 0 && fx < 320 && fy >= 0 && fy < 200;
                            expected[y * 320 + x] = inside && onScreen ? whole[fy * 320 + fx] : 0;
                            lit += expected[y * 320 + x] != 0;
                        }
                    // Checks the test's own arithmetic: something must be visible for k of -12 and
                    // 0 and nothing for 1 and 25. Otherwise a wrong move could make the comparison
                    // below pass on an empty window.
                    ASSERT_EQ(lit > 0, k <= 0) << shape.name << ": the table's move is wrong";
                    SetViewPort(machine::Wrap16(w.x1), machine::Wrap16(w.y1), machine::Wrap16(w.x2),
                                machine::Wrap16(w.y2), true);
                    std::memset(Vram(), 0, 64000);
                    SetLineStyle(SolidLn, 0, NormWidth);
                    // The centre is turned from screen to viewport coordinates by taking off the
                    // window's corner. A circle spanning columns 140 to 180, set on the left edge
                    // of the window at 80, has dx = -100, so its centre is screen column 60 and is
                    // passed as -20.
                    shape.draw(machine::Wrap16(160 + dx - w.x1), machine::Wrap16(100 + dy - w.y1));
                    int wrong = 0, firstWrong = -1;
                    // The increment runs only for differing pixels, so firstWrong keeps the first
                    // of them while wrong counts them all.
                    for (int i = 0; i < 64000; ++i)
                        if (Vram()[i] != expected[i] && wrong++ == 0) firstWrong = i;
                    EXPECT_EQ(wrong, 0) << shape.name << " window " << w.x1 << "," << w.y1 << " edge " << edge
                                        << " beyond " << k << ", first at " << firstWrong % 320 << ","
                                        << firstWrong / 320;
                }
    }
}

TEST_F(GraphTest, ClippedLineKeepsThePixelsOfTheWholeLine) {
    Randomizer r;
    std::vector<uint8_t> whole(64000);
    for (int n = 0; n < 2000; ++n) {
        // Ends from -190 to 509 across and -200 to 399 down, so many lines begin or end off the
        // screen.
        const int16_t a = machine::Wrap16(int(r.rng() % 700) - 190), b = machine::Wrap16(int(r.rng() % 600) - 200);
        const int16_t c = machine::Wrap16(int(r.rng() % 700) - 190), d = machine::Wrap16(int(r.rng() % 600) - 200);
        r.Style();
        SetViewPort(0, 0, 319, 199, true);
        std::memset(Vram(), 0, 64000);
        Line(a, b, c, d);
        std::memcpy(whole.data(), Vram(), 64000);
        const int16_t x1 = machine::Wrap16(r.rng() % 320), y1 = machine::Wrap16(r.rng() % 200);
        const int16_t x2 = machine::Wrap16(x1 + r.rng() % (320 - x1)), y2 = machine::Wrap16(y1 + r.rng() % (200 - y1));
        SetViewPort(x1, y1, x2, y2, true);
        std::memset(Vram(), 0, 64000);
        // Subtracting the viewport's corner leaves the line where it was on the screen. Only the
        // clipping differs, so it must change neither the rounding of the slope nor the phase of
        // the line pattern.
        Line(machine::Wrap16(a - x1), machine::Wrap16(b - y1), machine::Wrap16(c - x1), machine::Wrap16(d - y1));
        for (int i = 0; i < 64000; ++i) {
            const int x = i % 320, y = i / 320;
            const bool inside = x >= x1 && x <= x2 && y >= y1 && y <= y2;
            ASSERT_EQ(Vram()[i], inside ? whole[i] : 0) << "call " << n << " at " << x << "," << y;
        }
    }
}

TEST_F(GraphTest, BarCoversExactlyItsRectangle) {
    Randomizer r;
    SetFillStyle(SolidFill, 9);
    for (int n = 0; n < 1000; ++n) {
        // Corners come in any order and may lie off the screen; a bar wholly outside must change
        // nothing.
        const int16_t x1 = machine::Wrap16(int(r.rng() % 500) - 90), y1 = machine::Wrap16(int(r.rng() % 400) - 100);
        const int16_t x2 = machine::Wrap16(int(r.rng() % 500) - 90), y2 = machine::Wrap16(int(r.rng() % 400) - 100);
        std::memset(Vram(), 0, 65536);
        Bar(x1, y1, x2, y2);
        const int l = std::min(x1, x2), rr = std::max(x1, x2);
        const int t = std::min(y1, y2), b = std::max(y1, y2);
        for (int i = 0; i < 65536; ++i) {
            const int x = i % 320, y = i / 320;
            const bool inside = i < 64000 && x >= l && x <= rr && y >= t && y <= b;
            ASSERT_EQ(Vram()[i], inside ? 9 : 0) << "bar " << n << " at " << x << "," << y;
        }
    }
}

TEST_F(GraphTest, PatternsLineUpAcrossShapes) {
    // Patterns are fixed to the screen: a polygon, an ellipse and a bar with
    // the same pattern agree wherever they overlap.
    SetBkColor(2);
    std::vector<uint8_t> bar(64000);
    for (uint16_t p = 0; p < 12; ++p) {
        SetFillStyle(p, 5);
        std::memset(Vram(), 0, 64000);
        Bar(3, 5, 60, 40);
        std::memcpy(bar.data(), Vram(), 64000);
        std::memset(Vram(), 0, 64000);
        const PointType quad[4] = {{3, 5}, {60, 5}, {60, 40}, {3, 40}};
        // Same rectangle as the bar, with the ellipse then filled over it. If either shape started
        // the pattern at its own corner, the interior would differ from the bar.
        FillPoly(4, quad);
        FillEllipse(30, 22, 20, 12);
        // Starts one pixel in and stops one short, because the polygon's outline on its border has
        // the drawing colour and no counterpart in the bar.
        for (int y = 6; y < 40; ++y) {
            for (int x = 4; x < 60; ++x) {
                // Away from the ellipse's outline.
                const bool clear = std::abs(x - 30) > 20 || std::abs(y - 22) > 12 ||
                                   (x - 30) * (x - 30) * 144 + (y - 22) * (y - 22) * 400 <
                                       57600 * 3 / 4;
                // The inner part of the condition is x²/20² + y²/12² < 3/4, multiplied through by
                // 400 * 144 = 57600 to stay in integers. It keeps points well within the ellipse;
                // the other two parts keep those outside its bounding box.
                if (clear) {
                    ASSERT_EQ(Vram()[y * 320 + x], bar[y * 320 + x]) << p << " " << x << "," << y;
                }
            }
        }
    }
}

TEST_F(GraphTest, ExtremeArgumentsFinish) {
    // Each of these must end and stay inside the screen.
    SetLineStyle(SolidLn, 0, ThickWidth);
    // The ends are 65535 apart, more than a signed 16-bit difference can hold.
    Line(-32768, -32768, 32767, 32767);
    Line(32767, -32768, -32768, 32767);
    Circle(0, 0, 65535);
    Arc(100, 100, -32768, 32767, 65535);
    Ellipse(-32768, 32767, 0, 360, 65535, 65535);
    FillEllipse(160, 100, 65535, 65535);
    // The end angle lies one degree before the start, so the slice goes nearly all the way round.
    PieSlice(160, 100, 45, 44, 65535);
    const PointType huge[4] = {{-32768, -32768}, {32767, -32768}, {32767, 32767}, {-32768, 32767}};
    SetFillStyle(SolidFill, 3);
    FillPoly(4, huge);
    EXPECT_EQ(Vram()[100 * 320 + 160], 3);   // the huge square covers the screen
    Bar(-32768, -32768, 32767, 32767);
    // The bar covers the whole screen, so it also wipes out what the shapes before it left. The
    // bytes past the screen are not covered and must still be 0 after all the calls.
    for (int i = 0; i < 64000; ++i) ASSERT_EQ(Vram()[i], 3);
    for (int i = 64000; i < 65536; ++i) ASSERT_EQ(Vram()[i], 0);
}

// ------------------------------------------------------------ against a plain model

// The rule every line follows, one step at a time with nothing skipped: along
// the major axis from the lower end, the minor offset at step i is
// floor((2 i m + d) / 2d); the style's bit is counted from the first end point
// given; a thick line has one more pixel on each side across the major axis;
// only pixels inside the window count. Screen coordinates.
struct Window { int x1, y1, x2, y2; };

// Adds the line's pixels to the set without drawing. Several lines can share one set, and points
// they have in common are then kept once. The pattern is passed as bits, already looked up from
// the style.
void ModelLinePixels(int x1, int y1, int x2, int y2, const Window& w, uint16_t pattern, bool thick,
                     std::set<int>& pixels) {
    // 64 bits are needed: with both distances at 65535 the product 2 i m reaches about 8.6
    // billion.
    const int64_t dx = std::abs(int64_t(x2) - x1), dy = std::abs(int64_t(y2) - y1);
    const bool xMajor = dx >= dy;
    const int64_t d = xMajor ? dx : dy, m = xMajor ? dy : dx;
    // The walk begins at the lower end of the major axis whichever end was given first, so
    // rounding ties fall the same way in both directions. a0 and b0 are the major and minor
    // coordinates of that end.
    const bool swapped = xMajor ? x2 < x1 : y2 < y1;
    const int64_t a0 = xMajor ? std::min(x1, x2) : std::min(y1, y2);
    const int64_t b0 = xMajor ? (swapped ? y2 : y1) : (swapped ? x2 : x1);
    const int64_t bEnd = xMajor ? (swapped ? y1 : y2) : (swapped ? x1 : x2);
    const int64_t sb = bEnd >= b0 ? 1 : -1;
    for (int64_t i = 0; i <= d; ++i) {
        // The pattern is still counted from the first end given. For a line from x = 300 to 10,
        // the walk starts at x = 10 with step 290, and 290 % 16 = 2 selects bit 13.
        const int64_t step = swapped ? d - i : i;
        if (!((pattern >> (15 - step % 16)) & 1)) continue;
        // A single point has d = 0 and would divide by zero, so its offset is set directly.
        // Otherwise the offset is rounded to nearest with halves going up: for m = 3 and d = 7,
        // step 2 gives 19 / 14 = 1.
        const int64_t b = b0 + sb * (d == 0 ? 0 : (2 * i * m + d) / (2 * d));
        for (int k = thick ? -1 : 0; k <= (thick ? 1 : 0); ++k) {
            const int64_t x = xMajor ? a0 + i : b + k, y = xMajor ? b + k : a0 + i;
            // Tested per pixel, so a thick line loses just the rows or columns outside. Without
            // the check on x, column 320 would turn into column 0 of the next row in the index.
            if (x >= w.x1 && x <= w.x2 && y >= w.y1 && y <= w.y2) pixels.insert(int(y * 320 + x));
        }
    }
}

// One shape's pixels put on the canvas: copied, or each changed once by XOR.
void ModelApply(std::vector<uint8_t>& canvas, const std::set<int>& pixels, bool xorMode, uint8_t colour) {
    // A set holds each index once, which is what makes XOR change joints and shared corners a
    // single time.
    for (int i : pixels) canvas[size_t(i)] = xorMode ? uint8_t(canvas[size_t(i)] ^ colour) : colour;
}

struct ModelCase {
    const char* name;
    int x1, y1, x2, y2;          // viewport coordinates
    // The user pattern matters only with UserBitLn; the other cases leave it at 0.
    uint16_t style, userPattern;
    bool thick, xorMode;
    Window view;
    // When false, the whole screen bounds the line, but view still supplies the origin.
    bool clip;
};

// Each row aims at a special position: level, upright and single-point lines, both drawing
// directions, thick lines half over an edge, one that misses the window, the 16-bit extremes and a
// window of one pixel.
const ModelCase kModelCases[] = {
    {"level, left to right", 10, 20, 300, 20, SolidLn, 0, false, false, {0, 0, 319, 199}, true},
    {"level, right to left, dashed", 300, 20, 10, 20, DashedLn, 0, false, false, {0, 0, 319, 199}, true},
    {"level, thick, XOR", 5, 0, 200, 0, SolidLn, 0, true, true, {0, 0, 319, 199}, true},
    {"upright, thick, dotted", 40, 190, 40, 3, DottedLn, 0, true, false, {0, 0, 319, 199}, true},
    {"upright at the right edge, thick", 319, 0, 319, 199, SolidLn, 0, true, false, {0, 0, 319, 199}, true},
    {"a single point", 7, 9, 7, 9, SolidLn, 0, false, true, {0, 0, 319, 199}, true},
    {"a thick point", 0, 0, 0, 0, SolidLn, 0, true, false, {0, 0, 319, 199}, true},
    {"diagonal", 0, 0, 199, 199, SolidLn, 0, false, false, {0, 0, 319, 199}, true},
    {"shallow, backwards, centre style", 317, 150, 2, 11, CenterLn, 0, false, false, {0, 0, 319, 199}, true},
    {"steep, thick, XOR", 100, 199, 131, 0, SolidLn, 0, true, true, {0, 0, 319, 199}, true},
    {"user pattern, steep", 50, 5, 20, 190, UserBitLn, 0xA5C3, false, false, {0, 0, 319, 199}, true},
    {"level across a viewport", -40, 30, 400, 30, SolidLn, 0, false, false, {50, 20, 250, 120}, true},
    {"upright across a viewport, XOR", 60, -90, 60, 500, DashedLn, 0, true, true, {50, 20, 250, 120}, true},
    {"sloped into a viewport from outside", -300, -200, 190, 80, SolidLn, 0, true, false, {50, 20, 250, 120}, true},
    {"sloped, unclipped viewport", -60, -10, 200, 150, DottedLn, 0, false, true, {50, 20, 250, 120}, false},
    {"level along the viewport's edge, thick", 0, 0, 200, 0, SolidLn, 0, true, false, {50, 20, 250, 120}, true},
    {"missing the window", -50, -50, -10, 400, SolidLn, 0, true, false, {0, 0, 319, 199}, true},
    {"extremes", -32768, -32768, 32767, 32767, UserBitLn, 0xF0F1, true, true, {0, 0, 319, 199}, true},
    {"extremes, level", -32768, 100, 32767, 100, SolidLn, 0, false, true, {0, 0, 319, 199}, true},
    {"one pixel window", -5, 3, 30, 7, SolidLn, 0, true, false, {10, 5, 10, 5}, true},
};

TEST_F(GraphTest, LinesMatchThePlainModel) {
    std::vector<uint8_t> model(65536);
    // Draws one case with the library and with the model on equal canvases and compares the full
    // 64 KB. A failed ASSERT leaves only this lambda, so the remaining cases still run.
    auto check = [&](const ModelCase& c, const std::string& what) {
        for (int i = 0; i < 65536; ++i) Vram()[i] = uint8_t(i * 7 + i / 320);
        std::memcpy(model.data(), Vram(), 65536);
        SetViewPort(int16_t(c.view.x1), int16_t(c.view.y1), int16_t(c.view.x2), int16_t(c.view.y2), c.clip);
        SetLineStyle(c.style, c.userPattern, c.thick ? ThickWidth : NormWidth);
        SetWriteMode(c.xorMode ? XORPut : CopyPut);
        SetColor(0x5A);
        Line(machine::Wrap16(c.x1), machine::Wrap16(c.y1), machine::Wrap16(c.x2), machine::Wrap16(c.y2));
        LineSettingsType settings;
        // The model takes the pattern bits from the library, so it checks how a style is applied
        // and not which bits a built-in style has.
        GetLineSettings(settings);
        const Window window = c.clip ? c.view : Window{0, 0, 319, 199};
        std::set<int> pixels;
        // The origin is added in int after the ends are reduced to 16 bits, so the sum does not
        // wrap: 32767 + 50 is 32817 and simply lies outside the window.
        ModelLinePixels(machine::Wrap16(c.x1) + c.view.x1, machine::Wrap16(c.y1) + c.view.y1,
                        machine::Wrap16(c.x2) + c.view.x1, machine::Wrap16(c.y2) + c.view.y1, window,
                        settings.pattern, c.thick, pixels);
        ModelApply(model, pixels, c.xorMode, 0x5A);
        for (int i = 0; i < 65536; ++i) {
            ASSERT_EQ(Vram()[i], model[size_t(i)]) << what << " at " << i % 320 << "," << i / 320;
        }
    };
    for (const ModelCase& c : kModelCases) check(c, c.name);
    // And lines of every length and slope near and across the window's edges.
    std::mt19937 rng(777);
    for (int n = 0; n < 400; ++n) {
        const int vx1 = int(rng() % 320), vy1 = int(rng() % 200);
        // Values in braces are evaluated from left to right, so unlike the random calls above,
        // these cases follow from the seed alone.
        const ModelCase c{"", int(rng() % 600) - 140, int(rng() % 400) - 100, int(rng() % 600) - 140,
                          int(rng() % 400) - 100, uint16_t(rng() % 5), uint16_t(rng()), rng() % 2 == 0,
                          rng() % 2 == 0, {vx1, vy1, vx1 + int(rng() % (320 - vx1)), vy1 + int(rng() % (200 - vy1))},
                          rng() % 4 != 0};
        check(c, "random line " + std::to_string(n));
    }
}

TEST_F(GraphTest, UprightRectanglePolygonsMatchThePlainModel) {
    // A rectangle given to FillPoly: every row but the last filled from the
    // left edge to the right, then the closed outline as one shape.
    struct Case { const char* name; PointType p[4]; bool thick, xorMode; Window view; };
    const Case cases[] = {
        {"level edge first", {{20, 30}, {120, 30}, {120, 90}, {20, 90}}, false, false, {0, 0, 319, 199}},
        {"upright edge first, backwards", {{120, 90}, {120, 30}, {20, 30}, {20, 90}}, false, true, {0, 0, 319, 199}},
        {"thick outline, XOR", {{5, 5}, {5, 60}, {70, 60}, {70, 5}}, true, true, {0, 0, 319, 199}},
        {"one column", {{40, 10}, {40, 10}, {40, 80}, {40, 80}}, false, true, {0, 0, 319, 199}},
        {"one row", {{10, 50}, {90, 50}, {90, 50}, {10, 50}}, false, false, {0, 0, 319, 199}},
        {"across the viewport", {{-100, -50}, {400, -50}, {400, 300}, {-100, 300}}, true, false, {30, 40, 200, 150}},
        {"the viewport's corner", {{-10, -10}, {25, -10}, {25, 12}, {-10, 12}}, false, true, {30, 40, 200, 150}},
        {"beyond the viewport", {{300, 10}, {310, 10}, {310, 20}, {300, 20}}, false, false, {30, 40, 200, 150}},
    };
    std::vector<uint8_t> model(65536);
    for (const Case& c : cases) {
        for (int i = 0; i < 65536; ++i) Vram()[i] = uint8_t(i * 11 + i / 320);
        std::memcpy(model.data(), Vram(), 65536);
        SetViewPort(int16_t(c.view.x1), int16_t(c.view.y1), int16_t(c.view.x2), int16_t(c.view.y2), true);
        SetLineStyle(SolidLn, 0, c.thick ? ThickWidth : NormWidth);
        // The write mode is expected to act on the outline only; the model copies the fill in both
        // modes.
        SetWriteMode(c.xorMode ? XORPut : CopyPut);
        SetColor(0x3C);
        SetFillStyle(SolidFill, 0x81);
        FillPoly(4, c.p);
        int left = 32767, right = -32768, top = 32767, bottom = -32768;
        for (const PointType& q : c.p) {
            left = std::min(left, q.x + c.view.x1);
            right = std::max(right, q.x + c.view.x1);
            top = std::min(top, q.y + c.view.y1);
            bottom = std::max(bottom, q.y + c.view.y1);
        }
        // The last row is left out of the fill. Under XOR this matters: the outline there mixes
        // with the canvas, whereas on the filled rows it gives 0x81 ^ 0x3C = 0xBD. A rectangle of
        // one row gets no fill, and one outside the viewport leaves the loops empty.
        for (int y = std::max(top, c.view.y1); y < bottom && y <= c.view.y2; ++y)
            for (int x = std::max(left, c.view.x1); x <= std::min(right, c.view.x2); ++x) model[size_t(y * 320 + x)] = 0x81;
        // One set for all four edges, so a corner shared by two of them is changed once. Filling a
        // set per edge would flip it back under XOR.
        std::set<int> outline;
        for (int i = 0; i < 4; ++i) {
            const PointType& a = c.p[i];
            // The remainder leads from the last point back to the first and so closes the outline.
            const PointType& b = c.p[(i + 1) % 4];
            ModelLinePixels(a.x + c.view.x1, a.y + c.view.y1, b.x + c.view.x1, b.y + c.view.y1, c.view, 0xFFFF,
                            c.thick, outline);
        }
        ModelApply(model, outline, c.xorMode, 0x3C);
        for (int i = 0; i < 65536; ++i) {
            ASSERT_EQ(Vram()[i], model[size_t(i)]) << c.name << " at " << i % 320 << "," << i / 320;
        }
    }
}

TEST_F(GraphTest, NarrowBarsAndLevelLinesMatchThePlainModel) {
    // Runs of every width up to past the short-run stores, at every start
    // within eight bytes, against a canvas of distinct bytes: exactly the run
    // changes, solid and empty fills and a copied level line cut by the
    // window alike.
    std::vector<uint8_t> model(65536);
    for (int width = 1; width <= 20; ++width) {
        for (int x = 0; x < 8; ++x) {
            for (int kind = 0; kind < 3; ++kind) {
                for (int i = 0; i < 65536; ++i) Vram()[i] = uint8_t(i * 5 + i / 320 + 1);
                std::memcpy(model.data(), Vram(), 65536);
                // The last column is x1 + width - 1 = 291 + x, whatever the width. Over the eight
                // values of x both ends of the run thus pass through each position within eight
                // bytes.
                const int y = 10 + width, x1 = 300 - width + x - 8;
                if (kind == 2) {
                    // Running on past the window's edge, so it is cut there.
                    SetViewPort(0, 0, int16_t(x1 + width - 1), 199, true);
                    SetColor(0xC3);
                    Line(int16_t(x1), int16_t(y), int16_t(x1 + width + 30), int16_t(y));
                    // Back to the full screen, as the bars of the next round would otherwise be
                    // cut at this edge.
                    SetViewPort(0, 0, 319, 199, true);
                } else {
                    SetBkColor(4);
                    SetFillStyle(kind == 0 ? SolidFill : EmptyFill, 0xC3);
                    Bar(int16_t(x1), int16_t(y), int16_t(x1 + width - 1), int16_t(y + 2));
                }
                // Kind 1 is the empty fill, which must write background 4 and ignore the fill
                // colour 0xC3.
                const uint8_t colour = kind == 1 ? 4 : 0xC3;
                // The bars are three rows high, the line only one.
                for (int row = y; row <= (kind == 2 ? y : y + 2); ++row)
                    for (int c = x1; c < x1 + width; ++c) model[size_t(row * 320 + c)] = colour;
                for (int i = 0; i < 65536; ++i) {
                    ASSERT_EQ(Vram()[i], model[size_t(i)])
                        << "width " << width << " from " << x1 << ", kind " << kind << " at " << i % 320 << "," << i / 320;
                }
            }
        }
    }
}

TEST_F(GraphTest, ArcAnglesOutsideTheCircle) {
    // 0..360 and -360..0 are whole circles; equal angles draw nothing; an arc
    // through 0 degrees wraps.
    struct Case { int16_t a, b; bool right, top, left; };
    // Angles count modulo a full turn: 350 to 370 passes only 3 o'clock, 450 to 540 is the quarter
    // from 90 to 180 and touches top and left, and -90 to 10 rises from the bottom to just past
    // the right.
    const Case cases[] = {
        {0, 360, true, true, true}, {-360, 0, true, true, true}, {90, 90, false, false, false},
        {350, 370, true, false, false}, {450, 540, false, true, true}, {-90, 10, true, false, false},
    };
    for (const Case& c : cases) {
        std::memset(Vram(), 0, 64000);
        Arc(100, 100, c.a, c.b, 20);
        EXPECT_EQ(Vram()[100 * 320 + 120] != 0, c.right) << c.a << " " << c.b;
        // The top of the circle is row 83 and not 80, because the aspect ratio shrinks 20 to
        // 16.67, drawn as 17 rows. The side points stay at the full radius, columns 80 and 120.
        EXPECT_EQ(Vram()[83 * 320 + 100] != 0, c.top) << c.a << " " << c.b;
        EXPECT_EQ(Vram()[100 * 320 + 80] != 0, c.left) << c.a << " " << c.b;
    }
}

}  // namespace
