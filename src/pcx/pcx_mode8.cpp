// Run-length coding of one byte per pixel. A photograph is mostly single
// values and short runs, a drawing long runs, and the worst case for the
// file's size all single values of C0h and above; each has its path. A tight
// byte loop takes values and runs (a run as a few wide stores); a row after a
// row of one kind of single value (all literals, or all C1h pairs) takes 16
// of them at a time, and a row after dense mixed data takes the mixed blocks
// (SSSE3; the decoder's 32 bytes at a time with AVX2, chosen once at run time).
// The row before chooses, so no row tries a path that its data do not fit.
// Mode8VectorBits narrows the paths, so that each is held to the same plain
// models on any machine.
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
#include <immintrin.h>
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

// The widest vectors the coder may use (Mode8VectorBits).
int vectorBits = 256;

// The paths this processor and the setting allow: 0 the plain loops, 128
// the 16-byte blocks (the mixed ones with SSSE3), 256 the mixed ones with
// AVX2 (the decoder's 32 bytes a block).
struct VectorPaths {
    bool blocks = false;  // literals and C1h pairs 16 at a time (SSE2)
    bool mixed = false;   // the mixed blocks (SSSE3)
    bool wide = false;    // the mixed blocks with AVX2 (the decoder's 32 bytes at a time)
};

VectorPaths Choose() {
    VectorPaths p;
#if defined(__SSE2__)
    p.blocks = vectorBits >= 128;
#endif
#if defined(PCX_SSSE3)
    static const bool ssse3 = __builtin_cpu_supports("ssse3") && __builtin_cpu_supports("popcnt");
    static const bool avx2 = ssse3 && __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi");
    p.mixed = p.blocks && ssse3;
    p.wide = vectorBits >= 256 && avx2;
#endif
    return p;
}

int chosenFor = -1;  // the setting that chosen was made for
VectorPaths chosen;

VectorPaths Paths() {
    if (chosenFor != vectorBits) {
        chosen = Choose();
        chosenFor = vectorBits;
    }
    return chosen;
}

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

// The bytes of the low eight selected by keep (bit k: byte k), packed
// together at dst by one shuffle; how many. The store reaches 16 bytes past.
__attribute__((target("ssse3,popcnt"))) inline int32_t Pack8(__m128i a, unsigned keep, uint8_t* dst) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst),
                     _mm_shuffle_epi8(a, _mm_loadu_si128(reinterpret_cast<const __m128i*>(kPack.shuffle[keep]))));
    return __builtin_popcount(keep);
}

// The bytes whose bit is set in mask (bit k: byte k), as a byte mask.
__attribute__((target("ssse3"))) inline __m128i BytesOf(unsigned mask) {
    const __m128i bitOfByte = _mm_setr_epi8(1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128);
    const __m128i spread = _mm_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1);
    const __m128i b = _mm_and_si128(_mm_shuffle_epi8(_mm_cvtsi32_si128(int(mask)), spread), bitOfByte);
    return _mm_cmpeq_epi8(b, bitOfByte);
}

// What the bytes of a block of width bits (16 or 32) are, from its high bytes
// (C0h and above), its bytes equal to C1h and C2h (bit k: byte k), and
// whether byte 0 is the value of the count that ended the block before.
// In a stretch of high bytes counts and values take turns from its first;
// stretches starting at an even place have their counts at even places, the
// others at odd ones (adding a stretch's first bit carries through it and
// clears it). Each block's pixels are its literals and, in the place of each
// count of one or two, its value (a two's value byte kept too); the other
// counts are runs stored apart, their count and value taken out. A count
// that ends a group of eight belongs to it, its value read from the group
// after.
struct BlockBytes {
    uint64_t counts;  // the count bytes
    uint64_t keep;    // the bytes that are a pixel each
    uint64_t longer;  // counts of other runs than one or two in the block
    uint64_t literals;
};

