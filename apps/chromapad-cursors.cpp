// Writes the pointer shape files "Larrow.CUR" and "Rarrow.CUR" into a folder
// (default: the current one), or with --check verifies the files there: 66
// bytes each, no byte the text reader would stop at, and the arrows we draw.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "command_line.h"
#include "ui/pointer_shape.h"

namespace {

// Writes or verifies two 66-byte pointer shape files, one for each arrow direction. Write and
// Check walk the same table and build the expected bytes the same way, from ArrowShape through
// EncodeCur, so what one writes the other accepts. main picks between them by --check and returns
// their result as the exit status.
struct CursorFile {
    const char* name;
    bool pointsRight;
};
constexpr CursorFile kFiles[] = {{"Larrow.CUR", false}, {"Rarrow.CUR", true}};

int Write(const std::filesystem::path& dir) {
    for (const auto& file : kFiles) {
        uint8_t bytes[ui::kCurFileBytes];
        // EncodeCur refuses a shape with a byte that would end a text read. The return comes
        // before the file is opened, so an existing one is left untouched.
        if (!ui::EncodeCur(ui::ArrowShape(file.pointsRight), bytes)) {
            std::fprintf(stderr, "%s: shape holds a byte 10, 13 or 26\n", file.name);
            return 1;
        }
        std::ofstream out(dir / file.name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes), sizeof bytes);
        if (!out) {
            std::fprintf(stderr, "%s: cannot write\n", file.name);
            return 1;
        }
    }
    return 0;
}

int Check(const std::filesystem::path& dir) {
    int bad = 0;
    for (const auto& file : kFiles) {
        std::ifstream in(dir / file.name, std::ios::binary);
        // The extra brackets round the first iterator keep this from being parsed as a function
        // declaration. A missing file simply yields no bytes and fails the size test below.
        std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        uint8_t expected[ui::kCurFileBytes];
        ui::EncodeCur(ui::ArrowShape(file.pointsRight), expected);
        // The size is compared first, so memcmp never reads past the end of a short file.
        if (data.size() != sizeof expected || std::memcmp(data.data(), expected, sizeof expected) != 0) {
            std::fprintf(stderr, "%s: differs from the built-in arrow\n", file.name);
            // Counting instead of returning lets one run report both files.
            ++bad;
        }
    }
    return bad == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const cli::Program program{
        "chromapad-cursors", "[DIR]",
        "Writes the pointer shape files Larrow.CUR and Rarrow.CUR into DIR (default: the current\n"
        "folder), or checks the ones there.\n",
        {{"--check", "check the files in DIR against the built-in arrows instead of writing them"}},
        "Exit status: 0 done, 1 a file could not be written or differs, 2 wrong command line.\n"};
    cli::Arguments args;
    // Zero or more is a finished run's exit status; a negative value means go on.
    if (int status = cli::Parse(argc, argv, program, args); status >= 0) return status;
    if (args.operands.size() > 1) return cli::UsageError(program, "at most one folder expected");
    // Without an operand the path is ".", the current folder.
    std::filesystem::path dir = args.operands.empty() ? "." : args.operands[0];
    return args.Has("--check") ? Check(dir) : Write(dir);
}
