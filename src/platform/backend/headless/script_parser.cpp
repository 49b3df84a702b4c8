// The script player's parser: one table row a step name, each with the
// routine that reads its arguments.
#include "platform/backend/headless/script_parser.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <optional>


namespace headless {

namespace {

// Splits a line at white space. A '#' starts a comment only where a token could begin, so a#b is
// one word, while a lone # ends the line. No token is ever empty, since even "" yields its marker
// quote; callers rely on this when they look at the first character.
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
                // A backslash that is the line's last character has nothing to escape and is kept
                // as it is; the string is then unclosed and refused below.
                if (c == '\\' && i < line.size()) {
                    char e = line[i++];
                    // Needs two hex digits: \x41 gives A. With fewer, the x falls to the last
                    // branch and stands for itself, as does any other escaped character, a quote
                    // or backslash included.
                    if (e == 'x' && i + 1 < line.size() && std::isxdigit(uint8_t(line[i])) &&
                        std::isxdigit(uint8_t(line[i + 1]))) {
                        tok += char(std::stoi(line.substr(i, 2), nullptr, 16));
                        i += 2;
                    } else if (e == 'n') {
                        // Carriage return and not line feed, because 13 is the character the Enter
                        // key sends.
                        tok += '\r';
                    } else {
                        tok += e;
                    }
                    continue;
                }
                tok += c;
            }
            if (!closed) throw ParseError{"line " + std::to_string(lineNo) + ": unclosed string"};
            // The marker lets TypeStep insist on a string and makes Number refuse one.
            // Line::Unquoted takes it off again.
            out.push_back("\"" + tok);  // a leading quote marks a string token
        } else {
            while (i < line.size() && !std::isspace(uint8_t(line[i]))) tok += line[i++];
            out.push_back(tok);
        }
    }
    return out;
}

// Step and key names are ASCII: compared without the locale's tolower.
char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// Despite the name it changes nothing: it tells whether the two texts are equal when ASCII case is
// ignored. The final test refuses a mere prefix, so "Ctrl" does not match "Ctrl-C".
bool Lower(const std::string& a, const char* b) {
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    return i == a.size() && b[i] == 0;
}

// Turns a key's name into the character and scan code pair the keyboard BIOS would deliver; keys
// without a character have 0 for the first. Full names are tried first, then function keys, Ctrl
// and Alt with a letter, and last a single character. Nothing is returned for an unknown name, so
// that the caller can word the error with its line.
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
        // F1 to F10 have scan codes 59 to 68, so F5 gives 63. Comparing the number's text again
        // refuses spellings such as F05 or F5x, which atoi would let through.
        if (n >= 1 && n <= 10 && std::to_string(n) == k.substr(1)) return std::make_pair(uint8_t(0), uint8_t(58 + n));
    }
    // A letter's place in this string plus 16 is its scan code. The zeros stand for the keys
    // between the letter rows and keep the later rows in place: a is at 14 and gives 30, z is at
    // 28 and gives 44. Removing one would shift every letter after it.
    static const char kRows[] = "qwertyuiop\0\0\0\0asdfghjkl\0\0\0\0\0zxcvbnm";
    auto letterScan = [](char c) -> uint8_t {
        c = char(std::tolower(uint8_t(c)));
        for (int i = 0; i < int(sizeof kRows); ++i)
            if (kRows[i] == c) return uint8_t(16 + i);
        return 0;
    };
    // Ctrl with a letter gives the letter's place in the alphabet: Ctrl-A is 1 and Ctrl-Z is 26,
    // with the scan code of the plain letter.
    if (k.size() == 6 && Lower(k.substr(0, 5), "Ctrl-") && std::isalpha(uint8_t(k[5])))
        return std::make_pair(uint8_t(std::toupper(uint8_t(k[5])) - 'A' + 1), letterScan(k[5]));
    // Alt with a letter has no character, so the program can know it by the scan code only: Alt-X
    // gives 0 and 45.
    if (k.size() == 5 && Lower(k.substr(0, 4), "Alt-") && std::isalpha(uint8_t(k[4])))
        return std::make_pair(uint8_t(0), letterScan(k[4]));
    // Case is kept in the character but not in the scan code: a and A both give 30. Characters off
    // the letter rows, such as digits, get scan code 0.
    if (k.size() == 1) return std::make_pair(uint8_t(k[0]), letterScan(k[0]));
    return std::nullopt;
}

