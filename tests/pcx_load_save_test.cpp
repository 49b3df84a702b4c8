// Load, Save and saveAs from the File menu over real folders: the questions
// and messages, the names remembered between commands, the grey view, Undo's
// copy, bad files chosen from the selector, and files of other programs.
#include <cstdlib>
#include <string>

#include "edit/undo_buffer.h"
#include "pcx/load_save.h"
#include "pcx/pcx_codec.h"
#include "support/pcx_support.h"
#include "support/shell_support.h"

using namespace shelltest;

namespace {

// The File menu's entries by their hot letters.
const std::string kLoad = "key F\nkey L\nkey Enter\nwait 50\n";
const std::string kSave = "key F\nkey S\nkey Enter\nwait 50\n";
const std::string kSaveAs = "key F\nkey A\nkey Enter\nwait 50\n";
const std::string kGrey = "key R\nkey G\nkey Enter\nwait 50\n";
const std::string kCloseMessage = "key Enter\nwait 50\n";
const std::string kQuit = "key F\nkey Q\nkey Enter\nwait 50\nkey y\nwait 50\n";

// The file spec prompt answered as it stands, the first row taken.
const std::string kFirstRow = "key Enter\nwait 50\nkey Enter\nwait 50\n";

std::string Typed(const std::string& text) { return "type \"" + text + "\\n\"\nwait 50\n"; }

// A picture of every colour in bands, with a palette of distinct colours, as
// the codec writes it (a full screen).
struct PicturePair {
    Bytes pixels, dac, file;
};

const PicturePair& Banded() {
    static const PicturePair p = [] {
        PicturePair out;
        out.pixels.resize(64000);
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x) out.pixels[size_t(y) * 320 + x] = uint8_t((x / 5 + y / 3 * 7) & 255);
        out.dac = pcxtest::DistinctPalette();
        ShellRun r = RunShell("wait 20\n", [&] {
            std::copy(out.pixels.begin(), out.pixels.end(), Vram());
            pcxtest::LoadDac(out.dac.data());
            pcx::PcxSaveFile("made.pcx", 0, 0, 319, 199, 0);
        });
        out.file = r.files["made.pcx"];
        return out;
    }();
    return p;
}

// The file cut to about n bytes, where the byte 769 before its end cannot be
// taken for a palette marker.
Bytes CutWithoutMarker(const Bytes& file, size_t n) {
    while (n > 769 && (file[n - 769] == 0x0A || file[n - 769] == 0x0C)) --n;
    return Bytes(file.begin(), file.begin() + long(n));
}

std::function<void(const fs::path&)> Files(std::map<std::string, Bytes> files) {
    return [files](const fs::path& dir) {
        for (const auto& [name, bytes] : files) {
            fs::create_directories((dir / name).parent_path());
            pcxtest::WriteHostFile(dir / name, bytes);
        }
    };
}

struct Session {
    ShellRun run;
    Bytes dac;                 // the DAC at the end
    Bytes undo;                // the undo copy at the end
    std::string loadName, saveName, greyItem;
    int16_t panel = -1;        // the toolkit's panel colour at the end
};

// The main loop under the script (ending with Quit) over the folder `prepare` makes.
Session Play(const std::string& script, const std::function<void(const fs::path&)>& prepare,
             const std::function<void()>& before = {}) {
    Session s;
    s.run = RunShell(script + kQuit, [&] {
        if (before) before();
        shell::MainLoop();
        s.dac.assign(768, 0);
        machine::PortOut8(0x3C7, 0);
        for (auto& b : s.dac) b = machine::PortIn8(0x3C9);
        s.undo.assign(edit::UndoBuffer, edit::UndoBuffer + 64000);
        s.loadName = pcx::LoadName;
        s.saveName = pcx::SaveName;
        s.greyItem = std::string(ui::ItemText(shell::ScreenMenu, 7));
        s.panel = ui::scheme.panelColour;
    }, "", prepare);
    return s;
}

int Messages(const Session& s, const std::string& text) { return s.run.Count("message \"" + text + "\""); }

}  // namespace

