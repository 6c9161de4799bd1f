/*
 * Paints the parts of a backdrop with cairo, from sky and hills to floors and furniture. Colours
 * are packed 0xRRGGBB numbers, blended by mix and turned into cairo's 0-1 range when a source is
 * set. Painters build a path and then fill or stroke it, which empties it, so they expect no open
 * path on entry. Random shapes draw from the caller's Rng, so an added or moved draw changes what
 * is painted after it. The last three functions paint nothing: they return areas and a tint.
 */
#include "backdrop_paint.h"

#include "stickers.h"

#include <algorithm>
#include <cmath>

namespace assetgen::pictures::paint {

// Splits the low 24 bits into channels and ignores higher ones: 0xff8000 gives 1, 0.502 and 0.
Rgb hex(unsigned v) {
    return {((v >> 16) & 255) / 255.0, ((v >> 8) & 255) / 255.0, (v & 255) / 255.0};
}

// Blends each 8-bit channel on its own. t is clamped, so 0 or less gives a and 1 or more gives b.
// mix(0x000000, 0xff8000, 0.5) is 0x804000: 127.5 rounds up to 128, and 128 halves to 64.
unsigned mix(unsigned a, unsigned b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    unsigned out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        double ca = (a >> shift) & 255, cb = (b >> shift) & 255;
        out |= static_cast<unsigned>(std::lround(ca + (cb - ca) * t)) << shift;
    }
    return out;
}

// Shifts a colour towards the light first and the weather second, so haze lies over the darkness
// of night. Noon in clear weather returns c unchanged; white on a clear night becomes 0x868c9b,
// halfway to 0x0d1836.
unsigned Palette::operator()(unsigned c) const {
    switch (light) {
    case Light::Morning:
        c = mix(c, 0xffe2c4, 0.12);
        break;
    case Light::Noon:
        break;
    case Light::Evening:
        // The warm tint comes first, then a tenth of the brightness is taken off the result.
        c = mix(mix(c, 0xc0603a, 0.24), 0x000000, 0.1);
        break;
    case Light::Night:
        c = mix(c, 0x0d1836, 0.5);
        break;
    }
    switch (weather) {
    case Weather::Cloudy:
        c = mix(c, 0x8a9098, 0.16);
        break;
    case Weather::Rain:
        c = mix(c, 0x6f7a86, 0.26);
        break;
    case Weather::Fog:
        c = mix(c, 0xdde3e8, 0.2);
        break;
    case Weather::Snow:
        c = mix(c, 0xc8d4e0, 0.12);
        break;
    case Weather::Clear:
        break;
    }
    return c;
}

void setColour(cairo_t* cr, unsigned v, double alpha) {
    Rgb c = hex(v);
    cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}

