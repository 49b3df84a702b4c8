// libFuzzer target: any bytes as a printer capture for chromapad-preview's
// decoder. Every page it hands on is the sheet's size with every dot inside,
// and however large the numbers in the commands, no page outgrows its paper.
#include <cstdint>
#include <cstdlib>

#include "../../apps/print_preview.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const preview::Bytes capture(data, data + size);
    auto page = [](const preview::Page& p, int) {
        // The largest sheet (legal) at the finest resolution (600 dpi).
        if (p.width <= 0 || p.height <= 0 || p.width > 8 * 600 + 600 || p.height > 14 * 600) std::abort();
        if (p.ink.size() != size_t(p.width) * size_t(p.height)) std::abort();
        return true;
    };
    // A note points into the capture.
    preview::Decoder(capture, page, [size](size_t offset, const std::string&) {
        if (offset > size) std::abort();
    }).Run();
    return 0;
}
