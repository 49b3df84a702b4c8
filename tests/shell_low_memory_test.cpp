// The whole program, as the player runs it, with little memory: from the
// smallest heap it starts with, and with expanded memory failing, the bar,
// the pull-downs, an entry line and the Quit question all work.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/script_harness.h"

namespace {

// Past the title, into Set > Arrow_size, 25 typed over the default, then
// File > Quit answered yes.
const char* const kSession =
    "trace t.txt\nkey n\nwait 1500\nvram bar.bin\n"
    "key S\nkey A\nkey Enter\nwait 50\ntype \"25\"\nkey Enter\nwait 50\n"
    "key F\nkey Q\nkey Enter\nwait 50\nkey y\n";

bool Has(const std::vector<std::string>& events, const std::string& event) {
    for (const auto& e : events)
        if (e == event) return true;
    return false;
}

// The smallest heap, in steps of 500 bytes, with which the program starts.
uint32_t SmallestHeap() {
    uint32_t low = 20000, high = 200000;  // fails, starts
    while (high - low > 500) {
        uint32_t mid = (low + high) / 2;
        testing_support::ScriptRun run;
        int status = run.RunBinary("heap " + std::to_string(mid) + "\nems off\nkey n\nwait 1500\nkey F\nkey Q\n"
                                   "key Enter\nwait 50\nkey y\n");
        (status == 203 ? low : high) = mid;
    }
    return high;
}

TEST(LowMemoryProgram, EveryStepOfASessionWorks) {
    const uint32_t smallest = SmallestHeap();
    ASSERT_LT(smallest, 200000u);
    std::vector<std::string> settings = {"ems allocate\n", "ems map\n", "ems status\n", "ems handles\n",
                                         "ems release\n"};
    for (uint32_t more : {0u, 1000u, 3000u, 6000u, 15000u})
        settings.push_back("heap " + std::to_string(smallest + more) + "\nems off\n");
    for (const std::string& s : settings) {
        SCOPED_TRACE(s);
        testing_support::ScriptRun run;
        int status = run.RunBinary(s + kSession);
        EXPECT_EQ(status, 0) << run.StdErr();
        const auto events = run.TraceEvents("t.txt");
        // The bar's titles and caption, the Set menu's items, the prompt and what was typed, the question.
        EXPECT_TRUE(Has(events, "text 13 13 2 0 15 \"File  \""));
        EXPECT_TRUE(Has(events, "text 243 13 2 0 0 \"CPAD 1.10\""));
        EXPECT_TRUE(Has(events, "text 80 31 2 0 15 \"Arrow_size\""));
        EXPECT_TRUE(Has(events, "entered \"25\""));
        EXPECT_TRUE(Has(events, "question \"Quit the program?\""));
        EXPECT_TRUE(Has(events, "answer yes"));
        EXPECT_TRUE(Has(events, "exit 0"));
        // The bar is on the screen, in its panel colour (1), frame (12) and caption box (14).
        const auto bar = run.Bytes("bar.bin");
        ASSERT_EQ(bar.size(), 64000u);
        EXPECT_EQ(bar[3 * 320 + 100], 12);
        EXPECT_EQ(bar[5 * 320 + 5], 1);
        EXPECT_EQ(bar[10 * 320 + 300], 14);
    }
}

// The smallest heap to the byte with which the program starts.
uint32_t SmallestHeapToTheByte() {
    uint32_t high = SmallestHeap(), low = high - 500;  // fails, starts
    while (high - low > 1) {
        const uint32_t mid = (low + high) / 2;
        testing_support::ScriptRun run;
        const int status = run.RunBinary("heap " + std::to_string(mid) + "\nems off\nkey n\nwait 1500\nkey F\nkey Q\n"
                                         "key Enter\nwait 50\nkey y\n");
        (status == 203 ? low : high) = mid;
    }
    return high;
}

int Count(const std::vector<std::string>& events, const std::string& prefix) {
    int n = 0;
    for (const auto& e : events) n += e.rfind(prefix, 0) == 0;
    return n;
}

// From the smallest heap that starts and a few kilobytes up, a message box
// needs no heap block of its own (Save without a name tells "Use saveAs
// first." and the program goes on), and a file list without room for one
// name says that memory is short, not that the existing file is not valid.
TEST(LowMemoryProgram, MessagesAndTheFileListWithTheHeapNearlyFull) {
    const uint32_t smallest = SmallestHeapToTheByte();
    ASSERT_LT(smallest, 200000u);
    int shortOfMemory = 0;
    for (uint32_t more : {0u, 8u, 30u, 68u, 500u, 2000u, 4000u, 8000u, 12000u}) {
        const std::string heap = "heap " + std::to_string(smallest + more) + "\nems off\n";
        SCOPED_TRACE(heap);
        testing_support::ScriptRun save;
        int status = save.RunBinary(heap + "trace t.txt\nkey n\nwait 1500\nkey F\nkey S\nkey Enter\nwait 100\n"
                                           "key Enter\nwait 100\nkey F\nkey Q\nkey Enter\nwait 50\nkey y\n");
        EXPECT_EQ(status, 0) << save.StdErr();
        EXPECT_EQ(Count(save.TraceEvents("t.txt"), "message \"Use saveAs first.\""), 1);

        testing_support::ScriptRun load;
        load.WriteFile("a.pcx", "not read");
        status = load.RunBinary(heap + "trace t.txt\nkey n\nwait 1500\nkey F\nkey L\nkey Enter\nwait 100\n"
                                       "key Enter\nwait 300\nkey Esc\nwait 100\nkey Enter\nwait 100\nkey Enter\n"
                                       "wait 100\nkey F\nkey Q\nkey Enter\nwait 50\nkey y\n");
        EXPECT_EQ(status, 0) << load.StdErr();
        const auto events = load.TraceEvents("t.txt");
        EXPECT_EQ(Count(events, "message \"*.pcx not valid.\""), 0);
        shortOfMemory += Count(events, "message \"Not enough memory to list the files.\"");
    }
    EXPECT_GT(shortOfMemory, 0) << "no heap tried was short of room for the list";
}

}  // namespace
