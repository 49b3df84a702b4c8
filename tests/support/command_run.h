// Runs a shell command line in a folder and keeps its status and output, for
// tests of the programs as a shell sees them.
#pragma once

#include <filesystem>
#include <string>

namespace testing_support {

struct CommandResult {
    int status = -1;   // exit status, 128 + n when signal n ended it
    std::string out;   // standard output
    std::string err;   // standard error
};

// sh -c command, in dir, with standard input from /dev/null.
CommandResult RunCommand(const std::string& command, const std::filesystem::path& dir);

// command quoted for sh.
std::string ShellQuote(const std::string& text);

}  // namespace testing_support
