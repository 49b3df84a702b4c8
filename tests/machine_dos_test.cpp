// DOS files, names, devices, printer ports and the run time.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/machine/host.h"
#include "platform/machine/machine.h"
#include "support/script_harness.h"

using namespace machine;
namespace fs = std::filesystem;

namespace {

// Checks the machine's DOS and BIOS services against real files on the host: names, searches,
// devices, printer capture, port status, heap, number parsing and random numbers. DosTest fills a
// start folder and a data folder and points the machine at them with host::Reset, so a test can
// compare what a DOS call reports with what lies on the disk. The machine is shared state: a test
// that needs other settings resets it again, and the tests without the fixture reset or run it
// themselves. Results are DOS error numbers, chiefly 2 file not found, 3 path not found, 5 access
// denied and 18 no more files.
class DosTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directory(run.Dir() / "Pics");
        // The names mix upper and lower case on purpose, so a lookup that compared them exactly
        // would fail in the tests below.
        run.WriteFile("B.PCX", "bee");
        run.WriteFile("Pics/One.pcx", "1");
        run.WriteFile("Pics/two.PCX", "22");
        run.WriteFile("Pics/notes.txt", "n");
        fs::create_directory(data / "x");
        std::ofstream(data / "x" / "Font.CHR") << "font";
        Settings st;
        st.currentDir = run.Dir();
        st.dataDir = data / "x";
        // Comes last, when both folders are filled and the settings name them.
        host::Reset(st);
    }
    void TearDown() override { fs::remove_all(data / "x"); }

    // Gives "<error>" when the open fails, so an empty string means a file that opened and held
    // nothing. Reads at most 64 bytes, enough for the short contents used here.
    std::string ReadAll(std::string_view name) {
        DosHandle h;
        if (DosOpen(name, kOpenRead, h) != 0) return "<error>";
        char buf[64];
        uint16_t done = 0;
        DosRead(h, buf, sizeof buf, done);
        DosClose(h);
        return std::string(buf, done);
    }

    // Collects names in the order the machine gives them, and the tests compare that order too.
    // Any error ends the loop, so a missing folder and a search without a match both give an empty
    // list; tests that care call FindFirst themselves.
    std::vector<std::string> Find(std::string_view pattern, uint8_t attr) {
        std::vector<std::string> names;
        SearchRec rec;
        for (uint16_t e = FindFirst(pattern, attr, rec); e == 0; e = FindNext(rec)) names.push_back(rec.name);
        FindClose(rec);
        return names;
    }

    testing_support::ScriptRun run;
    testing_support::ScriptRun dataRun;
    // Built from dataRun, so it must stay declared after it.
    fs::path data = dataRun.Dir();
};

TEST_F(DosTest, NamesAreCaseInsensitiveWithBothSeparators) {
    EXPECT_EQ(ReadAll("b.pcx"), "bee");
    EXPECT_EQ(ReadAll("pics\\ONE.PCX"), "1");
    EXPECT_EQ(ReadAll("PICS/Two.pcx"), "22");
    // C:\ is the host's root; the current directory is where the machine started.
    const std::string here = GetCurrentDir();
    EXPECT_EQ(ReadAll(here + "\\pics\\..\\B.pcx"), "bee");
    // substr(3) drops the "C:\" in front, and the two ".." before it must have no effect.
    EXPECT_EQ(ReadAll("C:\\..\\..\\" + here.substr(3) + "\\b.pcx"), "bee") << "nothing lies above the root";
    EXPECT_EQ(ReadAll(run.Dir().string() + "/Pics/One.pcx"), "1") << "a host path from the root";
    EXPECT_EQ(ReadAll("..\\" + run.Dir().filename().string() + "\\b.pcx"), "bee") << "above the start folder";
    DosHandle h;
    // Three different refusals: the file is missing, its folder is missing, and the name is a
    // folder.
    EXPECT_EQ(DosOpen("missing.pcx", kOpenRead, h), 2);
    EXPECT_EQ(DosOpen("nodir\\b.pcx", kOpenRead, h), 3);
    EXPECT_EQ(DosOpen("pics", kOpenRead, h), 5);
}

