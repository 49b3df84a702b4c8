// DOS files by handle with DOS name rules over a host folder (the drive C:
// root is the machine's current directory), the character devices, directory
// search, IOCTL, and INT 21h's file functions.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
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

fs::path HostDir(const std::vector<std::string>& comps) {
    fs::path p = S().dos.root;
    for (const auto& c : comps) p /= c;
    return p;
}

// The host entry whose name equals this one ignoring case; exact case wins.
bool FindEntry(const fs::path& dir, std::string_view name, std::string& found, bool& isDir) {
    std::error_code ec;
    fs::path exact = dir / std::string(name);
    if (fs::exists(exact, ec)) {
        found = std::string(name);
        isDir = fs::is_directory(exact, ec);
        return true;
    }
    std::vector<std::string> matches;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::string n = it->path().filename().string();
        if (SameName(n, name)) matches.push_back(n);
    }
    if (matches.empty()) return false;
    std::sort(matches.begin(), matches.end());
    found = matches.front();
    isDir = fs::is_directory(dir / found, ec);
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
        if (c < 0x20 || std::strchr("\"*?<>|+=;,[]", c)) return false;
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

// Splits a DOS path into the folder's components (resolved against the
// current directory, never above the root) and the last component.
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
        r.name = last;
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

uint16_t OpenHost(const fs::path& path, int flags, std::string_view name, DosHandle& handle) {
    if (uint16_t e = NewHandle(handle)) return e;
    int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0644);
    if (fd < 0) return ErrnoToDos(errno);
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
    s.dos.root = s.settings.currentDir.empty() ? fs::current_path(ec) : s.settings.currentDir;
    s.dos.cwd.clear();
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
    uint16_t e = OpenHost(r.host, O_RDWR | O_CREAT | O_TRUNC, name, handle);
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
    if (::unlink(r.host.c_str()) != 0) return ErrnoToDos(errno);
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
    std::error_code ec;
    fs::rename(a.host, b.host, ec);
    if (ec) return kErrAccessDenied;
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

uint16_t FindFirst(std::string_view pattern, uint8_t attr, SearchRec& rec) {
    EnsureReset();
    State& s = S();
    FindClose(rec);
    std::vector<std::string> dir;
    std::string namePattern;
    if (uint16_t e = SplitPath(pattern, dir, namePattern)) return e;
    if (namePattern.empty()) return kErrNoMoreFiles;
    fs::path folder = HostDir(dir);
    std::vector<std::pair<std::string, fs::path>> names;
    if (!dir.empty()) {
        names.push_back({".", folder});
        names.push_back({"..", HostDir(std::vector<std::string>(dir.begin(), dir.end() - 1))});
    }
    std::error_code ec;
    std::vector<std::pair<std::string, fs::path>> entries;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        entries.push_back({it->path().filename().string(), it->path()});
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        std::string ua = UpperString(a.first), ub = UpperString(b.first);
        return ua != ub ? ua < ub : a.first < b.first;
    });
    names.insert(names.end(), entries.begin(), entries.end());

    SearchState search;
    for (const auto& [name, path] : names) {
        if (!DosMatch(namePattern, name)) continue;
        bool isDir = fs::is_directory(path, ec);
        uint8_t a = isDir ? kAttrDirectory : 0x20;
        if (name.size() > 1 && name[0] == '.' && name != "..") a |= 0x02;  // hidden on the host
        if (!isDir && ::access(path.c_str(), W_OK) != 0) a |= 0x01;
        if ((a & kAttrDirectory) && !(attr & kAttrDirectory)) continue;
        if ((a & 0x02) && !(attr & 0x02)) continue;
        SearchRec r;
        r.attr = a;
        r.name = (name == "." || name == "..") ? name : (Is83(name) ? UpperString(name) : name);
        r.time = PackedTime(path);
        if (!isDir) r.size = uint32_t(fs::file_size(path, ec));
        search.entries.push_back(std::move(r));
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
        out += UpperString(S().dos.cwd[i]);
    }
    return out;
}

bool ReadSystemFontFile(std::string_view name, std::string& out) {
    EnsureReset();
    if (!IsBareName(name)) return false;
    std::ifstream in(S().fontDir / std::string(name), std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

namespace host {

void SetFontDir(const std::filesystem::path& dir) { S().fontDir = dir; }

}  // namespace host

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

