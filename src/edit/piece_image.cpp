// In-memory work on library images.
#include "edit/piece_image.h"

#include <algorithm>
#include <cstring>

namespace edit {

void StampImage(uint8_t* dst, const uint8_t* src) {
    const int32_t w = std::min(ImageWidth(dst), ImageWidth(src));
    const int32_t h = std::min(ImageHeight(dst), ImageHeight(src));
    const int32_t sw = ImageWidth(src);
    for (int32_t y = 0; y < h; ++y)
        std::memcpy(ImagePixel(dst, 0, y), src + kImageHeader + uint32_t(y) * uint32_t(sw), size_t(w));
}

void CropImage(uint8_t* image, int32_t w, int32_t h) {
    const int32_t oldW = ImageWidth(image);
    w = std::min(w, oldW);
    h = std::min(h, ImageHeight(image));
    uint8_t* pixels = image + kImageHeader;
    // Each row moves towards the start, never past a row not yet moved.
    for (int32_t y = 0; y < h; ++y)
        std::memmove(pixels + uint32_t(y) * uint32_t(w), pixels + uint32_t(y) * uint32_t(oldW), size_t(w));
    SetImageSize(image, w, h);
}

}  // namespace edit