namespace {

// Takes over the pattern: adds the stops, fills the current path and destroys p. Callers set the
// path first, pass a new pattern and do not use it afterwards.
void gradientFill(cairo_t* cr, cairo_pattern_t* p, Stops stops) {
    for (auto [at, v] : stops) {
        Rgb c = hex(v);
        cairo_pattern_add_color_stop_rgb(p, at, c.r, c.g, c.b);
    }
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

void disc(cairo_t* cr, double x, double y, double r) {
    // Without a new sub-path cairo_arc would draw a line from the current point to the disc. This
    // way several discs can gather in one path and be filled together.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x, y, r, 0, kTau);
}

// Both stops have the same colour and only the opacity falls, from alpha at the centre to nothing
// at r, so the rim does not show.
void glow(cairo_t* cr, double x, double y, double r, unsigned colour, double alpha) {
    Rgb g = hex(colour);
    cairo_pattern_t* p = cairo_pattern_create_radial(x, y, 0, x, y, r);
    cairo_pattern_add_color_stop_rgba(p, 0, g.r, g.g, g.b, alpha);
    cairo_pattern_add_color_stop_rgba(p, 1, g.r, g.g, g.b, 0);
    cairo_set_source(cr, p);
    disc(cr, x, y, r);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

} // namespace

// The gradient is tied to the rectangle: stop 0 is its top and stop 1 its bottom, wherever it
// lies.
void fillRect(cairo_t* cr, double x, double y, double w, double h, Stops stops) {
    cairo_rectangle(cr, x, y, w, h);
    gradientFill(cr, cairo_pattern_create_linear(0, y, 0, y + h), stops);
}

// As fillRect, with stop 0 at the left side and stop 1 at the right.
void fillRectAcross(cairo_t* cr, double x, double y, double w, double h, Stops stops) {
    cairo_rectangle(cr, x, y, w, h);
    gradientFill(cr, cairo_pattern_create_linear(x, 0, x + w, 0), stops);
}

// Offsets and radii are fractions of s, measured from (x, y). With s = 100 the puffs reach from 84
// left of x to 102 right of it.
void cloud(cairo_t* cr, double x, double y, double s, unsigned colour, double alpha) {
    setColour(cr, colour, alpha);
    const double parts[][3] = {{0, 0, 0.5},        {0.48, 0.12, 0.36},   {-0.5, 0.14, 0.34},
                               {0.16, -0.24, 0.4}, {-0.22, -0.16, 0.32}, {0.8, 0.22, 0.22}};
    // One fill for all six discs, so a translucent cloud shows no denser patches where they
    // overlap.
    for (auto& p : parts)
        disc(cr, x + p[0] * s, y + p[1] * s, p[2] * s);
    cairo_fill(cr);
    // A flat, slightly darker base.
    setColour(cr, mix(colour, 0x8090a0, 0.25), alpha * 0.35);
    // Squashes the disc to 22% of its height. The matrix can be restored before the fill, because
    // cairo stores path points already transformed.
    cairo_save(cr);
    cairo_translate(cr, x + 0.1 * s, y + 0.34 * s);
    cairo_scale(cr, 1, 0.22);
    disc(cr, 0, 0, 0.75 * s);
    cairo_restore(cr);
    cairo_fill(cr);
}

// Paints from back to front between 0 and bottom: gradient, then stars and moon or the sun, then
// clouds over them. A negative sunX asks for a random place and costs one extra draw, which shifts
// the later draws from rng.
void sky(cairo_t* cr, Rng& rng, const Palette& pal, double bottom, double sunX) {
    if (sunX < 0) sunX = rng.uniform(0.12, 0.88) * W;
    auto band = [&](Stops stops) { fillRect(cr, 0, 0, W, bottom, stops); };
    int clouds = 0;
    unsigned cloudColour = 0xffffff;
    double cloudAlpha = 0.92;
    // Weather picks the gradient, and the light has a say in it only when the sky is clear. Other
    // weather at night is darkened further down.
    switch (pal.weather) {
    case Weather::Cloudy:
        band({{0, 0x8fa3b8}, {1, 0xd7dde3}});
        clouds = 8, cloudColour = 0xf1f3f5;
        break;
    case Weather::Rain:
        band({{0, 0x5f6b79}, {1, 0xa9b3bd}});
        clouds = 9, cloudColour = 0x8c96a2;
        break;
    case Weather::Snow:
        band({{0, 0xa9b9ca}, {1, 0xe6ecf2}});
        clouds = 6, cloudColour = 0xeef2f6;
        break;
    case Weather::Fog:
        band({{0, 0xb9c6d1}, {1, 0xeef1f3}});
        clouds = 2, cloudColour = 0xffffff, cloudAlpha = 0.5;
        break;
    case Weather::Clear:
        switch (pal.light) {
        case Light::Morning:
            band({{0, 0x86bfea}, {0.65, 0xf3d8cc}, {1, 0xffe8c4}});
            clouds = 3, cloudColour = 0xfff4ec;
            break;
        case Light::Noon:
            band({{0, 0x58aef0}, {1, 0xd4efff}});
            clouds = 3;
            break;
        case Light::Evening:
            band({{0, 0x34467f}, {0.55, 0xd46f6a}, {1, 0xffb659}});
            clouds = 3, cloudColour = 0xf6a88c, cloudAlpha = 0.8;
            break;
        case Light::Night:
            band({{0, 0x060b22}, {0.7, 0x1b2b58}, {1, 0x2e4275}});
            clouds = 1, cloudColour = 0x3a4a78, cloudAlpha = 0.6;
            break;
        }
        break;
    }
    if (pal.light == Light::Night) {
        // With weather the sky still darkens at night.
        if (pal.weather != Weather::Clear) {
            // This sheet darkens only the gradient already painted; the clouds come later, so
            // their colour is darkened separately.
            cairo_rectangle(cr, 0, 0, W, bottom);
            setColour(cr, 0x0a1230, 0.72);
            cairo_fill(cr);
            cloudColour = mix(cloudColour, 0x1a2446, 0.75);
        }
        // Stars appear on any night, whatever the weather. Each has its own tint and opacity and
        // so needs its own fill; they keep to the upper 92% of the sky.
        for (int i = 0; i < 220; ++i) {
            double x = rng.uniform(0, W), y = rng.uniform(0, bottom * 0.92), r = rng.uniform(0.7, 2.4);
            cairo_set_source_rgba(cr, 1, 1, rng.uniform(0.8, 1), rng.uniform(0.35, 0.95));
            disc(cr, x, y, r);
            cairo_fill(cr);
        }
        // The moon needs a clear night: a glow, the disc, then two darker spots in one fill.
        if (pal.weather == Weather::Clear) {
            glow(cr, sunX, bottom * 0.22, 120, 0xc8d8ff, 0.35);
            setColour(cr, 0xfff4d6);
            disc(cr, sunX, bottom * 0.22, 34);
            cairo_fill(cr);
            setColour(cr, 0xe6dcc0, 0.7);
            disc(cr, sunX - 10, bottom * 0.22 - 6, 7);
            disc(cr, sunX + 9, bottom * 0.22 + 8, 5);
            cairo_fill(cr);
        }
    } else if (pal.weather == Weather::Clear) {
        // At noon the sun stands at 20% of the sky's height from the top; in the morning and
        // evening it is low, at 78%, and larger.
        double y = pal.light == Light::Noon ? bottom * 0.2 : bottom * 0.78;
        double r = pal.light == Light::Noon ? 42 : 56;
        unsigned core = pal.light == Light::Evening   ? 0xffd060
                        : pal.light == Light::Morning ? 0xfff0b0
                                                      : 0xfff07a;
        // The halo goes under the disc and reaches four radii: 168 at noon, 224 otherwise.
        glow(cr, sunX, y, r * 4, core, 0.45);
        setColour(cr, core);
        disc(cr, sunX, y, r);
        cairo_fill(cr);
    }
    for (int i = 0; i < clouds; ++i) {
        // More than five clouds means an overcast sky, so they grow by 30%, to 110 at most instead
        // of 85.
        double s = rng.uniform(40, 85) * (clouds > 5 ? 1.3 : 1);
        // The max keeps the range for y the right way round under a low sky: with s = 80 and
        // bottom = 60 it is 48 to 56, where 0.55 of bottom alone would give 33.
        cloud(cr, rng.uniform(-40, W + 40), rng.uniform(s * 0.6, std::max(s * 0.7, bottom * 0.55)), s,
              cloudColour, cloudAlpha);
    }
}

// Fills the hills below a crest made of two sine waves. Their weights, 0.65 and 0.35, add up to 1,
// so the crest stays within amplitude of baseY. A larger waves value puts more hills into the
// width.
void ridge(cairo_t* cr, Rng& rng, double baseY, double amplitude, unsigned top, unsigned bottom,
           double bottomY, double waves) {
    double f1 = rng.uniform(1.0, 2.2) * waves, f2 = rng.uniform(2.5, 4.5) * waves;
    double p1 = rng.uniform(0, kTau), p2 = rng.uniform(0, kTau);
    cairo_move_to(cr, 0, bottomY);
    for (int x = 0; x <= kWidth; x += 8) {
        double t = x / W * kTau;
        double y = baseY - amplitude * (0.65 * std::sin(t * f1 / 2 + p1) + 0.35 * std::sin(t * f2 / 2 + p2));
        cairo_line_to(cr, x, y);
    }
    cairo_line_to(cr, W, bottomY);
    cairo_close_path(cr);
    // The gradient starts at the highest point the crest can reach, so lower crests begin a little
    // way into it.
    gradientFill(cr, cairo_pattern_create_linear(0, baseY - amplitude, 0, bottomY), {{0, top}, {1, bottom}});
}

void mountains(cairo_t* cr, Rng& rng, double baseY, double height, unsigned body, unsigned shade, bool capped,
               unsigned cap) {
    // top is the summit's y, so a smaller value is a higher peak; half is half the width of the
    // foot.
    struct Peak {
        double x, top, half;
    };
    std::vector<Peak> peaks;
    // The row starts left of 0 and runs past W, so slopes also cover the edges. Steps of 170 to
    // 300 against feet 260 to 460 wide let neighbours overlap, and later peaks cover earlier ones.
    for (double x = rng.uniform(-120, 0); x < W + 160; x += rng.uniform(170, 300))
        peaks.push_back({x, baseY - height * rng.uniform(0.55, 1.0), rng.uniform(130, 230)});
    for (const auto& p : peaks) {
        // The foot goes 2 units below baseY, so no gap shows where the ground begins.
        cairo_move_to(cr, p.x - p.half, baseY + 2);
        cairo_line_to(cr, p.x - p.half * 0.35, p.top + (baseY - p.top) * 0.3);
        cairo_line_to(cr, p.x, p.top);
        cairo_line_to(cr, p.x + p.half * 0.4, p.top + (baseY - p.top) * 0.35);
        cairo_line_to(cr, p.x + p.half, baseY + 2);
        cairo_close_path(cr);
        setColour(cr, body);
        cairo_fill(cr);
        // The far side in shade.
        cairo_move_to(cr, p.x, p.top);
        // The shoulder and the foot repeat points of the outline above; change them together, or
        // the shade leaves the mountain's edge.
        cairo_line_to(cr, p.x + p.half * 0.4, p.top + (baseY - p.top) * 0.35);
        cairo_line_to(cr, p.x + p.half, baseY + 2);
        cairo_line_to(cr, p.x + p.half * 0.1, baseY + 2);
        cairo_close_path(cr);
        setColour(cr, shade);
        cairo_fill(cr);
        if (capped) {
            // The lower points lie at uneven depths, at most 27% of the way down, for a ragged
            // snow line. They stay inside the slopes: at 24% down the right slope is 0.27 of half
            // out and the cap 0.24.
            double h = (baseY - p.top) * 0.3;
            cairo_move_to(cr, p.x, p.top);
            cairo_line_to(cr, p.x + p.half * 0.24, p.top + h * 0.8);
            cairo_line_to(cr, p.x + p.half * 0.08, p.top + h * 0.62);
            cairo_line_to(cr, p.x - p.half * 0.06, p.top + h * 0.9);
            cairo_line_to(cr, p.x - p.half * 0.2, p.top + h * 0.7);
            cairo_close_path(cr);
            setColour(cr, cap);
            cairo_fill(cr);
        }
    }
}

// Plants trees from left to right, from just outside 0 to past W. Each kind moves x on by a random
// share of its own size, so spacing follows the tree. A new kind must advance x as well, and
// height must be above zero, or the loop does not end.
void treeLine(cairo_t* cr, Rng& rng, double baseY, double height, Trees kind, unsigned colour,
              unsigned trunk) {
    unsigned light = mix(colour, 0xffffff, 0.16), dark = mix(colour, 0x000000, 0.18);
    for (double x = rng.uniform(-40, 0); x < W + 40;) {
        double h = height * rng.uniform(0.65, 1.1);
        switch (kind) {
        case Trees::Round: {
            double r = h * 0.36;
            setColour(cr, trunk);
            cairo_rectangle(cr, x - r * 0.09, baseY - h * 0.35, r * 0.18, h * 0.35);
            cairo_fill(cr);
            setColour(cr, dark);
            // The crown is built from back to front: three dark discs, a main one moved up and
            // left, then a small highlight, as if lit from the upper left. Its top lies h above
            // baseY.
            disc(cr, x, baseY - h + r, r);
            disc(cr, x - r * 0.55, baseY - h + r * 1.4, r * 0.7);
            disc(cr, x + r * 0.55, baseY - h + r * 1.35, r * 0.72);
            cairo_fill(cr);
            setColour(cr, colour);
            disc(cr, x - r * 0.12, baseY - h + r * 0.92, r * 0.82);
            cairo_fill(cr);
            setColour(cr, light, 0.6);
            disc(cr, x - r * 0.3, baseY - h + r * 0.7, r * 0.38);
            cairo_fill(cr);
            x += r * rng.uniform(1.1, 1.7);
            break;
        }
        case Trees::Firs: {
            double w = h * 0.34;
            setColour(cr, trunk);
            cairo_rectangle(cr, x - w * 0.08, baseY - h * 0.12, w * 0.16, h * 0.12);
            cairo_fill(cr);
            // Three overlapping triangles in one path, with half widths w, 0.78 w and 0.56 w. The
            // highest tip is 1.04 h above baseY.
            for (int tier = 0; tier < 3; ++tier) {
                double ty = baseY - h * 0.1 - tier * h * 0.26, tw = w * (1 - tier * 0.22);
                cairo_move_to(cr, x - tw, ty);
                cairo_line_to(cr, x, ty - h * 0.42);
                cairo_line_to(cr, x + tw, ty);
                cairo_close_path(cr);
            }
            setColour(cr, colour);
            cairo_fill(cr);
            // One plain triangle over the right half puts that side of all three tiers in shade.
            cairo_move_to(cr, x, baseY - h * 0.94);
            cairo_line_to(cr, x + w, baseY - h * 0.1);
            cairo_line_to(cr, x, baseY - h * 0.1);
            cairo_close_path(cr);
            setColour(cr, dark, 0.45);
            cairo_fill(cr);
            x += w * rng.uniform(0.9, 1.5);
            break;
        }
        case Trees::Palms: {
            double lean = rng.uniform(-0.25, 0.25) * h;
            setColour(cr, trunk);
            cairo_set_line_width(cr, h * 0.05);
            cairo_move_to(cr, x, baseY);
            // The trunk leaves the ground upright and bends towards the lean higher up, by at most
            // a quarter of its height to either side.
            cairo_curve_to(cr, x, baseY - h * 0.5, x + lean * 0.5, baseY - h * 0.8, x + lean, baseY - h);
            cairo_stroke(cr);
            setColour(cr, colour);
            cairo_set_line_width(cr, h * 0.07);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            for (int f = 0; f < 6; ++f) {
                // Six fronds from -180 to 0 degrees in steps of 36, each off by up to about 9. As
                // y grows downwards, they fan out over the top.
                double a = -kTau / 2 + f * kTau / 10 + rng.uniform(-0.15, 0.15);
                double fx = x + lean + std::cos(a) * h * 0.42,
                       fy = baseY - h + std::sin(a) * h * 0.2 + h * 0.12;
                cairo_move_to(cr, x + lean, baseY - h);
                cairo_curve_to(cr, x + lean + std::cos(a) * h * 0.25, baseY - h - h * 0.12, fx, fy - h * 0.08,
                               fx, fy);
                cairo_stroke(cr);
            }
            // Line caps outlast the stroke, so the default is put back for whatever is painted
            // next.
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
            x += h * rng.uniform(0.5, 1.1);
            break;
        }
        }
    }
}

void tufts(cairo_t* cr, Rng& rng, int count, double y0, double y1, unsigned colour, double alpha,
           double nearSize) {
    setColour(cr, colour, alpha);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int i = 0; i < count; ++i) {
        double u = rng.uniform();
        double y = y0 + (y1 - y0) * u * u; // more of them far away, where they are smaller
        // Size grows from 30% of nearSize at y0 to all of it at y1. The max avoids a division by
        // zero when both are equal.
        double s = nearSize * (0.3 + 0.7 * (y - y0) / std::max(1.0, y1 - y0));
        double x = rng.uniform(0, W);
        cairo_set_line_width(cr, std::max(1.0, s * 0.22));
        // Three blades spread from a narrow foot; the outer two reach three quarters of the middle
        // one's height.
        for (int b = -1; b <= 1; ++b) {
            cairo_move_to(cr, x + b * s * 0.25, y);
            cairo_line_to(cr, x + b * s * 0.6, y - s * (b == 0 ? 1.0 : 0.75));
        }
        cairo_stroke(cr);
    }
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
}

void dots(cairo_t* cr, Rng& rng, int count, double y0, double y1, unsigned colour, double alpha,
          double nearSize) {
    setColour(cr, colour, alpha);
    for (int i = 0; i < count; ++i) {
        double u = rng.uniform();
        // Squaring u crowds the dots towards y0, as in tufts: u = 0.5 lands a quarter of the way
        // to y1.
        double y = y0 + (y1 - y0) * u * u;
        double s = nearSize * (0.3 + 0.7 * (y - y0) / std::max(1.0, y1 - y0));
        cairo_save(cr);
        cairo_translate(cr, rng.uniform(0, W), y);
        // Flattens the dot to 45% of its height, so it seems to lie on the ground.
        cairo_scale(cr, 1, 0.45);
        disc(cr, 0, 0, s);
        cairo_restore(cr);
        cairo_fill(cr);
    }
}

// Traces the left edge up to the horizon, crosses the far end, 6 units wide, and follows the right
// edge down. The fill runs from the edge colour far away to the path's own colour up close.
void path(cairo_t* cr, Rng& rng, double horizonY, double farX, double nearX, double nearWidth,
          unsigned colour, unsigned edge) {
    // Near control points move by bend and far ones by 30% of it the other way, for a gentle S.
    // Both edges use the same value and so curve together.
    double bend = rng.uniform(-0.35, 0.35) * W;
    auto edgeAt = [&](double side) {
        cairo_curve_to(cr, nearX + side * nearWidth * 0.35 + bend, H - (H - horizonY) * 0.45,
                       farX + side * nearWidth * 0.08 - bend * 0.3, horizonY + (H - horizonY) * 0.2,
                       farX + side * 3, horizonY);
    };
    cairo_move_to(cr, nearX - nearWidth / 2, H);
    edgeAt(-1);
    cairo_line_to(cr, farX + 3, horizonY);
    // The right edge is the curve of edgeAt(1) run backwards, with its control points swapped. A
    // change to the curve has to be made in both places.
    cairo_curve_to(cr, farX + nearWidth * 0.08 - bend * 0.3, horizonY + (H - horizonY) * 0.2,
                   nearX + nearWidth * 0.35 + bend, H - (H - horizonY) * 0.45, nearX + nearWidth / 2, H);
    cairo_close_path(cr);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, horizonY, 0, H);
    Rgb c = hex(colour), e = hex(edge);
    cairo_pattern_add_color_stop_rgb(p, 0, e.r, e.g, e.b);
    cairo_pattern_add_color_stop_rgb(p, 1, c.r, c.g, c.b);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    setColour(cr, edge, 0.6);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
}

