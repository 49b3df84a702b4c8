// chromapad-convert IN OUT: PCX to PNG and PNG to PCX through Chromapad's own
// codec, on an emulated 320 x 200 screen in 256 colours. The direction comes
// from the input's first bytes and the output's extension.
#include <png.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "command_line.h"
#include "picture_convert.h"
#include "png_reader.h"
#include "pcx/pcx_codec.h"
#include "platform/machine/host.h"
#include "platform/machine/machine.h"
#include "platform/machine/wrap16.h"

namespace fs = std::filesystem;

using convert::StartScreen;
using convert::StatusText;
using pngread::Indexed;

namespace {

using convert::kHeight;
using convert::kWidth;

// Converts one picture between PCX and PNG and returns the exit status. Convert checks the
// operands, the input's signature and the output's extension, makes a scratch directory, then
// hands over to PcxToPng or PngToPcx. PcxToPng shows a copy of the input on the emulated screen
// and reads pixels and colours back from video memory and the DAC, while PngToPcx passes decoded
// pixels to the converter and copies its result out. The codec sees fixed names inside the scratch
// directory, so the user's paths stay outside it. Failures come back as text or a status and end
// in Fail.
const char* gProgram = "chromapad-convert";

void Note(const std::string& message) { std::fprintf(stderr, "%s: %s\n", gProgram, message.c_str()); }

// Returns 1 so that a caller can report and leave in one statement, return Fail(...).
int Fail(const std::string& message) {
    Note(message);
    return 1;
}

std::string Lower(std::string s) {
    // The cast to uint8_t matters: tolower is undefined for negative values, which a plain char
    // above 127 can be.
    for (char& c : s) c = char(std::tolower(uint8_t(c)));
    return s;
}

// A scratch directory that is the emulated PC's current directory.
struct Scratch {
    fs::path dir;
    ~Scratch() {
        std::error_code ec;
        // An empty dir means MakeScratch did not succeed, so there is nothing to remove. The
        // error_code overload keeps the destructor from throwing over a failed removal.
        if (!dir.empty()) fs::remove_all(dir, ec);
    }
};

bool MakeScratch(Scratch& scratch) {
    std::string pattern = (fs::temp_directory_path() / "chromapad-convert-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so it needs a writable, zero-terminated copy
    // of the pattern.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) return false;
    // Set only once the directory exists, which hands its removal to the Scratch destructor.
    scratch.dir = buf.data();
    return true;
}

// ------------------------------------------------------------ PNG


bool ReadPng(const fs::path& path, Indexed& image, std::string& error) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        error = "cannot open " + path.string() + ": " + std::strerror(errno);
        return false;
    }
    std::string reason;
    // The outcome separates a PNG of the wrong kind from an unreadable one, and each gets its own
    // message. reason may stay empty, and then the brackets are left out.
    const pngread::Outcome outcome = pngread::ReadIndexedPng(f, image, reason);
    std::fclose(f);
    if (outcome == pngread::Outcome::kNotIndexed)
        error = path.string() + " is not an indexed picture (256 colours or fewer with a palette)";
    else if (outcome == pngread::Outcome::kNotReadable)
        error = path.string() + " is not a readable PNG file" + (reason.empty() ? "" : " (" + reason + ")");
    return outcome == pngread::Outcome::kRead;
}

