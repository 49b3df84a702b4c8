// The command line every Chromapad program shares: --help, --version and a
// wrong flag are answered before the program starts anything (no window, no
// machine, no file touched).
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "chromapad_version.h"

namespace cli {

struct Option {
    std::string name;  // "--check"
    std::string help;  // one line
};

struct Program {
    std::string name;           // "chromapad-script"
    std::string operands;       // "SCRIPT|-", or empty
    std::string summary;        // what it does, lines ending in \n
    std::vector<Option> options;  // besides --help and --version
    std::string more;           // after the options: environment, files, exit status
};

struct Arguments {
    std::vector<std::string> operands;
    std::vector<std::string> flags;  // the program's own options that were given
    bool Has(const std::string& flag) const {
        for (const auto& f : flags)
            if (f == flag) return true;
        return false;
    }
};

constexpr int kUsageStatus = 2;

inline std::string VersionLine() {
    return std::string("chromapad ") + CHROMAPAD_VERSION + " (commit " + CHROMAPAD_COMMIT + ")";
}

inline void PrintUsage(const Program& p, std::FILE* to) {
    std::fprintf(to, "Usage: %s [OPTION]...%s%s\n%s\nOptions:\n", p.name.c_str(), p.operands.empty() ? "" : " ",
                 p.operands.c_str(), p.summary.c_str());
    for (const auto& o : p.options) std::fprintf(to, "  %-15s %s\n", o.name.c_str(), o.help.c_str());
    std::fprintf(to, "  %-15s %s\n  %-15s %s\n", "-h, --help", "show this help and exit", "-V, --version",
                 "show the version and the commit it was built from, and exit");
    if (!p.more.empty()) std::fprintf(to, "\n%s", p.more.c_str());
}

// A wrong command line: why, then the usage, on standard error; status 2.
inline int UsageError(const Program& p, const std::string& why) {
    std::fprintf(stderr, "%s: %s\n", p.name.c_str(), why.c_str());
    PrintUsage(p, stderr);
    return kUsageStatus;
}

// Returns -1 when the program should go on with args filled in, otherwise the
// status to exit with at once. "-" is an operand (standard input); "--" ends
// the options.
inline int Parse(int argc, char** argv, const Program& p, Arguments& args) {
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (optionsEnded || arg == "-" || arg.empty() || arg[0] != '-') {
            args.operands.push_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "-h" || arg == "--help") {
            PrintUsage(p, stdout);
            return 0;
        } else if (arg == "-V" || arg == "--version") {
            std::printf("%s\n", VersionLine().c_str());
            return 0;
        } else {
            bool known = false;
            for (const auto& o : p.options)
                if (o.name == arg) known = true;
            if (!known) return UsageError(p, "unknown option '" + arg + "'");
            args.flags.push_back(arg);
        }
    }
    return -1;
}

}  // namespace cli