void water(cairo_t* cr, Rng& rng, double y0, double y1, unsigned far, unsigned near, int glints) {
    fillRect(cr, 0, y0, W, y1 - y0, {{0, far}, {1, near}});
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int i = 0; i < glints; ++i) {
        double u = rng.uniform();
        double y = y0 + (y1 - y0) * u * u, t = (y - y0) / std::max(1.0, y1 - y0);
        // Glints grow with nearness: 12 wide, 1 thick and 0.18 opaque at y0, against 62, 3.5 and
        // 0.43 at y1.
        double w = 12 + 50 * t, x = rng.uniform(-20, W);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.18 + 0.25 * t);
        cairo_set_line_width(cr, 1 + 2.5 * t);
        cairo_move_to(cr, x, y);
        cairo_curve_to(cr, x + w * 0.3, y - 2 - 3 * t, x + w * 0.7, y - 2 - 3 * t, x + w, y);
        cairo_stroke(cr);
    }
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
}

// Gathers the uprights in one path and fills it, then lays two rails across. spacing must be above
// zero, or the loop does not end.
void fence(cairo_t* cr, double y, double height, double spacing, unsigned colour, bool picket) {
    unsigned shade = mix(colour, 0x000000, 0.25);
    for (double x = 6; x < W; x += spacing) {
        double w = spacing * (picket ? 0.55 : 0.22);
        if (picket) {
            cairo_move_to(cr, x, y);
            cairo_line_to(cr, x, y - height);
            // The point rises 0.6 of the picket's width above height.
            cairo_line_to(cr, x + w / 2, y - height - w * 0.6);
            cairo_line_to(cr, x + w, y - height);
            cairo_line_to(cr, x + w, y);
            cairo_close_path(cr);
        } else {
            cairo_rectangle(cr, x, y - height, w, height);
        }
    }
    setColour(cr, colour);
    cairo_fill(cr);
    setColour(cr, colour);
    cairo_rectangle(cr, 0, y - height * 0.78, W, height * 0.12);
    cairo_rectangle(cr, 0, y - height * 0.38, W, height * 0.12);
    cairo_fill(cr);
    setColour(cr, shade, 0.5);
    // Each shade line starts where its rail ends: the upper rail runs from 0.78 to 0.66 of height.
    cairo_rectangle(cr, 0, y - height * 0.66, W, height * 0.03);
    cairo_rectangle(cr, 0, y - height * 0.26, W, height * 0.03);
    cairo_fill(cr);
}

