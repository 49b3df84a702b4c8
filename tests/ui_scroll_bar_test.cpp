// Scroll bars: the rectangles a bar returns, what is drawn where, the thumb's
// placement in percent, and dragging it with the mouse held.
#include <string>

#include "platform/machine/wrap16.h"
#include "support/shell_support.h"
#include "ui/scroll_bar.h"

using namespace shelltest;

namespace {

const ui::Rect kBox{50, 40, 150, 140};

uint8_t At(const Bytes& v, int x, int y) { return v[size_t(y) * 320 + size_t(x)]; }

bool SameRect(const ui::Rect& a, const ui::Rect& b) {
    return a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2;
}

std::string Show(const ui::Rect& r) {
    return std::to_string(r.x1) + "," + std::to_string(r.y1) + "," + std::to_string(r.x2) + "," +
           std::to_string(r.y2);
}

bool Inside(int x, int y, const ui::Rect& r) { return x >= r.x1 && x <= r.x2 && y >= r.y1 && y <= r.y2; }

}  // namespace

TEST(ScrollBar, VerticalBarRectanglesAndColours) {
    for (bool noEnds : {false, true}) {
        ui::ScrollBar bar;
        ShellRun r = RunShell("wait 20\n", [&] { ui::DrawVerticalBar(kBox, bar, false, noEnds); });
        const ui::ScrollBarMetrics m;
        const int16_t tx1 = kBox.x2 + 1, tx2 = kBox.x2 + m.barWidth + 1;
        EXPECT_TRUE(SameRect(bar.track, {tx1, machine::Wrap16(kBox.y1 + m.arrowLength), tx2, machine::Wrap16(kBox.y2 - m.arrowLength)}))
            << Show(bar.track);
        EXPECT_TRUE(SameRect(bar.arrowBoxA, {tx1, kBox.y1, tx2, bar.track.y1}));
        EXPECT_TRUE(SameRect(bar.arrowBoxB, {tx1, bar.track.y2, tx2, kBox.y2}));
        const ui::Rect endA{tx1, machine::Wrap16(kBox.y1 - m.barWidth - 1), tx2, machine::Wrap16(kBox.y1 - 1)};
        const ui::Rect endB{tx1, machine::Wrap16(kBox.y2 + 1), tx2, machine::Wrap16(kBox.y2 + m.barWidth + 1)};
        const Bytes& v = r.vram;
        // The track's outline, and the pattern inside it in the track colour only.
        EXPECT_EQ(At(v, tx1, 90), m.barFrameColour);
        EXPECT_EQ(At(v, tx2, 90), m.barFrameColour);
        int lit = 0;
        for (int y = bar.track.y1 + 1; y < bar.track.y2; ++y)
            for (int x = tx1 + 1; x < tx2; ++x) {
                ASSERT_TRUE(At(v, x, y) == m.trackColour || At(v, x, y) == 0) << x << "," << y;
                lit += At(v, x, y) == m.trackColour;
            }
        EXPECT_GT(lit, 100);
        // The up arrow: its apex near the top of the inner square, its base wide.
        const ui::Rect a{machine::Wrap16(tx1 + m.bevelWidth), machine::Wrap16(kBox.y1 + m.bevelWidth), machine::Wrap16(tx2 - m.bevelWidth),
                         machine::Wrap16(bar.track.y1 - m.bevelWidth)};
        const int cx = (a.x1 + a.x2) / 2;
        EXPECT_EQ(At(v, cx, a.y1 + 5), m.arrowColour);
        EXPECT_EQ(At(v, a.x1 + 1, a.y1 + 5), m.arrowBoxColour);
        EXPECT_EQ(At(v, a.x1 + 4, a.y2 - 4), m.arrowColour);
        // The down arrow is the mirror image.
        const ui::Rect b{a.x1, machine::Wrap16(bar.track.y2 + m.bevelWidth), a.x2, machine::Wrap16(kBox.y2 - m.bevelWidth)};
        EXPECT_EQ(At(v, cx, b.y2 - 5), m.arrowColour);
        EXPECT_EQ(At(v, a.x1 + 1, b.y2 - 5), m.arrowBoxColour);
        // The bevel: light at the top left of the arrow box, dark at the bottom right.
        EXPECT_EQ(At(v, tx1 + 2, kBox.y1 + 8), 15);
        EXPECT_EQ(At(v, tx2 - 2, kBox.y1 + 8), 0);
        if (noEnds) {
            EXPECT_TRUE(SameRect(bar.endBoxA, {}));
            EXPECT_EQ(At(v, 160, 30), At(r.start, 160, 30));
            EXPECT_EQ(At(v, 160, 150), At(r.start, 160, 150));
        } else {
            EXPECT_TRUE(SameRect(bar.endBoxA, endA)) << Show(bar.endBoxA);
            EXPECT_TRUE(SameRect(bar.endBoxB, endB)) << Show(bar.endBoxB);
            EXPECT_EQ(At(v, tx1, 30), m.endBoxFrame);
            EXPECT_EQ(At(v, 160, 30), m.arrowBoxColour);
            EXPECT_EQ(At(v, 160, 150), m.arrowBoxColour);
        }
        // Nothing left of the bar is touched.
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x <= kBox.x2; ++x) ASSERT_EQ(At(v, x, y), At(r.start, x, y)) << x << "," << y;
        EXPECT_EQ(r.areasLeft, 0);
    }
}

