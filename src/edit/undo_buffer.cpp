// The undo copy of the canvas.
#include "edit/undo_buffer.h"

#include <algorithm>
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
    const devices::PointerHidden hidden;
    std::memcpy(UndoBuffer, canvas::Canvas(), kUndoBytes);
}

void SwapUndo() {
    if (!UndoBuffer || !canvas::RowBufferA) return;
    uint8_t* screen = canvas::Canvas();
    // As many whole rows at a time as RowBufferA holds (six): one row at a
    // time the many short copies took 7 memcpy times of the canvas.
    constexpr int16_t kRows = canvas::kRowBufferBytes / canvas::kWidth;
    for (int16_t y = 0; y < canvas::kHeight; y += kRows) {
        const size_t bytes = size_t(std::min<int16_t>(kRows, canvas::kHeight - y)) * canvas::kWidth;
        uint8_t* undoRows = UndoBuffer + canvas::RowTable[y];
        uint8_t* canvasRows = screen + canvas::RowTable[y];
        std::memcpy(canvas::RowBufferA, undoRows, bytes);
        std::memcpy(undoRows, canvasRows, bytes);
        std::memcpy(canvasRows, canvas::RowBufferA, bytes);
    }
}

}  // namespace edit
