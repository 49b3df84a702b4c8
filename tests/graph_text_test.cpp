// Stroked text: metrics, justification, direction, fonts and the trace.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/graph/graph.h"
#include "platform/graph/graph_internal.h"
#include "platform/machine/host.h"
#include "platform/machine/machine.h"
#include "platform/machine/wrap16.h"

namespace {

using namespace graph;
namespace fs = std::filesystem;

uint8_t* Vram() { return machine::Segment(machine::kVideoSegment); }

struct Box {
    int x1 = INT_MAX, y1 = INT_MAX, x2 = INT_MIN, y2 = INT_MIN;
    int count = 0;
    bool Empty() const { return count == 0; }
    int Width() const { return x2 - x1 + 1; }
    int Height() const { return y2 - y1 + 1; }
};

// The pixels set on the screen.
Box Drawn() {
    Box b;
    for (int i = 0; i < 64000; ++i) {
        if (!Vram()[i]) continue;
        const int x = i % 320, y = i / 320;
        b.x1 = std::min(b.x1, x);
        b.x2 = std::max(b.x2, x);
        b.y1 = std::min(b.y1, y);
        b.y2 = std::max(b.y2, y);
        ++b.count;
    }
    return b;
}

class TextTest : public ::testing::Test {
protected:
    void SetUp() override {
        machine::host::Reset(machine::Settings{});
        InitGraphLibrary();
        std::memset(Vram(), 0, 65536);
        SetColor(15);
    }
    void TearDown() override {
        machine::host::SetTraceSink(nullptr);
        InitGraphLibrary();
    }
    static void Clear() { std::memset(Vram(), 0, 64000); }
};

TEST_F(TextTest, SmallFontFitsTheToolkitsPlaces) {
    SetTextStyle(SmallFont, HorizDir, UserCharSize);
    EXPECT_EQ(GraphResult(), grOk);
    const int h = TextHeight("H");
    EXPECT_TRUE(h == 6 || h == 7) << h;
    // The yes/no box writes "Yes" at (91, 137) into the cell (89, 137)-(111, 149).
    EXPECT_LE(TextWidth("Yes"), 21);
    SetTextJustify(LeftText, TopText);
    OutTextXY(91, 137, "Yes");
    const Box b = Drawn();
    ASSERT_FALSE(b.Empty());
    EXPECT_GT(b.x1, 89);
    EXPECT_LT(b.x2, 111);
    EXPECT_GE(b.y1, 137);
    EXPECT_LT(b.y2, 149);
    // A capital drawn left and bottom justified stands on the current point.
    Clear();
    SetTextJustify(LeftText, BottomText);
    OutTextXY(50, 50, "H");
    const Box hb = Drawn();
    EXPECT_EQ(hb.y2, 50);
    EXPECT_EQ(hb.Height(), h + 1);   // strokes include both ends
}

TEST_F(TextTest, LargeFontsAreAboutThreeTimesTheSmallOne) {
    SetTextStyle(SmallFont, HorizDir, UserCharSize);
    const int small = TextHeight("H");
    for (int16_t font : {TriplexFont, SansSerifFont, GothicFont}) {
        SetTextStyle(font, HorizDir, UserCharSize);
        EXPECT_EQ(GraphResult(), grOk) << font;
        const int h = TextHeight("H");
        EXPECT_GE(h, small * 5 / 2) << font;
        EXPECT_LE(h, small * 7 / 2) << font;
        EXPECT_GT(TextWidth("Wide"), TextWidth("W")) << font;
    }
}

TEST_F(TextTest, SizesScale) {
    SetTextStyle(TriplexFont, HorizDir, UserCharSize);
    const int w = TextWidth("Scale"), h = TextHeight("Scale");
    SetUserCharSize(3, 1, 2, 1);
    EXPECT_NEAR(TextWidth("Scale"), 3 * w, 5);
    EXPECT_NEAR(TextHeight("Scale"), 2 * h, 1);
    SetUserCharSize(1, 2, 1, 2);
    EXPECT_NEAR(TextWidth("Scale"), w / 2, 5);
    SetUserCharSize(0, 1, 1, 1);
    EXPECT_EQ(TextWidth("Scale"), 0);
    SetUserCharSize(1, 0, 1, 1);   // refused
    EXPECT_EQ(GraphResult(), grError);
    EXPECT_EQ(TextWidth("Scale"), 0);
    SetTextStyle(TriplexFont, HorizDir, 2);
    EXPECT_NEAR(TextWidth("Scale"), 2 * w, 5);
    EXPECT_EQ(TextHeight("Scale"), 2 * h);
    TextSettingsType ts;
    GetTextSettings(ts);
    EXPECT_EQ(ts.font, TriplexFont);
    EXPECT_EQ(ts.charSize, 2);
}

TEST_F(TextTest, JustificationPlacesTheText) {
    SetTextStyle(SansSerifFont, HorizDir, UserCharSize);
    const int w = TextWidth("HIH"), h = TextHeight("HIH");
    // Top puts the tops of the tallest glyphs (brackets) at the point, four
    // font units above the capitals; centre centres the capitals; bottom
    // stands them on the point.
    struct Case { int16_t horiz, vert; int left, capTop; };
    const int x = 160, y = 100;
    const Case cases[] = {
        {LeftText, TopText, x, y + 4},      {LeftText, BottomText, x, y - h},
        {CenterText, CenterText, x - w / 2, y + h / 2 - h},
        {RightText, TopText, x - w, y + 4}, {RightText, BottomText, x - w, y - h},
    };
    for (const Case& c : cases) {
        Clear();
        SetTextJustify(c.horiz, c.vert);
        OutTextXY(x, y, "HIH");
        const Box b = Drawn();
        EXPECT_EQ(b.y1, c.capTop) << c.horiz << c.vert;
        EXPECT_EQ(b.y2, c.capTop + h) << c.horiz << c.vert;
        EXPECT_GE(b.x1, c.left) << c.horiz << c.vert;
        EXPECT_LE(b.x2, c.left + w) << c.horiz << c.vert;
        EXPECT_GT(b.Width(), w * 2 / 3) << c.horiz << c.vert;
    }
    // Every glyph of top-justified text fits in one and a half TextHeights
    // below the point, across the text as well when it is vertical.
    const std::string tall = "([{|}])$/gjpqy";
    for (int16_t font : {TriplexFont, SmallFont, SansSerifFont, GothicFont}) {
        for (int16_t dir : {HorizDir, VertDir}) {
            Clear();
            SetTextStyle(font, dir, UserCharSize);
            SetTextJustify(LeftText, TopText);
            OutTextXY(20, 20, tall);
            const Box b = Drawn();
            const int across = int(std::lround(TextHeight(tall) * 1.5));
            EXPECT_EQ(dir == HorizDir ? b.y1 : b.x1, 20) << font << dir;
            EXPECT_LE((dir == HorizDir ? b.y2 : b.x2) - 20, across) << font << dir;
            EXPECT_LE((dir == HorizDir ? b.x2 : b.y2) - 20, TextWidth(tall)) << font << dir;
        }
    }
    SetTextJustify(3, TopText);
    EXPECT_EQ(GraphResult(), grError);
}

TEST_F(TextTest, VerticalTextReadsBottomToTop) {
    SetTextStyle(TriplexFont, VertDir, UserCharSize);
    SetTextJustify(LeftText, BottomText);
    OutTextXY(100, 150, "L");
    const Box one = Drawn();
    ASSERT_FALSE(one.Empty());
    EXPECT_GT(one.Height(), 0);
    // The L's foot lies along the base line, which is the right-hand side of
    // a quarter turn counter-clockwise: the fullest column is at the right.
    int bestX = -1, best = -1;
    for (int x = one.x1; x <= one.x2; ++x) {
        int n = 0;
        for (int y = one.y1; y <= one.y2; ++y) n += Vram()[y * 320 + x] != 0;
        if (n >= best) { best = n; bestX = x; }
    }
    EXPECT_GE(bestX, one.x2 - 2);
    // Letters added after it go upwards, the first stays where it was.
    std::vector<uint8_t> first(Vram(), Vram() + 64000);
    Clear();
    OutTextXY(100, 150, "LLL");
    const Box three = Drawn();
    EXPECT_EQ(three.y2, one.y2);
    EXPECT_LT(three.y1, one.y1 - 2 * (one.Height() / 2));
    for (int i = 0; i < 64000; ++i)
        if (first[i]) {
            ASSERT_NE(Vram()[i], 0) << i % 320 << "," << i / 320;
        }
    // The vertical box is TextHeight wide and TextWidth high.
    EXPECT_LE(three.Height(), TextWidth("LLL") + 1);
    EXPECT_LE(three.Width(), TextHeight("LLL") + 1);
}

TEST_F(TextTest, OutTextAdvancesOnlyForHorizontalLeftText) {
    SetTextStyle(SmallFont, HorizDir, UserCharSize);
    SetTextJustify(LeftText, BottomText);
    MoveTo(10, 50);
    OutText("Menu");
    EXPECT_EQ(GetX(), 10 + TextWidth("Menu"));
    EXPECT_EQ(GetY(), 50);
    // Drawn in pieces or at once, the same pixels: the toolkit overlays hot letters.
    std::vector<uint8_t> pieces(Vram(), Vram() + 64000);
    Clear();
    OutTextXY(10, 50, "Me");
    OutTextXY(machine::Wrap16(10 + TextWidth("Me")), 50, "nu");
    EXPECT_EQ(std::memcmp(pieces.data(), Vram(), 64000), 0);

    SetTextJustify(CenterText, BottomText);
    MoveTo(10, 50);
    OutText("Menu");
    EXPECT_EQ(GetX(), 10);
    SetTextStyle(SmallFont, VertDir, UserCharSize);
    SetTextJustify(LeftText, BottomText);
    OutText("Menu");
    EXPECT_EQ(GetX(), 10);
}

TEST_F(TextTest, TextIsClippedToTheViewport) {
    SetTextStyle(GothicFont, HorizDir, 4);
    SetViewPort(100, 50, 140, 70, true);
    SetTextJustify(CenterText, CenterText);
    OutTextXY(20, 10, "Gothic text");
    const Box b = Drawn();
    EXPECT_FALSE(b.Empty());
    EXPECT_GE(b.x1, 100);
    EXPECT_LE(b.x2, 140);
    EXPECT_GE(b.y1, 50);
    EXPECT_LE(b.y2, 70);
    // Absurd sizes and positions end and stay on the screen.
    SetViewPort(0, 0, 319, 199, true);
    SetTextStyle(TriplexFont, VertDir, UserCharSize);
    SetUserCharSize(65535, 1, 65535, 1);
    OutTextXY(-32768, 32767, std::string(300, 'W'));
    SetTextStyle(SmallFont, HorizDir, 10);
    OutTextXY(32767, -32768, "\x01\xff~");
    for (int i = 64000; i < 65536; ++i) ASSERT_EQ(Vram()[i], 0);
}

// TextExtent gives exactly the pixels the text sets: fonts, sizes, both
// directions and every justification, descenders and underscores included,
// in a viewport that does not start at the screen's corner.
TEST_F(TextTest, ExtentIsExactlyWhatIsDrawn) {
    struct Case {
        int16_t font, direction;
        uint16_t multX, multY;
        int16_t horiz, vert;
        const char* text;
    };
    const Case cases[] = {
        {SmallFont, HorizDir, 1, 2, LeftText, TopText, "gjy_"},
        {SmallFont, HorizDir, 1, 1, LeftText, TopText, "gjy_"},
        {SmallFont, VertDir, 1, 3, LeftText, TopText, "gjy_"},
        {TriplexFont, HorizDir, 2, 3, CenterText, BottomText, "Qgjpqy_|"},
        {SansSerifFont, VertDir, 1, 2, RightText, CenterText, "Ag_"},
        {GothicFont, HorizDir, 1, 1, RightText, CenterText, "jig"},
        {DefaultFont, HorizDir, 1, 1, LeftText, TopText, "Abc"},
    };
    SetViewPort(10, 5, 309, 194, false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Clear();
        SetTextStyle(c.font, c.direction, UserCharSize);
        SetUserCharSize(c.multX, 1, c.multY, 1);
        SetTextJustify(c.horiz, c.vert);
        OutTextXY(140, 90, c.text);
        const Box drawn = Drawn();
        ASSERT_FALSE(drawn.Empty());
        int16_t x1, y1, x2, y2;
        ASSERT_TRUE(TextExtent(140, 90, c.text, x1, y1, x2, y2));
        EXPECT_EQ(x1 + 10, drawn.x1);
        EXPECT_EQ(y1 + 5, drawn.y1);
        EXPECT_EQ(x2 + 10, drawn.x2);
        EXPECT_EQ(y2 + 5, drawn.y2);
    }
    int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    EXPECT_FALSE(TextExtent(0, 0, "", x1, y1, x2, y2)) << "an empty text sets no pixel";
    EXPECT_FALSE(TextExtent(0, 0, "   ", x1, y1, x2, y2)) << "nor do blanks";
}

// The ratios of SetUserCharSize read back.
TEST_F(TextTest, UserCharSizeReadsBack) {
    SetUserCharSize(3, 2, 7, 5);
    uint16_t mx = 0, dx = 0, my = 0, dy = 0;
    GetUserCharSize(mx, dx, my, dy);
    EXPECT_EQ(std::vector<uint16_t>({mx, dx, my, dy}), std::vector<uint16_t>({3, 2, 7, 5}));
    SetUserCharSize(4, 0, 1, 1);  // refused: the ratios stay
    GetUserCharSize(mx, dx, my, dy);
    EXPECT_EQ(std::vector<uint16_t>({mx, dx, my, dy}), std::vector<uint16_t>({3, 2, 7, 5}));
}

TEST_F(TextTest, EveryStringDrawnIsTraced) {
    std::vector<std::string> events;
    machine::host::SetTraceSink([&](uint64_t, const std::string& e) { events.push_back(e); });
    ASSERT_TRUE(machine::Tracing());
    SetTextStyle(SmallFont, HorizDir, UserCharSize);
    SetColor(12);
    SetViewPort(10, 20, 200, 150, true);
    MoveTo(5, 6);
    OutText("Say \"hi\"");
    SetTextStyle(TriplexFont, VertDir, UserCharSize);
    OutTextXY(1, 2, "Up");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0], "text 15 26 2 0 12 " + machine::TraceQuote("Say \"hi\""));
    EXPECT_EQ(events[1], "text 11 22 1 1 12 \"Up\"");
}

