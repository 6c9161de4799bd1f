// verify_mode.h — the tool's picture modes: re-rendering and verifying every pair (the lossless
// renders and the shipped files), the rules across the catalogue (backdrops, variety, differences
// inside objects, the difficulty curve), and contact sheets for people to look at.
#pragma once

#include "../runner.h"

#include <filesystem>

namespace assetgen::pictures {

struct PictureModes {
    bool verify = false;
    std::filesystem::path contactDir; // write side-by-side sheets of pairs here when set
    std::filesystem::path plotPath;   // write the difficulty curve here when set
};

int runPictureModes(const Context& context, const PictureModes& modes, const RunOptions& options);

// The rule of the difficulty curve: the mean of each set of six rises over the one before
// (a dip of up to `slack` is tolerated), and the last set is well above the first. Empty when
// the scores keep it, else what breaks it.
std::string checkRisingBySet(const std::vector<double>& scores, double slack = 0.02);

} // namespace assetgen::pictures