TEST(PcxLoadSave, SaveAtStartAsksForSaveAs) {
    Session s = Play(kSave + kCloseMessage, Files({}));
    EXPECT_EQ(s.run.outcome.status, 0) << s.run.outcome.error;
    EXPECT_EQ(Messages(s, "Use saveAs first."), 1);
    EXPECT_EQ(s.run.Count("file create"), 0);
    EXPECT_EQ(s.saveName, "*.pcx");
    EXPECT_EQ(s.loadName, "*.pcx");
}

bool SameBelowTheBar(const Bytes& a, const Bytes& b) {
    return a.size() == 64000 && b.size() == 64000 && std::equal(a.begin() + 320 * 30, a.end(), b.begin() + 320 * 30);
}

// A load then a save writes back, without a question, exactly the bytes the
// codec wrote; the picture and its colours are on the screen, and the panel
// colour is the colour nearest mid-grey.
TEST(PcxLoadSave, LoadThenSaveWritesTheSameFileBack) {
    const PicturePair& p = Banded();
    ASSERT_GT(p.file.size(), 769u);
    Session s = Play(kLoad + kFirstRow + "key y\nwait 100\nvram loaded.bin\n" + kSave,
                     Files({{"pic.pcx", p.file}, {"other.txt", {1, 2}}}));
    EXPECT_EQ(s.run.outcome.status, 0) << s.run.outcome.error;
    EXPECT_TRUE(s.run.Has("question \"Load pic.pcx?\""));
    EXPECT_EQ(s.run.Count("question "), 2) << "Load's question and Quit's only";
    EXPECT_EQ(s.run.Count("message "), 0);
    EXPECT_TRUE(SameBelowTheBar(s.run.files["loaded.bin"], p.pixels));
    EXPECT_EQ(s.run.files["pic.pcx"], p.file);
    EXPECT_EQ(s.dac, p.dac);
    EXPECT_EQ(s.loadName, "pic.pcx");
    EXPECT_EQ(s.saveName, "pic.pcx");
    int16_t grey = -1;
    RunShell("wait 20\n", [&] {
        pcxtest::LoadDac(p.dac.data());
        grey = canvas::NearestColour(32, 32, 32);
    });
    EXPECT_EQ(s.panel, grey);
    EXPECT_NE(grey, 40) << "the start-up panel colour would pass unchanged";
}

// Undo's copy holds the picture from before the load.
TEST(PcxLoadSave, LoadKeepsThePictureBeforeForUndo) {
    Bytes before;
    Session s = Play(kLoad + kFirstRow + "key y\nwait 100\n", Files({{"pic.pcx", Banded().file}}),
                     [&] { before = Screen(); });
    EXPECT_EQ(s.run.outcome.status, 0) << s.run.outcome.error;
    EXPECT_EQ(s.undo, before);
    EXPECT_NE(before, Banded().pixels);
    // Undo from the Edit menu brings it back; the palette stays the loaded one.
    Session u = Play(kLoad + kFirstRow + "key y\nwait 100\nkey E\nkey U\nkey Enter\nwait 100\nvram undone.bin\n",
                     Files({{"pic.pcx", Banded().file}}));
    EXPECT_EQ(u.run.outcome.status, 0) << u.run.outcome.error;
    EXPECT_TRUE(SameBelowTheBar(u.run.files["undone.bin"], u.run.start));
    EXPECT_EQ(u.dac, Banded().dac);
}

TEST(PcxLoadSave, SaveAsAnsweredNoForgetsTheName) {
    const PicturePair& p = Banded();
    Session s = Play(kSaveAs + kFirstRow + "key n\nwait 50\n" + kSave + kCloseMessage, Files({{"pic.pcx", p.file}}));
    EXPECT_EQ(s.run.outcome.status, 0) << s.run.outcome.error;
    EXPECT_TRUE(s.run.Has("question \"Replace pic.pcx?\""));
    EXPECT_EQ(Messages(s, "Use saveAs first."), 1);
    EXPECT_EQ(s.run.files["pic.pcx"], p.file) << "nothing was written";
    EXPECT_EQ(s.saveName, "*.pcx");
}

