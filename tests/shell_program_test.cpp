// The whole program from its title screen: the bar comes up, the menus work,
// Quit and the window's close button end it with exit code 0.
#include <fstream>
#include <string>

#include "shell/program.h"
#include "support/shell_support.h"

using namespace shelltest;

namespace {

// Carries the result out of the scripted run so it can be checked afterwards. Has compares whole
// events, so a caller must give the complete trace line, with coordinates and quotes.
struct ProgramRun {
    headless::Outcome outcome;
    std::vector<std::string> trace;
    bool Has(const std::string& e) const { return std::find(trace.begin(), trace.end(), e) != trace.end(); }
};

// The trace command goes in front of the script so that recording is on before the first key. With
// closeFirst the close request is already pending when ProgramMain starts.
ProgramRun RunProgram(const std::string& script, bool closeFirst = false) {
    testing_support::ScriptRun work;
    ProgramRun run;
    run.outcome = work.Run("trace t.txt\n" + script, [&] {
        if (closeFirst) machine::host::RequestClose();
        shell::ProgramMain();
    });
    run.trace = work.TraceEvents("t.txt");
    return run;
}

}  // namespace

TEST(ShellProgram, QuitFromTheFileMenu) {
    // The x gets past the title. Quit is then chosen twice: n must leave the menus usable, or the
    // second round could not reach y and exit 0.
    ProgramRun r = RunProgram("key x\nwait 200\nkey F\nkey Q\nkey Enter\nwait 50\nkey n\nwait 50\n"
                              "key F\nkey Q\nkey Enter\nwait 50\nkey y\n");
    EXPECT_EQ(r.outcome.status, 0) << r.outcome.error;
    EXPECT_TRUE(r.Has("text 243 13 2 0 0 \"CPAD 1.10\""));
    EXPECT_TRUE(r.Has("answer no"));
    EXPECT_TRUE(r.Has("answer yes"));
    EXPECT_TRUE(r.Has("exit 0"));
}

TEST(ShellProgram, WindowCloseIsAnsweredAtTheBar) {
    // No key chooses Quit here, so the question can come from the pending close request alone.
    ProgramRun r = RunProgram("key x\nwait 200\nkey y\n", true);
    EXPECT_EQ(r.outcome.status, 0) << r.outcome.error;
    EXPECT_TRUE(r.Has("question \"Quit the program?\""));
    EXPECT_TRUE(r.Has("exit 0"));
}

TEST(ShellProgram, CtrlCInAMenuEndsWithExitCodeOne) {
    ProgramRun r = RunProgram("key x\nwait 200\nkey S\nkey Ctrl-C\n");
    EXPECT_EQ(r.outcome.status, 1) << r.outcome.error;
    EXPECT_TRUE(r.Has("exit 1"));
}