// Accepts plain digits only, so signs, spaces and quoted strings are refused. At most 12 digits
// keeps the value far inside 64 bits, so stoull cannot overflow. Smaller ranges are for the caller
// to check.
uint64_t Number(const std::string& s, int lineNo, const char* what) {
    if (s.empty() || s.size() > 12) throw ParseError{"line " + std::to_string(lineNo) + ": bad " + what + " '" + s + "'"};
    for (char c : s)
        if (!std::isdigit(uint8_t(c))) throw ParseError{"line " + std::to_string(lineNo) + ": bad " + what + " '" + s + "'"};
    return std::stoull(s);
}

// The values are bits of the mouse driver's button mask, which the player combines and clears one
// by one.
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
    // The "fail" and the hyphen are optional, so fail-map, failmap and map all select FailMap. The
    // table therefore lists only the bare names.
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

// One line being read: its tokens and where its steps go.
struct Line {
    // Line borrows the script and the tokens from ParseScript and lives for one line of text only;
    // its steps go straight into the script being built.
    Script& script;
    const std::vector<std::string>& t;
    int lineNo;
    std::string where;

    // The count includes the step's own name: Need(2) means one argument, and the message says so
    // by taking one off.
    void Need(size_t n) const {
        if (t.size() != n)
            throw ParseError{where + "'" + t[0] + "' takes " + std::to_string(n - 1) + " argument(s)"};
    }
    void Add(Step s) {
        if (!script.steps.empty() && script.steps.back().kind == StepKind::End && s.kind < StepKind::Screenshot)
            throw ParseError{where + "only output steps may follow 'end'"};
        // Looks through all the steps and not just the last, because outputs may stand between the
        // two.
        if (s.kind == StepKind::End)
            for (const Step& before : script.steps)
                if (before.kind == StepKind::End) throw ParseError{where + "'end' a second time"};
        // Kept for the player, whose messages about a failed output or a run out of time name this
        // line.
        s.line = lineNo;
        script.steps.push_back(s);
    }
    void AddKey(uint8_t ascii, uint8_t scan, uint64_t gapMs = kKeyGapMs) {
        Step s;
        s.kind = StepKind::Key;
        s.ascii = ascii;
        s.scan = scan;
        s.gapMs = gapMs;
        Add(s);
    }
    void AddMove(const std::string& x, const std::string& y) {
        Step s;
        s.kind = StepKind::Move;
        s.x = int(Number(x, lineNo, "x"));
        s.y = int(Number(y, lineNo, "y"));
        if (s.x > 319 || s.y > 199) throw ParseError{where + "position outside 0..319 x 0..199"};
        Add(s);
    }
    void AddButton(StepKind k, uint16_t button) {
        Step s;
        s.kind = k;
        s.button = button;
        Add(s);
    }
    void AddFile(StepKind k) {
        Need(2);
        Step s;
        s.kind = k;
        s.file = Unquoted(1);
        Add(s);
    }
    // Lets a name be written with or without quotes; quotes are needed when it holds a space or
    // starts with '#'.
    std::string Unquoted(size_t i) const { return t[i][0] == '"' ? t[i].substr(1) : t[i]; }
};

// ---- settings (before the first step)

void MouseSetting(Line& l) {
    l.Need(2);
    if (Lower(l.t[1], "on")) l.script.settings.mouse = true;
    else if (Lower(l.t[1], "off")) l.script.settings.mouse = false;
    else throw ParseError{l.where + "mouse takes on or off"};
}

void ExpandedMemorySetting(Line& l) {
    l.Need(2);
    l.script.settings.ems = Ems(l.t[1], l.lineNo);
}

void HeapSetting(Line& l) {
    l.Need(2);
    uint64_t n = Number(l.t[1], l.lineNo, "byte count");
    // Tested while the number is still 64 bits wide, so the narrowing to 32 bits below cannot lose
    // anything.
    if (n > 64ull * 1024 * 1024) throw ParseError{l.where + "heap larger than 64 MB"};
    l.script.settings.heapBytes = uint32_t(n);
}

