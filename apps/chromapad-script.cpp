// chromapad-script SCRIPT|-: runs Chromapad on the headless machine from a
// script, in the current directory. Exit status: the program's exit code, or
// 101 script error, 102 input ran out, 103 virtual-time limit, 104 output error.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "platform/backend/headless/headless.h"
#include "shell/program.h"

namespace fs = std::filesystem;

static fs::path DataDir(const char* argv0) {
    if (const char* env = std::getenv("CHROMAPAD_DATA_DIR"); env && *env) return env;
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) exe = fs::absolute(argv0, ec);
    fs::path beside = exe.parent_path().parent_path() / "data";
    if (fs::is_directory(beside, ec)) return beside;
    return CHROMAPAD_DATA_DIR;
}

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: chromapad-script SCRIPT|-\n");
        return headless::kStatusScriptError;
    }
    std::string text;
    if (std::string(argv[1]) == "-") {
        std::ostringstream all;
        all << std::cin.rdbuf();
        text = all.str();
    } else {
        std::ifstream in(argv[1], std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "chromapad-script: cannot read %s\n", argv[1]);
            return headless::kStatusScriptError;
        }
        std::ostringstream all;
        all << in.rdbuf();
        text = all.str();
    }
    std::error_code ec;
    headless::Outcome out = headless::RunScript(text, shell::ProgramMain, fs::current_path(ec), DataDir(argv[0]));
    if (out.status > 100 && !out.error.empty())
        std::fprintf(stderr, "chromapad-script: %s\n", out.error.c_str());
    return out.status;
}
