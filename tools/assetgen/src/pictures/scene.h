// scene.h — one picture as a list of clip-art items over a themed background, and its drawing.
#pragma once

#include "../job.h"
#include "geometry.h"
#include "themes.h"

#include <cairo.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace assetgen::pictures {

// A colour change of an item: its hues turned and its lightness moved, so the change also reads
// for players who do not tell red from green.
struct Recolour {
    double hueShift = 0;  // degrees
    double lightness = 0; // added to HSL lightness, -1..1
};

struct Item {
    std::string icon;
    double cx = 0, cy = 0; // centre, pixels
    double size = 100;     // side of the icon's square, pixels
    double rotation = 0;   // degrees, clockwise
    bool mirrored = false;
    std::optional<Recolour> recolour;
    bool shadow = false;
    bool decor = false; // background scenery: never changed, may be overlapped
    int region = -1;    // index of the theme region it was placed from

    // Everything the item paints (its shadow and antialiasing included), in pixels.
    Box footprint() const;
};

struct Scene {
    const Theme* theme = nullptr;
    std::uint64_t backgroundSeed = 0;
    std::vector<Item> items; // in drawing order
};

// Draws the scene with the picture's pixel (originX, originY) at the surface's top left; items
// that cannot touch a surface of the given size are left out. False with a message when an icon
// is unknown or does not render.
bool renderScene(const Context& context, const Scene& scene, cairo_t* cr, int surfaceWidth, int surfaceHeight,
                 std::string* error, int originX = 0, int originY = 0);

} // namespace assetgen::pictures
