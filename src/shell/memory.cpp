// Heap blocks taken with a reserve left for the toolkit's saved areas.
#include "shell/memory.h"

#include "devices/shared_types.h"
#include "platform/machine/machine.h"
#include "ui/dialogs.h"
#include "ui/toolkit_graphics.h"

namespace shell {

void* AllocWithReserve(uint32_t size) {
    const uint64_t needed = uint64_t{size} + kHeapReserve;
    if (machine::MemAvail() > needed && machine::MaxAvail() > needed) return machine::GetMem(size);
    if (ui::AskYesNo("Out of memory. Abort program ?")) {
        ui::GM_close();
        machine::Halt(kExitNormal);
    }
    return nullptr;
}

}  // namespace shell
