// Renders a printer capture (lpt1.prn) as PNG pages: white paper, black ink,
// one picture a page at the print's own resolution (the decoder is in
// print_preview.h). It says on standard error, with the byte offset, what it
// did not understand, without stopping.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "command_line.h"
#include "platform/machine/screen.h"
#include "print_preview.h"

namespace {

// The whole capture, or why it cannot be read.
bool ReadCapture(const std::string& name, preview::Bytes& data, std::string& why) {
    // The name "-" stands for standard input, which this function did not open and so leaves open
    // on each path below.
    std::FILE* f = name == "-" ? stdin : std::fopen(name.c_str(), "rb");
    if (!f) {
        why = std::strerror(errno);
        return false;
    }
    struct stat st{};
    // On Linux, opening a folder for reading succeeds and only the read fails, so it is caught
    // here with a clear reason.
    if (fstat(fileno(f), &st) == 0 && S_ISDIR(st.st_mode)) {
        if (f != stdin) std::fclose(f);
        why = std::strerror(EISDIR);
        return false;
    }
    uint8_t buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) data.insert(data.end(), buffer, buffer + n);
    // fread returns 0 both at the end of the file and on an error; ferror tells them apart.
    const bool failed = std::ferror(f);
    // errno is turned into text before fclose, which may change it.
    if (failed) why = std::strerror(errno);
    if (f != stdin) std::fclose(f);
    return !failed;
}

int Preview(const cli::Program& program, const cli::Arguments& args) {
    const std::string capture = args.operands[0];
    // Standard input has no file name from which an output name could be made.
    if (capture == "-" && args.operands.size() < 2)
        return cli::UsageError(program, "OUT is needed when the capture comes from standard input");
    preview::Bytes data;
    std::string why;
    if (!ReadCapture(capture, data, why)) {
        std::fprintf(stderr, "chromapad-preview: cannot read %s: %s\n", capture.c_str(), why.c_str());
        return 1;
    }
    if (data.empty()) {
        std::fprintf(stderr, "chromapad-preview: %s is empty: nothing was printed to it\n", capture.c_str());
        return 1;
    }
    const std::filesystem::path path = capture;
    // Without OUT, prints/lpt1.prn gives prints/lpt1, so the pages land beside the capture as
    // prints/lpt1-1.png and so on.
    const std::string out = args.operands.size() > 1 ? args.operands[1] : (path.parent_path() / path.stem()).string();
    bool failed = false;
    // Called by the decoder with each page and its number. Returning false asks it to stop, and
    // failed carries the reason for the exit status out of the callback.
    auto keep = [&](const preview::Page& page, int number) {
        const std::string name = out + "-" + std::to_string(number) + ".png";
        std::string error;
        // Two colours of three bytes each: index 0 is white paper, index 1 black ink.
        const std::vector<uint8_t> palette = {255, 255, 255, 0, 0, 0};
        if (!machine::screen::WritePngIndexed(name, page.ink, page.width, page.height, palette, error)) {
            std::fprintf(stderr, "chromapad-preview: %s\n", error.c_str());
            failed = true;
            return false;
        }
        std::printf("%s: %d x %d dots at %d x %d dpi\n", name.c_str(), page.width, page.height, page.hdpi, page.vdpi);
        return true;
    };
    // Notes only inform: they leave failed alone, so a capture with parts that were not understood
    // still ends with status 0.
    auto note = [](size_t offset, const std::string& what) {
        std::fprintf(stderr, "chromapad-preview: offset %zu: %s\n", offset, what.c_str());
    };
    // keep refers to out and failed by reference, so those locals must outlive Run.
    preview::Decoder decoder(data, keep, note);
    decoder.Run();
    return failed ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    const cli::Program program{
        "chromapad-preview", "CAPTURE|- [OUT]",
        "Renders what a print sent (a printer port's capture file such as lpt1.prn, or standard\n"
        "input as -, then OUT is needed) as one PNG picture a page, OUT-1.png, OUT-2.png, ...\n"
        "(OUT: CAPTURE without its extension), with white paper and black ink at the print's own\n"
        "resolution. A page ends at a form feed and is a sheet of letter paper, or the size the\n"
        "PCL page size command chooses; what falls off the sheet is left out with a note.\n"
        "It reads the PCL raster commands and the 9- and 24-pin bit-image and paper-feed\n"
        "commands, and says on standard error, with its byte offset, what it did not understand.\n",
        {},
        "Exit status: 0 done (also with notes on standard error), 1 the capture could not be read,\n"
        "was empty, or a page could not be written (the run stops there), 2 wrong command line.\n"};
    // Covers parsing as well as decoding, so running out of memory on a large capture, for
    // example, ends with a message and status 1.
    try {
        cli::Arguments args;
        if (int status = cli::Parse(argc, argv, program, args); status >= 0) return status;
        // Preview reads operand 0 without a check of its own and relies on this test.
        if (args.operands.empty() || args.operands.size() > 2)
            return cli::UsageError(program, "CAPTURE [OUT] expected");
        return Preview(program, args);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "chromapad-preview: %s\n", e.what());
        return 1;
    }
}