template <int kBits>
inline BlockBytes ClassifyBlock(uint64_t high, uint64_t equalC1, uint64_t equalC2, uint64_t carried) {
    constexpr uint64_t all = (uint64_t(1) << kBits) - 1, even = 0x5555555555555555ull & all;
    high &= ~carried;
    const uint64_t firsts = high & ~(high << 1);
    const uint64_t evenStretches = high & ~(high + (firsts & even));
    BlockBytes b;
    b.counts = ((evenStretches & even) | (high & ~evenStretches & ~even)) & all;
    const uint64_t valuesOfCounts = ((b.counts << 1) | carried) & all;
    const uint64_t ones = b.counts & equalC1;
    // A two whose value byte is in its group of eight: a group is decoded
    // whole or not at all.
    const uint64_t twos = b.counts & equalC2 & 0x7F7F7F7F7F7F7F7Full;
    b.longer = b.counts & ~ones & ~twos;
    b.literals = ~b.counts & ~valuesOfCounts & all;
    b.keep = b.literals | ones | twos | (twos << 1);
    return b;
}

// The pixels of one group of eight bytes at bytes (values: what each byte
// stands for, in lanes 0..7): its kept bytes packed together around its runs
// of other lengths (bit k of longer: a count at byte k, its value after it).
// The stores reach 64 bytes past the pixels at most.
__attribute__((target("ssse3,popcnt"))) inline uint8_t* DecodeGroup(const uint8_t* bytes, __m128i values,
                                                                     unsigned keep, unsigned longer, uint8_t* out) {
    // Most groups of a photograph have no such run: the branch costs less
    // than splitting every group around a run it may not have.
    if (longer == 0) return out + Pack8(values, keep, out);
    unsigned rest = keep;
    for (unsigned more = longer; more; more &= more - 1) {
        const unsigned next = more & (0u - more);
        out += Pack8(values, rest & (next - 1), out);
        const unsigned k = unsigned(__builtin_ctz(next));
        const int32_t n = bytes[k] & 0x3F;
        PutRunInRow(out, bytes[k + 1], n);
        out += n;
        rest &= ~(next - 1);
    }
    return out + Pack8(values, rest, out);
}

// The row's end: as many of a block's groups of eight as fit before end
// (halves: the values, eight groups a half; lengths: each group's counts'
// lengths added up).
__attribute__((target("ssse3,popcnt"))) inline void DecodeGroupsThatFit(
    const uint8_t* data, int32_t& pos, const __m128i* halves, const uint64_t* lengths, int groups,
    const BlockBytes& b, uint8_t*& out, const uint8_t* end, int32_t& runs, uint64_t& carried) {
    for (int g = 0; g < groups; ++g) {
        const int32_t pixels = __builtin_popcountll(b.literals >> (8 * g) & 0xFFu) + int32_t(lengths[g]);
        if (pixels > end - out) return;
        const __m128i v = g & 1 ? _mm_srli_si128(halves[g >> 1], 8) : halves[g >> 1];
        out = DecodeGroup(data + pos, v, unsigned(b.keep >> (8 * g)) & 0xFFu, unsigned(b.longer >> (8 * g)) & 0xFFu,
                          out);
        runs += __builtin_popcountll(b.counts >> (8 * g) & 0xFFu);
        carried = b.counts >> (8 * g + 7) & 1;
        pos += 8;
    }
}

// A photograph's data: literals, C1h pairs and now and then a longer run,
// mixed. 16 bytes a block, the next always 16 on, so no block waits for the
// one before to be understood but for one bit (ClassifyBlock). Stops at the
// limit and before a block whose pixels would pass stop; the column reached.
__attribute__((target("ssse3,popcnt"))) int32_t DecodeMixed(const uint8_t* data, int32_t& pos, int32_t limit,
                                                             uint8_t* row, int32_t column, int32_t stop,
                                                             int32_t& runs) {
    // Bytes of C0h and above, C1h, C2h, and the length bits of a count.
    const __m128i kinds[4] = {_mm_set1_epi8(char(0xC0)), _mm_set1_epi8(char(0xC1)), _mm_set1_epi8(char(0xC2)),
                              _mm_set1_epi8(0x3F)};
    uint64_t carried = 0;
    uint8_t* out = row + column;
    uint8_t* const end = row + stop;
    while (pos + 15 <= limit) {  // the blocks reach data[limit + 1] at most
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + pos));
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + pos + 1));
        const BlockBytes b =
            ClassifyBlock<16>(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(a, kinds[0]), kinds[0]))),
                              unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(a, kinds[1]))),
                              unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(a, kinds[2]))), carried);
        const __m128i countBytes = BytesOf(unsigned(b.counts));
        const __m128i values = _mm_or_si128(_mm_andnot_si128(countBytes, a), _mm_and_si128(countBytes, next));
        // The block's pixels: its literals and the lengths of all its counts.
        const __m128i lengths = _mm_sad_epu8(_mm_and_si128(_mm_and_si128(a, kinds[3]), countBytes),
                                             _mm_setzero_si128());
        const int32_t need = __builtin_popcountll(b.literals) + _mm_cvtsi128_si32(lengths) + _mm_extract_epi16(lengths, 4);
        if (need > end - out) {
            alignas(16) uint64_t groupLengths[2];
            _mm_store_si128(reinterpret_cast<__m128i*>(groupLengths), lengths);
            DecodeGroupsThatFit(data, pos, &values, groupLengths, 2, b, out, end, runs, carried);
            break;
        }
        out = DecodeGroup(data + pos, values, unsigned(b.keep) & 0xFFu, unsigned(b.longer) & 0xFFu, out);
        out = DecodeGroup(data + pos + 8, _mm_srli_si128(values, 8), unsigned(b.keep >> 8), unsigned(b.longer >> 8), out);
        runs += __builtin_popcountll(b.counts);
        carried = b.counts >> 15;
        pos += 16;
    }
    pos += int32_t(carried);  // the value of the last count, taken with it
    return int32_t(out - row);
}