// The horizontal bar is the vertical one with x and y exchanged, pixel for
// pixel, except for the track's pattern, which is not symmetric.
TEST(ScrollBar, HorizontalBarIsTheVerticalOneTransposed) {
    const ui::Rect box{40, 20, 150, 100};
    const ui::Rect transposed{box.y1, box.x1, box.y2, box.x2};
    ui::ScrollBar h, vert;
    ShellRun rh = RunShell("wait 20\n", [&] {
        graph::SetFillStyle(graph::SolidFill, 5);
        graph::Bar(0, 0, 319, 199);
        ui::DrawHorizontalBar(box, h, false, false);
    });
    ShellRun rv = RunShell("wait 20\n", [&] {
        graph::SetFillStyle(graph::SolidFill, 5);
        graph::Bar(0, 0, 319, 199);
        ui::DrawVerticalBar(transposed, vert, false, false);
    });
    auto T = [](const ui::Rect& r) { return ui::Rect{r.y1, r.x1, r.y2, r.x2}; };
    EXPECT_TRUE(SameRect(h.track, T(vert.track))) << Show(h.track);
    EXPECT_TRUE(SameRect(h.arrowBoxA, T(vert.arrowBoxA)));
    EXPECT_TRUE(SameRect(h.arrowBoxB, T(vert.arrowBoxB)));
    EXPECT_TRUE(SameRect(h.endBoxA, T(vert.endBoxA)));
    EXPECT_TRUE(SameRect(h.endBoxB, T(vert.endBoxB)));
    EXPECT_EQ(h.track.y1, box.y2 + 1);
    EXPECT_EQ(h.arrowBoxA.x1, box.x1);
    int compared = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x) {
            if (Inside(x, y, h.track) && !(x == h.track.x1 || x == h.track.x2 || y == h.track.y1 || y == h.track.y2))
                continue;
            ASSERT_EQ(At(rh.vram, x, y), At(rv.vram, y, x)) << x << "," << y;
            compared += At(rh.vram, x, y) != 5;
        }
    EXPECT_GT(compared, 1000);
}

TEST(ScrollBar, SavingUnderTheBarGivesThePictureBack) {
    ui::ScrollBar bar;
    bool drawn = false;
    Bytes drawnScreen;
    ShellRun r = RunShell("wait 20\n", [&] {
        drawn = ui::DrawVerticalBar(kBox, bar, true, false);
        drawnScreen = Screen();
        int16_t status = 0;
        ui::CloseTopArea(status);
    });
    EXPECT_TRUE(drawn);
    EXPECT_TRUE(drawnScreen != r.start);
    EXPECT_TRUE(r.vram == r.start) << "the saved area did not cover the bar";
    EXPECT_EQ(r.memAvail, r.memAtStart);
    // No room to save: nothing is drawn at all.
    ShellRun full = RunShell("wait 20\n", [&] {
        machine::GetMem(machine::MaxAvail() - 200);
        drawn = ui::DrawVerticalBar(kBox, bar, true, false);
    }, "ems off\n");
    EXPECT_FALSE(drawn);
    EXPECT_TRUE(full.vram == full.start);
    EXPECT_EQ(full.areasLeft, 0);
}

