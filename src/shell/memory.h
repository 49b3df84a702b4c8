// Heap blocks that keep a reserve free for the toolkit's saved areas.
#pragma once

#include <cstdint>

namespace shell {

// A heap block of size bytes, taken only when both MemAvail and MaxAvail exceed
// size + 5000. Otherwise asks "Out of memory. Abort program ?": yes closes the
// toolkit and ends the program with exit code 0; no returns nullptr and the
// caller must back out without the block. Free it with machine::FreeMem(p, size).
void* AllocWithReserve(uint32_t size);

constexpr uint32_t kHeapReserve = 5000;

}  // namespace shell
