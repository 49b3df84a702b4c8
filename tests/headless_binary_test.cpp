// The chromapad-script program itself: statuses and messages as a shell sees them.
#include <gtest/gtest.h>

#include "support/script_harness.h"

namespace {

TEST(ScriptBinary, UnknownStepGivesLineAndStep) {
    testing_support::ScriptRun run;
    int status = run.RunBinary("# a comment\n\nkey n\nsplat 3\n");
    EXPECT_EQ(status, headless::kStatusScriptError);
    EXPECT_EQ(run.StdErr(), "chromapad-script: line 4: unknown step 'splat'\n");
}

TEST(ScriptBinary, TitleScreenThenRunsOutOfInput) {
    testing_support::ScriptRun run;
    int status = run.RunBinary("idle 2000\ntext title.txt\ntrace t.trace\n");
    EXPECT_EQ(status, headless::kStatusInputRanOut) << run.StdErr();
    EXPECT_NE(run.StdErr().find("ran out of input"), std::string::npos);
    auto screen = run.TextScreen("title.txt");
    ASSERT_EQ(screen.size(), 25u);
    EXPECT_NE(screen[4].find("Chromapad"), std::string::npos);
    auto events = run.TraceEvents("t.trace");
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), "abort 102");
}

}  // namespace

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

// A signal stops the player's program at its next poll: the trace is written
// and the status is 128 + the signal, as a shell expects.
TEST(ScriptBinary, SignalsStopTheProgramAndKeepTheTrace) {
    for (int number : {SIGTERM, SIGINT, SIGHUP}) {
        testing_support::ScriptRun run;
        // Hours of real time before the wait is over: only the signal ends it.
        run.WriteFile("s.txt", "limit 100000000000\ntrace t.txt\ntext title.txt\nwait 99999999999\n");
        const std::string binary = std::string(CHROMAPAD_BINARY_DIR) + "/chromapad-script";
        const std::string dir = run.Dir().string();
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            if (::chdir(dir.c_str()) != 0) ::_exit(99);
            ::freopen("err.txt", "w", stderr);
            ::execl(binary.c_str(), "chromapad-script", "s.txt", static_cast<char*>(nullptr));
            ::_exit(98);
        }
        // The title screen's dump shows that the program runs (and the handlers are set).
        for (int i = 0; i < 100000 && !run.Exists("title.txt"); ++i) ::usleep(1000);
        ASSERT_TRUE(run.Exists("title.txt")) << number;
        ::kill(pid, number);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status)) << number;
        EXPECT_EQ(WEXITSTATUS(status), 128 + number);
        auto events = run.TraceEvents("t.txt");
        ASSERT_FALSE(events.empty()) << number;
        EXPECT_EQ(events.back(), "abort " + std::to_string(128 + number));
        EXPECT_NE(run.Text("err.txt").find("ended by signal " + std::to_string(number)), std::string::npos);
    }
}

}  // namespace

namespace {

// `end` waits for the program to end; the outputs after it show the final
// state, the closing screen included, which an output before it cannot.
TEST(ScriptBinary, EndTakesTheOutputsAfterItFromTheFinalState) {
    testing_support::ScriptRun run;
    int status = run.RunBinary("key n\nwait 1500\nkey F\nkey Q\nkey Enter\nwait 50\nkey y\ntext before.txt\n"
                               "end\ntext closing.txt\nvram final.bin\ntrace late.txt\n");
    EXPECT_EQ(status, 0) << run.StdErr();
    auto closing = run.TextScreen("closing.txt");
    ASSERT_EQ(closing.size(), 25u);
    auto said = [](const std::vector<std::string>& screen) {
        for (const auto& line : screen)
            if (line.find("Thank you for painting") != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(said(closing)) << "the closing screen";
    EXPECT_FALSE(said(run.TextScreen("before.txt"))) << "taken while the program still ran";
    EXPECT_EQ(run.Bytes("final.bin").size(), 64000u);
    EXPECT_TRUE(run.Exists("late.txt"));
}

// A program that still waits for input at `end` gives the status of input
// that ran out, and the outputs after it are still written.
TEST(ScriptBinary, EndWhileTheProgramWaitsIsInputRunOut) {
    testing_support::ScriptRun run;
    int status = run.RunBinary("idle 2000\nkey n\nwait 1500\nend\ntext last.txt\n");
    EXPECT_EQ(status, headless::kStatusInputRanOut);
    EXPECT_NE(run.StdErr().find("ran out of input"), std::string::npos) << run.StdErr();
    EXPECT_EQ(run.TextScreen("last.txt").size(), 25u);
}

TEST(ScriptBinary, EndIsFollowedByOutputsOnly) {
    struct Case {
        const char* script;
        const char* says;
    };
    const Case cases[] = {
        {"end\nkey x\n", "line 2: only output steps may follow 'end'\n"},
        {"end\nwait 10\n", "line 2: only output steps may follow 'end'\n"},
        {"end\nvram v.bin\nend\n", "line 3: 'end' a second time\n"},
        {"end now\n", "line 1: 'end' takes 0 argument(s)\n"},
    };
    for (const Case& c : cases) {
        testing_support::ScriptRun run;
        EXPECT_EQ(run.RunBinary(c.script), headless::kStatusScriptError) << c.script;
        EXPECT_EQ(run.StdErr(), std::string("chromapad-script: ") + c.says) << c.script;
    }
}

}  // namespace
