// chromapad-script SCRIPT|-: runs Chromapad on the headless machine from a
// script, in the current directory. Exit status: the program's exit code, or
// 2 wrong command line, 101 script error, 102 input ran out, 103 virtual-time limit, 104 output error,
// 128 + n when signal n (SIGTERM, SIGINT, SIGHUP) ended it.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "command_line.h"
#include "platform/backend/headless/headless.h"
#include "platform/machine/host.h"
#include "shell/program.h"

namespace fs = std::filesystem;

// SIGTERM, SIGINT, SIGHUP: the program stops at its next poll, the trace and
// pending outputs are written, and the player exits with 128 + the signal. A
// second signal leaves at once.
static volatile sig_atomic_t gSignalled = 0;

static void OnSignal(int number) {
    if (gSignalled) _exit(128 + number);
    gSignalled = 1;
    headless::StopOnSignal(number);
}

int main(int argc, char** argv) {
    const cli::Program program{
        "chromapad-script", "SCRIPT|- [FILE]",
        "Runs Chromapad without a window, on a virtual clock, from a script (a file, or - for\n"
        "standard input), in the current folder, where its outputs land. With FILE the program\n"
        "starts in that file's folder and loads it after start-up, as chromapad FILE does.\n",
        {},
        "Data files are read from the current folder, then from the data folder:\n"
        "PREFIX/share/chromapad for the program in PREFIX/bin, or CHROMAPAD_DATA_DIR.\n\n"
        "Exit status: the program's exit code; 2 for a wrong command line; 101 for an error in\n"
        "the script, 102 when its input ran out, 103 at the virtual-time limit, 104 when an\n"
        "output cannot be written; 128 + N when signal N (SIGTERM, SIGINT, SIGHUP) ended it.\n"};
    cli::Arguments args;
    if (int status = cli::Parse(argc, argv, program, args); status >= 0) return status;
    if (args.operands.empty() || args.operands.size() > 2)
        return cli::UsageError(program, "one script expected, and one file at most");
    std::string file;
    if (args.operands.size() == 2) {
        machine::Settings check;
        std::string why;
        if (!machine::host::OpenWithFile(check, args.operands[1], why)) return cli::UsageError(program, why);
        file = args.operands[1];
    }
    const std::string scriptName = args.operands[0];
    std::string text;
    if (scriptName == "-") {
        std::ostringstream all;
        all << std::cin.rdbuf();
        text = all.str();
    } else {
        std::ifstream in(scriptName, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "chromapad-script: cannot read %s\n", scriptName.c_str());
            return headless::kStatusScriptError;
        }
        std::ostringstream all;
        all << in.rdbuf();
        text = all.str();
    }
    machine::host::HandleEndSignals(OnSignal);
    // Past a file-size limit the write fails and the save says so, instead of
    // the signal killing the program mid-save.
    signal(SIGXFSZ, SIG_IGN);
    std::error_code ec;
    headless::Outcome out = headless::RunScript(text, shell::ProgramMain, fs::current_path(ec),
                                                   machine::host::DefaultDataDir(argv[0]), file);
    if (out.status > 100 && !out.error.empty())
        std::fprintf(stderr, "chromapad-script: %s\n", out.error.c_str());
    return out.status;
}
