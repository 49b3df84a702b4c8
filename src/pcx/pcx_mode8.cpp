// Run-length coding of one byte per pixel. A photograph is mostly single
// values and short runs, a drawing long runs, and the worst case for the
// file's size all single values of C0h and above; each has its path. A tight
// byte loop takes values and runs (a run as a few wide stores); a row after a
// row of one kind of single value (all literals, or all C1h pairs) takes 16
// of them at a time, and a row after dense mixed data takes the mixed blocks.
// The row before chooses, so no row tries a path that its data do not fit.
#include "pcx/pcx_mode8.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
// The mixed rows' paths use SSSE3's byte shuffle: built for it, taken where
// the processor has it.
#if defined(__SSE2__) && (defined(__x86_64__) || defined(__i386__))
#define PCX_SSSE3 1
#include <tmmintrin.h>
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

#if defined(PCX_SSSE3)
bool HasSsse3() {
    static const bool has = __builtin_cpu_supports("ssse3") && __builtin_cpu_supports("popcnt");
    return has;
}
#endif

// n (0..63) copies of v at dst; the stores may reach up to 64 bytes past dst.
inline void PutRunInRow(uint8_t* dst, uint8_t v, int32_t n) {
#if defined(__SSE2__)
    const __m128i vv = _mm_set1_epi8(char(v));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), vv);
    if (n > 16) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 16), vv);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 32), vv);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 48), vv);
    }
#else
    const uint64_t w = 0x0101010101010101ull * v;
    std::memcpy(dst, &w, 8);
    std::memcpy(dst + 8, &w, 8);
    if (n > 16) std::memset(dst + 16, v, size_t(n - 16));
#endif
}

#if defined(PCX_SSSE3)
// For each set of the eight bytes of a half to keep (bit k: byte k), the
// shuffle that packs them to the front, in order.
struct PackTable {
    uint8_t shuffle[256][16];
};

constexpr PackTable MakePackTable() {
    PackTable t{};
    for (int keep = 0; keep < 256; ++keep) {
        int o = 0;
        for (int k = 0; k < 8; ++k)
            if (keep >> k & 1) t.shuffle[keep][o++] = uint8_t(k);
        while (o < 16) t.shuffle[keep][o++] = 0x80;
    }
    return t;
}

constexpr PackTable kPack = MakePackTable();

// The bytes of a 16 selected by keep (bit k: byte k), packed together at
// dst by one shuffle per eight; how many. The stores reach 16 bytes past.
__attribute__((target("ssse3,popcnt"))) inline int32_t Pack(__m128i a, unsigned keep, uint8_t* dst) {
    const unsigned low8 = keep & 0xFF, high8 = keep >> 8;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst),
                     _mm_shuffle_epi8(a, _mm_loadu_si128(reinterpret_cast<const __m128i*>(kPack.shuffle[low8]))));
    const int32_t first = __builtin_popcount(low8);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + first),
                     _mm_shuffle_epi8(_mm_srli_si128(a, 8),
                                      _mm_loadu_si128(reinterpret_cast<const __m128i*>(kPack.shuffle[high8]))));
    return first + __builtin_popcount(high8);
}

// The bytes whose bit is set in mask (bit k: byte k), as a byte mask.
__attribute__((target("ssse3"))) inline __m128i BytesOf(unsigned mask) {
    const __m128i bitOfByte = _mm_setr_epi8(1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128);
    const __m128i spread = _mm_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1);
    const __m128i b = _mm_and_si128(_mm_shuffle_epi8(_mm_cvtsi32_si128(int(mask)), spread), bitOfByte);
    return _mm_cmpeq_epi8(b, bitOfByte);
}

