// cursor_jobs.cpp — the hint cursor: a pointing hand that taps, as a skeleton (JSON, 3.8 form:
// skins as a list, linear keys) with a text atlas and its page. The fingertip sits at the
// skeleton's origin and the hand lies below and to the right of it (y up), so the game can place
// the origin next to a difference and mirror the cursor per quadrant.
#include "core/image.h"
#include "core/output.h"
#include "job.h"
#include "ui/paint.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace assetgen {

namespace {

constexpr const char* kCursorVersion = "cursor-3";
constexpr double kPi = 3.14159265358979323846;

// Page layout (pixels of the @2x page) and the attachment sizes (skeleton units = points). The
// game shows the cursor at half scale, where these give a 90-point hand and a ring the size of a
// typical difference, and the page still has about two pixels per point on screen.
constexpr int kPageW = 512, kPageH = 256;
constexpr int kHandPx = 200, kRingPx = 128;
constexpr double kHandUnits = 180, kRingUnits = 116;
constexpr double kPress = 25; // how far the hand moves in to press, in skeleton units
// Where the fingertip lies in the hand region, in pixels from its top left.
constexpr double kTipX = 34, kTipY = 30;

void drawPage(cairo_t* cr, const Context& ctx) {
    // Hand region at (0, 0): the emoji turned so the finger points up and to the left.
    cairo_save(cr);
    cairo_rectangle(cr, 0, 0, kHandPx, kHandPx);
    cairo_clip(cr);
    cairo_translate(cr, kTipX, kTipY);
    cairo_rotate(cr, -35 * kPi / 180);
    constexpr double size = 165, fx = 0.425, fy = 0.05; // fingertip within the emoji's box
    // A soft shadow below and right of the hand keeps its pale skin apart from a bright picture.
    cairo_push_group(cr);
    ui::sticker(cr, ctx, "backhand-index-pointing-up-light", -fx * size, -fy * size + 4, size, size);
    cairo_pattern_t* hand = cairo_pop_group(cr);
    for (int i = 3; i >= 1; --i) {
        cairo_save(cr);
        cairo_translate(cr, 2.0 * i, 2.5 * i);
        cairo_set_source_rgba(cr, 0.1, 0.1, 0.25, 0.12);
        cairo_mask(cr, hand);
        cairo_restore(cr);
    }
    cairo_set_source(cr, hand);
    cairo_paint(cr);
    cairo_pattern_destroy(hand);
    cairo_restore(cr);
    // Ring region at (kHandPx, 0): a ripple with a white rim around a blue band, so it reads on
    // bright and dark pictures alike; the slot colour fades it.
    double c = kRingPx / 2.0;
    cairo_save(cr);
    cairo_translate(cr, kHandPx, 0);
    cairo_arc(cr, c, c, c * 0.76, 0, 2 * kPi);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.95);
    cairo_set_line_width(cr, c * 0.22);
    cairo_stroke(cr);
    cairo_arc(cr, c, c, c * 0.76, 0, 2 * kPi);
    cairo_set_source_rgba(cr, 0.2, 0.47, 0.92, 0.95);
    cairo_set_line_width(cr, c * 0.1);
    cairo_stroke(cr);
    cairo_restore(cr);
}

std::string atlasText() {
    char buf[1024];
    std::snprintf(buf, sizeof buf,
                  "cursor.png\n"
                  "size: %d,%d\n"
                  "format: RGBA8888\n"
                  "filter: Linear,Linear\n"
                  "repeat: none\n"
                  "hand\n"
                  "  rotate: false\n"
                  "  xy: 0, 0\n"
                  "  size: %d, %d\n"
                  "  orig: %d, %d\n"
                  "  offset: 0, 0\n"
                  "  index: -1\n"
                  "ring\n"
                  "  rotate: false\n"
                  "  xy: %d, 0\n"
                  "  size: %d, %d\n"
                  "  orig: %d, %d\n"
                  "  offset: 0, 0\n"
                  "  index: -1\n",
                  kPageW, kPageH, kHandPx, kHandPx, kHandPx, kHandPx, kHandPx, kRingPx, kRingPx, kRingPx,
                  kRingPx);
    return buf;
}

