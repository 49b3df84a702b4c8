// Scan-line seed fill straight on the canvas bytes.
//
// Stack bound: every push but the first two belongs to a run of pixels that
// the same step has just filled (the run itself, and the parts of it that
// leaked past the parent segment on the left or on the right). A left leak
// needs the run to hold xl - 1 and xl, a right leak some x <= xr and xr + 1,
// both leaks all three, so a run of n pixels never pushes more than n
// segments (whole open rows filled at once push three for the lot). Each
// pixel is filled once, so one fill pushes at most 64000 + 2 segments in all,
// and the stack can never hold more than that.
// With this capacity a full stack cannot happen and no reachable pixel is
// ever left unfilled.
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define CHROMAPAD_FILL_AVX2 1
#else
#define CHROMAPAD_FILL_AVX2 0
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
// The widest vectors the scans may use: 256 (AVX2 where the processor has
// it), 128 (SSE2) or 0, the plain byte loops all of them must agree with.
int VectorBits = 256;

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

// The scans fill as they go: each block of bytes is compared with old and,
// when all of it is old, written with the new colour in the same pass, so an
// open row costs one trip through the bytes instead of a scan and a fill.

// Fills row[x..end) where every byte equals old; returns end (the first byte
// >= x that differs, or kWidth).
inline int FillRight(uint8_t* row, int x, uint8_t old, uint8_t colour) {
#if defined(__SSE2__)
    const __m128i po = _mm_set1_epi8(static_cast<char>(old));
    const __m128i pn = _mm_set1_epi8(static_cast<char>(colour));
    while (VectorBits >= 128 && x + 64 <= kWidth && Equal64(row + x, po)) {
        auto* q = reinterpret_cast<__m128i*>(row + x);
        _mm_storeu_si128(q, pn);
        _mm_storeu_si128(q + 1, pn);
        _mm_storeu_si128(q + 2, pn);
        _mm_storeu_si128(q + 3, pn);
        x += 64;
    }
    while (VectorBits >= 128 && x + 16 <= kWidth) {
        const unsigned differ = EqualMask16(row + x, po) ^ 0xFFFFu;
        if (differ != 0) {
            const int end = x + __builtin_ctz(differ);
            for (; x < end; ++x) row[x] = colour;
            return end;
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x), pn);
        x += 16;
    }
#endif
    while (x < kWidth && row[x] == old) row[x++] = colour;
    return x;
}

// Fills row[l..x) where every byte equals old; returns l (row[l - 1] differs
// or l is 0).
inline int FillLeft(uint8_t* row, int x, uint8_t old, uint8_t colour) {
#if defined(__SSE2__)
    const __m128i po = _mm_set1_epi8(static_cast<char>(old));
    const __m128i pn = _mm_set1_epi8(static_cast<char>(colour));
    while (VectorBits >= 128 && x >= 64 && Equal64(row + x - 64, po)) {
        auto* q = reinterpret_cast<__m128i*>(row + x - 64);
        _mm_storeu_si128(q, pn);
        _mm_storeu_si128(q + 1, pn);
        _mm_storeu_si128(q + 2, pn);
        _mm_storeu_si128(q + 3, pn);
        x -= 64;
    }
    while (VectorBits >= 128 && x >= 16) {
        const unsigned differ = EqualMask16(row + x - 16, po) ^ 0xFFFFu;
        if (differ != 0) {
            const int l = x - 16 + (31 - __builtin_clz(differ)) + 1;
            for (int i = l; i < x; ++i) row[i] = colour;
            return l;
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x - 16), pn);
        x -= 16;
    }
#endif
    while (x > 0 && row[x - 1] == old) row[--x] = colour;
    return x;
}

// Whole open rows. Filling the empty canvas is nearly all this, so it gets
// the widest vectors the processor has, picked once at run time (the build
// itself stays plain x86-64).

// True when the whole row equals old; stops at the first 64-byte block that
// does not.
inline bool RowAllOld(const uint8_t* row, uint8_t old) {
#if defined(__SSE2__)
    if (VectorBits >= 128) {
        const __m128i po = _mm_set1_epi8(static_cast<char>(old));
        for (int x = 0; x < kWidth; x += 64)
            if (!Equal64(row + x, po)) return false;
        return true;
    }
#endif
    for (int x = 0; x < kWidth; ++x)
        if (row[x] != old) return false;
    return true;
}

