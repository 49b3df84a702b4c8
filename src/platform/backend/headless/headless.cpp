// The headless back end: a virtual clock that moves a millisecond a poll and
// exactly as far as a Delay, and the script player that feeds the program one
// step at a time, each after the program has seen the one before.
#include "platform/backend/headless/headless.h"

#include <cctype>
#include <csignal>
#include <cstring>
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <vector>

#include "platform/machine/host.h"
#include "platform/machine/screen.h"

namespace headless {

namespace {

namespace fs = std::filesystem;
using machine::host::KeysConsumed;
using machine::host::MouseChangePending;
using machine::host::MouseReads;

uint64_t gTimeLimitMs = 10ull * 60ull * 1000ull;
volatile std::sig_atomic_t gStopSignal = 0;
constexpr uint64_t kIdleAfterScriptMs = 30ull * 1000ull;
constexpr uint64_t kKeyGapMs = 20;

enum class StepKind { Key, Move, Press, Release, Wait, Screenshot, Vram, Dac, Text, Trace };

struct Step {
    StepKind kind = StepKind::Key;
    int line = 0;
    uint8_t ascii = 0, scan = 0;
    uint64_t gapMs = kKeyGapMs;
    int x = 0, y = 0;
    uint16_t button = 0;
    uint64_t ms = 0;
    std::string file;
};

struct Script {
    machine::Settings settings;
    std::vector<Step> steps;
    uint64_t limitMs = 0;
    uint64_t idleMs = kIdleAfterScriptMs;
};

// ---- parsing

struct ParseError {
    std::string message;
};

std::vector<std::string> Tokens(const std::string& line, int lineNo) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && std::isspace(uint8_t(line[i]))) ++i;
        if (i >= line.size() || line[i] == '#') break;
        std::string tok;
        if (line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char c = line[i++];
                if (c == '"') { closed = true; break; }
                if (c == '\\' && i < line.size()) {
                    char e = line[i++];
                    if (e == 'x' && i + 1 < line.size() && std::isxdigit(uint8_t(line[i])) &&
                        std::isxdigit(uint8_t(line[i + 1]))) {
                        tok += char(std::stoi(line.substr(i, 2), nullptr, 16));
                        i += 2;
                    } else if (e == 'n') {
                        tok += '\r';
                    } else {
                        tok += e;
                    }
                    continue;
                }
                tok += c;
            }
            if (!closed) throw ParseError{"line " + std::to_string(lineNo) + ": unclosed string"};
            out.push_back("\"" + tok);  // a leading quote marks a string token
        } else {
            while (i < line.size() && !std::isspace(uint8_t(line[i]))) tok += line[i++];
            out.push_back(tok);
        }
    }
    return out;
}

bool Lower(const std::string& a, const char* b) {
    if (a.size() != std::strlen(b)) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(uint8_t(a[i])) != std::tolower(uint8_t(b[i]))) return false;
    return true;
}

std::optional<std::pair<uint8_t, uint8_t>> KeyCode(const std::string& k) {
    struct Named { const char* name; uint8_t ascii, scan; };
    static const Named kNames[] = {
        {"Enter", 13, 28}, {"Esc", 27, 1}, {"Space", 32, 57}, {"Tab", 9, 15},
        {"Backspace", 8, 14}, {"Up", 0, 72}, {"Down", 0, 80}, {"Left", 0, 75},
        {"Right", 0, 77}, {"Home", 0, 71}, {"End", 0, 79}, {"PgUp", 0, 73},
        {"PgDn", 0, 81}, {"Ins", 0, 82}, {"Del", 0, 83}, {"Ctrl-C", 3, 46},
        {"Ctrl-Enter", 10, 28}, {"Hash", '#', 4}, {"Quote", '"', 40}};
    for (const auto& n : kNames)
        if (Lower(k, n.name)) return std::make_pair(n.ascii, n.scan);
    if (k.size() >= 2 && (k[0] == 'F' || k[0] == 'f') && std::isdigit(uint8_t(k[1]))) {
        int n = std::atoi(k.c_str() + 1);
        if (n >= 1 && n <= 10 && std::to_string(n) == k.substr(1)) return std::make_pair(uint8_t(0), uint8_t(58 + n));
    }
    static const char kRows[] = "qwertyuiop\0\0\0\0asdfghjkl\0\0\0\0\0zxcvbnm";
    auto letterScan = [](char c) -> uint8_t {
        c = char(std::tolower(uint8_t(c)));
        for (int i = 0; i < int(sizeof kRows); ++i)
            if (kRows[i] == c) return uint8_t(16 + i);
        return 0;
    };
    if (k.size() == 6 && Lower(k.substr(0, 5), "Ctrl-") && std::isalpha(uint8_t(k[5])))
        return std::make_pair(uint8_t(std::toupper(uint8_t(k[5])) - 'A' + 1), letterScan(k[5]));
    if (k.size() == 5 && Lower(k.substr(0, 4), "Alt-") && std::isalpha(uint8_t(k[4])))
        return std::make_pair(uint8_t(0), letterScan(k[4]));
    if (k.size() == 1) return std::make_pair(uint8_t(k[0]), letterScan(k[0]));
    return std::nullopt;
}

