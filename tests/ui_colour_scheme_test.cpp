// The colour scheme: defaults per colour count and the gmcolors.cfg records.
#include "platform/machine/wrap16.h"
#include "support/toolkit_support.h"

namespace {

using namespace toolkittest;

// A record whose 26 words are base + 1 .. base + 26 (the dropped first word is -1).
Bytes Record(int16_t base) {
    Bytes r;
    // Words are written low byte first: 112 becomes 70 00 in hexadecimal, and -1 becomes FF FF.
    auto word = [&](int16_t v) {
        r.push_back(uint8_t(v));
        r.push_back(uint8_t(uint16_t(v) >> 8));
    };
    word(-1);
    for (int w = 1; w <= 26; ++w) word(machine::Wrap16(base + w));
    return r;
}

// Records follow one another with no header or gap, so record n starts at byte 54 * (n - 1).
Bytes Records(std::initializer_list<int16_t> bases) {
    Bytes all;
    for (int16_t b : bases) {
        Bytes r = Record(b);
        all.insert(all.end(), r.begin(), r.end());
    }
    return all;
}

// The scheme is shared by all tests and loading changes it in place, so each test starts from the
// built-in values.
class SchemeTest : public ::testing::Test {
protected:
    void SetUp() override { ui::InitColourScheme(); }
};

TEST_F(SchemeTest, DefaultsFollowTheColourCount) {
    struct Case {
        int16_t colours;
        int16_t panel, hot, frame, text, alert, fill, marginX, optionOn;
    };
    const Case cases[] = {
        {256, 1, 11, 12, 15, 13, 7, 10, 14},
        {16, 1, 11, 12, 15, 13, 7, 10, 14},
        {4, 0, 3, 3, 5, 5, 0, 10, 5},
        {2, 0, 15, 15, 15, 15, 0, 10, 15},
        {8, 1, 11, 12, 15, 13, 0, 4, 14},  // other counts: the built-in values
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.colours);
        // Without this reset the 8-colour case, which has no defaults of its own, would show what
        // the 2-colour case left behind.
        ui::InitColourScheme();
        EXPECT_EQ(ui::LoadColourSchemeBytes(c.colours, nullptr, 0), 0);
        EXPECT_EQ(ui::scheme.panelColour, c.panel);
        EXPECT_EQ(ui::scheme.hotColour, c.hot);
        EXPECT_EQ(ui::scheme.frameColour, c.frame);
        EXPECT_EQ(ui::scheme.textColour, c.text);
        EXPECT_EQ(ui::scheme.alertText, c.alert);
        EXPECT_EQ(ui::scheme.fillColour, c.fill);
        EXPECT_EQ(ui::scheme.marginX, c.marginX);
        EXPECT_EQ(ui::scheme.optionOn, c.optionOn);
        EXPECT_EQ(ui::scheme.marginY, 4);
        EXPECT_EQ(ui::scheme.insetWidth, 1);
    }
}

TEST_F(SchemeTest, ARecordFillsTheSlotsInFileOrder) {
    Bytes file = Record(100);
    ASSERT_EQ(file.size(), 54u);
    EXPECT_EQ(ui::LoadColourSchemeBytes(256, file.data(), uint32_t(file.size())), 1);
    EXPECT_EQ(ui::scheme.labelBack, 102);
    EXPECT_EQ(ui::scheme.optionOn, 103);
    EXPECT_EQ(ui::scheme.optionOff, 104);
    EXPECT_EQ(ui::scheme.reserved1, 105);
    EXPECT_EQ(ui::scheme.captionText, 109);
    EXPECT_EQ(ui::scheme.panelColour, 112);
    // Two words of the record go to the same slot, and the later one wins: 114 and not 101.
    EXPECT_EQ(ui::scheme.fillColour, 114);  // word 14 overrides word 1
    EXPECT_EQ(ui::scheme.labelText, 115);
    EXPECT_EQ(ui::scheme.reserved9, 116);
    EXPECT_EQ(ui::scheme.hotColour, 117);
    EXPECT_EQ(ui::scheme.reserved15, 123);
    EXPECT_EQ(ui::scheme.alertText, 124);
    EXPECT_EQ(ui::scheme.shadowColour, 126);
    // Slots that are not in the file keep their defaults.
    EXPECT_EQ(ui::scheme.titleMark, 0);
    EXPECT_EQ(ui::scheme.dragColour, 3);
    EXPECT_EQ(ui::scheme.marginX, 10);
    EXPECT_EQ(ui::scheme.optionFrame, 14);
    EXPECT_EQ(ui::scheme.reserved8, 12);
}

// The number of records read depends on the colour count: one for 256 and 16, two for 4, three for
// 2. They are applied in order, each over the last, so with 2 colours the panel passes through 112
// and 212 and ends at 312.
TEST_F(SchemeTest, EachColourCountReadsUpToItsRecord) {
    const Bytes three = Records({100, 200, 300});
    struct Case { int16_t colours; int records; int16_t panel; };
    const Case cases[] = {{256, 1, 112}, {16, 1, 112}, {4, 2, 212}, {2, 3, 312}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.colours);
        EXPECT_EQ(ui::LoadColourSchemeBytes(c.colours, three.data(), uint32_t(three.size())), c.records);
        EXPECT_EQ(ui::scheme.panelColour, c.panel);
    }
}

