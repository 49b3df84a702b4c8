// libFuzzer target: any bytes as PRINTER.DAT, the record number from the
// first two. Loading reads only the 444 bytes of the record, and a record it
// accepts runs every sequence without reading past them.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/machine/host.h"
#include "platform/machine/machine.h"
#include "platform/machine/wrap16.h"
#include "print/printer_library_internal.h"

namespace {

std::filesystem::path Scratch() {
    static std::filesystem::path dir = [] {
        std::filesystem::path d =
            std::filesystem::temp_directory_path() / ("printer-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        machine::Settings settings;
        settings.currentDir = d;
        settings.dataDir = d / "no-data";
        machine::host::Reset(settings);
        return d;
    }();
    return dir;
}

uint16_t Pixel(int16_t x, int16_t y) { return uint16_t((x * 7 + y * 13) & 0xFF); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::filesystem::path dir = Scratch();
    const int16_t record = size >= 2 ? machine::Wrap16(data[0] % 5) : 1;
    FILE* f = std::fopen((dir / "PRINTER.DAT").c_str(), "wb");
    if (!f) std::abort();
    if (size > 2) std::fwrite(data + 2, 1, size - 2, f);
    std::fclose(f);

    print::PrnInit(Pixel, nullptr, nullptr, "PRINTER.DAT");
    print::PrnOpen("NUL", record);
    if (print::Prn.printerOpen && !print::Prn.recordLoaded) std::abort();
    if (!print::Prn.printerOpen) return 0;
    for (int n = 0; n < print::kSequenceCount; ++n) {
        print::PrnClearError();
        print::RunSequence(n);
        if (print::Prn.running != 0) std::abort();
    }
    print::PrnClose(true);
    return 0;
}
