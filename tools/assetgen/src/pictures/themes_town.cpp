// Backdrops of the city street and of space. The street is a row of house fronts over a sidewalk
// (people, dogs, plants) and a road (vehicles in rows); space floats everything, and some of its
// variants add the ground of a moon or a planet to stand on.
#include "backdrop_paint.h"
#include "stickers.h"
#include "themes_list.h"

#include <cmath>

namespace assetgen::pictures {

using namespace paint;

namespace {

// Builds the scenes of a street and of space, each as a paint closure plus areas for objects, and
// registers them at the end. The street has fixed heights for its sidewalk and road, so its
// builder draws just a seed; space also draws the height of its ground. The closures restart a
// generator from the stored seed, so repeated painting gives the same picture, and they paint from
// back to front. Street colours pass through the palette except for lights and a few fixed ones,
// while space uses raw colours throughout.
BackdropScene buildCity(const Variant& v, Rng& rng) {
    Palette pal{v.light, v.weather};
    // The houses end at half the height and the road starts at three quarters. The painting and
    // the areas share both values.
    double foot = H * 0.5, kerb = H * 0.75;
    std::uint64_t seed = rng.next();
    // Switches on windows, shop fronts and lamps, and turns the reflections on a wet road yellow.
    bool lit = v.light == Light::Evening || v.light == Light::Night;
    bool snow = v.season == Season::Winter;
    BackdropScene s;
    s.paint = [=](cairo_t* cr) {
        Rng r(seed);
        sky(cr, r, pal, foot);
        // Far towers in haze, then the street's own house fronts.
        for (double x = r.uniform(-60, 0); x < W; x += r.uniform(70, 140)) {
            double w = r.uniform(60, 120), top = r.uniform(H * 0.08, H * 0.3);
            setColour(cr, pal(mix(0x9fb0c4, 0xd4e4f0, 0.4)));
            cairo_rectangle(cr, x, top, w, foot - top);
            cairo_fill(cr);
        }
        const unsigned walls[] = {0xf2b880, 0xc9d7e8, 0xe8a5a0, 0xb8d8b0,
                                  0xf5d98c, 0xd4bce6, 0xa9c6d8, 0xe6cfb4};
        const unsigned awnings[] = {0xe24b4b, 0x3f8fd8, 0x2fa86a, 0xf0a030};
        // The loop has no step in its header; x advances at the end of the body by the width just
        // drawn plus a gap of up to 10. It starts at -20 so that the left edge is filled.
        for (double x = -20; x < W;) {
            double w = r.uniform(120, 210), top = r.uniform(H * 0.16, H * 0.38);
            // The bounds are written by hand and must match the length of the colour list; the
            // same goes for the awnings.
            unsigned wallColour = walls[r.range(0, 7)];
            setColour(cr, pal(wallColour));
            cairo_rectangle(cr, x, top, w, foot - top);
            cairo_fill(cr);
            setColour(cr, pal(mix(wallColour, 0x000000, 0.18)));
            cairo_rectangle(cr, x - 4, top - 10, w + 8, 12);
            cairo_fill(cr);
            if (snow) {
                // The snow overlaps the top 2 of the cornice, so no wall shows between them.
                setColour(cr, 0xffffff);
                cairo_rectangle(cr, x - 4, top - 16, w + 8, 8);
                cairo_fill(cr);
            }
            double shopTop = foot - 70;
            // Windows stop above the shop zone, the lowest 70 of the front, even in layout 1,
            // which has no shops. The inner loop keeps them off the right edge: a house 120 wide
            // gets two columns, at 16 and 54.
            for (double wy = top + 20; wy + 30 < shopTop; wy += 44)
                for (double wx = x + 16; wx + 24 < x + w - 10; wx += 38) {
                    // By day the chance is not drawn at all, so one seed gives different houses by
                    // day and by night.
                    bool on = lit && r.chance(0.55);
                    setColour(cr, on ? 0xffd878 : pal(0xe8f4ff), on ? 0.95 : 0.75);
                    cairo_rectangle(cr, wx, wy, 22, 26);
                    cairo_fill(cr);
                }
            if (v.layout != 1) {
                // A shop front with an awning.
                unsigned aw = awnings[r.range(0, 3)];
                setColour(cr, pal(0x5d6f80));
                // Ends exactly at the foot of the house, as 14 + 56 = 70. The glass set into it
                // ends 8 higher and leaves a sill.
                cairo_rectangle(cr, x + 12, shopTop + 14, w - 24, 56);
                cairo_fill(cr);
                setColour(cr, lit ? 0xffe6a0 : pal(0xcfe6f4), 0.85);
                cairo_rectangle(cr, x + 18, shopTop + 22, w - 36, 40);
                cairo_fill(cr);
                for (double ax = x + 8; ax < x + w - 8; ax += 24) {
                    // Stripes start at offsets 8, 32, 56; divided by 24 and cut to whole numbers
                    // these give 0, 1, 2, so even stripes take the awning colour and odd ones are
                    // white.
                    setColour(cr, pal(static_cast<int>((ax - x) / 24) % 2 ? 0xffffff : aw));
                    cairo_move_to(cr, ax, shopTop);
                    cairo_line_to(cr, ax + 24, shopTop);
                    cairo_line_to(cr, ax + 24, shopTop + 18);
                    cairo_curve_to(cr, ax + 18, shopTop + 26, ax + 6, shopTop + 26, ax, shopTop + 18);
                    cairo_close_path(cr);
                    cairo_fill(cr);
                }
            }
            x += w + r.uniform(0, 10);
        }
        // Sidewalk, kerb and road.
        unsigned walk = snow ? 0xf2f6fa : 0xd5d3cf;
        fillRect(cr, 0, foot, W, kerb - foot, {{0, pal(mix(walk, 0x000000, 0.06))}, {1, pal(walk)}});
        setColour(cr, pal(mix(walk, 0x000000, 0.2)), 0.5);
        cairo_set_line_width(cr, 2);
        for (double x = -400; x < W + 400; x += 110) {
            // Joints lean towards the middle for perspective: one that is 100 right of centre at
            // the kerb is 60 right of it at the houses. The loop starts and ends 400 outside the
            // picture because the far ends move inwards.
            cairo_move_to(cr, W / 2 + (x - W / 2) * 0.6, foot);
            cairo_line_to(cr, x, kerb);
        }
        // Cross joints spread towards the viewer, with gaps of 16, 19.5 and 23.8, and so on. They
        // join the path of the leaning joints, and one stroke draws both.
        for (double y = foot + 14, step = 16; y < kerb; y += step, step *= 1.22) {
            cairo_move_to(cr, 0, y);
            cairo_line_to(cr, W, y);
        }
        cairo_stroke(cr);
        setColour(cr, pal(0x9a9a9a));
        cairo_rectangle(cr, 0, kerb, W, 10);
        cairo_fill(cr);
        unsigned road = snow ? 0x9aa2ac : 0x5a606b;
        fillRect(cr, 0, kerb + 10, W, H - kerb - 10, {{0, pal(road)}, {1, pal(mix(road, 0x000000, 0.2))}});
        setColour(cr, pal(0xf4f4f4), 0.85);
        // The road area below starts at this same height, computed separately, so vehicles stand
        // on the near lane. Change both together.
        double laneY = kerb + (H - kerb) * 0.5;
        for (double lx = 20; lx < W; lx += 160)
            cairo_rectangle(cr, lx, laneY, 86, 8);
        cairo_fill(cr);
        if (v.layout == 2) {
            double cx = W * r.uniform(0.2, 0.8);
            setColour(cr, pal(0xf4f4f4), 0.8);
            // Seven stripes, 20 wide and 34 apart, centred on cx.
            for (int k = -3; k <= 3; ++k)
                cairo_rectangle(cr, cx + k * 34 - 10, kerb + 14, 20, H - kerb - 20);
            cairo_fill(cr);
        }
        // Upright streaks on the road look like reflections on wet ground. The street paints its
        // own weather, with rain and snow and nothing for fog.
        if (v.weather == Weather::Rain) {
            for (int i = 0; i < 60; ++i) {
                double x = r.uniform(0, W), y = r.uniform(kerb + 14, H - 10);
                setColour(cr, lit ? 0xffd878 : 0xc8dcf0, 0.22);
                cairo_rectangle(cr, x, y, r.uniform(4, 10), r.uniform(20, 50));
                cairo_fill(cr);
            }
            rain(cr, r, foot);
        }
        if (lit)
            for (double x = 80; x < W; x += 300) {
                setColour(cr, 0x3a3f48);
                cairo_rectangle(cr, x, foot - 150, 8, 160);
                cairo_fill(cr);
                // The glow goes under the bulb, so the bulb keeps a sharp edge.
                lampGlow(cr, x + 4, foot - 154, 80, 0xffe9a0, 0.55);
                setColour(cr, 0xfff4c0);
                cairo_arc(cr, x + 4, foot - 154, 9, 0, kTau);
                cairo_fill(cr);
            }
        if (v.weather == Weather::Snow) snowfall(cr, r, foot, 220);
    };
    // Stays between the house fronts and the kerb, so people do not stand in the road.
    s.areas.push_back(groundArea(Ground, foot + 26, kerb - 4, 135, 0.6, 2.4));
    s.areas.push_back(groundArea(Road, kerb + (H - kerb) * 0.5, H - 12, 150, 0.85, 1.2, Cluster::Rows));
    s.areas.push_back(skyArea(30, H * 0.1, 50, 75, 0.35));
    s.tint = tintFor(v);
    return s;
}

// The layout picks the scene: 0 nebula, 1 moon, 2 asteroids, 3 ringed planet, 4 blue planet, 5 red
// ground. Light, season and weather are not read, and no tint is set.
BackdropScene buildSpace(const Variant& v, Rng& rng) {
    bool ground = v.layout == 1 || v.layout == 5;
    double groundY = H * rng.uniform(0.68, 0.72);
    std::uint64_t seed = rng.next();
    BackdropScene s;
    s.paint = [=](cairo_t* cr) {
        Rng r(seed);
        fillRect(cr, 0, 0, W, H, {{0, 0x0a0722}, {1, 0x1d1450}});
        const unsigned nebula[] = {0x8a3fd1, 0x2fb3c9, 0xd14f9a, 0x4f6fe0};
        for (int i = 0; i < (v.layout == 0 ? 5 : 3); ++i) {
            double x = r.uniform(0, W), y = r.uniform(0, H), rad = r.uniform(220, 420);
            Rgb c = hex(nebula[r.range(0, 3)]);
            cairo_pattern_t* p = cairo_pattern_create_radial(x, y, 0, x, y, rad);
            cairo_pattern_add_color_stop_rgba(p, 0, c.r, c.g, c.b, 0.34);
            cairo_pattern_add_color_stop_rgba(p, 1, c.r, c.g, c.b, 0);
            cairo_set_source(cr, p);
            // Paints the whole picture, but the gradient has faded to zero alpha at its radius and
            // stays so beyond it. A last stop above zero would veil everything.
            cairo_paint(cr);
            cairo_pattern_destroy(p);
        }
        for (int i = 0; i < 420; ++i) {
            double x = r.uniform(0, W), y = r.uniform(0, H), rad = r.uniform(0.7, 2.6);
            cairo_set_source_rgba(cr, 1, 1, r.uniform(0.8, 1), r.uniform(0.4, 0.95));
            cairo_arc(cr, x, y, rad, 0, kTau);
            cairo_fill(cr);
        }
        if (v.layout == 2)
            for (int i = 0; i < 26; ++i) {
                double x = r.uniform(0, W), y = r.uniform(0, H), rad = r.uniform(6, 22);
                setColour(cr, 0x5a5068, 0.9);
                cairo_save(cr);
                cairo_translate(cr, x, y);
                cairo_scale(cr, 1, r.uniform(0.6, 0.9));
                cairo_arc(cr, 0, 0, rad, 0, kTau);
                cairo_restore(cr);
                cairo_fill(cr);
            }
        if (v.layout == 3 || v.layout == 4) {
            // A big planet rising in a corner, ringed or blue.
            bool left = r.chance(0.5);
            // The centre lies below the picture in both cases, and both tops reach 240 above the
            // bottom edge: 300 - 60 and 420 - 180.
            double px = left ? 80 : W - 80, py = v.layout == 4 ? H + 180 : H + 60,
                   pr = v.layout == 4 ? 420 : 300;
            cairo_pattern_t* planet = cairo_pattern_create_radial(px - 80, py - pr * 0.7, 40, px, py, pr);
            if (v.layout == 4) {
                cairo_pattern_add_color_stop_rgb(planet, 0, 0.5, 0.8, 1.0);
                cairo_pattern_add_color_stop_rgb(planet, 1, 0.1, 0.3, 0.7);
            } else {
                cairo_pattern_add_color_stop_rgb(planet, 0, 0.98, 0.72, 0.45);
                cairo_pattern_add_color_stop_rgb(planet, 1, 0.62, 0.28, 0.38);
            }
            cairo_set_source(cr, planet);
            cairo_arc(cr, px, py, pr, 0, kTau);
            cairo_fill(cr);
            cairo_pattern_destroy(planet);
            if (v.layout == 3) {
                cairo_save(cr);
                cairo_translate(cr, px, py);
                cairo_scale(cr, 1, 0.22);
                cairo_set_line_width(cr, 26);
                cairo_set_source_rgba(cr, 1, 0.86, 0.6, 0.6);
                // Half a turn from kTau / 2 runs over the top, as y points down; the lower half
                // would fall below the picture. Stroking while scaled flattens the pen too, so the
                // ring is thin at its top and thicker towards the ends.
                cairo_arc(cr, 0, 0, pr * 1.5, kTau / 2, kTau);
                cairo_stroke(cr);
                cairo_restore(cr);
            }
        }
        if (ground) {
            bool mars = v.layout == 5;
            ridge(cr, r, groundY, 16, mars ? 0xd8804a : 0xb9b6c2, mars ? 0xa8502e : 0x8e8b99, H, 0.7);
            for (int i = 0; i < 22; ++i) {
                // t is the depth on the ground, 0 at its top and 1 at the bottom edge, so craters
                // grow up to a radius of 60 there.
                double x = r.uniform(0, W), y = r.uniform(groundY + 20, H), t = (y - groundY) / (H - groundY);
                double rx = 14 + 46 * t;
                cairo_save(cr);
                cairo_translate(cr, x, y);
                cairo_scale(cr, 1, 0.32);
                setColour(cr, mars ? 0x8a3f22 : 0x77737f, 0.6);
                cairo_arc(cr, 0, 0, rx, 0, kTau);
                cairo_fill(cr);
                setColour(cr, mars ? 0xe89a66 : 0xd2d0da, 0.5);
                // A smaller, lighter ellipse shifted up and left leaves a dark rim at the lower
                // right, which makes the crater look hollow.
                cairo_arc(cr, -rx * 0.1, -rx * 0.15, rx * 0.8, 0, kTau);
                cairo_fill(cr);
                cairo_restore(cr);
            }
        }
    };
    Area space;
    space.place = Space;
    // With ground present, floating objects end 60 above it, and the weight drops from 3 to 1.6
    // because a ground area is added as well.
    space.yFar = 50, space.yNear = ground ? groundY - 60 : H - 50;
    space.x0Far = space.x0Near = 50, space.x1Far = space.x1Near = W - 50;
    space.scaleFar = 60, space.scaleNear = 120;
    space.standing = false;
    space.weight = ground ? 1.6 : 3;
    space.cluster = Cluster::Scatter;
    s.areas.push_back(space);
    if (ground) s.areas.push_back(groundArea(Ground, groundY + 30, H - 12, 140, 0.6, 1.6));
    return s;
}

} // namespace

// Layout numbers choose the picture within a builder: for the street 0 has shops, 1 plain fronts,
// 2 shops and a crossing.
void addTownThemes(std::vector<Theme>& t) {
    using L = Light;
    using S = Season;
    using Wx = Weather;
    t.push_back({"city street",
                 City,
                 buildCity,
                 {{"shopping street", L::Noon, S::Summer, Wx::Clear, 0},
                  {"street at dusk", L::Evening, S::Autumn, Wx::Clear, 2},
                  {"street by night", L::Night, S::Summer, Wx::Clear, 1},
                  {"rainy street", L::Noon, S::Autumn, Wx::Rain, 0},
                  {"snowy street", L::Noon, S::Winter, Wx::Snow, 2},
                  {"morning crossing", L::Morning, S::Spring, Wx::Clear, 2}}});
    t.push_back({"space",
                 Cosmos,
                 buildSpace,
                 {{"nebula", L::Night, S::Summer, Wx::Clear, 0},
                  {"on the moon", L::Night, S::Summer, Wx::Clear, 1},
                  {"asteroid field", L::Night, S::Summer, Wx::Clear, 2},
                  {"ringed planet", L::Night, S::Summer, Wx::Clear, 3},
                  {"over the earth", L::Night, S::Summer, Wx::Clear, 4},
                  {"on a red planet", L::Night, S::Summer, Wx::Clear, 5}}});
}

} // namespace assetgen::pictures