void rain(cairo_t* cr, Rng& rng, double bottom) {
    cairo_set_source_rgba(cr, 0.85, 0.9, 1, 0.35);
    cairo_set_line_width(cr, 1.6);
    for (int i = 0; i < 260; ++i) {
        // y stops 20 above bottom and a streak is at most 22 long, so rain passes bottom by 2 at
        // most.
        double x = rng.uniform(-40, W), y = rng.uniform(0, bottom - 20), l = rng.uniform(10, 22);
        cairo_move_to(cr, x, y);
        cairo_line_to(cr, x - l * 0.3, y + l);
    }
    // One stroke for all the streaks, so they do not turn brighter where they cross.
    cairo_stroke(cr);
}

void snowfall(cairo_t* cr, Rng& rng, double bottom, int count) {
    cairo_set_source_rgba(cr, 1, 1, 1, 0.85);
    for (int i = 0; i < count; ++i) {
        disc(cr, rng.uniform(0, W), rng.uniform(0, bottom), rng.uniform(1.5, 4));
        cairo_fill(cr);
    }
}

// y is the middle of the band: opacity peaks there and falls to nothing at both edges, so the fog
// shows no border.
void fog(cairo_t* cr, double y, double height, unsigned colour, double alpha) {
    Rgb c = hex(colour);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y - height / 2, 0, y + height / 2);
    cairo_pattern_add_color_stop_rgba(p, 0, c.r, c.g, c.b, 0);
    cairo_pattern_add_color_stop_rgba(p, 0.5, c.r, c.g, c.b, alpha);
    cairo_pattern_add_color_stop_rgba(p, 1, c.r, c.g, c.b, 0);
    cairo_rectangle(cr, 0, y - height / 2, W, height);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

