// pair.h — a planned, rendered and verified picture pair, with the JPEG files it ships as, as the
// job, the verifier mode and the contact sheets use it.
#pragma once

#include "../core/image.h"
#include "plan.h"

#include <string>

namespace assetgen::pictures {

struct RenderedPair {
    PairPlan plan;
    Surface a, b;         // lossless renders, kWidth x kHeight
    VerifyReport report;  // of the lossless renders
    VerifyReport shipped; // of the JPEG files as a player's device decodes them
    int quality = 0;      // the JPEG quality chosen
    std::string jpegA, jpegB;
    int attempt = 0;
    std::string error; // set when no attempt gave a pair that passes
};

constexpr int kMaxAttempts = 8;

// Plans and renders the pair, verifies it, and picks the lowest JPEG quality of a short ladder at
// which every zone still passes with a margin; a failing plan is replaced by the next attempt's.
RenderedPair makePair(const Context& context, const PictureEntry& entry);

// The shipped check of two JPEG files: decoded and measured like the lossless renders.
VerifyReport verifyJpegs(const std::string& jpegA, const std::string& jpegB, const std::vector<Zone>& zones,
                         const VerifyThresholds& thresholds, std::vector<std::uint32_t>* decodedA = nullptr);

ImageView viewOf(const Surface& surface);

} // namespace assetgen::pictures