// A photograph's data: literals, C1h pairs and now and then a longer run,
// mixed. 16 bytes a block, the next always 16 on, so no block waits for the
// one before to be understood: which bytes are counts follows from where the
// bytes of C0h and above lie (in a stretch of them counts and values take
// turns, from its first) and from whether the block before ended in a count,
// whose value then opens this one. The pixels of literals and C1h pairs are
// the bytes that are neither counts nor a longer run's value, packed together
// by one shuffle per eight around the longer runs. Stops at the limit and
// before a block whose pixels would pass stop; the column reached.
__attribute__((target("ssse3,popcnt"))) int32_t DecodeMixed(const uint8_t* data, int32_t& pos, int32_t limit,
                                                             uint8_t* row, int32_t column, int32_t stop,
                                                             int32_t& runs) {
    const __m128i top = _mm_set1_epi8(char(0xC0));
    const __m128i single = _mm_set1_epi8(char(0xC1));
    const __m128i pair = _mm_set1_epi8(char(0xC2));
    const __m128i lengthBits = _mm_set1_epi8(0x3F);
    unsigned carried = 0;     // 1: byte 0 is the value of the count that ended the block before
    int32_t carriedRun = 1;   // that count's run length
    while (pos + 14 <= limit) {  // the 16 bytes reach data[limit + 1] at most
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + pos));
        const unsigned high = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(a, top), top))) & ~carried;
        // Stretches of high bytes starting at an even place have their counts
        // at even places, the others at odd ones; adding a stretch's first bit
        // carries through it and clears it.
        const unsigned firsts = high & ~(high << 1);
        const unsigned evenStretches = high & ~(high + (firsts & 0x5555u));
        const unsigned counts = ((evenStretches & 0x5555u) | (high & ~evenStretches & 0xAAAAu)) & 0xFFFFu;
        const unsigned ones = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(a, single)));
        // Runs of two (the most common after single values) are packed too:
        // their count's place takes the value, which is then kept twice.
        const unsigned twos = counts & unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(a, pair))) & 0x7FFFu;
        const unsigned longer = counts & ~ones & ~twos & 0x7FFFu;  // other runs, value in this block
        const unsigned carriedLonger = carried && carriedRun != 1 ? 1u : 0u;
        const unsigned keep = (~counts | twos) & ~(longer << 1) & ~carriedLonger & 0xFFFFu;
        const __m128i values = _mm_or_si128(_mm_andnot_si128(BytesOf(twos), a),
                                            _mm_and_si128(BytesOf(twos), _mm_srli_si128(a, 1)));
        const __m128i lengths = _mm_sad_epu8(_mm_and_si128(_mm_and_si128(a, lengthBits), BytesOf(longer)),
                                             _mm_setzero_si128());
        const int32_t need = __builtin_popcount(keep) + (carriedLonger ? carriedRun : 0) +
                             _mm_cvtsi128_si32(lengths) + _mm_extract_epi16(lengths, 4);
        if (need > stop - column) break;
        unsigned from = 0;  // the first byte of the block not yet taken
        if (carriedLonger) {
            PutRunInRow(row + column, data[pos], carriedRun);
            column += carriedRun;
            from = 1;
        }
        for (unsigned l = longer; l; l &= l - 1) {
            const unsigned at = unsigned(__builtin_ctz(l));
            column += Pack(values, keep & ((1u << at) - 1) & ~((1u << from) - 1), row + column);
            const int32_t n = data[pos + at] & 0x3F;
            PutRunInRow(row + column, data[pos + at + 1], n);
            column += n;
            from = at + 2;
        }
        column += Pack(values, keep & ~((1u << from) - 1), row + column);
        runs += __builtin_popcount(counts);
        carried = counts >> 15;
        carriedRun = data[pos + 15] & 0x3F;
        pos += 16;
    }
    if (carried) --pos;  // the count whose value was not taken: the next step takes it whole
    return column;
}
#endif

// The visible part of a row, from the current column up to the last visible
// one (or the row's end). Stops at the data limit and before a run that
// leaves the visible part; the general step takes that one.
//
// A run is stored as 16 or 64 copies whatever its length, so the pixels go
// to a row of our own with room behind it, and only those decoded are copied
// to the canvas: nothing there is touched that the picture does not set.
inline int32_t DecodeVisible(Mode8Decoder& d, const uint8_t* data, int32_t pos, int32_t limit) {
    const int32_t start = d.column, startPos = pos;
    // Columns counted from start here: row[column], for column below stop
    // and 64 more.
    const int32_t stop = std::min(d.lastColumn + 1, d.bytesPerLine) - start;  // at most 320
    uint8_t row[kScreenWidth + 64];
    int32_t column = 0, runs = 0;
#if defined(PCX_SSSE3)
    const bool mixed = HasSsse3();
#endif
#if defined(__SSE2__)
    const __m128i top = _mm_set1_epi8(char(0xC0));
    const __m128i single = _mm_set1_epi8(char(0xC1));
#endif
    while (column < stop && pos <= limit) {
#if defined(__SSE2__)
        // After a stretch of single values, 16 literals or eight C1h pairs at once.
        if ((d.blocks == Mode8Blocks::kLiterals || d.blocks == Mode8Blocks::kPairs) && pos + 14 <= limit &&
            stop - column >= 16) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + pos));
            if (d.blocks == Mode8Blocks::kLiterals) {
                if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(a, top), top)) == 0) {
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(row + column), a);
                    column += 16;
                    pos += 16;
                    continue;
                }
            } else if ((_mm_movemask_epi8(_mm_cmpeq_epi8(a, single)) & 0x5555) == 0x5555) {
                const __m128i values = _mm_packus_epi16(_mm_srli_epi16(a, 8), _mm_setzero_si128());
                _mm_storel_epi64(reinterpret_cast<__m128i*>(row + column), values);
                column += 8;
                pos += 16;
                runs += 8;
                continue;
            }
        }
