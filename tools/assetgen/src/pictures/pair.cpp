#include "pair.h"

namespace assetgen::pictures {

ImageView viewOf(const Surface& surface) {
    cairo_surface_flush(surface.get());
    return ImageView{reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(surface.get())),
                     cairo_image_surface_get_width(surface.get()),
                     cairo_image_surface_get_height(surface.get()),
                     cairo_image_surface_get_stride(surface.get()) / 4};
}

RenderedPair makePair(const Context& context, const PictureEntry& entry) {
    RenderedPair out;
    for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
        std::string problem;
        auto plan = planPair(context, entry, attempt, &problem);
        if (!plan) {
            out.error = problem;
            continue;
        }
        Surface a = makeSurface(kWidth, kHeight), b = makeSurface(kWidth, kHeight);
        {
            Cairo ca = makeCairo(a), cb = makeCairo(b);
            if (!renderScene(context, plan->a, ca.get(), kWidth, kHeight, &problem) ||
                !renderScene(context, plan->b, cb.get(), kWidth, kHeight, &problem)) {
                out.error = problem;
                return out; // a missing icon does not get better with another attempt
            }
        }
        auto report = verifyPair(viewOf(a), viewOf(b), plan->zones, plan->objectsA, plan->objectsB,
                                 thresholdsFor(entry));
        out.plan = std::move(*plan);
        out.a = std::move(a);
        out.b = std::move(b);
        out.report = std::move(report);
        out.attempt = attempt;
        if (out.report.ok) {
            out.error.clear();
            return out;
        }
        out.error = out.report.problems.front();
    }
    return out;
}

} // namespace assetgen::pictures
