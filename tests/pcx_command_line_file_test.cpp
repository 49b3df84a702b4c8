// Chromapad started on a file, as a file manager starts it: the picture loaded
// after the title screen in its own folder, Save writing it back, and every
// kind of bad operand told clearly without harm to any file.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/machine/machine.h"
#include "support/command_run.h"
#include "support/pcx_support.h"
#include "support/script_harness.h"

namespace {

namespace fs = std::filesystem;
using testing_support::RunCommand;
using testing_support::ShellQuote;
using Bytes = std::vector<uint8_t>;

const std::string kPlayer = std::string(CHROMAPAD_BINARY_DIR) + "/chromapad-script";
const fs::path kPicture = fs::path(CHROMAPAD_DATA_DIR) / "author.pcx";
constexpr long kBelowBar = 24 * 320;  // the menu bar and its shadow cover the rows above

// The title screen, no demo, the picture as loaded, then File Save and Quit.
const std::string kLoadSaveQuit =
    "trace t.txt\ntext title.txt\nkey n\nwait 500\nvram loaded.raw\ndac loaded.dac\n"
    "key F\nkey S\nkey Enter\nwait 50\nkey Enter\nwait 50\nkey F\nkey Q\nkey Enter\nwait 50\nkey y\nwait 50\n";

const std::string kNone = "\x01";  // no operand at all

struct Started {
    testing_support::CommandResult result;
    std::vector<std::string> trace;
    std::vector<std::string> messages;
};

// chromapad-script on the script with this operand, in the run's folder.
Started Start(testing_support::ScriptRun& run, const std::string& script, const std::string& operand,
              const std::string& before = "") {
    run.WriteFile("s.txt", script);
    Started s;
    s.result = RunCommand(before + ShellQuote(kPlayer) + " s.txt" + (operand == kNone ? "" : " " + ShellQuote(operand)),
                          run.Dir());
    s.trace = run.TraceEvents("t.txt");
    for (const auto& e : s.trace)
        if (e.rfind("message ", 0) == 0) s.messages.push_back(e.substr(8));
    return s;
}

// The first pixel below the menu bar where the two screens differ, -1 for none.
long FirstDifferenceBelowBar(const Bytes& a, const Bytes& b) {
    if (a.size() != 64000 || b.size() != 64000) return 0;
    auto at = std::mismatch(a.begin() + kBelowBar, a.end(), b.begin() + kBelowBar);
    return at.first == a.end() ? -1 : long(at.first - a.begin());
}

bool Has(const std::vector<std::string>& events, const std::string& e) {
    return std::find(events.begin(), events.end(), e) != events.end();
}

TEST(CommandLineFile, APictureOpensInItsFolderAndSaveWritesItBack) {
    testing_support::ScriptRun run;
    fs::create_directories(run.Dir() / "pics");
    fs::copy_file(kPicture, run.Dir() / "pics" / "Picture.PCX");
    Started s = Start(run, kLoadSaveQuit, "pics/Picture.PCX");
    EXPECT_EQ(s.result.status, 0) << s.result.err;
    // The title screen and its demo question come first, as always.
    EXPECT_NE(run.Text("title.txt").find("Demo ? [Y/N]"), std::string::npos);
    EXPECT_TRUE(s.messages.empty()) << s.messages.front();
    Bytes pixels, palette;
    ASSERT_TRUE(pcxtest::DecodeFile(kPicture.parent_path(), kPicture.filename().string(), pixels, palette));
    // The picture under the menu bar, with its own colours.
    EXPECT_EQ(FirstDifferenceBelowBar(run.Bytes("loaded.raw"), pixels), -1);
    EXPECT_TRUE(run.Bytes("loaded.dac") == palette);
    // Save wrote the same picture back to the file in its folder (the program's current folder).
    EXPECT_TRUE(Has(s.trace, "file rename \"CPSV0000.$$$\" \"Picture.PCX\"")) << "no save back";
    Bytes savedPixels, savedPalette;
    EXPECT_TRUE(pcxtest::DecodeFile(run.Dir() / "pics", "Picture.PCX", savedPixels, savedPalette));
    EXPECT_TRUE(savedPixels == pixels);
    EXPECT_TRUE(savedPalette == palette);
    EXPECT_FALSE(fs::exists(run.Dir() / "Picture.PCX"));
    // Outputs stay where the player was started.
    EXPECT_TRUE(run.Exists("loaded.raw"));
}

// A name with letters outside ASCII, given as the host spells it (UTF-8).
TEST(CommandLineFile, ANameInUtf8Opens) {
    testing_support::ScriptRun run;
    fs::copy_file(kPicture, run.Dir() / "\xc3\xa9t\xc3\xa9.pcx");
    Started s = Start(run, kLoadSaveQuit, (run.Dir() / "\xc3\xa9t\xc3\xa9.pcx").string());
    EXPECT_EQ(s.result.status, 0) << s.result.err;
    EXPECT_TRUE(s.messages.empty());
    EXPECT_TRUE(Has(s.trace, "file rename \"CPSV0000.$$$\" \"\\x82t\\x82.pcx\""));
    EXPECT_FALSE(fs::exists(run.Dir() / "CPSV0000.$$$"));
}

// What is not a picture gives Load's messages and an empty canvas; Save then
// never writes over that file, and only a name not taken yet is saved to.
TEST(CommandLineFile, WhatIsNoPictureIsToldAndKept) {
    struct Case {
        const char* what;
        std::string operand;
        std::vector<std::string> messages;  // before the save's
        std::string saved;                  // Save's message
    };
    const std::string picked = "\"Failed to get palette. ";
    const Case cases[] = {
        {"missing", "new.pcx", {picked + "new.pcx\"", "\"Load failed: new.pcx\""}, ""},
        {"not a picture", "notes.txt", {picked + "notes.txt\"", "\"Load failed: notes.txt\""}, "\"Use saveAs first.\""},
        {"a folder", "pics", {picked + "pics\"", "\"Load failed: pics\""}, "\"Use saveAs first.\""},
        {"folder missing", "nowhere/x.pcx",
         {picked + "nowhere\\\\x.pcx\"", "\"Load failed: nowhere\\\\x.pcx\""}, "\"Use saveAs first.\""},
        // A wildcard in a host name is a letter DOS cannot hold.
        {"a wildcard", "*.pcx", {picked + "\\xFE.pcx\"", "\"Load failed: \\xFE.pcx\""}, ""},
        {"a fifo", "pipe.pcx", {picked + "pipe.pcx\"", "\"Load failed: pipe.pcx\""}, "\"Use saveAs first.\""},
        {"not UTF-8", "lat\xe9.pcx", {picked + "lat\\xFE.pcx\"", "\"Load failed: lat\\xFE.pcx\""}, "\"Use saveAs first.\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing_support::ScriptRun run;
        run.WriteFile("notes.txt", "my notes");
        run.WriteFile("lat\xe9.pcx", "not a picture either");
        run.WriteFile("a.pcx", "a");
        fs::create_directories(run.Dir() / "pics");
        ASSERT_EQ(::mkfifo((run.Dir() / "pipe.pcx").c_str(), 0600), 0);
        Started s = Start(run,
                          "trace t.txt\nkey n\nwait 300\nkey Enter\nwait 50\nkey Enter\nwait 50\nvram shown.raw\n"
                          "key F\nkey S\nkey Enter\nwait 50\nkey Enter\nwait 50\n"
                          "key F\nkey Q\nkey Enter\nwait 50\nkey y\nwait 50\n",
                          c.operand);
        EXPECT_EQ(s.result.status, 0) << s.result.err;
        std::vector<std::string> expected = c.messages;
        if (!c.saved.empty()) expected.push_back(c.saved);
        EXPECT_EQ(s.messages, expected);
        const Bytes shown = run.Bytes("shown.raw");
        ASSERT_EQ(shown.size(), 64000u);
        EXPECT_TRUE(std::all_of(shown.begin() + kBelowBar, shown.end(), [](uint8_t p) { return p == 0; }))
            << "an empty canvas";
        EXPECT_EQ(run.Text("notes.txt"), "my notes");
        EXPECT_EQ(run.Text("lat\xe9.pcx"), "not a picture either");
        EXPECT_EQ(run.Text("a.pcx"), "a");
        EXPECT_EQ(fs::symlink_status(run.Dir() / "pipe.pcx").type(), fs::file_type::fifo);
        EXPECT_EQ(fs::exists(run.Dir() / "new.pcx"), c.operand == "new.pcx") << "Save creates a file not there yet";
    }
}

// Names the program could not hold are refused before anything starts.
TEST(CommandLineFile, ANameTooLongOrEmptyIsAUsageError) {
    for (const std::string& operand : {std::string(), std::string(300, 'x') + ".pcx"}) {
        testing_support::ScriptRun run;
        Started s = Start(run, "key n\n", operand);
        EXPECT_EQ(s.result.status, 2) << operand.size();
        EXPECT_NE(s.result.err.find("Usage: chromapad-script"), std::string::npos);
    }
}

// ---- the user's files under a narrow account: a read-only or unreadable
// folder cannot be tested as root, so root runs the player as nobody.

std::string Unprivileged() { return ::geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : ""; }

const std::string kQuit = "key F\nkey Q\nkey Enter\nwait 50\nkey y\nwait 50\n";

TEST(FilesAndTheUser, AReadOnlyFolderAtSaveAndAtAKill) {
    testing_support::ScriptRun run;
    fs::permissions(run.Dir(), fs::perms::all);
    const fs::path ro = run.Dir() / "ro";
    fs::create_directories(ro);
    fs::copy_file(kPicture, ro / "Picture.pcx");
    fs::permissions(ro, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                            fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    const std::string env = "XDG_STATE_HOME=" + ShellQuote((run.Dir() / "state").string()) + " ";
    const Bytes original = pcxtest::ReadHostFile(ro / "Picture.pcx");

    Started saved = Start(run, "trace t.txt\nkey n\nwait 500\nkey F\nkey S\nkey Enter\nwait 50\nkey Enter\nwait 50\n" + kQuit,
                          (ro / "Picture.pcx").string(), env + Unprivileged());
    EXPECT_EQ(saved.result.status, 0) << saved.result.err;
    EXPECT_EQ(saved.messages, std::vector<std::string>{"\"Picture.pcx save failed.\""});
    EXPECT_TRUE(pcxtest::ReadHostFile(ro / "Picture.pcx") == original);
    EXPECT_EQ(std::distance(fs::directory_iterator(ro), fs::directory_iterator()), 1) << "nothing left beside it";

    // Killed: the picture goes to the per-user folder, and the line says where.
    // The signal comes once the picture is on the screen (its vram written), however long start-up takes.
    const std::string killOnceShown =
        "killed() { \"$@\" & p=$!; i=0; while [ \"$(stat -c %s before.raw 2>/dev/null)\" != 64000 ] && [ $i -lt 1200 ];"
        " do sleep 0.05; i=$((i+1)); done; kill -TERM $p; wait $p; }; killed env ";
    Started killed = Start(run, "limit 100000000000\nkey n\nwait 500\nvram before.raw\nwait 99999999999\n",
                           (ro / "Picture.pcx").string(), killOnceShown + env + Unprivileged());
    const fs::path rescued = run.Dir() / "state" / "chromapad" / "chromapad-rescue.pcx";
    EXPECT_EQ(killed.result.status, 128 + 15);
    EXPECT_EQ(killed.result.err, "chromapad-script: ended by signal 15; the picture was saved as " + rescued.string() + "\n");
    Bytes pixels, palette;
    ASSERT_TRUE(pcxtest::DecodeFile(rescued.parent_path(), rescued.filename().string(), pixels, palette));
    EXPECT_EQ(FirstDifferenceBelowBar(run.Bytes("before.raw"), pixels), -1);
    EXPECT_TRUE(pcxtest::ReadHostFile(ro / "Picture.pcx") == original);
    fs::permissions(ro, fs::perms::owner_all);
}

// A file spec naming a folder that cannot be read finds nothing there.
TEST(FilesAndTheUser, AFolderThatCannotBeReadGivesFilenameError) {
    testing_support::ScriptRun run;
    fs::permissions(run.Dir(), fs::perms::all);
    fs::create_directories(run.Dir() / "locked");
    run.WriteFile("locked/a.pcx", "a");
    fs::permissions(run.Dir() / "locked", fs::perms::none);
    Started s = Start(run, "trace t.txt\nkey n\nwait 300\nkey F\nkey L\nkey Enter\nwait 50\n"
                           "type \"locked\\\\*.pcx\\n\"\nwait 50\nkey Enter\nwait 50\n" + kQuit,
                      kNone, Unprivileged());
    fs::permissions(run.Dir() / "locked", fs::perms::owner_all);
    EXPECT_EQ(s.result.status, 0) << s.result.err;
    EXPECT_EQ(s.messages, std::vector<std::string>{"\"Filename error.\""});
}

// A file-size limit makes the save fail and say so; the program goes on.
TEST(FilesAndTheUser, AFileSizeLimitFailsTheSaveInsteadOfKilling) {
    testing_support::ScriptRun run;
    fs::copy_file(kPicture, run.Dir() / "Picture.pcx");
    const Bytes original = pcxtest::ReadHostFile(run.Dir() / "Picture.pcx");
    ASSERT_GT(original.size(), 16u * 512u);
    Started s = Start(run, "trace t.txt\nkey n\nwait 500\nkey F\nkey S\nkey Enter\nwait 50\nkey Enter\nwait 50\n" + kQuit,
                      "Picture.pcx", "ulimit -f 16; ");
    EXPECT_EQ(s.result.status, 0) << s.result.err;
    EXPECT_EQ(s.messages, std::vector<std::string>{"\"Picture.pcx save failed.\""});
    EXPECT_TRUE(pcxtest::ReadHostFile(run.Dir() / "Picture.pcx") == original);
    EXPECT_FALSE(fs::exists(run.Dir() / "CPSV0000.$$$"));
}

// What a save cut short left behind goes at the next start; a temporary
// another copy of the program is still writing stays.
TEST(FilesAndTheUser, TemporariesLeftByAKillAreRemovedAtTheNextStart) {
    testing_support::ScriptRun run;
    run.WriteFile("CPSV0001.$$$", "half a picture");
    run.WriteFile("cpsv00a2.$$$", "another");
    run.WriteFile("CPSV0003.$$$", "being written");
    run.WriteFile("CPSV.TXT", "mine");
    const int writer = ::open((run.Dir() / "CPSV0003.$$$").c_str(), O_RDWR);
    ASSERT_EQ(::flock(writer, LOCK_EX | LOCK_NB), 0);
    Started s = Start(run, "key n\nwait 300\n" + kQuit, kNone);
    ::close(writer);
    EXPECT_EQ(s.result.status, 0) << s.result.err;
    EXPECT_FALSE(run.Exists("CPSV0001.$$$"));
    EXPECT_FALSE(run.Exists("cpsv00a2.$$$"));
    EXPECT_EQ(run.Text("CPSV0003.$$$"), "being written");
    EXPECT_EQ(run.Text("CPSV.TXT"), "mine");
}

// A file spec above the start folder, and one from the host's root.
TEST(FilesAndTheUser, AFileSpecReachesEveryFolder) {
    testing_support::ScriptRun run;
    fs::create_directories(run.Dir() / "start");
    fs::create_directories(run.Dir() / "up");
    fs::copy_file(kPicture, run.Dir() / "up" / "a.pcx");
    const fs::path shortRoot = "/tmp/c" + std::to_string(::getpid() % 100000);
    fs::create_directories(shortRoot);
    fs::copy_file(kPicture, shortRoot / "b.pcx", fs::copy_options::overwrite_existing);
    struct Case { std::string typed, loaded; };
    const Case cases[] = {{"..\\up\\*.pcx", "..\\up\\a.pcx"},
                          {shortRoot.string() + "/*.pcx", shortRoot.string() + "/b.pcx"},
                          {"C:" + shortRoot.string() + "\\*.pcx", "C:" + shortRoot.string() + "\\b.pcx"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        std::string typed;
        for (char ch : c.typed) typed += ch == '\\' ? "\\\\" : std::string(1, ch);
        run.WriteFile("s.txt", "trace t.txt\nkey n\nwait 300\nkey F\nkey L\nkey Enter\nwait 50\ntype \"" + typed +
                                   "\\n\"\nwait 50\nkey Enter\nwait 50\nkey y\nwait 300\nvram v.raw\n" + kQuit);
        auto r = RunCommand(ShellQuote(kPlayer) + " ../s.txt", run.Dir() / "start");
        EXPECT_EQ(r.status, 0) << r.err;
        const auto trace = testing_support::ReadTraceEvents(run.Dir() / "start" / "t.txt");
        EXPECT_TRUE(Has(trace, "file open " + machine::TraceQuote(c.loaded)));
        for (const auto& e : trace) EXPECT_NE(e.rfind("message ", 0), 0u) << e;
        Bytes pixels, palette;
        ASSERT_TRUE(pcxtest::DecodeFile(kPicture.parent_path(), kPicture.filename().string(), pixels, palette));
        EXPECT_EQ(FirstDifferenceBelowBar(pcxtest::ReadHostFile(run.Dir() / "start" / "v.raw"), pixels), -1);
    }
    fs::remove_all(shortRoot);
}

}  // namespace
