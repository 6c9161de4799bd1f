// pair.h — a planned, rendered and verified picture pair, as the job, the verifier mode and the
// contact sheets use it.
#pragma once

#include "../core/image.h"
#include "plan.h"

#include <string>

namespace assetgen::pictures {

struct RenderedPair {
    PairPlan plan;
    Surface a, b; // lossless renders, kWidth x kHeight
    VerifyReport report;
    int attempt = 0;
    std::string error; // set when no attempt gave a pair that passes
};

constexpr int kMaxAttempts = 8;

// Plans and renders the pair and verifies it; a failing plan is replaced by the next attempt's.
RenderedPair makePair(const Context& context, const PictureEntry& entry);

ImageView viewOf(const Surface& surface);

} // namespace assetgen::pictures
