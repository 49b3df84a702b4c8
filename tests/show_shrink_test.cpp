// "Shrink" of the scReen menu, chosen with the keys and answered through its
// two entry lines, on a canvas where every pixel differs from its neighbours.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "edit/area_transforms.h"
#include "support/shell_support.h"

using namespace shelltest;

namespace {

constexpr int kW = 320, kH = 200;

uint8_t At(const Bytes& v, int x, int y) { return v[size_t(y) * kW + x]; }

// The menu choice and the two answers; the run ends at the bar. `before`
// changes the drawing settings after start-up.
ShellRun Shrink(const std::string& answers, const std::function<void()>& before = {}) {
    return RunShell("key R\nkey S\nkey Enter\nwait 50\n" + answers + "wait 100\n", [&] {
        if (before) before();
        shell::MainLoop();
    });
}

// What the shrink should leave, worked out from the other end: a target row
// holds the highest source row that rounds onto it (rows nothing lands on keep
// their pixels), then the same for columns of the rows kept, then the
// background from the new height and width on.
Bytes Expected(const Bytes& start, double fx, double fy, uint8_t back) {
    auto lands = [](int from, double f) { return int(std::round(from / f)); };
    Bytes rows = start;
    for (int t = 0; t < kH; ++t)
        for (int r = kH - 1; r >= 0; --r)
            if (lands(r, fy) == t) {
                for (int x = 0; x < kW - 1; ++x) rows[size_t(t) * kW + x] = At(start, x, r);
                break;
            }
    const int height = lands(kH - 1, fy), width = lands(kW - 2, fx);
    Bytes out = rows;
    for (int t = 0; t < kW; ++t)
        for (int c = kW - 2; c >= 0; --c)
            if (lands(c, fx) == t) {
                for (int y = 0; y <= height && y < kH; ++y) out[size_t(y) * kW + t] = At(rows, c, y);
                break;
            }
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            if (y >= height || x >= width) out[size_t(y) * kW + x] = back;
    return out;
}

// Bytes 64000..65535 of the display segment: beyond the canvas.
bool NothingPastTheCanvas() {
    const uint8_t* v = machine::Segment(machine::kVideoSegment);
    for (int i = 64000; i < 65536; ++i)
        if (v[i] != 0) return false;
    return true;
}

}  // namespace

// The entry lines start from the scale texts shared with scaleXy ("2" and "2"
// at start, here set to others), and what is typed does not change them.
TEST(ShowShrink, AsksWithTheSharedScaleTexts) {
    const ShellRun r = Shrink("type \"4\\n\"\ntype \"1.25\\n\"\n", [] {
        edit::ScaleFactors.xText = "3";
        edit::ScaleFactors.yText = "1.5";
    });
    EXPECT_EQ(r.outcome.status, headless::kStatusInputRanOut) << r.outcome.error;
    EXPECT_TRUE(r.Has("prompt \"X shrink scale:\" \"3\"")) << "no X prompt";
    EXPECT_TRUE(r.Has("prompt \"Y shrink scale:\" \"1.5\"")) << "no Y prompt";
    EXPECT_TRUE(r.Has("entered \"4\"")) << "no X answer";
    EXPECT_TRUE(r.Has("entered \"1.25\"")) << "no Y answer";
    EXPECT_EQ(edit::ScaleFactors.xText, "3");
    EXPECT_EQ(edit::ScaleFactors.yText, "1.5");
    const Bytes expected = Expected(r.start, 4, 1.25, 0);
    int wrong = 0;
    for (size_t i = 0; i < expected.size(); ++i) wrong += r.restored[i] != expected[i];
    EXPECT_EQ(wrong, 0);
}

// What the shrink uncovers takes the background colour of the drawing settings.
TEST(ShowShrink, UncoversInTheBackgroundColour) {
    for (int16_t back : {int16_t(9), int16_t(200)}) {
        const ShellRun r = Shrink("type \"2.5\\n\"\ntype \"3\\n\"\n", [back] { shell::DrawState.backColour = back; });
        EXPECT_EQ(r.outcome.status, headless::kStatusInputRanOut) << r.outcome.error;
        const Bytes expected = Expected(r.start, 2.5, 3, uint8_t(back));
        int wrong = 0;
        for (size_t i = 0; i < expected.size(); ++i) wrong += r.restored[i] != expected[i];
        EXPECT_EQ(wrong, 0) << "background " << back;
    }
}

