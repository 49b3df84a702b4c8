// Every program's command line: --help, --version and wrong flags are answered
// before anything starts (no window, no file written, no display needed).
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "chromapad_version.h"
#include "support/command_run.h"
#include "support/script_harness.h"

namespace {

namespace fs = std::filesystem;
using testing_support::RunCommand;
using testing_support::ShellQuote;

// The window program and every companion program of apps/.
std::vector<std::string> Programs() {
    std::vector<std::string> names = {"chromapad"};
    for (const auto& entry : fs::directory_iterator(fs::path(CHROMAPAD_SOURCE_DIR) / "apps"))
        if (entry.path().extension() == ".cpp") names.push_back(entry.path().stem().string());
    return names;
}

// No display: the window program would end with 70 if it got as far as opening one.
std::string Command(const std::string& program, const std::string& args) {
    return "env -u DISPLAY -u WAYLAND_DISPLAY " + ShellQuote(std::string(CHROMAPAD_BINARY_DIR) + "/" + program) +
           " " + args;
}

bool Empty(const fs::path& dir) { return fs::directory_iterator(dir) == fs::directory_iterator(); }

TEST(CommandLine, HelpGoesToStandardOutputWithStatusZero) {
    for (const std::string& program : Programs())
        for (const char* flag : {"--help", "-h"}) {
            testing_support::ScriptRun folder;
            auto r = RunCommand(Command(program, flag), folder.Dir());
            SCOPED_TRACE(program + " " + flag);
            EXPECT_EQ(r.status, 0);
            EXPECT_EQ(r.err, "");
            EXPECT_EQ(r.out.rfind("Usage: " + program + " [OPTION]...", 0), 0u) << r.out;
            // One line a flag, the two common ones always.
            EXPECT_NE(r.out.find("\n  -h, --help "), std::string::npos);
            EXPECT_NE(r.out.find("\n  -V, --version "), std::string::npos);
            EXPECT_TRUE(Empty(folder.Dir()));
        }
}

TEST(CommandLine, VersionNamesTheReleaseAndTheCommit) {
    const std::regex commit("[0-9a-f]{7,40}(-modified)?|unknown");
    EXPECT_TRUE(std::regex_match(std::string(CHROMAPAD_COMMIT), commit)) << CHROMAPAD_COMMIT;
    // A build from a git checkout knows its commit.
    if (fs::exists(fs::path(CHROMAPAD_SOURCE_DIR) / ".git")) {
        EXPECT_STRNE(CHROMAPAD_COMMIT, "unknown");
    }
    for (const std::string& program : Programs())
        for (const char* flag : {"--version", "-V"}) {
            testing_support::ScriptRun folder;
            auto r = RunCommand(Command(program, flag), folder.Dir());
            SCOPED_TRACE(program + " " + flag);
            EXPECT_EQ(r.status, 0);
            EXPECT_EQ(r.out, std::string("chromapad 1.10 (commit ") + CHROMAPAD_COMMIT + ")\n");
            EXPECT_EQ(r.err, "");
        }
}

// A wrong flag, or the wrong number of operands: the reason and the usage on
// standard error, status 2, and nothing started or written.
TEST(CommandLine, WrongUseGivesUsageOnStandardErrorAndStatusTwo) {
    struct Case {
        std::string args;
        std::string why;
    };
    for (const std::string& program : Programs()) {
        std::vector<Case> cases = {{"--frobnicate", "unknown option '--frobnicate'"},
                                   {"-x", "unknown option '-x'"},
                                   {"a.txt --frobnicate", "unknown option '--frobnicate'"}};
        for (const Case& c : cases) {
            testing_support::ScriptRun folder;
            auto r = RunCommand(Command(program, c.args), folder.Dir());
            SCOPED_TRACE(program + " " + c.args);
            EXPECT_EQ(r.status, 2);
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(r.err.rfind(program + ": " + c.why + "\nUsage: " + program + " ", 0), 0u) << r.err;
            EXPECT_TRUE(Empty(folder.Dir()));
        }
    }
}

TEST(CommandLine, WrongNumberOfOperandsIsAUsageError) {
    struct Case {
        std::string program, args;
    };
    const Case cases[] = {{"chromapad", "a.pcx b.pcx"},     {"chromapad-script", ""},
                          {"chromapad-script", "a b c"},    {"chromapad-convert", "in.pcx"},
                          {"chromapad-convert", "a b c"},   {"chromapad-cursors", "a b"},
                          {"chromapad-icon", "icons"},      {"chromapad-icon", "icons 8"}};
    for (const Case& c : cases) {
        testing_support::ScriptRun folder;
        auto r = RunCommand(Command(c.program, c.args), folder.Dir());
        SCOPED_TRACE(c.program + " " + c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("\nUsage: " + c.program + " "), std::string::npos) << r.err;
        EXPECT_TRUE(Empty(folder.Dir()));
    }
}

// "--" ends the options and "-" stays an operand (standard input).
TEST(CommandLine, DashIsAnOperandAndDoubleDashEndsTheOptions) {
    testing_support::ScriptRun folder;
    auto r = RunCommand("printf 'key n\\nwait 100\\nkey Ctrl-C\\n' | " + Command("chromapad-script", "-"), folder.Dir());
    EXPECT_EQ(r.status, 1) << r.err;  // Ctrl-C at the menu bar ends with 1
    folder.WriteFile("--odd-name", "key n\nwait 100\nkey Ctrl-C\n");
    r = RunCommand(Command("chromapad-script", "-- --odd-name"), folder.Dir());
    EXPECT_EQ(r.status, 1) << r.err;
}

}  // namespace
