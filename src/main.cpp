// chromapad: the paint program in its window.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "command_line.h"
#include "platform/backend/sdl/window.h"
#include "platform/machine/host.h"
#include "platform/machine/screen.h"
#include "shell/program.h"

namespace {

namespace fs = std::filesystem;

// The text screen's glyphs: CHROMAPAD_UNIFONT, a copy in the data folder, or
// the system's unifont package.
fs::path UnifontPath(const fs::path& dataDir) {
    if (const char* env = std::getenv("CHROMAPAD_UNIFONT"); env && *env) return env;
    std::error_code ec;
    if (fs::is_regular_file(dataDir / "unifont.hex", ec)) return dataDir / "unifont.hex";
    return machine::screen::kUnifontPath;
}

}  // namespace

int main(int argc, char** argv) {
    const cli::Program program{
        "chromapad", "",
        "Starts the paint program Chromapad in its window: 320 x 200 pixels in 256 colours,\n"
        "driven by the mouse or the keyboard through its menu bar.\n",
        {},
        "Data files (pointer shapes, printer definitions, colour scheme, fonts) are read from the\n"
        "current folder, then from the data folder: PREFIX/share/chromapad for the program in\n"
        "PREFIX/bin.\n\n"
        "Environment:\n"
        "  CHROMAPAD_DATA_DIR   another data folder\n"
        "  CHROMAPAD_UNIFONT    the unifont.hex file for the text screen\n"
        "  CHROMAPAD_FONT_DIR   the folder of the stroked fonts\n\n"
        "Exit status: the program's exit code (0 to 3); 2 also for a wrong command line; 70 when\n"
        "no display or text font is found; 128 + N when signal N ended it.\n"};
    cli::Arguments args;
    if (int status = cli::Parse(argc, argv, program, args); status >= 0) return status;
    if (!args.operands.empty()) return cli::UsageError(program, "no operands expected");
    machine::Settings settings;
    settings.dataDir = machine::host::DefaultDataDir(argv[0]);
    sdl::WindowOptions options;
    options.unifont = UnifontPath(settings.dataDir);
    std::string error;
    int code = sdl::RunInWindow(settings, shell::ProgramMain, options, error);
    if (!error.empty()) std::fprintf(stderr, "chromapad: %s\n", error.c_str());
    return code;
}
