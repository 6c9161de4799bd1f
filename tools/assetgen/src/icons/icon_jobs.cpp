// icon_jobs.cpp — the game's application icon: a picture pair on the logo's violet badge with the
// loupe over it, drawn with the interface art's own helpers at each size a desktop asks for
// (icons/48x48.png … icons/512x512.png). Each size is drawn from the vectors, not scaled down from
// the largest, so the small ones stay sharp. The window shows one as its icon; the desktop package
// installs them all in the icon theme.
#include "ui/paint.h"

#include "core/image.h"
#include "job.h"

#include <array>
#include <cmath>
#include <string>

namespace assetgen {

namespace {

using namespace ui;

// Raise when the drawing changes.
constexpr const char* kIconVersion = "icon-1";
constexpr double kDesign = 512; // the drawing's own units
constexpr std::array<int, 5> kSizes = {48, 64, 128, 256, 512};
constexpr double kPi = 3.14159265358979323846;

std::string iconFile(int size) {
    return "icons/" + std::to_string(size) + "x" + std::to_string(size) + ".png";
}

// One of the two pictures: sky, a hill and the sun; `withSun` is the difference.
void picture(cairo_t* cr, const Context& ctx, double x, double y, double w, double h, bool withSun) {
    cairo_save(cr);
    roundedRect(cr, x, y, w, h, 22);
    dropShadow(cr, 8, 5, 0.35);
    cairo_clip_preserve(cr);
    verticalGradient(cr, y, y + h, hex(0x8FD8FF), hex(0xD8F3FF));
    cairo_fill(cr);
    cairo_move_to(cr, x, y + h * 0.72);
    cairo_curve_to(cr, x + w * 0.3, y + h * 0.42, x + w * 0.6, y + h * 0.5, x + w, y + h * 0.62);
    cairo_line_to(cr, x + w, y + h);
    cairo_line_to(cr, x, y + h);
    cairo_close_path(cr);
    verticalGradient(cr, y + h * 0.45, y + h, colors::greenTop, colors::greenBottom);
    cairo_fill(cr);
    emoji(cr, ctx, "deciduous-tree", x + w * 0.12, y + h * 0.18, h * 0.62, h * 0.62);
    if (withSun) emoji(cr, ctx, "sun", x + w * 0.62, y + h * 0.08, h * 0.46, h * 0.46);
    cairo_restore(cr);
    roundedRect(cr, x, y, w, h, 22);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_width(cr, 9);
    cairo_stroke(cr);
}

void drawIcon(cairo_t* cr, const Context& ctx) {
    // The badge of the logo, as a rounded square.
    roundedRect(cr, 24, 24, 464, 464, 104);
    dropShadow(cr, 12, 8, 0.35);
    verticalGradient(cr, 24, 488, hex(0x8A6BE6), hex(0x4A2F9A));
    cairo_fill_preserve(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.85);
    cairo_set_line_width(cr, 10);
    cairo_stroke(cr);
    // The pair, one above the other as in play; the lower one lacks the sun.
    picture(cr, ctx, 76, 72, 360, 170, true);
    picture(cr, ctx, 76, 268, 360, 170, false);
    // The found mark on the lower picture, where the sun is missing.
    cairo_arc(cr, 76 + 360 * 0.62 + 39, 268 + 170 * 0.08 + 39, 50, 0, 2 * kPi);
    cairo_set_source_rgba(cr, 0.98, 0.22, 0.28, 0.95);
    cairo_set_line_width(cr, 13);
    cairo_stroke(cr);
    // The loupe over the lower left, tilted towards the mark.
    cairo_save(cr);
    cairo_translate(cr, 170, 360);
    cairo_rotate(cr, -0.12);
    sticker(cr, ctx, "magnifying-glass-tilted-left", -125, -125, 250, 250);
    cairo_restore(cr);
}

JobResult renderIcon(const Context& ctx, int size) {
    Surface surface = makeSurface(size, size);
    Cairo c = makeCairo(surface);
    cairo_scale(c.get(), size / kDesign, size / kDesign);
    drawIcon(c.get(), ctx);
    cairo_surface_flush(surface.get());
    const auto path = ctx.outputRoot / iconFile(size);
    if (!writePng(surface.get(), path)) return {.ok = false, .message = "cannot write " + path.string()};
    return {};
}

std::vector<Job> makeIconJobs(const Context& ctx) {
    const std::string artSet = emojiSetKey(ctx);
    std::vector<Job> jobs;
    for (int size : kSizes)
        jobs.push_back({.name = iconFile(size),
                        .outputs = {iconFile(size)},
                        .key = std::string(kIconVersion) + " " + std::to_string(size) + " " + artSet,
                        .run = [size](const Context& c) { return renderIcon(c, size); }});
    return jobs;
}

const Registrar registrar("icons", &makeIconJobs);

} // namespace

} // namespace assetgen