// A directory with the chosen font files, searched after the current and
// data directories.
class FontFilesTest : public TextTest {
protected:
    fs::path dir;
    void SetUp() override {
        TextTest::SetUp();
        dir = fs::temp_directory_path() / ("graph_fonts_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        TextTest::TearDown();
        fs::remove_all(dir);
    }
    void UseDir() { machine::host::SetFontDir(dir); }
};

TEST_F(FontFilesTest, MissingFontIsReportedAndAnotherOneDraws) {
    fs::copy_file("/usr/share/hershey-fonts/rowmans.jhf", dir / "rowmans.jhf");
    UseDir();
    SetTextStyle(SmallFont, HorizDir, UserCharSize);
    EXPECT_EQ(GraphResult(), grOk);
    SetTextStyle(TriplexFont, HorizDir, UserCharSize);
    EXPECT_EQ(GraphResult(), grFontNotFound);
    EXPECT_FALSE(FontAvailable(TriplexFont));
    EXPECT_TRUE(FontAvailable(DefaultFont));
    // Drawn with the small font's glyphs at the triplex size.
    EXPECT_EQ(TextHeight("H"), 21);
    OutTextXY(10, 10, "Triplex");
    EXPECT_FALSE(Drawn().Empty());
}

// A font file in the current folder that cannot be read (empty, broken, a
// folder) gives way to the next place, here the system's fonts.
TEST_F(FontFilesTest, AnUnreadableFontFileGivesWayToTheNextPlace) {
    for (const char* font : {"rowmant.jhf", "rowmans.jhf", "futural.jhf", "gothiceng.jhf"})
        fs::copy_file(fs::path("/usr/share/hershey-fonts") / font, dir / font);
    UseDir();
    SetTextStyle(SmallFont, HorizDir, UserCharSize);
    OutTextXY(5, 5, "Small");
    const std::vector<uint8_t> system(Vram(), Vram() + 64000);
    ASSERT_FALSE(Drawn().Empty());
    // A current folder of its own, holding the bad copies.
    const fs::path here = dir / "current";
    fs::create_directories(here);
    machine::Settings settings;
    settings.currentDir = here;
    machine::host::Reset(settings);
    std::ofstream(here / "rowmans.jhf");                                   // empty
    std::ofstream(here / "futural.jhf") << "not a glyph file at all\n";   // broken
    fs::create_directory(here / "gothiceng.jhf");                          // a folder
    std::ofstream(here / "rowmant.jhf") << std::ifstream("/usr/share/hershey-fonts/rowmant.jhf").rdbuf();
    // Triplex from the current folder's good copy, the others from the system's.
    for (const int16_t font : {SmallFont, SansSerifFont, GothicFont, TriplexFont}) {
        InitGraphLibrary();
        UseDir();
        SetTextStyle(font, HorizDir, UserCharSize);
        EXPECT_EQ(GraphResult(), grOk) << font;
        EXPECT_TRUE(FontAvailable(font)) << font;
    }
    InitGraphLibrary();
    UseDir();
    Clear();
    SetTextStyle(SmallFont, HorizDir, UserCharSize);
    OutTextXY(5, 5, "Small");
    EXPECT_EQ(std::memcmp(system.data(), Vram(), 64000), 0) << "the system's small font";
}

TEST_F(FontFilesTest, NoFontAtAllDrawsNothingAndSaysSo) {
    UseDir();
    EXPECT_FALSE(FontAvailable(DefaultFont));
    SetTextStyle(GothicFont, HorizDir, UserCharSize);
    EXPECT_EQ(GraphResult(), grFontNotFound);
    OutTextXY(10, 10, "Nothing");
    EXPECT_TRUE(Drawn().Empty());
    EXPECT_EQ(TextWidth("Nothing"), 0);
    SetTextStyle(17, HorizDir, UserCharSize);
    EXPECT_EQ(GraphResult(), grInvalidFont);
    TextSettingsType ts;
    GetTextSettings(ts);
    EXPECT_EQ(ts.font, GothicFont);
}

TEST_F(FontFilesTest, WrappedAndDamagedRecordsAreRead) {
    // Wrap every record of the file onto continuation lines of 20 columns
    // and compare the drawing with the original file's.
    std::ifstream in("/usr/share/hershey-fonts/futural.jhf");
    std::ofstream out(dir / "futural.jhf");
    std::string line;
    while (std::getline(in, line)) {
        for (size_t p = 0; p < line.size(); p += 20) out << line.substr(p, 20) << "\r\n";
    }
    out.close();
    SetTextStyle(SansSerifFont, HorizDir, 2);
    OutTextXY(5, 5, "Wrapped {records} 0123 @#");
    std::vector<uint8_t> original(Vram(), Vram() + 64000);
    ASSERT_FALSE(Drawn().Empty());
    InitGraphLibrary();
    UseDir();
    Clear();
    SetTextStyle(SansSerifFont, HorizDir, 2);
    EXPECT_EQ(GraphResult(), grOk);
    OutTextXY(5, 5, "Wrapped {records} 0123 @#");
    EXPECT_EQ(std::memcmp(original.data(), Vram(), 64000), 0);

    // A file cut off inside a record keeps the glyphs before it.
    std::ofstream cut(dir / "gothiceng.jhf");
    std::ifstream full("/usr/share/hershey-fonts/gothiceng.jhf");
    std::string all((std::istreambuf_iterator<char>(full)), std::istreambuf_iterator<char>());
    cut << all.substr(0, all.size() / 2);
    cut.close();
    InitGraphLibrary();
    UseDir();
    Clear();
    SetTextStyle(GothicFont, HorizDir, UserCharSize);
    EXPECT_EQ(GraphResult(), grOk);
    OutTextXY(5, 100, "!#");
    EXPECT_FALSE(Drawn().Empty());
    EXPECT_EQ(TextWidth("zz"), 0);   // beyond the cut
}

}  // namespace

