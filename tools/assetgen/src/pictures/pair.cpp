/*
 * Turns a picture entry into a finished pair by looping over attempts. Each attempt plans, renders
 * B at full size, takes over the render of A made while planning, and checks the two lossless
 * surfaces. It then climbs the quality ladder, decoding each JPEG pair again to check what
 * compression left. A failed plan, check or ladder moves on to the next attempt with its reason in
 * the error text, while a failed render of B ends the loop.
 */
#include "pair.h"

namespace assetgen::pictures {

namespace {

// Must stay ascending: makePair stops at the first quality with a margin and takes it for the
// lowest.
constexpr int kQualities[] = {50, 54, 58, 62, 68, 76, 85};

// Passes with room to spare: every zone shows a quarter more than the floor asks.
bool withMargin(const VerifyReport& r, const VerifyThresholds& t) {
    if (!r.ok) return false;
    for (const auto& z : r.zones)
        if (z.smallestArea() < t.minArea * 1.25 || z.meanDeltaE < t.minMeanDeltaE + 1.5) return false;
    return true;
}

} // namespace

ImageView viewOf(const Surface& surface) {
    // Drawing still pending in cairo has to reach the pixel memory before it is read directly. The
    // view borrows that memory, so the surface must outlive it.
    cairo_surface_flush(surface.get());
    return ImageView{reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(surface.get())),
                     cairo_image_surface_get_width(surface.get()),
                     cairo_image_surface_get_height(surface.get()),
                     cairo_image_surface_get_stride(surface.get()) / 4};
}

VerifyReport verifyJpegs(const std::string& jpegA, const std::string& jpegB, const std::vector<Zone>& zones,
                         const VerifyThresholds& thresholds, std::vector<std::uint32_t>* decodedA) {
    auto a = decodeJpeg(jpegA), b = decodeJpeg(jpegB);
    if (!a || !b) {
        VerifyReport r;
        r.ok = false;
        r.problems.push_back("a shipped picture does not decode");
        return r;
    }
    VerifyReport r =
        verifyShipped(ImageView{a->pixels.data(), a->width, a->height, a->width},
                      ImageView{b->pixels.data(), b->width, b->height, b->width}, zones, thresholds);
    // Moved out only after the check, because the views above point into these pixels.
    if (decodedA) *decodedA = std::move(a->pixels);
    return r;
}

RenderedPair makePair(const Context& context, const PictureEntry& entry) {
    RenderedPair out;
    VerifyThresholds thresholds = thresholdsFor(entry);
    for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
        std::string problem;
        auto plan = planPair(context, entry, attempt, &problem);
        if (!plan) {
            out.error = problem;
            continue;
        }
        Surface b = makeSurface(kWidth, kHeight);
        {
            Cairo cb = makeCairo(b);
            if (!renderScene(context, plan->b, cb.get(), kWidth, kHeight, &problem)) {
                out.error = problem;
                return out; // a missing icon does not get better with another attempt
            }
        }
        // Takes the surface out of the shared pointer, then drops the pointer so the plan does not
        // carry an emptied surface.
        Surface a = std::move(*plan->renderA);
        plan->renderA.reset();
        auto report =
            verifyPair(viewOf(a), viewOf(b), plan->zones, plan->objectsA, plan->objectsB, thresholds);
        out.plan = std::move(*plan);
        out.a = std::move(a);
        out.b = std::move(b);
        out.report = std::move(report);
        out.attempt = attempt;
        if (!out.report.ok) {
            out.error = out.report.problems.front();
            continue;
        }
        // The lowest quality that passes with a margin; where none has one, the quality that leaves
        // the weakest zone the most.
        bool found = false, margin = false;
        double bestWorst = -1;
        for (int q : kQualities) {
            auto ja = encodeJpeg(out.a.get(), q), jb = encodeJpeg(out.b.get(), q);
            if (!ja || !jb) break;
            VerifyReport shipped = verifyJpegs(*ja, *jb, out.plan.zones, thresholds);
            // Until a quality passes, the latest report is kept, so the error below can quote its
            // first problem.
            if (!found) out.shipped = shipped;
            if (!shipped.ok) continue;
            margin = withMargin(shipped, thresholds);
            double worst = 1e9;
            for (const auto& z : shipped.zones)
                worst = std::min(worst, static_cast<double>(z.smallestArea()));
            // Starting from -1, the first passing quality is taken. A later one without a margin
            // must beat the weakest zone by over 5 percent: after 200, an area of 208 is not worth
            // the larger file, 212 is.
            if (margin || worst > bestWorst * 1.05) {
                out.quality = q, out.jpegA = std::move(*ja), out.jpegB = std::move(*jb),
                out.shipped = shipped;
                bestWorst = worst;
                found = true;
            }
            if (margin) break;
        }
        if (found) {
            out.error.clear();
            return out;
        }
        out.error =
            out.shipped.problems.empty() ? "the shipped files do not pass" : out.shipped.problems.front();
    }
    return out;
}

} // namespace assetgen::pictures
