/*
 * Gives a test a private work folder, runs a script there and reads back the files it leaves. Run
 * executes the program inside the test process, while RunBinary starts the built player in a shell
 * and keeps its error output. The readers take names relative to the folder, so results have to be
 * read before the ScriptRun is destroyed, which deletes them.
 */
#include "support/script_harness.h"

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testing_support {

namespace fs = std::filesystem;

ScriptRun::ScriptRun() {
    static std::atomic<int> counter{0};
    fs::path base = fs::temp_directory_path();
    // create_directory returns false without an error when the folder exists already, for instance
    // left by an earlier process with the same id. The loop then tries the next number; a real
    // error throws instead of looping forever.
    for (;;) {
        fs::path d = base / ("chromapad-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::error_code ec;
        if (fs::create_directory(d, ec)) {
            dir_ = d;
            break;
        }
        if (ec) throw std::runtime_error("cannot make a temporary folder: " + ec.message());
    }
}

ScriptRun::~ScriptRun() {
    // With an error code remove_all reports failure without throwing, which a destructor must not
    // do.
    std::error_code ec;
    fs::remove_all(dir_, ec);
}

headless::Outcome ScriptRun::Run(std::string_view script, const std::function<void()>& program,
                                 const fs::path& dataDir) {
    return headless::RunScript(script, program, dir_, dataDir);
}

int ScriptRun::RunBinary(std::string_view script) {
    WriteFile(".script", script);
    std::string cmd = "cd '" + dir_.string() + "' && '" CHROMAPAD_BINARY_DIR "/chromapad-script' .script 2> .stderr";
    int rc = std::system(cmd.c_str());
    stderr_ = Text(".stderr");
    // A player ended by a signal has no exit status and gives -1.
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

std::vector<uint8_t> ScriptRun::Bytes(const std::string& name) const {
    std::ifstream in(dir_ / name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::string ScriptRun::Text(const std::string& name) const {
    std::ifstream in(dir_ / name, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

std::vector<std::string> ScriptRun::Lines(const std::string& name) const {
    std::vector<std::string> out;
    std::istringstream in(Text(name));
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

bool ScriptRun::Exists(const std::string& name) const { return fs::exists(dir_ / name); }

void ScriptRun::WriteFile(const std::string& name, std::string_view contents) const {
    std::ofstream out(dir_ / name, std::ios::binary | std::ios::trunc);
    out.write(contents.data(), std::streamsize(contents.size()));
}

std::vector<std::string> ScriptRun::TextScreen(const std::string& name) const {
    std::vector<std::string> lines = Lines(name);
    // Anything after the 25 screen rows, such as the cursor line, is dropped; a shorter dump is
    // returned as it is.
    if (lines.size() > 25) lines.resize(25);
    return lines;
}

std::vector<std::string> ReadTraceEvents(const fs::path& file) {
    std::vector<std::string> out;
    std::ifstream in(file, std::ios::binary);
    for (std::string line; std::getline(in, line);) {
        // Only the first space splits, so "120 exit 0" becomes "exit 0". A line without a space is
        // kept whole.
        size_t space = line.find(' ');
        out.push_back(space == std::string::npos ? line : line.substr(space + 1));
    }
    return out;
}

std::vector<std::string> ScriptRun::TraceEvents(const std::string& name) const {
    return ReadTraceEvents(dir_ / name);
}

}  // namespace testing_support
