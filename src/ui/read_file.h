// Reading a small file of the toolkit's (colour scheme, pointer shape) whole.
#pragma once

#include <cstdint>

#include "platform/machine/machine.h"

namespace ui {

// Reads from an open file until the buffer is full or the file ends; the
// number of bytes read.
inline uint32_t ReadUpTo(machine::DosHandle handle, uint8_t* buffer, uint32_t capacity) {
    uint32_t size = 0;
    uint16_t got = 0;
    while (size < capacity &&
           machine::DosRead(handle, buffer + size, static_cast<uint16_t>(capacity - size), got) == 0 &&
           got > 0) {
        size += got;
    }
    return size;
}

}  // namespace ui