// The same 32 bytes a block, where the processor has AVX2.
__attribute__((target("avx2,bmi,popcnt"))) int32_t DecodeMixedAvx2(const uint8_t* data, int32_t& pos, int32_t limit,
                                                                    uint8_t* row, int32_t column, int32_t stop,
                                                                    int32_t& runs) {
    const __m256i top = _mm256_set1_epi8(char(0xC0));
    const __m256i single = _mm256_set1_epi8(char(0xC1));
    const __m256i pair = _mm256_set1_epi8(char(0xC2));
    const __m256i lengthBits = _mm256_set1_epi8(0x3F);
    const __m256i spread = _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1,  //
                                            2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3);
    const __m256i bitOfByte = _mm256_set1_epi64x(int64_t(0x8040201008040201ull));
    uint64_t carried = 0;
    uint8_t* out = row + column;
    uint8_t* const end = row + stop;
    while (pos + 31 <= limit) {  // the blocks reach data[limit + 1] at most
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + pos));
        const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + pos + 1));
        const BlockBytes b = ClassifyBlock<32>(
            uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_and_si256(a, top), top))),
            uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(a, single))),
            uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(a, pair))), carried);
        const __m256i countBytes = _mm256_cmpeq_epi8(
            _mm256_and_si256(_mm256_shuffle_epi8(_mm256_set1_epi32(int(b.counts)), spread), bitOfByte), bitOfByte);
        const __m256i values = _mm256_blendv_epi8(a, next, countBytes);
        const __m256i lengths = _mm256_sad_epu8(_mm256_and_si256(_mm256_and_si256(a, lengthBits), countBytes),
                                                _mm256_setzero_si256());
        const __m128i sums = _mm_add_epi64(_mm256_castsi256_si128(lengths), _mm256_extracti128_si256(lengths, 1));
        const int32_t need = __builtin_popcountll(b.literals) + _mm_cvtsi128_si32(sums) + _mm_extract_epi16(sums, 4);
        const __m128i low = _mm256_castsi256_si128(values), highHalf = _mm256_extracti128_si256(values, 1);
        if (need > end - out) {
            alignas(32) uint64_t groupLengths[4];
            _mm256_store_si256(reinterpret_cast<__m256i*>(groupLengths), lengths);
            const __m128i halves[2] = {low, highHalf};
            DecodeGroupsThatFit(data, pos, halves, groupLengths, 4, b, out, end, runs, carried);
            break;
        }
        out = DecodeGroup(data + pos, low, unsigned(b.keep) & 0xFFu, unsigned(b.longer) & 0xFFu, out);
        out = DecodeGroup(data + pos + 8, _mm_srli_si128(low, 8), unsigned(b.keep >> 8) & 0xFFu,
                          unsigned(b.longer >> 8) & 0xFFu, out);
        out = DecodeGroup(data + pos + 16, highHalf, unsigned(b.keep >> 16) & 0xFFu, unsigned(b.longer >> 16) & 0xFFu,
                          out);
        out = DecodeGroup(data + pos + 24, _mm_srli_si128(highHalf, 8), unsigned(b.keep >> 24),
                          unsigned(b.longer >> 24), out);
        runs += __builtin_popcountll(b.counts);
        carried = b.counts >> 31;
        pos += 32;
    }
    pos += int32_t(carried);  // the value of the last count, taken with it
    return int32_t(out - row);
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
    const VectorPaths paths = Paths();
    bool mixed = paths.mixed && d.blocks == Mode8Blocks::kMixed;
