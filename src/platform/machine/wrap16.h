// The one narrowing the program and the platform use for their 16-bit values:
// a wider result cut to 16 bits with wrap-around, as the PC's registers and the
// 16-bit integers of the documents behave.
#pragma once

#include <cstdint>
#include <type_traits>

namespace machine {

template <class T>
    requires std::is_arithmetic_v<T>
constexpr int16_t Wrap16(T v) {
    return static_cast<int16_t>(v);
}

}  // namespace machine