// Only whole records count. 161 bytes are two records and 53 bytes of a third, so the result is 2
// and the values come from the second record; the cut one changes nothing.
TEST_F(SchemeTest, AShortRecordKeepsWhatCameBeforeIt) {
    struct Case { int16_t colours; uint32_t bytes; int records; int16_t panel; int16_t hot; };
    const Case cases[] = {
        {256, 53, 0, 1, 11},      // record 1 cut short: all defaults
        {256, 54, 1, 112, 117},   // exactly one record: used on 256 colours
        {2, 54, 1, 112, 117},     // a 2-colour screen needs three: record 1 stays
        {2, 161, 2, 212, 217},
        {4, 100, 1, 112, 117},
        {256, 0, 0, 1, 11},
    };
    const Bytes three = Records({100, 200, 300});
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.colours << " colours, " << c.bytes << " bytes");
        // The reset matters for the cases that read no record: they expect the defaults and not
        // the values of the case before.
        ui::InitColourScheme();
        EXPECT_EQ(ui::LoadColourSchemeBytes(c.colours, three.data(), c.bytes), c.records);
        EXPECT_EQ(ui::scheme.panelColour, c.panel);
        EXPECT_EQ(ui::scheme.hotColour, c.hot);
    }
}

// Three records take 162 bytes; the other 838 are filler that must not be read as a fourth.
TEST_F(SchemeTest, ExtraBytesAfterTheRecordsAreIgnored) {
    Bytes file = Records({100, 200, 300});
    file.resize(1000, 0xEE);
    EXPECT_EQ(ui::LoadColourSchemeBytes(2, file.data(), uint32_t(file.size())), 3);
    EXPECT_EQ(ui::scheme.panelColour, 312);
}

class SchemeFileTest : public ToolkitFixture {};

TEST_F(SchemeFileTest, GmInitReadsGmcolorsFromTheCurrentDirectory) {
    Start();
    EXPECT_EQ(ui::scheme.panelColour, 1);   // no file: defaults
    // The caret colour is worked out from the panel colour by XOR with 15, giving 14 for the
    // default panel 1 and 9 for the panel 6 loaded below. It must follow whatever the file sets.
    EXPECT_EQ(ui::scheme.caretColour, 1 ^ 15);
    Bytes file = Record(0);
    // Two bytes for the leading -1 and eleven words before it put word 12 at byte 24, low byte
    // first.
    file[2 + 2 * 11] = 6;   // word 12: panelColour
    file[3 + 2 * 11] = 0;
    WriteHostFile(dir_ / "GMCOLORS.CFG", file);
    // A second start-up reads the file written since Start() and replaces the defaults seen above.
    ui::GM_init();
    EXPECT_EQ(ui::scheme.panelColour, 6);
    EXPECT_EQ(ui::scheme.caretColour, 6 ^ 15);
    EXPECT_EQ(ui::toolkit.colourCount, 256);
    EXPECT_EQ(ui::toolkit.screen.x2, 319);
    EXPECT_EQ(ui::toolkit.screen.y2, 199);
}

TEST_F(SchemeFileTest, GarbageFileGivesWhateverWordsItHoldsWithoutStopping) {
    Start();
    // 30 bytes are fewer than the 54 of one record, so none of these words reaches the scheme.
    Bytes junk(30, 0xFF);
    WriteHostFile(dir_ / "gmcolors.cfg", junk);
    ui::GM_init();   // shorter than a record: defaults, and start-up goes on
    EXPECT_EQ(ui::scheme.panelColour, 1);
}

// ---- small helpers

TEST(ToolkitRects, MakeCentredAndPointIn) {
    // The corners are given in the wrong order on purpose: MakeRect sorts each pair, so x1 <= x2
    // and y1 <= y2 hold in the result.
    ui::Rect r = ui::MakeRect(30, 40, 10, 5);
    EXPECT_EQ(r.x1, 10);
    EXPECT_EQ(r.y1, 5);
    EXPECT_EQ(r.x2, 30);
    EXPECT_EQ(r.y2, 40);
    // Half the size, rounded down, goes to either side of the centre. 21 gives 10 each way, 90 to
    // 110; 10 gives 5 each way, 45 to 55, which is 11 rows with both edges counted.
    ui::Rect c = ui::CentredRect(100, 50, 21, 10);
    EXPECT_EQ(c.x1, 90);
    EXPECT_EQ(c.x2, 110);
    EXPECT_EQ(c.y1, 45);
    EXPECT_EQ(c.y2, 55);
    struct Case { int16_t x, y; bool in; };
    // Both corners belong to the rectangle, while one step left of it or one below it is outside.
    for (const Case& p : {Case{10, 5, true}, Case{30, 40, true}, Case{9, 5, false}, Case{30, 41, false},
                          Case{20, 20, true}}) {
        EXPECT_EQ(ui::PointInRect(p.x, p.y, r), p.in) << p.x << "," << p.y;
    }
}

}  // namespace