#if defined(__SSE2__)
    const __m128i top = _mm_set1_epi8(char(0xC0));
    const __m128i single = _mm_set1_epi8(char(0xC1));
#endif
    while (column < stop && pos <= limit) {
#if defined(__SSE2__)
        // After a stretch of single values, 16 literals or eight C1h pairs at once.
        if (paths.blocks && (d.blocks == Mode8Blocks::kLiterals || d.blocks == Mode8Blocks::kPairs) &&
            pos + 14 <= limit && stop - column >= 16) {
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
        if (mixed) {
            // Once: it stops only near the row's end or the data's.
            mixed = false;
            const int32_t before = column;
            column = paths.wide ? DecodeMixedAvx2(data, pos, limit, row, column, stop, runs)
                                : DecodeMixed(data, pos, limit, row, column, stop, runs);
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
// A photograph's rows are mostly values none equal to its right neighbour,
// high and low mixed, with a short run every few pixels: 16 pixels a block,
// without a branch on what they hold. Comparing the row with itself shifted
// by one gives where runs end; a scan of four shifted adds counts each run's
// pixels up to each of its places (a run open at the block's start adding
// its pixels before, open of them). Each pixel offers a count (C0h and the
// length so far) and its value; a run's last pixel keeps its value, and its
// count too where the run is longer than one or the value C0h or above (or
// where forced says so), and one shuffle per eight of these pairs packs
// what is kept. Only the lanes of valid are pixels. The run open at the
// block's end is its length, 0 if none; the stores reach 40 bytes past out.
__attribute__((target("ssse3,popcnt"), always_inline)) inline int32_t EncodeBlock(__m128i a, __m128i following, int32_t open,
                                                                    __m128i valid, __m128i forced, uint8_t*& out,
                                                                    int32_t& pairs) {
    const __m128i top = _mm_set1_epi8(char(0xC0));
    const __m128i one = _mm_set1_epi8(1);
    const __m128i place = _mm_setr_epi8(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    const __m128i equalNext = _mm_cmpeq_epi8(a, following);
    __m128i joined = _mm_slli_si128(equalNext, 1);  // lane k: the same value as lane k - 1
    __m128i length = one;
    length = _mm_add_epi8(length, _mm_and_si128(_mm_slli_si128(length, 1), joined));
    joined = _mm_and_si128(joined, _mm_slli_si128(joined, 1));
    length = _mm_add_epi8(length, _mm_and_si128(_mm_slli_si128(length, 2), joined));
    joined = _mm_and_si128(joined, _mm_slli_si128(joined, 2));
    length = _mm_add_epi8(length, _mm_and_si128(_mm_slli_si128(length, 4), joined));
    joined = _mm_and_si128(joined, _mm_slli_si128(joined, 4));
    length = _mm_add_epi8(length, _mm_and_si128(_mm_slli_si128(length, 8), joined));
    // The run open at the block's end, from the lengths before the pixels of
    // the run open at its start are added: the next block need not wait for
    // those additions.
    const int32_t lastLength = _mm_extract_epi16(length, 7) >> 8;
    const int32_t openAtEnd = (lastLength + (lastLength == 16 ? open : 0)) & -(_mm_movemask_epi8(equalNext) >> 15);
    // The lanes of the run that began before the block: their length so far
    // is their place, and the pixels before are added.
    length = _mm_add_epi8(length, _mm_and_si128(_mm_cmpeq_epi8(length, place), _mm_set1_epi8(char(open))));
    const __m128i last = _mm_andnot_si128(equalNext, valid);
    const __m128i withCount = _mm_and_si128(
        last, _mm_or_si128(_mm_or_si128(_mm_cmpgt_epi8(length, one), _mm_cmpeq_epi8(_mm_and_si128(a, top), top)),
                           forced));
    const __m128i counts = _mm_or_si128(length, top);
    out += Pack(_mm_unpacklo_epi8(counts, a), unsigned(_mm_movemask_epi8(_mm_unpacklo_epi8(withCount, last))), out);
    out += Pack(_mm_unpackhi_epi8(counts, a), unsigned(_mm_movemask_epi8(_mm_unpackhi_epi8(withCount, last))), out);
    pairs += __builtin_popcount(unsigned(_mm_movemask_epi8(withCount)));
    return openAtEnd;
}

// The mixed rows 16 pixels a block (EncodeBlock) from i to the row's end, the
// run at i open for open pixels before it; the last pixels through a copy
// with room behind them. Stops at a run that reaches 48 pixels, which the
// caller splits at 63; the first pixel not written.
__attribute__((target("ssse3,popcnt"), always_inline)) inline int32_t EncodeMixed(
    const uint8_t* src, int32_t i, int32_t open, int32_t bytesPerLine, uint8_t*& rowOut, int32_t& rowPairs,
    bool lastRow) {
    uint8_t* out = rowOut;  // in registers while the blocks run
    int32_t pairs = 0;
    const __m128i all = _mm_set1_epi8(-1), none = _mm_setzero_si128();
    // The stores stay within two bytes a pixel from the row's start.
    while (i + 20 <= bytesPerLine && open < 48) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i following = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i + 1));
        open = EncodeBlock(a, following, open, all, none, out, pairs);
        i += 16;
    }
    while (i < bytesPerLine && open < 48) {
        // At most 19 pixels: a copy followed by values unlike the last, so
        // that its run ends with the row, and the output to a copy too.
        const int32_t left = std::min(bytesPerLine - i, 16);
        const bool rowEnd = i + left == bytesPerLine;
        const __m128i unlike = _mm_set1_epi8(char(~src[bytesPerLine - 1]));
        __m128i a, following;
        if (left == 16 && rowEnd) {  // a row's last 16 pixels: no copy needed
            a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
            following = _mm_alignr_epi8(unlike, a, 1);
        } else {
            uint8_t pixels[33];
            _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels), unlike);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels + 16), unlike);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels + 17), unlike);
            std::memcpy(pixels, src + i, size_t(std::min(bytesPerLine - i, 17)));
            a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels));
            following = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + 1));
        }
        const __m128i lanes = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
        const __m128i valid = _mm_cmplt_epi8(lanes, _mm_set1_epi8(char(left)));
        // The picture's very last run is a count and a value whatever it is.
        const __m128i forced = lastRow && rowEnd ? _mm_cmpeq_epi8(lanes, _mm_set1_epi8(char(left - 1))) : none;
        uint8_t written[48];
        uint8_t* end = written;
        open = EncodeBlock(a, following, open, valid, forced, end, pairs);
        std::memcpy(out, written, size_t(end - written));
        out += end - written;
        i += left;
        if (rowEnd) open = 0;  // the copies after the row's last pixel are no run of it
    }
    rowOut = out;
    rowPairs += pairs;
    return i - open;
}