uint64_t Number(const std::string& s, int lineNo, const char* what) {
    if (s.empty() || s.size() > 12) throw ParseError{"line " + std::to_string(lineNo) + ": bad " + what + " '" + s + "'"};
    for (char c : s)
        if (!std::isdigit(uint8_t(c))) throw ParseError{"line " + std::to_string(lineNo) + ": bad " + what + " '" + s + "'"};
    return std::stoull(s);
}

uint16_t Button(const std::string& s, int lineNo) {
    if (Lower(s, "left")) return 1;
    if (Lower(s, "right")) return 2;
    if (Lower(s, "middle")) return 4;
    throw ParseError{"line " + std::to_string(lineNo) + ": unknown button '" + s + "'"};
}

machine::PortStatus Status(const std::string& s, int lineNo) {
    using machine::PortStatus;
    if (Lower(s, "ready")) return PortStatus::Ready;
    if (Lower(s, "busy")) return PortStatus::Busy;
    if (Lower(s, "offline")) return PortStatus::OffLine;
    if (Lower(s, "paperout")) return PortStatus::PaperOut;
    if (Lower(s, "error")) return PortStatus::IoError;
    throw ParseError{"line " + std::to_string(lineNo) + ": unknown port status '" + s + "'"};
}

machine::EmsSetting Ems(std::string s, int lineNo) {
    using machine::EmsSetting;
    for (char& c : s) c = char(std::tolower(uint8_t(c)));
    if (s.rfind("fail", 0) == 0) s = s.substr(4);
    if (!s.empty() && s[0] == '-') s = s.substr(1);
    static const std::pair<const char*, EmsSetting> kNames[] = {
        {"on", EmsSetting::On}, {"off", EmsSetting::Off},
        {"status", EmsSetting::FailStatus}, {"frame", EmsSetting::FailPageFrame},
        {"pageframe", EmsSetting::FailPageFrame}, {"counts", EmsSetting::FailPageCounts},
        {"pagecounts", EmsSetting::FailPageCounts}, {"allocate", EmsSetting::FailAllocate},
        {"map", EmsSetting::FailMap}, {"release", EmsSetting::FailRelease},
        {"version", EmsSetting::FailVersion}, {"handles", EmsSetting::FailHandleCount},
        {"handlecount", EmsSetting::FailHandleCount}};
    for (const auto& [n, v] : kNames)
        if (s == n) return v;
    throw ParseError{"line " + std::to_string(lineNo) + ": unknown ems setting '" + s + "'"};
}

