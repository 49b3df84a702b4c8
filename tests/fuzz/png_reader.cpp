// libFuzzer target: any bytes as a PNG for chromapad-convert's reader. What
// it keeps is at most the screen, its sizes agree with each other, and the
// palette holds no more than 256 colours.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "../../apps/png_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    FILE* f = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (!f) std::abort();
    pngread::Indexed image;
    std::string reason;
    const pngread::Outcome outcome = pngread::ReadIndexedPng(f, image, reason);
    std::fclose(f);
    if (outcome != pngread::Outcome::kRead) return 0;
    if (image.keptWidth > pngread::kKeptWidth || image.keptHeight > pngread::kKeptHeight) std::abort();
    if (image.keptWidth != std::min(image.width, pngread::kKeptWidth) ||
        image.keptHeight != std::min(image.height, pngread::kKeptHeight))
        std::abort();
    if (image.pixels.size() != size_t(image.keptWidth) * image.keptHeight) std::abort();
    if (image.palette.size() > 256) std::abort();
    return 0;
}
