// DOS files by handle with DOS name rules over the host's folders (drive C:'s
// root is the host's root; the current directory starts where the machine was
// started), the character devices, directory search, IOCTL, and INT 21h's
// file functions.
//
// Names: DOS speaks code page 437, the host UTF-8. A host name is shown to the
// program in its code page 437 form; a character that form cannot hold (not
// in the code page, not valid UTF-8, or not allowed in a DOS name) becomes
// the stand-in 0FEh. A DOS name is looked up as its UTF-8 form first, then
// among the folder's names by their DOS form, ignoring case.
#include <dirent.h>
#include <fcntl.h>
#include <iconv.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <iterator>
#include <system_error>

#include "platform/machine/machine_state.h"

namespace fs = std::filesystem;

namespace machine {
namespace detail {

namespace {

constexpr uint16_t kErrInvalidFunction = 1;
constexpr uint16_t kErrFileNotFound = 2;
constexpr uint16_t kErrPathNotFound = 3;
constexpr uint16_t kErrTooManyFiles = 4;
constexpr uint16_t kErrAccessDenied = 5;
constexpr uint16_t kErrInvalidHandle = 6;
constexpr uint16_t kErrSeek = 25;
constexpr uint16_t kErrWriteFault = 29;
constexpr uint16_t kErrNoMoreFiles = 18;
constexpr int kFirstUserHandle = 5;
constexpr uint8_t kAttrReadOnly = 0x01, kAttrHidden = 0x02, kAttrSystem = 0x04, kAttrArchive = 0x20;
constexpr char kStandIn = char(0xFE);  // a small square in code page 437
constexpr size_t kListingsKept = 4;

char Upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 32) : c; }

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Upper(a[i]) != Upper(b[i])) return false;
    return true;
}

std::string UpperString(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = Upper(c);
    return out;
}

// ---------------------------------------------------------------- code page 437 and UTF-8

// A byte a DOS name component may hold.
bool DosNameByte(uint8_t c) { return c >= 0x20 && !std::strchr("\"*?<>|\\/:", c); }

// glibc's converters, opened on first use and kept for the process.
iconv_t gToDos = iconv_t(-1), gToHost = iconv_t(-1);

bool Convert(iconv_t& cd, const char* to, const char* from, std::string_view in, std::string& out) {
    if (cd == iconv_t(-1)) cd = iconv_open(to, from);
    if (cd == iconv_t(-1)) return false;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char buf[16];
    char* inp = const_cast<char*>(in.data());
    size_t inLeft = in.size();
    char* outp = buf;
    size_t outLeft = sizeof buf;
    if (iconv(cd, &inp, &inLeft, &outp, &outLeft) == size_t(-1) || inLeft != 0) return false;
    out.append(buf, size_t(outp - buf));
    return true;
}

// The length of the UTF-8 sequence at s[i]; 0 when none starts there.
size_t SequenceLength(std::string_view s, size_t i) {
    const uint8_t lead = uint8_t(s[i]);
    const size_t n = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                   : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k)
        if ((uint8_t(s[i + k]) & 0xC0) != 0x80) return 0;
    return n;
}

}  // namespace

std::string DosFormOf(std::string_view hostName) {
    std::string out;
    out.reserve(hostName.size());
    for (size_t i = 0; i < hostName.size();) {
        const uint8_t c = uint8_t(hostName[i]);
        if (c < 0x80) {
            out += DosNameByte(c) ? char(c) : kStandIn;
            ++i;
            continue;
        }
        const size_t n = SequenceLength(hostName, i);
        std::string one;
        if (n && Convert(gToDos, "CP437", "UTF-8", hostName.substr(i, n), one) && one.size() == 1 &&
            DosNameByte(uint8_t(one[0])))
            out += one;
        else
            out += kStandIn;
        i += n ? n : 1;
    }
    return out;
}

std::string HostFormOf(std::string_view dosName) {
    std::string out;
    out.reserve(dosName.size());
    for (char c : dosName) {
        if (uint8_t(c) < 0x80 || !Convert(gToHost, "UTF-8", "CP437", std::string_view(&c, 1), out)) out += c;
    }
    return out;
}