void PrinterSetting(Line& l) {
    l.Need(3);
    std::string port = l.t[1];
    for (char& c : port) c = char(std::tolower(uint8_t(c)));
    machine::PortStatus st = Status(l.t[2], l.lineNo);
    machine::Settings& settings = l.script.settings;
    // The digit is checked before it becomes an index: lpt2 sets element 1, and lpt4 is refused as
    // an unknown port. "prn" is another name for lpt1.
    if (port.size() == 4 && port.rfind("lpt", 0) == 0 && port[3] >= '1' && port[3] <= '3')
        settings.lpt[port[3] - '1'] = st;
    else if (port.size() == 4 && port.rfind("com", 0) == 0 && port[3] >= '1' && port[3] <= '4')
        settings.com[port[3] - '1'] = st;
    else if (port == "prn") settings.lpt[0] = st;
    else throw ParseError{l.where + "unknown port '" + l.t[1] + "'"};
}

void LimitSetting(Line& l) {
    l.Need(2);
    // Milliseconds of virtual time. A 0 here makes the player use its default limit.
    l.script.limitMs = Number(l.t[1], l.lineNo, "time limit");
}

void IdleSetting(Line& l) {
    l.Need(2);
    l.script.idleMs = Number(l.t[1], l.lineNo, "idle time");
}

// ---- input steps

void KeyStep(Line& l) {
    if (l.t.size() < 2) throw ParseError{l.where + "key needs at least one key"};
    // Each argument becomes a step of its own, so the program must take one key before it is given
    // the next. A bad name ends the whole parse, so keys already added from this line are never
    // played.
    for (size_t i = 1; i < l.t.size(); ++i) {
        std::string k = l.Unquoted(i);
        auto code = KeyCode(k);
        if (!code) throw ParseError{l.where + "unknown key '" + k + "'"};
        l.AddKey(code->first, code->second);
    }
}

void TypeStep(Line& l) {
    l.Need(2);
    const std::string& text = l.t[1];
    if (text[0] != '"') throw ParseError{l.where + "type takes a string in double quotes"};
    // Starts at 1 to pass over the marker quote. The character goes in exactly as written, with
    // the scan code of its letter key or 0, so a typed space carries 0 where "key Space" carries
    // 57.
    for (size_t i = 1; i < text.size(); ++i) {
        auto code = KeyCode(std::string(1, text[i]));
        l.AddKey(uint8_t(text[i]), code ? code->second : 0);
    }
}

void RepeatStep(Line& l) {
    l.Need(3);
    auto code = KeyCode(l.Unquoted(1));
    if (!code) throw ParseError{l.where + "unknown key '" + l.t[1] + "'"};
    uint64_t n = Number(l.t[2], l.lineNo, "repeat count");
    // Each repeat is stored as a full step, so the count is bounded to keep the list to a
    // reasonable size. A count of 0 is accepted and adds nothing.
    if (n > 100000) throw ParseError{l.where + "repeat count too large"};
    // Imitates a key held down: for a count of 5 the first press keeps the usual gap and the other
    // four follow at the keyboard's repeat period.
    for (uint64_t i = 0; i < n; ++i)
        l.AddKey(code->first, code->second, i == 0 ? kKeyGapMs : machine::host::kTypematicPeriodMs);
}

void MoveStep(Line& l) {
    l.Need(3);
    l.AddMove(l.t[1], l.t[2]);
}

void PressStep(Line& l) {
    l.Need(2);
    l.AddButton(StepKind::Press, Button(l.t[1], l.lineNo));
}

void ReleaseStep(Line& l) {
    l.Need(2);
    l.AddButton(StepKind::Release, Button(l.t[1], l.lineNo));
}

void ClickStep(Line& l) {
    // Counted with the step's name: a button alone clicks wherever the pointer is, a button with a
    // position moves there first.
    if (l.t.size() != 2 && l.t.size() != 4) throw ParseError{l.where + "click takes B or B X Y"};
    uint16_t b = Button(l.t[1], l.lineNo);
    if (l.t.size() == 4) l.AddMove(l.t[2], l.t[3]);
    // Press and release are separate steps, so the program has to read the button as down before
    // it is let go; a single step could pass unnoticed.
    l.AddButton(StepKind::Press, b);
    l.AddButton(StepKind::Release, b);
}

void WaitStep(Line& l) {
    l.Need(2);
    Step s;
    s.kind = StepKind::Wait;
    s.ms = Number(l.t[1], l.lineNo, "time");
    l.Add(s);
}

