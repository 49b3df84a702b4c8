// Run-length coding of one byte per pixel. The block paths take 16 pixels at
// a time where the picture is all single values (literals, or C1h pairs): the
// worst case for run-length data is the one that needs the speed most.
#include "pcx/pcx_mode8.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pcx {

namespace {

void NextRow(Mode8Decoder& d) {
    d.column = 0;
    ++d.row;
    if (d.row >= d.rows) {
        d.done = true;
        return;
    }
    d.rowBase += kScreenWidth;
    d.rowVisible = d.screenY + d.row >= 0;
}

// n pixels of value v; a run may go on from one row into the next.
inline void PutRun(Mode8Decoder& d, int32_t n, uint8_t v) {
    while (n > 0) {
        int32_t take = std::min(n, d.bytesPerLine - d.column);
        if (d.rowVisible) {
            int32_t lo = std::max(d.column, d.firstColumn);
            int32_t hi = std::min(d.column + take - 1, d.lastColumn);
            if (lo <= hi) std::memset(d.canvas + (d.rowBase + lo), v, size_t(hi - lo + 1));
        }
        d.column += take;
        n -= take;
        if (d.column == d.bytesPerLine) {
            NextRow(d);
            if (d.done) return;
        }
    }
}

inline void PutOne(Mode8Decoder& d, uint8_t v) {
    if (d.rowVisible && d.column >= d.firstColumn && d.column <= d.lastColumn)
        d.canvas[d.rowBase + d.column] = v;
    if (++d.column == d.bytesPerLine) NextRow(d);
}

#if defined(__SSE2__)
// 16 pixels at a time while the data are plain literals or C1h pairs and the
// pixels stay inside the visible part of the row.
inline int32_t DecodeBlocks(Mode8Decoder& d, const uint8_t* data, int32_t pos, int32_t limit) {
    if (!d.rowVisible || d.column < d.firstColumn) return pos;
    const int32_t stop = std::min(d.lastColumn + 1, d.bytesPerLine) - 16;
    const __m128i top = _mm_set1_epi8(char(0xC0));
    const __m128i single = _mm_set1_epi8(char(0xC1));
    const __m128i low = _mm_set1_epi16(0x00FF);
    int32_t column = d.column;
    // Locals, so that the stores into the canvas do not make the compiler
    // read the decoder's fields again.
    uint8_t* dst = d.canvas + (d.rowBase + column);
    while (column <= stop && pos + 30 <= limit) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + pos));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + pos + 16));
        const __m128i counts = _mm_packus_epi16(_mm_and_si128(a, low), _mm_and_si128(b, low));
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(counts, single)) == 0xFFFF) {
            const __m128i values = _mm_packus_epi16(_mm_srli_epi16(a, 8), _mm_srli_epi16(b, 8));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), values);
            dst += 16;
            column += 16;
            pos += 32;
        } else if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(a, top), top)) == 0) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), a);
            dst += 16;
            column += 16;
            pos += 16;
        } else {
            break;
        }
    }
    d.column = column;
    if (d.column == d.bytesPerLine) NextRow(d);
    return pos;
}
#endif

}  // namespace

void Mode8DecodeStart(Mode8Decoder& d, uint8_t* canvas, const PcxHeader& header, int32_t x,
                      int32_t y) {
    d = Mode8Decoder{};
    d.canvas = canvas;
    d.bytesPerLine = header.bytesPerLine;
    d.screenX = x;
    d.screenY = y;
    // 32-bit arithmetic: x max below x min gives an empty picture, not a huge one.
    const int32_t width = int32_t(header.xMax) - int32_t(header.xMin) + 1;
    const int32_t height = int32_t(header.yMax) - int32_t(header.yMin) + 1;
    d.firstColumn = std::max(0, -x);
    d.lastColumn = std::min(width, kScreenWidth - x) - 1;
    d.rows = std::min(height, kScreenHeight - y);
    d.rowBase = y * kScreenWidth + x;
    d.rowVisible = y >= 0;
    d.done = d.bytesPerLine <= 0 || d.rows <= 0 || d.lastColumn < d.firstColumn || y + d.rows <= 0;
}

