// Heap blocks taken with the reserve left for the toolkit's saved areas.
#include "ui/heap_reserve.h"

#include "devices/shared_types.h"
#include "platform/machine/machine.h"
#include "ui/dialogs.h"
#include "ui/toolkit_graphics.h"

namespace ui {

void* AllocWithReserve(uint32_t size) {
    const uint64_t needed = uint64_t{size} + kHeapReserve;
    if (machine::MemAvail() > needed && machine::MaxAvail() > needed) return machine::GetMem(size);
    if (AskYesNo("Out of memory. Abort program ?")) {
        GM_close();
        machine::Halt(shell::kExitNormal);
    }
    return nullptr;
}

}  // namespace ui
