// themes.h — the scene themes: a painted background and the regions where clip art may stand.
#pragma once

#include "../core/rng.h"

#include <cairo.h>

#include <string>
#include <vector>

namespace assetgen::pictures {

// Where one kind of object stands; positions are of the object's centre, as fractions of the picture.
struct Region {
    double x0, y0, x1, y1;
    std::vector<std::string> icons; // fluent-emoji-flat names
    double minSize, maxSize;        // pixels, before the clutter factor
    double weight = 1;              // share of the objects placed here
    bool shadow = true;             // stands on the ground and casts a soft shadow
    bool perspective = true;        // nearer (lower) objects are larger
};

struct Theme {
    std::string name;
    void (*paint)(cairo_t* cr, Rng& rng); // the background, at the full picture size
    std::vector<Region> decor;            // large scenery behind everything, never changed
    int decorMin = 0, decorMax = 0;
    std::vector<Region> regions; // the objects that differences are made of
};

const std::vector<Theme>& themes();
const Theme* themeByName(const std::string& name);
// The theme's object lists and placement figures as text, for the picture jobs' keys: a change to
// a theme's regions redoes that theme's pictures (a change to its painting still needs a version bump).
std::string themeKey(const Theme& theme);

} // namespace assetgen::pictures