TEST(PcxLoadSave, SaveAsAnsweredYesReplacesTheFile) {
    const PicturePair& p = Banded();
    Session s = Play(kSaveAs + kFirstRow + "key y\nwait 100\n", Files({{"pic.pcx", p.file}}));
    EXPECT_EQ(s.run.outcome.status, 0) << s.run.outcome.error;
    EXPECT_EQ(s.saveName, "pic.pcx");
    const Bytes& saved = s.run.files["pic.pcx"];
    ASSERT_GT(saved.size(), 769u);
    EXPECT_NE(saved, p.file);
    // What was written is the picture that was on the screen.
    Bytes shown;
    RunShell("wait 20\nkey y\n", [&] {
        pcx::PcxDisplayFile("pic.pcx", 0, 0, 0);
        shown = Screen();
    }, "", Files({{"pic.pcx", saved}}));
    EXPECT_EQ(shown, s.run.start);
}

// A name that matches nothing is a new file, saved at once; a selector left
// without a choice writes nothing and Save then asks for saveAs.
TEST(PcxLoadSave, SaveAsNewNameOrNoChoice) {
    struct Case {
        std::string keys;
        const char* created;   // "" when nothing may be written
        int useSaveAs;         // "Use saveAs first." after a Save
    };
    const Case cases[] = {
        {Typed("new.pcx"), "new.pcx", 0},
        {Typed("pics/new.pcx"), "pics/new.pcx", 0},
        {"key Enter\nwait 50\nkey Esc\nwait 50\n", "", 1},
        {"key Enter\nwait 50\nkey Ctrl-Enter\nwait 50\n", "", 1},
    };
    for (const Case& c : cases) {
        Session s = Play(kSaveAs + c.keys + kSave + (c.useSaveAs ? kCloseMessage : ""), Files({{"old.pcx", Banded().file}, {"pics/x.txt", {1}}}));
        EXPECT_EQ(s.run.outcome.status, 0) << c.keys << s.run.outcome.error;
        EXPECT_EQ(s.run.Count("question \"Replace"), 0) << c.keys;
        EXPECT_EQ(Messages(s, "Use saveAs first."), c.useSaveAs) << c.keys;
        EXPECT_EQ(s.run.files["old.pcx"], Banded().file) << c.keys;
        if (*c.created) {
            const std::string tail = "\"" + std::string(c.created) + "\"";
            int renamedTo = 0;
            for (const auto& e : s.run.trace)
                renamedTo += e.rfind("file rename ", 0) == 0 && e.size() > tail.size() &&
                             e.compare(e.size() - tail.size(), tail.size(), tail) == 0;
            EXPECT_EQ(renamedTo, 2) << c.keys << ": saveAs, then Save again";
            EXPECT_EQ(s.saveName, c.created);
            EXPECT_EQ(s.run.Count(" save failed."), 0);
        } else {
            EXPECT_EQ(s.run.Count("file create"), 0) << c.keys;
        }
    }
}

// Saving never destroys the old file: a save the codec refuses says so and
// leaves everything as it was.
TEST(PcxLoadSave, FailedSavesSayWhyAndKeepTheOldFile) {
    struct Case {
        std::string keys;
        std::string message;
    };
    const Case cases[] = {
        // a folder chosen from the list, confirmed
        {"key Enter\nwait 50\nkey Enter\nwait 50\nkey y\nwait 100\n", "pics save failed."},
        // a pattern that matches nothing, a name in a missing folder
        {Typed("*.xyz"), "*.xyz save failed."},
        {Typed("none/a.pcx"), "none/a.pcx save failed."},
    };
    for (const Case& c : cases) {
        Session s = Play(kSaveAs + c.keys + kCloseMessage, Files({{"pics/x.txt", {1}}, {"keep.pcx", Banded().file}}), [] {
            pcx::LoadName = pcx::SaveName = "pi*";
        });
        EXPECT_EQ(s.run.outcome.status, 0) << c.keys << s.run.outcome.error;
        EXPECT_EQ(Messages(s, c.message), 1) << c.keys;
        EXPECT_EQ(s.run.files["keep.pcx"], Banded().file) << c.keys;
        EXPECT_EQ(s.run.Count("file rename"), 0) << c.keys;
    }
}

