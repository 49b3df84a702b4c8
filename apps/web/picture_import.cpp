// The web page's converter: chromapad-convert's PNG-to-PCX code as a module of
// its own beside the running program (it powers up a machine of its own). The
// page reads the PNG with its JavaScript library and hands over the indices
// and the palette.
#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "picture_convert.h"

namespace {

std::string gNotes, gError;
std::vector<uint8_t> gPcx;

}  // namespace

extern "C" {

// pixels: width x height indices; palette: count RGB triples. Returns 1 and
// keeps the PCX file (convert_pcx, convert_pcx_size), or 0 with convert_error.
EMSCRIPTEN_KEEPALIVE int convert_indexed(uint32_t width, uint32_t height, const uint8_t* pixels, const uint8_t* palette,
                                         int count, int transparency, const char* name) {
    namespace fs = std::filesystem;
    gNotes.clear();
    gError.clear();
    gPcx.clear();
    // Only what fits the screen is kept, as chromapad-convert's reader keeps it.
    convert::Picture image;
    image.width = width;
    image.height = height;
    image.keptWidth = std::min<uint32_t>(width, convert::kWidth);
    image.keptHeight = std::min<uint32_t>(height, convert::kHeight);
    for (uint32_t y = 0; y < image.keptHeight; ++y)
        image.pixels.insert(image.pixels.end(), pixels + size_t(y) * width, pixels + size_t(y) * width + image.keptWidth);
    image.palette.assign(palette, palette + 3 * size_t(std::clamp(count, 0, 256)));
    image.transparency = transparency != 0;
    const fs::path dir = "/convert";
    std::error_code ec;
    fs::create_directories(dir, ec);
    gError = convert::IndexedToPcx(image, name, dir, [](const std::string& line) {
        gNotes += (gNotes.empty() ? "" : "; ") + line;
    });
    if (!gError.empty()) return 0;
    std::ifstream in(dir / "OUT.PCX", std::ios::binary);
    gPcx.assign(std::istreambuf_iterator<char>(in), {});
    fs::remove(dir / "OUT.PCX", ec);
    if (gPcx.empty()) {
        gError = "the PCX file was not written";
        return 0;
    }
    return 1;
}

EMSCRIPTEN_KEEPALIVE const uint8_t* convert_pcx() { return gPcx.data(); }
EMSCRIPTEN_KEEPALIVE int convert_pcx_size() { return int(gPcx.size()); }
EMSCRIPTEN_KEEPALIVE const char* convert_notes() { return gNotes.c_str(); }
EMSCRIPTEN_KEEPALIVE const char* convert_error() { return gError.c_str(); }

}  // extern "C"

int main() { return 0; }
