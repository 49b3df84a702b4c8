// The Edit-menu transforms of the clipboard's piece: Inverse, Rotate,
// Horizon, Vertical and scaleXy. Each shows its result at the piece's home
// (clipX, clipY), asks whether it stays, and puts the canvas back as it was;
// the piece reaches the picture only through paSte.
#pragma once

#include <cstdint>

#include "devices/short_string.h"

namespace edit {

// The scale entry's last values, 2 and 2 at start-up.
struct ScaleFactorsRecord {
    double x = 2.0;
    double y = 2.0;
    ui::ShortString xText = "2";   // where the scale entries of scaleXy and Shrink start;
    ui::ShortString yText = "2";   //   neither entry changes them
};
extern ScaleFactorsRecord ScaleFactors;  // for the whole run

void InitScaleFactors();

// FlipInvertCommand's kinds, the codes the dispatch passes.
constexpr int16_t kHorizon = 1;   // left and right exchanged
constexpr int16_t kInverse = 2;   // colour c becomes 255 - c
constexpr int16_t kVertical = 3;  // top and bottom exchanged

// Edit 7, 5, 8: with an empty clipboard nothing happens.
void FlipInvertCommand(int16_t kind);

// Edit 6: "Needs to Cut or Copy first." with an empty clipboard.
void RotateCommand();
// Turns the clipboard's piece (home x, y; extent w, h, which are clipWidth
// and clipHeight) a quarter turn clockwise and shows it there; the demo
// calls it directly. Kept without a question while the demo runs, else on
// "Rotated Ok?". "Too big to rotate" when (w + 2) x (h + 2) passes 64000.
// Called with the pointer hidden, which it stays.
void RotatePiece(int16_t x, int16_t y, int16_t w, int16_t h);

// Edit 9 (with ScaleFactors) and the demo (its own factors): asks the two
// factors outside the demo, scales the piece at its home and keeps it on
// "Image OK?"; in the demo it waits FrameDelay div 4 ms and keeps nothing.
// Factors of 0 or below do nothing; a result whose work box would need more
// than 64000 bytes is refused with "Not enough memory to save image.".
void ScaleCommand(double& sx, double& sy);

}  // namespace edit
