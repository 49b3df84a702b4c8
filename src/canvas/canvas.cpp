/*
 * Keeps the canvas's video segment, row offsets and two row buffers, cleared by InitCanvas before
 * the other two functions fill them.
 */
#include "canvas/canvas.h"

namespace canvas {

uint16_t VideoSegment = machine::kVideoSegment;
uint16_t RowTable[kHeight];
uint8_t* RowBufferA = nullptr;
uint8_t* RowBufferB = nullptr;

void InitCanvas() {
    VideoSegment = machine::kVideoSegment;
    for (int16_t y = 0; y < kHeight; ++y) RowTable[y] = 0;
    // Forgets the buffers without freeing them, so this belongs before AllocateRowBuffers.
    RowBufferA = nullptr;
    RowBufferB = nullptr;
}

void SetUpCanvasSegment() {
    VideoSegment = machine::kVideoSegment;
    for (uint16_t y = 0; y < kHeight; ++y) RowTable[y] = static_cast<uint16_t>(y * kWidth);
}

void AllocateRowBuffers() {
    RowBufferA = static_cast<uint8_t*>(machine::GetMem(kRowBufferBytes));
    RowBufferB = static_cast<uint8_t*>(machine::GetMem(kRowBufferBytes));
}

}  // namespace canvas
