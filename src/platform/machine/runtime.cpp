// The run time: the fixed heap arena, the random generator, Val.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "platform/machine/machine_state.h"
#include "platform/machine/wrap16.h"

namespace machine {
namespace detail {

namespace {
constexpr uint32_t kGrain = 8;  // blocks are kept in 8-byte units
uint32_t Round(uint32_t n) { return (n + kGrain - 1) / kGrain * kGrain; }

[[noreturn]] void RunTimeError(int code) {
    Write("Runtime error " + std::to_string(code) + "\r\n");
    // The text screen is cleared by the return to text mode when this happens
    // in graphics mode, so the user is told on the host's side as well.
    std::fprintf(stderr, "chromapad: runtime error %d (%s)\n", code,
                 code == 203 ? "out of memory: the heap is full" : "invalid pointer operation");
    Halt(code);
}
}  // namespace

void HeapReset(uint32_t bytes) {
    HeapState& h = S().heap;
    bytes = bytes / kGrain * kGrain;
    if (h.size != bytes || !h.arena) {
        h.arena.reset(new uint8_t[bytes ? bytes : kGrain]);
        h.size = bytes;
    }
    h.freeBlocks.clear();
    if (bytes) h.freeBlocks[0] = bytes;
}

}  // namespace detail

using namespace detail;

void* GetMem(uint32_t size) {
    HeapState& h = S().heap;
    if (size == 0) return nullptr;
    uint32_t need = Round(size);
    for (auto it = h.freeBlocks.begin(); it != h.freeBlocks.end(); ++it) {
        if (it->second < need) continue;
        uint32_t at = it->first, left = it->second - need;
        h.freeBlocks.erase(it);
        if (left) h.freeBlocks[at + need] = left;
        return h.arena.get() + at;
    }
    RunTimeError(203);  // heap overflow
}

void FreeMem(void* block, uint32_t size) {
    HeapState& h = S().heap;
    if (!block || size == 0) return;
    uint8_t* p = static_cast<uint8_t*>(block);
    if (p < h.arena.get() || p >= h.arena.get() + h.size) RunTimeError(204);
    uint32_t at = uint32_t(p - h.arena.get());
    uint32_t len = Round(size);
    if (at % kGrain || at + len > h.size) RunTimeError(204);
    // Overlapping a free block means a double free or a wrong size.
    auto next = h.freeBlocks.lower_bound(at);
    if (next != h.freeBlocks.end() && next->first < at + len) RunTimeError(204);
    if (next != h.freeBlocks.begin()) {
        auto prev = std::prev(next);
        if (prev->first + prev->second > at) RunTimeError(204);
        if (prev->first + prev->second == at) {
            at = prev->first;
            len += prev->second;
            h.freeBlocks.erase(prev);
        }
    }
    if (next != h.freeBlocks.end() && next->first == at + len) {
        len += next->second;
        h.freeBlocks.erase(next);
    }
    h.freeBlocks[at] = len;
}

uint32_t MemAvail() {
    uint32_t n = 0;
    for (const auto& [at, len] : S().heap.freeBlocks) n += len;
    return n;
}

uint32_t MaxAvail() {
    uint32_t n = 0;
    for (const auto& [at, len] : S().heap.freeBlocks) n = std::max(n, len);
    return n;
}

// ---- random numbers: a 32-bit linear congruential generator

namespace {
uint32_t NextRandom() {
    int32_t& seed = S().randSeed;
    seed = int32_t(uint32_t(seed) * 134775813u + 1u);
    return uint32_t(seed);
}
}  // namespace

uint16_t Random(uint16_t range) {
    uint32_t r = NextRandom();
    if (range == 0) return 0;
    return uint16_t((uint64_t(r) * range) >> 32);
}

double RandomReal() { return NextRandom() / 4294967296.0; }

void Randomize() {
    uint16_t h, m, s, c;
    GetTime(h, m, s, c);
    S().randSeed = int32_t((uint32_t(h) << 24) | (uint32_t(m) << 16) | (uint32_t(s) << 8) | c);
}

int32_t& RandSeed() { return S().randSeed; }

// ---- Val

void Val(std::string_view text, int32_t& value, int16_t& code) {
    size_t i = 0, n = text.size();
    value = 0;
    while (i < n && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    bool hex = false;
    if (i < n && text[i] == '$') { hex = true; ++i; }
    if (i >= n) { code = machine::Wrap16(i + 1); return; }
    int64_t v = 0;
    const int64_t limit = hex ? 0xFFFFFFFFll : (negative ? 2147483648ll : 2147483647ll);
    for (; i < n; ++i) {
        char c = text[i];
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else { code = machine::Wrap16(i + 1); return; }
        v = v * (hex ? 16 : 10) + d;
        if (v > limit) { code = machine::Wrap16(i + 1); return; }
    }
    if (negative) v = -v;
    value = int32_t(uint32_t(v));
    code = 0;
}

void Val(std::string_view text, double& value, int16_t& code) {
    size_t i = 0, n = text.size();
    value = 0;
    while (i < n && (text[i] == ' ' || text[i] == '\t')) ++i;
    size_t start = i;
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    size_t digits = 0;
    while (i < n && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
    if (i < n && text[i] == '.') {
        ++i;
        while (i < n && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
    }
    if (digits == 0) { code = machine::Wrap16(i + 1); return; }
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
        size_t expDigits = 0;
        while (i < n && text[i] >= '0' && text[i] <= '9') ++i, ++expDigits;
        if (expDigits == 0) { code = machine::Wrap16(i + 1); return; }
    }
    if (i < n) { code = machine::Wrap16(i + 1); return; }
    value = std::strtod(std::string(text.substr(start)).c_str(), nullptr);
    if (!std::isfinite(value)) { value = 0; code = machine::Wrap16(n); return; }
    code = 0;
}

}  // namespace machine
