// The printer-definition record of PRINTER.DAT: 444 bytes, no file header,
// record n (from 1) at (n - 1) x 444; words little-endian. Shared by the
// library, the file's builder and the preview of printed output.
#pragma once

#include <cstdint>

namespace print {

constexpr int kRecordBytes = 444;
constexpr int kSequenceCount = 11;
constexpr int kSequencesAt = 92;      // seqOffset values count from here
constexpr int kSequenceBytes = kRecordBytes - kSequencesAt;
constexpr int kMacroMaxText = 9;      // characters between '<' and '>'
constexpr uint8_t kSequenceEnd = 0xFF;

// Field offsets.
enum RecordField : int {
    kName = 0,            // 50 bytes, ended by a 0 byte
    kCheck = 50,          // XOR of the name bytes before its 0, at most the first 24
    kReverseBits = 51,
    kShiftLeft = 52,
    kOrMask = 53,
    kAddValue = 54,
    kDoubleByte = 55,
    kKind = 56,           // 'C' colour planes; 'F', 'H', 'P' raster rows; else bands
    kBitsPerByte = 57,
    kBandHeight = 58,
    kColumnBits = 59,
    kHres = 60,
    kVres = 62,
    kSpare = 64,
    kFeedUnits = 66,
    kSeqOffset = 70,      // 11 words
};

constexpr int kNameBytes = 50;
constexpr int kCheckedNameBytes = 24;

inline uint16_t RecordWord(const uint8_t* record, int at) {
    return uint16_t(record[at] | record[at + 1] << 8);
}

// The check byte the name needs.
inline uint8_t NameCheck(const uint8_t* record) {
    uint8_t x = 0;
    for (int i = 0; i < kCheckedNameBytes && record[kName + i] != 0; ++i) x ^= record[kName + i];
    return x;
}

}  // namespace print
