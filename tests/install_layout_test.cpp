// `cmake --install` into a scratch prefix: what lands where, and that the
// installed programs find their data from their own prefix, wherever it is.
#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/command_run.h"
#include "support/script_harness.h"

namespace {

namespace fs = std::filesystem;
using testing_support::RunCommand;
using testing_support::ShellQuote;

const char* const kInstalled[] = {"chromapad", "chromapad-script", "chromapad-convert", "chromapad-preview"};
const char* const kGenerators[] = {"chromapad-cursors", "chromapad-demo-data", "chromapad-icon", "chromapad-printers"};
const char* const kFonts[] = {"rowmant.jhf", "rowmans.jhf", "futural.jhf", "gothiceng.jhf"};

std::string Slurp(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

class InstallLayout : public ::testing::Test {
protected:
    void SetUp() override {
        prefix_ = work_.Dir() / "prefix";
        auto r = RunCommand(ShellQuote(CHROMAPAD_CMAKE) + " --install " + ShellQuote(CHROMAPAD_BINARY_DIR) +
                                " --prefix " + ShellQuote(prefix_.string()) + " --strip",
                            work_.Dir());
        ASSERT_EQ(r.status, 0) << r.out << r.err;
    }

    // The installed chromapad-script from an empty folder, the stroked fonts
    // reachable only through the data folder.
    testing_support::CommandResult RunInstalledScript(const fs::path& prefix, const std::string& script) {
        testing_support::ScriptRun folder;
        folder.WriteFile("s.txt", script);
        return RunCommand("env -u CHROMAPAD_DATA_DIR CHROMAPAD_FONT_DIR=/nonexistent " +
                              ShellQuote((prefix / "bin" / "chromapad-script").string()) + " s.txt",
                          folder.Dir());
    }

    testing_support::ScriptRun work_;
    fs::path prefix_;
};

TEST_F(InstallLayout, ProgramsInBinGeneratorsNot) {
    for (const char* name : kInstalled) {
        const fs::path file = prefix_ / "bin" / name;
        EXPECT_TRUE(fs::is_regular_file(file)) << name;
        EXPECT_NE(fs::status(file).permissions() & fs::perms::owner_exec, fs::perms::none) << name;
    }
    for (const char* name : kGenerators) EXPECT_FALSE(fs::exists(prefix_ / "bin" / name)) << name;
}

TEST_F(InstallLayout, DataFilesInShareChromapad) {
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(CHROMAPAD_SOURCE_DIR) / "data")) {
        if (!entry.is_regular_file()) continue;
        const fs::path relative = fs::relative(entry.path(), fs::path(CHROMAPAD_SOURCE_DIR) / "data");
        const fs::path installed = prefix_ / "share" / "chromapad" / relative;
        ASSERT_TRUE(fs::is_regular_file(installed)) << relative;
        EXPECT_EQ(Slurp(installed), Slurp(entry.path())) << relative;
        ++files;
    }
    EXPECT_GT(files, 0);
}

