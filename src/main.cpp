// chromapad: the paint program in its window.
#include <csignal>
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
    // A variable set to the empty string counts as unset. Any other value is returned without a
    // check that the file exists, so a wrong path does not fall back to the two places below.
    if (const char* env = std::getenv("CHROMAPAD_UNIFONT"); env && *env) return env;
    // With an error code passed in, a data folder that is missing or cannot be examined makes the
    // test false instead of throwing, and the search goes on to the system path.
    std::error_code ec;
    if (fs::is_regular_file(dataDir / "unifont.hex", ec)) return dataDir / "unifont.hex";
    return machine::screen::kUnifontPath;
}

}  // namespace

// Everything that can be refused on the command line is settled before the window is started, so
// those errors end the run with a plain message and status.
int main(int argc, char** argv) {
    const cli::Program program{
        "chromapad", "[FILE]",
        "Starts the paint program Chromapad in its window: 320 x 200 pixels in 256 colours,\n"
        "driven by the mouse or the keyboard through its menu bar. With FILE (a PCX picture)\n"
        "it starts in that file's folder and, after the title screen, loads the picture as\n"
        "File Load does, so that File Save writes it back.\n",
        {},
        "Data files (pointer shapes, printer definitions, colour scheme, fonts) are read from the\n"
        "current folder, then from the data folder: PREFIX/share/chromapad for the program in\n"
        "PREFIX/bin. Printed output is captured in lpt1.prn in the current folder. When a signal\n"
        "ends the program, the picture is kept as chromapad-rescue.pcx in the current folder, or,\n"
        "where that folder cannot be written, in $XDG_STATE_HOME/chromapad (~/.local/state/chromapad).\n"
        "A file spec may name any folder: ..\\pics\\*.pcx, or from the root, C:\\ or /, the\n"
        "host's root (/home/me/*.pcx).\n\n"
        "Environment:\n"
        "  CHROMAPAD_DATA_DIR   another data folder\n"
        "  CHROMAPAD_UNIFONT    the unifont.hex file for the text screen\n"
        "  CHROMAPAD_FONT_DIR   the folder of the stroked fonts\n\n"
        "Exit status: the program's exit code (0 to 3); 2 also for a wrong command line; 70 when\n"
        "no display or text font is found; 128 + N when signal N ended it.\n"};
    cli::Arguments args;
    // A negative status means carry on; zero or more is the exit status itself, so 0 also ends the
    // run here.
    if (int status = cli::Parse(argc, argv, program, args); status >= 0) return status;
    if (args.operands.size() > 1) return cli::UsageError(program, "one file at most");
    machine::Settings settings;
    std::string why;
    if (!args.operands.empty() && !machine::host::OpenWithFile(settings, args.operands[0], why))
        return cli::UsageError(program, why);
    // Must come before the window options are filled in, because UnifontPath looks for the glyph
    // file in this folder.
    settings.dataDir = machine::host::DefaultDataDir(argv[0]);
    // Past a file-size limit the write fails and the save says so, instead of
    // the signal killing the program mid-save.
    std::signal(SIGXFSZ, SIG_IGN);
    sdl::WindowOptions options;
    options.unifont = UnifontPath(settings.dataDir);
    std::string error;
    int code = sdl::RunInWindow(settings, shell::ProgramMain, options, error);
    // The message and the exit code are independent: an error text is printed when there is one,
    // and the code is returned either way.
    if (!error.empty()) std::fprintf(stderr, "chromapad: %s\n", error.c_str());
    return code;
}