TEST_F(DosTest, CreateWriteSeekAndRename) {
    DosHandle h;
    ASSERT_EQ(DosCreate("b.pcx", h), 0) << "the existing B.PCX is truncated";
    uint16_t done;
    EXPECT_EQ(DosWrite(h, "hello", 5, done), 0);
    EXPECT_EQ(done, 5);
    uint32_t pos, size;
    // Back to offset 2, where a write of no bytes cuts the file: "hello" becomes "he".
    EXPECT_EQ(DosSeek(h, 2, kSeekStart, pos), 0);
    EXPECT_EQ(DosWrite(h, "", 0, done), 0);  // cuts the file here
    EXPECT_EQ(DosFileSize(h, size), 0);
    EXPECT_EQ(size, 2u);
    EXPECT_EQ(DosClose(h), 0);
    // The handle is already closed, and 6 is DOS's invalid handle.
    EXPECT_EQ(DosClose(h), 6);
    EXPECT_EQ(run.Text("B.PCX"), "he");
    // The create must not leave a second file that differs only in case. On a host that ignores
    // case both names exist but are the same file, which the last condition allows.
    EXPECT_FALSE(fs::exists(run.Dir() / "b.pcx") && fs::exists(run.Dir() / "B.PCX") &&
                 !fs::equivalent(run.Dir() / "b.pcx", run.Dir() / "B.PCX"));
    EXPECT_EQ(DosRename("b.PCX", "pics\\moved.pcx"), 0);
    EXPECT_EQ(ReadAll("PICS\\MOVED.PCX"), "he");
    // A rename never takes the place of an existing file; DosReplace is the call that does.
    EXPECT_EQ(DosRename("pics\\moved.pcx", "pics\\one.pcx"), 5);
    EXPECT_EQ(DosDelete("pics\\MOVED.pcx"), 0);
    EXPECT_EQ(DosDelete("pics\\MOVED.pcx"), 2);
}

TEST_F(DosTest, TooManyOpenFiles) {
    std::vector<DosHandle> hs;
    DosHandle h;
    uint16_t e;
    while ((e = DosOpen("b.pcx", kOpenRead, h)) == 0) hs.push_back(h);
    EXPECT_EQ(e, 4);
    // DOS gives a program 20 handles, and its five standard ones are taken from the start.
    EXPECT_EQ(hs.size(), 15u);
}

TEST_F(DosTest, BareDataNamesFallBackToTheDataDirectory) {
    EXPECT_EQ(ReadAll("font.chr"), "font");
    DosHandle h;
    // The folder pics exists, so the error is 2 and not 3: the file is simply not looked for
    // elsewhere once the name has a path.
    EXPECT_EQ(DosOpen("pics\\font.chr", kOpenRead, h), 2) << "only bare names";
    EXPECT_EQ(DosOpen("font.chr", kOpenWrite, h), 2) << "only for reading";
}

TEST_F(DosTest, SystemFontFilesComeWholeFromTheFontFolderByBareName) {
    fs::create_directory(data / "x" / "fonts");
    // 5003 bytes with a different ending, so a read that stops early or drops the tail shows up.
    std::ofstream(data / "x" / "fonts" / "glyphs.jhf", std::ios::binary) << std::string(5000, 'g') + "end";
    host::SetFontDir(data / "x" / "fonts");
    struct Case { const char* name; bool found; };
    const Case cases[] = {
        {"glyphs.jhf", true},
        {"fonts/glyphs.jhf", false},    // a bare name only
        {"..\\glyphs.jhf", false},
        {"missing.jhf", false},
    };
    for (const Case& c : cases) {
        // Old contents that a successful read has to replace, not add to.
        std::string text = "old";
        EXPECT_EQ(ReadSystemFontFile(c.name, text), c.found) << c.name;
        if (c.found) {
            EXPECT_EQ(text, std::string(5000, 'g') + "end") << c.name;
        }
    }
}