// Fills rows y, y + dy, ... while the row is on the canvas and all of it
// equals old; returns the last row filled, or y - dy when none was.
int FillOpenRowsPlain(uint8_t* canvasBytes, int y, int dy, uint8_t old, uint8_t colour) {
    for (; y >= 0 && y < kHeight; y += dy) {
        uint8_t* const r = canvasBytes + canvas::RowTable[y];
        if (!RowAllOld(r, old)) break;
        std::memset(r, colour, kWidth);
    }
    return y - dy;
}

#if CHROMAPAD_FILL_AVX2
__attribute__((target("avx2"))) int FillOpenRowsAvx2(uint8_t* canvasBytes, int y, int dy,
                                                     uint8_t old, uint8_t colour) {
    const __m256i po = _mm256_set1_epi8(static_cast<char>(old));
    const __m256i pn = _mm256_set1_epi8(static_cast<char>(colour));
    for (; y >= 0 && y < kHeight; y += dy) {
        uint8_t* const r = canvasBytes + canvas::RowTable[y];
        bool open = true;
        for (int x = 0; x < kWidth && open; x += 64) {
            const auto* q = reinterpret_cast<const __m256i*>(r + x);
            const __m256i a = _mm256_cmpeq_epi8(_mm256_loadu_si256(q), po);
            const __m256i b = _mm256_cmpeq_epi8(_mm256_loadu_si256(q + 1), po);
            open = _mm256_movemask_epi8(_mm256_and_si256(a, b)) == -1;
        }
        if (!open) break;
        for (int x = 0; x < kWidth; x += 32) _mm256_storeu_si256(reinterpret_cast<__m256i*>(r + x), pn);
    }
    return y - dy;
}
#endif

int FillOpenRows(uint8_t* canvasBytes, int y, int dy, uint8_t old, uint8_t colour) {
#if CHROMAPAD_FILL_AVX2
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2 && VectorBits >= 256) return FillOpenRowsAvx2(canvasBytes, y, dy, old, colour);
#endif
    return FillOpenRowsPlain(canvasBytes, y, dy, old, colour);
}

// First index in x..xr whose byte equals old, or xr + 1.
inline int FindOld(const uint8_t* row, int x, int xr, uint8_t old) {
    if (x > xr) return x;
    const void* hit = std::memchr(row + x, old, static_cast<size_t>(xr - x + 1));
    return hit == nullptr ? xr + 1 : static_cast<int>(static_cast<const uint8_t*>(hit) - row);
}

}  // namespace

int SeedFillPeakDepth() { return FillPeak; }

void SeedFillVectorBits(int bits) { VectorBits = bits; }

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

        if (r[xl] == old) {
            // A whole open row, and the open rows straight beyond it, are
            // filled at once without a trip through the stack: their parent
            // is a whole row, so nothing leaks back from them.
            const int last = FillOpenRows(canvasBytes, row, dy, old, newColour);
            if (last != row - dy) {
                // The same order as the general path below.
                if (xl > 0) Push(row, 0, xl - 1, -dy);
                Push(last, 0, kWidth - 1, dy);
                if (xr < kWidth - 1) Push(row, xr + 1, kWidth - 1, -dy);
                continue;
            }
        }

        int cx = xl;
        if (r[xl] == old) {
            // The run through xl, leftwards first.
            const int l = FillLeft(r, xl, old, newColour);
            if (l < xl) Push(row, l, xl - 1, -dy);
            const int end = FillRight(r, xl, old, newColour);
            Push(row, l, end - 1, dy);
            if (end > xr + 1) Push(row, xr + 1, end - 1, -dy);
            cx = end;
        }
        // Further runs that start inside the parent segment.
        for (;;) {
            const int l = FindOld(r, cx + 1, xr, old);
            if (l > xr) break;
            const int end = FillRight(r, l, old, newColour);
            Push(row, l, end - 1, dy);
            if (end > xr + 1) Push(row, xr + 1, end - 1, -dy);
            cx = end;
        }
    }
}

}  // namespace tools