// The program's end: outputs after it are taken from the final state.
void EndStep(Line& l) {
    l.Need(1);
    Step s;
    s.kind = StepKind::End;
    l.Add(s);
}

// ---- output steps

void ScreenshotStep(Line& l) {
    if (l.t.size() == 3 && l.t[2] != "4:3") throw ParseError{l.where + "screenshot takes FILE or FILE 4:3"};
    // Any count but three goes to AddFile, whose Need(2) refuses a missing file name or extra
    // words.
    if (l.t.size() != 3) {
        l.AddFile(StepKind::Screenshot);
        return;
    }
    Step s;
    s.kind = StepKind::Screenshot;
    s.file = l.Unquoted(1);
    s.fourByThree = true;
    l.Add(s);
}
void VramStep(Line& l) { l.AddFile(StepKind::Vram); }
void DacStep(Line& l) { l.AddFile(StepKind::Dac); }
void TextStep(Line& l) { l.AddFile(StepKind::Text); }
void TraceStep(Line& l) { l.AddFile(StepKind::Trace); }

// The two flags are enforced in ParseScript before the routine is called, so the routines need not
// test them. A routine checks its own arguments and reports errors by throwing ParseError.
struct StepName {
    const char* name;
    bool setting;      // only before the first step
    bool needsMouse;   // refused under "mouse off"
    void (*read)(Line&);
};

// A new step needs its routine and a row here. Names are matched whole and without regard to case,
// so the order of the rows does not matter.
constexpr StepName kSteps[] = {
    {"mouse", true, false, MouseSetting},
    {"ems", true, false, ExpandedMemorySetting},
    {"heap", true, false, HeapSetting},
    {"printer", true, false, PrinterSetting},
    {"limit", true, false, LimitSetting},
    {"idle", true, false, IdleSetting},
    {"key", false, false, KeyStep},
    {"type", false, false, TypeStep},
    {"repeat", false, false, RepeatStep},
    {"move", false, true, MoveStep},
    {"press", false, true, PressStep},
    {"release", false, true, ReleaseStep},
    {"click", false, true, ClickStep},
    {"wait", false, false, WaitStep},
    {"end", false, false, EndStep},
    {"screenshot", false, false, ScreenshotStep},
    {"vram", false, false, VramStep},
    {"dac", false, false, DacStep},
    {"text", false, false, TextStep},
    {"trace", false, false, TraceStep},
};

}  // namespace

// Stops at the first bad line by throwing ParseError, which RunScript turns into
// kStatusScriptError, so a script with an error anywhere does not run at all.
Script ParseScript(std::string_view text) {
    Script sc;
    std::string textLine;
    int lineNo = 0;
    // Line by line as getline would split them: a last line needs no line feed.
    for (size_t at = 0; at < text.size();) {
        // Without a further line feed find gives npos, which min cuts to the end of the text. For
        // "key a\nend" the lines end at 5 and 9, and at then becomes 10, which ends the loop.
        const size_t end = std::min(text.find('\n', at), text.size());
        textLine.assign(text.substr(at, end - at));
        at = end + 1;
        ++lineNo;
        // Scripts saved with CR LF line ends read the same as those with LF alone.
        if (!textLine.empty() && textLine.back() == '\r') textLine.pop_back();
        std::vector<std::string> t = Tokens(textLine, lineNo);
        // Blank and comment lines are skipped only after being counted, so the numbers in messages
        // match those an editor shows.
        if (t.empty()) continue;
        const std::string& op = t[0];
        Line line{sc, t, lineNo, "line " + std::to_string(lineNo) + ": "};
        const StepName* step = nullptr;
        for (const StepName& s : kSteps)
            if (Lower(op, s.name)) { step = &s; break; }
        if (!step) throw ParseError{line.where + "unknown step '" + op + "'"};
        if (step->setting && !sc.steps.empty())
            throw ParseError{line.where + "setting '" + op + "' after the first step"};
        // The mouse setting is final by the time a mouse step is accepted, since no setting may
        // follow a step.
        if (step->needsMouse && !sc.settings.mouse)
            throw ParseError{line.where + "'" + op + "' needs the mouse driver (the script says mouse off)"};
        step->read(line);
    }
    return sc;
}

}  // namespace headless