#endif
#if defined(PCX_SSSE3)
        if (mixed && d.blocks == Mode8Blocks::kMixed) {
            const int32_t before = column;
            column = DecodeMixed(data, pos, limit, row, column, stop, runs);
            if (column != before) continue;
        }
#endif
        const uint8_t b = data[pos];
        if (b < 0xC0) {
            row[column++] = b;
            ++pos;
            continue;
        }
        const int32_t n = b & 0x3F;
        if (n > stop - column) break;
        PutRunInRow(row + column, data[pos + 1], n);  // data[limit + 1] may be read
        column += n;
        pos += 2;
        ++runs;
    }
    // What this stretch was made of chooses the next one's path: all literals
    // (no runs), all C1h pairs (two bytes and one run a pixel), other dense
    // data, or long runs.
    const int32_t pixels = column, bytes = pos - startPos;
    if (pixels >= 16) {
        d.blocks = runs == 0                               ? Mode8Blocks::kLiterals
                   : bytes == 2 * pixels && runs == pixels ? Mode8Blocks::kPairs
                   : 2 * bytes >= pixels                   ? Mode8Blocks::kMixed
                                                           : Mode8Blocks::kNone;
    }
    std::memcpy(d.canvas + (d.rowBase + start), row, size_t(pixels));
    d.column = start + column;
    if (d.column == d.bytesPerLine) NextRow(d);
    return pos;
}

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
        if (d.rowVisible && d.column >= d.firstColumn && d.column <= d.lastColumn) {
            const int32_t before = pos;
            pos = DecodeVisible(d, data, pos, limit);
            if (pos != before) continue;  // a new row may be visible from its start
        }
        // Left or right of the screen, a fill byte, or a run that leaves the
        // visible part: one value or run at a time, each pixel checked.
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

namespace {

#if defined(__SSE2__)
// 16 values none equal to its right neighbour are 16 runs of one: written as
// 16 literals when all are below C0h, or as 16 C1h pairs when all are C0h or
// above, whichever kind the row before suggests. The row's last byte has no
// right neighbour: it ends its run anyway. The position after the last block.
inline int32_t EncodeBlocks(const uint8_t* src, int32_t i, int32_t bytesPerLine, uint8_t*& out, bool lastRow,
                            Mode8Blocks kind) {
    const __m128i top = _mm_set1_epi8(char(0xC0));
    const __m128i single = _mm_set1_epi8(char(0xC1));
    const int wantHigh = kind == Mode8Blocks::kPairs ? 0xFFFF : 0;
    while (i + 16 <= bytesPerLine) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const bool rowEnd = i + 16 == bytesPerLine;
        const __m128i b = rowEnd ? _mm_srli_si128(a, 1)
                                 : _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i + 1));
        if ((_mm_movemask_epi8(_mm_cmpeq_epi8(a, b)) & (rowEnd ? 0x7FFF : 0xFFFF)) != 0) break;
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(a, top), top)) != wantHigh) break;
        if (wantHigh) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(single, a));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), _mm_unpackhi_epi8(single, a));
            out += 32;
        } else {
            if (rowEnd && lastRow) break;  // the picture's very last run is a count and a value
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), a);
            out += 16;
        }
        i += 16;
    }
    return i;
}
#endif

#if defined(PCX_SSSE3)
// For eight values with these high ones (C0h and above, bit k for value k):
// the byte shuffle that puts a C1h count before each high value, and the
// length of the result. The values sit in lanes 0..7, C1h in lane 8.
struct ExpandTable {
    uint8_t shuffle[256][16];
    uint8_t length[256];
};

constexpr ExpandTable MakeExpandTable() {
    ExpandTable t{};
    for (int high = 0; high < 256; ++high) {
        int o = 0;
        for (int k = 0; k < 8; ++k) {
            if (high >> k & 1) t.shuffle[high][o++] = 8;
            t.shuffle[high][o++] = uint8_t(k);
        }
        t.length[high] = uint8_t(o);
        while (o < 16) t.shuffle[high][o++] = 0x80;
    }
    return t;
}

constexpr ExpandTable kExpand = MakeExpandTable();