// By 2 and 2: row 3 goes to row 2 and row 4 after it, row 199 to 100; the
// new height is 100 and from row 100 and column 159 on all is background.
TEST(ShowShrink, ByTwoMovesRowsAndColumnsAsRounded) {
    const ShellRun r = Shrink("key Enter\nkey Enter\n");
    const Bytes& s = r.start;
    const Bytes& v = r.restored;
    ASSERT_EQ(v.size(), 64000u);
    for (int x = 0; x < 159; ++x) {
        ASSERT_EQ(At(v, x, 2), At(s, 2 * x, 4)) << x;   // rows 3 and 4 land on 2, 4 last
        ASSERT_EQ(At(v, x, 99), At(s, 2 * x, 198)) << x;
    }
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            if (y >= 100 || x >= 159) {
                ASSERT_EQ(At(v, x, y), 0) << x << "," << y;
            }
    EXPECT_TRUE(NothingPastTheCanvas());
}

// A table of factors against the result worked out from the other end.
TEST(ShowShrink, FactorsGiveThePictureWorkedOutBackwards) {
    struct Case {
        const char* x;
        const char* y;
        double fx, fy;
    };
    const Case cases[] = {{"2", "2", 2, 2},     {"1", "1", 1, 1},     {"4", "4", 4, 4},
                          {"3", "1.5", 3, 1.5}, {"1.3", "2.7", 1.3, 2.7}};
    for (const Case& c : cases) {
        const ShellRun r = Shrink(std::string("type \"") + c.x + "\\n\"\ntype \"" + c.y + "\\n\"\n");
        EXPECT_EQ(r.outcome.status, headless::kStatusInputRanOut) << r.outcome.error;
        const Bytes expected = Expected(r.start, c.fx, c.fy, 0);
        int wrong = 0;
        for (size_t i = 0; i < expected.size(); ++i) wrong += r.restored[i] != expected[i];
        EXPECT_EQ(wrong, 0) << c.x << " x " << c.y;
    }
}

// By 1 and 1 only row 199 and columns 318 and 319 change: to the background.
TEST(ShowShrink, ByOneCoversOnlyTheLastRowAndColumns) {
    const ShellRun r = Shrink("type \"1\\n\"\ntype \"1\\n\"\n");
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const bool covered = y == 199 || x >= 318;
            ASSERT_EQ(At(r.restored, x, y), covered ? 0 : At(r.start, x, y)) << x << "," << y;
        }
}

// Bad answers: 0 and a refused entry change nothing; a negative factor or a
// huge one leaves only background; below 1 nothing is written past the canvas
// and column 319, which takes no part, keeps its pixels.
TEST(ShowShrink, BadFactorsNeitherCrashNorWritePastTheCanvas) {
    enum Expect { Unchanged, AllBackground, Column319Kept };
    struct Case {
        const char* answers;
        Expect expect;
    };
    const Case cases[] = {
        {"type \"0\\n\"\nkey Enter\n", Unchanged},
        {"key Enter\ntype \"0\\n\"\n", Unchanged},
        {"type \"abc\\n\"\nwait 50\nkey n\nkey Enter\n", Unchanged},
        {"type \"-1\\n\"\ntype \"-1\\n\"\n", AllBackground},
        {"type \"1000\\n\"\ntype \"1000\\n\"\n", AllBackground},
        {"type \"0.5\\n\"\ntype \"0.5\\n\"\n", Column319Kept},
        {"type \"0.001\\n\"\ntype \"1e-300\\n\"\n", Column319Kept},
    };
    for (const Case& c : cases) {
        const ShellRun r = Shrink(c.answers);
        EXPECT_EQ(r.outcome.status, headless::kStatusInputRanOut) << c.answers << r.outcome.error;
        EXPECT_TRUE(NothingPastTheCanvas()) << c.answers;
        int differ = 0, lit = 0, kept319 = 0;
        for (int y = 0; y < kH; ++y) {
            kept319 += At(r.restored, 319, y) == At(r.start, 319, y);
            for (int x = 0; x < kW; ++x) {
                differ += At(r.restored, x, y) != At(r.start, x, y);
                lit += At(r.restored, x, y) != 0;
            }
        }
        if (c.expect == Unchanged) {
            EXPECT_EQ(differ, 0) << c.answers;
        }
        if (c.expect == AllBackground) {
            EXPECT_EQ(lit, 0) << c.answers;
        }
        if (c.expect == Column319Kept) {
            EXPECT_EQ(kept319, kH) << c.answers;
            EXPECT_EQ(At(r.restored, 0, 0), At(r.start, 0, 0)) << c.answers;
        }
    }
}
