// The real chromapad in its window on a private X server: the title screen as
// a person sees it, a key to answer it, the pointer, a click on the menu bar,
// Quit; the signals; and the clear refusals without a display or a font.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/icon/icon.h"

namespace {

namespace fs = std::filesystem;

const fs::path kChromapad = fs::path(CHROMAPAD_BINARY_DIR) / "chromapad";

bool OnPath(const char* tool) {
    std::string command = std::string("command -v ") + tool + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

std::string Capture(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
        pclose(pipe);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    return out;
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Starts argv in dir with extra environment (NAME=VALUE; NAME= unsets);
// stdout and stderr go to files in dir.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
            const fs::path& dir) {
    pid_t pid = fork();
    if (pid != 0) return pid;
    if (chdir(dir.c_str()) != 0) _exit(127);
    int out = open("stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, 1);
    dup2(err, 2);
    for (const std::string& e : env) {
        size_t eq = e.find('=');
        if (eq + 1 == e.size()) unsetenv(e.substr(0, eq).c_str());
        else setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
    }
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
}

// Waits for the process to end (at most limitMs); its exit status, or -1.
int WaitExit(pid_t pid, int limitMs) {
    for (int waited = 0; waited <= limitMs; waited += 20) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
}

struct Image {
    int width = 0, height = 0;
    std::string rgb;
    bool Is(int x, int y, int r, int g, int b) const {
        size_t i = (size_t(y) * width + x) * 3;
        return uint8_t(rgb[i]) == r && uint8_t(rgb[i + 1]) == g && uint8_t(rgb[i + 2]) == b;
    }
    bool Black(int x, int y) const { return Is(x, y, 0, 0, 0); }
    int Count(int x0, int y0, int x1, int y1, int r, int g, int b) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += Is(x, y, r, g, b);
        return n;
    }
};

// The 16 text colours and the default palette as the window shows them.
constexpr int kGrey = 170;  // text colour 7, 42 of 63

class ChromapadWindow : public ::testing::Test {
protected:
    void SetUp() override {
        if (!OnPath("Xvfb") || !OnPath("xdotool") || !OnPath("import"))
            GTEST_SKIP() << "needs Xvfb, xdotool and ImageMagick";
        if (!fs::exists(kChromapad)) GTEST_SKIP() << "chromapad is not built";
        dir_ = fs::temp_directory_path() / ("cp_xvfb_" + std::to_string(getpid()));
        fs::create_directories(dir_);
        // Xvfb picks a free display itself and writes its number to fd 3, so
        // tests running side by side never share a server.
        xvfb_ = fork();
        if (xvfb_ == 0) {
            int fd = open((dir_ / "display.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            int null = open("/dev/null", O_WRONLY);
            dup2(fd, 3);
            dup2(null, 1);
            dup2(null, 2);
            execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten",
                   "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        std::string number;
        for (int i = 0; i < 500 && number.find('\n') == std::string::npos; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            number = ReadFile(dir_ / "display.txt");
        }
        ASSERT_NE(number.find('\n'), std::string::npos) << "Xvfb did not start";
        display_ = std::stoi(number);
    }

    void TearDown() override {
        if (app_ > 0 && WaitExit(app_, 0) < 0) {
            kill(app_, SIGKILL);
            WaitExit(app_, 2000);
        }
        if (xvfb_ > 0) {
            kill(xvfb_, SIGTERM);
            WaitExit(xvfb_, 5000);
        }
        if (!dir_.empty()) fs::remove_all(dir_);
    }

    std::string Display() const { return ":" + std::to_string(display_); }
    std::string X(const std::string& command) const {
        return Capture("DISPLAY=" + Display() + " " + command + " 2>/dev/null");
    }

    void Start() {
        app_ = Spawn({kChromapad.string()}, {"DISPLAY=" + Display(), "WAYLAND_DISPLAY="}, dir_);
        window_ = X("timeout 20 xdotool search --sync --name '^Chromapad$' | head -1");
        ASSERT_FALSE(window_.empty()) << "no window: " << ReadFile(dir_ / "stderr.txt");
    }

    // Started, past the title screen with `answer` (any key but y starts
    // without the demo), the menu bar on the screen.
    void AtTheBar(const char* answer = "n") {
        Start();
        ShotWhen([](const Image& i) { return i.Count(0, 0, 960, 30, kGrey, kGrey, kGrey) > 500; });
        X(std::string("xdotool key ") + answer);
        ShotWhen([](const Image& i) { return i.Count(0, 0, 960, 60, 0, 0, 170) > 1000; });
    }

    Image Shot() const {
        const std::string png = (dir_ / "shot.png").string(), raw = (dir_ / "shot.rgb").string();
        X("import -window " + window_ + " " + png);
        Image image;
        std::istringstream size(Capture("identify -format '%w %h' " + png));
        size >> image.width >> image.height;
        Capture("convert " + png + " -depth 8 rgb:" + raw);
        image.rgb = ReadFile(raw);
        if (image.rgb.size() != size_t(image.width) * image.height * 3) image.width = image.height = 0;
        return image;
    }

    // Screenshots until the condition holds (the program answers at its own pace).
    template <class Condition>
    Image ShotWhen(Condition condition) const {
        Image image;
        for (int i = 0; i < 100; ++i) {
            image = Shot();
            if (image.width > 0 && condition(image)) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return image;
    }

    fs::path dir_;
    int display_ = 0;
    pid_t xvfb_ = -1, app_ = -1;
    std::string window_;
};


TEST_F(ChromapadWindow, TitleKeyPointerClickAndQuit) {
    Start();
    // The title screen: 80 x 25 cells of 12 x 28.8 pixels, light grey on black.
    Image title = ShotWhen([](const Image& i) { return i.Count(0, 0, 960, 30, kGrey, kGrey, kGrey) > 500; });
    ASSERT_EQ(title.width, 960);
    ASSERT_EQ(title.height, 720);
    int grey = title.Count(0, 0, 960, 720, kGrey, kGrey, kGrey);
    int black = title.Count(0, 0, 960, 720, 0, 0, 0);
    EXPECT_EQ(grey + black, 960 * 720) << "only text colour 7 on black";
    for (int x : {100, 480, 860})  // the frame's double line runs across row 1
        EXPECT_GE(title.Count(x, 0, x + 1, 29, kGrey, kGrey, kGrey), 2) << x;
    // "Chromapad 1.10" in row 5 from column 30: ink there, none left of it.
    EXPECT_GT(title.Count(29 * 12, 115, 43 * 12, 144, kGrey, kGrey, kGrey), 100);
    EXPECT_EQ(title.Count(12, 115, 28 * 12, 144, kGrey, kGrey, kGrey), 0);
    // Rows 10 to 16 are empty between the frame's sides.
    EXPECT_EQ(title.Count(24, 9 * 29, 936, 16 * 29, kGrey, kGrey, kGrey), 0);

    X("xdotool key n");
    // Graphics: the menu bar on an empty canvas, drawn at 3 x 3.6 pixels a pixel.
    Image canvas = ShotWhen([](const Image& i) { return !i.Black(480, 600) || i.Count(0, 0, 960, 60, 0, 0, 170) > 1000; });
    EXPECT_GT(canvas.Count(0, 0, 960, 60, 0, 0, 170), 1000) << "the blue menu bar";
    EXPECT_EQ(canvas.Count(0, 450, 960, 720, 0, 0, 0), 960 * 270) << "a cleared canvas";

    // The pointer is drawn by the back end where the mouse is: canvas (160, 100).
    X("xdotool mousemove --window " + window_ + " 481 361");
    Image pointer = ShotWhen([](const Image& i) { return i.Count(470, 350, 540, 430, 255, 255, 255) > 50; });
    EXPECT_GT(pointer.Count(480, 360, 540, 430, 255, 255, 255), 50) << "white arrow below right of the hot spot";
    EXPECT_EQ(pointer.Count(400, 280, 478, 358, 255, 255, 255), 0);

    // Pressing on "File" opens its pull-down below the bar; releasing on
    // "Quit", its last item, chooses it.
    X("xdotool mousemove --window " + window_ + " 45 22 mousedown 1");
    Image menu = ShotWhen([](const Image& i) { return i.Count(45, 60, 280, 300, 0, 0, 170) > 5000; });
    EXPECT_GT(menu.Count(45, 60, 280, 300, 0, 0, 170), 5000);
    // Like a hand, move first and let go once the item is lit.
    X("xdotool mousemove --window " + window_ + " 60 277");
    Image lit = ShotWhen([](const Image& i) { return i.Count(45, 262, 280, 290, 255, 255, 85) > 500; });
    EXPECT_GT(lit.Count(45, 262, 280, 290, 255, 255, 85), 500) << "Quit highlighted";
    X("xdotool mouseup 1");
    // The question "Quit the program?" in its box; answered with y.
    Image question = ShotWhen([](const Image& i) { return i.Count(240, 432, 675, 547, 0, 0, 170) > 5000; });
    EXPECT_GT(question.Count(240, 432, 675, 547, 0, 0, 170), 5000);
    X("xdotool key y");
    EXPECT_EQ(WaitExit(app_, 10000), 0) << ReadFile(dir_ / "stderr.txt");
    EXPECT_EQ(ReadFile(dir_ / "stderr.txt"), "");
}

TEST_F(ChromapadWindow, SignalsEndTheProgramAtOnce) {
    for (int number : {SIGTERM, SIGINT, SIGHUP}) {
        Start();
        ShotWhen([](const Image& i) { return i.Count(0, 0, 960, 30, kGrey, kGrey, kGrey) > 500; });
        kill(app_, number);
        EXPECT_EQ(WaitExit(app_, 5000), 128 + number) << number;
        app_ = -1;
    }
}

// The window manager's icon property holds the desktop icon's drawing: 64 x 64
// pixels as ARGB words, read back with xprop.
TEST_F(ChromapadWindow, WindowCarriesTheIcon) {
    Start();
    const std::string text = X("xprop -id " + window_ + " -notype -f _NET_WM_ICON 32c _NET_WM_ICON");
    const size_t equals = text.find('=');
    ASSERT_NE(equals, std::string::npos) << text;
    std::vector<uint32_t> values;
    std::istringstream list(text.substr(equals + 1));
    for (std::string item; std::getline(list, item, ',');) values.push_back(uint32_t(std::stoul(item)));
    ASSERT_GE(values.size(), 2u);
    ASSERT_EQ(values[0], 64u);
    ASSERT_EQ(values[1], 64u);
    ASSERT_EQ(values.size(), 2u + 64 * 64);
    const std::vector<uint8_t> rgba = icon::DrawRgba(64);
    int differing = 0;
    for (size_t i = 0; i < 64 * 64; ++i) {
        const uint8_t* p = &rgba[i * 4];
        const uint32_t argb = uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
        if (values[2 + i] != argb) ++differing;
    }
    EXPECT_EQ(differing, 0);
    kill(app_, SIGTERM);
    EXPECT_EQ(WaitExit(app_, 5000), 128 + SIGTERM);
    app_ = -1;
}

// Times the process (every thread) went to sleep or was woken, so far.
uint64_t Wakes(pid_t pid) {
    uint64_t total = 0;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task")) {
        std::istringstream status(ReadFile(task.path() / "status"));
        for (std::string line; std::getline(status, line);)
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0 || line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
                total += std::stoull(line.substr(line.find(':') + 1));
    }
    return total;
}

// Waiting for the mouse or keyboard alone, the window sleeps until an event
// comes; waiting for time it wakes when that time comes: the text cursor's
// blink at the title screen, the tick at which the entry line's caret flips.
TEST_F(ChromapadWindow, WaitingTheWindowWakesOnlyWhenSomethingIsDue) {
    auto wakesOver = [&](int ms) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const uint64_t before = Wakes(app_);
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return double(Wakes(app_) - before) * 1000.0 / ms;
    };
    Start();
    ShotWhen([](const Image& i) { return i.Count(0, 0, 960, 30, kGrey, kGrey, kGrey) > 500; });
    EXPECT_LT(wakesOver(2000), 10.0) << "the title screen: the cursor blinks 3.75 times a second";
    X("xdotool key n");
    ShotWhen([](const Image& i) { return i.Count(0, 0, 960, 60, 0, 0, 170) > 1000; });
    EXPECT_LT(wakesOver(2000), 1.0) << "the menu bar";
    X("xdotool key D");
    ShotWhen([](const Image& i) { return i.Count(0, 60, 960, 300, 0, 0, 170) > 5000; });
    EXPECT_LT(wakesOver(2000), 1.0) << "an open pull-down";
    // draw_C, Text: the entry line, whose caret the program times by the ticks.
    X("xdotool key Escape c t Return");
    ShotWhen([](const Image& i) { return i.Count(300, 250, 700, 450, 0, 0, 170) > 5000; });
    const double entry = wakesOver(2000);
    EXPECT_LT(entry, 10.0) << "the entry line: its caret flips every sixth tick, 3 times a second";
    EXPECT_GT(entry, 2.0) << "the caret's clock must still run";
    // And the caret is seen to blink: white in its cell at (306..326, 270..320)
    // in some of the shots over a second, gone in others.
    int withCaret = 0, without = 0;
    for (int shot = 0; shot < 10; ++shot) {
        const Image image = Shot();
        if (image.width == 0) continue;
        (image.Count(306, 270, 326, 320, 255, 255, 255) > 50 ? withCaret : without)++;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_GT(withCaret, 0);
    EXPECT_GT(without, 0);
}

class ChromapadWindowing : public ChromapadWindow {
protected:
    // What the window manager sends for its close button or Alt+F4.
    void AskToClose() const {
        X("python3 '" CHROMAPAD_SOURCE_DIR "/tests/support/send_close.py' " + window_);
    }
    static bool Question(const Image& i) { return i.Count(240, 432, 675, 547, 0, 0, 170) > 5000; }
};

// One close request is one question: "no" leaves the bar alone, every time,
// and the next request asks again; "yes" ends the program.
TEST_F(ChromapadWindowing, OneCloseRequestAsksOnce) {
    AtTheBar();
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        AskToClose();
        Image asked = ShotWhen(Question);
        ASSERT_TRUE(Question(asked)) << "the question";
        X("xdotool key n");
        Image gone = ShotWhen([](const Image& i) { return !Question(i); });
        EXPECT_FALSE(Question(gone));
        // A second question would come at once: give it the time to.
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        EXPECT_FALSE(Question(Shot())) << "asked twice";
    }
    AskToClose();
    ShotWhen(Question);
    X("xdotool key y");
    EXPECT_EQ(WaitExit(app_, 10000), 0) << ReadFile(dir_ / "stderr.txt");
    EXPECT_EQ(ReadFile(dir_ / "stderr.txt"), "");
}

// Alt+Enter without a window manager: the window keeps its size, and so does
// the picture in it, nothing cut off; Alt+Enter again, the same.
TEST_F(ChromapadWindowing, FullScreenWithoutAWindowManagerKeepsThePictureWhole) {
    AtTheBar();
    X("xdotool mousemove --window " + window_ + " 900 700");
    const Image before = ShotWhen([](const Image& i) { return i.Count(880, 680, 960, 720, 255, 255, 255) > 10; });
    ASSERT_EQ(before.width, 960);
    // The caption's yellow box at the bar's right end.
    ASSERT_GT(before.Count(700, 0, 960, 60, 255, 255, 85), 1000);
    for (int toggle = 0; toggle < 2; ++toggle) {
        SCOPED_TRACE(toggle);
        X("xdotool key alt+Return");
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
        const Image after = Shot();
        ASSERT_EQ(after.width, 960);
        EXPECT_TRUE(after.rgb == before.rgb) << "the picture moved or was cut";
    }
}

// After the window is resized the drawn pointer is at once where the
// desktop's is, by the new layout, without the mouse moving.
TEST_F(ChromapadWindowing, PointerFollowsTheDesktopsAfterAResize) {
    AtTheBar();
    X("xdotool mousemove --window " + window_ + " 300 400");
    ShotWhen([](const Image& i) { return i.Count(300, 400, 330, 440, 255, 255, 255) > 20; });
    X("xdotool windowsize " + window_ + " 640 480");
    const Image small = ShotWhen([](const Image& i) { return i.width == 640 && i.Count(300, 400, 330, 440, 255, 255, 255) > 20; });
    ASSERT_EQ(small.width, 640);
    EXPECT_GT(small.Count(300, 400, 330, 440, 255, 255, 255), 20) << "the arrow below right of the hot spot";
    EXPECT_EQ(small.Count(0, 300, 290, 480, 255, 255, 255), 0) << "nowhere else";
    EXPECT_GT(small.Count(0, 0, 640, 40, 0, 0, 170), 500) << "the bar at the new size";
}

// The moving pointer is drawn by its cells alone: after a long way over the
// bar and the canvas the window shows exactly what a whole redraw shows.
TEST_F(ChromapadWindowing, AMovingPointerLeavesNoTrail) {
    AtTheBar();
    std::string moves = "xdotool";
    for (int i = 0; i < 120; ++i)
        moves += " mousemove --window " + window_ + " " + std::to_string(20 + i * 7) + " " +
                 std::to_string(10 + (i * 13) % 200) + " sleep 0.01";
    X(moves);
    X("xdotool mousemove --window " + window_ + " 500 300");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const Image moved = Shot();
    // Unmapped and mapped again, the window is drawn whole.
    X("xdotool windowunmap --sync " + window_);
    X("xdotool windowmap --sync " + window_);
    X("xdotool mousemove --window " + window_ + " 500 300");
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    const Image whole = Shot();
    ASSERT_EQ(moved.width, 960);
    EXPECT_GT(moved.Count(500, 300, 530, 340, 255, 255, 255), 20) << "the pointer where the mouse stopped";
    EXPECT_TRUE(moved.rgb == whole.rgb) << "the moving pointer left something behind";
}

class ChromapadRescue : public ChromapadWindow {
protected:
    // Graphics, then Draw's circle from (100, 100) with radius 40, as a hand would.
    void DrawCircle() {
        AtTheBar("x");
        for (const char* key : {"C", "C", "Return"}) {
            X(std::string("xdotool key ") + key);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
        X("xdotool mousemove --window " + window_ + " 301 361 mousedown 1");
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        X("xdotool mousemove --window " + window_ + " 421 361");
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        X("xdotool mouseup 1");
        Image drawn = ShotWhen([](const Image& i) { return i.Count(150, 150, 450, 570, 255, 255, 255) > 300; });
        ASSERT_GT(drawn.Count(150, 150, 450, 570, 255, 255, 255), 300) << "the circle";
    }

    // The rescue file's picture has the circle: white (colour 15) pixels left
    // and right of its centre, none in the middle.
    void ExpectCircleIn(const std::string& name) {
        const std::string pcx = ReadFile(dir_ / name);
        ASSERT_GT(pcx.size(), 128u + 769u) << name;
        EXPECT_EQ(uint8_t(pcx[0]), 0x0A);
        const std::string png = (dir_ / "rescue.png").string(), raw = (dir_ / "rescue.rgb").string();
        Capture("'" + (kChromapad.parent_path() / "chromapad-convert").string() + "' '" + (dir_ / name).string() +
                "' " + png);
        Capture("convert " + png + " -depth 8 rgb:" + raw);
        Image picture;
        picture.width = 320;
        picture.height = 200;
        picture.rgb = ReadFile(raw);
        ASSERT_EQ(picture.rgb.size(), 320u * 200u * 3u);
        EXPECT_GT(picture.Count(55, 60, 65, 140, 255, 255, 255), 3);
        EXPECT_GT(picture.Count(135, 60, 145, 140, 255, 255, 255), 3);
        EXPECT_EQ(picture.Count(90, 90, 110, 110, 255, 255, 255), 0);
        EXPECT_EQ(picture.Count(0, 0, 320, 12, 0, 0, 168), 0) << "no menu bar";
    }
};

TEST_F(ChromapadRescue, SignalKeepsThePicture) {
    DrawCircle();
    kill(app_, SIGTERM);
    EXPECT_EQ(WaitExit(app_, 10000), 128 + SIGTERM);
    app_ = -1;
    EXPECT_EQ(ReadFile(dir_ / "stderr.txt"),
              "chromapad: ended by signal 15; the picture was saved as chromapad-rescue.pcx\n");
    ExpectCircleIn("chromapad-rescue.pcx");
}

// The X server going away ends the program as before (Xlib's status 1), but
// the picture is kept first.
TEST_F(ChromapadRescue, LostDisplayKeepsThePicture) {
    DrawCircle();
    kill(xvfb_, SIGKILL);
    EXPECT_GE(WaitExit(xvfb_, 5000), 0);
    xvfb_ = -1;
    EXPECT_EQ(WaitExit(app_, 10000), 1);
    app_ = -1;
    EXPECT_EQ(ReadFile(dir_ / "stderr.txt"), "chromapad: the display was lost; the picture was saved as chromapad-rescue.pcx\n");
    ExpectCircleIn("chromapad-rescue.pcx");
}

TEST(ChromapadRefuses, WithoutADisplayOrTheTextFont) {
    if (!fs::exists(kChromapad)) GTEST_SKIP() << "chromapad is not built";
    const fs::path dir = fs::temp_directory_path() / ("cp_refuse_" + std::to_string(getpid()));
    fs::create_directories(dir);
    struct Case { std::vector<std::string> env; const char* says; };
    const Case cases[] = {
        {{"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER="}, "no display"},
        {{"CHROMAPAD_UNIFONT=/nonexistent/unifont.hex"}, "unifont"},
    };
    for (const Case& c : cases) {
        pid_t pid = Spawn({kChromapad.string()}, c.env, dir);
        int code = WaitExit(pid, 10000);
        if (code < 0) kill(pid, SIGKILL);
        EXPECT_GT(code, 0) << c.says;
        std::string err = ReadFile(dir / "stderr.txt");
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << "one line: " << err;
    }
    fs::remove_all(dir);
}

}  // namespace