namespace {

fs::path HostDir(const std::vector<std::string>& comps) {
    fs::path p = S().dos.root;
    for (const auto& c : comps) p /= c;
    return p;
}

int64_t MtimeNs(const struct stat& st) { return int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec; }

// A listing stays good while the folder keeps its inode and time, and only if
// that time was already in the past when it was read: the clock that stamps
// folders runs in ticks of a few milliseconds, so a change in the same tick
// as the reading would not move it.
bool SameFolderState(const FolderListing& l, const struct stat& st) {
    return l.settled && l.dev == uint64_t(st.st_dev) && l.ino == uint64_t(st.st_ino) && l.mtimeNs == MtimeNs(st);
}

constexpr int64_t kSettledNs = 100'000'000;

int64_t NowNs() {
    struct timespec now;
    ::clock_gettime(CLOCK_REALTIME, &now);
    return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// The folder's names by DOS form, read again only when the folder changed
// (its modification time moves with every entry added, removed or renamed);
// null when it cannot be read.
const FolderListing* ListingOf(const fs::path& dir) {
    auto& kept = S().dos.listings;
    const std::string folder = dir.string();
    struct stat st;
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return nullptr;
    auto it = std::find_if(kept.begin(), kept.end(), [&](const FolderListing& l) { return l.folder == folder; });
    if (it != kept.end() && SameFolderState(*it, st)) return &*it;
    if (it != kept.end()) kept.erase(it);
    DIR* d = ::opendir(folder.c_str());
    if (!d) return nullptr;
    FolderListing l;
    l.folder = folder;
    l.dev = uint64_t(st.st_dev);
    l.ino = uint64_t(st.st_ino);
    // Taken before reading: a change while reading moves the time again, so
    // the next look reads the folder anew.
    l.mtimeNs = MtimeNs(st);
    // A time our own last change gave the folder counts as settled too: we
    // made that change before reading.
    const auto& own = S().dos.ownChanges;
    l.settled = NowNs() - l.mtimeNs > kSettledNs ||
                std::find(own.begin(), own.end(), std::make_pair(folder, l.mtimeNs)) != own.end();
    while (const dirent* e = ::readdir(d)) {
        const std::string_view name = e->d_name;
        if (name == "." || name == "..") continue;
        l.byKey[UpperString(DosFormOf(name))].push_back(std::string(name));
    }
    ::closedir(d);
    for (auto& [key, names] : l.byKey) std::sort(names.begin(), names.end());
    if (kept.size() >= kListingsKept) kept.erase(kept.begin());
    kept.push_back(std::move(l));
    return &kept.back();
}

// Our own change to a folder, made between Before and After, is written into
// its listing instead of costing a new read. A listing already out of date
// before the change is dropped.
struct FolderChange {
    std::string folder;
    bool keep = false;

    explicit FolderChange(const fs::path& dir) : folder(dir.string()) {
        auto& kept = S().dos.listings;
        auto it = std::find_if(kept.begin(), kept.end(), [&](const FolderListing& l) { return l.folder == folder; });
        if (it == kept.end()) return;
        struct stat st;
        keep = ::stat(folder.c_str(), &st) == 0 && SameFolderState(*it, st);
        if (!keep) kept.erase(it);
    }
    void Added(const std::string& name) { Edit(name, true); }
    void Removed(const std::string& name) { Edit(name, false); }
    void Done() {
        if (!changed) return;
        struct stat st;
        const bool stamped = ::stat(folder.c_str(), &st) == 0;
        if (stamped) {
            auto& own = S().dos.ownChanges;
            std::erase_if(own, [&](const auto& c) { return c.first == folder; });
            if (own.size() >= kListingsKept) own.erase(own.begin());
            own.emplace_back(folder, MtimeNs(st));
        }
        if (!keep) return;
        auto& kept = S().dos.listings;
        auto it = std::find_if(kept.begin(), kept.end(), [&](const FolderListing& l) { return l.folder == folder; });
        if (it == kept.end()) return;
        // The change is our own and written in, so the new time is known.
        if (stamped) it->mtimeNs = MtimeNs(st);
        else kept.erase(it);
    }

private:
    bool changed = false;

    void Edit(const std::string& name, bool add) {
        changed = true;
        if (!keep) return;
        auto& kept = S().dos.listings;
        auto it = std::find_if(kept.begin(), kept.end(), [&](const FolderListing& l) { return l.folder == folder; });
        if (it == kept.end()) return;
        auto& names = it->byKey[UpperString(DosFormOf(name))];
        auto at = std::lower_bound(names.begin(), names.end(), name);
        const bool present = at != names.end() && *at == name;
        if (add && !present) names.insert(at, name);
        if (!add && present) names.erase(at);
    }
};

bool IsDirectory(const fs::path& p) {
    struct stat st;
    return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The host entry whose DOS form equals this DOS name ignoring case; the
// name's own UTF-8 form wins, then the first host name in sorted order.
// Dangling links count: the name is taken.
bool FindEntry(const fs::path& dir, std::string_view name, std::string& found, bool& isDir) {
    const std::string exact = HostFormOf(name);
    struct stat st;
    if (::lstat((dir / exact).c_str(), &st) == 0) {
        found = exact;
        isDir = S_ISDIR(st.st_mode) || (S_ISLNK(st.st_mode) && IsDirectory(dir / exact));
        return true;
    }
    const FolderListing* listing = ListingOf(dir);
    if (!listing) return false;
    auto it = listing->byKey.find(UpperString(name));
    if (it == listing->byKey.end() || it->second.empty()) return false;
    found = it->second.front();
    isDir = IsDirectory(dir / found);
    return true;
}

DeviceId DeviceFor(std::string_view component) {
    std::string base = UpperString(component.substr(0, component.find('.')));
    if (!base.empty() && base.back() == ':') base.pop_back();
    static const std::pair<const char*, DeviceId> kDevices[] = {
        {"CON", DeviceId::Con},   {"NUL", DeviceId::Nul},   {"PRN", DeviceId::Lpt1},
        {"LPT1", DeviceId::Lpt1}, {"LPT2", DeviceId::Lpt2}, {"LPT3", DeviceId::Lpt3},
        {"AUX", DeviceId::Com1},  {"COM1", DeviceId::Com1}, {"COM2", DeviceId::Com2},
        {"COM3", DeviceId::Com3}, {"COM4", DeviceId::Com4}};
    for (const auto& [n, id] : kDevices)
        if (base == n) return id;
    return DeviceId::None;
}

bool ValidNameChars(std::string_view name) {
    if (name.empty()) return false;
    for (unsigned char c : name)
        if (!DosNameByte(c)) return false;
    return true;
}

struct Resolved {
    uint16_t error = 0;
    DeviceId device = DeviceId::None;
    std::vector<std::string> dir;    // host names of the folder
    std::string name;                // last component as found, or as given
    bool exists = false;
    bool isDir = false;
    fs::path host;
};

// Splits a DOS path into the folder's components (host names, resolved
// against the current directory, never above the root) and the last
// component. A path from the root ("\\", "C:\\") starts at the host's root.
uint16_t SplitPath(std::string_view path, std::vector<std::string>& dir, std::string& last) {
    while (!path.empty() && path.back() == ' ') path.remove_suffix(1);
    if (path.size() >= 2 && path[1] == ':') {
        if (Upper(path[0]) != 'C') return kErrPathNotFound;
        path.remove_prefix(2);
    }
    dir = S().dos.cwd;
    if (!path.empty() && (path[0] == '\\' || path[0] == '/')) dir.clear();
    std::vector<std::string> parts;
    std::string cur;
    for (char c : path) {
        if (c == '\\' || c == '/') {
            parts.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    last = cur;
    fs::path host = HostDir(dir);
    for (const auto& p : parts) {
        if (p.empty() || p == ".") continue;
        if (p == "..") {
            if (!dir.empty()) dir.pop_back();
            host = HostDir(dir);
            continue;
        }
        std::string found;
        bool isDir = false;
        // A folder that cannot be searched, or not a folder: no path.
        if (!FindEntry(host, p, found, isDir) || !isDir) return kErrPathNotFound;
        dir.push_back(found);
        host /= found;
    }
    return 0;
}

Resolved Resolve(std::string_view path) {
    Resolved r;
    std::string last;
    r.error = SplitPath(path, r.dir, last);
    if (r.error) return r;
    r.device = DeviceFor(last);
    if (r.device != DeviceId::None) return r;
    if (last == "." || last == "..") {
        if (last == ".." && !r.dir.empty()) r.dir.pop_back();
        r.exists = r.isDir = true;
        r.host = HostDir(r.dir);
        return r;
    }
    if (!ValidNameChars(last)) {
        r.error = last.empty() ? kErrPathNotFound : kErrFileNotFound;
        return r;
    }
    fs::path folder = HostDir(r.dir);
    std::string found;
    bool isDir = false;
    if (FindEntry(folder, last, found, isDir)) {
        r.exists = true;
        r.isDir = isDir;
        r.name = found;
    } else {
        r.name = HostFormOf(last);
    }
    r.host = folder / r.name;
    return r;
}

}  // namespace

fs::path CurrentHostDir() { return HostDir(S().dos.cwd); }

namespace {

bool IsBareName(std::string_view name) {
    return name.find_first_of("\\/:") == std::string_view::npos;
}
DosHandleEntry* Entry(DosHandle h) {
    auto& hs = S().handles;
    if (h >= hs.size() || !hs[h].open) return nullptr;
    return &hs[h];
}

uint16_t NewHandle(DosHandle& handle) {
    auto& hs = S().handles;
    for (size_t i = kFirstUserHandle; i < hs.size(); ++i)
        if (!hs[i].open) {
            hs[i] = DosHandleEntry{};
            handle = DosHandle(i);
            return 0;
        }
    return kErrTooManyFiles;
}

uint16_t OpenDevice(DeviceId device, std::string_view name, DosHandle& handle) {
    if (uint16_t e = NewHandle(handle)) return e;
    DosHandleEntry& h = S().handles[handle];
    h.open = true;
    h.device = device;
    h.name = std::string(name);
    return 0;
}

uint16_t ErrnoToDos(int err) {
    switch (err) {
    case ENOENT: return kErrFileNotFound;
    case ENOTDIR: return kErrPathNotFound;
    case EMFILE: case ENFILE: return kErrTooManyFiles;
    default: return kErrAccessDenied;
    }
}

// Opens a plain file only. The open does not wait (a FIFO or a device node
// would block it until someone opened the other end); what turns out not to
// be a plain file is refused. A file opened for writing is locked, so that
// another copy of the program cannot delete it while it is being written.
uint16_t OpenHost(const fs::path& path, int flags, std::string_view name, DosHandle& handle) {
    if (uint16_t e = NewHandle(handle)) return e;
    int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0644);
    if (fd < 0) return errno == ENXIO ? kErrAccessDenied : ErrnoToDos(errno);
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return kErrAccessDenied;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if ((flags & O_ACCMODE) != O_RDONLY) ::flock(fd, LOCK_EX | LOCK_NB);
    DosHandleEntry& h = S().handles[handle];
    h.open = true;
    h.fd = fd;
    h.name = std::string(name);
    return 0;
}

uint32_t PackedTime(const fs::path& p) {
    struct stat st;
    if (::stat(p.c_str(), &st) != 0) return 0;
    std::tm tm{};
    time_t t = st.st_mtime;
    localtime_r(&t, &tm);
    int year = std::clamp(tm.tm_year + 1900 - 1980, 0, 127);
    uint32_t date = uint32_t(year << 9 | (tm.tm_mon + 1) << 5 | tm.tm_mday);
    uint32_t time = uint32_t(tm.tm_hour << 11 | tm.tm_min << 5 | tm.tm_sec / 2);
    return date << 16 | time;
}

// DOS wildcard match of one field: '?' matches any character or the end,
// '*' the rest of the field.
bool MatchField(std::string_view pat, std::string_view name) {
    size_t i = 0;
    for (; i < pat.size(); ++i) {
        if (pat[i] == '*') return true;
        if (pat[i] == '?') continue;
        if (i >= name.size() || Upper(pat[i]) != Upper(name[i])) return false;
    }
    return name.size() <= pat.size();
}

bool DosMatch(std::string_view pattern, std::string_view name) {
    if (name == "." || name == "..") {
        return pattern == "*.*" || pattern == "*" || SameName(pattern, name) ||
               (name == "." && pattern == "?") || (name == ".." && pattern == "??");
    }
    auto split = [](std::string_view s, std::string_view& base, std::string_view& ext) {
        size_t dot = s.rfind('.');
        if (dot == std::string_view::npos) { base = s; ext = {}; }
        else { base = s.substr(0, dot); ext = s.substr(dot + 1); }
    };
    std::string_view pb, pe, nb, ne;
    split(pattern, pb, pe);
    split(name, nb, ne);
    return MatchField(pb, nb) && MatchField(pe, ne);
}

bool Is83(std::string_view name) {
    size_t dot = name.find('.');
    std::string_view base = name.substr(0, dot);
    std::string_view ext = dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
    if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
    if (ext.find('.') != std::string_view::npos) return false;
    for (unsigned char c : name)
        if (c != '.' && !(std::isalnum(c) || c >= 128 || std::strchr("!#$%&'()-@^_`{}~", c))) return false;
    return true;
}

}  // namespace

void DosReset() {
    State& s = S();
    std::error_code ec;
    // C:\ is the host's root, so every folder the user can reach has a DOS
    // path; the current directory is the folder the machine starts in.
    const fs::path start = fs::weakly_canonical(
        fs::absolute(s.settings.currentDir.empty() ? fs::current_path(ec) : s.settings.currentDir, ec), ec);
    s.dos.root = start.root_path().empty() ? fs::path("/") : start.root_path();
    s.dos.cwd.clear();
    for (const auto& part : start.relative_path())
        if (!part.empty()) s.dos.cwd.push_back(part.string());
    s.dos.listings.clear();
    s.dos.ownChanges.clear();
    for (auto& h : s.handles) h = DosHandleEntry{};
    const DeviceId std[kFirstUserHandle] = {DeviceId::Con, DeviceId::Con, DeviceId::Con,
                                            DeviceId::Com1, DeviceId::Lpt1};
    for (int i = 0; i < kFirstUserHandle; ++i) {
        s.handles[i].open = true;
        s.handles[i].device = std[i];
    }
    s.searches.clear();
}

void DosShutdown() {
    State& s = S();
    for (auto& h : s.handles) {
        if (h.open && h.fd >= 0) ::close(h.fd);
        h = DosHandleEntry{};
    }
    ClosePortCaptures();
    s.searches.clear();
}

namespace {
void Carry(Registers& r, uint16_t error) {
    if (error) {
        r.flags |= kCarryFlag;
        r.ax = error;
    } else {
        r.flags &= ~kCarryFlag;
    }
}
}  // namespace

void Int21Files(Registers& r) {
    switch (r.ah) {
    case 0x3C: {
        DosHandle h = 0;
        uint16_t e = r.ptr ? DosCreate(static_cast<const char*>(r.ptr), h) : kErrPathNotFound;
        Carry(r, e);
        if (!e) r.ax = h;
        break;
    }
    case 0x3D: {
        DosHandle h = 0;
        uint16_t e = r.ptr ? DosOpen(static_cast<const char*>(r.ptr), DosOpenMode(r.al & 3), h)
                           : kErrPathNotFound;
        Carry(r, e);
        if (!e) r.ax = h;
        break;
    }
    case 0x3E:
        Carry(r, DosClose(r.bx));
        break;
    case 0x3F:
    case 0x40: {
        uint16_t done = 0;
        uint16_t e = r.ah == 0x3F ? DosRead(r.bx, r.ptr, r.cx, done) : DosWrite(r.bx, r.ptr, r.cx, done);
        Carry(r, e);
        if (!e) r.ax = done;
        break;
    }
    case 0x41:
        Carry(r, r.ptr ? DosDelete(static_cast<const char*>(r.ptr)) : kErrPathNotFound);
        break;
    case 0x42: {
        uint32_t pos = 0;
        int32_t off = int32_t(uint32_t(r.cx) << 16 | r.dx);
        uint16_t e = r.al <= 2 ? DosSeek(r.bx, off, DosSeekFrom(r.al), pos) : kErrInvalidFunction;
        Carry(r, e);
        if (!e) { r.dx = uint16_t(pos >> 16); r.ax = uint16_t(pos); }
        break;
    }
    case 0x44: {
        DosHandleEntry* h = Entry(r.bx);
        if (!h) { Carry(r, kErrInvalidHandle); break; }
        if (r.al == 0x00) {
            if (h->device != DeviceId::None) {
                uint16_t w = 0x80C0;
                if (h->raw) w |= 0x20;
                if (h->device == DeviceId::Con) w |= 0x13;
                if (h->device == DeviceId::Nul) w |= 0x04;
                r.dx = w;
            } else {
                r.dx = uint16_t(0x0002 | (h->written ? 0 : 0x40));  // drive C:
            }
            Carry(r, 0);
        } else if (r.al == 0x01) {
            if (h->device == DeviceId::None) { Carry(r, kErrInvalidFunction); break; }
            h->raw = (r.dl & 0x20) != 0;
            Carry(r, 0);
        } else {
            Carry(r, kErrInvalidFunction);
        }
        break;
    }
    default:
        break;
    }
}

}  // namespace detail

using namespace detail;

namespace detail {
namespace {

// Another open file description holds the lock a writer takes (OpenHost).
bool InUseElsewhere(const fs::path& host) {
    const int fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat st;
    const bool locked = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) != 0 &&
                        errno == EWOULDBLOCK;
    ::close(fd);
    return locked;
}

// The host's rename, which puts the new name in place in one step.
bool HostRename(const Resolved& a, const Resolved& b) {
    const fs::path fromDir = HostDir(a.dir), toDir = HostDir(b.dir);
    FolderChange fromChange(fromDir);
    FolderChange toChange(toDir);
    if (::rename(a.host.c_str(), b.host.c_str()) != 0) {
        fromChange.Done();
        toChange.Done();
        return false;
    }
    fromChange.Removed(a.name);
    toChange.Added(b.name);
    fromChange.Done();
    toChange.Done();
    return true;
}

// Asks the host to put a file's (or a folder's) data on the disk; false only
// when the disk reports that they did not get there. A file that cannot be
// opened again, or a file system that cannot sync, leaves nothing more to ask.
bool SyncToDisk(const fs::path& host, int flags) {
    int fd = ::open(host.c_str(), flags | O_CLOEXEC);
    if (fd < 0 && errno == EACCES && !(flags & O_DIRECTORY)) fd = ::open(host.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return true;
    const bool ok = ::fsync(fd) == 0 || errno == EINVAL || errno == EROFS;
    ::close(fd);
    return ok;
}

}  // namespace
}  // namespace detail

// ---------------------------------------------------------------- files

uint16_t DosOpen(std::string_view name, DosOpenMode mode, DosHandle& handle) {
    EnsureReset();
    Resolved r = Resolve(name);
    if (!r.error && r.device != DeviceId::None) {
        uint16_t e = OpenDevice(r.device, name, handle);
        if (!e) Trace("file open " + TraceQuote(name));
        return e;
    }
    if (!r.error && !r.exists) r.error = kErrFileNotFound;
    if (r.error == kErrFileNotFound && mode == kOpenRead && IsBareName(name) &&
        !S().settings.dataDir.empty()) {
        std::string found;
        bool isDir = false;
        if (FindEntry(S().settings.dataDir, name, found, isDir) && !isDir) {
            r.error = 0;
            r.exists = true;
            r.isDir = false;
            r.host = S().settings.dataDir / found;
        }
    }
    if (r.error) return r.error;
    if (r.isDir) return kErrAccessDenied;
    int flags = mode == kOpenRead ? O_RDONLY : (mode == kOpenWrite ? O_WRONLY : O_RDWR);
    uint16_t e = OpenHost(r.host, flags, name, handle);
    if (!e) Trace("file open " + TraceQuote(name));
    return e;
}

uint16_t DosCreate(std::string_view name, DosHandle& handle) {
    EnsureReset();
    Resolved r = Resolve(name);
    if (r.error) return r.error == kErrFileNotFound ? kErrPathNotFound : r.error;
    if (r.device != DeviceId::None) {
        uint16_t e = OpenDevice(r.device, name, handle);
        if (!e) Trace("file create " + TraceQuote(name));
        return e;
    }
    if (r.isDir) return kErrAccessDenied;
    FolderChange change(HostDir(r.dir));
    uint16_t e = OpenHost(r.host, O_RDWR | O_CREAT | O_TRUNC, name, handle);
    if (!e) change.Added(r.name);
    change.Done();
    if (!e) Trace("file create " + TraceQuote(name));
    return e;
}

uint16_t DosRead(DosHandle handle, void* buffer, uint16_t count, uint16_t& done) {
    done = 0;
    DosHandleEntry* h = Entry(handle);
    if (!h) return kErrInvalidHandle;
    if (h->device != DeviceId::None) return 0;  // devices give nothing to read
    ssize_t n = ::read(h->fd, buffer, count);
    if (n < 0) return kErrAccessDenied;
    done = uint16_t(n);
    return 0;
}

uint16_t DosWrite(DosHandle handle, const void* buffer, uint16_t count, uint16_t& done) {
    done = 0;
    DosHandleEntry* h = Entry(handle);
    if (!h) return kErrInvalidHandle;
    const uint8_t* p = static_cast<const uint8_t*>(buffer);
    if (h->device != DeviceId::None) {
        uint16_t n = count;
        if (!h->raw) {  // cooked output stops at Ctrl-Z
            const void* z = std::memchr(p, 0x1A, count);
            if (z) n = uint16_t(static_cast<const uint8_t*>(z) - p);
        }
        switch (h->device) {
        case DeviceId::Con:
            Write(std::string_view(reinterpret_cast<const char*>(p), n));
            break;
        case DeviceId::Nul:
            break;
        default: {
            int port = PortIndex(h->device);
            if (PortStatusOf(port) != PortStatus::Ready) return kErrWriteFault;
            if (!CaptureOut(port, p, n)) return kErrWriteFault;
        }
        }
        done = n;
        return 0;
    }
    if (count == 0) {  // DOS: a write of nothing cuts the file here
        off_t pos = ::lseek(h->fd, 0, SEEK_CUR);
        if (pos < 0 || ::ftruncate(h->fd, pos) != 0) return kErrAccessDenied;
        h->written = true;
        return 0;
    }
    ssize_t n = ::write(h->fd, p, count);
    if (n < 0) return kErrAccessDenied;
    h->written = true;
    done = uint16_t(n);
    return 0;
}

uint16_t DosSeek(DosHandle handle, int32_t offset, DosSeekFrom from, uint32_t& position) {
    DosHandleEntry* h = Entry(handle);
    if (!h) return kErrInvalidHandle;
    if (h->device != DeviceId::None) { position = 0; return 0; }
    int whence = from == kSeekStart ? SEEK_SET : (from == kSeekCurrent ? SEEK_CUR : SEEK_END);
    off_t p = ::lseek(h->fd, offset, whence);
    if (p < 0) return kErrSeek;
    position = uint32_t(p);
    return 0;
}

uint16_t DosClose(DosHandle handle) {
    DosHandleEntry* h = Entry(handle);
    if (!h) return kErrInvalidHandle;
    if (h->fd >= 0) ::close(h->fd);
    int port = PortIndex(h->device);
    if (port >= 0) EndJob(port);
    *h = DosHandleEntry{};
    return 0;
}

uint16_t DosDelete(std::string_view name) {
    EnsureReset();
    Resolved r = Resolve(name);
    if (r.error) return r.error;
    if (r.device != DeviceId::None || r.isDir) return kErrAccessDenied;
    if (!r.exists) return kErrFileNotFound;
    if (InUseElsewhere(r.host)) return kErrAccessDenied;
    FolderChange change(HostDir(r.dir));
    const bool removed = ::unlink(r.host.c_str()) == 0;
    const int err = errno;
    if (removed) change.Removed(r.name);
    change.Done();
    if (!removed) return ErrnoToDos(err);
    Trace("file delete " + TraceQuote(name));
    return 0;
}

uint16_t DosRename(std::string_view from, std::string_view to) {
    EnsureReset();
    Resolved a = Resolve(from);
    if (a.error) return a.error;
    if (a.device != DeviceId::None) return kErrAccessDenied;
    if (!a.exists) return kErrFileNotFound;
    Resolved b = Resolve(to);
    if (b.error) return b.error == kErrFileNotFound ? kErrAccessDenied : b.error;
    if (b.device != DeviceId::None) return kErrAccessDenied;
    if (b.exists && b.host != a.host) return kErrAccessDenied;
    if (!HostRename(a, b)) return kErrAccessDenied;
    Trace("file rename " + TraceQuote(from) + " " + TraceQuote(to));
    return 0;
}

uint16_t DosReplace(std::string_view from, std::string_view to) {
    EnsureReset();
    Resolved a = Resolve(from);
    if (a.error) return a.error;
    if (a.device != DeviceId::None || a.isDir) return kErrAccessDenied;
    if (!a.exists) return kErrFileNotFound;
    Resolved b = Resolve(to);
    if (b.error) return b.error == kErrFileNotFound ? kErrAccessDenied : b.error;
    if (b.device != DeviceId::None || b.isDir) return kErrAccessDenied;
    struct stat st;
    // Only a plain file is replaced: not a FIFO, a device or a dangling link.
    if (b.exists && (::lstat(b.host.c_str(), &st) != 0 || !S_ISREG(st.st_mode))) return kErrAccessDenied;
    // The new data reach the disk before the name moves to them, so a power cut
    // leaves the old file or the new one, never an empty one; the folder after.
    if (!SyncToDisk(a.host, O_RDONLY)) return kErrAccessDenied;
    if (!HostRename(a, b)) return kErrAccessDenied;
    SyncToDisk(HostDir(b.dir), O_RDONLY | O_DIRECTORY);
    Trace("file rename " + TraceQuote(from) + " " + TraceQuote(to));
    return 0;
}

uint16_t DosFileSize(DosHandle handle, uint32_t& size) {
    size = 0;
    DosHandleEntry* h = Entry(handle);
    if (!h) return kErrInvalidHandle;
    if (h->device != DeviceId::None) return 0;
    struct stat st;
    if (::fstat(h->fd, &st) != 0) return kErrAccessDenied;
    size = uint32_t(st.st_size);
    return 0;
}

// ---------------------------------------------------------------- directory search

namespace detail {
namespace {

// The search record of one entry (its DOS form given), or false when the
// search's attributes leave it out. Anything but a folder or a plain file (a
// FIFO, a device, a dangling link) is a system file, so that nothing opens or
// replaces it as a picture.
bool SearchEntry(const std::string& dosName, const fs::path& path, uint8_t attr, SearchRec& r) {
    struct stat st;
    const bool present = ::stat(path.c_str(), &st) == 0;
    const bool isDir = present && S_ISDIR(st.st_mode);
    uint8_t a = isDir ? kAttrDirectory : kAttrArchive;
    if (dosName.size() > 1 && dosName[0] == '.' && dosName != "..") a |= kAttrHidden;  // hidden on the host
    if (!isDir && (!present || !S_ISREG(st.st_mode))) a |= kAttrSystem;
    if (!isDir && ::access(path.c_str(), W_OK) != 0) a |= kAttrReadOnly;
    if ((a & kAttrDirectory) && !(attr & kAttrDirectory)) return false;
    if ((a & kAttrHidden) && !(attr & kAttrHidden)) return false;
    if ((a & kAttrSystem) && !(attr & kAttrSystem)) return false;
    r.attr = a;
    r.name = (dosName == "." || dosName == "..") ? dosName : (Is83(dosName) ? UpperString(dosName) : dosName);
    r.time = PackedTime(path);
    r.size = present && S_ISREG(st.st_mode) ? uint32_t(st.st_size) : 0;
    return true;
}

}  // namespace
}  // namespace detail

uint16_t FindFirst(std::string_view pattern, uint8_t attr, SearchRec& rec) {
    EnsureReset();
    State& s = S();
    FindClose(rec);
    std::vector<std::string> dir;
    std::string namePattern;
    if (uint16_t e = SplitPath(pattern, dir, namePattern)) return e;
    if (namePattern.empty()) return kErrNoMoreFiles;
    fs::path folder = HostDir(dir);
    SearchState search;
    SearchRec r;
    if (namePattern.find_first_of("*?") == std::string::npos && namePattern != "." && namePattern != "..") {
        // One name: looked up, not listed.
        std::string found;
        bool isDir = false;
        if (ValidNameChars(namePattern) && FindEntry(folder, namePattern, found, isDir) &&
            SearchEntry(DosFormOf(found), folder / found, attr, r))
            search.entries.push_back(std::move(r));
    } else {
        std::vector<std::pair<std::string, fs::path>> names;
        if (!dir.empty()) {
            names.push_back({".", folder});
            names.push_back({"..", HostDir(std::vector<std::string>(dir.begin(), dir.end() - 1))});
        }
        std::vector<std::pair<std::string, fs::path>> entries;
        if (DIR* d = ::opendir(folder.c_str())) {
            while (const dirent* e = ::readdir(d)) {
                const std::string_view name = e->d_name;
                if (name == "." || name == "..") continue;
                std::string dosName = DosFormOf(name);
                if (DosMatch(namePattern, dosName)) entries.push_back({std::move(dosName), folder / name});
            }
            ::closedir(d);
        }
        std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
            std::string ua = UpperString(a.first), ub = UpperString(b.first);
            return ua != ub ? ua < ub : a.second < b.second;
        });
        names.insert(names.end(), entries.begin(), entries.end());
        for (const auto& [name, path] : names) {
            if (!DosMatch(namePattern, name)) continue;
            if (SearchEntry(name, path, attr, r)) search.entries.push_back(std::move(r));
        }
    }
    if (search.entries.empty()) return kErrNoMoreFiles;
    // Searches the program forgets to close should not pile up.
    while (s.searches.size() >= 64) s.searches.erase(s.searches.begin());
    uint32_t cookie = s.nextSearchCookie++;
    s.searches[cookie] = std::move(search);
    rec.cookie = cookie;
    return FindNext(rec);
}

