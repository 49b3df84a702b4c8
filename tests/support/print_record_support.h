// Printer-definition records built field by field for the print tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "print/printer_record.h"

namespace printtest {

struct RecordSpec {
    std::string name = "Test";
    uint8_t kind = 'D';
    uint8_t bitsPerByte = 8, bandHeight = 8, columnBits = 8;
    uint16_t hres = 60, vres = 72, feedUnits = 216;
    uint8_t reverseBits = 0, shiftLeft = 0, orMask = 0, addValue = 0, doubleByte = 0;
    std::map<int, std::string> sequences;  // without their FFh
};

// 444 bytes: the sequences one after the other, the ones not given pointing
// at one shared FFh.
inline std::vector<uint8_t> BuildRecord(const RecordSpec& s) {
    using namespace print;
    // Fields that are not set stay zero. A zero offset in the sequence table means the first byte
    // of the sequence area, so a sequence that is not given reads as empty.
    std::vector<uint8_t> r(kRecordBytes, 0);
    // The name is cut to kNameBytes - 1, so the zero fill always leaves a closing zero. It has to
    // be in place before NameCheck reads it from the record.
    std::memcpy(r.data(), s.name.data(), std::min<size_t>(s.name.size(), kNameBytes - 1));
    r[kCheck] = NameCheck(r.data());
    r[kKind] = s.kind;
    r[kBitsPerByte] = s.bitsPerByte;
    r[kBandHeight] = s.bandHeight;
    r[kColumnBits] = s.columnBits;
    // Low byte first: 216 is stored as D8h, 00h.
    auto word = [&](int at, uint16_t v) { r[size_t(at)] = uint8_t(v); r[size_t(at) + 1] = uint8_t(v >> 8); };
    word(kHres, s.hres);
    word(kVres, s.vres);
    word(kFeedUnits, s.feedUnits);
    r[kReverseBits] = s.reverseBits;
    r[kShiftLeft] = s.shiftLeft;
    r[kOrMask] = s.orMask;
    r[kAddValue] = s.addValue;
    r[kDoubleByte] = s.doubleByte;
    size_t at = kSequencesAt;
    r[at++] = kSequenceEnd;
    for (const auto& [n, text] : s.sequences) {
        // Offsets count from kSequencesAt, and the first given sequence starts at 1, behind the
        // shared end byte. With {0: "AB", 3: "C"} the offsets are 1 and 4.
        word(kSeqOffset + 2 * n, uint16_t(at - kSequencesAt));
        for (char c : text) r[at++] = uint8_t(c);
        r[at++] = kSequenceEnd;
    }
    return r;
}

// Records are joined without header or separator, so record i starts at i * kRecordBytes.
inline std::string Table(const std::vector<std::vector<uint8_t>>& records) {
    std::string t;
    for (const auto& r : records) t.append(r.begin(), r.end());
    return t;
}

}  // namespace printtest
