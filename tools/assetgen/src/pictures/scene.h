// scene.h — one picture as a list of placed stickers over a backdrop, and its drawing.
#pragma once

#include "../core/image.h"
#include "../job.h"
#include "backdrops.h"
#include "geometry.h"

#include <cairo.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace assetgen::pictures {

// A colour change of a whole sticker: its hues turned and its lightness moved, so the change also
// reads for players who do not tell red from green.
struct Recolour {
    double hueShift = 0;  // degrees
    double lightness = 0; // added to HSL lightness, -1..1
};

struct Item {
    std::string icon;
    std::shared_ptr<const std::string> document; // an edited drawing of the icon; null: the icon's own
    double cx = 0, cy = 0;                       // centre of the icon's square, pixels
    double size = 100;                           // side of the icon's square, pixels
    double rotation = 0;                         // degrees, clockwise
    bool mirrored = false;
    std::optional<Recolour> recolour;
    Box tight{0, 0, 1, 1};  // the drawn part of the icon's square (fractions of its side)
    double shadowAlpha = 0; // a contact shadow under the drawn part's bottom when above 0
    bool decor = false;     // scenery: never changed as a whole
    int area = -1;          // which area of the backdrop it stands on
    double depth = 0;       // drawing order: far (low) to near (high)
    double nearness = 0;    // 0 at its area's far line .. 1 at the near line (sizes follow it)

    Box body() const;      // the drawn part, pixels (rotation included)
    Box footprint() const; // everything it paints: body, shadow and antialiasing
    double contactY() const { return cy + size * (tight.y1 - 0.5); }
    // A point of the icon's own square (fractions of its side) in picture pixels, and back.
    void toPicture(double u, double v, double* x, double* y) const;
    void toIcon(double x, double y, double* u, double* v) const;
};

struct Scene {
    std::shared_ptr<const BackdropScene> backdrop;
    std::shared_ptr<Surface> background; // the backdrop painted once at full size, shared by renders
    std::vector<Item> items;             // in drawing order
};

// Paints the scene's backdrop into `background` when it is not there yet.
void prepareBackground(Scene& scene);

// Draws the scene with the picture's pixel (originX, originY) at the surface's top left; items
// that cannot touch a surface of the given size are left out. False with a message when an icon
// is unknown or does not render.
bool renderScene(const Context& context, const Scene& scene, cairo_t* cr, int surfaceWidth, int surfaceHeight,
                 std::string* error, int originX = 0, int originY = 0);

// Draws one item alone, transparent around it, with the picture's pixel (originX, originY) at
// the surface's top left (no shadow, no tint): what an edit of its drawing changes.
bool renderItemAlone(const Context& context, const Item& item, cairo_t* cr, int originX, int originY);

} // namespace assetgen::pictures
