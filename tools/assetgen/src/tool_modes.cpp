#include "tool_modes.h"

#include <cstdio>

namespace assetgen {

int runToolMode(const Context&, const ToolMode&, const RunOptions&) {
    std::fprintf(stderr, "assetgen: no picture generator in this build\n");
    return 1;
}

} // namespace assetgen
