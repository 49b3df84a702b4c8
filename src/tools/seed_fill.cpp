// Scan-line seed fill straight on the canvas bytes.
//
// Stack bound: every push but the first two belongs to a run of pixels that
// the same step has just filled (the run itself, and the parts of it that
// leaked past the parent segment on the left or on the right). A left leak
// needs the run to hold xl - 1 and xl, a right leak some x <= xr and xr + 1,
// both leaks all three, so a run of n pixels never pushes more than n
// segments. Each pixel is filled once, so one fill pushes at most
// 64000 + 2 segments in all, and the stack can never hold more than that.
// With this capacity a full stack cannot happen and no reachable pixel is
// ever left unfilled.
#include <cstring>

#include "canvas/canvas.h"
#include "platform/graph/graph.h"
#include "tools/tools.h"

namespace tools {

namespace {

constexpr int kWidth = 320, kHeight = 200;

// y (0..200) in bits 0..7, xl in 8..16, xr in 17..25, dy = -1 in bit 26.
uint32_t FillStack[kFillStackCapacity];
int FillCount = 0;
int FillPeak = 0;

inline void Push(int y, int xl, int xr, int dy) {
    if (FillCount >= kFillStackCapacity) return;  // cannot happen, see above; never overrun
    FillStack[FillCount++] = static_cast<uint32_t>(y) | (static_cast<uint32_t>(xl) << 8) |
                             (static_cast<uint32_t>(xr) << 17) | (dy < 0 ? (1u << 26) : 0u);
    if (FillCount > FillPeak) FillPeak = FillCount;
}

inline uint64_t Broadcast(uint8_t v) { return 0x0101010101010101ull * v; }

// First index >= x (up to kWidth) whose byte differs from old.
inline int RunEndRight(const uint8_t* row, int x, uint8_t old) {
    const uint64_t pattern = Broadcast(old);
    while (x + 8 <= kWidth) {
        uint64_t word;
        std::memcpy(&word, row + x, 8);
        const uint64_t diff = word ^ pattern;
        if (diff != 0) return x + (__builtin_ctzll(diff) >> 3);
        x += 8;
    }
    while (x < kWidth && row[x] == old) ++x;
    return x;
}

// Smallest l <= x such that row[l..x] all equal old (row[x] must equal old).
inline int RunStartLeft(const uint8_t* row, int x, uint8_t old) {
    const uint64_t pattern = Broadcast(old);
    while (x >= 8) {
        uint64_t word;
        std::memcpy(&word, row + x - 8, 8);  // bytes x-8 .. x-1
        const uint64_t diff = word ^ pattern;
        if (diff != 0) return x - (__builtin_clzll(diff) >> 3);
        x -= 8;
    }
    while (x > 0 && row[x - 1] == old) --x;
    return x;
}

// First index in x..xr whose byte equals old, or xr + 1.
inline int FindOld(const uint8_t* row, int x, int xr, uint8_t old) {
    if (x > xr) return x;
    const void* hit = std::memchr(row + x, old, static_cast<size_t>(xr - x + 1));
    return hit == nullptr ? xr + 1 : static_cast<int>(static_cast<const uint8_t*>(hit) - row);
}

}  // namespace

int SeedFillPeakDepth() { return FillPeak; }

void SeedFill(int16_t x, int16_t y, uint8_t newColour) {
    graph::SetColor(newColour);
    FillCount = 0;
    FillPeak = 0;
    // Outside the canvas reads as the new colour: nothing to do.
    if (x < 0 || x >= kWidth || y < 0 || y >= kHeight) return;
    uint8_t* const canvasBytes = canvas::Canvas();
    const uint8_t old = canvasBytes[canvas::RowTable[y] + x];
    if (old == newColour) return;

    Push(y, x, x, +1);
    Push(y + 1, x, x, -1);
    while (FillCount > 0) {
        const uint32_t entry = FillStack[--FillCount];
        const int dy = (entry & (1u << 26)) ? -1 : 1;
        const int row = static_cast<int>(entry & 0xFF) + dy;
        const int xl = static_cast<int>((entry >> 8) & 0x1FF);
        const int xr = static_cast<int>((entry >> 17) & 0x1FF);
        if (row < 0 || row >= kHeight) continue;  // reads there are all the new colour
        uint8_t* const r = canvasBytes + canvas::RowTable[row];

        int cx = xl;
        if (r[xl] == old) {
            // The run through xl, leftwards first.
            const int l = RunStartLeft(r, xl, old);
            if (l < xl) Push(row, l, xl - 1, -dy);
            const int end = RunEndRight(r, xl + 1 <= kWidth ? xl + 1 : kWidth, old);
            std::memset(r + l, newColour, static_cast<size_t>(end - l));
            Push(row, l, end - 1, dy);
            if (end > xr + 1) Push(row, xr + 1, end - 1, -dy);
            cx = end;
        }
        // Further runs that start inside the parent segment.
        for (;;) {
            const int l = FindOld(r, cx + 1, xr, old);
            if (l > xr) break;
            const int end = RunEndRight(r, l, old);
            std::memset(r + l, newColour, static_cast<size_t>(end - l));
            Push(row, l, end - 1, dy);
            if (end > xr + 1) Push(row, xr + 1, end - 1, -dy);
            cx = end;
        }
    }
}

}  // namespace tools