Script Parse(std::string_view text) {
    Script sc;
    std::istringstream in{std::string(text)};
    std::string line;
    int lineNo = 0;
    bool stepsStarted = false;
    while (std::getline(in, line)) {
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<std::string> t = Tokens(line, lineNo);
        if (t.empty()) continue;
        const std::string& op = t[0];
        const std::string where = "line " + std::to_string(lineNo) + ": ";
        auto need = [&](size_t n) {
            if (t.size() != n) throw ParseError{where + "'" + op + "' takes " + std::to_string(n - 1) + " argument(s)"};
        };
        auto setting = [&]() {
            if (stepsStarted) throw ParseError{where + "setting '" + op + "' after the first step"};
        };
        auto add = [&](Step s) {
            s.line = lineNo;
            sc.steps.push_back(s);
            stepsStarted = true;
        };
        auto addKey = [&](uint8_t ascii, uint8_t scan, uint64_t gapMs = kKeyGapMs) {
            Step s;
            s.kind = StepKind::Key;
            s.ascii = ascii;
            s.scan = scan;
            s.gapMs = gapMs;
            add(s);
        };
        auto addMove = [&](const std::string& x, const std::string& y) {
            Step s;
            s.kind = StepKind::Move;
            s.x = int(Number(x, lineNo, "x"));
            s.y = int(Number(y, lineNo, "y"));
            if (s.x > 319 || s.y > 199) throw ParseError{where + "position outside 0..319 x 0..199"};
            add(s);
        };
        auto addButton = [&](StepKind k, uint16_t button) {
            Step s;
            s.kind = k;
            s.button = button;
            add(s);
        };
        auto file = [&](StepKind k) {
            need(2);
            Step s;
            s.kind = k;
            s.file = t[1][0] == '"' ? t[1].substr(1) : t[1];
            add(s);
        };
        if (Lower(op, "mouse")) {
            setting(); need(2);
            if (Lower(t[1], "on")) sc.settings.mouse = true;
            else if (Lower(t[1], "off")) sc.settings.mouse = false;
            else throw ParseError{where + "mouse takes on or off"};
        } else if (Lower(op, "ems")) {
            setting(); need(2);
            sc.settings.ems = Ems(t[1], lineNo);
        } else if (Lower(op, "heap")) {
            setting(); need(2);
            uint64_t n = Number(t[1], lineNo, "byte count");
            if (n > 64ull * 1024 * 1024) throw ParseError{where + "heap larger than 64 MB"};
            sc.settings.heapBytes = uint32_t(n);
        } else if (Lower(op, "printer")) {
            setting(); need(3);
            std::string port = t[1];
            for (char& c : port) c = char(std::tolower(uint8_t(c)));
            machine::PortStatus st = Status(t[2], lineNo);
            if (port.size() == 4 && port.rfind("lpt", 0) == 0 && port[3] >= '1' && port[3] <= '3')
                sc.settings.lpt[port[3] - '1'] = st;
            else if (port.size() == 4 && port.rfind("com", 0) == 0 && port[3] >= '1' && port[3] <= '4')
                sc.settings.com[port[3] - '1'] = st;
            else if (port == "prn") sc.settings.lpt[0] = st;
            else throw ParseError{where + "unknown port '" + t[1] + "'"};
        } else if (Lower(op, "limit")) {
            setting(); need(2);
            sc.limitMs = Number(t[1], lineNo, "time limit");
        } else if (Lower(op, "idle")) {
            setting(); need(2);
            sc.idleMs = Number(t[1], lineNo, "idle time");
        } else if (Lower(op, "key")) {
            if (t.size() < 2) throw ParseError{where + "key needs at least one key"};
            for (size_t i = 1; i < t.size(); ++i) {
                std::string k = t[i][0] == '"' ? t[i].substr(1) : t[i];
                auto code = KeyCode(k);
                if (!code) throw ParseError{where + "unknown key '" + k + "'"};
                addKey(code->first, code->second);
            }
        } else if (Lower(op, "type")) {
            need(2);
            if (t[1][0] != '"') throw ParseError{where + "type takes a string in double quotes"};
            for (size_t i = 1; i < t[1].size(); ++i) {
                auto code = KeyCode(std::string(1, t[1][i]));
                addKey(uint8_t(t[1][i]), code ? code->second : 0);
            }
        } else if (Lower(op, "repeat")) {
            need(3);
            auto code = KeyCode(t[1][0] == '"' ? t[1].substr(1) : t[1]);
            if (!code) throw ParseError{where + "unknown key '" + t[1] + "'"};
            uint64_t n = Number(t[2], lineNo, "repeat count");
            if (n > 100000) throw ParseError{where + "repeat count too large"};
            for (uint64_t i = 0; i < n; ++i)
                addKey(code->first, code->second, i == 0 ? kKeyGapMs : machine::host::kTypematicPeriodMs);
        } else if ((Lower(op, "move") || Lower(op, "press") || Lower(op, "release") || Lower(op, "click")) &&
                   !sc.settings.mouse) {
            throw ParseError{where + "'" + op + "' needs the mouse driver (the script says mouse off)"};
        } else if (Lower(op, "move")) {
            need(3);
            addMove(t[1], t[2]);
        } else if (Lower(op, "press") || Lower(op, "release")) {
            need(2);
            addButton(Lower(op, "press") ? StepKind::Press : StepKind::Release, Button(t[1], lineNo));
        } else if (Lower(op, "click")) {
            if (t.size() != 2 && t.size() != 4) throw ParseError{where + "click takes B or B X Y"};
            uint16_t b = Button(t[1], lineNo);
            if (t.size() == 4) addMove(t[2], t[3]);
            addButton(StepKind::Press, b);
            addButton(StepKind::Release, b);
        } else if (Lower(op, "wait")) {
            need(2);
            Step s;
            s.kind = StepKind::Wait;
            s.ms = Number(t[1], lineNo, "time");
            add(s);
        } else if (Lower(op, "screenshot")) {
            file(StepKind::Screenshot);
        } else if (Lower(op, "vram")) {
            file(StepKind::Vram);
        } else if (Lower(op, "dac")) {
            file(StepKind::Dac);
        } else if (Lower(op, "text")) {
            file(StepKind::Text);
        } else if (Lower(op, "trace")) {
            file(StepKind::Trace);
        } else {
            throw ParseError{where + "unknown step '" + op + "'"};
        }
    }
    return sc;
}