TEST_F(DosTest, FindFirstWildcardsAndAttributes) {
    // With attribute 0 folders are left out; 63 sets all six attribute bits and brings them in.
    EXPECT_EQ(Find("*.*", 0), (std::vector<std::string>{"B.PCX"}));
    // The start folder is a folder below the root, so "." and ".." are listed.
    EXPECT_EQ(Find("*.*", 63), (std::vector<std::string>{".", "..", "B.PCX", "PICS"}));
    for (const std::string& name : Find("C:\\*.*", 63)) EXPECT_TRUE(name != "." && name != "..") << "at the root";
    EXPECT_EQ(Find("pics\\*.pcx", 0), (std::vector<std::string>{"ONE.PCX", "TWO.PCX"}));
    EXPECT_EQ(Find("PICS/*.*", 63), (std::vector<std::string>{".", "..", "NOTES.TXT", "ONE.PCX", "TWO.PCX"}));
    EXPECT_EQ(Find("pics\\?WO.*", 0), (std::vector<std::string>{"TWO.PCX"}));
    EXPECT_EQ(Find("pics\\ON???.P*", 0), (std::vector<std::string>{"ONE.PCX"}));
    EXPECT_EQ(Find("pics\\*", 0), (std::vector<std::string>{})) << "no extension in the pattern";
    SearchRec rec;
    // The two ways to find nothing have different numbers: 18 when no name matches, 3 when the
    // folder is missing.
    EXPECT_EQ(FindFirst("*.gif", 63, rec), 18);
    EXPECT_EQ(FindFirst("nodir\\*.*", 63, rec), 3);
    ASSERT_EQ(FindFirst("pics\\two.pcx", 0, rec), 0);
    EXPECT_EQ(rec.size, 2u);
    EXPECT_EQ(rec.attr & kAttrDirectory, 0);
    // The pattern has no wildcard, so the search is over after its one match.
    EXPECT_EQ(FindNext(rec), 18);
}

TEST_F(DosTest, FSplitAndCurrentDirectory) {
    std::string d, n, e;
    // The folder part keeps its last separator and the extension keeps its dot, so the three parts
    // joined give the name again.
    FSplit("C:\\pics\\cat.pcx", d, n, e);
    EXPECT_EQ(d, "C:\\pics\\");
    EXPECT_EQ(n, "cat");
    EXPECT_EQ(e, ".pcx");
    // The dot belongs to a folder name, so only what follows the last separator may give an
    // extension.
    FSplit("a/b.c/noext", d, n, e);
    EXPECT_EQ(d, "a/b.c/");
    EXPECT_EQ(n, "noext");
    EXPECT_EQ(e, "");
    FSplit("*.pcx", d, n, e);
    EXPECT_EQ(d, "");
    EXPECT_EQ(n, "*");
    // Builds the expected name from the host path: each part below the root in capitals after a
    // backslash, so /tmp/a becomes C:\TMP\A.
    std::string start = "C:";
    for (const auto& part : run.Dir().relative_path()) {
        start += "\\";
        // The cast keeps bytes above 7Fh from reaching toupper as negative values, which it does
        // not accept.
        for (char ch : part.string()) start += char(std::toupper(uint8_t(ch)));
    }
    EXPECT_EQ(GetCurrentDir(), start);
    EXPECT_EQ(ChDir("pics"), 0);
    EXPECT_EQ(GetCurrentDir(), start + "\\PICS");
    EXPECT_EQ(ReadAll("one.pcx"), "1");
    EXPECT_EQ(ChDir("nowhere"), 3);
    EXPECT_EQ(ChDir("\\"), 0);
    // The root keeps its closing backslash, while the folder names above end without one.
    EXPECT_EQ(GetCurrentDir(), "C:\\");
}

TEST_F(DosTest, DevicesAndRawMode) {
    struct Case { const char* name; bool device; };
    // Device names count in any case, with any extension and behind any folder. LPT4 is no device,
    // so creating it makes a plain file.
    const Case cases[] = {{"LPT1", true}, {"prn", true},   {"Lpt2.txt", true}, {"nul", true},
                          {"CON", true},  {"com3", true},  {"aux", true},      {"pics\\lpt1", true},
                          {"lpt4", false}, {"b.pcx", false}};
    for (const Case& c : cases) {
        DosHandle h;
        ASSERT_EQ(DosCreate(c.name, h), 0) << c.name;
        Registers r;
        // Function 4400h reads the handle's information word; bit 7 of dx is set for a device and
        // clear for a file.
        r.ax = 0x4400;
        r.bx = h;
        Intr(0x21, r);
        EXPECT_EQ(r.flags & kCarryFlag, 0);
        EXPECT_EQ((r.dx & 0x80) != 0, c.device) << c.name;
        // Function 4401h sets that word, which DOS allows only for devices; a file answers with
        // the carry flag. A0h is the device bit 80h with the raw bit 20h, and the high byte must
        // be 0.
        r.ax = 0x4401;
        r.bx = h;
        r.dx = 0xA0;
        Intr(0x21, r);
        EXPECT_EQ((r.flags & kCarryFlag) != 0, !c.device) << c.name;
        DosClose(h);
    }
}

