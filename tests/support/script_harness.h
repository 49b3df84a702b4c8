// Runs a program on the headless machine from a script in a fresh temporary
// folder, and reads back what the script wrote there.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend/headless/headless.h"

namespace testing_support {

// A trace file's events with the leading time stripped ("exit 0", "file open ...").
std::vector<std::string> ReadTraceEvents(const std::filesystem::path& file);

class ScriptRun {
public:
    // A new empty work folder (removed again by the destructor).
    ScriptRun();
    ~ScriptRun();
    ScriptRun(const ScriptRun&) = delete;
    ScriptRun& operator=(const ScriptRun&) = delete;

    const std::filesystem::path& Dir() const { return dir_; }

    // In-process: the given program (a lambda, or shell::ProgramMain).
    headless::Outcome Run(std::string_view script, const std::function<void()>& program,
                          const std::filesystem::path& dataDir = {});
    // As a subprocess: the built chromapad-script with the real program.
    // Returns the exit status; stderr goes to StdErr().
    int RunBinary(std::string_view script);
    const std::string& StdErr() const { return stderr_; }

    // A file the script (or the program) wrote in the work folder.
    std::vector<uint8_t> Bytes(const std::string& name) const;
    std::string Text(const std::string& name) const;
    std::vector<std::string> Lines(const std::string& name) const;
    bool Exists(const std::string& name) const;
    void WriteFile(const std::string& name, std::string_view contents) const;

    // The 25 lines of a text dump (without the cursor line) and its cursor.
    std::vector<std::string> TextScreen(const std::string& name) const;
    // Trace lines with the leading time stripped ("exit 0", "file open ...").
    std::vector<std::string> TraceEvents(const std::string& name) const;

private:
    std::filesystem::path dir_;
    std::string stderr_;
};

}  // namespace testing_support