TEST(ScrollBar, ThumbPlacedInPercentOfTheTrack) {
    struct Case {
        int16_t position, size;
        int16_t y1, y2;  // expected, on the track (151, 59)-(171, 121) of kBox; y1 -1: no thumb
        bool atEnd;
    };
    const Case cases[] = {
        {0, 0, -1, -1, false},    {25, 20, 74, 86, false}, {0, 50, 59, 90, true},
        {100, 20, 109, 121, true}, {90, 50, 90, 121, true}, {0, 200, 59, 121, true},
        {50, 1, 90, 90, false},
    };
    for (const Case& c : cases) {
        ui::ScrollBar bar;
        ui::Rect thumb{1, 2, 3, 4};
        Bytes before;
        ShellRun r = RunShell("wait 20\n", [&] {
            ui::DrawVerticalBar(kBox, bar, false, true);
            before = Screen();
            ui::PlaceVerticalThumb(bar.track, thumb, c.position, c.size);
        });
        const std::string what = std::to_string(c.position) + "/" + std::to_string(c.size);
        const ui::ScrollBarMetrics m;
        if (c.y1 < 0) {
            EXPECT_TRUE(r.vram == before) << what;
            EXPECT_TRUE(SameRect(thumb, {1, 2, 3, 4})) << what;
            continue;
        }
        EXPECT_TRUE(SameRect(thumb, {machine::Wrap16(bar.track.x1 + 1), c.y1, machine::Wrap16(bar.track.x2 - 1), c.y2}))
            << what << ": " << Show(thumb);
        const int cx = (thumb.x1 + thumb.x2) / 2, cy = (thumb.y1 + thumb.y2) / 2;
        if (c.y2 - c.y1 >= 2) {
            EXPECT_EQ(At(r.vram, cx, cy), c.atEnd ? m.thumbAtEndColour : m.thumbColour) << what;
        }
        EXPECT_TRUE(r.vram != before) << what;
        // Outside the thumb the track is as it was.
        for (int y = bar.track.y1; y <= bar.track.y2; ++y) {
            for (int x = bar.track.x1; x <= bar.track.x2; ++x) {
                if (!Inside(x, y, thumb)) {
                    ASSERT_EQ(At(r.vram, x, y), At(before, x, y)) << what << " " << x << "," << y;
                }
            }
        }
    }
}

TEST(ScrollBar, HorizontalThumbAlongX) {
    ui::ScrollBar bar;
    ui::Rect thumb;
    ShellRun r = RunShell("wait 20\n", [&] {
        ui::DrawHorizontalBar(kBox, bar, false, true);
        ui::PlaceHorizontalThumb(bar.track, thumb, 100, 20);
    });
    // Track (69, 141)-(131, 161): 62 long, a thumb of 12 ending at the right end.
    EXPECT_TRUE(SameRect(thumb, {119, machine::Wrap16(bar.track.y1 + 1), 131, machine::Wrap16(bar.track.y2 - 1)})) << Show(thumb);
    EXPECT_EQ(At(r.vram, 125, 151), ui::ScrollBarMetrics{}.thumbAtEndColour);
}

