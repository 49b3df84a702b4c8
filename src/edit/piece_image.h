// The graphics library's images worked on in memory, so that a piece which
// hangs past the canvas edge keeps every pixel: a 4-byte header (width and
// height, little end first), then the pixels row by row.
#pragma once

#include <cstdint>

namespace edit {

constexpr uint32_t kImageHeader = 4;
constexpr uint32_t kMaxBlock = 64000;  // no heap block of the editing commands is larger

// Bytes of an image of w by h pixels (64-bit: factors may be huge).
inline uint64_t ImageBytes(uint64_t w, uint64_t h) { return kImageHeader + w * h; }

inline int32_t ImageWidth(const uint8_t* image) { return image[0] | image[1] << 8; }
inline int32_t ImageHeight(const uint8_t* image) { return image[2] | image[3] << 8; }
inline void SetImageSize(uint8_t* image, int32_t w, int32_t h) {
    image[0] = uint8_t(w);
    image[1] = uint8_t(w >> 8);
    image[2] = uint8_t(h);
    image[3] = uint8_t(h >> 8);
}
// Pixel (x, y) of the image; the caller keeps within its extent.
inline uint8_t* ImagePixel(uint8_t* image, int32_t x, int32_t y) {
    return image + kImageHeader + uint32_t(y) * uint32_t(ImageWidth(image)) + uint32_t(x);
}

// Copies src into dst with src's top-left corner at (0, 0) of dst, cut to dst.
void StampImage(uint8_t* dst, const uint8_t* src);
// Keeps the top-left w by h pixels of image, compacted in place.
void CropImage(uint8_t* image, int32_t w, int32_t h);

}  // namespace edit
