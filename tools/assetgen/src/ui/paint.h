// paint.h — the shared look of the interface art: palette, rounded shapes, glossy fills, soft
// shadows, outlined title lettering and clip art placed in a box. All sizes are in points; the
// caller has already scaled the cairo context for 1x or @2x.
#pragma once

#include "job.h"

#include <cairo.h>

#include <string>
#include <string_view>

namespace assetgen::ui {

struct Rgb {
    double r, g, b;
};
constexpr Rgb hex(unsigned v) {
    return {((v >> 16) & 255) / 255.0, ((v >> 8) & 255) / 255.0, (v & 255) / 255.0};
}

// The palette every piece shares.
namespace colors {
constexpr Rgb greenTop = hex(0x9BE05A), greenBottom = hex(0x4FA323), greenEdge = hex(0x2E6B12);
constexpr Rgb yellowTop = hex(0xFFE26A), yellowBottom = hex(0xF6A91E), yellowEdge = hex(0xB06E0C);
constexpr Rgb redTop = hex(0xFF8A7A), redBottom = hex(0xE0363F), redEdge = hex(0x8E1622);
constexpr Rgb blueTop = hex(0x6FC8FF), blueBottom = hex(0x2D83D8), blueEdge = hex(0x1A4F8C);
constexpr Rgb creamTop = hex(0xFFF8E6), creamBottom = hex(0xFBE6BD), brown = hex(0x9D682F);
constexpr Rgb darkBrown = hex(0x6B4420), goldTop = hex(0xFFE978), goldBottom = hex(0xF6A400),
              goldEdge = hex(0xB5600A);
constexpr Rgb white = hex(0xFFFFFF), ink = hex(0x2B2B40);
} // namespace colors

void setColor(cairo_t* cr, Rgb c, double alpha = 1.0);
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r);
void starPath(cairo_t* cr, double cx, double cy, double outer, double inner, int points = 5);
// Vertical gradient across (y0..y1) as the source.
void verticalGradient(cairo_t* cr, double y0, double y1, Rgb top, Rgb bottom, double alpha = 1.0);

// Paints a blurred dark copy of the current path (filled, or stroked with the current line
// width); the path is kept. `spread` is the blur radius and `dy` the drop, in points.
void dropShadow(cairo_t* cr, double spread, double dy, double alpha, bool stroke = false);

// A glossy pill or rounded box: shadow, edge, gradient body and a soft highlight band.
struct Glossy {
    double x, y, w, h, radius;
    Rgb top, bottom, edge;
    double edgeWidth = 3;
    double shadow = 0.35; // shadow alpha (0: none)
};
void glossyBox(cairo_t* cr, const Glossy& g);

// Outlined lettering in the title font (or `family`), centred on (cx, cy), shrunk to fit maxWidth.
struct Lettering {
    std::string text;
    double cx, cy, size, maxWidth;
    std::string family = "Carlito"; // a bold face of this fontconfig family
    Rgb fillTop = colors::white, fillBottom = colors::white;
    Rgb outline = colors::darkBrown;
    double outlineWidth = 0; // 0: size / 7
    double shadow = 0.35;
};
void lettering(cairo_t* cr, const Lettering& l);
// The share of its size at which the lettering fits its width (1 when it fits as it is).
double letteringFit(const Lettering& l);

// A fingerprint of the installed emoji set, for the keys of jobs that draw its clip art.
std::string emojiSetKey(const Context& ctx);

// Clip art of the emoji set drawn into a box (aspect kept). False when the icon is missing.
bool emoji(cairo_t* cr, const Context& ctx, std::string_view name, double x, double y, double w, double h);
// The same with a thin dark outline and a soft drop, the look of every icon.
bool sticker(cairo_t* cr, const Context& ctx, std::string_view name, double x, double y, double w, double h);

} // namespace assetgen::ui
