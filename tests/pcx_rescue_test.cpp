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
#include <functional>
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
    return pcxtest::DecodeFile(dir, name, pixels, palette);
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

// Killed while a command shows something over the picture (a magnified view,
// a preview, a floating piece, a rubber band, turned colours, a slide show),
// the file holds the picture as it will be once that is gone, in the working
// colours: the picture as drawn, before the command.
TEST(PcxRescue, WhatACommandShowsOverThePictureIsNotInIt) {
    struct Case {
        const char* what;
        std::string setup;    // after the circle, at the menu bar
        std::string overlay;  // from the menu bar into the state the signal finds
    };
    const std::string copyPiece = "key E\nkey P\nkey Enter\nwait 50\nmove 50 80\nwait 5\npress left\nwait 5\n"
                                  "move 100 120\nwait 5\nrelease left\nwait 50\nkey y\nwait 50\n";
    const std::string zoom = "key R\nkey M\nkey Enter\nwait 50\nclick left 100 100\nwait 100\n";
    const std::string paintCell = "move 200 150\nwait 5\npress left\nwait 20\nrelease left\nwait 50\n";
    const std::string show = "key R\nkey N\nkey Enter\nwait 50\ntype \"show.lst\\n\"\nwait 30\ntype \"0\\n\"\nwait 500\n";
    auto drag = [](const std::string& menu) {
        return menu + "wait 50\nmove 60 60\nwait 5\npress left\nwait 5\nmove 130 125\nwait 5\nmove 140 130\nwait 50\n";
    };
    const Case cases[] = {
        {"zoom view", "", zoom},
        {"zoom view, a cell painted", "", zoom + paintCell},
        {"zoom view's Image OK?", "", zoom + paintCell + "click right\nwait 100\n"},
        {"cyclE", "", "key R\nkey E\nkey Enter\nwait 400\n"},
        {"cyclE in the grey view", "key R\nkey G\nkey Enter\nwait 600\n", "key R\nkey E\nkey Enter\nwait 400\n"},
        {"cartooN", "", show},
        {"cartooN's message box", "", "key R\nkey N\nkey Enter\nwait 50\ntype \"gone.lst\\n\"\nwait 30\ntype \"0\\n\"\nwait 300\n"},
        {"Horizon's preview", copyPiece, "key E\nkey H\nkey Enter\nwait 100\n"},
        {"Rotate's preview", copyPiece, "key E\nkey R\nkey Enter\nwait 100\n"},
        {"scaleXy's preview", copyPiece,
         "key E\nkey X\nkey Enter\nwait 50\ntype \"2\"\nkey Enter\nwait 20\ntype \"1.5\"\nkey Enter\nwait 100\n"},
        {"paSte's floating piece", copyPiece, "key E\nkey S\nkey Enter\nwait 50\nmove 200 150\nwait 50\n"},
        {"Rectangle's band", "", drag("key D\nkey R\nkey Enter\n")},
        {"Line's band", "", drag("key D\nkey L\nkey Enter\n")},
        {"Circle's band", "", drag("key C\nkey C\nkey Enter\n")},
        {"coPy's band", "", drag("key E\nkey P\nkey Enter\n")},
        {"coPy's band and question", "", drag("key E\nkey P\nkey Enter\n") + "release left\nwait 50\n"},
        {"polyGon's band", "", drag("key D\nkey G\nkey Enter\n")},
        {"Triangle's third point", "", drag("key D\nkey T\nkey Enter\n") + "release left\nwait 50\nmove 120 160\nwait 50\n"},
        {"Spline's third point", "", drag("key C\nkey S\nkey Enter\n") + "release left\nwait 50\nmove 180 20\nwait 50\n"},
        {"the picker over the zoom view", "", zoom + "key Space\nwait 100\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing_support::ScriptRun run;
        pcxtest::Bytes picture = pcxtest::FileBytes(pcxtest::Header(320, 200),
                                                    pcxtest::EncodePairs(pcxtest::RandomBytes(64000, 7)));
        pcxtest::AppendTrailer(picture, 0x0C, pcxtest::DistinctPalette());
        pcxtest::WriteHostFile(run.Dir() / "pic.pcx", picture);
        run.WriteFile("show.lst", "pic.pcx\r\n");
        run.WriteFile("gone.lst", "gone.pcx\r\n");
        const std::string script = kCircle + "vram before.raw\nclick right\nwait 100\n" + c.setup + "dac set.dac\n" +
                                   c.overlay + "vram shown.raw\ndac shown.dac\n" + kForever;
        Played p = PlayAndSignal(run, script, "shown.dac", 768, {SIGTERM});
        EXPECT_EQ(p.status, 128 + SIGTERM) << p.err;
        const Bytes before = run.Bytes("before.raw"), colours = run.Bytes("set.dac");
        EXPECT_TRUE(run.Bytes("shown.raw") != before || run.Bytes("shown.dac") != colours)
            << "the command showed nothing over the picture";
        Bytes pixels, palette;
        if (before.size() != 64000 || !Decode(run.Dir(), "chromapad-rescue.pcx", pixels, palette)) {
            ADD_FAILURE() << "no picture before, or none rescued: " << p.err;
            continue;
        }
        int differ = 0;
        for (size_t i = 0; i < before.size(); ++i) differ += pixels[i] != before[i];
        EXPECT_EQ(differ, 0) << "pixels not of the picture";
        EXPECT_TRUE(palette == colours) << "not the working colours";
    }
}

// Without a mouse the program draws its own arrow into the screen, over
// everything else: it is not part of the picture. The arrow is found by
// moving it down between two captures of the screen.
TEST(PcxRescue, TheArrowDrawnWithoutAMouseIsNotInThePicture) {
    testing_support::ScriptRun run;
    const std::string script =
        "mouse off\nlimit 100000000000\nkey x\nwait 200\nkey C\nkey C\nkey Enter\nwait 50\nkey Enter\nwait 5\n"
        "repeat Right 20\nkey Enter\nwait 50\nvram here.raw\nrepeat Down 10\nwait 50\nvram there.raw\n" + kForever;
    Played p = PlayAndSignal(run, script, "there.raw", 64000, {SIGTERM});
    EXPECT_EQ(p.status, 128 + SIGTERM) << p.err;
    const Bytes here = run.Bytes("here.raw"), there = run.Bytes("there.raw");
    ASSERT_EQ(here.size(), 64000u);
    ASSERT_EQ(there.size(), 64000u);
    int top = 200, bottom = -1;
    for (int i = 0; i < 64000; ++i)
        if (here[i] != there[i]) top = std::min(top, i / 320), bottom = std::max(bottom, i / 320);
    ASSERT_GT(bottom - top, 20) << "the arrow did not move down";
    // The lower arrow is the one on the screen at the end; under it the
    // first capture shows the picture.
    Bytes picture = there;
    for (int i = (top + bottom) / 2 * 320; i < 64000; ++i) picture[size_t(i)] = here[size_t(i)];
    EXPECT_GT(Count(picture, 15), 100);  // the circle
    Bytes pixels, palette;
    ASSERT_TRUE(Decode(run.Dir(), "chromapad-rescue.pcx", pixels, palette)) << p.err;
    int differ = 0;
    for (size_t i = 0; i < picture.size(); ++i) differ += pixels[i] != picture[i];
    EXPECT_EQ(differ, 0);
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

// A second signal while the first is still being handled leaves at once,
// with its own status, writing nothing and saying nothing. The player is
// stopped while both arrive, so they are handled back to back when it goes
// on (in an order of the kernel's choosing).
TEST(PcxRescue, SecondSignalLeavesAtOnce) {
    testing_support::ScriptRun run;
    const auto start = std::chrono::steady_clock::now();
    Played p = PlayAndSignal(run, kCircle + "vram before.raw\n" + kForever, "before.raw", 64000,
                             {SIGSTOP, SIGTERM, SIGINT, SIGCONT});
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_TRUE(p.status == 128 + SIGTERM || p.status == 128 + SIGINT) << p.status;
    EXPECT_EQ(p.err, "");
    EXPECT_FALSE(run.Exists("chromapad-rescue.pcx"));
}

// Whatever already holds a rescue name (a FIFO, a folder, a dangling link)
// is passed over untouched, without waiting on it.
TEST(PcxRescue, ANameTakenByAnythingIsPassedOver) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
    };
    const Case cases[] = {
        {"fifo", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
        {"folder", [](const fs::path& p) { fs::create_directory(p); }},
        {"dangling link", [](const fs::path& p) { fs::create_symlink("nowhere/at/all.pcx", p); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing_support::ScriptRun run;
        const fs::path taken = run.Dir() / "chromapad-rescue.pcx";
        c.make(taken);
        const auto type = fs::symlink_status(taken).type();
        const auto start = std::chrono::steady_clock::now();
        Played p = PlayAndSignal(run, kCircle + "vram before.raw\n" + kForever, "before.raw", 64000, {SIGTERM});
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
        EXPECT_EQ(p.status, 128 + SIGTERM);
        EXPECT_EQ(p.err, "chromapad-script: ended by signal 15; the picture was saved as chromapad-rescue-1.pcx\n");
        EXPECT_EQ(fs::symlink_status(taken).type(), type);
        EXPECT_FALSE(fs::exists(run.Dir() / "nowhere"));
        Bytes pixels, palette;
        ASSERT_TRUE(Decode(run.Dir(), "chromapad-rescue-1.pcx", pixels, palette));
        EXPECT_TRUE(pixels == run.Bytes("before.raw"));
    }
}

}  // namespace