// The thumb follows the pointer while the button is held; past either end it
// stops half a thumb from the end and the pointer is put back inside.
TEST(ScrollBar, DraggingTheThumb) {
    struct Case {
        bool horizontal;
        int toX, toY;
        int16_t percent;
        int16_t thumbStart;           // y1 (x1 when horizontal) after the drag
        int16_t pointerX, pointerY;   // where the pointer is after the drag
        bool atEnd;
    };
    // Vertical track (151, 59)-(171, 121), thumb of 12 starting at 74 (half 6).
    // Horizontal track (69, 141)-(131, 161), thumb of 12 starting at 84.
    const Case cases[] = {
        {false, 161, 100, 56, 94, 161, 100, false},
        {false, 161, 10, 0, 59, 156, 65, true},
        {false, 300, 190, 80, 109, 156, 115, true},
        {true, 100, 150, 40, 94, 100, 150, false},
        {true, 5, 150, 0, 69, 75, 146, true},
    };
    for (const Case& c : cases) {
        ui::ScrollBar bar;
        ui::Rect thumb;
        int16_t percent = -1;
        Bytes before;
        const int grabX = c.horizontal ? 90 : 161, grabY = c.horizontal ? 151 : 80;
        std::string script = "wait 20\nmove " + std::to_string(grabX) + " " + std::to_string(grabY) +
                             "\npress left\nwait 20\nmove " + std::to_string(c.toX) + " " + std::to_string(c.toY) +
                             "\nwait 20\nrelease left\nwait 20\n";
        ShellRun r = RunShell(script, [&] {
            if (c.horizontal) ui::DrawHorizontalBar(kBox, bar, false, true);
            else ui::DrawVerticalBar(kBox, bar, false, true);
            if (c.horizontal) ui::PlaceHorizontalThumb(bar.track, thumb, 25, 20);
            else ui::PlaceVerticalThumb(bar.track, thumb, 25, 20);
            before = Screen();
            while (!devices::ButtonIs(1)) {
            }
            if (c.horizontal) ui::DragHorizontalThumb(bar.track, thumb, percent);
            else ui::DragVerticalThumb(bar.track, thumb, percent);
        });
        const std::string what = std::to_string(c.toX) + "," + std::to_string(c.toY);
        EXPECT_EQ(r.outcome.status, 0) << r.outcome.error;
        EXPECT_EQ(percent, c.percent) << what;
        EXPECT_EQ(c.horizontal ? thumb.x1 : thumb.y1, c.thumbStart) << what;
        EXPECT_EQ(c.horizontal ? thumb.x2 - thumb.x1 : thumb.y2 - thumb.y1, 12) << what;
        EXPECT_EQ(devices::MouseX, c.pointerX) << what;
        EXPECT_EQ(devices::MouseY, c.pointerY) << what;
        const ui::ScrollBarMetrics m;
        const int cx = (thumb.x1 + thumb.x2) / 2, cy = (thumb.y1 + thumb.y2) / 2;
        EXPECT_EQ(At(r.vram, cx, cy), c.atEnd ? m.thumbAtEndColour : m.thumbColour) << what;
        // The XOR outline left nothing: outside the track the screen is as before.
        for (int y = 0; y < 200; ++y) {
            for (int x = 0; x < 320; ++x) {
                if (!Inside(x, y, bar.track)) {
                    ASSERT_EQ(At(r.vram, x, y), At(before, x, y)) << what << " at " << x << "," << y;
                }
            }
        }
        // The old thumb's middle is track again.
        const int oldAlong = 80;
        const uint8_t wiped = c.horizontal ? At(r.vram, oldAlong + 10, 151) : At(r.vram, 161, oldAlong);
        if (!(c.horizontal ? Inside(oldAlong + 10, 151, thumb) : Inside(161, oldAlong, thumb))) {
            EXPECT_TRUE(wiped == m.trackColour || wiped == 0) << what;
        }
    }
}

// A key typed while the button is still held ends the drag where the thumb
// is, and the key stays for whoever reads next.
TEST(ScrollBar, AKeyEndsTheDrag) {
    ui::ScrollBar bar;
    ui::Rect thumb;
    int16_t percent = -1;
    bool keyLeft = false;
    ShellRun r = RunShell("wait 20\nmove 161 80\npress left\nwait 20\nmove 161 100\nwait 20\nkey x\nwait 20\n", [&] {
        ui::DrawVerticalBar(kBox, bar, false, true);
        ui::PlaceVerticalThumb(bar.track, thumb, 25, 20);
        while (!devices::ButtonIs(1)) {
        }
        ui::DragVerticalThumb(bar.track, thumb, percent);
        keyLeft = machine::KeyPressed();
    });
    EXPECT_EQ(r.outcome.status, 0) << r.outcome.error;
    EXPECT_TRUE(keyLeft);
    EXPECT_EQ(percent, 56);
    EXPECT_EQ(thumb.y1, 94);
}