uint16_t FindNext(SearchRec& rec) {
    State& s = S();
    auto it = s.searches.find(rec.cookie);
    if (it == s.searches.end() || it->second.next >= it->second.entries.size()) return kErrNoMoreFiles;
    const SearchRec& e = it->second.entries[it->second.next++];
    rec.attr = e.attr;
    rec.time = e.time;
    rec.size = e.size;
    rec.name = e.name;
    return 0;
}

void FindClose(SearchRec& rec) {
    if (rec.cookie) S().searches.erase(rec.cookie);
    rec.cookie = 0;
}

bool IsDeviceName(std::string_view name) {
    const size_t slash = name.find_last_of("\\/");
    return DeviceFor(slash == std::string_view::npos ? name : name.substr(slash + 1)) != DeviceId::None;
}

void FSplit(std::string_view path, std::string& dir, std::string& name, std::string& ext) {
    size_t cut = path.find_last_of("\\/:");
    size_t start = cut == std::string_view::npos ? 0 : cut + 1;
    dir = std::string(path.substr(0, start));
    std::string_view rest = path.substr(start);
    size_t dot = rest.rfind('.');
    if (dot == std::string_view::npos) {
        name = std::string(rest);
        ext.clear();
    } else {
        name = std::string(rest.substr(0, dot));
        ext = std::string(rest.substr(dot));
    }
}