TEST_F(DosTest, PrinterOutputIsCapturedAppendedAndCookedStopsAtCtrlZ) {
    DosHandle h;
    ASSERT_EQ(DosOpen("LPT1", kOpenWrite, h), 0);
    uint16_t done;
    // In cooked mode output stops at Ctrl-Z (1Ah), so 2 of the 5 bytes count as written and there
    // is no error. The literal is split because c and d would otherwise be read as more hex
    // digits.
    EXPECT_EQ(DosWrite(h, "ab\x1A" "cd", 5, done), 0);
    EXPECT_EQ(done, 2);
    Registers r;
    r.ax = 0x4400; r.bx = h;
    Intr(0x21, r);
    // Adds the raw bit to the flags just read and clears the high byte, as function 4401h
    // requires. In raw mode the Ctrl-Z below goes through like any other byte.
    r.ax = 0x4401; r.dx = uint16_t((r.dx | 0x20) & 0xFF);
    Intr(0x21, r);
    EXPECT_EQ(DosWrite(h, "\x1A" "ef", 3, done), 0);
    EXPECT_EQ(done, 3);
    DosClose(h);
    r = Registers{};
    // Function 0 of interrupt 17h prints the character in al on port dx, past any DOS handle, yet
    // it lands in the same capture file.
    r.ah = 0x00; r.al = 'g'; r.dx = 0;
    Intr(0x17, r);
    EXPECT_EQ(r.ah, 0x90);
    Settings again;
    again.currentDir = run.Dir();
    host::Reset(again);  // a new run appends to the same capture
    ASSERT_EQ(DosCreate("prn", h), 0);
    DosWrite(h, "h", 1, done);
    DosClose(h);
    // All the output in order: two cooked bytes, three raw ones, the g from the BIOS call and the
    // h after the reset.
    EXPECT_EQ(run.Text("lpt1.prn"), "ab\x1A" "efgh");
}

TEST(PortStatus, SettingsShowInBiosStatus) {
    struct Case { PortStatus status; uint8_t lpt; uint8_t comLine; };
    const Case cases[] = {{PortStatus::Ready, 0x90, 0x60},   {PortStatus::Busy, 0x10, 0x00},
                          {PortStatus::OffLine, 0x00, 0x80}, {PortStatus::PaperOut, 0x38, 0x80},
                          {PortStatus::IoError, 0x98, 0x6E}};
    testing_support::ScriptRun run;
    for (const Case& c : cases) {
        Settings st;
        st.currentDir = run.Dir();
        // Both arrays count from 0, as dx does in the calls below: lpt[1] is LPT2 and com[2] is
        // COM3.
        st.lpt[1] = c.status;
        st.com[2] = c.status;
        host::Reset(st);
        Registers r;
        r.ah = 0x02; r.dx = 1;
        Intr(0x17, r);
        EXPECT_EQ(r.ah, c.lpt);
        r = Registers{};
        r.ah = 0x03; r.dx = 2;
        Intr(0x14, r);
        EXPECT_EQ(r.ah, c.comLine);
        DosHandle h;
        uint16_t done;
        DosOpen("LPT2", kOpenWrite, h);
        EXPECT_EQ(DosWrite(h, "x", 1, done) == 0, c.status == PortStatus::Ready);
        DosClose(h);
    }
    // Five writes were tried, one for each status, and only the ready port took its byte.
    EXPECT_EQ(run.Text("lpt2.prn"), "x");
}

