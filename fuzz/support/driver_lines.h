// driver_lines.h — which driver command lines the fuzz target and its regression test leave out:
// those that write files where the line says (screenshot), end the app (quit) or play for more
// than two seconds of virtual time. What is checked is the parsing, not the disk or the clock.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

namespace fuzzrun {

inline bool skippedDriverLine(const std::vector<std::string>& w) {
    if (w.empty()) return false;
    if (w[0] == "screenshot" || w[0] == "quit") return true;
    size_t msAt = 0;
    if (w[0] == "advance")
        msAt = 1;
    else if (w[0] == "drag" || w[0] == "pinch")
        msAt = 5;
    if (msAt == 0 || msAt >= w.size()) return false;
    const double ms = std::strtod(w[msAt].c_str(), nullptr);
    return !(ms <= 2000); // NaN too
}

} // namespace fuzzrun
