// Delay for back ends on a real clock: delays chain on their own clock, so a
// run of Delay(1) lasts as long as it says even though each real wait
// overshoots a little.
#pragma once

#include <cstdint>

namespace machine {

class DelayChain {
public:
    // The moment a delay of ms that starts now ends.
    uint64_t End(uint64_t nowMs, uint32_t ms) {
        if (clockMs_ + kSlackMs < nowMs) clockMs_ = nowMs;
        clockMs_ += ms;
        return clockMs_;
    }

private:
    static constexpr uint64_t kSlackMs = 2;
    uint64_t clockMs_ = 0;
};

}  // namespace machine