// ---- the player

class Player final : public machine::Backend {
public:
    Player(const Script& script, fs::path workDir) : script_(script), workDir_(std::move(workDir)) {
        limitMs_ = script.limitMs ? script.limitMs : gTimeLimitMs;
    }

    uint64_t NowMs() override { return now_; }

    void Poll(machine::PollKind kind) override {
        CheckSignal();
        Advance(1);
        Play(kind == machine::PollKind::Keyboard || kind == machine::PollKind::Mouse);
    }

    void Sleep(uint32_t ms) override {
        CheckSignal();
        Advance(ms);
        Play(false);
    }

    void Speaker(uint16_t) override {}

    void Ended(int) override {
        // Outputs still pending come from the final state; input left over is dropped.
        for (; next_ < script_.steps.size(); ++next_) {
            const Step& s = script_.steps[next_];
            if (IsOutput(s.kind)) Output(s, false);
        }
        if (trace_) trace_->flush();
    }

    // A trace at the top records from the program's first instruction.
    void Start() {
        while (next_ < script_.steps.size() && script_.steps[next_].kind == StepKind::Trace)
            Output(script_.steps[next_++], false);
    }

    int status = 0;
    std::string error;

private:
    static bool IsOutput(StepKind k) { return k >= StepKind::Screenshot; }

    void Fail(int st, std::string message) {
        if (status == 0) {
            status = st;
            error = std::move(message);
        }
        machine::host::Abort(st);
    }

    // Once only: the machine's own way back to text mode may poll again.
    void CheckSignal() {
        if (gStopSignal == 0 || stopped_) return;
        stopped_ = true;
        Fail(128 + gStopSignal, "ended by signal " + std::to_string(gStopSignal));
    }

    void Advance(uint64_t ms) {
        now_ += ms;
        if (now_ > limitMs_)
            Fail(kStatusTimeLimit, "virtual-time limit of " + std::to_string(limitMs_) +
                                       " ms reached" + Where());
    }

    std::string Where() const {
        if (next_ < script_.steps.size())
            return " waiting at line " + std::to_string(script_.steps[next_].line);
        return " after the last step";
    }

    bool PreviousSeen() const {
        switch (lastInput_) {
        case Seen::Key: return KeysConsumed() >= keyTarget_;
        case Seen::Mouse: return MouseReads() > mouseReadsAt_ && !MouseChangePending();
        case Seen::Wait: return now_ >= waitUntil_;
        case Seen::Nothing: return true;
        }
        return true;
    }

    void Play(bool programReads) {
        using namespace machine::host;
        while (next_ < script_.steps.size()) {
            if (!PreviousSeen()) return;
            const Step& s = script_.steps[next_];
            // Where the program (or a driver reset) put the pointer is where
            // the next press happens, as with a real mouse that did not move.
            int wx, wy;
            if (TakeMouseWarp(wx, wy)) { mouseX_ = wx; mouseY_ = wy; }
            switch (s.kind) {
            case StepKind::Key: {
                if (keysSent_ && now_ < lastKeyMs_ + s.gapMs) return;
                if (!PushKey(s.ascii, s.scan)) return;  // buffer full: wait for room
                keyTarget_ = KeysConsumed() + KeysBuffered();
                lastKeyMs_ = now_;
                keysSent_ = true;
                lastInput_ = Seen::Key;
                break;
            }
            case StepKind::Move:
                mouseX_ = s.x * 2;
                mouseY_ = s.y;
                SetMouse(mouseX_, mouseY_, buttons_);
                mouseReadsAt_ = MouseReads();
                lastInput_ = Seen::Mouse;
                break;
            case StepKind::Press:
            case StepKind::Release:
                buttons_ = s.kind == StepKind::Press ? uint16_t(buttons_ | s.button)
                                                     : uint16_t(buttons_ & ~s.button);
                SetMouse(mouseX_, mouseY_, buttons_);
                mouseReadsAt_ = MouseReads();
                lastInput_ = Seen::Mouse;
                break;
            case StepKind::Wait:
                waitUntil_ = now_ + s.ms;
                lastInput_ = Seen::Wait;
                break;
            case StepKind::Trace:
                Output(s, true);
                break;
            default:
                if (!programReads) return;
                Output(s, true);
                break;
            }
            ++next_;
        }
        if (!programReads || !PreviousSeen()) return;
        if (!idleSince_) idleSince_ = now_;
        if (now_ - *idleSince_ > script_.idleMs)
            Fail(kStatusInputRanOut, "the script ran out of input while the program still waits for it");
    }