void wall(cairo_t* cr, double y0, double y1, unsigned base, unsigned pattern, Wallpaper kind) {
    setColour(cr, base);
    cairo_rectangle(cr, 0, y0, W, y1 - y0);
    cairo_fill(cr);
    // Some patterns run over the wall's edges; the clip trims them, and the restore at the end
    // lifts it.
    cairo_save(cr);
    cairo_rectangle(cr, 0, y0, W, y1 - y0);
    cairo_clip(cr);
    setColour(cr, pattern);
    switch (kind) {
    case Wallpaper::Plain:
        break;
    case Wallpaper::Stripes:
        for (double x = 0; x < W; x += 72)
            cairo_rectangle(cr, x, y0, 30, y1 - y0);
        cairo_fill(cr);
        break;
    case Wallpaper::Dots:
        // Every second row starts 26 further right, half the 52 between dots, which staggers them.
        for (double y = y0 + 20; y < y1; y += 46)
            for (double x = (static_cast<int>((y - y0) / 46) % 2) * 26 + 10; x < W; x += 52)
                disc(cr, x, y, 6);
        cairo_fill(cr);
        break;
    case Wallpaper::Diamonds:
        // Goes one step beyond the wall, so diamonds cut by the right and lower edges appear too.
        for (double y = y0; y < y1 + 60; y += 60)
            for (double x = 0; x < W + 60; x += 60) {
                cairo_move_to(cr, x, y - 16);
                cairo_line_to(cr, x + 12, y);
                cairo_line_to(cr, x, y + 16);
                cairo_line_to(cr, x - 12, y);
                cairo_close_path(cr);
            }
        cairo_fill(cr);
        break;
    case Wallpaper::Tiles:
        // Here pattern colours the joints, and the base already painted shows through as the
        // tiles.
        cairo_set_line_width(cr, 2.5);
        for (double y = y0; y < y1; y += 56) {
            cairo_move_to(cr, 0, y);
            cairo_line_to(cr, W, y);
        }
        for (double x = 0; x < W; x += 56) {
            cairo_move_to(cr, x, y0);
            cairo_line_to(cr, x, y1);
        }
        cairo_stroke(cr);
        break;
    case Wallpaper::Planks:
        cairo_set_line_width(cr, 3);
        for (double x = 0; x < W; x += 88) {
            cairo_move_to(cr, x, y0);
            cairo_line_to(cr, x, y1);
        }
        cairo_stroke(cr);
        break;
    }
    cairo_restore(cr);
}

