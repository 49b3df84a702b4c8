// The package build's clean step (dpkg-buildpackage runs `debian/rules clean`
// before building) takes away only what the package build made: debhelper's
// usual sweep of editor backups over the whole tree would reach a user's own
// *.bak and *~ files beside the sources.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/command_run.h"
#include "support/script_harness.h"

namespace {

namespace fs = std::filesystem;
using testing_support::RunCommand;
using testing_support::ShellQuote;

TEST(DebianRules, CleanLeavesTheUsersFilesAndTakesThePackageBuilds) {
    if (RunCommand("command -v dh", fs::current_path()).status != 0) GTEST_SKIP() << "needs debhelper";
    testing_support::ScriptRun tree;
    // The packaging itself, not what an earlier package build left in debian/.
    for (const char* file : {"control", "changelog", "copyright", "rules", "source/format"}) {
        fs::create_directories((tree.Dir() / "debian" / file).parent_path());
        fs::copy_file(fs::path(CHROMAPAD_SOURCE_DIR) / "debian" / file, tree.Dir() / "debian" / file);
    }
    // The user's files, in the tree and in a folder of it.
    const char* const kUsers[] = {"picture.bak", "notes~", "pics/old.pcx.orig", "pics/#draft#"};
    fs::create_directories(tree.Dir() / "pics");
    for (const char* name : kUsers) tree.WriteFile(name, "mine");
    // What a package build leaves behind.
    const char* const kMade[] = {"debian/files", "debian/chromapad.substvars", "debian/debhelper-build-stamp",
                                 "debian/chromapad/usr/bin/chromapad", "debian/.debhelper/generated/x"};
    for (const char* name : kMade) {
        fs::create_directories((tree.Dir() / name).parent_path());
        tree.WriteFile(name, "made");
    }
    auto r = RunCommand("debian/rules clean", tree.Dir());
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    for (const char* name : kUsers) {
        EXPECT_TRUE(fs::exists(tree.Dir() / name)) << name;
        EXPECT_EQ(tree.Text(name), "mine") << name;
    }
    for (const char* name : kMade) EXPECT_FALSE(fs::exists(tree.Dir() / name)) << name;
    EXPECT_FALSE(fs::exists(tree.Dir() / "debian/chromapad"));
}

}  // namespace
