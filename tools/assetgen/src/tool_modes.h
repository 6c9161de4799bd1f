// tool_modes.h — the tool's modes besides generating: checking the picture pairs (their lossless
// renders and the shipped files) and writing contact sheets of pairs for people to look at.
#pragma once

#include "job.h"
#include "runner.h"

#include <filesystem>

namespace assetgen {

struct ToolMode {
    bool verifyPictures = false;
    std::filesystem::path contactDir; // write side-by-side sheets of pairs here when set
    std::filesystem::path plotPath;   // write the difficulty curve of the main sequence here when set
};

int runToolMode(const Context& context, const ToolMode& mode, const RunOptions& options);

} // namespace assetgen
