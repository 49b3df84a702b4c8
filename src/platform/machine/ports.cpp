// The printer and serial ports: what the program sends is captured in a file
// of the current directory (lpt1.prn, com2.prn, ...), job after job, and
// INT 17h and 14h answer with the port status the settings give.
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/machine/machine_state.h"

namespace machine::detail {

int PortIndex(DeviceId d) {
    switch (d) {
    case DeviceId::Lpt1: return 0;
    case DeviceId::Lpt2: return 1;
    case DeviceId::Lpt3: return 2;
    case DeviceId::Com1: return 3;
    case DeviceId::Com2: return 4;
    case DeviceId::Com3: return 5;
    case DeviceId::Com4: return 6;
    default: return -1;
    }
}

namespace {

const char* kPortNames[7] = {"LPT1", "LPT2", "LPT3", "COM1", "COM2", "COM3", "COM4"};

}  // namespace

PortStatus PortStatusOf(int port) {
    const Settings& st = S().settings;
    return port < 3 ? st.lpt[port] : st.com[port - 3];
}

// Appends to the port's capture file (lpt1.prn, com2.prn, ...) in the current directory.
bool CaptureOut(int port, const uint8_t* data, size_t n) {
    PortCapture& pc = S().ports[port];
    if (!pc.file) {
        std::string fileName = kPortNames[port];
        for (char& c : fileName) c = char(std::tolower(uint8_t(c)));
        fileName += ".prn";
        const std::filesystem::path path = CurrentHostDir() / fileName;
        pc.file = std::fopen(path.c_str(), "ab");
        if (!pc.file) {
            // The program sees a port that refuses every byte; the user is told why once.
            if (!pc.createFailed)
                std::fprintf(stderr, "machine: cannot create the capture file %s: %s\n", path.c_str(),
                             std::strerror(errno));
            pc.createFailed = true;
            return false;
        }
    }
    if (n && std::fwrite(data, 1, n, pc.file) != n) return false;
    pc.jobBytes += uint32_t(n);
    S().portBytesSent += n;
    return true;
}

void EndJob(int port) {
    PortCapture& pc = S().ports[port];
    if (pc.file) std::fflush(pc.file);
    if (pc.jobBytes == 0) return;
    Trace(std::string("printer ") + kPortNames[port] + " " + std::to_string(pc.jobBytes));
    pc.jobBytes = 0;
}

void ClosePortCaptures() {
    for (auto& p : S().ports) {
        if (p.file) std::fclose(p.file);
        p = PortCapture{};
    }
}

void FlushPortJobs() {
    for (int p = 0; p < 7; ++p) EndJob(p);
}

void PrinterJobsOnPoll() {
    const auto& ports = S().ports;
    for (int p = 0; p < 7; ++p)
        if (ports[p].jobBytes) EndJob(p);
}

namespace {
uint8_t ParallelStatus(PortStatus st) {
    switch (st) {
    case PortStatus::Ready: return 0x90;     // not busy, selected
    case PortStatus::Busy: return 0x10;      // busy, selected
    case PortStatus::OffLine: return 0x00;   // not selected
    case PortStatus::PaperOut: return 0x38;  // out of paper, error, selected
    case PortStatus::IoError: return 0x98;   // not busy, selected, error
    }
    return 0;
}
uint8_t SerialLineStatus(PortStatus st) {
    switch (st) {
    case PortStatus::Ready: return 0x60;     // transmitter empty
    case PortStatus::Busy: return 0x00;      // transmitter full
    case PortStatus::OffLine: return 0x80;   // time-out
    case PortStatus::PaperOut: return 0x80;
    case PortStatus::IoError: return 0x6E;   // overrun, parity and framing errors
    }
    return 0;
}
}  // namespace

void Int17(Registers& r) {
    if (r.dx > 2) { r.ah = 0; return; }
    int port = r.dx;
    PortStatus st = PortStatusOf(port);
    switch (r.ah) {
    case 0x00:
        if (st == PortStatus::Ready) {
            uint8_t c = r.al;
            CaptureOut(port, &c, 1);
            r.ah = ParallelStatus(st);
        } else {
            r.ah = uint8_t(ParallelStatus(st) | 0x01);  // time-out
        }
        break;
    case 0x01:
        EndJob(port);
        r.ah = ParallelStatus(st);
        break;
    case 0x02:
        r.ah = ParallelStatus(st);
        break;
    default: break;
    }
}

void Int14(Registers& r) {
    if (r.dx > 3) { r.ax = 0x8000; return; }
    int port = 3 + r.dx;
    PortStatus st = PortStatusOf(port);
    uint8_t modem = st == PortStatus::OffLine ? 0x00 : 0xB0;  // CTS, DSR, carrier
    switch (r.ah) {
    case 0x00:
    case 0x03:
        r.ah = SerialLineStatus(st);
        r.al = modem;
        break;
    case 0x01:
        if (st == PortStatus::Ready) {
            uint8_t c = r.al;
            CaptureOut(port, &c, 1);
            r.ah = SerialLineStatus(st);
        } else {
            r.ah = uint8_t(SerialLineStatus(st) | 0x80);
        }
        break;
    case 0x02:
        r.ah = 0x80;  // nothing ever arrives
        break;
    default: break;
    }
}

}  // namespace machine::detail

namespace machine::host {

uint64_t PortBytesSent() { return detail::S().portBytesSent; }

}  // namespace machine::host
