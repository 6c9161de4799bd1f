// Backdrops on open land: meadow, forest, farm, garden, park, savanna and winter. Each is a sky,
// far layers in haze, a ground plane with texture that shrinks towards the horizon, and the
// features of its layout (a path, a stream, a fence, a pond); objects stand on the ground in front
// of every painted feature, and fly in the sky.
#include "backdrop_paint.h"
#include "stickers.h"
#include "themes_list.h"

#include <cmath>

namespace assetgen::pictures {

using namespace paint;

namespace {

// Builders that turn a variant and a random generator into a scene: a paint closure plus the areas
// where objects go. A builder first draws the few numbers that painting and areas share, such as
// the horizon, and one seed; the closure starts its own generator from that seed, so painting
// again gives the same picture. Inside the closure the order of calls is the order of depth, as
// later paint covers earlier paint. Most colours are plain values that pass through the palette or
// the haze, while glowing things such as lit windows stay raw. The function at the end registers
// the builders with their variants.
struct Grass {
    unsigned far, near, tuft, flowerA, flowerB;
};

// Winter fills the same five slots with snow colours, so callers can paint the ground without
// asking for the season.
Grass grassOf(Season s) {
    switch (s) {
    case Season::Spring:
        return {0xa8dc7c, 0x68bd48, 0xc6ee98, 0xffffff, 0xffb3d1};
    case Season::Summer:
        return {0x92d064, 0x4f9c36, 0xa4e07c, 0xffe066, 0xff6f61};
    case Season::Autumn:
        return {0xcdb45e, 0x93823a, 0xe2c674, 0xd8692e, 0xf2b134};
    case Season::Winter:
        return {0xf2f6fb, 0xd9e5f1, 0xc3d4e6, 0xffffff, 0xe8f0f8};
    }
    // Reached just for a value outside the four seasons; the colours are then all zero, which is
    // black.
    return {};
}

unsigned haze(const Palette& pal, unsigned c, double t) {
    // Morning and noon share the pale blue air.
    unsigned air = pal.light == Light::Evening ? 0xe8a890 : pal.light == Light::Night ? 0x28386a : 0xc4dcec;
    return pal(mix(c, air, t));
}

// Belongs near the end of a paint closure, because it has to lie over the layers already painted.
// Clear and cloudy skies add nothing here.
void weatherOver(cairo_t* cr, Rng& r, const Variant& v, double horizon) {
    if (v.weather == Weather::Rain) rain(cr, r, horizon + 20);
    if (v.weather == Weather::Snow) snowfall(cr, r, horizon + 30, 160);
    if (v.weather == Weather::Fog) fog(cr, horizon + 10, 180, 0xeef2f5, 0.75);
}

// Flowers and tufts over a lawn; none on snow.
void lawnTexture(cairo_t* cr, Rng& r, const Palette& pal, const Grass& g, Season s, double y0, int tuftCount,
                 int flowerCount) {
    tufts(cr, r, tuftCount, y0, H, pal(g.tuft), 0.55, 16);
    // A second, darker pass with half as many tufts gives the lawn depth; 320 light tufts get 160
    // dark ones.
    tufts(cr, r, tuftCount / 2, y0, H, pal(mix(g.near, 0x000000, 0.15)), 0.35, 14);
    // Bluish dots stand in for the flowers on snow, and the early return keeps the flower passes
    // from running.
    if (s == Season::Winter) {
        dots(cr, r, tuftCount / 2, y0, H, pal(0xb9cce0), 0.5, 9);
        return;
    }
    dots(cr, r, flowerCount, y0, H, pal(g.flowerA), 0.85, 4);
    dots(cr, r, flowerCount / 2, y0, H, pal(g.flowerB), 0.85, 4);
}

// Layout 0 has a path, 1 a stream, 2 a fence with mountains instead of the tree line. A picnic is
// independent of the layout and comes from the pools.
BackdropScene buildMeadow(const Variant& v, Rng& rng) {
    Palette pal{v.light, v.weather};
    Grass g = grassOf(v.season);
    double horizon = H * rng.uniform(0.4, 0.46);
    std::uint64_t seed = rng.next();
    // A fifth of the way down from the horizon: with H at 1000 and the horizon at 400 the fence is
    // at 520. Both the painted fence and the start of the ground area use this value, so they move
    // together.
    double fenceY = horizon + (H - horizon) * 0.2;
    bool picnic = v.pools & Picnic;
    // Drawn even without a picnic, so the number of values taken from the caller's generator is
    // the same for all meadow variants.
    double bx = W * rng.uniform(0.28, 0.72);
    BackdropScene s;
    // Captures by value, since the closure is returned inside the scene and runs when the locals
    // here are gone.
    s.paint = [=](cairo_t* cr) {
        Rng r(seed);
        // The sky runs 60 past the horizon, and the ridges painted next cover the surplus, so no
        // gap shows along their uneven tops.
        sky(cr, r, pal, horizon + 60);
        if (v.layout == 2)
            mountains(cr, r, horizon + 4, 150, haze(pal, 0x7d93b0, 0.45), haze(pal, 0x65799a, 0.45),
                      v.season == Season::Winter || v.season == Season::Spring);
        // This hazy strip ends at horizon + 80, well below the start of the next ridge at horizon
        // + 20. The overlap hides the seam.
        ridge(cr, r, horizon + 2, 24, haze(pal, g.far, 0.4), haze(pal, g.far, 0.3), horizon + 80);
        if (v.layout != 2)
            treeLine(cr, r, horizon + 12, 58, Trees::Round, haze(pal, g.near, 0.35),
                     haze(pal, 0x6b4a2e, 0.4));
        ridge(cr, r, horizon + 20, 10, pal(g.far), pal(g.near), H, 0.6);
        if (v.layout == 0)
            path(cr, r, horizon + 22, W * r.uniform(0.3, 0.7), W * r.uniform(0.3, 0.7), 240, pal(0xdcbd88),
                 pal(0xb9965f));
        // The stream is the path routine with water colours and a narrower near end.
        if (v.layout == 1)
            path(cr, r, horizon + 22, W * r.uniform(0.2, 0.8), W * r.uniform(0.2, 0.8), 200, pal(0x5fb2e0),
                 pal(0x9dd4ef));
        lawnTexture(cr, r, pal, g, v.season, horizon + 20, 320, 160);
        // Comes after the lawn texture, which would otherwise scatter tufts and flowers over the
        // boards.
        if (v.layout == 2) fence(cr, fenceY, 46, 70, pal(0x9b6a3e), false);
        weatherOver(cr, r, v, horizon);
        // The cloth is 340 wide at its far edge and 480 at its near edge, for perspective. The
        // blanket area below repeats this shape with a margin, so change the two together.
        if (picnic)
            cloth(cr, H * 0.7, H * 0.94, bx - 170, bx + 170, bx - 240, bx + 240, pal(0xffffff),
                  pal(0xe23c3c));
    };
    // Behind a fence nothing may stand, so layout 2 starts the area 8 below the fence line. The
    // other layouts start just under the top of the near ridge.
    double groundFar = v.layout == 2 ? fenceY + 8 : horizon + 34;
    Area ground = groundArea(Ground, groundFar, H - 12, 150, 0.42, 3);
    if (picnic) {
        // Lies inside the painted cloth: 0.72 to 0.92 of H against 0.70 to 0.94, and half widths
        // of 150 and 215 against 170 and 240.
        Area blanket = groundArea(Table, H * 0.72, H * 0.92, 190, 0.85, 1.2, Cluster::Patches);
        blanket.x0Far = bx - 150, blanket.x1Far = bx + 150, blanket.x0Near = bx - 215,
        blanket.x1Near = bx + 215;
        blanket.shadow = 0.2;
        s.areas.push_back(blanket);
        // Keeps ground objects off the cloth and out of the strip in front of it, down to the
        // bottom edge, where they would cover the picnic. The box must be added before the ground
        // is copied into the scene.
        ground.avoid.push_back({bx - 260, H * 0.66, bx + 260, H});
    }
    s.areas.push_back(ground);
    // Stops 70 above the horizon, which leaves room for the far layers.
    s.areas.push_back(skyArea(40, horizon - 70, 55, 95, 0.8));
    s.tint = tintFor(v);
    return s;
}

// Layout 1 has firs, 2 a stream, 0 plain woods. The colour of the crowns and the floor follows the
// season.
BackdropScene buildForest(const Variant& v, Rng& rng) {
    Palette pal{v.light, v.weather};
    Grass g = grassOf(v.season);
    double horizon = H * rng.uniform(0.44, 0.5);
    std::uint64_t seed = rng.next();
    // Winter forces firs whatever the layout, as the round trees are leafy.
    bool firs = v.layout == 1 || v.season == Season::Winter;
    BackdropScene s;
    s.paint = [=](cairo_t* cr) {
        Rng r(seed);
        sky(cr, r, pal, horizon + 40);
        unsigned crown = v.season == Season::Autumn   ? 0xd27a2c
                         : v.season == Season::Spring ? 0x7cc257
                                                      : 0x4d9a45;
        // The chain above gives winter the summer green, so it is replaced here by a darker fir
        // green.
        if (v.season == Season::Winter) crown = 0x3f7a58;
        // Rows go from back to front. Their bases are at horizon - 10, + 8 and + 26, their heights
        // 120, 106 and 92, and the haze thins with each row, so nearer rows look clearer and leave
        // the tops behind them visible.
        for (int row = 0; row < 3; ++row) {
            double t = 0.55 - row * 0.2;
            double base = horizon - 10 + row * 18;
            treeLine(cr, r, base, 120 - row * 14, firs ? Trees::Firs : Trees::Round, haze(pal, crown, t),
                     haze(pal, 0x5a3d24, t));
            // A thin veil after each row hides its foot before the next row is painted over it,
            // which separates the rows. The thicker fog of weatherOver still follows at the end.
            if (v.weather == Weather::Fog) fog(cr, base - 20, 80, 0xeef2f5, 0.45);
            // An extra golden row just in front of the middle one mixes the autumn colours; firs
            // do not turn, so they are left out.
            if (v.season == Season::Autumn && row == 1 && !firs)
                treeLine(cr, r, base + 6, 90, Trees::Round, haze(pal, 0xe0a032, t), haze(pal, 0x5a3d24, t));
        }
        // Brown is mixed in for a floor of earth and leaves, except in winter, where it would make
        // the snow look dirty.
        unsigned floorFar = v.season == Season::Winter ? g.far : mix(g.far, 0x8a6a3a, 0.3);
        unsigned floorNear = v.season == Season::Winter ? g.near : mix(g.near, 0x6a4a2a, 0.3);
        ridge(cr, r, horizon + 40, 8, pal(floorFar), pal(floorNear), H, 0.5);
        if (v.layout == 2)
            path(cr, r, horizon + 42, W * r.uniform(0.3, 0.7), W * r.uniform(0.2, 0.8), 210, pal(0x64b4de),
                 pal(0xa4d6ee));
        lawnTexture(cr, r, pal, g, v.season, horizon + 40, 240, 60);
        // Fallen leaves lie on top of the lawn texture, in two colours.
        if (v.season == Season::Autumn) {
            dots(cr, r, 160, horizon + 40, H, pal(0xd8692e), 0.7, 6);
            dots(cr, r, 120, horizon + 40, H, pal(0xf0b030), 0.7, 6);
        }
        // Fireflies: forty small glows between the horizon and 0.9 of H. Their colour skips the
        // palette, so the night does not dim them.
        if (v.light == Light::Night)
            for (int i = 0; i < 40; ++i) {
                double x = r.uniform(0, W), y = r.uniform(horizon, H * 0.9);
                lampGlow(cr, x, y, 14, 0xfff3a0, 0.6);
            }
        weatherOver(cr, r, v, horizon);
    };
    // Starts 12 below the top of the floor ridge, so objects stand on the floor and not among the
    // painted trees.
    s.areas.push_back(groundArea(Ground, horizon + 52, H - 12, 150, 0.45, 3));
    s.areas.push_back(skyArea(30, horizon - 110, 55, 90, 0.6));
    s.tint = tintFor(v);
    return s;
}

// Draws a barn standing on base and centred on x, with sizes taken from h. For h = 120 it is 132
// wide, its walls end 74.4 above base and its gable reaches 120.
void barn(cairo_t* cr, const Palette& pal, double x, double base, double h) {
    double w = h * 1.1;
    setColour(cr, pal(0xb8322c));
    cairo_move_to(cr, x - w / 2, base);
    cairo_line_to(cr, x - w / 2, base - h * 0.62);
    cairo_line_to(cr, x, base - h);
    cairo_line_to(cr, x + w / 2, base - h * 0.62);
    cairo_line_to(cr, x + w / 2, base);
    cairo_close_path(cr);
    cairo_fill(cr);
    setColour(cr, pal(0xf4efe6));
    cairo_set_line_width(cr, h * 0.04);
    // The door frame and its two crossing diagonals gather in one path and are stroked together.
    cairo_rectangle(cr, x - w * 0.18, base - h * 0.45, w * 0.36, h * 0.45);
    cairo_move_to(cr, x - w * 0.18, base - h * 0.45);
    cairo_line_to(cr, x + w * 0.18, base);
    cairo_move_to(cr, x + w * 0.18, base - h * 0.45);
    cairo_line_to(cr, x - w * 0.18, base);
    cairo_stroke(cr);
    // The roof line comes last and sticks out 6 beyond the walls and above the gable, so it covers
    // the upper edge of the red front.
    setColour(cr, pal(0x5a3a30));
    cairo_move_to(cr, x - w / 2 - 6, base - h * 0.6);
    cairo_line_to(cr, x, base - h - 6);
    cairo_line_to(cr, x + w / 2 + 6, base - h * 0.6);
    cairo_set_line_width(cr, h * 0.05);
    cairo_stroke(cr);
}

// Layouts 0 and 2 show the barn, 1 a line of trees in its place; layout 2 also paints the fence
// white. The barn position is drawn in any case.
BackdropScene buildFarm(const Variant& v, Rng& rng) {
    Palette pal{v.light, v.weather};
    Grass g = grassOf(v.season);
    double horizon = H * rng.uniform(0.38, 0.44);
    std::uint64_t seed = rng.next();
    double fenceY = horizon + (H - horizon) * 0.22;
    double barnX = W * rng.uniform(0.15, 0.85);
    BackdropScene s;
    s.paint = [=](cairo_t* cr) {
        Rng r(seed);
        sky(cr, r, pal, horizon + 40);
        unsigned field = v.season == Season::Autumn   ? 0xe2c25a
                         : v.season == Season::Winter ? 0xe6eef6
                                                      : 0xc8d86a;
        // The far field reaches 6 below the start of the lawn ridge at fenceY + 4, so no sky shows
        // between them.
        ridge(cr, r, horizon + 4, 18, haze(pal, field, 0.3), haze(pal, mix(field, 0x806020, 0.15), 0.2),
              fenceY + 10);
        // Crop rows on the far field, closer together towards the horizon.
        cairo_save(cr);
        cairo_rectangle(cr, 0, horizon + 8, W, fenceY - horizon);
        // The clip confines the rows to the far field and lasts until cairo_restore; without that,
        // the rest of the picture would be cut to this strip.
        cairo_clip(cr);
        setColour(cr, pal(mix(field, 0x705020, 0.35)), 0.35);
        cairo_set_line_width(cr, 3);
        // The gap grows by a fifth from row to row: 5, 6, 7.2, so rows start at horizon + 12, +
        // 17, + 23 and + 30.2. The loop runs slightly past the field and the clip cuts the rest.
        for (double y = horizon + 12, step = 5; y < fenceY + 10; y += step, step *= 1.2) {
            cairo_move_to(cr, 0, y);
            cairo_curve_to(cr, W * 0.3, y - 5, W * 0.7, y + 5, W, y);
        }
        cairo_stroke(cr);
        cairo_restore(cr);
        // Painted before the lawn ridge, so the barn belongs to the far field.
        if (v.layout != 1) barn(cr, pal, barnX, horizon + 22, 120);
        if (v.layout == 1)
            treeLine(cr, r, horizon + 14, 60, Trees::Round, haze(pal, g.near, 0.3), haze(pal, 0x6b4a2e, 0.3));
        ridge(cr, r, fenceY + 4, 6, pal(g.far), pal(g.near), H, 0.5);
        lawnTexture(cr, r, pal, g, v.season, fenceY, 300, 90);
        fence(cr, fenceY + 6, 54, 64, pal(v.layout == 2 ? 0xf3efe6 : 0x9b6a3e), false);
        weatherOver(cr, r, v, horizon);
    };
    // Begins 10 below the fence line, so animals and people stand on the near side.
    s.areas.push_back(groundArea(Ground, fenceY + 16, H - 12, 150, 0.5, 3));
    s.areas.push_back(skyArea(36, horizon - 60, 55, 90, 0.6));
    s.tint = tintFor(v);
    return s;
}

// Layout 2 has vegetable rows across the full width; the other layouts share the round flower
// beds.
BackdropScene buildGarden(const Variant& v, Rng& rng) {
    Palette pal{v.light, v.weather};
    Grass g = grassOf(v.season);
    double horizon = H * rng.uniform(0.36, 0.42);
    std::uint64_t seed = rng.next();
    double fenceY = horizon + (H - horizon) * 0.16;
    bool vegetables = v.layout == 2;
    BackdropScene s;
    s.paint = [=](cairo_t* cr) {
        Rng r(seed);
        sky(cr, r, pal, horizon + 40);
        treeLine(cr, r, horizon + 8, 70, Trees::Round, haze(pal, g.near, 0.3), haze(pal, 0x6b4a2e, 0.3));
        ridge(cr, r, horizon + 10, 6, pal(mix(g.near, 0x204010, 0.25)), pal(mix(g.near, 0x204010, 0.35)),
              fenceY + 4);
        fence(cr, fenceY, 80, 46, pal(0xfbfbf6), true);
        // Painted after the hedge and the fence: it starts exactly at fenceY and covers what hangs
        // below that line, giving a straight edge.
        fillRect(cr, 0, fenceY, W, H - fenceY, {{0, pal(g.far)}, {1, pal(g.near)}});
        // Beds of dark soil, in perspective.
        setColour(cr, pal(0x7d5236), 0.9);
        if (vegetables) {
            for (int i = 0; i < 4; ++i) {
                // Rows get thicker towards the viewer, 18, 30, 42 and 54. With 500 between fence
                // and bottom edge they start 40, 150, 260 and 370 below the fence.
                double y = fenceY + 40 + i * (H - fenceY) * 0.22, h = 18 + i * 12;
                cairo_rectangle(cr, 0, y, W, h);
            }
            cairo_fill(cr);
        } else {
            for (int i = 0; i < 3; ++i) {
                cairo_save(cr);
                cairo_translate(cr, W * (0.18 + 0.32 * i) + r.uniform(-40, 40), H * r.uniform(0.7, 0.84));
                cairo_scale(cr, 1, 0.3);
                cairo_arc(cr, 0, 0, r.uniform(150, 200), 0, kTau);
                // Restoring before the fill is fine, because cairo keeps the path in its
                // transformed shape, so the circle stays a flat ellipse. Filling inside the loop
                // also stops cairo_arc from joining one bed to the next with a line.
                cairo_restore(cr);
                cairo_fill(cr);
            }
        }
        // Runs over the beds as well, so tufts and flowers grow in the soil.
        lawnTexture(cr, r, pal, g, v.season, fenceY + 6, 260, 60);
        weatherOver(cr, r, v, horizon);
    };
    s.areas.push_back(groundArea(Ground, fenceY + 14, H - 12, 150, 0.55, 3));
    s.areas.push_back(skyArea(30, horizon - 50, 55, 85, 0.7));
    s.tint = tintFor(v);
    return s;
}

// The layout is not read here; variants differ by light, season, weather and pools.
BackdropScene buildPark(const Variant& v, Rng& rng) {
    Palette pal{v.light, v.weather};
    Grass g = grassOf(v.season);
    double horizon = H * rng.uniform(0.4, 0.45);
    std::uint64_t seed = rng.next();
    // The side is chosen outside the closure, because the water area and the box to avoid need the
    // same pond as the painting.
    bool pondLeft = rng.chance(0.5);
    double pondCx = pondLeft ? W * 0.24 : W * 0.76, pondCy = horizon + (H - horizon) * 0.42;
    double pondRx = W * 0.2, pondRy = (H - horizon) * 0.16;
    BackdropScene s;
    s.paint = [=](cairo_t* cr) {
        Rng r(seed);
        sky(cr, r, pal, horizon + 40);
        // Far town roofs over the trees.
        for (double x = r.uniform(-40, 0); x < W; x += r.uniform(60, 130)) {
            // A block may be wider than the step to the next one, so roofs overlap or leave gaps.
            // The 4 extra below the horizon vanish behind the trees.
            double w = r.uniform(50, 110), h = r.uniform(40, 120);
            setColour(cr, haze(pal, 0xb7a9a0, 0.55));
            cairo_rectangle(cr, x, horizon - h, w, h + 4);
            cairo_fill(cr);
            if (v.light == Light::Night || v.light == Light::Evening) {
                // Lit windows skip the palette to stay bright at dusk and at night. About two in
                // five places get one.
                setColour(cr, 0xffd878, 0.7);
                for (double wy = horizon - h + 10; wy < horizon - 8; wy += 18)
                    for (double wx = x + 8; wx < x + w - 10; wx += 16)
                        if (r.chance(0.4)) cairo_rectangle(cr, wx, wy, 6, 8);
                cairo_fill(cr);
            }
        }
        treeLine(cr, r, horizon + 10, 70, Trees::Round,
                 haze(pal, v.season == Season::Autumn ? 0xd2862e : g.near, 0.3), haze(pal, 0x6b4a2e, 0.3));
        ridge(cr, r, horizon + 14, 6, pal(g.far), pal(g.near), H, 0.5);
        // The near end of the path goes to the side away from the pond, 0.66 of W when the pond is
        // on the left.
        path(cr, r, horizon + 16, W * r.uniform(0.35, 0.65), pondLeft ? W * 0.66 : W * 0.34, 260,
             pal(0xe4d6b8), pal(0xc4b08c));
        lawnTexture(cr, r, pal, g, v.season, horizon + 14, 260, 80);
        cairo_save(cr);
        cairo_translate(cr, pondCx, pondCy);
        // Squashes circles into the pond's ellipse. The fills happen inside this state, so the
        // gradient is squashed with them. The sandy rim is 8 wider and goes first, so the water
        // leaves just its edge visible.
        cairo_scale(cr, 1, pondRy / pondRx);
        setColour(cr, pal(0x9c8a5e));
        cairo_arc(cr, 0, 0, pondRx + 8, 0, kTau);
        cairo_fill(cr);
        cairo_pattern_t* p = cairo_pattern_create_radial(0, 0, 0, 0, 0, pondRx);
        Rgb a = hex(pal(v.season == Season::Winter ? 0xcfe4f2 : 0x7cc6e8)),
            b = hex(pal(v.season == Season::Winter ? 0xb2d0e6 : 0x3f96c8));
        cairo_pattern_add_color_stop_rgb(p, 0, a.r, a.g, a.b);
        cairo_pattern_add_color_stop_rgb(p, 1, b.r, b.g, b.b);
        cairo_set_source(cr, p);
        cairo_arc(cr, 0, 0, pondRx, 0, kTau);
        cairo_fill(cr);
        // The context holds its own reference to the pattern, so this drops ours and must be done
        // once per pattern.
        cairo_pattern_destroy(p);
        cairo_restore(cr);
        weatherOver(cr, r, v, horizon);
    };
    Area ground = groundArea(Ground, horizon + 30, H - 12, 150, 0.45, 3);
    // The margin is 40 in front but 10 behind, since something standing just in front rises over
    // the water, while something behind does not.
    Box pond{pondCx - pondRx - 30, pondCy - pondRy - 10, pondCx + pondRx + 30, pondCy + pondRy + 40};
    ground.avoid.push_back(pond);
    s.areas.push_back(ground);
    // A frozen pond offers no water area, yet its box stays avoided in winter too.
    if (v.season != Season::Winter) {
        Area lake = groundArea(WaterSurface, pondCy - pondRy * 0.6, pondCy + pondRy * 0.75, 120, 0.8, 0.6);
        // The limits across are set by hand to tie the area to the pond instead of the whole
        // width.
        lake.x0Far = pondCx - pondRx * 0.6, lake.x1Far = pondCx + pondRx * 0.6;
        lake.x0Near = pondCx - pondRx * 0.75, lake.x1Near = pondCx + pondRx * 0.75;
        lake.shadow = 0.12;
        s.areas.push_back(lake);
    }
    s.areas.push_back(skyArea(36, horizon - 70, 55, 90, 0.7));
    s.tint = tintFor(v);
    return s;
}

// Draws a trunk bending left, a branch to the right and a flat crown. For h = 100 the crown is 110
// wide and spans about 74 to 98 above base, which hides the branch ends at 80 and 82, so it must
// be painted last.
void acacia(cairo_t* cr, double x, double base, double h, unsigned crown, unsigned trunk) {
    setColour(cr, trunk);
    cairo_set_line_width(cr, h * 0.05);
    cairo_move_to(cr, x, base);
    cairo_curve_to(cr, x, base - h * 0.4, x - h * 0.1, base - h * 0.6, x - h * 0.25, base - h * 0.8);
    cairo_move_to(cr, x, base - h * 0.4);
    cairo_curve_to(cr, x + h * 0.1, base - h * 0.6, x + h * 0.2, base - h * 0.7, x + h * 0.3,
                   base - h * 0.82);
    cairo_stroke(cr);
    setColour(cr, crown);
    cairo_save(cr);
    cairo_translate(cr, x, base - h * 0.86);
    cairo_scale(cr, 1, 0.22);
    cairo_arc(cr, 0, 0, h * 0.55, 0, kTau);
    cairo_restore(cr);
    cairo_fill(cr);
}

BackdropScene buildSavanna(const Variant& v, Rng& rng) {
    Palette pal{v.light, v.weather};
    double horizon = H * rng.uniform(0.44, 0.5);
    std::uint64_t seed = rng.next();
    // These pool flags steer the scene, and the layout is not read. The backdrop tests jungle
    // first but the ground colours test desert first, so a variant with both would get a mixture;
    // set one at most.
    bool desert = v.pools & Desert, jungle = v.pools & Jungle, prehistoric = v.pools & Prehistoric;
    BackdropScene s;
    s.paint = [=](cairo_t* cr) {
        Rng r(seed);
        sky(cr, r, pal, horizon + 40);
        // A cut-off cone, 520 wide at the foot and 100 at the rim, with smoke puffs that grow and
        // drift right as they rise. The mountains painted afterwards stand in front of its foot.
        // The lava skips the palette so that it glows.
        if (prehistoric) {
            double vx = W * r.uniform(0.2, 0.8);
            setColour(cr, haze(pal, 0x7a6a66, 0.35));
            cairo_move_to(cr, vx - 260, horizon + 4);
            cairo_line_to(cr, vx - 50, horizon - 190);
            cairo_line_to(cr, vx + 50, horizon - 190);
            cairo_line_to(cr, vx + 260, horizon + 4);
            cairo_close_path(cr);
            cairo_fill(cr);
            for (int i = 0; i < 5; ++i)
                cloud(cr, vx + r.uniform(-40, 40) + i * 30, horizon - 220 - i * 40, 40 + i * 12, 0x9a9aa0,
                      0.6);
            setColour(cr, 0xff7a2a, 0.9);
            cairo_rectangle(cr, vx - 40, horizon - 192, 80, 8);
            cairo_fill(cr);
        }
        // Three rows, palms in the middle, with less haze towards the viewer. The ground ridge
        // that follows starts at horizon + 16 and hides the feet of the nearer rows.
        if (jungle) {
            for (int row = 0; row < 3; ++row)
                treeLine(cr, r, horizon + row * 20, 150 - row * 20, row == 1 ? Trees::Palms : Trees::Round,
                         haze(pal, row == 2 ? 0x2f7d3a : 0x3f9a48, 0.45 - row * 0.18),
                         haze(pal, 0x5a3d24, 0.3));
        } else if (desert) {
            ridge(cr, r, horizon, 40, haze(pal, 0xeac27a, 0.35), haze(pal, 0xdcae62, 0.3), horizon + 90, 0.7);
        } else {
            mountains(cr, r, horizon + 2, 90, haze(pal, 0xa8907c, 0.5), haze(pal, 0x907864, 0.5), false);
        }
        unsigned near = desert ? 0xe0a85a : jungle ? 0x5a9a3a : prehistoric ? 0x8aa24a : 0xd8b45a;
        unsigned far = desert ? 0xf0cc86 : jungle ? 0x7ab850 : prehistoric ? 0xa4b860 : 0xe6cc7a;
        ridge(cr, r, horizon + 16, desert ? 14 : 6, pal(far), pal(near), H, desert ? 0.8 : 0.4);
        if (!desert && !jungle)
            for (int i = 0; i < 5; ++i) {
                // One number sets depth, size and haze together: t = 0.05 gives a tree 77.5 high
                // with haze 0.275, t = 0.35 one of 122.5 with haze 0.125.
                double t = r.uniform(0.05, 0.35);
                acacia(cr, r.uniform(0, W), horizon + 18 + t * (H - horizon) * 0.5, 70 + 150 * t,
                       haze(pal, 0x5f7a30, 0.3 - t * 0.5), haze(pal, 0x4a3420, 0.3));
            }
        tufts(cr, r, 260, horizon + 16, H, pal(mix(near, desert ? 0xc08040 : 0x6a7a20, 0.5)), 0.5, 16);
        dots(cr, r, 120, horizon + 16, H, pal(mix(near, 0x000000, 0.2)), 0.35, 7);
        weatherOver(cr, r, v, horizon);
    };
    s.areas.push_back(groundArea(Ground, horizon + 34, H - 12, 140, 0.42, 3));
    s.areas.push_back(skyArea(40, horizon - 90, 55, 90, 0.5));
    s.tint = tintFor(v);
    return s;
}

// Layout 2 adds the frozen lake; layouts 0 and 1 paint alike. The northern lights depend on the
// night, not on the layout.
BackdropScene buildWinter(const Variant& v, Rng& rng) {
    Palette pal{v.light, v.weather};
    double horizon = H * rng.uniform(0.42, 0.48);
    std::uint64_t seed = rng.next();
    bool lake = v.layout == 2;
    // The lake takes a band from a quarter to about half of the ground's depth. It gets no area or
    // avoided box, so objects may stand on the ice.
    double lakeY0 = horizon + (H - horizon) * 0.25, lakeY1 = horizon + (H - horizon) * 0.52;
    BackdropScene s;
    s.paint = [=](cairo_t* cr) {
        Rng r(seed);
        sky(cr, r, pal, horizon + 40);
        if (v.light == Light::Night) {
            // Northern lights.
            for (int band = 0; band < 3; ++band) {
                // Lower bands are thinner, 34, 26 and 18 wide, and have more waves: 1, 1.4 and 1.8
                // across the picture. They come right after the sky, so the mountains cover what
                // reaches down to them.
                double y = horizon * (0.25 + band * 0.12);
                cairo_move_to(cr, 0, y);
                for (int x = 0; x <= kWidth; x += 16)
                    cairo_line_to(cr, x, y + 40 * std::sin(x / W * kTau * (1 + band * 0.4) + band));
                cairo_set_line_width(cr, 34 - band * 8);
                cairo_set_source_rgba(cr, 0.3, 1.0, 0.6 + band * 0.15, 0.22);
                cairo_stroke(cr);
            }
        }
        mountains(cr, r, horizon + 6, 200, haze(pal, 0x9fb4cc, 0.3), haze(pal, 0x8197b2, 0.3), true,
                  pal(0xffffff));
        treeLine(cr, r, horizon + 18, 70, Trees::Firs, haze(pal, 0x3e6e58, 0.3), haze(pal, 0x4a3424, 0.3));
        ridge(cr, r, horizon + 24, 10, pal(0xf6f9fd), pal(0xdbe6f2), H, 0.6);
        if (lake) {
            cairo_save(cr);
            cairo_translate(cr, W / 2, (lakeY0 + lakeY1) / 2);
            // Scaled this way, a circle of radius 0.48 W becomes 0.96 of the band high, so the
            // ellipse nearly fills it. The state is restored before the gradient is made, whose
            // ends are plain picture heights.
            cairo_scale(cr, 1, (lakeY1 - lakeY0) / W);
            cairo_arc(cr, 0, 0, W * 0.48, 0, kTau);
            cairo_restore(cr);
            cairo_pattern_t* p = cairo_pattern_create_linear(0, lakeY0, 0, lakeY1);
            Rgb a = hex(pal(0xc4e2f4)), b = hex(pal(0xa2cbe8));
            cairo_pattern_add_color_stop_rgb(p, 0, a.r, a.g, a.b);
            cairo_pattern_add_color_stop_rgb(p, 1, b.r, b.g, b.b);
            cairo_set_source(cr, p);
            cairo_fill(cr);
            cairo_pattern_destroy(p);
        }
        // Blue shadows of snow drifts.
        dots(cr, r, 120, horizon + 30, H, pal(0xc2d4ea), 0.6, 20);
        dots(cr, r, 200, horizon + 30, H, pal(0xffffff), 0.8, 8);
        weatherOver(cr, r, v, horizon);
        // A second fall over the one from weatherOver, so snow is heavier here than in the other
        // themes.
        if (v.weather == Weather::Snow) snowfall(cr, r, horizon + 60, 200);
    };
    s.areas.push_back(groundArea(Ground, horizon + 40, H - 12, 150, 0.45, 3));
    s.areas.push_back(skyArea(36, horizon - 110, 55, 85, 0.5));
    s.tint = tintFor(v);
    return s;
}

} // namespace

// An entry holds a name, a pool, the builder and its variants. A variant lists name, light,
// season, weather, layout and, if needed, extra pools. Layout numbers have a meaning just for the
// builder in the same entry.
void addLandThemes(std::vector<Theme>& t) {
    using L = Light;
    using S = Season;
    using Wx = Weather;
    t.push_back({"meadow",
                 Meadow,
                 buildMeadow,
                 {{"summer noon", L::Noon, S::Summer, Wx::Clear, 0},
                  {"spring morning by a stream", L::Morning, S::Spring, Wx::Clear, 1},
                  {"autumn fence and mountains", L::Noon, S::Autumn, Wx::Clear, 2},
                  {"summer picnic at sunset", L::Evening, S::Summer, Wx::Clear, 0, Picnic},
                  {"misty dawn", L::Morning, S::Summer, Wx::Fog, 1},
                  {"spring picnic under clouds", L::Noon, S::Spring, Wx::Cloudy, 2, Picnic}}});
    t.push_back({"forest",
                 Forest,
                 buildForest,
                 {{"summer woods", L::Noon, S::Summer, Wx::Clear, 0},
                  {"autumn woods", L::Noon, S::Autumn, Wx::Clear, 0},
                  {"misty pines", L::Morning, S::Summer, Wx::Fog, 1},
                  {"woods by night", L::Night, S::Summer, Wx::Clear, 2},
                  {"spring stream", L::Morning, S::Spring, Wx::Clear, 2},
                  {"snowy pines", L::Noon, S::Winter, Wx::Snow, 1, Snow}}});
    t.push_back({"farm",
                 Farm,
                 buildFarm,
                 {{"summer farmyard", L::Noon, S::Summer, Wx::Clear, 0},
                  {"harvest time", L::Noon, S::Autumn, Wx::Clear, 1},
                  {"farm at sunset", L::Evening, S::Summer, Wx::Clear, 2},
                  {"spring morning", L::Morning, S::Spring, Wx::Clear, 0},
                  {"rainy day", L::Noon, S::Summer, Wx::Rain, 1},
                  {"winter farm", L::Noon, S::Winter, Wx::Cloudy, 2, Snow}}});
    t.push_back({"garden",
                 Garden,
                 buildGarden,
                 {{"summer flower beds", L::Noon, S::Summer, Wx::Clear, 0},
                  {"spring blossom", L::Morning, S::Spring, Wx::Clear, 1},
                  {"vegetable patch", L::Noon, S::Summer, Wx::Clear, 2},
                  {"garden at dusk", L::Evening, S::Summer, Wx::Clear, 0},
                  {"autumn garden", L::Noon, S::Autumn, Wx::Cloudy, 2},
                  {"garden in the rain", L::Noon, S::Spring, Wx::Rain, 1}}});
    t.push_back({"park",
                 Park,
                 buildPark,
                 {{"park pond", L::Noon, S::Summer, Wx::Clear, 0, Picnic | Sports},
                  {"autumn park", L::Noon, S::Autumn, Wx::Clear, 0, Sports},
                  {"spring morning", L::Morning, S::Spring, Wx::Clear, 0},
                  {"park at dusk", L::Evening, S::Summer, Wx::Clear, 0},
                  {"cloudy afternoon", L::Noon, S::Summer, Wx::Cloudy, 0, Sports},
                  {"winter park", L::Noon, S::Winter, Wx::Snow, 0, Snow}}});
    // The pool at the end of a line selects the landscape: without Desert, the dunes would be
    // painted as plain savanna.
    t.push_back({"savanna",
                 Savanna,
                 buildSavanna,
                 {{"savanna at noon", L::Noon, S::Summer, Wx::Clear, 0},
                  {"savanna sunset", L::Evening, S::Summer, Wx::Clear, 0},
                  {"desert dunes", L::Noon, S::Summer, Wx::Clear, 1, Desert},
                  {"jungle", L::Morning, S::Summer, Wx::Clear, 2, Jungle},
                  {"desert night", L::Night, S::Summer, Wx::Clear, 1, Desert},
                  {"valley of dinosaurs", L::Noon, S::Summer, Wx::Cloudy, 2, Prehistoric}}});
    t.push_back({"winter",
                 Snow,
                 buildWinter,
                 {{"sunny snow", L::Noon, S::Winter, Wx::Clear, 0},
                  {"snowfall", L::Noon, S::Winter, Wx::Snow, 0},
                  {"frozen lake at sunset", L::Evening, S::Winter, Wx::Clear, 2},
                  {"northern lights", L::Night, S::Winter, Wx::Clear, 1},
                  {"frozen lake", L::Morning, S::Winter, Wx::Clear, 2},
                  {"grey winter day", L::Noon, S::Winter, Wx::Cloudy, 1}}});
}

} // namespace assetgen::pictures
