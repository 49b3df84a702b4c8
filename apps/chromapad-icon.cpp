// Writes Chromapad's icon (platform/icon) as PNG files for the desktop's
// hicolor theme, one a size.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "command_line.h"
#include "platform/icon/icon.h"
#include "platform/machine/screen.h"

// Draws the icon once for each size on the command line and saves it in the folder layout of an
// icon theme. The first operand is the folder and the rest are sizes. They are all checked before
// the first file is written, so a bad size at the end leaves nothing half done. The writing loop
// stops at the first failure and keeps the files already made.
int main(int argc, char** argv) {
    const cli::Program program{
        "chromapad-icon", "DIR SIZE...",
        "Draws Chromapad's icon at each SIZE (pixels, 16 to 1024) as DIR/SIZExSIZE/apps/chromapad.png,\n"
        "the layout of the desktop's hicolor icon theme.\n",
        {},
        "Exit status: 0 done, 1 a file could not be written, 2 wrong command line.\n"};
    cli::Arguments args;
    if (int status = cli::Parse(argc, argv, program, args); status >= 0) return status;
    if (args.operands.size() < 2) return cli::UsageError(program, "a folder and at least one size expected");
    std::vector<int> sizes;
    for (size_t i = 1; i < args.operands.size(); ++i) {
        const std::string& text = args.operands[i];
        const int size = std::atoi(text.c_str());
        // The digit test is needed because atoi stops at the first other character: "64px" would
        // pass as 64. An empty operand gives 0 and fails the range test.
        if (text.find_first_not_of("0123456789") != std::string::npos || size < 16 || size > 1024)
            return cli::UsageError(program, "'" + text + "' is not a size from 16 to 1024");
        sizes.push_back(size);
    }
    for (int size : sizes) {
        const std::string side = std::to_string(size);
        // For size 48 this is DIR/48x48/apps.
        const std::filesystem::path dir = std::filesystem::path(args.operands[0]) / (side + "x" + side) / "apps";
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        std::string error;
        // If the folder could not be made, ec short-circuits the test and nothing is drawn. The
        // message below then comes from ec, otherwise from error.
        if (ec || !machine::screen::WritePngRgba((dir / "chromapad.png").string(), icon::DrawRgba(size), size, size, error)) {
            std::fprintf(stderr, "chromapad-icon: %s\n", ec ? (dir.string() + ": " + ec.message()).c_str() : error.c_str());
            return 1;
        }
    }
    return 0;
}