__attribute__((target("ssse3,popcnt"))) int32_t EncodeMixedSsse3(const uint8_t* src, int32_t i, int32_t bytesPerLine,
                                                                  uint8_t*& out, int32_t& pairs, bool lastRow) {
    return EncodeMixed(src, i, 0, bytesPerLine, out, pairs, lastRow);
}

// The same instructions in their three-operand form, where the processor has AVX2.
__attribute__((target("avx2,bmi,popcnt"))) int32_t EncodeMixedAvx2(const uint8_t* src, int32_t i, int32_t bytesPerLine,
                                                                   uint8_t*& out, int32_t& pairs, bool lastRow) {
    return EncodeMixed(src, i, 0, bytesPerLine, out, pairs, lastRow);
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
    const VectorPaths paths = Paths();
    while (i < bytesPerLine) {
#if defined(__SSE2__)
        if (paths.blocks && (e.blocks == Mode8Blocks::kLiterals || e.blocks == Mode8Blocks::kPairs) &&
            i + 16 <= bytesPerLine) {
            const int32_t before = i;
            i = EncodeBlocks(src, i, bytesPerLine, out, lastRow, e.blocks);
            if (e.blocks == Mode8Blocks::kPairs) pairs += i - before;
            if (i != before) continue;
        }
#endif
#if defined(PCX_SSSE3)
        if (paths.mixed && e.blocks == Mode8Blocks::kMixed) {
            const int32_t before = i;
            i = paths.wide ? EncodeMixedAvx2(src, i, bytesPerLine, out, pairs, lastRow)
                           : EncodeMixedSsse3(src, i, bytesPerLine, out, pairs, lastRow);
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

void Mode8VectorBits(int bits) { vectorBits = bits; }

}  // namespace pcx
