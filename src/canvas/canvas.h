// The picture: the mode 13h frame buffer, its row table and the scratch
// buffers that live from start-up to exit.
#pragma once

#include <cstdint>

#include "platform/machine/machine.h"

namespace canvas {

constexpr int16_t kWidth = 320;
constexpr int16_t kHeight = 200;
constexpr uint16_t kCanvasBytes = 64000;
constexpr uint16_t kRowBufferBytes = 2000;

// Segment of the display; every direct access to the picture goes through it.
extern uint16_t VideoSegment;
// Offset of each canvas row (y * 320), so inner loops need no multiplication.
extern uint16_t RowTable[kHeight];
// One row or column at a time: GetImage/PutImage images or 320-byte row copies.
extern uint8_t* RowBufferA;
extern uint8_t* RowBufferB;

// The canvas bytes, pixel (x, y) at RowTable[y] + x.
inline uint8_t* Canvas() { return machine::Segment(VideoSegment); }

// Called at program start: forgets the previous run's buffers (the heap they
// came from has been reset with the machine).
void InitCanvas();

// Graphics set-up, once mode 13h is on: VideoSegment := A000h, RowTable filled.
void SetUpCanvasSegment();

// Start-up: takes the two 2000-byte row buffers from the heap.
void AllocateRowBuffers();

}  // namespace canvas