TEST_F(InstallLayout, DesktopEntryIsValidAndNamesTheIcon) {
    const fs::path entry = prefix_ / "share" / "applications" / "chromapad.desktop";
    const std::string text = Slurp(entry);
    for (const char* line : {"\nExec=chromapad %f\n", "\nMimeType=image/vnd.zbrush.pcx;image/x-pcx;\n", "\nIcon=chromapad\n", "\nType=Application\n", "\nName=Chromapad\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    EXPECT_NE(text.find("\nCategories=Graphics;"), std::string::npos);
    auto r = RunCommand("desktop-file-validate " + ShellQuote(entry.string()), work_.Dir());
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out + r.err, "");
}

// The hicolor theme's icons: square RGBA pictures of their size, clear at the
// corners (a rounded tile) and opaque in the middle.
TEST_F(InstallLayout, IconAtEachSize) {
    for (int size : {16, 24, 32, 48, 64, 128, 256, 512}) {
        const std::string side = std::to_string(size);
        const fs::path file = prefix_ / "share/icons/hicolor" / (side + "x" + side) / "apps/chromapad.png";
        SCOPED_TRACE(file.string());
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        ASSERT_TRUE(png_image_begin_read_from_file(&image, file.c_str()));
        EXPECT_EQ(image.width, png_uint_32(size));
        EXPECT_EQ(image.height, png_uint_32(size));
        EXPECT_NE(image.format & PNG_FORMAT_FLAG_ALPHA, 0u);
        image.format = PNG_FORMAT_RGBA;
        std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
        ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr));
        auto alpha = [&](int x, int y) { return pixels[(size_t(y) * size + x) * 4 + 3]; };
        EXPECT_EQ(alpha(0, 0), 0);
        EXPECT_EQ(alpha(size - 1, 0), 0);
        EXPECT_EQ(alpha(size / 2, size / 2), 255);
        // More than a few colours: the picture on the screen.
        std::vector<uint32_t> colours;
        for (size_t i = 0; i < pixels.size(); i += 4) {
            const uint32_t c = uint32_t(pixels[i]) << 16 | uint32_t(pixels[i + 1]) << 8 | pixels[i + 2];
            if (pixels[i + 3] == 255 && std::find(colours.begin(), colours.end(), c) == colours.end())
                colours.push_back(c);
        }
        EXPECT_GE(colours.size(), 8u);
    }
}

// Every program in bin/, the ones named above and any other companion.
TEST_F(InstallLayout, ManPageForEachProgram) {
    std::vector<std::string> programs;
    for (const auto& entry : fs::directory_iterator(prefix_ / "bin")) programs.push_back(entry.path().filename().string());
    EXPECT_GE(programs.size(), std::size(kInstalled));
    for (const std::string& name : programs) {
        const fs::path page = prefix_ / "share/man/man1" / (name + ".1.gz");
        ASSERT_TRUE(fs::is_regular_file(page)) << name;
        auto r = RunCommand("gzip -dc " + ShellQuote(page.string()), work_.Dir());
        ASSERT_EQ(r.status, 0) << name;
        std::string upper = name;
        for (char& c : upper) c = char(std::toupper(uint8_t(c)));
        EXPECT_EQ(r.out.find(".TH " + upper + " \"1\""), r.out.find(".TH ")) << name;
        EXPECT_NE(r.out.find(".TH "), std::string::npos) << name;
        EXPECT_NE(r.out.find("chromapad 1.10"), std::string::npos) << name;
        EXPECT_NE(r.out.find("\\-\\-help"), std::string::npos) << name;
        // Nothing of this build's folders in what a reader of an installed page sees.
        EXPECT_EQ(r.out.find(CHROMAPAD_SOURCE_DIR), std::string::npos) << name;
        // Every page names the other installed programs under SEE ALSO.
        const size_t seeAlso = r.out.find(".SH SEE ALSO");
        ASSERT_NE(seeAlso, std::string::npos) << name;
        for (const std::string& other : programs) {
            if (other == name) continue;
            std::string quoted;
            for (char c : other) quoted += c == '-' ? std::string("\\-") : std::string(1, c);
            EXPECT_NE(r.out.find(".BR " + quoted + " (1)", seeAlso), std::string::npos) << name << " " << other;
        }
        // groff formats it without a warning (what lintian checks too).
        if (RunCommand("command -v man", work_.Dir()).status == 0) {
            auto warnings = RunCommand("LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z " +
                                           ShellQuote(page.string()) + " 2>&1 >/dev/null",
                                       work_.Dir());
            EXPECT_EQ(warnings.out, "") << name;
        }
    }
}

