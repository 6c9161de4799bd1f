// The scene themes. Each background is painted in layers from far to near (sky, horizon, ground)
// with soft gradients, so the clip art on top stands out; colours are chosen per theme and varied
// a little per picture by the background's own random stream.
#include "themes.h"

#include "geometry.h"

#include <cmath>
#include <cstdio>
#include <initializer_list>

namespace assetgen::pictures {

namespace {

// Kept as doubles: layouts are written as fractions of them, and ridge() divides an int by W,
// which would truncate to 0 for nearly the whole width if W were an int.
constexpr double W = kWidth;
constexpr double H = kHeight;

// Channels run from 0 to 1, as cairo takes them.
struct Rgb {
    double r, g, b;
};

// Splits 0xRRGGBB into channels: 0xff8000 gives 1, about 0.502, and 0.
Rgb hex(unsigned v) {
    return {((v >> 16) & 255) / 255.0, ((v >> 8) & 255) / 255.0, (v & 255) / 255.0};
}

// Replaces the whole cairo source, including a gradient set earlier, and stays in force until the
// next source is set or a cairo_restore brings back an older one.
void setColour(cairo_t* cr, unsigned v, double alpha = 1) {
    Rgb c = hex(v);
    cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}

// A vertical gradient from top colour to bottom colour over [y0, y1].
cairo_pattern_t* vertical(double y0, double y1, std::initializer_list<std::pair<double, unsigned>> stops) {
    // The caller owns the returned pattern and must destroy it. Stop positions are shares of the
    // way from y0 to y1; outside that span cairo's default padding continues the end colours.
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
    for (auto [at, v] : stops) {
        Rgb c = hex(v);
        cairo_pattern_add_color_stop_rgb(p, at, c.r, c.g, c.b);
    }
    return p;
}

// Paints the full width from y0 to y1. The stops are relative to the band, not to the picture, so
// moving a band keeps its colours.
void fillBand(cairo_t* cr, double y0, double y1, std::initializer_list<std::pair<double, unsigned>> stops) {
    cairo_pattern_t* p = vertical(y0, y1, stops);
    cairo_rectangle(cr, 0, y0, W, y1 - y0);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    // cairo holds its own reference to the current source, so releasing ours right after use is
    // fine, and without it each band would leak a pattern.
    cairo_pattern_destroy(p);
}

// A rolling ridge: the sum of two sines above baseY, filled down to the bottom of the picture.
void ridge(cairo_t* cr, Rng& rng, double baseY, double amplitude, unsigned top, unsigned bottom,
           double bottomY = H) {
    // Four draws are taken from the stream, always in this order. Adding or reordering one shifts
    // everything painted later from the same stream.
    double f1 = rng.uniform(1.0, 2.2), f2 = rng.uniform(2.5, 4.5);
    double p1 = rng.uniform(0, 6.28), p2 = rng.uniform(0, 6.28);
    cairo_move_to(cr, 0, bottomY);
    for (int x = 0; x <= kWidth; x += 8) {
        // t runs from 0 to a full turn across the picture, and with the halving below the first
        // sine makes 0.5 to 1.1 waves and the second 1.25 to 2.25.
        double t = x / W * 6.2832;
        // The weights 0.65 and 0.35 add up to 1, so the line stays within `amplitude` of baseY on
        // both sides: base 300 with amplitude 20 stays between 280 and 320.
        double y = baseY - amplitude * (0.65 * std::sin(t * f1 / 2 + p1) + 0.35 * std::sin(t * f2 / 2 + p2));
        cairo_line_to(cr, x, y);
    }
    cairo_line_to(cr, W, bottomY);
    cairo_close_path(cr);
    // The gradient starts at the highest level a crest can reach, so no part of the ridge lies
    // above its first stop.
    cairo_pattern_t* p = vertical(baseY - amplitude, bottomY, {{0, top}, {1, bottom}});
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

void cloud(cairo_t* cr, double x, double y, double s, double alpha = 0.9) {
    cairo_set_source_rgba(cr, 1, 1, 1, alpha);
    // Each puff is an x offset, a y offset and a radius, as shares of s. With s = 100 the second
    // one sits 45 right and 10 down with radius 38.
    const double parts[][3] = {
        {0, 0, 0.5}, {0.45, 0.1, 0.38}, {-0.45, 0.12, 0.36}, {0.15, -0.25, 0.4}, {-0.2, -0.18, 0.32}};
    for (auto& p : parts) {
        // Without a new subpath cairo_arc would draw a line from the end of the previous circle to
        // the start of this one.
        cairo_new_sub_path(cr);
        cairo_arc(cr, x + p[0] * s, y + p[1] * s, p[2] * s, 0, 6.2832);
    }
    // All puffs go in one fill, so their overlaps are painted once; separate fills would show them
    // as more opaque patches.
    cairo_fill(cr);
}

void glowDisc(cairo_t* cr, double x, double y, double r, unsigned core, unsigned glow, double glowScale) {
    Rgb g = hex(glow);
    // The halo starts at 0.8 r, inside the disc, and fades to nothing at r * glowScale. The core
    // is painted over it afterwards, which leaves no gap between the two. With r = 48 and scale
    // 2.5 the halo ends at 120.
    cairo_pattern_t* p = cairo_pattern_create_radial(x, y, r * 0.8, x, y, r * glowScale);
    cairo_pattern_add_color_stop_rgba(p, 0, g.r, g.g, g.b, 0.55);
    cairo_pattern_add_color_stop_rgba(p, 1, g.r, g.g, g.b, 0);
    cairo_set_source(cr, p);
    cairo_arc(cr, x, y, r * glowScale, 0, 6.2832);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    setColour(cr, core);
    cairo_arc(cr, x, y, r, 0, 6.2832);
    cairo_fill(cr);
}

void stars(cairo_t* cr, Rng& rng, int count, double yMax) {
    for (int i = 0; i < count; ++i) {
        double x = rng.uniform(0, W), y = rng.uniform(0, yMax), r = rng.uniform(0.8, 2.6);
        // Blue may drop to 0.8 while red and green stay full, which gives some stars a slightly
        // yellow tint.
        cairo_set_source_rgba(cr, 1, 1, rng.uniform(0.8, 1), rng.uniform(0.45, 0.95));
        cairo_arc(cr, x, y, r, 0, 6.2832);
        cairo_fill(cr);
    }
}

// Small light blades or dots sprinkled over a band, so large grounds are not flat.
void speckles(cairo_t* cr, Rng& rng, int count, double y0, double y1, unsigned colour, double alpha,
              double size) {
    setColour(cr, colour, alpha);
    for (int i = 0; i < count; ++i) {
        double x = rng.uniform(0, W), y = rng.uniform(y0, y1);
        // Size grows from 0.6 of `size` at y0 to 1.4 at y1, so marks lower in the picture look
        // nearer: a size of 7 gives 4.2 to 9.8. y1 must differ from y0.
        double s = size * (0.6 + 0.8 * (y - y0) / (y1 - y0));
        cairo_save(cr);
        cairo_translate(cr, x, y);
        cairo_scale(cr, 1, 0.45);
        cairo_arc(cr, 0, 0, s, 0, 6.2832);
        // cairo does not keep the path in its saved state, so the flattened circle outlives the
        // restore and is filled just after it.
        cairo_restore(cr);
        cairo_fill(cr);
    }
}

// A daytime sky: gradient down to skyBottom, a glowing sun somewhere in [sunX0, sunX1] of the
// width (none when sunR is 0) and a few clouds no lower than cloudY.
struct Sky {
    // In picture units, like sunR and the cloud fields, whereas sunX0 and sunX1 are shares of the
    // width.
    double bottom;
    unsigned top, horizon;
    double sunX0 = 0, sunX1 = 0, sunR = 0;
    int clouds = 0;
    // cloudX0 and cloudY limit the cloud's centre, and its middle puff hangs half a size lower:
    // with these defaults down to 150 + 35 = 185. cloudY should stay above the fixed upper limit
    // of 40.
    double cloudX0 = 60, cloudY = 150, cloudMin = 40, cloudMax = 70, cloudAlpha = 0.9;
};

void paintSky(cairo_t* cr, Rng& rng, const Sky& sky) {
    fillBand(cr, 0, sky.bottom, {{0, sky.top}, {1, sky.horizon}});
    // The sun comes after the gradient and before the clouds, so a cloud may cover it. Without a
    // sun no random number is drawn for it.
    if (sky.sunR > 0)
        glowDisc(cr, W * rng.uniform(sky.sunX0, sky.sunX1), H * 0.13, sky.sunR, 0xffe066, 0xfff3b0, 2.5);
    for (int i = 0; i < sky.clouds; ++i)
        cloud(cr, rng.uniform(sky.cloudX0, W - 60), rng.uniform(40, sky.cloudY),
              rng.uniform(sky.cloudMin, sky.cloudMax), sky.cloudAlpha);
}

void paintMeadow(cairo_t* cr, Rng& rng) {
    // The sky band goes down to 0.6 H, well past the first ridge's base line at 0.46 H, so sky
    // fills the dips between the hills.
    paintSky(cr, rng,
             {.bottom = H * 0.6,
              .top = 0x7cc8f8,
              .horizon = 0xd8f1ff,
              .sunX0 = 0.72,
              .sunX1 = 0.9,
              .sunR = 48,
              .clouds = 3,
              .cloudY = 200,
              .cloudMin = 55,
              .cloudMax = 90});
    ridge(cr, rng, H * 0.46, 28, 0xa8dc7e, 0x8fcf68);
    // Painted after the far ridge and covering its lower part; the order of these two calls is
    // what makes this one look nearer.
    ridge(cr, rng, H * 0.58, 20, 0x7cc957, 0x58a83c);
    speckles(cr, rng, 220, H * 0.6, H, 0x9be07a, 0.5, 7);
}

void paintBeach(cairo_t* cr, Rng& rng) {
    paintSky(cr, rng,
             {.bottom = H * 0.44,
              .top = 0x6ec2f2,
              .horizon = 0xd2f0ff,
              .sunX0 = 0.1,
              .sunX1 = 0.3,
              .sunR = 46,
              .clouds = 2,
              .cloudX0 = 300,
              .cloudMin = 45});
    // Starts at 0.42 H, a little above the sky's end at 0.44 H, so the two bands overlap and leave
    // no seam at the horizon.
    fillBand(cr, H * 0.42, H * 0.66, {{0, 0x1a8fc9}, {1, 0x56c7e3}});
    cairo_set_source_rgba(cr, 1, 1, 1, 0.35);
    cairo_set_line_width(cr, 3);
    for (int i = 0; i < 26; ++i) {
        double x = rng.uniform(0, W), y = rng.uniform(H * 0.45, H * 0.62), w = rng.uniform(20, 60);
        cairo_move_to(cr, x, y);
        // Both control points are raised by 5, which lifts the middle of the wavelet by 3.75.
        cairo_curve_to(cr, x + w * 0.3, y - 5, x + w * 0.7, y - 5, x + w, y);
        cairo_stroke(cr);
    }
    // This white ridge is the surf. The sand ridge below starts 0.015 H lower and covers most of
    // it, leaving a white edge whose width varies because each ridge draws its own waves.
    ridge(cr, rng, H * 0.64, 10, 0xffffff, 0xf3e4b8, H);
    ridge(cr, rng, H * 0.655, 10, 0xf7e2a8, 0xecc676, H);
    speckles(cr, rng, 160, H * 0.68, H, 0xd9b260, 0.35, 4);
}

void paintCity(cairo_t* cr, Rng& rng) {
    paintSky(cr, rng,
             {.bottom = H * 0.6,
              .top = 0x8ecdf5,
              .horizon = 0xe4f4ff,
              .clouds = 2,
              .cloudY = 110,
              .cloudMax = 60});
    const unsigned walls[] = {0xf2b880, 0xc9d7e8, 0xe8a5a0, 0xb8d8b0, 0xf5d98c, 0xd4bce6, 0xa9c6d8};
    // Starts off the left edge and runs until x passes W, so the houses at both sides may be cut
    // by the picture's edge.
    double x = -20;
    while (x < W) {
        double w = rng.uniform(110, 200), top = rng.uniform(H * 0.12, H * 0.36);
        // The range has to match the seven entries of `walls`; change both together.
        setColour(cr, walls[rng.range(0, 6)]);
        cairo_rectangle(cr, x, top, w, H * 0.6 - top);
        cairo_fill(cr);
        setColour(cr, 0xffffff, 0.55);
        // Windows are 20 by 24, in columns 36 apart, with a margin kept at the right wall. A house
        // 110 wide gets columns at 16 and 52; one at 88 would fail the test, as 88 + 22 is not
        // below 100.
        for (double wy = top + 22; wy < H * 0.55; wy += 42)
            for (double wx = x + 16; wx + 22 < x + w - 10; wx += 36)
                cairo_rectangle(cr, wx, wy, 20, 24);
        cairo_fill(cr);
        // A gap of up to 14 units lets the sky show between houses.
        x += w + rng.uniform(0, 14);
    }
    fillBand(cr, H * 0.6, H * 0.72, {{0, 0xd5d5d5}, {1, 0xbdbdbd}});
    setColour(cr, 0x9a9a9a);
    cairo_rectangle(cr, 0, H * 0.72, W, 8);
    cairo_fill(cr);
    // Painted after the kerb strip, so the road covers whatever part of those 8 units reaches
    // below 0.725 H.
    fillBand(cr, H * 0.725, H, {{0, 0x5d6470}, {1, 0x474d57}});
    setColour(cr, 0xf4f4f4, 0.9);
    // Dashes 80 long every 150 units leave gaps of 70; they are gathered into one path and filled
    // together.
    for (double lx = 20; lx < W; lx += 150)
        cairo_rectangle(cr, lx, H * 0.865, 80, 9);
    cairo_fill(cr);
}

void paintKitchen(cairo_t* cr, Rng& rng) {
    unsigned wall = rng.chance(0.5) ? 0xfbeed0 : 0xe3f1e8;
    // Two equal stops make the gradient a flat colour.
    fillBand(cr, 0, H * 0.46, {{0, wall}, {1, wall}});
    setColour(cr, 0xffffff, 0.45);
    cairo_set_line_width(cr, 2);
    for (double ty = 40; ty < H * 0.46; ty += 60) {
        cairo_move_to(cr, 0, ty);
        cairo_line_to(cr, W, ty);
    }
    for (double tx = 30; tx < W; tx += 60) {
        cairo_move_to(cr, tx, 0);
        cairo_line_to(cr, tx, H * 0.46);
    }
    // One stroke for the whole tile grid: the lines are translucent, and stroking them one by one
    // would show brighter dots at the crossings.
    cairo_stroke(cr);
    // A window with a view of the sky.
    double wx = rng.uniform(W * 0.55, W * 0.75);
    setColour(cr, 0xffffff);
    // The white frame is 10 units larger than the pane on each side. The pane is painted on it,
    // then the bar, which is centred: 136 + 8 + 136 = 280.
    cairo_rectangle(cr, wx - 10, 30, 300, 190);
    cairo_fill(cr);
    // The gradient is built by hand here because fillBand() would paint across the full width.
    cairo_pattern_t* sky = vertical(40, 210, {{0, 0x8fd0ff}, {1, 0xdff3ff}});
    cairo_set_source(cr, sky);
    cairo_rectangle(cr, wx, 40, 280, 170);
    cairo_fill(cr);
    cairo_pattern_destroy(sky);
    setColour(cr, 0xffffff);
    cairo_rectangle(cr, wx + 136, 40, 8, 170);
    cairo_fill(cr);
    // Shelf.
    setColour(cr, 0xb07a4a);
    cairo_rectangle(cr, 40, H * 0.33, W * 0.45, 14);
    cairo_fill(cr);
    fillBand(cr, H * 0.46, H, {{0, 0xd9a066}, {1, 0xb67a44}});
    setColour(cr, 0x8a5a30, 0.35);
    cairo_set_line_width(cr, 3);
    for (double py = H * 0.46 + 70; py < H; py += 75) {
        cairo_move_to(cr, 0, py);
        cairo_line_to(cr, W, py);
    }
    cairo_stroke(cr);
    // A checked cloth in the middle of the table.
    cairo_save(cr);
    cairo_rectangle(cr, W * 0.22, H * 0.5, W * 0.56, H * 0.48);
    // Clipping also clears the rectangle from the path. From here to the restore everything, even
    // cairo_paint, touches the cloth only.
    cairo_clip(cr);
    setColour(cr, 0xffffff, 0.85);
    cairo_paint(cr);
    setColour(cr, rng.chance(0.5) ? 0xe85d5d : 0x5d8fe8, 0.35);
    for (double cx = W * 0.22; cx < W * 0.78; cx += 48)
        cairo_rectangle(cr, cx, H * 0.5, 24, H * 0.48);
    for (double cy = H * 0.5; cy < H; cy += 48)
        cairo_rectangle(cr, W * 0.22, cy, W * 0.56, 24);
    // Both sets of stripes are filled as one path. Under cairo's default winding rule the
    // crossings are painted once, so they have the same tint as the stripes rather than a darker
    // one.
    cairo_fill(cr);
    // Lifts the clip; without it anything drawn later on this context would be cut to the cloth.
    cairo_restore(cr);
}

void paintForest(cairo_t* cr, Rng& rng) {
    paintSky(cr, rng,
             {.bottom = H * 0.6,
              .top = 0xa6dcef,
              .horizon = 0xe6f6e8,
              .clouds = 2,
              .cloudY = 120,
              .cloudMax = 60,
              .cloudAlpha = 0.8});
    // Far tree line: rows of soft triangles.
    for (int row = 0; row < 2; ++row) {
        setColour(cr, row == 0 ? 0x7fb58a : 0x5e9a6b);
        double base = H * (0.44 + 0.06 * row);
        // Triangles are 60 wide and at most 56 apart, so neighbours overlap at the foot and the
        // tree line has no gaps.
        for (double x = -30; x < W + 30; x += rng.uniform(34, 56)) {
            double h = rng.uniform(70, 140);
            cairo_move_to(cr, x - 30, base);
            cairo_line_to(cr, x, base - h);
            cairo_line_to(cr, x + 30, base);
        }
        // Begins one unit above the trees' feet, so no thin line shows between the triangles and
        // the solid strip under them.
        cairo_rectangle(cr, 0, base - 1, W, H * 0.1);
        cairo_fill(cr);
    }
    ridge(cr, rng, H * 0.6, 12, 0x6ea84e, 0x4f8a3a);
    speckles(cr, rng, 120, H * 0.62, H, 0xa5763f, 0.35, 8);
    speckles(cr, rng, 160, H * 0.62, H, 0x8fd06a, 0.45, 6);
}

void paintFarm(cairo_t* cr, Rng& rng) {
    paintSky(cr, rng,
             {.bottom = H * 0.55,
              .top = 0x86cff7,
              .horizon = 0xe2f4ff,
              .sunX0 = 0.1,
              .sunX1 = 0.9,
              .sunR = 42,
              .clouds = 3,
              .cloudY = 160,
              .cloudMin = 45,
              .cloudMax = 75});
    ridge(cr, rng, H * 0.44, 26, 0xe9d27a, 0xd9bd5a);
    // Crop rows on the far field, closer together toward the horizon.
    cairo_save(cr);
    cairo_rectangle(cr, 0, H * 0.4, W, H * 0.16);
    cairo_clip(cr);
    setColour(cr, 0xc9a848, 0.22);
    cairo_set_line_width(cr, 3);
    // The step is added to y before it grows by 18 percent, so the rows lie at 0, 6, 13.08 and
    // about 21.4 units from the first.
    for (double y = H * 0.41, step = 6; y < H * 0.56; y += step, step *= 1.18) {
        cairo_move_to(cr, 0, y);
        cairo_curve_to(cr, W * 0.3, y - 6, W * 0.7, y + 6, W, y);
    }
    cairo_stroke(cr);
    cairo_restore(cr);
    // Painted after the clip is lifted and over the crop rows, so the near field hides their lower
    // end.
    ridge(cr, rng, H * 0.56, 14, 0x93d162, 0x6cb545);
    // Fence.
    setColour(cr, 0xf5f0e6);
    // Posts and rails share one opaque path, so their crossings leave no mark.
    for (double x = 10; x < W; x += 56)
        cairo_rectangle(cr, x, H * 0.5, 12, 70);
    cairo_rectangle(cr, 0, H * 0.52, W, 9);
    cairo_rectangle(cr, 0, H * 0.56, W, 9);
    cairo_fill(cr);
    speckles(cr, rng, 200, H * 0.62, H, 0xa6e27c, 0.5, 7);
}

void paintWinter(cairo_t* cr, Rng& rng) {
    fillBand(cr, 0, H * 0.6, {{0, 0xb7d8f5}, {1, 0xeef6ff}});
    setColour(cr, 0xd6e4f2);
    for (int i = 0; i < 4; ++i) {
        double x = rng.uniform(0, W), h = rng.uniform(140, 230), w = rng.uniform(200, 320);
        cairo_move_to(cr, x - w, H * 0.5);
        cairo_line_to(cr, x, H * 0.5 - h);
        cairo_line_to(cr, x + w, H * 0.5);
    }
    // The four mountains are filled together in a single flat colour and merge into one far
    // outline.
    cairo_fill(cr);
    ridge(cr, rng, H * 0.5, 22, 0xf4f8fc, 0xdde9f5);
    ridge(cr, rng, H * 0.62, 16, 0xffffff, 0xe4eef8);
    speckles(cr, rng, 140, H * 0.64, H, 0xc5d8ec, 0.5, 7);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.85);
    for (int i = 0; i < 90; ++i) {
        cairo_arc(cr, rng.uniform(0, W), rng.uniform(0, H * 0.5), rng.uniform(2, 4.5), 0, 6.2832);
        // Filling each flake at once also empties the path, so the next arc starts afresh and
        // needs no new subpath, unlike the puffs in cloud().
        cairo_fill(cr);
    }
}

void paintNight(cairo_t* cr, Rng& rng) {
    fillBand(cr, 0, H, {{0, 0x0c1838}, {0.6, 0x2a3f7a}, {1, 0x3b4f8c}});
    // Stars come first: the moon's disc hides those behind it, and the ridges cover those that
    // fall below their crests.
    stars(cr, rng, 260, H * 0.62);
    glowDisc(cr, W * rng.uniform(0.15, 0.85), H * 0.15, 42, 0xfff4d0, 0xc8d8ff, 2.8);
    ridge(cr, rng, H * 0.6, 30, 0x24365f, 0x1d2b4d);
    ridge(cr, rng, H * 0.7, 18, 0x2c4a4a, 0x1f3535);
    speckles(cr, rng, 60, H * 0.72, H, 0xfff3a0, 0.35, 3);
}

void paintUnderwater(cairo_t* cr, Rng& rng) {
    fillBand(cr, 0, H, {{0, 0x5fd0ef}, {0.55, 0x1f86c0}, {1, 0x0e5a93}});
    // Light rays from the surface.
    for (int i = 0; i < 6; ++i) {
        double x = rng.uniform(0, W);
        cairo_move_to(cr, x - 30, 0);
        cairo_line_to(cr, x + 30, 0);
        cairo_line_to(cr, x + 160, H * 0.8);
        cairo_line_to(cr, x + 40, H * 0.8);
        cairo_close_path(cr);
    }
    cairo_set_source_rgba(cr, 1, 1, 1, 0.08);
    // Each ray widens from 60 units at the surface to 120 at its lower end. A single fill for all
    // six keeps the faint white even where rays cross.
    cairo_fill(cr);
    ridge(cr, rng, H * 0.84, 14, 0xf2d99a, 0xd2b06a);
    // Sea grass.
    cairo_set_line_width(cr, 9);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int i = 0; i < 16; ++i) {
        double x = rng.uniform(0, W), h = rng.uniform(90, 200);
        setColour(cr, rng.chance(0.5) ? 0x3aa35b : 0x2f8a4d, 0.9);
        // Blades are rooted at 0.9 H, below the sand's base line at 0.84 H, so they seem to grow
        // out of the floor. The control points pull left, then right, to bend each blade into an
        // S.
        cairo_move_to(cr, x, H * 0.9);
        cairo_curve_to(cr, x - 30, H * 0.9 - h * 0.4, x + 30, H * 0.9 - h * 0.7, x - 5, H * 0.9 - h);
        cairo_stroke(cr);
    }
    cairo_set_line_width(cr, 2);
    for (int i = 0; i < 30; ++i) {
        cairo_set_source_rgba(cr, 1, 1, 1, 0.5);
        cairo_arc(cr, rng.uniform(0, W), rng.uniform(0, H * 0.8), rng.uniform(3, 9), 0, 6.2832);
        // Bubbles are outlines only, and stroking each one separately keeps the arcs from being
        // joined by lines.
        cairo_stroke(cr);
    }
}

void paintSpace(cairo_t* cr, Rng& rng) {
    fillBand(cr, 0, H, {{0, 0x0a0722}, {1, 0x201452}});
    const unsigned nebula[] = {0x8a3fd1, 0x2fb3c9, 0xd14f9a};
    for (int i = 0; i < 3; ++i) {
        double x = rng.uniform(0, W), y = rng.uniform(0, H), r = rng.uniform(220, 380);
        Rgb c = hex(nebula[i]);
        cairo_pattern_t* p = cairo_pattern_create_radial(x, y, 0, x, y, r);
        cairo_pattern_add_color_stop_rgba(p, 0, c.r, c.g, c.b, 0.35);
        cairo_pattern_add_color_stop_rgba(p, 1, c.r, c.g, c.b, 0);
        cairo_set_source(cr, p);
        // Paints the whole picture, but the gradient's last stop is fully transparent and
        // continues beyond r, so only the round cloud shows.
        cairo_paint(cr);
        cairo_pattern_destroy(p);
    }
    stars(cr, rng, 380, H);
    // A big planet rising in a corner.
    double px = rng.chance(0.5) ? 60 : W - 60;
    // The centre lies 120 below the picture and the disc's radius is 300, so a cap 180 high is
    // visible. The small gradient circle is shifted up and left to place the light spot, and must
    // stay inside the large one for the colours to cover the disc.
    cairo_pattern_t* planet = cairo_pattern_create_radial(px - 60, H + 40, 40, px, H + 120, 330);
    cairo_pattern_add_color_stop_rgb(planet, 0, 0.98, 0.72, 0.45);
    cairo_pattern_add_color_stop_rgb(planet, 1, 0.62, 0.28, 0.38);
    cairo_set_source(cr, planet);
    cairo_arc(cr, px, H + 120, 300, 0, 6.2832);
    cairo_fill(cr);
    cairo_pattern_destroy(planet);
}

void paintGarden(cairo_t* cr, Rng& rng) {
    paintSky(cr, rng,
             {.bottom = H * 0.5,
              .top = 0x92d4fb,
              .horizon = 0xe9f7ff,
              .sunX0 = 0.6,
              .sunX1 = 0.9,
              .sunR = 40,
              .clouds = 2,
              .cloudY = 120});
    ridge(cr, rng, H * 0.42, 10, 0x8bc96a, 0x79bb58);
    // White picket fence.
    setColour(cr, 0xffffff);
    // Pickets are 28 wide every 44 units, leaving gaps of 16, with the tip centred at x + 14.
    for (double x = 6; x < W; x += 44) {
        cairo_move_to(cr, x, H * 0.58);
        cairo_line_to(cr, x, H * 0.37);
        cairo_line_to(cr, x + 14, H * 0.34);
        cairo_line_to(cr, x + 28, H * 0.37);
        cairo_line_to(cr, x + 28, H * 0.58);
        cairo_close_path(cr);
    }
    cairo_rectangle(cr, 0, H * 0.42, W, 10);
    cairo_rectangle(cr, 0, H * 0.52, W, 10);
    cairo_fill(cr);
    // The lawn starts at 0.57 H, just above the pickets' lower end at 0.58 H, and so hides their
    // feet.
    fillBand(cr, H * 0.57, H, {{0, 0x82cf5c}, {1, 0x5caf3e}});
    // Flower beds of dark soil.
    setColour(cr, 0x8a5a3a, 0.85);
    for (int i = 0; i < 3; ++i) {
        cairo_save(cr);
        // The beds are centred at 0.18, 0.5 and 0.82 of the width. Flattening by 0.32 turns a
        // radius of 150 to 200 into a half height of 48 to 64.
        cairo_translate(cr, W * (0.18 + 0.32 * i), H * rng.uniform(0.72, 0.86));
        cairo_scale(cr, 1, 0.32);
        cairo_arc(cr, 0, 0, rng.uniform(150, 200), 0, 6.2832);
        cairo_restore(cr);
        cairo_fill(cr);
    }
    speckles(cr, rng, 160, H * 0.58, H, 0xa9e88a, 0.5, 6);
}

void paintToyRoom(cairo_t* cr, Rng& rng) {
    // The two stripe colours are drawn independently, so a bluish stripe may be paired with a
    // pinkish one.
    unsigned a = rng.chance(0.5) ? 0xcfe7f7 : 0xf7dbe6, b = rng.chance(0.5) ? 0xe2f1fb : 0xfbe9f0;
    for (double x = 0; x < W; x += 64) {
        setColour(cr, (static_cast<int>(x / 64) % 2) ? a : b);
        cairo_rectangle(cr, x, 0, 64, H * 0.5);
        cairo_fill(cr);
    }
    setColour(cr, 0xffffff);
    cairo_rectangle(cr, 0, H * 0.48, W, 26);
    cairo_fill(cr);
    // Covers the part of the white skirting board that reaches below 0.5 H.
    fillBand(cr, H * 0.5, H, {{0, 0xd7a874}, {1, 0xc08a52}});
    setColour(cr, 0x9c6a3a, 0.3);
    cairo_set_line_width(cr, 2);
    // Each board line leans 240 units to the right on its way up, so the lines start far off the
    // left edge to reach the upper left corner of the floor too.
    for (double x = -400; x < W; x += 90) {
        cairo_move_to(cr, x, H);
        cairo_line_to(cr, x + 240, H * 0.51);
    }
    cairo_stroke(cr);
    // A round rug.
    cairo_save(cr);
    cairo_translate(cr, W * 0.5, H * 0.77);
    cairo_scale(cr, 1, 0.3);
    const unsigned rings[] = {0x6c8ae0, 0xf2c14e, 0xe86f6f, 0x7ccf9a};
    // Radii are 520, 410, 300 and 190, largest first, so each smaller disc leaves a ring of the
    // one before it.
    for (int i = 0; i < 4; ++i) {
        setColour(cr, rings[i], 0.9);
        cairo_arc(cr, 0, 0, 520 - i * 110, 0, 6.2832);
        cairo_fill(cr);
    }
    cairo_restore(cr);
}

// Builds the table of scenes. The region limits repeat, as fractions, where the painters put their
// ground, water and sky, so a painter whose layers move needs its regions moved with them.
std::vector<Theme> makeThemes() {
    using V = std::vector<std::string>;
    const V flyers = {"butterfly", "honeybee", "bird", "dove"};
    std::vector<Theme> t;
    // The named initialisers must follow the order of Theme's members, and the plain ones inside a
    // region the order of Region's; values left out keep the defaults. The name is what
    // themeByName() looks up and what themeKey() begins with.
    t.push_back(
        {.name = "meadow",
         .paint = paintMeadow,
         .decor = {{0.03, 0.44, 0.97, 0.5, V{"deciduous-tree", "evergreen-tree"}, 150, 210}},
         .decorMin = 2,
         .decorMax = 3,
         .regions = {{0.05, 0.66, 0.95, 0.91,
                      V{"sunflower", "tulip", "blossom", "hibiscus", "rose", "mushroom", "rabbit", "hedgehog",
                        "snail", "lady-beetle", "four-leaf-clover", "herb", "fox", "deer", "chipmunk"},
                      95, 165, 3},
                     {0.05, 0.1, 0.95, 0.32, flyers, 80, 120, 1, false, false}}});
    // The two decor regions keep the palms to the left and right sides. The boats' range of 0.48
    // to 0.58 lies within the sea that paintBeach() paints from 0.42 H to 0.66 H.
    t.push_back(
        {.name = "beach",
         .paint = paintBeach,
         .decor = {{0.04, 0.6, 0.2, 0.64, V{"palm-tree"}, 200, 240},
                   {0.8, 0.6, 0.96, 0.64, V{"palm-tree"}, 200, 240}},
         .decorMin = 1,
         .decorMax = 2,
         .regions = {
             {0.05, 0.72, 0.95, 0.91,
              V{"crab", "spiral-shell", "umbrella-on-ground", "flamingo", "turtle", "lobster", "seal",
                "bucket", "beach-with-umbrella", "shrimp", "flying-disc", "coconut"},
              95, 160, 3},
             {0.05, 0.48, 0.95, 0.58, V{"sailboat", "canoe", "speedboat", "dolphin", "spouting-whale"}, 90,
              130, 1.2, false, false},
             {0.3, 0.1, 0.95, 0.3, V{"parachute", "bird", "dove", "kite"}, 75, 110, 0.6, false, false}}});
    // Vehicles lie between 0.79 and 0.92, on the road that starts at 0.725 H; the second region,
    // 0.63 to 0.69, falls on the pavement between 0.6 H and 0.72 H.
    t.push_back(
        {.name = "city street",
         .paint = paintCity,
         .decor = {{0.05, 0.6, 0.95, 0.62, V{"deciduous-tree"}, 150, 190}},
         .decorMin = 1,
         .decorMax = 2,
         .regions = {{0.06, 0.79, 0.94, 0.92,
                      V{"automobile", "taxi", "bus", "police-car", "bicycle", "motor-scooter", "fire-engine",
                        "delivery-truck", "pickup-truck", "trolleybus", "ambulance", "racing-car"},
                      120, 180, 2.2, true, false},
                     {0.05, 0.63, 0.95, 0.69,
                      V{"dog", "cat", "potted-plant", "vertical-traffic-light", "kick-scooter", "poodle",
                        "guide-dog", "shopping-cart", "postbox"},
                      85, 120, 1.5, true, false},
                     {0.05, 0.06, 0.95, 0.2, V{"bird", "balloon", "helicopter", "airplane"}, 75, 110, 0.6,
                      false, false}}});
    // The second region goes with the shelf painted at 0.33 H across the left part of the wall,
    // the first with the table below 0.46 H.
    t.push_back({.name = "kitchen table",
                 .paint = paintKitchen,
                 .regions = {{0.05, 0.56, 0.95, 0.92,
                              V{"red-apple",     "green-apple", "pear",          "tangerine",  "lemon",
                                "banana",        "watermelon",  "grapes",        "strawberry", "cherries",
                                "peach",         "pineapple",   "avocado",       "tomato",     "eggplant",
                                "carrot",        "ear-of-corn", "bread",         "croissant",  "cheese-wedge",
                                "cupcake",       "doughnut",    "birthday-cake", "teapot",     "hot-beverage",
                                "glass-of-milk", "pancakes",    "baguette-bread"},
                              85, 150, 4},
                             {0.06, 0.24, 0.44, 0.27, V{"teapot", "jar", "salt", "honey-pot", "potted-plant"},
                              80, 100, 0.8, true, false}}});
    t.push_back(
        {.name = "forest",
         .paint = paintForest,
         .decor = {{0.03, 0.5, 0.97, 0.56, V{"evergreen-tree", "deciduous-tree", "evergreen-tree"}, 170,
                    240}},
         .decorMin = 3,
         .decorMax = 4,
         .regions = {{0.05, 0.68, 0.95, 0.91,
                      V{"mushroom", "hedgehog", "fox", "deer", "bear", "raccoon", "beaver", "chipmunk",
                        "fallen-leaf", "maple-leaf", "snail", "boar", "wolf", "badger", "rock", "wood"},
                      95, 160, 3},
                     {0.05, 0.08, 0.95, 0.3, V{"owl", "bird", "butterfly", "leaf-fluttering-in-wind"}, 75,
                      110, 0.9, false, false}}});
    t.push_back(
        {.name = "farm",
         .paint = paintFarm,
         .decor = {{0.05, 0.4, 0.95, 0.46, V{"house-with-garden", "deciduous-tree", "house"}, 150, 200}},
         .decorMin = 2,
         .decorMax = 3,
         .regions = {
             {0.05, 0.7, 0.95, 0.91,
              V{"cow", "pig", "chicken", "rooster", "baby-chick", "ewe", "ram", "goat", "horse", "tractor",
                "duck", "turkey", "ear-of-corn", "sheaf-of-rice", "dog", "hatching-chick", "llama"},
              100, 165, 3},
             {0.05, 0.08, 0.95, 0.26, V{"bird", "dove", "honeybee", "butterfly"}, 70, 105, 0.7, false,
              false}}});
    t.push_back(
        {.name = "winter",
         .paint = paintWinter,
         .decor = {{0.03, 0.5, 0.97, 0.56, V{"evergreen-tree"}, 160, 220}},
         .decorMin = 2,
         .decorMax = 3,
         .regions = {{0.05, 0.7, 0.95, 0.91,
                      V{"snowman", "penguin", "polar-bear", "sled", "skis", "ice-skate", "gloves", "scarf",
                        "coat", "wrapped-gift", "christmas-tree", "hot-beverage", "ice",
                        "snowman-without-snow", "curling-stone"},
                      95, 160, 3},
                     {0.05, 0.08, 0.95, 0.3, V{"snowflake", "bird", "cloud"}, 70, 110, 0.8, false, false}}});
    t.push_back({.name = "night sky",
                 .paint = paintNight,
                 .regions = {{0.05, 0.78, 0.95, 0.92,
                              V{"owl", "telescope", "cat", "wolf", "hedgehog", "camping", "fox", "candle",
                                "crystal-ball"},
                              95, 150, 2, true, false},
                             {0.05, 0.1, 0.95, 0.55,
                              V{"star", "glowing-star", "dizzy", "comet", "ringed-planet", "bat",
                                "crescent-moon", "balloon", "rocket"},
                              80, 125, 2.2, false, false}}});
    // The first region is open water, the second the sand around 0.84 H.
    t.push_back({.name = "under water",
                 .paint = paintUnderwater,
                 .regions = {{0.05, 0.1, 0.95, 0.7,
                              V{"tropical-fish", "fish", "blowfish", "octopus", "squid", "jellyfish",
                                "dolphin", "shark", "spouting-whale", "turtle", "shrimp", "seal", "otter"},
                              90, 150, 3, false, false},
                             {0.05, 0.83, 0.95, 0.92, V{"crab", "lobster", "spiral-shell", "coral", "oyster"},
                              85, 125, 1.4, true, false}}});
    // With no ground in this scene, a single region spans nearly the whole picture.
    t.push_back({.name = "space",
                 .paint = paintSpace,
                 .regions = {{0.05, 0.08, 0.95, 0.92,
                              V{"rocket", "flying-saucer", "satellite", "alien", "alien-monster", "astronaut",
                                "robot", "ringed-planet", "comet", "star", "glowing-star",
                                "globe-showing-americas", "sun", "crescent-moon", "full-moon", "telescope"},
                              85, 150, 1, false, false}}});
    t.push_back({.name = "garden",
                 .paint = paintGarden,
                 .decor = {{0.05, 0.4, 0.95, 0.44, V{"deciduous-tree"}, 140, 180}},
                 .decorMin = 1,
                 .decorMax = 2,
                 .regions = {{0.05, 0.66, 0.95, 0.91,
                              V{"potted-plant", "seedling", "sunflower", "tulip", "rose", "hibiscus",
                                "wilted-flower", "lady-beetle", "snail", "worm", "ant", "cricket",
                                "watermelon", "basket", "cactus", "leafy-green", "carrot"},
                              90, 150, 3},
                             {0.05, 0.08, 0.95, 0.28, V{"butterfly", "honeybee", "bird", "dove"}, 70, 105,
                              0.8, false, false}}});
    t.push_back({.name = "toy room",
                 .paint = paintToyRoom,
                 .regions = {{0.05, 0.64, 0.95, 0.91,
                              V{"teddy-bear", "yo-yo", "soccer-ball", "basketball", "game-die", "video-game",
                                "joystick", "crayon", "paintbrush", "artist-palette", "books", "robot",
                                "nesting-dolls", "puzzle-piece", "roller-skate", "drum", "guitar",
                                "magic-wand", "bowling"},
                              90, 150, 3},
                             {0.05, 0.08, 0.95, 0.34, V{"balloon", "kite", "framed-picture", "rocket"}, 80,
                              115, 1, false, false}}});
    return t;
}

} // namespace

