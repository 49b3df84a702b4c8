// chromapad-convert's PNG reader, apart so that its fuzz target runs the same
// code. An indexed or grey picture is read row by row and only the part that
// fits the 320 x 200 screen is kept, so whatever size a file declares (a
// million pixels square, a stream cut short) the reader holds one row and the
// kept screen: a few megabytes at most.
#pragma once

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace pngread {

constexpr uint32_t kKeptWidth = 320, kKeptHeight = 200;
// The widest and tallest picture taken (libpng's own default, set here so it
// cannot change under us): a row of it is a megabyte.
constexpr uint32_t kLargestSide = 1000000;
// No chunk (palette, text, colour profile) may need more than this.
constexpr png_alloc_size_t kLargestChunk = 1 << 20;

struct Indexed {
    uint32_t width = 0, height = 0;          // as the file declares
    uint32_t keptWidth = 0, keptHeight = 0;  // at most 320 x 200
    std::vector<uint8_t> pixels;             // keptWidth x keptHeight indices
    std::vector<png_color> palette;          // up to 256 entries
    bool transparency = false;
};

enum class Outcome { kRead, kNotReadable, kNotIndexed };

namespace detail {

struct Reader {
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::string message;  // libpng's reason when it gives up
    ~Reader() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

[[noreturn]] inline void OnError(png_structp png, png_const_charp message) {
    static_cast<Reader*>(png_get_error_ptr(png))->message = message;
    png_longjmp(png, 1);
}

// Warnings (an odd colour profile, say) change nothing that is kept.
inline void OnWarning(png_structp, png_const_charp) {}

// The palette, or a grey ramp for grey levels; false for other colour types.
inline bool TakePalette(Reader& r, Indexed& image) {
    const int type = png_get_color_type(r.png, r.info);
    const int depth = png_get_bit_depth(r.png, r.info);
    if (type == PNG_COLOR_TYPE_PALETTE) {
        png_colorp colours = nullptr;
        int count = 0;
        png_get_PLTE(r.png, r.info, &colours, &count);
        image.palette.assign(colours, colours + count);
    } else if (type == PNG_COLOR_TYPE_GRAY && depth <= 8) {
        const int levels = 1 << depth;
        for (int i = 0; i < levels; ++i) {
            const uint8_t v = uint8_t(i * 255 / (levels - 1));
            image.palette.push_back(png_color{v, v, v});
        }
    } else {
        return false;
    }
    image.transparency = png_get_valid(r.png, r.info, PNG_INFO_tRNS) != 0;
    return true;
}

// Rows of an interlaced picture come as seven smaller pictures; each pixel
// that lands on the kept screen is put in its place. The last pass's rows
// below the kept ones need not be read.
inline bool ReadPasses(Reader& r, Indexed& image, uint8_t* row) {
    for (int pass = 0; pass < PNG_INTERLACE_ADAM7_PASSES; ++pass) {
        const uint32_t rows = PNG_PASS_ROWS(image.height, pass);
        const uint32_t cols = PNG_PASS_COLS(image.width, pass);
        if (rows == 0 || cols == 0) continue;  // libpng skips empty passes too
        for (uint32_t pr = 0; pr < rows; ++pr) {
            const uint32_t y = PNG_ROW_FROM_PASS_ROW(pr, pass);
            if (y >= image.keptHeight && pass == PNG_INTERLACE_ADAM7_PASSES - 1) return false;
            png_read_row(r.png, row, nullptr);
            if (y >= image.keptHeight) continue;
            uint8_t* out = image.pixels.data() + size_t(y) * image.keptWidth;
            for (uint32_t c = 0; c < cols; ++c) {
                const uint32_t x = PNG_COL_FROM_PASS_COL(c, pass);
                if (x >= image.keptWidth) break;
                out[x] = row[c];
            }
        }
    }
    return true;
}

// libpng leaves by longjmp: only trivially destroyed locals here, and what
// must be freed lives in the caller's frame.
inline Outcome ReadRows(Reader& r, FILE* f, Indexed& image, std::vector<uint8_t>& row) {
    if (setjmp(png_jmpbuf(r.png))) return Outcome::kNotReadable;
    png_set_user_limits(r.png, kLargestSide, kLargestSide);
    png_set_chunk_malloc_max(r.png, kLargestChunk);
    png_init_io(r.png, f);
    png_read_info(r.png, r.info);
    image.width = png_get_image_width(r.png, r.info);
    image.height = png_get_image_height(r.png, r.info);
    if (!TakePalette(r, image)) return Outcome::kNotIndexed;
    if (png_get_bit_depth(r.png, r.info) < 8) png_set_packing(r.png);
    const bool interlaced = png_get_interlace_type(r.png, r.info) == PNG_INTERLACE_ADAM7;
    png_read_update_info(r.png, r.info);
    row.assign(png_get_rowbytes(r.png, r.info), 0);  // one byte a pixel: the width
    image.keptWidth = std::min(image.width, kKeptWidth);
    image.keptHeight = std::min(image.height, kKeptHeight);
    image.pixels.assign(size_t(image.keptWidth) * image.keptHeight, 0);
    bool whole = true;
    if (interlaced) {
        whole = ReadPasses(r, image, row.data());
    } else {
        for (uint32_t y = 0; y < image.keptHeight; ++y) {
            png_read_row(r.png, row.data(), nullptr);
            std::memcpy(image.pixels.data() + size_t(y) * image.keptWidth, row.data(), image.keptWidth);
        }
        whole = image.keptHeight == image.height;
    }
    // Rows below the screen are not read, so neither is what follows them.
    if (whole) png_read_end(r.png, nullptr);
    return Outcome::kRead;
}

}  // namespace detail

// Reads an indexed (or grey, 8 bits or fewer) PNG from f. On kNotReadable,
// reason holds libpng's words.
inline Outcome ReadIndexedPng(FILE* f, Indexed& image, std::string& reason) {
    detail::Reader r;
    r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &r, detail::OnError, detail::OnWarning);
    if (r.png) r.info = png_create_info_struct(r.png);
    if (!r.info) {
        reason = "out of memory";
        return Outcome::kNotReadable;
    }
    std::vector<uint8_t> row;
    const Outcome outcome = detail::ReadRows(r, f, image, row);
    reason = r.message;
    return outcome;
}

}  // namespace pngread
