// Builds PRINTER.DAT from its readable source (data/printers.txt), or with
// --check verifies that a built file is exactly what the source gives; either
// way every record must be one the printer library accepts.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "command_line.h"
#include "print/printer_library_internal.h"
#include "print/printer_record.h"

namespace {

using Bytes = std::vector<uint8_t>;

// One printer definition between the two stages: Parse fills it from the text, Build turns it into
// the fixed-size binary record. fields holds only what the source gave, so Build can tell a
// missing value from one given as zero.
struct Record {
    std::string name;
    std::map<std::string, long> fields;
    Bytes sequences[print::kSequenceCount];
    // Kept apart from sequences because a seq line may list no bytes: such a sequence counts as
    // given and gets its own terminator in Build, though its vector is empty.
    bool given[print::kSequenceCount] = {};
};

struct Field {
    const char* name;
    int at;
    int size;  // 1 byte or 2 (a little-endian word)
};
// The one table behind both stages: Parse takes the names as keywords and the size as the range
// limit, Build takes the offset and size for writing. A field added here needs no other change in
// this program.
constexpr Field kFields[] = {
    {"reverseBits", print::kReverseBits, 1}, {"shiftLeft", print::kShiftLeft, 1},
    {"orMask", print::kOrMask, 1},           {"addValue", print::kAddValue, 1},
    {"doubleByte", print::kDoubleByte, 1},   {"bitsPerByte", print::kBitsPerByte, 1},
    {"bandHeight", print::kBandHeight, 1},   {"columnBits", print::kColumnBits, 1},
    {"hres", print::kHres, 2},               {"vres", print::kVres, 2},
    {"spare", print::kSpare, 2},             {"feedUnits", print::kFeedUnits, 2}};

// The constant false lets a caller report and give up in one return statement.
bool Fail(const std::string& where, const std::string& what) {
    std::fprintf(stderr, "chromapad-printers: %s: %s\n", where.c_str(), what.c_str());
    return false;
}

// Words and "quoted text" of one line, without its comment.
bool Tokens(const std::string& line, std::vector<std::string>& out, const std::string& where) {
    out.clear();
    size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (c == '#') break;
        if (c == ' ' || c == '\t' || c == '\r') { ++i; continue; }
        if (c == '"') {
            const size_t end = line.find('"', i + 1);
            if (end == std::string::npos) return Fail(where, "text without its closing quote");
            // The quotes stay on the token so that Parse can tell the text "ESC" from the byte
            // name ESC. A # between quotes is text too, since the quote is handled before the
            // search for a comment can reach it.
            out.push_back(line.substr(i, end - i + 1));
            i = end + 1;
            continue;
        }
        // The character at i is none of these delimiters, so end lies beyond i and the token has
        // at least one character; Parse relies on that when it looks at t[0] or t[k][0].
        size_t end = line.find_first_of(" \t\r#\"", i);
        if (end == std::string::npos) end = line.size();
        out.push_back(line.substr(i, end - i));
        i = end;
    }
    return true;
}

bool Number(const std::string& text, long lo, long hi, long& value) {
    char* end = nullptr;
    // Base 0 lets the source write 27 or 0x1B, but a leading zero means octal: 010 is 8. Digits
    // followed by anything else leave end short of the terminator and are refused.
    value = std::strtol(text.c_str(), &end, 0);
    return !text.empty() && *end == 0 && value >= lo && value <= hi;
}

bool Parse(const std::string& path, std::vector<Record>& records) {
    std::ifstream in(path);
    if (!in) return Fail(path, "cannot read");
    std::string line;
    int lineNo = 0;
    // Points into records, whose growth may move its elements. That is harmless because a record
    // is added only while open is null, which the check for a nested record ensures.
    Record* open = nullptr;
    std::vector<std::string> t;
    while (std::getline(in, line)) {
        const std::string where = path + ":" + std::to_string(++lineNo);
        if (!Tokens(line, t, where)) return false;
        if (t.empty()) continue;
        if (t[0] == "record") {
            if (open) return Fail(where, "record inside a record");
            // A quoted token includes its two quotes, so three characters is the shortest that
            // holds a name; "" is refused.
            if (t.size() != 2 || t[1].size() < 3 || t[1][0] != '"') return Fail(where, "record \"NAME\"");
            records.emplace_back();
            open = &records.back();
            open->name = t[1].substr(1, t[1].size() - 2);
            // Stopping below kNameBytes leaves at least one zero byte after the name in the
            // record.
            if (open->name.size() >= print::kNameBytes) return Fail(where, "name longer than 49 characters");
        } else if (!open) {
            return Fail(where, "outside a record");
        } else if (t[0] == "end") {
            open = nullptr;
        } else if (t[0] == "kind") {
            if (t.size() != 2 || t[1].size() != 1) return Fail(where, "kind LETTER");
            // Shares the map with the numeric fields; "kind" is not in kFields, so Build picks it
            // up separately.
            open->fields["kind"] = uint8_t(t[1][0]);
        } else if (t[0] == "seq") {
            long n = 0;
            if (t.size() < 2 || !Number(t[1], 0, print::kSequenceCount - 1, n)) return Fail(where, "seq 0..10 ...");
            if (open->given[n]) return Fail(where, "sequence given twice");
            open->given[n] = true;
            Bytes& s = open->sequences[n];
            static const std::map<std::string, uint8_t> kNames = {
                {"ESC", 0x1B}, {"CR", 0x0D}, {"LF", 0x0A}, {"FF", 0x0C}, {"NUL", 0x00}};
            for (size_t k = 2; k < t.size(); ++k) {
                long b = 0;
                if (t[k][0] == '"') s.insert(s.end(), t[k].begin() + 1, t[k].end() - 1);
                else if (kNames.count(t[k])) s.push_back(kNames.at(t[k]));
                else if (Number(t[k], 0, 254, b)) s.push_back(uint8_t(b));
                else return Fail(where, "not a byte: " + t[k]);
            }
        } else {
            const Field* f = nullptr;
            for (const Field& k : kFields)
                if (t[0] == k.name) f = &k;
            long v = 0;
            // Must come before the range check, which reads f->size.
            if (!f || t.size() != 2) return Fail(where, "unknown line: " + t[0]);
            if (!Number(t[1], 0, f->size == 1 ? 255 : 65535, v)) return Fail(where, "value out of range");
            open->fields[t[0]] = v;
        }
    }
    if (open) return Fail(path, "last record without end");
    if (records.empty()) return Fail(path, "no records");
    return true;
}