std::string GetCurrentDir() {
    EnsureReset();
    std::string out = "C:\\";
    for (size_t i = 0; i < S().dos.cwd.size(); ++i) {
        if (i) out += '\\';
        out += UpperString(DosFormOf(S().dos.cwd[i]));
    }
    return out;
}

bool ReadSystemFontFile(std::string_view name, std::string& out) {
    EnsureReset();
    if (!IsBareName(name)) return false;
    // Read in blocks rather than a byte at a time through a stream.
    const int fd = ::open((S().fontDir / std::string(name)).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    out.clear();
    char chunk[16384];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        out.append(chunk, size_t(n));
    }
    ::close(fd);
    return true;
}

bool ReadDataFolderFile(std::string_view name, std::string& out) {
    EnsureReset();
    const fs::path dataDir = S().settings.dataDir;
    std::string found;
    bool isDir = false;
    if (!IsBareName(name) || dataDir.empty() || !FindEntry(dataDir, name, found, isDir) || isDir) return false;
    DosHandle h;
    if (OpenHost(dataDir / found, O_RDONLY, name, h) != 0) return false;
    const int fd = S().handles[h].fd;
    char chunk[4096];
    for (ssize_t n; (n = ::read(fd, chunk, sizeof chunk)) > 0 && out.size() <= (1u << 20);) out.append(chunk, size_t(n));
    DosClose(h);
    return true;
}

