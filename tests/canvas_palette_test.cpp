// The colour-register operations on a freshly reset machine in mode 13h:
// luminance, the grey view, the nearest colour, ramps, the rainbow and cycling.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "canvas/canvas.h"
#include "canvas/palette.h"
#include "platform/machine/host.h"
#include "platform/machine/machine.h"
#include "shell/startup.h"
#include "ui/colour_scheme.h"

namespace {

using Rgb = std::array<int, 3>;

class PaletteTest : public ::testing::Test {
protected:
    void SetUp() override {
        machine::host::Reset(machine::Settings{});
        machine::Registers regs;
        regs.ax = 0x0013;
        machine::Intr(0x10, regs);
        devices::DemoFlag = false;
        canvas::InitCanvas();
        canvas::InitPalettes();
        canvas::AllocatePalettes();
    }
    void TearDown() override { devices::DemoFlag = false; }

    static void SetDac(int index, Rgb c) {
        machine::PortOut8(0x3C8, uint8_t(index));
        for (int v : c) machine::PortOut8(0x3C9, uint8_t(v));
    }
    static Rgb Dac(int index) {
        const uint8_t* dac = machine::host::Dac();
        return {dac[3 * index], dac[3 * index + 1], dac[3 * index + 2]};
    }
    static void FillDac(Rgb c) {
        for (int i = 0; i < 256; ++i) SetDac(i, c);
    }
    static Rgb Of(const canvas::PaletteEntry& e) { return {e.red, e.green, e.blue}; }
    // The rainbow in the colour registers, and read back as the palette to cycle.
    static canvas::Palette Rainbow() {
        canvas::BuildRainbowPalette();
        canvas::Palette source;
        canvas::ReadDacPalette(source);
        return source;
    }
};

TEST_F(PaletteTest, LuminanceIsTheWeightedSumTimesFourOverHundred) {
    struct Case { Rgb c; int luminance; };
    const Case cases[] = {
        {{63, 63, 63}, 252}, {{63, 0, 0}, 75}, {{0, 0, 63}, 27}, {{0, 63, 0}, 148},
        {{0, 0, 0}, 0},      {{1, 1, 1}, 4},   {{1, 0, 0}, 1},   {{0, 0, 1}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(canvas::Luminance(uint8_t(c.c[0]), uint8_t(c.c[1]), uint8_t(c.c[2])), c.luminance)
            << c.c[0] << "," << c.c[1] << "," << c.c[2];
}

TEST_F(PaletteTest, ReadDacPaletteFillsRecordsWithLuminance) {
    SetDac(7, {63, 0, 0});
    SetDac(255, {10, 20, 30});
    canvas::Palette p;
    canvas::ReadDacPalette(p);
    EXPECT_EQ(Of(p.entry[7]), (Rgb{63, 0, 0}));
    EXPECT_EQ(p.entry[7].luminance, 75);
    EXPECT_EQ(Of(p.entry[255]), (Rgb{10, 20, 30}));
    EXPECT_EQ(p.entry[255].luminance, canvas::Luminance(10, 20, 30));
    // Entry 15 of the power-on palette is white.
    EXPECT_EQ(p.entry[15].luminance, 252);
}

TEST_F(PaletteTest, GreyPaletteWritesLuminanceOverFourAndMovesThePanelColour) {
    FillDac({0, 0, 0});
    SetDac(1, {63, 63, 63});
    SetDac(2, {63, 0, 0});
    SetDac(3, {0, 0, 63});
    SetDac(4, {32, 32, 32});
    canvas::Palette p;
    canvas::ReadDacPalette(p);
    EXPECT_EQ(canvas::WriteGreyPalette(p), 4);   // the panel colour
    EXPECT_EQ(Dac(1), (Rgb{63, 63, 63}));
    EXPECT_EQ(Dac(2), (Rgb{18, 18, 18}));
    EXPECT_EQ(Dac(3), (Rgb{6, 6, 6}));
    EXPECT_EQ(Dac(4), (Rgb{32, 32, 32}));
}

TEST_F(PaletteTest, WritePaletteSlowWritesEveryEntryAndMovesThePanelColour) {
    canvas::Palette p;
    for (int i = 0; i < 256; ++i) p.entry[i] = {uint8_t(i % 64), uint8_t(63 - i % 64), uint8_t(i / 4), 0};
    p.entry[200] = {32, 32, 32, 0};
    EXPECT_EQ(canvas::WritePaletteSlow(p), 200);   // the panel colour
    for (int i = 0; i < 256; ++i) ASSERT_EQ(Dac(i), Of(p.entry[i])) << i;
}

TEST_F(PaletteTest, NearestColourReadsTheLiveDacAndTheLowerIndexWinsATie) {
    // The power-on palette has mid-grey (32, 32, 32) at entry 25.
    EXPECT_EQ(canvas::NearestColour(32, 32, 32), 25);

    FillDac({63, 63, 63});
    SetDac(5, {29, 32, 32});   // distance 3
    SetDac(10, {30, 32, 32});  // distance 2
    SetDac(20, {32, 34, 32});  // distance 2, later
    SetDac(30, {33, 33, 32});  // distance 2, later
    EXPECT_EQ(canvas::NearestColour(32, 32, 32), 10);
    SetDac(40, {32, 32, 31});  // strictly closer
    EXPECT_EQ(canvas::NearestColour(32, 32, 32), 40);
    // Components outside 0..63 are plain distances: (29, 32, 32) is 108 away.
    EXPECT_EQ(canvas::NearestColour(-5, -5, -5), 5);
}

TEST_F(PaletteTest, RampStartsOneStepInAndEndsOnTheEndColour) {
    FillDac({9, 9, 9});
    canvas::SetDacRamp(0, 36, 0, 0, 0, 63, 0, 0);
    EXPECT_EQ(Dac(0), (Rgb{2, 0, 0}));
    EXPECT_EQ(Dac(1), (Rgb{4, 0, 0}));  // 3.5 rounds away from zero
    EXPECT_EQ(Dac(35), (Rgb{63, 0, 0}));
    EXPECT_EQ(Dac(36), (Rgb{9, 9, 9})) << "no entry past the count";
    // Falling ramps round halves away from zero too.
    canvas::SetDacRamp(100, 2, 63, 0, 0, 0, 1, 0);
    EXPECT_EQ(Dac(100), (Rgb{32, 1, 0}));  // 31.5 -> 32, 0.5 -> 1
    EXPECT_EQ(Dac(101), (Rgb{0, 1, 0}));
}

TEST_F(PaletteTest, RainbowPaletteEntries) {
    canvas::BuildRainbowPalette();
    struct Case { int index; Rgb c; };
    const Case cases[] = {
        {0, {2, 0, 0}},     {1, {4, 0, 0}},     {35, {63, 0, 0}},  {36, {61, 2, 0}},
        {72, {0, 63, 0}},   {108, {63, 63, 0}}, {145, {0, 0, 63}}, {181, {63, 0, 63}},
        {218, {0, 63, 63}}, {254, {61, 63, 63}}, {255, {63, 63, 63}},
    };
    for (const Case& c : cases) EXPECT_EQ(Dac(c.index), c.c) << c.index;
}

TEST_F(PaletteTest, CyclingWithAKeyWaitingMakesOneStepAndLeavesTheKey) {
    canvas::BuildRainbowPalette();
    canvas::Palette source;
    canvas::ReadDacPalette(source);
    FillDac({0, 0, 0});
    machine::host::PushKey('q', 16);
    canvas::CyclePalette(source, 1, 254, 20);
    EXPECT_EQ(Dac(0), (Rgb{0, 0, 0}));
    for (int i = 1; i <= 253; ++i) ASSERT_EQ(Dac(i), Of(source.entry[i])) << i;
    EXPECT_EQ(Dac(254), (Rgb{0, 0, 0})) << "count 254 writes 253 entries";
    ASSERT_TRUE(machine::KeyPressed());
    EXPECT_EQ(machine::ReadKey(), 'q');
}

TEST_F(PaletteTest, CyclingSmallCountsStopsAtCountMinusOne) {
    canvas::BuildRainbowPalette();
    canvas::Palette source;
    canvas::ReadDacPalette(source);
    FillDac({0, 0, 0});
    machine::host::PushKey(' ', 57);
    canvas::CyclePalette(source, 10, 5, 0);
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(Dac(9 + i), Of(source.entry[i])) << i;
    EXPECT_EQ(Dac(14), (Rgb{0, 0, 0}));
    // Nothing at all below a count of one, and no wait for a key.
    FillDac({0, 0, 0});
    canvas::CyclePalette(source, 10, 0, 20);
    EXPECT_EQ(Dac(10), (Rgb{0, 0, 0}));
}

TEST_F(PaletteTest, CyclingInTheDemoStopsOnTheFrameBudget) {
    canvas::BuildRainbowPalette();
    canvas::Palette source;
    canvas::ReadDacPalette(source);
    devices::DemoFlag = true;
    canvas::FrameDelay = 1000;
    canvas::CyclePalette(source, 1, 254, 20);
    // (20 + 50) x 15 = 1050 >= 1000: the last of 15 steps showed shift 14.
    for (int i = 1; i <= 253; ++i) ASSERT_EQ(Dac(i), Of(source.entry[(i + 14) % 256])) << i;
    EXPECT_FALSE(machine::KeyPressed());
}

// Milliseconds between two readings of the BIOS tick count.
double TicksToMs(uint32_t ticks) { return ticks * 65536000.0 / 1193182.0; }

// Each of a step's four batches waits for a retrace of its own, since writing
// 63 colours outlasts the retrace pulse: 3 to 4 frames of 70 Hz (about
// 50 ms) besides the step's own pause.
int stepsLeft = 0;
TEST_F(PaletteTest, ACyclingStepTakesItsPauseAndAboutFiftyMilliseconds) {
    const canvas::Palette source = Rainbow();
    for (uint16_t stepDelay : {0, 20, 100}) {
        constexpr int kSteps = 40;
        stepsLeft = kSteps;
        const uint32_t start = machine::BiosTicks();
        canvas::CyclePalette(source, 1, 254, stepDelay, [] { return --stepsLeft == 0; });
        const double perStep = TicksToMs(machine::BiosTicks() - start) / kSteps;
        // After the pause, a wait for the next retrace (up to a frame), then
        // three more frames for the other batches.
        constexpr double kFrameMs = 1000.0 / 70.09;
        EXPECT_GE(perStep, stepDelay + 3 * kFrameMs) << stepDelay;
        EXPECT_LE(perStep, stepDelay + 4 * kFrameMs + 2.0) << stepDelay;
    }
}

// The slow write waits a millisecond before each of the 256 entries.
TEST_F(PaletteTest, WritingThePaletteSlowlyTakesAQuarterSecond) {
    canvas::Palette p;
    canvas::ReadDacPalette(p);
    const uint32_t start = machine::BiosTicks();
    static_cast<void>(canvas::WritePaletteSlow(p));  // only its time counts here
    const double ms = TicksToMs(machine::BiosTicks() - start);
    EXPECT_GE(ms, 256.0 - 55.0);
    EXPECT_LE(ms, 256.0 + 15.0 + 55.0);
}

// The caller's own stop (the shell's mouse button) is asked after each step.
int stopAsked = 0;
TEST_F(PaletteTest, CyclingStopsWhenTheCallersTestSaysSo) {
    const canvas::Palette source = Rainbow();
    for (int steps : {1, 4, 9}) {
        stopAsked = steps;
        canvas::CyclePalette(source, 1, 254, 0, [] { return --stopAsked == 0; });
        EXPECT_EQ(stopAsked, 0);
        // The last step showed shift steps - 1.
        for (int i = 1; i <= 253; ++i) ASSERT_EQ(Dac(i), Of(source.entry[(i + steps - 1) % 256])) << steps << " " << i;
    }
    EXPECT_FALSE(machine::KeyPressed());
}

TEST_F(PaletteTest, GreyViewTwiceRestoresTheColoursShown) {
    canvas::BuildRainbowPalette();
    std::array<uint8_t, 768> before;
    std::copy(machine::host::Dac(), machine::host::Dac() + 768, before.begin());
    const int16_t greyPanel = canvas::GreyView(true);
    EXPECT_EQ(Dac(greyPanel)[0], Dac(greyPanel)[1]);
    for (int i = 0; i < 256; ++i) {
        Rgb c = Dac(i);
        ASSERT_TRUE(c[0] == c[1] && c[1] == c[2]) << i;
        ASSERT_EQ(c[0], canvas::Luminance(before[3 * i], before[3 * i + 1], before[3 * i + 2]) / 4) << i;
    }
    const int16_t colourPanel = canvas::GreyView(false);
    EXPECT_EQ(colourPanel, canvas::NearestColour(32, 32, 32));
    EXPECT_TRUE(std::equal(before.begin(), before.end(), machine::host::Dac()));
}

TEST_F(PaletteTest, ColourViewWritesTheWorkingColours) {
    // A picture loaded while grey: its colours are in the DAC, and leaving
    // the grey view shows WorkingPalette in colour.
    canvas::ReadDacPalette(*canvas::WorkingPalette);
    FillDac({1, 2, 3});
    EXPECT_EQ(canvas::GreyView(false), 25);   // the power-on palette's mid-grey
    EXPECT_EQ(Dac(15), (Rgb{63, 63, 63}));
    EXPECT_EQ(Dac(1), Of(canvas::WorkingPalette->entry[1]));
}

TEST(Canvas, SegmentRowTableAndBuffers) {
    machine::host::Reset(machine::Settings{});
    canvas::InitCanvas();
    canvas::SetUpCanvasSegment();
    EXPECT_EQ(canvas::VideoSegment, 0xA000);
    for (int y = 0; y < 200; ++y) ASSERT_EQ(canvas::RowTable[y], y * 320) << y;
    EXPECT_EQ(canvas::RowTable[199], 63680);
    EXPECT_EQ(canvas::Canvas(), machine::Segment(0xA000));

    const uint32_t free = machine::MemAvail();
    canvas::AllocateRowBuffers();
    canvas::InitPalettes();
    canvas::AllocatePalettes();
    ASSERT_NE(canvas::RowBufferA, nullptr);
    ASSERT_NE(canvas::RowBufferB, nullptr);
    EXPECT_NE(canvas::RowBufferA, canvas::RowBufferB);
    EXPECT_LE(machine::MemAvail(), free - 2 * 2000 - 3 * 1024);
}

}  // namespace
