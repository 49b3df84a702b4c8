// libFuzzer target: the macro language. The input is a record (its check
// byte mended so that it loads) and the counters the macros read; every
// sequence runs, then a small area prints through the record's pass. Output
// goes to NUL; nothing may read outside the record or run for ever.
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/machine/host.h"
#include "platform/machine/machine.h"
#include "platform/machine/wrap16.h"
#include "print/printer_library_internal.h"
#include "print/raster_passes.h"

namespace {

void Machine() {
    static bool ready = [] {
        std::filesystem::path d =
            std::filesystem::temp_directory_path() / ("sequence-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        machine::Settings settings;
        settings.currentDir = d;
        machine::host::Reset(settings);
        return true;
    }();
    (void)ready;
}

uint16_t Pixel(int16_t x, int16_t y) { return uint16_t((x * 5 + y * 3) & 0x1F); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Machine();
    uint8_t record[print::kRecordBytes] = {};
    std::memcpy(record, data, std::min<size_t>(size, sizeof record));
    record[print::kCheck] = print::NameCheck(record);
    const uint8_t* extra = size > sizeof record ? data + sizeof record : nullptr;
    const size_t extraSize = extra ? size - sizeof record : 0;
    auto at = [&](size_t i) { return i < extraSize ? extra[i] : uint8_t(0); };

    print::PrnInit(Pixel, &print::ShadeTableB[0][0], &print::ShadeTableA[0][0], "X");
    if (!print::AcceptRecord(record)) return 0;
    machine::DosHandle h = 0;
    if (machine::DosCreate("NUL", h) != 0) std::abort();
    print::Prn.handle = h;
    print::Prn.printerOpen = true;
    print::Prn.S = int32_t(at(0) | at(1) << 8);
    print::Prn.I = int32_t(at(2) | at(3) << 8);
    print::Prn.W = int32_t(at(4) | at(5) << 8);
    for (int n = 0; n < print::kSequenceCount; ++n) {
        print::PrnClearError();
        print::RunSequence(n);
        if (print::Prn.running != 0) std::abort();
    }
    // A small area, so that every pass and its trimming run on each input.
    print::PrnClearError();
    print::PrnSetScale(100 + at(6) * 20, 100 + at(7) * 20);
    print::PrnSetShading(machine::Wrap16(at(8) % 5));
    print::PrnPrintArea(machine::Wrap16(at(9) % 40), machine::Wrap16(at(10) % 30), machine::Wrap16(at(9) % 40 + 1 + at(11) % 40),
                        machine::Wrap16(at(10) % 30 + 1 + at(12) % 20));
    print::PrnClose(at(13) & 1);
    return 0;
}
