// The heap reserve: free memory kept back for the toolkit's saved areas, shared
// by the toolkit and every level above it that takes heap blocks.
#pragma once

#include <cstdint>

namespace ui {

// Bytes of heap a block may not take: what the menus, dialogs and message
// boxes need to save the screen under them.
constexpr uint32_t kHeapReserve = 5000;

// A heap block of size bytes, taken only when both MemAvail and MaxAvail exceed
// size + kHeapReserve. Otherwise asks "Out of memory. Abort program ?": yes
// closes the toolkit and ends the program with exit code 0; no returns nullptr
// and the caller must back out without the block. Free it with
// machine::FreeMem(p, size).
void* AllocWithReserve(uint32_t size);

}  // namespace ui