namespace host {

void SetFontDir(const std::filesystem::path& dir) { S().fontDir = dir; }

bool OpenWithFile(Settings& settings, const std::string& file, std::string& why) {
    if (file.empty()) {
        why = "an empty file name";
        return false;
    }
    std::error_code ec;
    const fs::path given(file);
    const fs::path full = fs::absolute(given, ec);
    const fs::path folder = full.parent_path();
    std::string operand;
    if (!ec && full.has_filename() && IsDirectory(folder)) {
        settings.currentDir = folder;
        operand = full.filename().string();
    } else {
        operand = file;  // its folder is missing: the program's load says so
    }
    // The program holds a name in 255 characters; a cut name would be another file.
    if (DosFormOf(operand).size() > 255) {
        why = "the name is too long: " + file;
        return false;
    }
    settings.operands = {operand};
    return true;
}

}  // namespace host

namespace {

// A host path in DOS form: "C:\\" and the components for an absolute one.
std::string DosPathOf(const fs::path& path) {
    std::string out;
    for (const auto& part : path) {
        const std::string p = part.string();
        if (p == "/") {
            out = "C:";
            continue;
        }
        if (p.empty()) continue;
        out += (out.empty() ? "" : "\\") + DosFormOf(p);
    }
    if (out == "C:") out += "\\";
    return out;
}

}  // namespace