// The program's own page covers what a user needs: the menus, the mouse and
// keyboard, the tools, files, environment and exit status.
TEST_F(InstallLayout, ChromapadPageHasItsSections) {
    auto r = RunCommand("gzip -dc " + ShellQuote((prefix_ / "share/man/man1/chromapad.1.gz").string()), work_.Dir());
    ASSERT_EQ(r.status, 0);
    for (const char* section : {".SH SYNOPSIS", ".SH DESCRIPTION", ".SH MENUS", ".SH MOUSE AND KEYBOARD", ".SH TOOLS",
                                ".SH FILES", ".SH ENVIRONMENT", ".SH EXIT STATUS", ".SH SEE ALSO"})
        EXPECT_NE(r.out.find(section), std::string::npos) << section;
    for (const char* entry : {"saveAs", "scaleXy", "font_scalE", "duppOint", "wideLine", "cartooN", "lpt1.prn",
                              "chromapad\\-rescue.pcx", "CHROMAPAD_DATA_DIR", "XDG_STATE_HOME"})
        EXPECT_NE(r.out.find(entry), std::string::npos) << entry;
}

// The documentation and the AppStream metainfo, which appstreamcli accepts.
TEST_F(InstallLayout, DocumentationAndMetainfo) {
    const fs::path doc = prefix_ / "share/doc/chromapad";
    for (const char* file : {"README.md", "doc/internals.md", "doc/performance.md", "doc/pictures/drawing.png"})
        EXPECT_TRUE(fs::is_regular_file(doc / file)) << file;
    EXPECT_EQ(Slurp(doc / "README.md"), Slurp(fs::path(CHROMAPAD_SOURCE_DIR) / "README.md"));
    const fs::path metainfo = prefix_ / "share/metainfo/org.chromapad.chromapad.metainfo.xml";
    ASSERT_TRUE(fs::is_regular_file(metainfo));
    if (RunCommand("command -v appstreamcli", work_.Dir()).status != 0) GTEST_SKIP() << "needs appstreamcli";
    auto r = RunCommand("appstreamcli validate --no-net " + ShellQuote(metainfo.string()), work_.Dir());
    EXPECT_EQ(r.status, 0) << r.out << r.err;
}

#if !defined(__SANITIZE_ADDRESS__)
// Sanitized builds carry their source names for reports, so only plain builds are checked.
TEST_F(InstallLayout, NoPathOfTheBuildInTheInstalledPrograms) {
    for (const auto& entry : fs::directory_iterator(prefix_ / "bin")) {
        const std::string name = entry.path().filename().string();
        const std::string bytes = Slurp(entry.path());
        ASSERT_FALSE(bytes.empty()) << name;
        EXPECT_EQ(bytes.find(CHROMAPAD_SOURCE_DIR), std::string::npos) << name;
        EXPECT_EQ(bytes.find(CHROMAPAD_BINARY_DIR), std::string::npos) << name;
    }
}
#endif

// With the fonts only in the prefix's data folder the installed player reaches
// the menu bar; moved to another prefix it still does; without them it cannot
// start the graphics (status 70), so the data really came from the prefix.
TEST_F(InstallLayout, InstalledCopyFindsItsDataInItsOwnPrefix) {
    const std::string script = "key n\nwait 100\nkey Ctrl-C\n";
    auto bare = RunInstalledScript(prefix_, script);
    EXPECT_EQ(bare.status, 70) << bare.err;
    for (const char* font : kFonts)
        fs::copy_file(fs::path("/usr/share/hershey-fonts") / font, prefix_ / "share/chromapad" / font);
    auto there = RunInstalledScript(prefix_, script);
    EXPECT_EQ(there.status, 1) << there.err;  // Ctrl-C at the menu bar
    const fs::path moved = work_.Dir() / "elsewhere" / "prefix";
    fs::create_directories(moved.parent_path());
    fs::rename(prefix_, moved);
    auto after = RunInstalledScript(moved, script);
    EXPECT_EQ(after.status, 1) << after.err;
    fs::rename(moved, prefix_);
}

}  // namespace