bool Build(const std::vector<Record>& records, Bytes& out) {
    out.clear();
    for (const Record& r : records) {
        uint8_t rec[print::kRecordBytes] = {};
        std::memcpy(rec + print::kName, r.name.data(), r.name.size());
        // Taken once the name is in place, while the rest of the record is still zero.
        rec[print::kCheck] = print::NameCheck(rec);
        auto kind = r.fields.find("kind");
        rec[print::kKind] = kind == r.fields.end() ? 'D' : uint8_t(kind->second);
        for (const Field& f : kFields) {
            auto v = r.fields.find(f.name);
            // A field the source leaves out stays zero, from the initialisation of rec.
            if (v == r.fields.end()) continue;
            rec[f.at] = uint8_t(v->second);
            // Low byte first: 300 is 012Ch and is stored as 2C 01.
            if (f.size == 2) rec[f.at + 1] = uint8_t(v->second >> 8);
        }
        // Sequences one after the other; the ones not given share one FFh.
        Bytes area;
        // This terminator sits at offset 0, so a sequence not given, whose offset stays 0, reads
        // as empty. Given ones start at 1: with ESC "E" as the first, 1B 45 FF takes offsets 1 to
        // 3 and the next begins at 4.
        area.push_back(print::kSequenceEnd);
        for (int n = 0; n < print::kSequenceCount; ++n) {
            size_t at = 0;
            if (r.given[n]) {
                at = area.size();
                area.insert(area.end(), r.sequences[n].begin(), r.sequences[n].end());
                area.push_back(print::kSequenceEnd);
            }
            rec[print::kSeqOffset + 2 * n] = uint8_t(at);
            rec[print::kSeqOffset + 2 * n + 1] = uint8_t(at >> 8);
        }
        // Has to precede the copy, which would otherwise run past the room for sequences in rec.
        if (area.size() > size_t(print::kSequenceBytes))
            return Fail(r.name, "sequences need " + std::to_string(area.size()) + " of 352 bytes");
        std::memcpy(rec + print::kSequencesAt, area.data(), area.size());
        // Comes last because the library is handed the complete record. A refusal ends the whole
        // build, so main neither writes nor compares a partial result.
        if (!print::AcceptRecord(rec)) return Fail(r.name, "the printer library refuses the record");
        out.insert(out.end(), rec, rec + print::kRecordBytes);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const cli::Program program{
        "chromapad-printers", "SOURCE FILE",
        "Builds the printer definitions FILE (PRINTER.DAT) from their readable SOURCE\n"
        "(data/printers.txt), or checks that FILE is exactly what SOURCE builds.\n",
        {{"--check", "check FILE against SOURCE instead of writing it"}},
        "Exit status: 0 done, 1 a bad source, a file that differs or cannot be written,\n"
        "2 wrong command line.\n"};
    cli::Arguments args;
    if (int status = cli::Parse(argc, argv, program, args); status >= 0) return status;
    if (args.operands.size() != 2) return cli::UsageError(program, "a source and a file expected");
    const bool check = args.Has("--check");
    std::vector<Record> records;
    Bytes built;
    // Both stages finish before FILE is opened, so a bad source leaves an existing FILE untouched.
    if (!Parse(args.operands[0], records) || !Build(records, built)) return 1;
    const std::string& file = args.operands[1];
    if (check) {
        std::ifstream in(file, std::ios::binary);
        // A file that cannot be opened reads as no bytes. That still counts as a difference, since
        // Parse refuses a source without records and built is therefore not empty.
        Bytes have((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (have != built) {
            std::fprintf(stderr, "chromapad-printers: %s is not what %s builds\n", file.c_str(),
                         args.operands[0].c_str());
            return 1;
        }
        return 0;
    }
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(built.data()), std::streamsize(built.size()));
    if (!out) {
        std::fprintf(stderr, "chromapad-printers: cannot write %s\n", file.c_str());
        return 1;
    }
    return 0;
}