uint16_t ParamCount() { return uint16_t(std::min<size_t>(S().settings.operands.size(), 0xFFFF)); }

std::string ParamStr(uint16_t index) {
    const auto& operands = S().settings.operands;
    if (index == 0 || index > operands.size()) return {};
    return DosPathOf(fs::path(operands[index - 1]));
}

std::string PerUserFolder() {
    EnsureReset();
    fs::path dir = S().settings.stateDir;
    if (dir.empty()) {
        // The XDG base directories: a relative $XDG_STATE_HOME is to be ignored.
        const char* state = std::getenv("XDG_STATE_HOME");
        const char* home = std::getenv("HOME");
        if (state && state[0] == '/') dir = fs::path(state) / "chromapad";
        else if (home && home[0] == '/') dir = fs::path(home) / ".local" / "state" / "chromapad";
        else return {};
    }
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (!IsDirectory(dir)) return {};
    return DosPathOf(fs::absolute(dir, ec)) + "\\";
}

std::string HostName(std::string_view name) {
    EnsureReset();
    Resolved r = Resolve(name);
    if (r.error || r.device != DeviceId::None) return std::string(name);
    return r.host.string();
}

uint16_t ChDir(std::string_view path) {
    EnsureReset();
    std::vector<std::string> dir;
    std::string last;
    if (path.empty() || SplitPath(path, dir, last)) return kErrPathNotFound;
    if (last == "..") {
        if (!dir.empty()) dir.pop_back();
    } else if (!last.empty() && last != ".") {
        std::string found;
        bool isDir = false;
        if (!FindEntry(HostDir(dir), last, found, isDir) || !isDir) return kErrPathNotFound;
        dir.push_back(found);
    }
    S().dos.cwd = dir;
    return 0;
}

}  // namespace machine

