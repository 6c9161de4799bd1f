// backdrop_paint.h — the painting kit of the backdrops: colours in the backdrop's light, skies,
// hills, mountains, tree lines, ground textures in perspective, water, weather, and the parts of
// rooms (walls, floors, windows, shelves, tables).
#pragma once

#include "backdrops.h"

#include <initializer_list>
#include <utility>

namespace assetgen::pictures::paint {

constexpr double W = kWidth;
constexpr double H = kHeight;
constexpr double kTau = 6.283185307179586;

struct Rgb {
    double r = 0, g = 0, b = 0;
};
Rgb hex(unsigned v);
unsigned mix(unsigned a, unsigned b, double t); // a at t 0, b at t 1

// Colours as the backdrop's light shows them: warm at morning and evening, dark blue at night.
struct Palette {
    Light light = Light::Noon;
    Weather weather = Weather::Clear;
    unsigned operator()(unsigned colour) const;
};

void setColour(cairo_t* cr, unsigned rgb, double alpha = 1);
using Stops = std::initializer_list<std::pair<double, unsigned>>;
void fillRect(cairo_t* cr, double x, double y, double w, double h, Stops stops);       // vertical gradient
void fillRectAcross(cairo_t* cr, double x, double y, double w, double h, Stops stops); // horizontal

// A sky over [0, bottom]: its gradient, sun or moon and stars by the light, clouds by the weather.
void sky(cairo_t* cr, Rng& rng, const Palette& pal, double bottom, double sunX = -1);
void cloud(cairo_t* cr, double x, double y, double s, unsigned colour, double alpha);

// A rolling ridge whose top wavers around baseY, filled down to bottomY with a gradient.
void ridge(cairo_t* cr, Rng& rng, double baseY, double amplitude, unsigned top, unsigned bottom,
           double bottomY = H, double waves = 1);
// Jagged mountains standing on baseY, with snow caps when capped.
void mountains(cairo_t* cr, Rng& rng, double baseY, double height, unsigned body, unsigned shade, bool capped,
               unsigned cap = 0xffffff);
// A far row of trees along baseY: round crowns, pointed firs or palms.
enum class Trees { Round, Firs, Palms };
void treeLine(cairo_t* cr, Rng& rng, double baseY, double height, Trees kind, unsigned colour,
              unsigned trunk);
// Grass tufts, pebbles or flowers over [y0, y1], smaller and denser towards y0 (far).
void tufts(cairo_t* cr, Rng& rng, int count, double y0, double y1, unsigned colour, double alpha,
           double nearSize);
void dots(cairo_t* cr, Rng& rng, int count, double y0, double y1, unsigned colour, double alpha,
          double nearSize);
// A path that winds from the bottom edge to a point on the horizon.
void path(cairo_t* cr, Rng& rng, double horizonY, double farX, double nearX, double nearWidth,
          unsigned colour, unsigned edge);
// Water between y0 and y1 with glints; its colour runs from far to near.
void water(cairo_t* cr, Rng& rng, double y0, double y1, unsigned far, unsigned near, int glints);
// A rail fence of posts along y (posts of the given height), or a white picket fence.
void fence(cairo_t* cr, double y, double height, double spacing, unsigned colour, bool picket);

// Weather laid over the painted backdrop, in the sky and the far ground only (never over objects).
void rain(cairo_t* cr, Rng& rng, double bottom);
void snowfall(cairo_t* cr, Rng& rng, double bottom, int count);
void fog(cairo_t* cr, double y, double height, unsigned colour, double alpha);

// Rooms.
enum class Wallpaper { Plain, Stripes, Dots, Diamonds, Tiles, Planks };
void wall(cairo_t* cr, double y0, double y1, unsigned base, unsigned pattern, Wallpaper kind);
void woodFloor(cairo_t* cr, double y0, unsigned light, unsigned dark, double vanishX);
void tileFloor(cairo_t* cr, double y0, unsigned a, unsigned b, double vanishX);
void window(cairo_t* cr, Rng& rng, const Palette& pal, double x, double y, double w, double h,
            unsigned frame);
void shelfBoard(cairo_t* cr, double x0, double x1, double y, unsigned wood);
// A table top as a trapezoid from (x0Far..x1Far, yFar) to (x0Near..x1Near, yNear), with its edge.
void tableTop(cairo_t* cr, double yFar, double yNear, double x0Far, double x1Far, double x0Near,
              double x1Near, unsigned top, unsigned edge, double edgeHeight);
void cloth(cairo_t* cr, double yFar, double yNear, double x0Far, double x1Far, double x0Near, double x1Near,
           unsigned base, unsigned checks);
void rug(cairo_t* cr, double cx, double cy, double rx, double ry, std::initializer_list<unsigned> rings);
void lampGlow(cairo_t* cr, double x, double y, double r, unsigned colour, double alpha);

// A surface on a ground plane: objects at its far line are farFraction of their size at the near
// line, and grow linearly with depth in between (a camera a little above the ground).
Area groundArea(unsigned place, double yFar, double yNear, double nearScale, double farFraction,
                double weight, Cluster cluster = Cluster::Patches);
Tint tintFor(const Variant& v);
Area skyArea(double y0, double y1, double farScale, double nearScale, double weight);

} // namespace assetgen::pictures::paint
