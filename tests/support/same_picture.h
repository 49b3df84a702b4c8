// Two canvases compared byte for byte, with where they differ.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <vector>

namespace testing_support {

// Equal pictures (320 bytes a row): the same size and every byte the same.
// Otherwise how many pixels differ and the first few of them; a picture of
// the wrong size fails and is read no further than the shorter one.
inline ::testing::AssertionResult SamePicture(const std::vector<uint8_t>& actual, const std::vector<uint8_t>& expected) {
    constexpr size_t kRow = 320;
    std::ostringstream where;
    int n = 0;
    for (size_t i = 0; i < actual.size() && i < expected.size(); ++i)
        if (actual[i] != expected[i]) {
            if (n < 8)
                where << " (" << i % kRow << "," << i / kRow << "): " << int(actual[i]) << " not "
                      << int(expected[i]) << ";";
            ++n;
        }
    if (n == 0 && actual.size() == expected.size()) return ::testing::AssertionSuccess();
    ::testing::AssertionResult failure = ::testing::AssertionFailure();
    if (actual.size() != expected.size())
        failure << actual.size() << " bytes, not " << expected.size() << "; ";
    return failure << n << " pixels differ:" << where.str();
}

}  // namespace testing_support
