// Backdrops by and under water: the beach, the harbour and the reef. Boats float on the water
// surface (smaller towards the horizon), people and things stand on sand or the quay, fish swim
// at any depth under water and shells lie on the sea floor.
#include "backdrop_paint.h"
#include "stickers.h"
#include "themes_list.h"

#include <cmath>

namespace assetgen::pictures {

using namespace paint;

namespace {

// A single t places and sizes each glint between y0 (far) and y1 (near), so glints widen, thicken
// and stray more towards the viewer: t = 0.5 gives one 40 wide and 3 high, up to 10 off centre.
void moonPath(cairo_t* cr, Rng& r, double x, double y0, double y1) {
    for (int i = 0; i < 40; ++i) {
        double t = r.uniform(), y = y0 + (y1 - y0) * t, w = 10 + 60 * t;
        cairo_set_source_rgba(cr, 1, 0.96, 0.8, 0.35);
        cairo_rectangle(cr, x - w / 2 + r.uniform(-20, 20) * t, y, w, 2 + 2 * t);
        cairo_fill(cr);
    }
}

// Positions are settled once here and used by both the paint closure and the areas, so boats and
// people match what is painted. The closure is returned inside s and therefore copies v, pal and
// the numbers. Adding or reordering rng draws changes the picture a given rng state yields.
BackdropScene buildBeach(const Variant& v, Rng& rng) {
    Palette pal{v.light, v.weather};
    double horizon = H * rng.uniform(0.37, 0.42);
    // The shore is a share of what lies below the horizon, so it cannot rise above it; over both
    // ranges it stays between about 0.56 H and 0.63 H.
    double shoreY = horizon + (H - horizon) * rng.uniform(0.3, 0.36);
    std::uint64_t seed = rng.next();
    double sunX = W * rng.uniform(0.15, 0.85);
    BackdropScene s;
    s.paint = [=](cairo_t* cr) {
        // A new generator from the stored seed on each call makes repeated painting give the same
        // picture.
        Rng r(seed);
        sky(cr, r, pal, horizon + 2, sunX);
        if (v.layout == 1) {
            double ix = W * r.uniform(0.2, 0.8);
            treeLine(cr, r, horizon - 2, 60, Trees::Palms, pal(0x3f8a4a), pal(0x7a5a3a));
            setColour(cr, pal(0xe8d29a));
            // The path is built under a squashed scale, giving an ellipse with half-axes 180 and
            // 14.4. Cairo keeps the path across the restore, and the colour was set before the
            // save, so the fill uses both. The water painted next covers the lower part.
            cairo_save(cr);
            cairo_translate(cr, ix, horizon + 2);
            cairo_scale(cr, 1, 0.08);
            cairo_arc(cr, 0, 0, 180, 0, kTau);
            cairo_restore(cr);
            cairo_fill(cr);
        }
        water(cr, r, horizon, shoreY, pal(0x1f86c0), pal(0x58c6df), 70);
        if (v.light == Light::Night || v.light == Light::Evening) moonPath(cr, r, sunX, horizon + 4, shoreY);
        if (v.layout == 2) {
            for (int side = 0; side < 2; ++side) {
                double x = side ? W : 0, dir = side ? -1 : 1;
                cairo_move_to(cr, x, horizon - 90);
                cairo_curve_to(cr, x + dir * 160, horizon - 110, x + dir * 240, horizon + 20, x + dir * 330,
                               shoreY + 10);
                cairo_line_to(cr, x, shoreY + 10);
                cairo_close_path(cr);
                setColour(cr, pal(0xa28670));
                cairo_fill(cr);
                setColour(cr, pal(0x7e6656), 0.6);
                cairo_move_to(cr, x + dir * 60, horizon - 60);
                cairo_curve_to(cr, x + dir * 140, horizon, x + dir * 180, shoreY - 40, x + dir * 240,
                               shoreY + 10);
                cairo_line_to(cr, x, shoreY + 10);
                cairo_close_path(cr);
                cairo_fill(cr);
            }
        }
        // Foam first, then sand from 16 lower: the sand covers the foam's lower part and leaves a
        // narrow surf line.
        ridge(cr, r, shoreY, 6, 0xffffff, pal(0xf2e6c2), shoreY + 24, 2);
        ridge(cr, r, shoreY + 16, 8, pal(0xe2c78a), pal(0xf3dca4), H, 1);
        fillRect(cr, 0, shoreY + 60, W, H - shoreY - 60, {{0, pal(0xf3dca4)}, {1, pal(0xecc77c)}});
        dots(cr, r, 180, shoreY + 30, H, pal(0xd2ae68), 0.45, 5);
        dots(cr, r, 60, shoreY + 30, H, pal(0xffffff), 0.5, 3);
        if (v.weather == Weather::Rain) rain(cr, r, horizon);
    };
    // The margins keep floating things clear of the horizon and the surf. The shadow has to be
    // changed before push_back, which stores a copy.
    Area sea = groundArea(WaterSurface, horizon + 18, shoreY - 16, 100, 0.38, 1.2, Cluster::Scatter);
    sea.shadow = 0.1;
    s.areas.push_back(sea);
    s.areas.push_back(groundArea(Ground, shoreY + 34, H - 12, 150, 0.6, 3));
    s.areas.push_back(skyArea(30, horizon - 50, 55, 85, 0.6));
    s.tint = tintFor(v);
    return s;
}

// Works like the beach builder, but the quay height is a share of the whole picture; the two
// ranges still leave at least 0.26 H of water between horizon and quay.
BackdropScene buildHarbour(const Variant& v, Rng& rng) {
    Palette pal{v.light, v.weather};
    double horizon = H * rng.uniform(0.34, 0.38);
    double quayY = H * rng.uniform(0.64, 0.68);
    std::uint64_t seed = rng.next();
    BackdropScene s;
    s.paint = [=](cairo_t* cr) {
        Rng r(seed);
        sky(cr, r, pal, horizon + 2);
        if (v.layout == 2) {
            mountains(cr, r, horizon + 2, 180, pal(mix(0x8ea6c0, 0xc4dcec, 0.3)),
                      pal(mix(0x7088a8, 0xc4dcec, 0.3)), true, pal(0xffffff));
            treeLine(cr, r, horizon + 6, 50, Trees::Firs, pal(0x4f7e5e), pal(0x4a3424));
        } else {
            // A far town of coloured houses on the other shore.
            const unsigned walls[] = {0xf2b880, 0xe8a5a0, 0xf5d98c, 0xb8d8b0, 0xc9d7e8, 0xd4bce6};
            // Steps of 40 to 70 against widths of 36 to 60 let neighbours overlap by up to 20 or
            // stand up to 34 apart.
            for (double x = r.uniform(-30, 0); x < W; x += r.uniform(40, 70)) {
                double w = r.uniform(36, 60), h = r.uniform(30, 70);
                setColour(cr, pal(mix(walls[r.range(0, 5)], 0xc4dcec, 0.35)));
                // Walls go 4 below the horizon, where the water painted later hides them, so no
                // sky shows under a house.
                cairo_rectangle(cr, x, horizon - h, w, h + 4);
                cairo_fill(cr);
                setColour(cr, pal(mix(0xa8483c, 0xc4dcec, 0.35)));
                cairo_move_to(cr, x - 3, horizon - h);
                cairo_line_to(cr, x + w / 2, horizon - h - w * 0.4);
                cairo_line_to(cr, x + w + 3, horizon - h);
                cairo_close_path(cr);
                cairo_fill(cr);
                if (v.light == Light::Night || v.light == Light::Evening) {
                    // Not passed through pal, so the windows keep their full warm colour while the
                    // walls take on the evening or night light.
                    setColour(cr, 0xffd878, 0.8);
                    cairo_rectangle(cr, x + w * 0.3, horizon - h * 0.6, 5, 7);
                    cairo_fill(cr);
                }
            }
        }
        water(cr, r, horizon, quayY, pal(0x3b8fb8), pal(0x2a6f98), 90);
        // Fog comes after the water and far shore but before the quay, so the paving and posts in
        // front are drawn over it.
        if (v.weather == Weather::Fog) fog(cr, horizon + 20, 140, 0xeef2f5, 0.8);
        // The quay: stone edge, then paving in perspective.
        setColour(cr, pal(0x8a8278));
        cairo_rectangle(cr, 0, quayY - 4, W, 20);
        cairo_fill(cr);
        fillRect(cr, 0, quayY + 16, W, H - quayY - 16, {{0, pal(0xc9beaa)}, {1, pal(0xb0a48e)}});
        setColour(cr, pal(0x958a76), 0.5);
        cairo_set_line_width(cr, 2);
        // Each gap is 1.25 times the last, so joints spread towards the viewer: quayY + 30, + 48,
        // + 70.5 and so on. They form one path, stroked once after the loop.
        for (double y = quayY + 30, step = 18; y < H; y += step, step *= 1.25) {
            cairo_move_to(cr, 0, y);
            cairo_line_to(cr, W, y);
        }
        cairo_stroke(cr);
        for (double x = 40; x < W; x += 220) {
            setColour(cr, pal(0x3d3d44));
            cairo_rectangle(cr, x, quayY - 22, 16, 24);
            cairo_fill(cr);
            if (v.light == Light::Night || v.light == Light::Evening)
                lampGlow(cr, x + 8, quayY - 30, 60, 0xffe9a0, 0.4);
        }
        if (v.weather == Weather::Rain) rain(cr, r, horizon);
    };
    Area sea = groundArea(WaterSurface, horizon + 20, quayY - 14, 120, 0.36, 1.6, Cluster::Scatter);
    sea.shadow = 0.1;
    s.areas.push_back(sea);
    s.areas.push_back(groundArea(Ground, quayY + 34, H - 12, 145, 0.7, 2.4));
    s.areas.push_back(skyArea(30, horizon - 60, 55, 85, 0.5));
    s.tint = tintFor(v);
    return s;
}

BackdropScene buildReef(const Variant& v, Rng& rng) {
    double seabedY = H * rng.uniform(0.76, 0.8);
    std::uint64_t seed = rng.next();
    // True for the deep layout as well as at night; it picks the muted colours below, as this
    // theme does not use a palette.
    bool dark = v.layout == 1 || v.light == Light::Night;
    BackdropScene s;
    s.paint = [=](cairo_t* cr) {
        Rng r(seed);
        // Night is tested first because dark is true at night as well; the other way round this
        // gradient would never be reached.
        if (v.light == Light::Night)
            fillRect(cr, 0, 0, W, H, {{0, 0x0e2f52}, {1, 0x04142a}});
        else if (dark)
            fillRect(cr, 0, 0, W, H, {{0, 0x2a8cc4}, {0.6, 0x11508a}, {1, 0x0a3566}});
        else if (v.layout == 4)
            fillRect(cr, 0, 0, W, H, {{0, 0x8ee4f0}, {0.6, 0x3cb8d8}, {1, 0x2a94c0}});
        else
            fillRect(cr, 0, 0, W, H, {{0, 0x62d0ee}, {0.55, 0x1f86c0}, {1, 0x0e5a93}});
        // Light rays from the surface.
        for (int i = 0; i < 7; ++i) {
            // The range starts 100 beyond the left edge because the rays lean right: at x = -100
            // the foot spans -50 to 70. All rays join one path filled once, so crossing rays do
            // not add up to a brighter patch.
            double x = r.uniform(-100, W);
            cairo_move_to(cr, x - 30, 0);
            cairo_line_to(cr, x + 30, 0);
            cairo_line_to(cr, x + 170, seabedY);
            cairo_line_to(cr, x + 50, seabedY);
            cairo_close_path(cr);
        }
        cairo_set_source_rgba(cr, 1, 1, 1, dark ? 0.04 : 0.08);
        cairo_fill(cr);
        // Far reef in haze.
        unsigned farRock = dark ? 0x1d4f7a : 0x3f8ab0;
        ridge(cr, r, seabedY - 50, 40, farRock, farRock, seabedY + 20, 1.6);
        if (v.layout == 2) {
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            for (int i = 0; i < 22; ++i) {
                double x = r.uniform(0, W), h = r.uniform(250, 520);
                setColour(cr, r.chance(0.5) ? 0x3c8a4a : 0x2f7040, 0.85);
                cairo_set_line_width(cr, r.uniform(10, 18));
                cairo_move_to(cr, x, seabedY + 10);
                cairo_curve_to(cr, x - 40, seabedY - h * 0.4, x + 40, seabedY - h * 0.7, x - 10, seabedY - h);
                cairo_stroke(cr);
            }
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
        }
        if (v.layout == 3) {
            // A sunken ship's hull lying on its side.
            double x = W * r.uniform(0.3, 0.7);
            setColour(cr, 0x3a4d5a, 0.85);
            cairo_move_to(cr, x - 330, seabedY + 10);
            cairo_curve_to(cr, x - 300, seabedY - 150, x + 200, seabedY - 190, x + 340, seabedY - 60);
            cairo_line_to(cr, x + 300, seabedY + 10);
            cairo_close_path(cr);
            cairo_fill(cr);
            setColour(cr, 0x2a3a46, 0.9);
            for (int k = 0; k < 4; ++k) {
                // Each porthole sits 110 further right and 8 higher, following the hull's slope.
                // Filling at once clears the path; otherwise cairo would join each arc to the one
                // before.
                cairo_arc(cr, x - 160 + k * 110, seabedY - 70 - k * 8, 16, 0, kTau);
                cairo_fill(cr);
            }
            setColour(cr, 0x4a5d68, 0.85);
            cairo_rectangle(cr, x + 40, seabedY - 330, 16, 200);
            cairo_fill(cr);
        }
        unsigned sandFar = dark ? 0xa89a70 : 0xeed79a, sandNear = dark ? 0x8c7c58 : 0xd4b06a;
        // Painted after the kelp and the hull, whose feet reach 10 below seabedY, so that the sand
        // buries them.
        ridge(cr, r, seabedY, 12, sandFar, sandNear, H, 0.8);
        dots(cr, r, 160, seabedY + 8, H, dark ? 0x6a5c40 : 0xc49c58, 0.5, 6);
        cairo_set_line_width(cr, 2);
        for (int i = 0; i < 34; ++i) {
            cairo_set_source_rgba(cr, 1, 1, 1, 0.45);
            cairo_arc(cr, r.uniform(0, W), r.uniform(0, seabedY - 60), r.uniform(3, 9), 0, kTau);
            cairo_stroke(cr);
        }
        if (v.light == Light::Night)
            for (int i = 0; i < 50; ++i)
                lampGlow(cr, r.uniform(0, W), r.uniform(0, seabedY), 10, 0x7af0ff, 0.5);
    };
    Area sea;
    // Equal far and near x limits make a plain rectangle of open water, and standing is off
    // because fish need no ground.
    sea.place = Water;
    sea.yFar = 50, sea.yNear = seabedY - 50;
    sea.x0Far = sea.x0Near = 50, sea.x1Far = sea.x1Near = W - 50;
    sea.scaleFar = 70, sea.scaleNear = 130;
    sea.standing = false;
    sea.weight = 3;
    sea.cluster = Cluster::Scatter;
    s.areas.push_back(sea);
    s.areas.push_back(groundArea(Seabed, seabedY + 24, H - 12, 140, 0.65, 1.5));
    // Chosen here and not by tintFor, to give a blue tint that strengthens with darkness: 0.08 in
    // bright water, 0.18 in the deep layout, 0.3 at night.
    s.tint = v.light == Light::Night ? Tint{0x0a2040, 0.3} : Tint{0x1080b0, dark ? 0.18 : 0.08};
    return s;
}

} // namespace

// The number in a variant is v.layout and has a meaning only to that theme's builder: 2 gives
// headlands at the beach, mountains in the harbour and kelp in the reef. A value the builder does
// not test gives its default scene.
void addWaterThemes(std::vector<Theme>& t) {
    using L = Light;
    using S = Season;
    using Wx = Weather;
    t.push_back({"beach",
                 Beach,
                 buildBeach,
                 {{"sunny beach", L::Noon, S::Summer, Wx::Clear, 0},
                  {"beach at sunset", L::Evening, S::Summer, Wx::Clear, 0},
                  {"lagoon island", L::Noon, S::Summer, Wx::Clear, 1},
                  {"rocky cove", L::Morning, S::Summer, Wx::Clear, 2},
                  {"breezy clouds", L::Noon, S::Summer, Wx::Cloudy, 0},
                  {"moonlit beach", L::Night, S::Summer, Wx::Clear, 2}}});
    t.push_back({"harbour",
                 Harbour,
                 buildHarbour,
                 {{"harbour town", L::Noon, S::Summer, Wx::Clear, 0},
                  {"harbour at dusk", L::Evening, S::Summer, Wx::Clear, 0},
                  {"mountain lake", L::Noon, S::Summer, Wx::Clear, 2},
                  {"foggy morning", L::Morning, S::Autumn, Wx::Fog, 0},
                  {"harbour lights", L::Night, S::Summer, Wx::Clear, 0},
                  {"rainy quay", L::Noon, S::Autumn, Wx::Rain, 2}}});
    t.push_back({"reef",
                 Reef,
                 buildReef,
                 {{"coral reef", L::Noon, S::Summer, Wx::Clear, 0},
                  {"deep blue", L::Noon, S::Summer, Wx::Clear, 1},
                  {"kelp forest", L::Noon, S::Summer, Wx::Clear, 2},
                  {"sunken ship", L::Noon, S::Summer, Wx::Clear, 3, Treasure},
                  {"sunny lagoon", L::Noon, S::Summer, Wx::Clear, 4},
                  {"night dive", L::Night, S::Summer, Wx::Clear, 3, Treasure}}});
}

} // namespace assetgen::pictures
