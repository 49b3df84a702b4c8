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
    // No step quits the program, so the script runs dry while it still waits for a key. The trace
    // is asked for before that happens, yet must end with the abort that follows.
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
