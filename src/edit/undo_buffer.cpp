// The undo copy of the canvas.
#include "edit/undo_buffer.h"

#include <cstring>

#include "devices/pointer.h"
#include "platform/machine/machine.h"

namespace edit {

uint8_t* UndoBuffer = nullptr;

void InitUndoBuffer() { UndoBuffer = nullptr; }

void AllocUndoBuffer() {
    if (UndoBuffer) return;
    UndoBuffer = static_cast<uint8_t*>(machine::GetMem(kUndoBytes));
    std::memset(UndoBuffer, 0, kUndoBytes);
}

void TakeUndoSnapshot() {
    if (!UndoBuffer) return;
    devices::HidePointer();
    std::memcpy(UndoBuffer, canvas::Canvas(), kUndoBytes);
    devices::ShowPointer();
}

void SwapUndo() {
    if (!UndoBuffer || !canvas::RowBufferA) return;
    uint8_t* screen = canvas::Canvas();
    for (int16_t y = 0; y < canvas::kHeight; ++y) {
        uint8_t* undoRow = UndoBuffer + canvas::RowTable[y];
        uint8_t* canvasRow = screen + canvas::RowTable[y];
        std::memcpy(canvas::RowBufferA, undoRow, canvas::kWidth);
        std::memcpy(undoRow, canvasRow, canvas::kWidth);
        std::memcpy(canvasRow, canvas::RowBufferA, canvas::kWidth);
    }
}

}  // namespace edit