namespace {

// Screen rows of equally spaced lines on a floor from y0 (far) to the bottom edge.
std::vector<double> floorRows(double y0, int count) {
    std::vector<double> rows;
    // woodFloor and tileFloor repeat this formula; all three must agree, or boards and tiles no
    // longer fit the rows.
    double yh = y0 - (H - y0) * 0.55; // the floor's vanishing line, above the wall's foot
    for (int i = 0; i <= count; ++i) {
        // Distance below the vanishing line shrinks as 1/z while z grows evenly. For a floor 100
        // deep, H - yh is 155 and the rows lie 155, 119, 97, 82, 70, 62 and 55.4 below the line;
        // the next, at 50, is above y0 and ends the loop. The nearest row comes first.
        double z = 1 + i * 0.3;
        double y = yh + (H - yh) / z;
        if (y < y0) break;
        rows.push_back(y);
    }
    return rows;
}

} // namespace

void woodFloor(cairo_t* cr, double y0, unsigned light, unsigned dark, double vanishX) {
    fillRect(cr, 0, y0, W, H - y0, {{0, dark}, {1, light}});
    setColour(cr, mix(dark, 0x000000, 0.25), 0.35);
    cairo_set_line_width(cr, 2);
    double yh = y0 - (H - y0) * 0.55;
    // Joints are evenly spaced along the bottom edge. They start at -W and run to 2 W, because
    // lines from outside come into view as they close in on vanishX.
    for (double x = -W; x < 2 * W; x += 95) {
        // The share of the bottom spacing left at y0: 0.55 / 1.55, about 0.35, so joints 95 apart
        // at the bottom are about 34 apart at the wall.
        double t = (y0 - yh) / (H - yh);
        cairo_move_to(cr, vanishX + (x - vanishX) * t, y0);
        cairo_line_to(cr, x, H);
    }
    cairo_stroke(cr);
    auto rows = floorRows(y0, 24);
    setColour(cr, mix(dark, 0x000000, 0.2), 0.2);
    // Row 0 is the bottom edge itself, so the cross lines begin with row 1.
    for (size_t i = 1; i < rows.size(); ++i) {
        cairo_rectangle(cr, 0, rows[i], W, 1.5);
    }
    cairo_fill(cr);
}