TEST(Heap, MemAvailAndMaxAvailFollowFirstFit) {
    Settings st;
    st.heapBytes = 10000;
    host::Reset(st);
    EXPECT_EQ(MemAvail(), 10000u);
    void* a = GetMem(1000);
    void* b = GetMem(3);  // rounded to 8
    void* c = GetMem(2000);
    // 10000 - 1000 - 8 - 2000 = 6992: the 3-byte request costs 8.
    EXPECT_EQ(MemAvail(), 10000u - 1000 - 8 - 2000);
    FreeMem(a, 1000);
    // The freed 1000 bytes lie in front of b, so the largest single block is still the 6992 at the
    // end, although more is free in total.
    EXPECT_EQ(MaxAvail(), 10000u - 3008);
    void* d = GetMem(500);
    EXPECT_EQ(d, a) << "first fit reuses the hole";
    // The size must be the one asked for; it is rounded to 8 again, so the whole block comes back.
    FreeMem(b, 3);
    FreeMem(d, 500);
    // The freed neighbours a and b form a hole of 1008 bytes, still smaller than the 6992 at the
    // end. Together they make the 8000 that MemAvail gives.
    EXPECT_EQ(MaxAvail(), 10000u - 3008);
    EXPECT_EQ(MemAvail(), 10000u - 2000);
    FreeMem(c, 2000);
    // With c freed as well, all the pieces must have joined into one block again.
    EXPECT_EQ(MaxAvail(), 10000u);
    EXPECT_EQ(GetMem(0), nullptr);
}

TEST(Heap, OverflowStopsWithRunTimeError203) {
    Settings st;
    st.heapBytes = 4096;
    // A backend without real time: a poll moves the clock on by 1 ms and a sleep by its full
    // length, so no run here waits.
    struct NullClock : Backend {
        uint64_t t = 0;
        uint64_t NowMs() override { return t; }
        void Poll(PollKind) override { ++t; }
        void Sleep(uint32_t ms) override { t += ms; }
        void Speaker(uint16_t) override {}
    } clock;
    testing::internal::CaptureStderr();
    // 4000 + 200 exceeds the 4096 bytes of the heap, so the second request fails; the error number
    // becomes the run's status.
    EXPECT_EQ(host::Run(clock, st, [] { GetMem(4000); GetMem(200); }), 203);
    // The address of a local variable was never handed out by GetMem.
    EXPECT_EQ(host::Run(clock, st, [] { int x; FreeMem(&x, 4); }), 204);
    // Said on the host's side too: the text screen does not survive the mode change.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "chromapad: runtime error 203 (out of memory: the heap is full)\n"
              "chromapad: runtime error 204 (invalid pointer operation)\n");
    EXPECT_EQ(host::Run(clock, st, [] { Halt(3); }), 3);
    EXPECT_EQ(host::Run(clock, st, [] {}), 0);
}

TEST(RunTime, ValGivesThePositionOfTheBadCharacter) {
    // code is 0 for a good number and otherwise the position, counted from 1, of the first
    // character that does not fit. The value of a failed case is not compared.
    struct Case { const char* text; int32_t value; int16_t code; };
    // Text that ends too early gives the position after its end: "-" gives 2 and the empty string
    // 1. Blanks are accepted in front but not behind. 2147483648 fails at its tenth digit, where
    // it leaves the range, while the same digits with a minus still fit.
    const Case cases[] = {{"123", 123, 0},  {"-45", -45, 0},       {"+7", 7, 0},   {"$1F", 31, 0},
                          {"12a", 0, 3},    {"", 0, 1},            {"-", 0, 2},    {"1 ", 0, 2},
                          {" 5", 5, 0},     {"2147483647", 2147483647, 0},
                          {"2147483648", 0, 10}, {"-2147483648", INT32_MIN, 0}, {"3.5", 0, 2},
                          {"$", 0, 2},      {"0x10", 0, 2}};
    for (const Case& c : cases) {
        // Starts at -1, so a call that left value or code untouched would not pass for a success.
        int32_t v = -1;
        int16_t code = -1;
        Val(c.text, v, code);
        EXPECT_EQ(code, c.code) << '"' << c.text << '"';
        if (c.code == 0) { EXPECT_EQ(v, c.value) << c.text; }
    }
    struct RealCase { const char* text; double value; int16_t code; };
    const RealCase reals[] = {{"1.5", 1.5, 0}, {"-2e3", -2000, 0}, {".25", 0.25, 0},
                              {"1.5x", 0, 4},  {"1e", 0, 3},       {"abc", 0, 1}};
    for (const RealCase& c : reals) {
        double v = -1;
        int16_t code = -1;
        Val(c.text, v, code);
        EXPECT_EQ(code, c.code) << c.text;
        if (c.code == 0) { EXPECT_DOUBLE_EQ(v, c.value); }
    }
}

