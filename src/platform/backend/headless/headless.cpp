// The headless back end's player: a virtual clock that moves a millisecond a
// poll and exactly as far as a Delay, feeding the program the parsed script's
// steps one at a time, each after the program has seen the one before.
#include "platform/backend/headless/headless.h"

#include <csignal>
#include <fstream>
#include <memory>
#include <optional>
#include <vector>

#include "platform/backend/headless/script_parser.h"
#include "platform/machine/host.h"
#include "platform/machine/screen.h"

namespace headless {

namespace {

// screenshot FILE 4:3: the window's shape at twice the picture's width.
constexpr int kShot43Width = 640, kShot43Height = 480;

namespace fs = std::filesystem;
using machine::host::KeysConsumed;
using machine::host::MouseChangePending;
using machine::host::MouseReads;

// Read once, when a Player is built, so a change made during a run affects the next one only.
uint64_t gTimeLimitMs = 10ull * 60ull * 1000ull;
// Assigned inside a signal handler, for which the language guarantees volatile sig_atomic_t. Zero
// means no signal has come; CheckSignal looks at it on each poll and delay.
volatile std::sig_atomic_t gStopSignal = 0;

class Player final : public machine::Backend {
public:
    Player(const Script& script, fs::path workDir) : script_(script), workDir_(std::move(workDir)) {
        // A script limit of 0 counts as none given and falls back to gTimeLimitMs, which starts at
        // 600000 ms.
        limitMs_ = script.limitMs ? script.limitMs : gTimeLimitMs;
    }

    uint64_t NowMs() override { return now_; }

    // The signal is looked at first, then the clock moves, then steps are given. Only keyboard and
    // mouse polls count as the program reading input, and Play holds most outputs back until such
    // a poll.
    void Poll(machine::PollKind kind) override {
        CheckSignal();
        Advance(1);
        Play(kind == machine::PollKind::Keyboard || kind == machine::PollKind::Mouse);
    }

    // The whole delay passes in one jump, so a wait that falls due inside it is noticed only at
    // its end. Input may still be given here, but a program that is sleeping is not counted as
    // reading.
    void Sleep(uint32_t ms) override {
        CheckSignal();
        Advance(ms);
        Play(false);
    }

    void Speaker(uint16_t) override {}

    // Walks on from the step Play had reached. Passing false to Output matters: the program is
    // over, so a failed write is only recorded and does not abort anything.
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
    // Leans on the order of StepKind: the output kinds must be declared from Screenshot onwards,
    // after the input kinds. Line::Add in the parser makes the same comparison.
    static bool IsOutput(StepKind k) { return k >= StepKind::Screenshot; }

    // The first failure wins: a later one, perhaps met while the run is being stopped, does not
    // replace the status and message that RunScript returns.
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
        // Set before the rescue runs, so that a poll made during it finds stopped_ true and does
        // not start a second rescue.
        stopped_ = true;
        const std::string rescued = machine::host::RunRescue();
        // Follows the shell's convention: signal 15 gives status 143. The rescue's line, if there
        // is one, is added to the message.
        Fail(128 + gStopSignal, "ended by signal " + std::to_string(gStopSignal) + (rescued.empty() ? "" : "; " + rescued));
    }

    void Advance(uint64_t ms) {
        now_ += ms;
        // Landing exactly on the limit is still allowed: with a limit of 1000 the run goes on at
        // 1000 and fails at 1001.
        if (now_ > limitMs_)
            Fail(kStatusTimeLimit, "virtual-time limit of " + std::to_string(limitMs_) +
                                       " ms reached" + Where());
    }

    std::string Where() const {
        if (next_ < script_.steps.size())
            return " waiting at line " + std::to_string(script_.steps[next_].line);
        return " after the last step";
    }

    // Tells whether the program has taken in the last input given, which is what keeps the script
    // in step with it. Outputs leave lastInput_ alone, so several in a row can all be written
    // within one poll.
    bool PreviousSeen() const {
        switch (lastInput_) {
        case Seen::Key: return KeysConsumed() >= keyTarget_;
        // A mouse change needs both: a read made after it was set, and no change still waiting to
        // be delivered.
        case Seen::Mouse: return MouseReads() > mouseReadsAt_ && !MouseChangePending();
        case Seen::Wait: return now_ >= waitUntil_;
        case Seen::Nothing: return true;
        }
        return true;
    }

