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

}  // namespace edit