    void Output(const Step& s, bool running) {
        fs::path path = workDir_ / s.file;
        std::string err;
        bool ok = true;
        switch (s.kind) {
        case StepKind::Vram:
            ok = WriteBytes(path, machine::host::VideoMemory(), 64000);
            break;
        case StepKind::Dac:
            ok = WriteBytes(path, machine::host::Dac(), 768);
            break;
        case StepKind::Text:
            ok = WriteText(path);
            break;
        case StepKind::Screenshot: {
            std::vector<uint8_t> rgb;
            int w = 0, h = 0;
            ok = machine::screen::Render(rgb, w, h, err) && machine::screen::WritePng(path.string(), rgb, w, h, err);
            break;
        }
        case StepKind::Trace: {
            trace_ = std::make_unique<std::ofstream>(path, std::ios::binary | std::ios::trunc);
            ok = bool(*trace_);
            std::ofstream* out = trace_.get();
            if (ok)
                machine::host::SetTraceSink([out](uint64_t ms, const std::string& event) {
                    *out << ms << ' ' << event << '\n';
                });
            break;
        }
        default: break;
        }
        if (!ok) {
            std::string message = "line " + std::to_string(s.line) + ": " +
                                  (err.empty() ? "cannot write " + path.string() : err);
            if (running) Fail(kStatusOutputError, message);
            if (status == 0) { status = kStatusOutputError; error = message; }
        }
    }

    static bool WriteBytes(const fs::path& path, const uint8_t* data, size_t n) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(n));
        return bool(out);
    }

    static bool WriteText(const fs::path& path) {
        std::string text;
        for (int row = 0; row < 25; ++row) text += machine::screen::TextLineUtf8(row) + '\n';
        int column = 1, row = 1;
        machine::host::TextCursor(column, row);
        text += "cursor " + std::to_string(column) + " " + std::to_string(row) + "\n";
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << text;
        return bool(out);
    }

    enum class Seen { Nothing, Key, Mouse, Wait };

    const Script& script_;
    fs::path workDir_;
    uint64_t limitMs_;
    uint64_t now_ = 0;
    size_t next_ = 0;
    Seen lastInput_ = Seen::Nothing;
    uint64_t keyTarget_ = 0;
    uint64_t mouseReadsAt_ = 0;
    uint64_t waitUntil_ = 0;
    uint64_t lastKeyMs_ = 0;
    bool keysSent_ = false;
    bool stopped_ = false;
    int mouseX_ = 320, mouseY_ = 100;
    uint16_t buttons_ = 0;
    std::optional<uint64_t> idleSince_;
    std::unique_ptr<std::ofstream> trace_;
};

}  // namespace

void SetTimeLimitMs(uint64_t ms) { gTimeLimitMs = ms; }

void StopOnSignal(int signal) { gStopSignal = signal; }

Outcome RunScript(std::string_view scriptText, const std::function<void()>& program,
                  const std::filesystem::path& workDir, const std::filesystem::path& dataDir) {
    Script script;
    try {
        script = Parse(scriptText);
    } catch (const ParseError& e) {
        return {kStatusScriptError, e.message};
    }
    std::error_code ec;
    if (!fs::is_directory(workDir, ec)) return {kStatusScriptError, "no such folder " + workDir.string()};
    script.settings.currentDir = fs::absolute(workDir, ec);
    script.settings.dataDir = dataDir.empty() ? machine::host::DefaultDataDir(nullptr) : dataDir;
    Player player(script, script.settings.currentDir);
    machine::host::SetTraceSink(nullptr);
    player.Start();
    if (player.status) return {player.status, player.error};
    int code = machine::host::Run(player, script.settings, program);
    machine::host::SetTraceSink(nullptr);
    gStopSignal = 0;
    if (player.status) return {player.status, player.error};
    return {code, {}};
}

}  // namespace headless
