// The rescue picture: a signal ends the script player's program at its next
// poll, and what was painted is kept as chromapad-rescue.pcx (never over a
// file), with one line on standard error and the signal's usual status.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "pcx/pcx_codec.h"
#include "platform/machine/host.h"
#include "platform/machine/machine.h"
#include "support/pcx_support.h"
#include "support/script_harness.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Long enough in virtual time that only a signal ends it.
const std::string kForever = "wait 99999999999\n";
// A circle drawn with the mouse; the circle tool is still active (no bar).
const std::string kCircle =
    "limit 100000000000\nkey x\nwait 200\nkey C\nkey C\nkey Enter\nwait 50\n"
    "move 100 100\nwait 5\npress left\nwait 5\nmove 140 100\nwait 5\nrelease left\nwait 5\n";

struct Played {
    int status = -1;
    std::string err;
};

// Starts the player on script, waits until its output marker (a file of
// markerBytes) is written, sends the signals one after the other (a pause
// between them) and waits for the end.
Played PlayAndSignal(testing_support::ScriptRun& run, const std::string& script, const std::string& marker,
                     size_t markerBytes, const std::vector<int>& signals) {
    run.WriteFile("s.txt", script);
    const std::string binary = std::string(CHROMAPAD_BINARY_DIR) + "/chromapad-script";
    const std::string dir = run.Dir().string();
    Played played;
    pid_t pid = ::fork();
    if (pid < 0) return played;
    if (pid == 0) {
        if (::chdir(dir.c_str()) != 0) ::_exit(99);
        if (!::freopen(".err", "w", stderr)) ::_exit(98);
        ::execl(binary.c_str(), "chromapad-script", "s.txt", static_cast<char*>(nullptr));
        ::_exit(97);
    }
    for (int i = 0; i < 20000 && run.Bytes(marker).size() < markerBytes; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    for (size_t i = 0; i < signals.size(); ++i) {
        if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ::kill(pid, signals[i]);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    played.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    played.err = run.Text(".err");
    return played;
}

// The picture and palette of a PCX file, through the program's own reader.
bool Decode(const fs::path& dir, const std::string& name, Bytes& pixels, Bytes& palette) {
    machine::Settings settings;
    settings.currentDir = dir;
    machine::host::Reset(settings);
    pcxtest::SetVideoMode(0x13);
    pcx::InitPcx();
    pcx::PcxSetMode(pcx::kPcxVga256);
    palette.assign(768, 0);
    if (pcx::PcxReadPalette(pcx::kPcxVga256, name, palette.data()) != 0) return false;
    if (pcx::PcxDisplayFile(name, 0, 0, 0) != 0) return false;
    const uint8_t* video = machine::host::VideoMemory();
    pixels.assign(video, video + 64000);
    return true;
}

int Count(const Bytes& pixels, uint8_t colour) { return int(std::count(pixels.begin(), pixels.end(), colour)); }

TEST(PcxRescue, EachSignalKeepsThePictureWithItsPalette) {
    for (int number : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(number);
        testing_support::ScriptRun run;
        Played p = PlayAndSignal(run, kCircle + "dac before.dac\nvram before.raw\n" + kForever, "before.raw", 64000,
                                 {number});
        EXPECT_EQ(p.status, 128 + number);
        EXPECT_EQ(p.err, "chromapad-script: ended by signal " + std::to_string(number) +
                             "; the picture was saved as chromapad-rescue.pcx\n");
        Bytes pixels, palette;
        ASSERT_TRUE(Decode(run.Dir(), "chromapad-rescue.pcx", pixels, palette));
        const Bytes before = run.Bytes("before.raw");
        EXPECT_GT(Count(before, 15), 100);  // the circle
        EXPECT_TRUE(pixels == before);
        EXPECT_TRUE(palette == run.Bytes("before.dac"));
    }
}

// The menu bar and an open pull-down are taken away first: the file holds the
// picture as Save would write it.
TEST(PcxRescue, OpenMenusAreNotInThePicture) {
    testing_support::ScriptRun run;
    Played p = PlayAndSignal(run,
                             kCircle + "vram before.raw\nclick right\nwait 100\nkey F\nwait 100\nvram menu.raw\n" +
                                 kForever + "vram after.raw\n",
                             "menu.raw", 64000, {SIGTERM});
    EXPECT_EQ(p.status, 128 + SIGTERM) << p.err;
    Bytes pixels, palette;
    ASSERT_TRUE(Decode(run.Dir(), "chromapad-rescue.pcx", pixels, palette));
    EXPECT_FALSE(run.Bytes("menu.raw") == run.Bytes("before.raw"));  // the bar and the pull-down were up
    EXPECT_TRUE(pixels == run.Bytes("before.raw"));
    // An output still pending at the end sees the screen as the program left it.
    EXPECT_TRUE(run.Bytes("after.raw") == run.Bytes("menu.raw"));
}

// Nothing to keep: the title screen (text mode), or an empty canvas under the
// menu bar. The status and the player's line stay as they were.
TEST(PcxRescue, NoPictureNoFile) {
    struct Case {
        const char* what;
        std::string script, marker;
        size_t bytes;
    };
    const Case cases[] = {
        {"title screen", "limit 100000000000\ntext title.txt\n" + kForever, "title.txt", 2000},
        {"empty canvas", "limit 100000000000\nkey x\nwait 200\nvram v.raw\n" + kForever, "v.raw", 64000},
    };
    for (const Case& c : cases) {
        testing_support::ScriptRun run;
        Played p = PlayAndSignal(run, c.script, c.marker, c.bytes, {SIGTERM});
        EXPECT_EQ(p.status, 128 + SIGTERM) << c.what;
        EXPECT_EQ(p.err, "chromapad-script: ended by signal 15\n") << c.what;
        std::vector<std::string> pictures;
        for (const auto& entry : fs::directory_iterator(run.Dir()))
            if (entry.path().extension() == ".pcx") pictures.push_back(entry.path().filename().string());
        EXPECT_TRUE(pictures.empty()) << c.what << ": " << testing::PrintToString(pictures);
    }
}

// Files already there, whatever their case, are left alone: the next free
// number is taken.
TEST(PcxRescue, NeverOverAnExistingFile) {
    struct Case {
        std::vector<std::string> existing;
        std::string expected;
    };
    const Case cases[] = {
        {{"chromapad-rescue.pcx"}, "chromapad-rescue-1.pcx"},
        {{"CHROMAPAD-RESCUE.PCX"}, "chromapad-rescue-1.pcx"},
        {{"chromapad-rescue.pcx", "chromapad-rescue-1.pcx", "chromapad-rescue-2.pcx"}, "chromapad-rescue-3.pcx"},
        {{"chromapad-rescue-1.pcx"}, "chromapad-rescue.pcx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        testing_support::ScriptRun run;
        for (const std::string& name : c.existing) run.WriteFile(name, "keep " + name);
        Played p = PlayAndSignal(run, kCircle + "vram before.raw\n" + kForever, "before.raw", 64000, {SIGTERM});
        EXPECT_EQ(p.status, 128 + SIGTERM);
        EXPECT_EQ(p.err, "chromapad-script: ended by signal 15; the picture was saved as " + c.expected + "\n");
        for (const std::string& name : c.existing) EXPECT_EQ(run.Text(name), "keep " + name);
        Bytes pixels, palette;
        ASSERT_TRUE(Decode(run.Dir(), c.expected, pixels, palette));
        EXPECT_TRUE(pixels == run.Bytes("before.raw"));
    }
}

// A second signal while the rescue is still under way (here held up by a
// pipe where the name is looked at) leaves at once, with its own status,
// writing nothing and saying nothing.
TEST(PcxRescue, SecondSignalLeavesAtOnce) {
    testing_support::ScriptRun run;
    ASSERT_EQ(::mkfifo((run.Dir() / "chromapad-rescue.pcx").c_str(), 0600), 0);
    const auto start = std::chrono::steady_clock::now();
    Played p = PlayAndSignal(run, kCircle + "vram before.raw\n" + kForever, "before.raw", 64000, {SIGTERM, SIGINT});
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_EQ(p.status, 128 + SIGINT);
    EXPECT_EQ(p.err, "");
    EXPECT_FALSE(run.Exists("chromapad-rescue-1.pcx"));
}

}  // namespace