namespace {

// The pixels set on the screen, as a snapshot.
std::vector<uint8_t> Pixels() { return std::vector<uint8_t>(Vram(), Vram() + 64000); }

}  // namespace

// Code page 437's accented letters draw as their base letter with an accent
// above it (under it for the cedilla), as wide as the base and within the
// ascent that top justification allows. The default font's capitals fill
// their 8 x 8 cell, so there the letter is made shorter and the accent
// stays inside the cell too. Codes with no composition still draw as the
// space.
TEST_F(TextTest, AccentedLettersAreTheirBaseLetterWithAnAccent) {
    struct Case {
        unsigned char code;
        char base;
        bool below;   // the accent hangs under the letter
    };
    const Case cases[] = {
        {0x82, 'e', false}, {0x81, 'u', false}, {0x87, 'c', true},  {0x90, 'E', false},
        {0xA4, 'n', false}, {0x86, 'a', false}, {0x80, 'C', true},  {0x8E, 'A', false},
        {0x8F, 'A', false}, {0x99, 'O', false}, {0x9A, 'U', false}, {0xA5, 'N', false},
    };
    for (const int16_t font : {SmallFont, TriplexFont, DefaultFont}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(font) + " " + std::to_string(c.code));
            SetTextStyle(font, HorizDir, UserCharSize);
            SetUserCharSize(1, 1, 1, 1);
            SetTextJustify(LeftText, TopText);
            const std::string base(1, c.base), accented(1, char(c.code));
            EXPECT_EQ(TextWidth(accented), TextWidth(base));
            Clear();
            OutTextXY(100, 60, base);
            const Box baseBox = Drawn();
            const std::vector<uint8_t> basePixels = Pixels();
            Clear();
            OutTextXY(100, 60, accented);
            const Box box = Drawn();
            ASSERT_FALSE(baseBox.Empty());
            ASSERT_FALSE(box.Empty());
            int16_t x1, y1, x2, y2;
            ASSERT_TRUE(TextExtent(100, 60, accented, x1, y1, x2, y2));
            EXPECT_EQ(y1, box.y1);
            EXPECT_EQ(y2, box.y2);
            EXPECT_GE(box.y1, 60) << "inside the ascent";
            if (font == DefaultFont && c.base >= 'A' && c.base <= 'Z') {
                // The shorter capital stands on the base line (hangs from
                // the cell's top over a cedilla), the accent takes the rest.
                EXPECT_EQ(box.y1, 60);
                EXPECT_EQ(box.y2, 67);
                EXPECT_GE(box.x1, 100);
                EXPECT_LE(box.x2, 107);
                EXPECT_NE(Pixels(), basePixels);
                continue;
            }
            for (int i = 0; i < 64000; ++i) {
                if (basePixels[i]) {
                    ASSERT_NE(Vram()[i], 0) << "base pixel " << i % 320 << "," << i / 320;
                }
            }
            if (c.below) {
                EXPECT_GT(box.y2, baseBox.y2);
            } else {
                EXPECT_LT(box.y1, baseBox.y1);
            }
            EXPECT_GT(box.count, baseBox.count);
        }
        // Codes with no composition: blank, the space's width, as before.
        for (const unsigned char code : {0xA6, 0xB0, 0xE1, 0xFF}) {
            SCOPED_TRACE(code);
            Clear();
            const std::string text(1, char(code));
            OutTextXY(100, 60, text);
            EXPECT_TRUE(Drawn().Empty());
            EXPECT_EQ(TextWidth(text), TextWidth(" "));
        }
    }
}

