// data/PRINTER.DAT is what data/printers.txt builds, and the builder refuses
// sources the printer library could not use.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "support/script_harness.h"

namespace {

// The cd makes plain file names in args mean files of the work folder. Each run overwrites
// stderr.txt there, so work.Text shows what the latest run said. The result is the builder's exit
// status, or -1 when it did not exit normally, which matches no status expected here.
int Builder(const std::string& args, const testing_support::ScriptRun& work) {
    const std::string cmd = "cd '" + work.Dir().string() + "' && '" CHROMAPAD_BINARY_DIR "/chromapad-printers' " +
                            args + " 2> stderr.txt";
    const int rc = std::system(cmd.c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

// Builder changes folder before it runs the program, so these two paths have to be absolute to be
// found from there.
const std::string kSource = CHROMAPAD_SOURCE_DIR "/data/printers.txt";
const std::string kTable = CHROMAPAD_SOURCE_DIR "/data/PRINTER.DAT";

}  // namespace

TEST(PrinterTable, CommittedFileIsWhatTheSourceBuilds) {
    testing_support::ScriptRun work;
    EXPECT_EQ(Builder("--check '" + kSource + "' '" + kTable + "'", work), 0) << work.Text("stderr.txt");
    ASSERT_EQ(Builder("'" + kSource + "' built.dat", work), 0) << work.Text("stderr.txt");
    const auto built = work.Bytes("built.dat");
    // Three records of 444 bytes each, 1332 bytes in all; a record added to the source changes
    // this count.
    EXPECT_EQ(built.size(), 3u * 444u);
    // Changing one byte of the built file is found.
    auto changed = built;
    // Flipping the lowest bit makes the byte differ whatever it held, and the size stays the same,
    // so the contents alone can give the change away.
    changed[100] ^= 1;
    work.WriteFile("changed.dat", std::string(changed.begin(), changed.end()));
    EXPECT_EQ(Builder("--check '" + kSource + "' changed.dat", work), 1);
    EXPECT_NE(work.Text("stderr.txt").find("is not what"), std::string::npos);
}

TEST(PrinterTable, SourcesRefused) {
    struct Case { const char* what; std::string source; const char* says; };
    // The head stops before the end line, so each case that uses it adds its own; "no end" passes
    // it as it is. The 360 characters of "too long" exceed the limit of 352.
    const std::string head = "record \"X\"\n  bitsPerByte 8\n  bandHeight 8\n  columnBits 8\n";
    const Case cases[] = {
        {"no records", "# nothing\n", "no records"},
        {"no end", head, "without end"},
        {"unknown line", head + "  colour 3\nend\n", "unknown line"},
        {"byte too large", head + "  seq 0 300\nend\n", "not a byte"},
        {"sequence 11", head + "  seq 11 ESC\nend\n", "seq 0..10"},
        {"too long", head + "  seq 0 \"" + std::string(360, 'x') + "\"\nend\n", "of 352 bytes"},
        {"bad macro", head + "  seq 0 \"<W234567890>\"\nend\n", "refuses"},
        {"no band", "record \"X\"\n  bitsPerByte 8\n  bandHeight 0\nend\n", "refuses"},
    };
    for (const Case& c : cases) {
        testing_support::ScriptRun work;
        work.WriteFile("src.txt", c.source);
        EXPECT_EQ(Builder("src.txt out.dat", work), 1) << c.what;
        EXPECT_NE(work.Text("stderr.txt").find(c.says), std::string::npos) << c.what << ": " << work.Text("stderr.txt");
    }
}
