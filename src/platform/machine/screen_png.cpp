// PNG output of the rendered display (screenshots, previews). Its own file so
// that a build without libpng (the web page) leaves it out.
#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/machine/screen.h"

namespace machine::screen {

namespace {

// One PNG of 8-bit samples: rows of width * channels bytes; palette (RGB
// triples) only for the indexed type.
bool WritePngRows(const std::string& path, const uint8_t* pixels, int width, int height, int type,
                  int channels, const std::vector<uint8_t>* palette, std::string& error) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    errno = 0;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        // A failed write (a full disk) gives its reason in errno.
        error = errno ? "cannot write " + path + ": " + std::strerror(errno) : "cannot encode " + path;
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, type, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (palette) {
        std::vector<png_color> colours(palette->size() / 3);
        for (size_t i = 0; i < colours.size(); ++i)
            colours[i] = png_color{(*palette)[3 * i], (*palette)[3 * i + 1], (*palette)[3 * i + 2]};
        png_set_PLTE(png, info, colours.data(), int(colours.size()));
    }
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
        png_write_row(png, const_cast<png_bytep>(pixels + size_t(y) * width * channels));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    const bool written = std::fflush(f) == 0 && !std::ferror(f);
    const int err = errno;
    bool ok = std::fclose(f) == 0 && written;
    if (!ok) error = "cannot write " + path + ": " + std::strerror(written ? errno : err);
    return ok;
}

}  // namespace

bool WritePng(const std::string& path, const std::vector<uint8_t>& rgb, int width, int height,
              std::string& error) {
    return WritePngRows(path, rgb.data(), width, height, PNG_COLOR_TYPE_RGB, 3, nullptr, error);
}

bool WritePngRgba(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height,
                  std::string& error) {
    return WritePngRows(path, rgba.data(), width, height, PNG_COLOR_TYPE_RGBA, 4, nullptr, error);
}

bool WritePngIndexed(const std::string& path, const std::vector<uint8_t>& indices, int width, int height,
                     const std::vector<uint8_t>& paletteRgb, std::string& error) {
    return WritePngRows(path, indices.data(), width, height, PNG_COLOR_TYPE_PALETTE, 1, &paletteRgb, error);
}

}  // namespace machine::screen