const std::vector<Theme>& themes() {
    // Built on the first call and kept until the program ends, so references and pointers into it
    // stay valid.
    static const std::vector<Theme> all = makeThemes();
    return all;
}

// Describes a theme's placement data as text, e.g. "meadow d2-3 decor[0.030 0.440 ...", so a
// change to a region or an icon list gives another key. The paint function is not part of it:
// repainting a background leaves the key as it was.
std::string themeKey(const Theme& theme) {
    std::string key =
        theme.name + " d" + std::to_string(theme.decorMin) + "-" + std::to_string(theme.decorMax);
    auto add = [&](const std::vector<Region>& regions, const char* tag) {
        for (const Region& r : regions) {
            char buf[160];
            // Numbers are rounded as printed, so a limit changed by less than about 0.001 may give
            // the same key. The size argument makes snprintf cut an overlong text instead of
            // writing past the buffer.
            std::snprintf(buf, sizeof buf, " %s[%.3f %.3f %.3f %.3f %.1f %.1f %.2f %d%d", tag, r.x0, r.y0,
                          r.x1, r.y1, r.minSize, r.maxSize, r.weight, r.shadow, r.perspective);
            key += buf;
            for (const auto& icon : r.icons)
                key += " " + icon;
            key += "]";
        }
    };
    // The tags keep decor and objects apart, so moving a region from one list to the other changes
    // the key.
    add(theme.decor, "decor");
    add(theme.regions, "objects");
    return key;
}

// The match is exact, including case and spaces as in "under water". The result points into the
// shared table, so the caller must not free it, and an unknown name gives nullptr.
const Theme* themeByName(const std::string& name) {
    for (const auto& t : themes())
        if (t.name == name) return &t;
    return nullptr;
}

} // namespace assetgen::pictures
