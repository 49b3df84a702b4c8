/*
 * Runs a command through the system shell with its output sent to two temporary files, then reads
 * these back and deletes them.
 */
#include "support/command_run.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace testing_support {

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives an empty string.
std::string Slurp(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

}  // namespace

// Nothing can be escaped inside single quotes, so each one closes the string, adds \' and reopens
// it: it's becomes 'it'\''s'.
std::string ShellQuote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

CommandResult RunCommand(const std::string& command, const fs::path& dir) {
    // Outputs go beside the folder, so a test can check the folder stays untouched.
    const fs::path base = fs::temp_directory_path() / ("chromapad-cmd-" + std::to_string(::getpid()) + "-" +
                                                        std::to_string(std::rand()));
    const fs::path out = base.string() + ".out", err = base.string() + ".err";
    // The parentheses make the redirections cover a whole list such as "a; b". If cd fails, the
    // command does not run and neither output file is created.
    const std::string line = "cd " + ShellQuote(dir.string()) + " && ( " + command + " ) </dev/null >" +
                             ShellQuote(out.string()) + " 2>" + ShellQuote(err.string());
    const int rc = std::system(line.c_str());
    CommandResult result;
    result.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : 128 + WTERMSIG(rc);
    result.out = Slurp(out);
    result.err = Slurp(err);
    std::error_code ec;
    // With ec, a file that was never created does not make remove throw.
    fs::remove(out, ec);
    fs::remove(err, ec);
    return result;
}

}  // namespace testing_support
