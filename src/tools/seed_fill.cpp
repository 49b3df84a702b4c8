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

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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


#if defined(__SSE2__)
// 16 bits, one per byte of row[x..x+15]: set where the byte equals old.
inline unsigned EqualMask16(const uint8_t* p, __m128i pattern) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, pattern)));
}
// True when all 64 bytes at p equal old.
inline bool Equal64(const uint8_t* p, __m128i pattern) {
    const auto* q = reinterpret_cast<const __m128i*>(p);
    const __m128i a = _mm_cmpeq_epi8(_mm_loadu_si128(q), pattern);
    const __m128i b = _mm_cmpeq_epi8(_mm_loadu_si128(q + 1), pattern);
    const __m128i c = _mm_cmpeq_epi8(_mm_loadu_si128(q + 2), pattern);
    const __m128i d = _mm_cmpeq_epi8(_mm_loadu_si128(q + 3), pattern);
    return _mm_movemask_epi8(_mm_and_si128(_mm_and_si128(a, b), _mm_and_si128(c, d))) == 0xFFFF;
}
#endif

// First index >= x (up to kWidth) whose byte differs from old.
inline int RunEndRight(const uint8_t* row, int x, uint8_t old) {
#if defined(__SSE2__)
    const __m128i pat16 = _mm_set1_epi8(static_cast<char>(old));
    while (x + 64 <= kWidth && Equal64(row + x, pat16)) x += 64;
    while (x + 16 <= kWidth) {
        const unsigned differ = EqualMask16(row + x, pat16) ^ 0xFFFFu;
        if (differ != 0) return x + __builtin_ctz(differ);
        x += 16;
    }
    if (x < kWidth) {  // the last few bytes: one overlapping window, bytes before x masked off
        const int base = kWidth - 16;
        const unsigned differ = (EqualMask16(row + base, pat16) ^ 0xFFFFu) >> (x - base);
        return differ != 0 ? x + __builtin_ctz(differ) : kWidth;
    }
    return x;
#else
    const uint64_t pattern = 0x0101010101010101ull * old;
    while (x + 8 <= kWidth) {
        uint64_t word;
        std::memcpy(&word, row + x, 8);
        const uint64_t diff = word ^ pattern;
        if (diff != 0) return x + (__builtin_ctzll(diff) >> 3);
        x += 8;
    }
    while (x < kWidth && row[x] == old) ++x;
    return x;
#endif
}

// Smallest l <= x such that row[l..x] all equal old (row[x] must equal old).
inline int RunStartLeft(const uint8_t* row, int x, uint8_t old) {
#if defined(__SSE2__)
    const __m128i pat16 = _mm_set1_epi8(static_cast<char>(old));
    while (x >= 64 && Equal64(row + x - 64, pat16)) x -= 64;
    while (x >= 16) {
        const unsigned differ = EqualMask16(row + x - 16, pat16) ^ 0xFFFFu;
        if (differ != 0) return x - 16 + (31 - __builtin_clz(differ)) + 1;
        x -= 16;
    }
    if (x > 0) {  // bytes 0..x-1 through the first window, bytes from x on masked off
        const unsigned differ = (EqualMask16(row, pat16) ^ 0xFFFFu) & ((1u << x) - 1u);
        return differ != 0 ? (31 - __builtin_clz(differ)) + 1 : 0;
    }
    return x;
#else
    const uint64_t pattern = 0x0101010101010101ull * old;
    while (x >= 8) {
        uint64_t word;
        std::memcpy(&word, row + x - 8, 8);  // bytes x-8 .. x-1
        const uint64_t diff = word ^ pattern;
        if (diff != 0) return x - (__builtin_clzll(diff) >> 3);
        x -= 8;
    }
    while (x > 0 && row[x - 1] == old) --x;
    return x;
#endif
}

// Writes n bytes of colour; plain vector stores, since a string store's
// start-up costs more than a whole row.
inline void FillRun(uint8_t* p, int n, uint8_t colour) {
#if defined(__SSE2__)
    if (n >= 16) {
        const __m128i v = _mm_set1_epi8(static_cast<char>(colour));
        int i = 0;
        for (; i + 16 <= n; i += 16) _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i), v);
        if (i < n) _mm_storeu_si128(reinterpret_cast<__m128i*>(p + n - 16), v);
        return;
    }
#endif
    for (int i = 0; i < n; ++i) p[i] = colour;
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
            const int end = RunEndRight(r, xl + 1, old);
            FillRun(r + l, end - l, newColour);
            Push(row, l, end - 1, dy);
            if (end > xr + 1) Push(row, xr + 1, end - 1, -dy);
            cx = end;
        }
        // Further runs that start inside the parent segment.
        for (;;) {
            const int l = FindOld(r, cx + 1, xr, old);
            if (l > xr) break;
            const int end = RunEndRight(r, l, old);
            FillRun(r + l, end - l, newColour);
            Push(row, l, end - 1, dy);
            if (end > xr + 1) Push(row, xr + 1, end - 1, -dy);
            cx = end;
        }
    }
}

}  // namespace tools
