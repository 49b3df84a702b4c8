// INT 21h: the machine's own functions (keyboard flush, vectors, date, time,
// version); the file functions are in dos_files.cpp.
#include "platform/machine/machine_state.h"

namespace machine::detail {

void Int21(Registers& r) {
    switch (r.ah) {
    case 0x0C:  // flush the keyboard buffer
        FlushKeyboard();
        break;
    case 0x25: {  // set vector
        uint8_t* ivt = Segment(0) + r.al * 4u;
        ivt[0] = r.dx & 0xFF; ivt[1] = r.dx >> 8;
        ivt[2] = r.ds & 0xFF; ivt[3] = r.ds >> 8;
        break;
    }
    case 0x2A:  // a fixed date: runs repeat
        r.cx = 1994; r.dh = 6; r.dl = 1; r.al = 3;
        break;
    case 0x2C: {  // time
        uint16_t h, m, sec, c;
        GetTime(h, m, sec, c);
        r.ch = uint8_t(h); r.cl = uint8_t(m); r.dh = uint8_t(sec); r.dl = uint8_t(c);
        break;
    }
    case 0x30:  // version 5.0
        r.al = 5; r.ah = 0; r.bx = 0;
        break;
    case 0x35:  // get vector
        GetIntVec(r.al, r.es, r.bx);
        break;
    default:  // files, devices and directories
        Int21Files(r);
        break;
    }
}

}  // namespace machine::detail
