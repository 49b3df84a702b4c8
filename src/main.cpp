// chromapad: the paint program in its window.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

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
    if (argc > 1) {
        std::string arg = argv[1];
        std::fprintf(arg == "--help" || arg == "-h" ? stdout : stderr,
                     "usage: chromapad\n"
                     "Starts the paint program in its window. Environment: CHROMAPAD_DATA_DIR\n"
                     "(data files), CHROMAPAD_UNIFONT (unifont.hex for the text screen).\n");
        return arg == "--help" || arg == "-h" ? 0 : 2;
    }
    machine::Settings settings;
    settings.dataDir = machine::host::DefaultDataDir(argv[0]);
    sdl::WindowOptions options;
    options.unifont = UnifontPath(settings.dataDir);
    std::string error;
    int code = sdl::RunInWindow(settings, shell::ProgramMain, options, error);
    if (!error.empty()) std::fprintf(stderr, "chromapad: %s\n", error.c_str());
    return code;
}