// Bad files chosen from the selector: each failure its own box, in order, and
// the canvas cleared where the load got that far. Nothing stays saved.
TEST(PcxLoadSave, BadFilesFromTheSelector) {
    const Bytes good = Banded().file;
    const Bytes truncated = CutWithoutMarker(good, 3000);
    Bytes notPcx = {'G', 'I', 'F', '8', '9', 'a', 0, 0};
    Bytes version3 = good;
    version3[1] = 3;
    const Bytes noTrailer = CutWithoutMarker(good, good.size() - 769);
    Bytes hostile = good;
    hostile[8] = hostile[9] = 0xFF;    // x max 65535
    hostile[66] = hostile[67] = 0xFF;  // 65535 bytes a line
    struct Case {
        const char* name;
        Bytes bytes;
        std::vector<std::string> messages;
        bool cleared;  // the canvas all 0 except what was drawn
    };
    const Case cases[] = {
        {"empty.pcx", {}, {"Failed to get palette. empty.pcx", "Load failed: empty.pcx"}, true},
        {"notpcx.pcx", notPcx, {"Failed to get palette. notpcx.pcx", "Load failed: notpcx.pcx"}, true},
        {"trunc.pcx", truncated, {"Failed to get palette. trunc.pcx"}, false},
        {"v3.pcx", version3, {"Failed to get palette. v3.pcx"}, false},
        {"notrail.pcx", noTrailer, {"Failed to get palette. notrail.pcx"}, false},
        {"hostile.pcx", hostile, {}, false},
    };
    for (const Case& c : cases) {
        Session s = Play(kLoad + kFirstRow + "key y\nwait 100\nkey Enter\nwait 50\nkey Enter\nwait 50\nvram v.bin\n",
                         Files({{c.name, c.bytes}}));
        EXPECT_EQ(s.run.outcome.status, 0) << c.name << ": " << s.run.outcome.error;
        std::vector<std::string> shown;
        for (const auto& e : s.run.trace)
            if (e.rfind("message ", 0) == 0) shown.push_back(e.substr(9, e.size() - 10));
        EXPECT_EQ(shown, c.messages) << c.name;
        EXPECT_EQ(s.saveName, c.name);
        const Bytes& v = s.run.files["v.bin"];
        ASSERT_EQ(v.size(), 64000u) << c.name;
        if (c.cleared) {
            // below the menu bar the picture is gone
            for (size_t i = 320 * 30; i < 64000; ++i) ASSERT_EQ(v[i], 0) << c.name << " at " << i;
        }
    }
}

TEST(PcxLoadSave, LoadAskedNothingOrDeclined) {
    const PicturePair& p = Banded();
    struct Case {
        std::string keys;
        int filenameError;
    };
    const Case cases[] = {
        {Typed("*.xyz"), 1},
        {"key Enter\nwait 50\nkey Esc\nwait 50\n", 1},
        {kFirstRow + "key n\nwait 50\n", 0},
    };
    for (const Case& c : cases) {
        Session s = Play(kLoad + c.keys + "key Enter\nwait 50\n" + "vram v.bin\n", Files({{"pic.pcx", p.file}}));
        EXPECT_EQ(s.run.outcome.status, 0) << c.keys << s.run.outcome.error;
        EXPECT_EQ(Messages(s, "Filename error."), c.filenameError) << c.keys;
        EXPECT_EQ(s.saveName, "*.pcx") << c.keys;
        EXPECT_EQ(s.run.Count("file open \"pic.pcx\""), 0) << c.keys;
        // the picture stays (the bar aside)
        const Bytes& v = s.run.files["v.bin"];
        ASSERT_EQ(v.size(), 64000u);
        EXPECT_TRUE(std::equal(v.begin() + 320 * 30, v.end(), s.run.start.begin() + 320 * 30)) << c.keys;
    }
}