nlohmann::json skeletonJson() {
    using nlohmann::json;
    double unitsPerPx = kHandUnits / kHandPx;
    // Attachment centre relative to the fingertip, y up.
    double handX = (kHandPx / 2.0 - kTipX) * unitsPerPx, handY = -(kHandPx / 2.0 - kTipY) * unitsPerPx;
    json j;
    j["skeleton"] = {{"hash", "kestrelle-cursor"},
                     {"spine", "3.8.99"},
                     {"x", -18},
                     {"y", -kHandUnits - kPress},
                     {"width", kHandUnits + kPress},
                     {"height", kHandUnits + kPress},
                     {"images", "./"}};
    j["bones"] = json::array(
        {{{"name", "root"}}, {{"name", "hand"}, {"parent", "root"}}, {{"name", "ring"}, {"parent", "root"}}});
    j["slots"] =
        json::array({{{"name", "ring"}, {"bone", "ring"}, {"attachment", "ring"}, {"color", "ffffff00"}},
                     {{"name", "hand"}, {"bone", "hand"}, {"attachment", "hand"}}});
    j["skins"] = json::array(
        {{{"name", "default"},
          {"attachments",
           {{"ring", {{"ring", {{"width", kRingUnits}, {"height", kRingUnits}}}}},
            {"hand",
             {{"hand", {{"x", handX}, {"y", handY}, {"width", kHandUnits}, {"height", kHandUnits}}}}}}}}});
    // One tap per 1.2 s: the hand moves in to the point and presses, a ripple spreads, the hand
    // lifts back and rests.
    j["animations"]["animation"] = {
        {"bones",
         {{"hand",
           {{"translate", json::array({{{"time", 0}, {"x", kPress}, {"y", -kPress}},
                                       {{"time", 0.3}, {"x", 0}, {"y", 0}},
                                       {{"time", 0.45}, {"x", 0}, {"y", 0}},
                                       {{"time", 0.8}, {"x", kPress}, {"y", -kPress}},
                                       {{"time", 1.2}, {"x", kPress}, {"y", -kPress}}})},
            {"scale", json::array({{{"time", 0}, {"x", 1}, {"y", 1}},
                                   {{"time", 0.3}, {"x", 0.9}, {"y", 0.9}},
                                   {{"time", 0.45}, {"x", 0.9}, {"y", 0.9}},
                                   {{"time", 0.8}, {"x", 1}, {"y", 1}},
                                   {{"time", 1.2}, {"x", 1}, {"y", 1}}})}}},
          {"ring",
           {{"scale", json::array({{{"time", 0}, {"x", 0.3}, {"y", 0.3}},
                                   {{"time", 0.3}, {"x", 0.3}, {"y", 0.3}},
                                   {{"time", 0.9}, {"x", 1.4}, {"y", 1.4}},
                                   {{"time", 1.2}, {"x", 1.4}, {"y", 1.4}}})}}}}},
        {"slots",
         {{"ring",
           {{"color", json::array({{{"time", 0}, {"color", "ffffff00"}, {"curve", "stepped"}},
                                   {{"time", 0.3}, {"color", "ffffffff"}},
                                   {{"time", 0.9}, {"color", "ffffff00"}},
                                   {{"time", 1.2}, {"color", "ffffff00"}}})}}}}}};
    return j;
}

std::vector<Job> makeCursorJobs(const Context& ctx) {
    const std::string dir = "animation/cursor/";
    return {{.name = dir + "cursor",
             .outputs = {dir + "cursor@2x.atlas", dir + "cursor.png", dir + "cursor.json"},
             .key = std::string(kCursorVersion) + " " + atlasText() + skeletonJson().dump() + " " +
                    ui::emojiSetKey(ctx),
             .run = [dir](const Context& c) -> JobResult {
                 Surface page = makeSurface(kPageW, kPageH);
                 Cairo cr = makeCairo(page);
                 drawPage(cr.get(), c);
                 cairo_surface_flush(page.get());
                 auto root = c.outputRoot / dir;
                 if (!makeDirs(root) || !writePng(page.get(), root / "cursor.png") ||
                     !writeIfChanged(root / "cursor@2x.atlas", atlasText()) ||
                     !writeIfChanged(root / "cursor.json", skeletonJson().dump(2) + "\n"))
                     return {.ok = false, .message = "cannot write the cursor skeleton"};
                 return {};
             }}};
}

const Registrar registrar("cursor", &makeCursorJobs);

} // namespace

} // namespace assetgen