void tileFloor(cairo_t* cr, double y0, unsigned a, unsigned b, double vanishX) {
    setColour(cr, a);
    cairo_rectangle(cr, 0, y0, W, H - y0);
    cairo_fill(cr);
    auto rows = floorRows(y0, 40);
    double yh = y0 - (H - y0) * 0.55;
    // Moves a position given for the bottom edge towards vanishX: the factor is 1 at H and would
    // be 0 at yh.
    auto xAt = [&](double x, double y) { return vanishX + (x - vanishX) * (y - yh) / (H - yh); };
    setColour(cr, b, 0.55);
    for (size_t i = 0; i + 1 < rows.size(); ++i) {
        double yNear = rows[i], yFar = rows[i + 1];
        for (int k = -40; k < 40; ++k) {
            // Keeps squares whose column and row add up to an even number, for a chequered floor.
            // A negative odd sum gives -1, which counts as true and is skipped too.
            if ((k + static_cast<int>(i)) % 2) continue;
            double xa = vanishX + k * 70.0, xb = xa + 70;
            cairo_move_to(cr, xAt(xa, yNear), yNear);
            cairo_line_to(cr, xAt(xb, yNear), yNear);
            cairo_line_to(cr, xAt(xb, yFar), yFar);
            cairo_line_to(cr, xAt(xa, yFar), yFar);
            cairo_close_path(cr);
        }
    }
    cairo_fill(cr);
    // A faint darkening towards the wall.
    cairo_rectangle(cr, 0, y0, W, (H - y0) * 0.35);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y0 + (H - y0) * 0.35);
    cairo_pattern_add_color_stop_rgba(p, 0, 0, 0, 0, 0.18);
    cairo_pattern_add_color_stop_rgba(p, 1, 0, 0, 0, 0);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

void window(cairo_t* cr, Rng& rng, const Palette& pal, double x, double y, double w, double h,
            unsigned frame) {
    setColour(cr, frame);
    // A larger rectangle painted first; the view covers its middle and leaves a border 12 wide.
    cairo_rectangle(cr, x - 12, y - 12, w + 24, h + 24);
    cairo_fill(cr);
    cairo_save(cr);
    cairo_rectangle(cr, x, y, w, h);
    cairo_clip(cr);
    cairo_translate(cr, x, y);
    // Maps the area W by H onto the pane, so sky, ridge, rain and snow work here unchanged. The
    // clip keeps them from painting over the frame.
    cairo_scale(cr, w / W, h / H);
    // The given sunX keeps the sun or moon away from the sides of the pane.
    sky(cr, rng, pal, H * 1.1, W * rng.uniform(0.3, 0.7));
    Palette far = pal;
    ridge(cr, rng, H * 0.85, 40, far(0x8fcf6a), far(0x5fa84a), H, 1);
    if (pal.weather == Weather::Rain) rain(cr, rng, H);
    if (pal.weather == Weather::Snow) snowfall(cr, rng, H, 120);
    // Back to the caller's units, so bars and sill keep their thickness whatever the window's
    // size.
    cairo_restore(cr);
    setColour(cr, frame);
    cairo_rectangle(cr, x + w / 2 - 5, y, 10, h);
    cairo_rectangle(cr, x, y + h / 2 - 5, w, 10);
    cairo_fill(cr);
    setColour(cr, mix(frame, 0x000000, 0.2));
    cairo_rectangle(cr, x - 20, y + h + 10, w + 40, 12);
    cairo_fill(cr);
}

void shelfBoard(cairo_t* cr, double x0, double x1, double y, unsigned wood) {
    // Shadow on the wall, the board's top seen from a little above, then its front edge.
    cairo_rectangle(cr, x0 + 4, y + 14, x1 - x0, 14);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y + 14, 0, y + 28);
    cairo_pattern_add_color_stop_rgba(p, 0, 0, 0, 0, 0.22);
    cairo_pattern_add_color_stop_rgba(p, 1, 0, 0, 0, 0);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    setColour(cr, mix(wood, 0xffffff, 0.18));
    cairo_rectangle(cr, x0, y - 6, x1 - x0, 6);
    cairo_fill(cr);
    setColour(cr, wood);
    cairo_rectangle(cr, x0, y, x1 - x0, 14);
    cairo_fill(cr);
    setColour(cr, mix(wood, 0x000000, 0.3));
    cairo_rectangle(cr, x0, y + 12, x1 - x0, 2);
    cairo_fill(cr);
}

