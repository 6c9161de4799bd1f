// changes.h — proposing one difference: a whole object removed, added, recoloured, mirrored,
// swapped, resized or turned, or a change inside one object's drawing: a part recoloured, taken
// out or added, one of several alike parts gone, a pattern laid over a part.
#pragma once

#include "layout.h"

#include <functional>
#include <optional>

namespace assetgen::pictures {

struct Change {
    ChangeKind kind = ChangeKind::Remove;
    int target = -1;           // index into picture A's items; -1 for an added object
    std::optional<Item> after; // the object as picture B shows it; none when it is gone
    Box footprint;             // every pixel the change may touch
    Box changed;               // what no object drawn later may cover
};

struct ChangeMaker {
    const Context& context;
    const Placer& placer;
    const std::vector<Item>& items; // picture A, in drawing order
    Rng& rng;
    // Whether a change over the box could still get a zone clear of the others and the border.
    std::function<bool(const Box&)> room = [](const Box&) { return true; };

    // nullopt when this try found nothing of the kind (the caller tries again or another kind).
    std::optional<Change> propose(ChangeKind kind, const std::vector<bool>& used,
                                  const std::vector<Item>& added);

    // Objects drawn after position `index` (or, for an object not in A, nearer than `depth`)
    // that touch the box.
    bool coveredLater(const Box& box, int index, double depth, const std::vector<Item>& added) const;

private:
    double minPartPixels() const; // a part smaller than this at its drawn size makes no fair change
    int pickTarget(const std::vector<bool>& used, const std::vector<Item>& added, bool inside);
    std::optional<Change> whole(ChangeKind kind, int target, const std::vector<Item>& added);
    std::optional<Change> insideChange(ChangeKind kind, int target, const std::vector<Item>& added);
    std::optional<Change> addObject(const std::vector<Item>& added);
};

// A colour far from the given one in hue and lightness (so red-green blind players see it too).
unsigned contrastingColour(unsigned rgb, Rng& rng);

} // namespace assetgen::pictures