bool WritePng(const fs::path& path, const Indexed& image, std::string& error) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        error = "cannot create " + path.string() + ": " + std::strerror(errno);
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    // Either creation can fail. One test of info covers both, because info stays null when png is
    // null.
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        std::fclose(f);
        error = "out of memory";
        return false;
    }
    // Built before setjmp, so a jump back from libpng does not skip the vector's destructor.
    std::vector<png_bytep> rows(image.keptHeight);
    // With no error handler given above, libpng reports a failure in the calls below by jumping
    // back here, where setjmp then returns nonzero. Both the structs and the file must be released
    // on this path.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        error = "cannot write " + path.string();
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, image.keptWidth, image.keptHeight, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // The header promises 8-bit palette indexes, so the palette has to be set before
    // png_write_info writes it out.
    png_set_PLTE(png, info, image.palette.data(), int(image.palette.size()));
    png_write_info(png, info);
    for (uint32_t y = 0; y < image.keptHeight; ++y)
        rows[y] = const_cast<png_bytep>(image.pixels.data() + size_t(y) * image.keptWidth);
    png_write_image(png, rows.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    // Buffered bytes may reach the disk only at fclose, so a full disk can first show up here.
    if (std::fclose(f) != 0) {
        error = "cannot write " + path.string() + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

// ------------------------------------------------------------ directions

int PcxToPng(const fs::path& in, const fs::path& out, const fs::path& dir) {
    std::ifstream file(in, std::ios::binary);
    uint8_t headerBytes[pcx::kPcxHeaderBytes];
    file.read(reinterpret_cast<char*>(headerBytes), sizeof headerBytes);
    const pcx::PcxHeader h = pcx::DecodePcxHeader(headerBytes);
    if (file.gcount() != std::streamsize(sizeof headerBytes) || h.manufacturer != 0x0A)
        return Fail(in.string() + ": not a PCX file");
    if (h.bitsPerPixel != 8 || h.planes != 1)
        return Fail(in.string() + ": only 256-colour PCX files (8 bits, 1 plane) are supported, this one has " +
                    std::to_string(h.bitsPerPixel) + " bits and " + std::to_string(h.planes) + " planes");
    // The header's corners are inclusive, hence the + 1: xMin 0 and xMax 319 give a width of 320.
    // Working in int32_t lets reversed corners come out as zero or negative, which the next test
    // rejects.
    const int32_t width = int32_t(h.xMax) - h.xMin + 1, height = int32_t(h.yMax) - h.yMin + 1;
    if (width <= 0 || height <= 0 || h.bytesPerLine == 0)
        return Fail(in.string() + ": the header describes no pixels");
    std::error_code ec;
    // The copy gives the codec a short fixed name, whatever the input is called.
    fs::copy_file(in, dir / "IN.PCX", ec);
    if (ec) return Fail("cannot copy " + in.string() + ": " + ec.message());

    StartScreen(dir);
    pcx::PackedPalette palette{};
    // A nonzero status is a failure, which StatusText turns into words; zero falls through to the
    // next step.
    if (int16_t s = pcx::PcxReadPalette(pcx::kPcxVga256, "IN.PCX", palette))
        return Fail(in.string() + ": " + StatusText(s));
    // The palette goes in as well as the pixels because the colours are later read back from the
    // DAC, not from the file.
    if (int16_t s = pcx::PcxSetPalette(palette)) return Fail(in.string() + ": " + StatusText(s));
    if (int16_t s = pcx::PcxDisplayFile("IN.PCX", 0, 0, 0)) return Fail(in.string() + ": " + StatusText(s));

    Indexed image;
    // Only what fits on the screen can be read back. A 400 x 100 picture becomes 320 x 100, and
    // the note below tells the user.
    image.width = image.keptWidth = uint32_t(std::min(width, kWidth));
    image.height = image.keptHeight = uint32_t(std::min(height, kHeight));
    if (int32_t(image.width) < width || int32_t(image.height) < height)
        Note(in.string() + " is " + std::to_string(width) + " x " + std::to_string(height) + "; cut to " +
             std::to_string(image.width) + " x " + std::to_string(image.height) + " at the screen's edges");
    const uint8_t* video = machine::host::VideoMemory();
    // Rows lie kWidth bytes apart in video memory however narrow the picture is, so row 2 of a
    // 100-pixel-wide picture starts at byte 640 and only 100 bytes are taken.
    for (uint32_t y = 0; y < image.height; ++y)
        image.pixels.insert(image.pixels.end(), video + y * kWidth, video + y * kWidth + image.width);
    // PNG to PCX gives the same DAC values back.
    const uint8_t* dac = machine::host::Dac();
    // The DAC holds three bytes a colour, red first: colour 2 is bytes 6 to 8.
    for (int i = 0; i < 256; ++i)
        image.palette.push_back(png_color{machine::screen::Widen(dac[3 * i]), machine::screen::Widen(dac[3 * i + 1]),
                                          machine::screen::Widen(dac[3 * i + 2])});
    std::string error;
    if (!WritePng(out, image, error)) return Fail(error);
    return 0;
}

int PngToPcx(const fs::path& in, const fs::path& out, const fs::path& dir) {
    Indexed image;
    std::string error;
    if (!ReadPng(in, image, error)) return Fail(error);
    // The pixels are moved, not copied, so image.pixels must not be used after this. The palette
    // starts empty and is flattened below into red, green, blue bytes.
    convert::Picture picture{image.width, image.height, image.keptWidth, image.keptHeight, std::move(image.pixels),
                             {}, image.transparency};
    for (const png_color& c : image.palette) picture.palette.insert(picture.palette.end(), {c.red, c.green, c.blue});
    // An empty string means success. Note is passed along so that remarks which do not stop the
    // conversion can reach the user.
    error = convert::IndexedToPcx(picture, in.string(), dir, Note);
    if (!error.empty()) return Fail(error);
    std::error_code ec;
    // An existing output file is replaced, but only after the conversion has succeeded.
    fs::copy_file(dir / "OUT.PCX", out, fs::copy_options::overwrite_existing, ec);
    if (ec) return Fail("cannot write " + out.string() + ": " + ec.message());
    return 0;
}

int Convert(int argc, char** argv) {
    const cli::Program program{
        gProgram, "IN OUT",
        "Converts a PCX picture to PNG or a PNG picture to PCX (OUT ends in .png or .pcx) through\n"
        "Chromapad's own codec; pictures are 256-colour indexed, at most 320 x 200 (larger ones\n"
        "are cut).\n",
        {},
        "Exit status: 0 converted, 1 failed (the reason on standard error), 2 wrong command line.\n"};
    cli::Arguments args;
    // A status of 0 or more means the run ends here with that exit code; a negative one means
    // carry on.
    if (int status = cli::Parse(argc, argv, program, args); status >= 0) return status;
    if (args.operands.size() != 2) return cli::UsageError(program, "an input and an output file expected");
    const fs::path in = args.operands[0], out = args.operands[1];
    std::error_code ec;
    // Tested before the regular-file check so that a folder gets its own message instead of "no
    // such file".
    if (fs::is_directory(in, ec)) return Fail(in.string() + ": is a folder, not a picture file");
    if (!fs::is_regular_file(in, ec)) return Fail(in.string() + ": no such file");
    // Zeroed so that a file shorter than 8 bytes is compared against known values. The PNG
    // signature ends in a nonzero byte, so such a file cannot pass for a PNG.
    unsigned char magic[8] = {};
    {
        std::ifstream f(in, std::ios::binary);
        f.read(reinterpret_cast<char*>(magic), sizeof magic);
        if (f.gcount() == 0) return Fail(in.string() + ": the file is empty");
    }
    const bool inPng = png_sig_cmp(magic, 0, 8) == 0;
    // A PNG begins with 0x89, so inPng and inPcx cannot both be true.
    const bool inPcx = magic[0] == 0x0A;
    const std::string ext = Lower(out.extension().string());
    if (ext != ".png" && ext != ".pcx") return Fail(out.string() + ": the output name must end in .png or .pcx");
    if (!inPng && !inPcx) return Fail(in.string() + ": neither a PCX nor a PNG file");
    // Same-format requests stop here too: a PNG input with a .png output fails this test. Past the
    // next line exactly one direction is left, so inPcx alone can choose it.
    if (ext == ".png" && !inPcx) return Fail(in.string() + ": PNG output needs a PCX input");
    if (ext == ".pcx" && !inPng) return Fail(in.string() + ": PCX output needs a PNG input");

    // Lives until Convert returns, so the directory is removed after either direction has
    // finished, whether it worked or not.
    Scratch scratch;
    if (!MakeScratch(scratch)) return Fail(std::string("cannot make a scratch directory: ") + std::strerror(errno));
    return inPcx ? PcxToPng(in, out, scratch.dir) : PngToPcx(in, out, scratch.dir);
}
}  // namespace

int main(int argc, char** argv) {
    // Whatever escapes (memory, say) ends the run with a reason, not an abort.
    try {
        // Because exceptions are caught here, the stack unwinds and the scratch directory is still
        // removed.
        return Convert(argc, argv);
    } catch (const std::exception& e) {
        return Fail(e.what());
    } catch (...) {
        return Fail("stopped by an unknown failure");
    }
}