    // Gives as many steps as it can in one call. A return from inside the loop leaves next_ where
    // it is, so the same step is tried again at the next poll or delay.
    void Play(bool programReads) {
        using namespace machine::host;
        while (next_ < script_.steps.size()) {
            if (!PreviousSeen()) return;
            const Step& s = script_.steps[next_];
            // Nothing more to give: what follows waits for the program's end,
            // and a program still reading input is waited on as after the last step.
            if (s.kind == StepKind::End) break;
            // Where the program (or a driver reset) put the pointer is where
            // the next press happens, as with a real mouse that did not move.
            int wx, wy;
            if (TakeMouseWarp(wx, wy)) { mouseX_ = wx; mouseY_ = wy; }
            switch (s.kind) {
            case StepKind::Key: {
                // The gap runs from the previous key's push: after a key at 1000 ms, one with a
                // gap of 50 is held until 1050. The first key has nothing to wait for.
                if (keysSent_ && now_ < lastKeyMs_ + s.gapMs) return;
                if (!PushKey(s.ascii, s.scan)) return;  // buffer full: wait for room
                // The total consumed once the buffer has been emptied down to this key: with 5
                // consumed and 1 buffered the target is 6.
                keyTarget_ = KeysConsumed() + KeysBuffered();
                lastKeyMs_ = now_;
                keysSent_ = true;
                lastInput_ = Seen::Key;
                break;
            }
            case StepKind::Move:
                // The script counts 320 picture columns while the mouse works on a scale twice as
                // wide, so column 319 becomes 638. Rows are the same on both.
                mouseX_ = s.x * 2;
                mouseY_ = s.y;
                SetMouse(mouseX_, mouseY_, buttons_);
                // Sampled after SetMouse, so that only reads made from now on count as having seen
                // the change.
                mouseReadsAt_ = MouseReads();
                lastInput_ = Seen::Mouse;
                break;
            case StepKind::Press:
            case StepKind::Release:
                // Buttons are bits held together: left (1) and right (2) down make 3, and
                // releasing left leaves 2.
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
                // A program asking for input has come back from handling the step before, so the
                // picture is taken then and not halfway through its work. A trace need not wait
                // for that.
                if (!programReads) return;
                Output(s, true);
                break;
            }
            ++next_;
        }
        if (!programReads || !PreviousSeen()) return;
        // Idle time starts at the first input poll with nothing left to give and the last input
        // seen. The optional tells "not started" apart from a start at time 0.
        if (!idleSince_) idleSince_ = now_;
        if (now_ - *idleSince_ > script_.idleMs)
            Fail(kStatusInputRanOut, "the script ran out of input while the program still waits for it");
    }

    // An absolute file name in the script replaces workDir_, as the path operator defines. With
    // running true a failure stops the program; otherwise it is only noted, unless an earlier one
    // stands.
    void Output(const Step& s, bool running) {
        fs::path path = workDir_ / s.file;
        std::string err;
        bool ok = true;
        switch (s.kind) {
        case StepKind::Vram:
            // One byte a pixel: 320 x 200 is 64000. The palette below is 256 colours of three
            // bytes, 768.
            ok = WriteBytes(path, machine::host::VideoMemory(), 64000);
            break;
        case StepKind::Dac:
            ok = WriteBytes(path, machine::host::Dac(), 768);
            break;
        case StepKind::Text:
            ok = WriteText(path);
            break;
        case StepKind::Screenshot: {
            std::vector<uint8_t> rgb, indices, palette;
            int w = 0, h = 0;
            if (s.fourByThree) {
                // Small files for documents: the few colours of a screen as an indexed PNG.
                w = kShot43Width, h = kShot43Height;
                ok = machine::screen::Render43(rgb, w, h, err) &&
                     (machine::screen::IndexColours(rgb, indices, palette)
                          ? machine::screen::WritePngIndexed(path.string(), indices, w, h, palette, err)
                          : machine::screen::WritePng(path.string(), rgb, w, h, err));
            } else {
                ok = machine::screen::Render(rgb, w, h, err) && machine::screen::WritePng(path.string(), rgb, w, h, err);
            }
            break;
        }
        case StepKind::Trace: {
            trace_ = std::make_unique<std::ofstream>(path, std::ios::binary | std::ios::trunc);
            ok = bool(*trace_);
            // The sink holds a bare pointer to the stream that trace_ owns, so it may be used only
            // while that stream lives; RunScript detaches it once the run is over.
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

    // A stream that failed to open stays failed through the write, so the one test at the end
    // reports that case too.
    static bool WriteBytes(const fs::path& path, const uint8_t* data, size_t n) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(n));
        return bool(out);
    }

    // Writes the 25 text rows as UTF-8, then a line such as "cursor 1 25" with the column first.
    // Binary mode keeps the line ends the same on every platform.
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

    // A reference, not a copy: the script must outlive the player, as the local in RunScript does.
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
    // The middle of the screen in mouse units: 320 is picture column 160.
    int mouseX_ = 320, mouseY_ = 100;
    uint16_t buttons_ = 0;
    std::optional<uint64_t> idleSince_;
    std::unique_ptr<std::ofstream> trace_;
};

}  // namespace

void SetTimeLimitMs(uint64_t ms) { gTimeLimitMs = ms; }

void StopOnSignal(int signal) { gStopSignal = signal; }

Outcome RunScript(std::string_view scriptText, const std::function<void()>& program,
                  const std::filesystem::path& workDir, const std::filesystem::path& dataDir,
                  const std::string& file) {
    Script script;
    try {
        script = ParseScript(scriptText);
    } catch (const ParseError& e) {
        return {kStatusScriptError, e.message};
    }
    std::error_code ec;
    if (!fs::is_directory(workDir, ec)) return {kStatusScriptError, "no such folder " + workDir.string()};
    // Made absolute now, so that output files still land here if the current folder is a different
    // one later.
    const fs::path outputs = fs::absolute(workDir, ec);
    script.settings.currentDir = outputs;
    script.settings.dataDir = dataDir.empty() ? machine::host::DefaultDataDir(nullptr) : dataDir;
    std::string why;
    if (!file.empty() && !machine::host::OpenWithFile(script.settings, file, why)) return {kStatusScriptError, why};
    Player player(script, outputs);
    // Drops any sink left from before, ahead of Start, which may install this script's own.
    machine::host::SetTraceSink(nullptr);
    player.Start();
    // A trace file that could not be opened ends the run before the program has begun.
    if (player.status) return {player.status, player.error};
    int code = machine::host::Run(player, script.settings, program);
    machine::host::SetTraceSink(nullptr);
    // Cleared so that a signal which ended this run does not also end the next one at its first
    // poll.
    gStopSignal = 0;
    // A failure of the player outranks the program's exit code, which means little once the run
    // was cut short.
    if (player.status) return {player.status, player.error};
    return {code, {}};
}

}  // namespace headless