// A photograph's rows are mostly values none equal to its right neighbour,
// high and low mixed, with a short run every few pixels: 16 at a time, the
// single values each written as itself or as C1h and itself by one shuffle
// per eight, then the run they end at if it ends among the 16. Stops at a run
// that goes on past them and 16 values before the row's last, which the
// caller writes; the position of the first value not written.
__attribute__((target("ssse3,popcnt"))) int32_t EncodeSingles(const uint8_t* src, int32_t i, int32_t bytesPerLine,
                                                               uint8_t*& out, int32_t& pairs) {
    const __m128i top = _mm_set1_epi8(char(0xC0));
    const __m128i count = _mm_set1_epi8(char(0xC1));
    while (i + 17 <= bytesPerLine) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i + 1));
        const unsigned equal = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(a, next)));
        const int32_t k = equal ? __builtin_ctz(equal) : 16;  // single values before the first run
        const unsigned high = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(a, top), top))) &
                              ((1u << k) - 1);
        const unsigned low8 = high & 0xFF, high8 = high >> 8;
        // Each store may write past what it is for, never past two bytes a
        // value from the row's start: the next store or the caller's covers it.
        const __m128i first = _mm_unpacklo_epi64(a, count);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                         _mm_shuffle_epi8(first, _mm_loadu_si128(reinterpret_cast<const __m128i*>(kExpand.shuffle[low8]))));
        if (k > 8) {
            out += kExpand.length[low8];
            const __m128i second = _mm_unpacklo_epi64(_mm_srli_si128(a, 8), count);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                             _mm_shuffle_epi8(second,
                                              _mm_loadu_si128(reinterpret_cast<const __m128i*>(kExpand.shuffle[high8]))));
            out += (k - 8) + __builtin_popcount(high8);
        } else {
            out += k + __builtin_popcount(low8);
        }
        pairs += __builtin_popcount(high);
        i += k;
        if (k == 16) continue;
        // The run at value k: its length from the equal neighbours after it.
        const int32_t more = __builtin_ctz(~(equal >> k));
        if (k + more >= 16) break;  // it goes on past these 16
        *out++ = uint8_t(0xC0 | (more + 1));
        *out++ = src[i];
        ++pairs;
        i += more + 1;
    }
    return i;
}

#endif

// The end of the run of src[i] (at most 63 long, inside the row): j with
// src[i..j-1] all equal.
inline int32_t RunEnd(const uint8_t* src, int32_t i, int32_t bytesPerLine) {
    const uint8_t v = src[i];
    const int32_t end = std::min(bytesPerLine, i + 63);
    int32_t j = i + 1;
#if defined(__SSE2__)
    // 16 bytes at a time, reading only inside the row.
    const __m128i vv = _mm_set1_epi8(char(v));
    while (j + 16 <= bytesPerLine && j < end) {
        const int same = _mm_movemask_epi8(
            _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + j)), vv));
        if (same != 0xFFFF) return std::min(end, j + __builtin_ctz(unsigned(~same) & 0xFFFFu));
        j += 16;
    }
    if (j >= end) return end;
#endif
    while (j < end && src[j] == v) ++j;
    return j;
}

}  // namespace

uint8_t* Mode8EncodeRow(Mode8Encoder& e, const uint8_t* src, int32_t bytesPerLine, uint8_t* out, bool lastRow) {
    uint8_t* const first = out;
    int32_t i = 0, pairs = 0;
#if defined(PCX_SSSE3)
    const bool expand = HasSsse3();
#endif
    while (i < bytesPerLine) {
#if defined(__SSE2__)
        if ((e.blocks == Mode8Blocks::kLiterals || e.blocks == Mode8Blocks::kPairs) && i + 16 <= bytesPerLine) {
            const int32_t before = i;
            i = EncodeBlocks(src, i, bytesPerLine, out, lastRow, e.blocks);
            if (e.blocks == Mode8Blocks::kPairs) pairs += i - before;
            if (i != before) continue;
        }
#endif
#if defined(PCX_SSSE3)
        if (expand && e.blocks == Mode8Blocks::kMixed) {
            const int32_t before = i;
            i = EncodeSingles(src, i, bytesPerLine, out, pairs);
            if (i != before) continue;
        }
#endif
        const uint8_t v = src[i];
        if (i + 1 < bytesPerLine && src[i + 1] == v) {
            const int32_t j = RunEnd(src, i, bytesPerLine);
            *out++ = uint8_t(0xC0 | (j - i));
            *out++ = v;
            ++pairs;
            i = j;
            continue;
        }
        // Most values of a photograph differ from the next: one byte, or a
        // count of one and the value, written without a branch on which.
        ++i;
        const bool pair = v >= 0xC0 || (lastRow && i == bytesPerLine);
        out[0] = pair ? uint8_t(0xC1) : v;
        out[1] = v;
        out += 1 + pair;
        pairs += pair;
    }
    // This row chooses the next one's blocks: all literals (no count written),
    // all single C0h-and-above values (a count and a value a pixel), other
    // dense data (a byte or more for two pixels), or long runs.
    e.blocks = pairs == 0                        ? Mode8Blocks::kLiterals
               : pairs == bytesPerLine           ? Mode8Blocks::kPairs
               : 2 * (out - first) >= bytesPerLine ? Mode8Blocks::kMixed
                                                   : Mode8Blocks::kNone;
    return out;
}

}  // namespace pcx
