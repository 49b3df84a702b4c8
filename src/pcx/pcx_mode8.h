// The run-length coder of the 256-colour mode, apart from files, so that the
// codec, the benchmarks and the fuzz target share one implementation.
#pragma once

#include <cstdint>

#include "pcx/pcx_codec.h"

namespace pcx {

constexpr int32_t kScreenWidth = 320;
constexpr int32_t kScreenHeight = 200;

// Which block path the next row (or stretch of one) takes, chosen from the
// one before: after all literals or all C1h pairs, 16 of those at a time;
// after dense mixed data (a photograph's, a byte or more for two pixels), the
// mixed blocks; after long runs, none.
enum class Mode8Blocks : uint8_t { kNone, kLiterals, kPairs, kMixed };

// Decoding state: where the next pixel of the encoded stream goes.
struct Mode8Decoder {
    uint8_t* canvas = nullptr;   // 320 x 200 bytes
    int32_t bytesPerLine = 0;
    int32_t column = 0;          // column in the encoded row
    int32_t row = 0;             // picture row being decoded
    int32_t rows = 0;            // picture rows that reach the screen
    int32_t firstColumn = 0;     // picture columns that land on the screen
    int32_t lastColumn = -1;
    int32_t screenX = 0, screenY = 0;
    int32_t rowBase = 0;         // canvas offset of picture column 0 of this row
    bool rowVisible = false;
    bool done = false;           // every row that reaches the screen is complete
    Mode8Blocks blocks = Mode8Blocks::kNone;
};

// Encoding state carried from row to row.
struct Mode8Encoder {
    Mode8Blocks blocks = Mode8Blocks::kNone;
};

// Sets up decoding of a picture with this header, top-left corner at (x, y).
// A picture that puts nothing on the screen is done at once.
void Mode8DecodeStart(Mode8Decoder& decoder, uint8_t* canvas, const PcxHeader& header,
                      int32_t x, int32_t y);

// Decodes whole runs starting at data[pos] as long as pos <= limit and the
// picture is not done; returns the position after the last run taken. The
// caller guarantees that data[limit + 1] is there (the file's next byte), so
// that a run's count and value need one test between them; nothing past it
// is read, and a single value there may be taken with the bytes before it.
int32_t Mode8Decode(Mode8Decoder& decoder, const uint8_t* data, int32_t pos, int32_t limit);

// Same as Mode8Decode, but every byte up to and including data[end - 1] is
// taken and nothing past it is read: for the last bytes of a file. A count
// byte without its value ends decoding.
int32_t Mode8DecodeTail(Mode8Decoder& decoder, const uint8_t* data, int32_t pos, int32_t end);

// Encodes one row of bytesPerLine bytes at out; returns the end of the output
// (at most 2 x bytesPerLine bytes). Runs end with the row. In the last row of
// the picture the final run is written as a count and a value whatever it is.
uint8_t* Mode8EncodeRow(Mode8Encoder& encoder, const uint8_t* source, int32_t bytesPerLine, uint8_t* out,
                       bool lastRow);

// The widest vector instructions the coder may use: 256 (as wide as the
// processor has, set by InitPcx), 128 or 0 (the plain loops); same pixels and
// bytes whichever.
void Mode8VectorBits(int bits);

}  // namespace pcx