// The ligatures and currency signs (ae and AE joined, cent, pound, yen,
// peseta, florin) and the small square that stands in for a letter the
// code page lacks draw in every font; a ligature is wider than its first
// letter and narrower than the two side by side, a sign from a letter as
// wide as the letter, one of our own strokes about a letter wide. In the
// default font each keeps inside its cell, at every size.
TEST_F(TextTest, LigaturesSignsAndTheSmallSquareAreDrawn) {
    struct Case {
        unsigned char code;
        const char* from;   // the letters it is made of, or "" for our strokes alone
        bool ligature;
    };
    const Case cases[] = {
        {0x91, "ae", true}, {0x92, "AE", true}, {0x9B, "c", false}, {0x9C, "", false},
        {0x9D, "Y", false}, {0x9E, "Pt", true}, {0x9F, "", false}, {0xFE, "", false},
    };
    for (const int16_t font : {SmallFont, TriplexFont, SansSerifFont, GothicFont}) {
        SetTextStyle(font, HorizDir, UserCharSize);
        SetUserCharSize(1, 1, 1, 1);
        SetTextJustify(LeftText, TopText);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(font) + " " + std::to_string(c.code));
            const std::string text(1, char(c.code)), from(c.from);
            const int width = TextWidth(text);
            if (c.ligature) {
                EXPECT_GT(width, TextWidth(from.substr(0, 1)));
                EXPECT_LT(width, TextWidth(from));
            } else if (!from.empty()) {
                EXPECT_EQ(width, TextWidth(from));
            } else {
                EXPECT_GE(width, TextWidth("l"));
                EXPECT_LE(width, TextWidth("W"));
            }
            Clear();
            OutTextXY(100, 60, text);
            const Box box = Drawn();
            ASSERT_FALSE(box.Empty());
            EXPECT_GE(box.y1, 60) << "inside the ascent";
            // Within its advance, give or take a stroke's overhang, so that
            // it does not run into its neighbours.
            EXPECT_GE(box.x1, 100 - 2);
            EXPECT_LE(box.x2, 100 + width + 2);
            if (!from.empty()) {
                Clear();
                OutTextXY(100, 60, from.substr(0, 1));
                const Box first = Drawn();
                if (c.ligature) EXPECT_GT(box.Width(), first.Width());
                else EXPECT_GT(box.count, first.count);   // the letter and our strokes
            }
            int16_t x1, y1, x2, y2;
            ASSERT_TRUE(TextExtent(100, 60, text, x1, y1, x2, y2));
            EXPECT_EQ(x1, box.x1);
            EXPECT_EQ(y2, box.y2);
        }
    }
    for (const uint16_t size : {1, 2, 3}) {
        SetTextStyle(DefaultFont, HorizDir, size);
        SetTextJustify(LeftText, TopText);
        for (const Case& c : cases) {
            SCOPED_TRACE("default " + std::to_string(size) + " " + std::to_string(c.code));
            const std::string text(1, char(c.code));
            EXPECT_EQ(TextWidth(text), 8 * size);
            Clear();
            OutTextXY(100, 60, text + text);
            const Box box = Drawn();
            ASSERT_FALSE(box.Empty());
            EXPECT_GE(box.x1, 100);
            EXPECT_LE(box.x2, 100 + 16 * size - 1);
            EXPECT_GE(box.y1, 60);
            EXPECT_LE(box.y2, 60 + 8 * size - 1);
            // Two in a row keep a column apart.
            const int gap = 100 + 8 * size;
            for (int y = 60; y < 60 + 8 * size; ++y) {
                EXPECT_FALSE(Vram()[y * 320 + gap - 1] && Vram()[y * 320 + gap]) << "row " << y;
            }
        }
    }
}
