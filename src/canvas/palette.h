// The palettes and everything that reads or writes the colour table of the
// display (the DAC at ports 3C7h/3C8h/3C9h, the retrace bit at 3DAh).
#pragma once

#include <cstdint>
#include <string>

namespace canvas {

// One DAC entry as the program keeps it: 6-bit colour and its luminance 0..252.
struct PaletteEntry {
    uint8_t red, green, blue;
    uint8_t luminance;
};

// Record form, 1024 bytes.
struct Palette {
    PaletteEntry entry[256];
};
static_assert(sizeof(Palette) == 1024);

constexpr uint16_t kPaletteBytes = 1024;

// The user's colours: DAC contents at start, when the grey view goes on and
// after each picture load; printing reads its luminance bytes.
extern Palette* WorkingPalette;
// The demo's rainbow, read back from the DAC once built.
extern Palette* DemoPalette;
// The demo's frame time in milliseconds, 1000 to 9000 (the demo sets it).
extern uint16_t FrameDelay;
// 1024 bytes that receive the file palette of pictures the demo and the
// slide show load (packed form, never used as records).
extern uint8_t* ScratchPalette;

// Program start: forgets the previous run's buffers, FrameDelay to 1000.
void InitPalettes();

// Start-up, in this order: DemoPalette, ScratchPalette, WorkingPalette.
void AllocatePalettes();

// (4 * (30 r + 59 g + 11 b)) div 100: 0..252, white gives 252.
uint8_t Luminance(uint8_t red, uint8_t green, uint8_t blue);

// Reads 3DAh until the retrace bit is set (no wait for a retrace in progress to end).
void WaitVerticalRetrace();
// All 256 DAC entries into palette, with their luminance.
void ReadDacPalette(Palette& palette);
// Writes palette to the DAC at once.
void WritePalette(const Palette& palette);
// Writes palette to the DAC with a 1 ms pause per entry (a visible sweep).
// Returns the colour for the toolkit's panels, NearestColour(32, 32, 32),
// which the caller hands to the toolkit.
[[nodiscard]] int16_t WritePaletteSlow(const Palette& palette);
// Writes luminance div 4 as grey for every entry; returns the panel colour as above.
[[nodiscard]] int16_t WriteGreyPalette(const Palette& palette);
// Index of the live DAC entry closest to (red, green, blue) by the sum of
// absolute differences; the lowest index wins a tie.
int16_t NearestColour(int16_t red, int16_t green, int16_t blue);
// count entries from start, each one step further from (r1, g1, b1) towards
// (r2, g2, b2); the last entry is exactly the end colour.
void SetDacRamp(uint8_t start, uint8_t count, int16_t r1, int16_t g1, int16_t b1, int16_t r2,
                int16_t g2, int16_t b2);
// The demo's palette: seven ramps over all 256 entries.
void BuildRainbowPalette();
// Rotates source through DAC entries start.. (count - 1 of them), one index a
// step, until a key is waiting (left in the buffer), alsoStop (when given)
// answers true after a step, or, in the demo, the frame's time is used up.
void CyclePalette(const Palette& source, uint8_t start, int16_t count, uint16_t stepDelay,
                  bool (*alsoStop)() = nullptr);
// The grey view: grey saves the colours shown into WorkingPalette and shows
// them as greys; otherwise WorkingPalette is written back in colour. Returns
// the panel colour as above. (Its menu entry's caption holds the view's state.)
[[nodiscard]] int16_t GreyView(bool grey);

}  // namespace canvas
