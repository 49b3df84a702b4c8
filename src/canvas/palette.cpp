// DAC ports: 3C7h read index, 3C8h write index, 3C9h data (red, green, blue
// in turn, the index advancing after blue); 3DAh input status 1, bit 3 set
// while the vertical retrace runs.
#include "canvas/palette.h"

#include <cmath>
#include <cstdlib>

#include "devices/shared_types.h"
#include "platform/machine/machine.h"

namespace canvas {

namespace {

constexpr uint16_t kDacReadIndex = 0x3C7;
constexpr uint16_t kDacWriteIndex = 0x3C8;
constexpr uint16_t kDacData = 0x3C9;
constexpr uint16_t kInputStatus1 = 0x3DA;
constexpr uint8_t kRetraceBit = 0x08;

// Relies on the caller having set the write index; the DAC moves to the next entry after blue, so
// consecutive calls fill consecutive entries. Luminance is not sent.
void WriteEntry(const PaletteEntry& e) {
    machine::PortOut8(kDacData, e.red);
    machine::PortOut8(kDacData, e.green);
    machine::PortOut8(kDacData, e.blue);
}

// The toolkit's panels stay the grey nearest mid-grey of whatever is shown.
int16_t PanelColour() { return NearestColour(32, 32, 32); }

}  // namespace

Palette* WorkingPalette = nullptr;
Palette* DemoPalette = nullptr;
uint8_t* ScratchPalette = nullptr;
uint16_t FrameDelay = 1000;

void InitPalettes() {
    WorkingPalette = nullptr;
    DemoPalette = nullptr;
    ScratchPalette = nullptr;
    FrameDelay = 1000;
}

void AllocatePalettes() {
    DemoPalette = static_cast<Palette*>(machine::GetMem(kPaletteBytes));
    ScratchPalette = static_cast<uint8_t*>(machine::GetMem(kPaletteBytes));
    WorkingPalette = static_cast<Palette*>(machine::GetMem(kPaletteBytes));
}

uint8_t Luminance(uint8_t red, uint8_t green, uint8_t blue) {
    // At most 4 * 6300 = 25200: 16 unsigned bits are enough.
    uint16_t sum = static_cast<uint16_t>(30 * red + 59 * green + 11 * blue);
    // The division drops the fraction: pure red (63, 0, 0) gives sum 1890, then 7560 / 100 = 75.
    return static_cast<uint8_t>(static_cast<uint16_t>(4 * sum) / 100);
}

void WaitVerticalRetrace() {
    while ((machine::PortIn8(kInputStatus1) & kRetraceBit) == 0) {
    }
}

void ReadDacPalette(Palette& palette) {
    WaitVerticalRetrace();
    // Set once for all 768 reads. Each entry must take exactly three bytes, or every later colour
    // would be shifted.
    machine::PortOut8(kDacReadIndex, 0);
    for (PaletteEntry& e : palette.entry) {
        e.red = machine::PortIn8(kDacData);
        e.green = machine::PortIn8(kDacData);
        e.blue = machine::PortIn8(kDacData);
        // The DAC holds only the three colours, so luminance is worked out here; WriteGreyPalette
        // depends on it.
        e.luminance = Luminance(e.red, e.green, e.blue);
    }
}

// Does not wait for the retrace or pause, unlike WritePaletteSlow, and leaves the panel colour for
// the caller to find.
void WritePalette(const Palette& palette) {
    machine::PortOut8(kDacWriteIndex, 0);
    for (const PaletteEntry& e : palette.entry) WriteEntry(e);
}

int16_t WritePaletteSlow(const Palette& palette) {
    WaitVerticalRetrace();
    machine::PortOut8(kDacWriteIndex, 0);
    for (const PaletteEntry& e : palette.entry) {
        machine::Delay(1);
        WriteEntry(e);
    }
    // Must follow the writes, because the search reads the live DAC and not the palette argument.
    return PanelColour();
}

int16_t WriteGreyPalette(const Palette& palette) {
    machine::PortOut8(kDacWriteIndex, 0);
    for (const PaletteEntry& e : palette.entry) {
        // Luminance reaches 252, so a quarter of it is at most 63, the top of the 6-bit DAC range.
        // The stored byte is used, so the palette must have been filled with its luminance first.
        uint8_t grey = e.luminance / 4;
        machine::PortOut8(kDacData, grey);
        machine::PortOut8(kDacData, grey);
        machine::PortOut8(kDacData, grey);
    }
    return PanelColour();
}

int16_t NearestColour(int16_t red, int16_t green, int16_t blue) {
    machine::PortOut8(kDacReadIndex, 0);
    WaitVerticalRetrace();
    int16_t best = 0;
    int32_t bestDistance = INT32_MAX;
    for (int16_t i = 0; i < 256; ++i) {
        int32_t r = machine::PortIn8(kDacData);
        int32_t g = machine::PortIn8(kDacData);
        int32_t b = machine::PortIn8(kDacData);
        int32_t distance = std::abs(r - red) + std::abs(g - green) + std::abs(b - blue);
        // The strict comparison keeps the lowest index on a tie. For (32, 32, 32), black is 96
        // away and white (63, 63, 63) is 93, so with only those two white wins.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

void SetDacRamp(uint8_t start, uint8_t count, int16_t r1, int16_t g1, int16_t b1, int16_t r2,
                int16_t g2, int16_t b2) {
    WaitVerticalRetrace();
    machine::PortOut8(kDacWriteIndex, start);
    // Leaves before the divisions below, which would otherwise divide by zero; the write index has
    // already moved to start.
    if (count == 0) return;
    const double from[3] = {double(r1), double(g1), double(b1)};
    const double step[3] = {double(r2 - r1) / count, double(g2 - g1) / count,
                            double(b2 - b1) / count};
    // Starting at 1 leaves out the start colour and ends on the end colour. From 0 to 63 in 36
    // entries the step is 1.75, so the values run 2, 4, 5 and so on up to 63.
    for (int i = 1; i <= count; ++i) {
        for (int c = 0; c < 3; ++c) {
            // lround takes halves away from zero.
            long value = std::lround(from[c] + i * step[c]);
            machine::PortOut8(kDacData, static_cast<uint8_t>(value));
        }
    }
}

void BuildRainbowPalette() {
    // Each ramp starts from the colour the one before ended on, and since SetDacRamp skips its
    // start colour, no colour is doubled at a seam. The counts, four of 37 and three of 36, add up
    // to 256, so a changed length must be balanced in another ramp and in the start indices.
    SetDacRamp(0, 36, 0, 0, 0, 63, 0, 0);
    SetDacRamp(36, 37, 63, 0, 0, 0, 63, 0);
    SetDacRamp(73, 36, 0, 63, 0, 63, 63, 0);
    SetDacRamp(109, 37, 63, 63, 0, 0, 0, 63);
    SetDacRamp(146, 36, 0, 0, 63, 63, 0, 63);
    SetDacRamp(182, 37, 63, 0, 63, 0, 63, 63);
    SetDacRamp(219, 37, 0, 63, 63, 63, 63, 63);
}

void CyclePalette(const Palette& source, uint8_t start, int16_t count, uint16_t stepDelay, bool (*alsoStop)()) {
    if (count < 1) return;
    uint8_t shift = 0;
    uint32_t steps = 0;
    // Four batches, each begun at a retrace, so the writes stay in the blank.
    constexpr int kBatchFirst[4] = {1, 64, 129, 193};
    constexpr int kBatchLast[4] = {63, 128, 192, 0x7FFF};
    for (;;) {
        for (int batch = 0; batch < 4; ++batch) {
            WaitVerticalRetrace();
            // Set only for the first batch: the later ones continue where the DAC's own index
            // stopped, so nothing else may touch the DAC ports between batches.
            if (batch == 0) machine::PortOut8(kDacWriteIndex, start);
            // The last batch is cut at count - 1, and batches beyond it write nothing. With count
            // 100, the first writes 1 to 63, the second 64 to 99, and the other two only wait.
            int last = kBatchLast[batch] < count - 1 ? kBatchLast[batch] : count - 1;
            for (int i = kBatchFirst[batch]; i <= last; ++i)
                WriteEntry(source.entry[(i + shift) % 256]);
        }
        // Wraps from 255 to 0, which brings the original order back after 256 steps. At shift 1,
        // DAC entry start receives source entry 2.
        shift = static_cast<uint8_t>(shift + 1);
        steps += 1;
        machine::Delay(stepDelay);
        // Each step is counted as its delay plus 50 ms. With FrameDelay 1000 and stepDelay 50, the
        // demo leaves after 10 steps.
        if (devices::DemoFlag && uint32_t(FrameDelay) <= (uint32_t(stepDelay) + 50u) * steps) return;
        if (machine::KeyPressed()) return;
        if (alsoStop && alsoStop()) return;
    }
}

int16_t GreyView(bool grey) {
    if (!grey) return WritePaletteSlow(*WorkingPalette);
    // The colours must be read before the greys overwrite them in the DAC. Call with true only
    // while colours are showing: a second call would store the greys as the working colours.
    ReadDacPalette(*WorkingPalette);
    return WriteGreyPalette(*WorkingPalette);
}

}  // namespace canvas