// Paints the top as a trapezium that lightens towards the viewer, then its front edge. That edge
// hangs below yNear, so the table ends at yNear + edgeHeight.
void tableTop(cairo_t* cr, double yFar, double yNear, double x0Far, double x1Far, double x0Near,
              double x1Near, unsigned top, unsigned edge, double edgeHeight) {
    cairo_move_to(cr, x0Far, yFar);
    cairo_line_to(cr, x1Far, yFar);
    cairo_line_to(cr, x1Near, yNear);
    cairo_line_to(cr, x0Near, yNear);
    cairo_close_path(cr);
    gradientFill(cr, cairo_pattern_create_linear(0, yFar, 0, yNear),
                 {{0, mix(top, 0x000000, 0.1)}, {1, mix(top, 0xffffff, 0.08)}});
    setColour(cr, edge);
    cairo_rectangle(cr, x0Near, yNear, x1Near - x0Near, edgeHeight);
    cairo_fill(cr);
    setColour(cr, mix(edge, 0xffffff, 0.2));
    cairo_rectangle(cr, x0Near, yNear, x1Near - x0Near, 3);
    cairo_fill(cr);
}

void cloth(cairo_t* cr, double yFar, double yNear, double x0Far, double x1Far, double x0Near, double x1Near,
           unsigned base, unsigned checks) {
    auto at = [&](double u, double v) { // u across, v from far (0) to near (1)
        // Finds both sides at depth v, then goes u of the way across. With sides at 100 and 300
        // far away and 0 and 400 up close, u = 0.25 and v = 0.5 give x = 125.
        double x0 = x0Far + (x0Near - x0Far) * v, x1 = x1Far + (x1Near - x1Far) * v;
        return std::make_pair(x0 + (x1 - x0) * u, yFar + (yNear - yFar) * v);
    };
    auto quad = [&](double u0, double v0, double u1, double v1) {
        auto a = at(u0, v0), b = at(u1, v0), c = at(u1, v1), d = at(u0, v1);
        cairo_move_to(cr, a.first, a.second);
        cairo_line_to(cr, b.first, b.second);
        cairo_line_to(cr, c.first, c.second);
        cairo_line_to(cr, d.first, d.second);
        cairo_close_path(cr);
    };
    quad(0, 0, 1, 1);
    setColour(cr, base);
    cairo_fill(cr);
    const int n = 12;
    // Six strips run from far to near and four across, in one path with one fill. All quads turn
    // the same way, so under cairo's default fill rule crossings are filled once, neither left out
    // nor darker.
    for (int i = 0; i < n; i += 2)
        quad(i / double(n), 0, (i + 1) / double(n), 1);
    for (int j = 0; j < 8; j += 2)
        quad(0, j / 8.0, 1, (j + 1) / 8.0);
    setColour(cr, checks, 0.35);
    cairo_fill(cr);
}

void rug(cairo_t* cr, double cx, double cy, double rx, double ry, std::initializer_list<unsigned> rings) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    // Turns the circles below into ellipses rx wide and ry high; rx must not be zero.
    cairo_scale(cr, 1, ry / rx);
    double r = rx;
    // The first colour is the outermost ring, as each later, smaller disc covers the middle of the
    // one before.
    for (unsigned c : rings) {
        setColour(cr, c);
        disc(cr, 0, 0, r);
        cairo_fill(cr);
        // Dividing by half a ring more than there are leaves the last one a proper size: three
        // rings with rx = 70 get radii 70, 50 and 30.
        r -= rx / (static_cast<double>(rings.size()) + 0.5);
    }
    cairo_restore(cr);
}

// Gives callers access to glow, which is local to this file.
void lampGlow(cairo_t* cr, double x, double y, double r, unsigned colour, double alpha) {
    glow(cr, x, y, r, colour, alpha);
}

// The far scale is a fraction of the near one: nearScale 1.2 with farFraction 0.5 gives 0.6 at
// yFar. The sides are straight, 24 in from 0 and W.
Area groundArea(unsigned place, double yFar, double yNear, double nearScale, double farFraction,
                double weight, Cluster cluster) {
    Area s;
    s.place = place;
    s.yFar = yFar, s.yNear = yNear;
    s.scaleNear = nearScale;
    s.scaleFar = nearScale * farFraction;
    s.x0Far = s.x0Near = 24, s.x1Far = s.x1Near = W - 24;
    s.weight = weight;
    s.cluster = cluster;
    return s;
}

Tint tintFor(const Variant& v) {
    // Noon changes nothing, so in other than foggy or rainy weather it returns the default tint.
    Tint t;
    switch (v.light) {
    case Light::Morning:
        t = {0xffd9a8, 0.07};
        break;
    case Light::Noon:
        break;
    case Light::Evening:
        t = {0xc8603a, 0.16};
        break;
    case Light::Night:
        t = {0x101c48, 0.24};
        break;
    }
    // Fog and rain replace the tint of the light instead of adding to it, except at night, which
    // keeps its own. Cloudy and snowy weather leave the light's tint alone.
    if (v.weather == Weather::Fog && v.light != Light::Night) t = {0xdde3e8, 0.12};
    if (v.weather == Weather::Rain && v.light != Light::Night) t = {0x404a58, 0.1};
    return t;
}

// Unlike groundArea it takes both scales directly, and it clears standing, because things in the
// sky rest on nothing.
Area skyArea(double y0, double y1, double farScale, double nearScale, double weight) {
    Area s;
    s.place = Sky;
    s.yFar = y0, s.yNear = y1;
    s.scaleFar = farScale, s.scaleNear = nearScale;
    s.x0Far = s.x0Near = 40, s.x1Far = s.x1Near = W - 40;
    s.standing = false;
    s.weight = weight;
    s.cluster = Cluster::Scatter;
    return s;
}

} // namespace assetgen::pictures::paint
