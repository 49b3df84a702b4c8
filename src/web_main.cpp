// chromapad in a web page: the paint program on the page's canvas. The page
// (page.js) has mounted the folder kept in the browser's storage at /folder
// and the data files at /data before this runs.
#include <emscripten.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pcx/pcx_codec.h"
#include "platform/backend/web/page.h"
#include "platform/machine/host.h"
#include "print_preview.h"
#include "shell/program.h"

namespace {

std::string gVerdict;

// Why a file brought into the folder cannot be Loaded as a picture, "" when it can.
std::string PcxVerdict(const uint8_t* bytes, int32_t size) {
    if (size < pcx::kPcxHeaderBytes + pcx::kPcxTrailerSize) return "too short for a PCX picture";
    const pcx::PcxHeader h = pcx::DecodePcxHeader(bytes);
    if (h.manufacturer != 0x0A) return "not a PCX picture";
    if (h.version != 5) return "not a version 5 PCX file, so it has no 256-colour palette";
    if (h.encoding != 1) return "not run-length encoded as PCX pictures are";
    if (h.bitsPerPixel != 8 || h.planes != 1)
        return "only 256-colour PCX pictures (8 bits, 1 plane) can be opened, this one has " +
               std::to_string(h.bitsPerPixel) + " bits and " + std::to_string(h.planes) + " planes";
    const int32_t width = int32_t(h.xMax) - h.xMin + 1, height = int32_t(h.yMax) - h.yMin + 1;
    if (width <= 0 || height <= 0) return "the header describes no pixels";
    if (h.bytesPerLine < width) return "the header's line length is shorter than its width";
    if (width > 320 || height > 200)
        return "the picture is " + std::to_string(width) + " x " + std::to_string(height) +
               ", larger than the 320 x 200 screen";
    if (bytes[size - pcx::kPcxTrailerSize] != 0x0C) return "no 256-colour palette at the end of the file";
    return {};
}

}  // namespace

// The page asks before it puts a PCX file into the folder.
extern "C" EMSCRIPTEN_KEEPALIVE const char* chromapad_check_pcx(const uint8_t* bytes, int32_t size) {
    gVerdict = PcxVerdict(bytes, size);
    return gVerdict.c_str();
}

namespace {

// The pages of the last printer capture shown, as chromapad-preview draws them.
constexpr int kPreviewPages = 8;
std::vector<preview::Page> gPages;
std::string gPreviewNotes;

}  // namespace

// Decodes a capture (lpt1.prn and the like) into pages; returns how many.
extern "C" EMSCRIPTEN_KEEPALIVE int chromapad_preview(const char* path) {
    gPages.clear();
    gPreviewNotes.clear();
    std::ifstream in(path, std::ios::binary);
    const preview::Bytes data{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    preview::Decoder decoder(
        data,
        [](const preview::Page& page, int) {
            if (int(gPages.size()) == kPreviewPages) {
                gPreviewNotes += "only the first " + std::to_string(kPreviewPages) + " pages are shown; ";
                return false;
            }
            gPages.push_back(page);
            return true;
        },
        [](size_t offset, const std::string& what) {
            gPreviewNotes += "at byte " + std::to_string(offset) + ": " + what + "; ";
        });
    decoder.Run();
    return int(gPages.size());
}

extern "C" EMSCRIPTEN_KEEPALIVE int chromapad_preview_width(int i) { return gPages.at(size_t(i)).width; }
extern "C" EMSCRIPTEN_KEEPALIVE int chromapad_preview_height(int i) { return gPages.at(size_t(i)).height; }
// width x height bytes, 1 where the page is inked.
extern "C" EMSCRIPTEN_KEEPALIVE const uint8_t* chromapad_preview_ink(int i) { return gPages.at(size_t(i)).ink.data(); }
extern "C" EMSCRIPTEN_KEEPALIVE const char* chromapad_preview_notes() { return gPreviewNotes.c_str(); }

int main() {
    setenv("CHROMAPAD_FONT_DIR", "/data", 1);
    machine::Settings settings;
    settings.dataDir = "/data";
    settings.currentDir = "/folder";
    web::PageOptions options;
    options.unifont = "/data/unifont.hex";
    std::string error;
    const int code = web::RunInPage(settings, shell::ProgramMain, options, error);
    if (!error.empty()) std::fprintf(stderr, "chromapad: %s\n", error.c_str());
    return code;
}
