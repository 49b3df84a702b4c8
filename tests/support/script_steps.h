// Script steps the tests build their input from.
#pragma once

#include <sstream>
#include <string>

namespace testing_support {

// The key named key, n times.
inline std::string Keys(const std::string& key, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "key " + key + "\n";
    return s;
}

// A drag with the left button from (x1, y1) over the midpoint to (x2, y2),
// each step seen by the program; afterMs lets time pass once it is let go.
inline std::string MouseDrag(int x1, int y1, int x2, int y2, int afterMs) {
    std::ostringstream s;
    s << "move " << x1 << " " << y1 << "\nwait 5\npress left\nwait 5\nmove " << (x1 + x2) / 2 << " "
      << (y1 + y2) / 2 << "\nwait 5\nmove " << x2 << " " << y2 << "\nwait 5\nrelease left\nwait " << afterMs
      << "\n";
    return s.str();
}

}  // namespace testing_support
