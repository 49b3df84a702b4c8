// The emulated PC as the program sees it: registers and software interrupts,
// ports, the real-mode memory map, and the DOS, console and run-time services.
// Everything above this header is written as a program for that machine.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace machine {

// ---------------------------------------------------------------- registers

// 16-bit registers with byte halves, as INT calls take them.
struct Registers {
    union { uint16_t ax; struct { uint8_t al, ah; }; };
    union { uint16_t bx; struct { uint8_t bl, bh; }; };
    union { uint16_t cx; struct { uint8_t cl, ch; }; };
    union { uint16_t dx; struct { uint8_t dl, dh; }; };
    uint16_t si, di, bp, ds, es;
    uint16_t flags;   // bit 0 carry
    void* ptr;        // far pointer argument (ES:DX, ES:BX) as a host pointer
    Registers() : ax(0), bx(0), cx(0), dx(0), si(0), di(0), bp(0), ds(0), es(0), flags(0), ptr(nullptr) {}
};

constexpr uint16_t kCarryFlag = 0x0001;

// Software interrupt: 10h video BIOS, 14h serial, 16h keyboard, 17h printer,
// 1Ah time, 21h DOS (4400h/4401h IOCTL, 0Ch flush, 2Ch time, 35h vector),
// 33h mouse driver, 67h expanded memory.
void Intr(uint8_t number, Registers& regs);

// ---------------------------------------------------------------- ports

// 3C7h/3C8h/3C9h DAC index and data, 3DAh input status 1 (bit 3 retrace).
uint8_t PortIn8(uint16_t port);
void PortOut8(uint16_t port, uint8_t value);

// ---------------------------------------------------------------- memory map

// 64 KB of real-mode memory at segment:0. A000h is video memory (canvas = its
// first 64000 bytes), B800h the text screen (char, attribute pairs), the EMS
// page frame its window; the driver segments named by the interrupt vectors
// hold what the presence tests look for. Any other segment is plain RAM.
uint8_t* Segment(uint16_t segment);

constexpr uint16_t kVideoSegment = 0xA000;
constexpr uint16_t kTextSegment = 0xB800;

// Interrupt vector table entry (also INT 21h AH=35h).
void GetIntVec(uint8_t number, uint16_t& segment, uint16_t& offset);

// ---------------------------------------------------------------- time, sound

uint32_t BiosTicks();                 // 0040h:006Ch, about 18.2 a second
// Said after a read of the tick count: nothing the program times by it
// changes before this tick (a caret's next flip). A back end waiting for
// input may then sleep until that tick instead of waking at every one; the
// next read without it asks for every tick again. Only a hint: the ticks and
// everything the program sees stay the same.
void TimedNothingBefore(uint32_t tick);
void Delay(uint16_t ms);
void Sound(uint16_t hz);
void NoSound();
void GetTime(uint16_t& hour, uint16_t& minute, uint16_t& second, uint16_t& hundredths);

// ---------------------------------------------------------------- keyboard

bool KeyPressed();                    // a key is waiting; not consumed
char ReadKey();                       // waits; extended keys give 0 then the scan code
void FlushKeyboard();                 // INT 21h AH=0Ch AL=0

// ---------------------------------------------------------------- console (text mode)

void ClrScr();
void GotoXY(int column, int row);     // 1-based
int WhereX();
int WhereY();
void Write(std::string_view text);    // code page 437 bytes; "\r\n" moves to the next line
void WriteLn(std::string_view text = {});
uint8_t& TextAttr();                  // attribute of written text, 07h at start
void TextColor(uint8_t colour);       // 0..15, +128 blinks
void TextBackground(uint8_t colour);  // 0..7

// ---------------------------------------------------------------- DOS files

// Every call returns a DOS error code, 0 for success (2 file not found,
// 3 path not found, 4 too many open files, 5 access denied, 6 invalid handle).
// Names follow DOS rules: case-insensitive, '\' or '/', device names
// (PRN LPT1-3 AUX COM1-4 NUL CON). A bare name opened for reading that is not
// in the current directory is looked up in the program's data directory.
using DosHandle = uint16_t;
enum DosOpenMode : uint8_t { kOpenRead = 0, kOpenWrite = 1, kOpenReadWrite = 2 };
enum DosSeekFrom : uint8_t { kSeekStart = 0, kSeekCurrent = 1, kSeekEnd = 2 };

