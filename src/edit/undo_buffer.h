// The undo copy of the canvas: 64000 bytes laid out like it, filled when a
// tool or editing command starts.
#pragma once

#include <cstdint>

#include "canvas/canvas.h"

namespace edit {

constexpr uint32_t kUndoBytes = canvas::kCanvasBytes;
extern uint8_t* UndoBuffer;  // heap block, allocated once at start-up

// Start-up: takes the 64000-byte block from the heap and fills it with 0.
void AllocUndoBuffer();
// Forgets the block (unit start; the heap itself is reset with the machine).
void InitUndoBuffer();
// Copies the canvas into UndoBuffer with the pointer hidden (BeginTool).
void TakeUndoSnapshot();
// Exchanges the canvas and UndoBuffer, whole rows at a time through
// RowBufferA; the caller hides the pointer. Undo, and the demo with its own
// copies.
void SwapUndo();

}  // namespace edit