// In the grey view a load shows the picture in its own colours while the
// entry still reads "G_color  "; choosing it then writes the loaded colours
// again. Saving in the grey view writes the greys.
TEST(PcxLoadSave, GreyView) {
    const PicturePair& p = Banded();
    Session loaded = Play(kGrey + kLoad + kFirstRow + "key y\nwait 100\ndac after_load.bin\n" + kGrey,
                          Files({{"pic.pcx", p.file}}));
    EXPECT_EQ(loaded.run.outcome.status, 0) << loaded.run.outcome.error;
    EXPECT_EQ(loaded.run.files["after_load.bin"], p.dac);
    EXPECT_EQ(loaded.greyItem, "Grayscale");
    EXPECT_EQ(loaded.dac, p.dac);

    Session before = Play(kGrey + "dac grey.bin\n", Files({}));
    EXPECT_EQ(before.greyItem, "G_color  ");
    Session saved = Play(kGrey + kSaveAs + Typed("grey.pcx"), Files({}));
    const Bytes& file = saved.run.files["grey.pcx"];
    ASSERT_GT(file.size(), 769u);
    const Bytes& grey = before.run.files["grey.bin"];
    ASSERT_EQ(grey.size(), 768u);
    EXPECT_EQ(file[file.size() - 769], 0x0C);
    for (size_t i = 0; i < 768; ++i) ASSERT_EQ(file[file.size() - 768 + i], grey[i] * 4) << i;
    EXPECT_EQ(grey[3 * 15], grey[3 * 15 + 1]) << "the grey view's white is grey";
}

// Files written by other programs load with their pixels and colours exact.
TEST(PcxLoadSave, PicturesOfOtherProgramsLoadExactly) {
    pcxtest::Picture pic;
    pic.w = 320;
    pic.h = 200;
    for (uint8_t v : pcxtest::DistinctPalette()) pic.palette.push_back(uint8_t(v * 4));
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) pic.index.push_back(uint8_t((x / 20 + (y / 25) * 16) & 255));
    struct Peer {
        const char* program;
        std::string command;  // IN and OUT replaced
        const char* check;    // a command that fails where the peer is missing, or null
    };
    const Peer peers[] = {
        {"/usr/bin/convert", "/usr/bin/convert IN -type Palette PCX:OUT", nullptr},
        {"/usr/bin/ffmpeg", "/usr/bin/ffmpeg -nostdin -loglevel error -y -i IN -pix_fmt pal8 OUT", nullptr},
        {"/usr/bin/ppmtopcx", "/usr/bin/pngtopnm IN | /usr/bin/ppmtopcx -8bit > OUT 2>/dev/null", nullptr},
        {"/usr/bin/python3", "/usr/bin/python3 -c \"from PIL import Image; Image.open('IN').save('OUT')\"",
         "/usr/bin/python3 -c 'import PIL.Image' 2>/dev/null"},
    };
    int ran = 0;
    for (const Peer& peer : peers) {
        if (::access(peer.program, X_OK) != 0) continue;
        if (peer.check && std::system(peer.check) != 0) continue;
        ++ran;
        Session s = Play(kLoad + kFirstRow + "key y\nwait 100\nvram v.bin\ndac d.bin\n", [&](const fs::path& dir) {
            ASSERT_TRUE(pcxtest::WritePalettePng(dir / "in.png", pic));
            std::string cmd = peer.command;
            cmd.replace(cmd.find("IN"), 2, (dir / "in.png").string());
            cmd.replace(cmd.find("OUT"), 3, (dir / "peer.pcx").string());
            ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
            fs::remove(dir / "in.png");
        });
        EXPECT_EQ(s.run.Count("message "), 0) << peer.program;
        const Bytes& v = s.run.files["v.bin"];
        const Bytes& d = s.run.files["d.bin"];
        ASSERT_EQ(v.size(), 64000u);
        ASSERT_EQ(d.size(), 768u);
        // Below the bar, every pixel shows its own colour.
        for (int y = 30; y < 200; ++y)
            for (int x = 0; x < 320; ++x)
                for (int c = 0; c < 3; ++c)
                    ASSERT_EQ(d[3 * v[size_t(y) * 320 + x] + c] * 4, pic.Rgb(x, y, c))
                        << peer.program << " at " << x << "," << y;
    }
    EXPECT_GT(ran, 0) << "no peer program to make the files";
}