uint16_t DosOpen(std::string_view name, DosOpenMode mode, DosHandle& handle);
uint16_t DosCreate(std::string_view name, DosHandle& handle);      // truncates
uint16_t DosRead(DosHandle handle, void* buffer, uint16_t count, uint16_t& done);
uint16_t DosWrite(DosHandle handle, const void* buffer, uint16_t count, uint16_t& done);
uint16_t DosSeek(DosHandle handle, int32_t offset, DosSeekFrom from, uint32_t& position);
uint16_t DosClose(DosHandle handle);
uint16_t DosDelete(std::string_view name);
uint16_t DosRename(std::string_view from, std::string_view to);
// Rename onto a name that may exist, in one step: to holds either its old
// plain file or from's, never neither. 5 when to is a folder, a device or
// not a plain file.
uint16_t DosReplace(std::string_view from, std::string_view to);
uint16_t DosFileSize(DosHandle handle, uint32_t& size);

// FindFirst/FindNext. Attribute bits: 01h read-only, 02h hidden, 04h system,
// 08h volume, 10h directory, 20h archive; 63 lists directories too.
constexpr uint8_t kAttrDirectory = 0x10;
struct SearchRec {
    uint8_t attr = 0;
    uint32_t time = 0;                // DOS packed date and time
    uint32_t size = 0;
    std::string name;                 // as stored, upper case 8.3 form where possible
    // private to the machine
    uint32_t cookie = 0;
};
uint16_t FindFirst(std::string_view pattern, uint8_t attr, SearchRec& rec);
uint16_t FindNext(SearchRec& rec);    // 18 when no more files (FindFirst too)
void FindClose(SearchRec& rec);

// Splits "dir\name.ext" into "dir\", "name", ".ext".
void FSplit(std::string_view path, std::string& dir, std::string& name, std::string& ext);
// True when the name (its last component, extension ignored) is a DOS device.
bool IsDeviceName(std::string_view name);
std::string GetCurrentDir();          // DOS form, e.g. "C:\PICTURES"
// The stroked fonts the system provides beside DOS's folders: the whole file
// of that bare name in the machine's font folder, for the graphics library
// when neither the current nor the data folder holds it. False when missing.
bool ReadSystemFontFile(std::string_view name, std::string& out);
// The data folder's own copy of a bare name (not the current folder's), for
// a reader that found the current folder's copy unusable. False when missing.
bool ReadDataFolderFile(std::string_view name, std::string& out);
uint16_t ChDir(std::string_view path); // 3 when there is no such directory
// The folder for the user's own files when the current one cannot take them
// (created when missing), as a DOS path ending in '\'; "" when there is none.
std::string PerUserFolder();
// The host's full name of a DOS file, for lines shown outside the program.
std::string HostName(std::string_view name);

// ---------------------------------------------------------------- run time

// The command line: ParamStr(1) .. ParamStr(ParamCount()), file names in DOS form.
uint16_t ParamCount();
std::string ParamStr(uint16_t index);

// The heap is a fixed arena (a machine setting). GetMem with no block large
// enough stops the program with run-time error 203, as the real run time does.
void* GetMem(uint32_t size);
void FreeMem(void* block, uint32_t size);
uint32_t MemAvail();                  // total free bytes
uint32_t MaxAvail();                  // largest free block

uint16_t Random(uint16_t range);      // 0..range-1, 0 when range is 0
double RandomReal();                  // [0, 1)
void Randomize();                     // seed from the time of day
int32_t& RandSeed();                  // fixed start value every run

// Text to number; code 0 on success, else the 1-based position of the bad char.
void Val(std::string_view text, int32_t& value, int16_t& code);
void Val(std::string_view text, double& value, int16_t& code);

// Ends the program with its exit code (unwinds to the machine's runner).
[[noreturn]] void Halt(int exitCode);

// ---------------------------------------------------------------- host events

// True once the user asked the window to close (the same as choosing Quit);
// cleared by reading it.
bool TakeCloseRequest();

// The program's rescue when something outside ends it (SIGTERM, SIGHUP,
// SIGINT, a lost display): the machine runs it once, at the poll where that
// is seen, while the program's screen is still up, and shows the line it
// returns ("the picture was saved as ...", "" for nothing to say) on the
// host's standard error. Cleared at every start of a program.
using RescueRoutine = std::string (*)();
void SetRescueRoutine(RescueRoutine routine);

// Records one trace event ("message \"Saved\"" and the like); the machine adds
// the virtual time. No-op unless a script asked for a trace.
void Trace(std::string_view event);
bool Tracing();
// A string in trace form: double quotes, \" \\ and \xNN escapes.
std::string TraceQuote(std::string_view text);

}  // namespace machine
