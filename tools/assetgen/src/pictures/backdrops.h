// backdrops.h — the places pictures show: themes, each in several variants (time of day, season,
// weather, layout), and what one backdrop offers the objects: painted depth and the areas they
// stand on, each with its perspective.
#pragma once

#include "../core/rng.h"
#include "geometry.h"

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace assetgen::pictures {

enum class Light { Morning, Noon, Evening, Night };
enum class Season { Spring, Summer, Autumn, Winter };
enum class Weather { Clear, Cloudy, Rain, Snow, Fog };

struct Variant {
    std::string name; // e.g. "autumn afternoon"
    Light light = Light::Noon;
    Season season = Season::Summer;
    Weather weather = Weather::Clear;
    int layout = 0;          // the theme's own choice of geometry
    std::uint32_t pools = 0; // sticker pools besides the theme's
};

// How objects gather on a surface: in patches around a few centres (a flower bed, a herd), in
// rows along it (a shelf, parked cars), or spread evenly (birds, stars).
enum class Cluster { Patches, Rows, Scatter };

// Where objects may stand. Contact points (the bottom of a standing object, the centre of a
// floating one) lie between the far and the near line; the usable span narrows with depth, and
// objects are drawn `scale` pixels per (softened) size unit, interpolated with depth.
struct Area {
    unsigned place = 0; // one Place bit
    double yFar = 0, yNear = 0;
    double x0Far = 0, x1Far = kWidth, x0Near = 0, x1Near = kWidth;
    double scaleFar = 100, scaleNear = 100;
    bool standing = true; // stands on its contact point and casts a contact shadow
    double shadow = 0.28; // darkness of that shadow
    double maxHeight = 0; // pixels an object may rise above its contact point (0: any)
    double weight = 1;    // share of the picture's objects
    Cluster cluster = Cluster::Patches;
    std::vector<Box> avoid; // contact points never lie in these (a pond on a lawn, a window on a wall)
};

// A colour laid over every object, so objects sit in the backdrop's light.
struct Tint {
    unsigned colour = 0;
    double alpha = 0;
};

struct BackdropScene {
    std::function<void(cairo_t*)> paint; // paints the full picture
    std::vector<Area> areas;
    std::optional<Tint> tint;
};

struct Theme {
    std::string name;
    std::uint32_t pools = 0;
    BackdropScene (*build)(const Variant& variant, Rng& rng) = nullptr;
    std::vector<Variant> variants; // the first four are the main sequence's, the rest the others'
};

constexpr int kMainVariants = 4;

struct Backdrop {
    const Theme* theme = nullptr;
    int variant = 0;
    const Variant& look() const { return theme->variants[static_cast<size_t>(variant)]; }
    std::string name() const { return theme->name + " / " + look().name; }
    std::uint32_t pools() const { return theme->pools | look().pools; }
    bool operator==(const Backdrop& o) const { return theme == o.theme && variant == o.variant; }
};

const std::vector<Theme>& themes();
const Theme* themeByName(const std::string& name);

// Builds one backdrop's painting and areas; the seed varies the layout within the variant.
BackdropScene buildBackdrop(const Backdrop& backdrop, std::uint64_t seed);

} // namespace assetgen::pictures