namespace {

// One single value or run at pos (both of a run's bytes there); the position after it.
inline int32_t DecodeStep(Mode8Decoder& d, const uint8_t* data, int32_t pos) {
    const uint8_t b = data[pos];
    if (b >= 0xC0) {
        PutRun(d, b & 0x3F, data[pos + 1]);
        return pos + 2;
    }
    PutOne(d, b);
    return pos + 1;
}

}  // namespace

int32_t Mode8Decode(Mode8Decoder& d, const uint8_t* data, int32_t pos, int32_t limit) {
    while (pos <= limit && !d.done) {
#if defined(__SSE2__)
        // Blocks only where single values start; a long run goes straight to memset.
        if (data[pos] < 0xC0 || data[pos] == 0xC1) {
            const int32_t before = pos;
            pos = DecodeBlocks(d, data, pos, limit);
            if (pos != before) continue;  // a new row may start with blocks again
        }
#endif
        pos = DecodeStep(d, data, pos);
    }
    return pos;
}

int32_t Mode8DecodeTail(Mode8Decoder& d, const uint8_t* data, int32_t pos, int32_t end) {
    while (pos < end && !d.done) {
        if (data[pos] >= 0xC0 && pos + 1 >= end) return end;  // the value byte is missing
        pos = DecodeStep(d, data, pos);
    }
    return pos;
}

uint8_t* Mode8EncodeRow(const uint8_t* src, int32_t bytesPerLine, uint8_t* out, bool lastRow) {
    int32_t i = 0;
#if defined(__SSE2__)
    const __m128i top = _mm_set1_epi8(char(0xC0));
    const __m128i single = _mm_set1_epi8(char(0xC1));
#endif
    while (i < bytesPerLine) {
#if defined(__SSE2__)
        // 16 values none equal to its right neighbour are 16 runs of one. The
        // row's last byte has no right neighbour: it ends its run anyway.
        while (i + 16 <= bytesPerLine) {
            __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
            const bool rowEnd = i + 16 == bytesPerLine;
            __m128i b = rowEnd ? _mm_srli_si128(a, 1)
                               : _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i + 1));
            if ((_mm_movemask_epi8(_mm_cmpeq_epi8(a, b)) & (rowEnd ? 0x7FFF : 0xFFFF)) != 0) break;
            const int high = _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(a, top), top));
            if (high == 0xFFFF) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(single, a));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), _mm_unpackhi_epi8(single, a));
                out += 32;
            } else if (high == 0 && !(rowEnd && lastRow)) {
                // (the picture's very last run is always a count and a value)
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out), a);
                out += 16;
            } else {
                break;
            }
            i += 16;
        }
        if (i >= bytesPerLine) break;
#endif
        const uint8_t v = src[i];
        const int32_t end = std::min(bytesPerLine, i + 63);
        int32_t j = i + 1;
#if defined(__SSE2__)
        // The run's length 16 bytes at a time, reading only inside the row.
        const __m128i vv = _mm_set1_epi8(char(v));
        while (j < end && j + 16 <= bytesPerLine) {
            const int same = _mm_movemask_epi8(
                _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + j)), vv));
            if (same != 0xFFFF) {
                j += __builtin_ctz(unsigned(~same) & 0xFFFFu);
                break;
            }
            j += 16;
        }
        if (j > end) j = end;
#endif
        while (j < end && src[j] == v) ++j;
        const int32_t n = j - i;
        i = j;
        if (n == 1 && v < 0xC0 && !(lastRow && i == bytesPerLine)) {
            *out++ = v;
        } else {
            *out++ = uint8_t(0xC0 | n);
            *out++ = v;
        }
    }
    return out;
}

}  // namespace pcx