TEST(RunTime, RandomRepeatsFromTheFixedSeed) {
    host::Reset(Settings{});
    std::vector<uint16_t> first;
    for (int i = 0; i < 20; ++i) first.push_back(Random(100));
    for (uint16_t v : first) EXPECT_LT(v, 100);
    // A generator stuck on one value would pass the range check above and the repeat below.
    EXPECT_NE(std::count(first.begin(), first.end(), first[0]), 20);
    host::Reset(Settings{});
    for (int i = 0; i < 20; ++i) EXPECT_EQ(Random(100), first[i]);
    // Random gives values below its argument; 0 leaves no such value, and the answer is 0.
    EXPECT_EQ(Random(0), 0);
    double r = RandomReal();
    EXPECT_GE(r, 0.0);
    EXPECT_LT(r, 1.0);
}

// Host names in UTF-8 are shown in code page 437; what it cannot hold (not in
// the code page, not UTF-8, not allowed in a DOS name) becomes 0FEh, and the
// name still opens under what the listing showed.
TEST_F(DosTest, NamesInCodePage437BothWays) {
    struct Case {
        const char* host;    // as stored on the host
        const char* listed;  // as FindFirst gives it
    };
    // The names that fit eight characters and an extension are listed with their ASCII letters in
    // capitals; the two longer ones keep their case. The euro sign is one valid sequence and
    // becomes one 0FEh, whereas the broken sequence gives one for each of its two bytes.
    const Case cases[] = {
        {"\xc3\xa9t\xc3\xa9.pcx", "\x82T\x82.PCX"},              // e acute is 82h
        {"\xc3\x85se.pcx", "\x8FSE.PCX"},                         // A ring is 8Fh
        {"euro\xe2\x82\xac.pcx", "EURO\xFE.PCX"},                 // no euro sign in the code page
        {"lat1\xe9.pcx", "LAT1\xFE.PCX"},                         // not UTF-8
        {"cut\xe2\x82.pcx", "CUT\xFE\xFE.PCX"},                   // a sequence cut short: each byte
        {"star*.pcx", "STAR\xFE.PCX"},                            // a wildcard in a host name
        {"back\\slash.pcx", "back\xFEslash.pcx"},                 // a separator in a host name
        {"new\nline.pcx", "NEW\xFELINE.PCX"},                     // a control character
        {"photo [1].pcx", "photo [1].pcx"},                       // long-name characters stay
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.listed);
        // A new folder for each case, so the listing can hold only the one name and 0FEh has a
        // single file to match.
        fs::create_directory(run.Dir() / "names");
        std::ofstream(run.Dir() / "names" / c.host) << "picture";
        const std::vector<std::string> listed = Find("names\\*.*", 0);
        ASSERT_EQ(listed.size(), 1u);
        EXPECT_EQ(listed[0], c.listed);
        EXPECT_EQ(ReadAll(std::string("names\\") + c.listed), "picture") << "opens as listed";
        fs::remove_all(run.Dir() / "names");
    }
    // A DOS name typed in code page 437 is created under its UTF-8 name.
    DosHandle h;
    ASSERT_EQ(DosCreate("caf\x82.pcx", h), 0);
    DosClose(h);
    EXPECT_TRUE(fs::exists(run.Dir() / "caf\xc3\xa9.pcx"));
    EXPECT_FALSE(fs::exists(run.Dir() / "caf\x82.pcx"));
    // The empty string means opened and empty, since ReadAll gives "<error>" for a name it cannot
    // find.
    EXPECT_EQ(ReadAll("CAF\x82.PCX"), "") << "and found again ignoring case";
}

