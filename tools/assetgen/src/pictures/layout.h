// layout.h — placing stickers in a backdrop: each on an area its sticker may stand on, sized by
// its size class and the area's perspective, gathered the way things gather there, overlapping
// only as much as the picture's difficulty allows, and drawn from far to near.
#pragma once

#include "plan.h"
#include "stickers.h"

#include <optional>

namespace assetgen::pictures {

struct Placer {
    const Context& context;
    const PictureEntry& entry;
    const BackdropScene& backdrop;
    Rng& rng;

    // Objects shrink as pictures fill up, down to a size that still reads.
    double clutterScale() const;
    double maxOverlap() const; // share of the smaller object another may cover
    double gap() const;        // pixels kept free around objects in sparse pictures

    // A sticker standing (or floating) at x, y of an area; depth 0 far .. 1 near for floating
    // areas (standing areas take it from y). nullopt when it cannot be drawn or does not fit.
    std::optional<Item> makeItem(const Sticker& sticker, int area, double x, double y, double depth,
                                 double boost = 1) const;
    // The stickers of the palette that may stand on the area.
    std::vector<const Sticker*> poolFor(int area, bool scenery) const;
    // True when the item stays inside the picture and its area, off the area's avoided boxes.
    bool fits(const Item& item) const;
    // True when the item overlaps the others no more than the picture allows.
    bool roomFor(const Item& item, const std::vector<Item>& others, int except = -1) const;

    Scene layout();
};

// Height in the world to drawn size: a softened power, so insects stay visible and buses do not
// fill the picture.
double softSize(double size);

// Drawing order: sky and wall first, floating things by depth, shelves, then everything that
// stands, from the back to the front.
double depthKey(const Area& area, double contactY, double depth);

} // namespace assetgen::pictures