// Only plain files are opened: a FIFO (which would hold open() until someone
// wrote to it) or a device is refused at once, wherever it is found.
TEST_F(DosTest, OnlyPlainFilesOpen) {
    ASSERT_EQ(::mkfifo((run.Dir() / "pipe.pcx").c_str(), 0600), 0);
    // The fallback to the data folder is a second way to a file and has to make the same check.
    ASSERT_EQ(::mkfifo((data / "x" / "PRINTER.DAT").c_str(), 0600), 0);
    // The link itself is harmless to list, but it leads to a device, and what it leads to decides.
    fs::create_symlink("/dev/null", run.Dir() / "null.pcx");
    DosHandle h;
    EXPECT_EQ(DosOpen("pipe.pcx", kOpenRead, h), 5);
    EXPECT_EQ(DosOpen("PIPE.PCX", kOpenReadWrite, h), 5);
    EXPECT_EQ(DosCreate("pipe.pcx", h), 5);
    EXPECT_EQ(DosOpen("printer.dat", kOpenRead, h), 5) << "in the data folder";
    EXPECT_EQ(DosOpen("null.pcx", kOpenRead, h), 5);
    SearchRec rec;
    ASSERT_EQ(FindFirst("pipe.pcx", 63, rec), 0);
    EXPECT_EQ(rec.attr & 0x04, 0x04) << "listed as a system file";
    EXPECT_EQ(FindFirst("pipe.pcx", 0, rec), 18) << "and left out of a plain search";
    // The refused create must also leave the FIFO in place and not put a plain file there.
    EXPECT_EQ(fs::symlink_status(run.Dir() / "pipe.pcx").type(), fs::file_type::fifo);
}

// A replace is one rename: the target always holds the old or the new file.
TEST_F(DosTest, ReplaceRenamesOverAPlainFileOnly) {
    run.WriteFile("new.tmp", "new");
    EXPECT_EQ(DosReplace("new.tmp", "b.pcx"), 0);
    EXPECT_EQ(run.Text("B.PCX"), "new") << "the host name's own case stays";
    EXPECT_FALSE(run.Exists("new.tmp"));
    EXPECT_FALSE(run.Exists("b.pcx"));
    run.WriteFile("two.tmp", "two");
    EXPECT_EQ(DosReplace("two.tmp", "fresh.pcx"), 0) << "nothing there yet";
    EXPECT_EQ(run.Text("fresh.pcx"), "two");
    // The data are synced before the rename through a descriptor of its own:
    // a file that cannot be read back is still put in place.
    run.WriteFile("wo.tmp", "write-only");
    // Without read permission, the attempt to open the file for syncing can fail, and the rename
    // must go ahead all the same.
    fs::permissions(run.Dir() / "wo.tmp", fs::perms::owner_write);
    EXPECT_EQ(DosReplace("wo.tmp", "fresh.pcx"), 0);
    // The permissions moved along with the file, so reading has to be allowed again before the
    // contents can be compared.
    fs::permissions(run.Dir() / "fresh.pcx", fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(run.Text("fresh.pcx"), "write-only");

    ASSERT_EQ(::mkfifo((run.Dir() / "fifo.pcx").c_str(), 0600), 0);
    fs::create_symlink("gone.pcx", run.Dir() / "dangling.pcx");
    struct Case { const char* target; uint16_t error; };
    // A folder, a FIFO, a link that leads nowhere and a device are refused with 5; a missing
    // folder gives 3.
    const Case refused[] = {{"pics", 5}, {"fifo.pcx", 5}, {"dangling.pcx", 5}, {"lpt1", 5}, {"nodir\\x.pcx", 3}};
    for (const Case& c : refused) {
        run.WriteFile("t.tmp", "t");
        EXPECT_EQ(DosReplace("t.tmp", c.target), c.error) << c.target;
        // A refused replace must leave the source with its contents, or the new data would be
        // lost.
        EXPECT_EQ(run.Text("t.tmp"), "t") << c.target;
    }
    EXPECT_EQ(fs::symlink_status(run.Dir() / "fifo.pcx").type(), fs::file_type::fifo);
    EXPECT_EQ(fs::symlink_status(run.Dir() / "dangling.pcx").type(), fs::file_type::symlink);
    EXPECT_EQ(DosReplace("missing.tmp", "b.pcx"), 2);
}

// The folder's names are read once and kept while the folder is unchanged;
// a change by another program (which moves the folder's time) is seen, and
// the machine's own changes are kept in step.
TEST_F(DosTest, ALookupSeesEveryChangeToTheFolder) {
    const fs::path pics = run.Dir() / "Pics";
    // A folder last changed a while ago, so its listing is kept.
    const auto settle = [&] { fs::last_write_time(pics, fs::file_time_type::clock::now() - std::chrono::hours(1)); };
    settle();
    DosHandle h;
    // This failed lookup reads the folder, so a listing without THREE.PCX is now on hand and the
    // next lookup must not trust it.
    EXPECT_EQ(DosOpen("pics\\three.pcx", kOpenRead, h), 2);
    std::ofstream(pics / "THREE.PCX") << "3";  // another program's file
    EXPECT_EQ(ReadAll("pics\\three.pcx"), "3");
    // Sets the folder's time back again so that the listing with THREE.PCX is the one kept when
    // the file is removed below.
    settle();
    EXPECT_EQ(ReadAll("pics\\three.pcx"), "3");
    fs::remove(pics / "THREE.PCX");
    EXPECT_EQ(DosOpen("pics\\three.pcx", kOpenRead, h), 2);
    settle();
    // The machine's own create, rename and delete.
    ASSERT_EQ(DosCreate("pics\\Four.pcx", h), 0);
    DosClose(h);
    EXPECT_EQ(ReadAll("pics\\FOUR.PCX"), "");
    EXPECT_EQ(DosRename("pics\\four.pcx", "pics\\Five.pcx"), 0);
    // After the rename the old name must be gone from the kept listing as well as the new one
    // added.
    EXPECT_EQ(DosOpen("pics\\FOUR.PCX", kOpenRead, h), 2);
    EXPECT_EQ(ReadAll("pics\\FIVE.PCX"), "");
    EXPECT_EQ(DosDelete("pics\\five.PCX"), 0);
    EXPECT_EQ(DosOpen("pics\\FIVE.PCX", kOpenRead, h), 2);
    EXPECT_EQ(ReadAll("pics\\one.PCX"), "1");
}

// A file being written stays until it is closed: another copy of the program
// cannot delete it from under the writer.
TEST_F(DosTest, AFileBeingWrittenCannotBeDeleted) {
    DosHandle h;
    ASSERT_EQ(DosCreate("busy.pcx", h), 0);
    // A lock taken with flock belongs to the open file, not to the process, so this second open
    // meets the writer's lock just as another program would.
    const int other = ::open((run.Dir() / "busy.pcx").c_str(), O_RDONLY);
    // LOCK_NB makes the call fail at once; without it the test would wait for a lock that its own
    // handle h holds.
    EXPECT_NE(::flock(other, LOCK_EX | LOCK_NB), 0) << "the writer holds the lock";
    ::close(other);
    EXPECT_EQ(DosDelete("busy.pcx"), 5);
    DosClose(h);
    EXPECT_EQ(DosDelete("busy.pcx"), 0);
}

TEST_F(DosTest, PerUserFolderAndHostNames) {
    Settings st;
    st.currentDir = run.Dir();
    st.stateDir = run.Dir() / "state" / "chromapad";
    host::Reset(st);
    const std::string folder = PerUserFolder();
    EXPECT_TRUE(fs::is_directory(st.stateDir)) << "made when missing";
    // The folder name ends with a separator, so a file name can be added directly.
    EXPECT_EQ(HostName(folder + "x.pcx"), (st.stateDir / "x.pcx").string());
    // HostName gives the name as stored on the host, B.PCX, and not as the program typed it.
    EXPECT_EQ(HostName("b.pcx"), (run.Dir() / "B.PCX").string());
    // Without a setting: $XDG_STATE_HOME/chromapad, a relative one ignored.
    st.stateDir.clear();
    const char* oldState = std::getenv("XDG_STATE_HOME");
    // Copied, because the text getenv points to may change with the setenv calls that follow.
    const std::string keep = oldState ? oldState : "";
    ::setenv("XDG_STATE_HOME", (run.Dir() / "xdg").c_str(), 1);
    host::Reset(st);
    EXPECT_EQ(HostName(PerUserFolder() + "r.pcx"), (run.Dir() / "xdg" / "chromapad" / "r.pcx").string());
    ::setenv("XDG_STATE_HOME", "relative", 1);
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    ::setenv("HOME", (run.Dir() / "home").c_str(), 1);
    host::Reset(st);
    // With the relative setting ignored, the folder falls back to .local/state under HOME.
    EXPECT_EQ(HostName(PerUserFolder() + "r.pcx"), (run.Dir() / "home/.local/state/chromapad/r.pcx").string());
    // A variable that was not set before is removed again, as an empty one is not the same; later
    // tests share this environment.
    if (oldState) ::setenv("XDG_STATE_HOME", keep.c_str(), 1); else ::unsetenv("XDG_STATE_HOME");
    ::setenv("HOME", home.c_str(), 1);
}

}  // namespace
