/*
 * Turns a kind of change into one concrete difference for a spot-the-difference picture, or into
 * nothing when the attempt fails. Propose sends an addition straight to addObject; for the rest it
 * lets pickTarget choose an item and hands that to whole or insideChange, depending on whether the
 * object or a detail of its icon is to change. The three builders work on copies and give back a
 * Change holding the edited item and the box it touches. They read the same items, placer and
 * random generator, so the order of random draws decides the result for a given seed. Accepted
 * changes come back in through the used and added arguments, which the caller keeps up to date.
 */
#include "changes.h"

#include "colour.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace assetgen::pictures {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDocSide = 32; // the icons' view box

// An item drawn alone on a scratch surface over a box of the picture.
struct Scratch {
    // Owns the pixels that data points into, so data may be read only while this surface lives.
    Surface surface;
    int ox = 0, oy = 0, w = 0, h = 0;
    const std::uint32_t* data = nullptr;
    int stride = 0; // pixels per row
    std::uint32_t at(int x, int y) const { return data[static_cast<size_t>(y) * stride + x]; }
};

// The box is rounded outward to whole pixels: x from 10.4 to 20.2 gives ox 10 and w 11. Two items
// drawn over the same box therefore get the same origin and size and can be compared pixel by
// pixel. An empty box or an item that can't be rendered gives nothing.
std::optional<Scratch> drawAlone(const Context& context, const Item& item, const Box& over) {
    Scratch s;
    s.ox = static_cast<int>(std::floor(over.x0)), s.oy = static_cast<int>(std::floor(over.y0));
    s.w = static_cast<int>(std::ceil(over.x1)) - s.ox, s.h = static_cast<int>(std::ceil(over.y1)) - s.oy;
    if (s.w <= 0 || s.h <= 0) return std::nullopt;
    s.surface = makeSurface(s.w, s.h);
    {
        Cairo cr = makeCairo(s.surface);
        if (!renderItemAlone(context, item, cr.get(), s.ox, s.oy)) return std::nullopt;
    }
    // Cairo asks for a flush before the pixels are read directly, or pending drawing could be
    // missed.
    cairo_surface_flush(s.surface.get());
    s.data = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(s.surface.get()));
    // Cairo gives the stride in bytes and may pad rows, so the row length has to come from here
    // and not from w.
    s.stride = cairo_image_surface_get_stride(s.surface.get()) / 4;
    return s;
}

// The box of pixels an edit changes, and how many change clearly.
std::optional<std::pair<Box, int>> changedBox(const Scratch& a, const Scratch& b) {
    // The box starts inside out, and x1 still being -1 after the loop means that no pixel
    // differed. Only the size of a is used, so both surfaces must have been drawn over the same
    // box.
    int x0 = a.w, y0 = a.h, x1 = -1, y1 = -1, strong = 0;
    for (int y = 0; y < a.h; ++y)
        for (int x = 0; x < a.w; ++x) {
            int g = channelGap(a.at(x, y), b.at(x, y));
            if (g == 0) continue;
            x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
            // Faint differences, such as those along smoothed edges, widen the box but don't count
            // as clear ones.
            strong += g > 40;
        }
    if (x1 < 0) return std::nullopt;
    // Two pixels of margin on each side, in picture coordinates. The right and bottom add three
    // because x1 and y1 name the last pixel itself: with ox 100 and changes in columns 5 to 9 the
    // box runs from 103 to 112.
    return std::make_pair(Box{a.ox + x0 - 2.0, a.oy + y0 - 2.0, a.ox + x1 + 3.0, a.oy + y1 + 3.0}, strong);
}

std::string format(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", v);
    return buf;
}

// The part must have at least one subpath, since the first one seeds the union; the search for
// alike parts skips empty ones before calling this.
Box partBounds(const DocPart& p) {
    Box b = p.subpaths.front().bounds;
    for (const auto& s : p.subpaths)
        b = b.united(s.bounds);
    return b;
}

// Negative sides count as zero, so an inside-out box can't pass for a large one.
double boxArea(const Box& b) {
    return std::max(0.0, b.width()) * std::max(0.0, b.height());
}

struct Cleared {
    int drawn = 0;    // pixels of the object before
    int cleared = 0;  // of those, the ones the removal makes see-through
    int enclosed = 0; // of those, the ones the rest of the object still surrounds
};

// What a removal cuts out of an object's outline. An ear, a stripe or a button clears a little at
// the edge or nothing (it lay over the object); a belly or a face drawn over nothing leaves a
// see-through hole or a torn outline that reads as a broken picture, not as a difference.
Cleared clearedPixels(const Scratch& before, const Scratch& after) {
    // Alpha is the top byte. Above 200 a pixel counts as solid and below 60 as see-through; one
    // that ends up between the two is neither cleared nor able to enclose anything.
    auto solid = [&](int x, int y) { return (after.at(x, y) >> 24) > 200; };
    Cleared c;
    for (int y = 0; y < after.h; ++y)
        for (int x = 0; x < after.w; ++x) {
            if ((before.at(x, y) >> 24) <= 200) continue;
            ++c.drawn;
            if ((after.at(x, y) >> 24) >= 60) continue;
            ++c.cleared;
            // Looks along the row and the column for solid pixels that remain on all four sides. A
            // hole in a belly finds them; a notch left by an ear is open on at least one side and
            // isn't counted.
            bool left = false, right = false, up = false, down = false;
            for (int k = x - 1; k >= 0 && !left; --k)
                left = solid(k, y);
            for (int k = x + 1; k < after.w && !right; ++k)
                right = solid(k, y);
            for (int k = y - 1; k >= 0 && !up; --k)
                up = solid(x, k);
            for (int k = y + 1; k < after.h && !down; ++k)
                down = solid(x, k);
            c.enclosed += left && right && up && down;
        }
    return c;
}

} // namespace

// The hue turns by 110 to 250 degrees, so it lands at least 110 degrees away whichever way round
// one measures. Lightness crosses towards the other half: 0.7 becomes 0.28 to 0.4, and 0.3 becomes
// 0.6 to 0.72.
unsigned contrastingColour(unsigned rgb, Rng& rng) {
    Hsl c = toHsl(rgb);
    c.h = std::fmod(c.h + rng.uniform(110, 250) / 360 + 1, 1.0);
    double shift = rng.uniform(0.3, 0.42);
    c.l = c.l > 0.5 ? c.l - shift : c.l + shift;
    c.l = std::clamp(c.l, 0.12, 0.9);
    // A grey has no visible hue to turn, so saturation is raised to make the new hue show.
    c.s = std::max(c.s, 0.6);
    return fromHsl(c);
}

// Tells whether something drawn in front touches the box. An item already in the picture is
// compared by its place in the list, and the depth passed in is replaced by its own; a new item
// has index -1 and goes by the given depth. Footprints are compared, not pixels, so a mere overlap
// of boxes is enough to refuse.
bool ChangeMaker::coveredLater(const Box& box, int index, double depth,
                               const std::vector<Item>& added) const {
    if (index >= 0) {
        for (size_t j = static_cast<size_t>(index) + 1; j < items.size(); ++j)
            if (items[j].footprint().intersects(box)) return true;
        depth = items[static_cast<size_t>(index)].depth;
    } else {
        for (const auto& it : items)
            if (it.depth > depth && it.footprint().intersects(box)) return true;
    }
    for (const auto& it : added)
        if (it.depth > depth && it.footprint().intersects(box)) return true;
    return false;
}

// The floor sinks as pictures get harder: 1674 pixels at difficulty 0, 1242 at 0.5 and 810 at 1.
double ChangeMaker::minPartPixels() const {
    // What the planner will ask of the change (a margin over the verifier's floor), a little less:
    // the measure on the picture decides.
    return 600 * (1.5 + 1.6 * (1 - placer.entry.difficulty)) * 0.9;
}

// Returns an index into items, or -1 when none qualifies. The used list needs an entry for each
// item.
int ChangeMaker::pickTarget(const std::vector<bool>& used, const std::vector<Item>& added, bool inside) {
    std::vector<int> candidates;
    for (size_t i = 0; i < items.size(); ++i) {
        const Item& it = items[i];
        if (used[i]) continue;
        if (inside) {
            // Cover isn't tested here for inside changes: insideChange does that later with the
            // exact box that changed, so a partly hidden object can still serve.
            Box b = it.body();
            if (std::max(b.width(), b.height()) < 84 || !room(b.expanded(-b.width() * 0.3))) continue;
            auto parts = partsOf(context, it.icon);
            double largest = 0;
            for (const auto& p : *parts)
                largest = std::max(largest, p.area);
            // Part areas are shares of the icon's square, so size squared turns them into pixels.
            // A share of 0.1 at size 120 is 1440 pixels: enough at difficulty 0.5, too little at
            // 0.
            if (largest * it.size * it.size < minPartPixels()) continue;
        } else {
            if (it.decor || !room(it.footprint())) continue;
            if (coveredLater(it.footprint(), static_cast<int>(i), 0, added)) continue;
        }
        candidates.push_back(static_cast<int>(i));
    }
    if (candidates.empty()) return -1;
    // Largest first; the stable sort keeps equal sizes in picture order, so the same seed picks
    // the same item.
    std::stable_sort(candidates.begin(), candidates.end(), [&](int p, int q) {
        return items[static_cast<size_t>(p)].size > items[static_cast<size_t>(q)].size;
    });
    // Easy pictures change the big objects, hard ones any, the hardest lean to the small.
    double d = placer.entry.difficulty;
    size_t n = candidates.size();
    size_t lo = (!inside && d > 0.65) ? n / 3 : 0;
    // With ten candidates, difficulty 0.2 gives 5.5, rounded up to the six largest. At 0.7 a
    // whole-object change skips the three largest and draws from the other seven. The range holds
    // at least one candidate even when there is only one.
    size_t hi = std::max<size_t>(lo + 1, static_cast<size_t>(std::ceil(n * std::min(1.0, 0.35 + d))));
    hi = std::min(hi, n);
    return candidates[static_cast<size_t>(rng.range(static_cast<int>(lo), static_cast<int>(hi) - 1))];
}

// An empty result means that this attempt failed one of the checks, not that the kind is
// impossible here; the random numbers it drew are spent all the same.
std::optional<Change> ChangeMaker::propose(ChangeKind kind, const std::vector<bool>& used,
                                           const std::vector<Item>& added) {
    if (kind == ChangeKind::Add) return addObject(added);
    bool inside = insideObject(kind);
    int target = pickTarget(used, added, inside);
    if (target < 0) return std::nullopt;
    return inside ? insideChange(kind, target, added) : whole(kind, target, added);
}

std::optional<Change> ChangeMaker::addObject(const std::vector<Item>& added) {
    const auto& areas = placer.backdrop.areas;
    double total = 0;
    for (const auto& a : areas)
        total += a.weight;
    // Picks an area in proportion to its weight: with weights 3 and 1, a draw of 3.5 leaves 0.5
    // after the first and falls below zero at the second. The last area is taken regardless, in
    // case rounding keeps the remainder from going negative.
    double u = rng.uniform(0, total);
    int index = 0;
    for (size_t i = 0; i < areas.size(); ++i)
        if ((u -= areas[i].weight) < 0 || i + 1 == areas.size()) {
            index = static_cast<int>(i);
            break;
        }
    const Area& area = areas[static_cast<size_t>(index)];
    auto pool = placer.poolFor(index, false);
    if (pool.empty()) return std::nullopt;
    // One draw sets how near the spot lies, 0 at the far edge and 1 at the near one. The side
    // edges are blended by the same t, so x stays inside the area where it narrows with distance:
    // yFar 400 and yNear 800 with t 0.25 give y 500.
    double t = rng.uniform();
    double y = area.yFar + (area.yNear - area.yFar) * t;
    double x0 = area.x0Far + (area.x0Near - area.x0Far) * t, x1 = area.x1Far + (area.x1Near - area.x1Far) * t;
    auto item = placer.makeItem(*rng.pick(pool), index, rng.uniform(x0, x1), y, t);
    if (!item || !placer.fits(*item) || !room(item->footprint())) return std::nullopt;
    // Objects added by earlier changes aren't in items yet, so they are joined in before asking
    // for room.
    std::vector<Item> all = items;
    all.insert(all.end(), added.begin(), added.end());
    if (!placer.roomFor(*item, all)) return std::nullopt;
    Box fp = item->footprint();
    if (coveredLater(fp, -1, item->depth, added)) return std::nullopt;
    return Change{ChangeKind::Add, -1, *item, fp, fp};
}

std::optional<Change> ChangeMaker::whole(ChangeKind kind, int target, const std::vector<Item>& added) {
    const Item& before = items[static_cast<size_t>(target)];
    const Sticker* sticker = stickerByName(before.icon);
    if (!sticker) return std::nullopt;
    Box fp = before.footprint();
    // A removal needs no more checks: pickTarget has already tested this same footprint for room
    // and cover.
    if (kind == ChangeKind::Remove) return Change{kind, target, std::nullopt, fp, fp};
    const Area& area = placer.backdrop.areas[static_cast<size_t>(before.area)];
    double d = placer.entry.difficulty;
    Box body = before.body();
    // Standing items are held by the point where they touch the ground, others by their middle. An
    // item that grows on the ground thus rises from it instead of sinking in.
    double anchorX = (body.x0 + body.x1) / 2,
           anchorY = area.standing ? before.contactY() : (body.y0 + body.y1) / 2;
    // Keeps an edited item standing (or floating) where the original did.
    auto reanchor = [&](Item& it) {
        // Measures the edited body and shifts it by the difference, so it has to run after the
        // size, turn or mirroring is set. If the contact was at 500 and is now at 530, the item
        // moves up by 30.
        Box b = it.body();
        it.cx += anchorX - (b.x0 + b.x1) / 2;
        if (area.standing)
            it.cy += anchorY - it.contactY();
        else
            it.cy += anchorY - (b.y0 + b.y1) / 2;
    };
    Item after = before;
    switch (kind) {
    case ChangeKind::Recolour:
        // The lightness step reaches up to 0.36 on the easiest pictures but only 0.26 on the
        // hardest, and may go either way.
        after.recolour =
            Recolour{.hueShift = rng.uniform(110, 250),
                     .lightness = (rng.chance(0.5) ? 1 : -1) * rng.uniform(0.22, 0.36 - 0.1 * d)};
        break;
    case ChangeKind::Mirror: {
        auto look = lookOf(context, before.icon);
        if (!look || !mirrorReads(*sticker, *look)) return std::nullopt;
        after.mirrored = !after.mirrored;
        reanchor(after);
        break;
    }
    case ChangeKind::Swap: {
        // A sticker of the same kind is preferred; the wider list serves only when there is none.
        // Sizes must be comparable: for a sticker of size 100, from 55 to 180.
        std::vector<const Sticker*> alike, any;
        for (const Sticker* s : placer.poolFor(before.area, false)) {
            if (s->name == before.icon) continue;
            double ratio = s->size / sticker->size;
            if (ratio < 0.55 || ratio > 1.8) continue;
            any.push_back(s);
            if (s->kind == sticker->kind) alike.push_back(s);
        }
        const auto& pool = alike.empty() ? any : alike;
        if (pool.empty()) return std::nullopt;
        auto swapped = placer.makeItem(*rng.pick(pool), before.area, anchorX, anchorY, before.nearness);
        if (!swapped) return std::nullopt;
        // Keeps the old depth, so the newcomer takes the same place among the items in front and
        // behind. It faces the same way too, unless its sticker forbids mirroring.
        swapped->depth = before.depth;
        swapped->mirrored = before.mirrored && !(stickerByName(swapped->icon)->flags & NoMirror);
        after = *swapped;
        reanchor(after);
        break;
    }
    case ChangeKind::Resize:
        // At difficulty 0 the item shrinks to 0.55 to 0.66 of its size or grows to 1.42 to 1.55;
        // at 1 the ranges move closer to the original, 0.63 to 0.74 and 1.3 to 1.43.
        after.size *=
            rng.chance(0.5) ? rng.uniform(0.55, 0.66) + 0.08 * d : rng.uniform(1.42, 1.55) - 0.12 * d;
        reanchor(after);
        break;
    case ChangeKind::Rotate: {
        bool floating = !area.standing;
        if (!mayTurn(*sticker) && !floating) return std::nullopt;
        // The turn narrows from 80 degrees at difficulty 0 to 35 at 1. Half turns come up only on
        // easy pictures.
        double turn = (d < 0.3 && rng.chance(0.35)) ? 180 : 80 - 45 * d;
        after.rotation += rng.chance(0.5) ? turn : -turn;
        if (area.standing) after.shadowAlpha = before.shadowAlpha; // it lies on its surface, turned
        reanchor(after);
        break;
    }
    default:
        return std::nullopt;
    }
    // The original is still in items at this point, so its index goes along with the edited item.
    if (!placer.fits(after) || !placer.roomFor(after, items, target)) return std::nullopt;
    Box afterFp = after.footprint();
    if (coveredLater(afterFp, target, 0, added)) return std::nullopt;
    // The cover test catches only added objects in front. One behind would be partly hidden by the
    // edited item, so two changes would run into each other.
    for (const auto& other : added)
        if (other.footprint().intersects(afterFp)) return std::nullopt;
    // The change covers both where the object was and where it is now.
    Box all = fp.united(afterFp);
    return Change{kind, target, after, all, all};
}

std::optional<Change> ChangeMaker::insideChange(ChangeKind kind, int target, const std::vector<Item>& added) {
    const Item& before = items[static_cast<size_t>(target)];
    auto look = lookOf(context, before.icon);
    if (!look || !look->doc || !look->doc->editable) return std::nullopt;
    const EmojiDoc& doc = *look->doc;
    auto parts = partsOf(context, before.icon);
    double side2 = before.size * before.size;
    SvgEdit edit;
    // Picks evenly among the parts that are large enough in pixels yet no more than a given share
    // of what the icon draws. With a drawn area of 0.5 and a share of 0.4, parts above 0.2 of the
    // icon's square are left out.
    auto pickPart = [&](double minPixels, double maxShare) -> const PartLook* {
        std::vector<const PartLook*> fit;
        for (const auto& p : *parts)
            if (p.area * side2 >= minPixels && p.area <= maxShare * look->drawnArea) fit.push_back(&p);
        return fit.empty() ? nullptr
                           : fit[static_cast<size_t>(rng.range(0, static_cast<int>(fit.size()) - 1))];
    };
    switch (kind) {
    case ChangeKind::PartRecolour: {
        const PartLook* p = pickPart(minPartPixels(), 0.65);
        if (!p) return std::nullopt;
        const DocPart& part = doc.parts[static_cast<size_t>(p->part)];
        edit = {.op = SvgEdit::Op::SetFill, .part = p->part, .colour = contrastingColour(p->colour, rng)};
        // Sometimes only one piece of the part is recoloured. That piece isn't measured here; if
        // it is too small, the pixel count after drawing rejects it.
        if (part.subpaths.size() >= 2 && rng.chance(0.35)) {
            edit.op = SvgEdit::Op::RecolourSubpath;
            edit.subpath = rng.range(0, static_cast<int>(part.subpaths.size()) - 1);
        }
        break;
    }
    case ChangeKind::PartRemove: {
        const PartLook* p = pickPart(minPartPixels(), 0.4);
        if (!p) return std::nullopt;
        const DocPart& part = doc.parts[static_cast<size_t>(p->part)];
        edit = {.op = SvgEdit::Op::Remove, .part = p->part};
        if (part.subpaths.size() >= 2 && rng.chance(0.4)) {
            edit.op = SvgEdit::Op::RemoveSubpath;
            edit.subpath = rng.range(0, static_cast<int>(part.subpaths.size()) - 1);
        }
        break;
    }
    case ChangeKind::Count: {
        // Three or more alike pieces (buttons, windows, spots, legs): one goes.
        struct Group {
            int part;
            std::vector<int> members; // subpaths of that part, or parts when part is -1
        };
        std::vector<Group> groups;
        // Boxes stand in for drawn areas here. At size 200 and difficulty 0.5 this is 993.6 pixels
        // of 40000, or about 25.4 square units of the 32 by 32 view box.
        double minArea = minPartPixels() * 0.8 / side2 * kDocSide * kDocSide; // in document units
        for (size_t i = 0; i < doc.parts.size(); ++i) {
            const DocPart& part = doc.parts[i];
            if (part.tag != "path" || part.subpaths.size() < 3) continue;
            std::vector<double> areas;
            for (const auto& s : part.subpaths)
                areas.push_back(boxArea(s.bounds));
            std::vector<double> sorted = areas;
            std::sort(sorted.begin(), sorted.end());
            double median = sorted[sorted.size() / 2];
            Group g{static_cast<int>(i), {}};
            // Alike means within a factor of 2.2 of the median box, so a large outline sharing the
            // path with small windows stays out of the group. With a median of 11, boxes between 5
            // and 24.2 belong.
            for (size_t k = 0; k < areas.size(); ++k)
                if (areas[k] >= minArea && areas[k] > median / 2.2 && areas[k] < median * 2.2)
                    g.members.push_back(static_cast<int>(k));
            if (g.members.size() >= 3) groups.push_back(g);
        }
        // The second search looks for separate parts with the same fill, each within a factor of
        // two of the first one's box. It stops at the first such group, so at most one joins the
        // groups found inside paths.
        for (size_t i = 0; i < doc.parts.size(); ++i) {
            const DocPart& first = doc.parts[i];
            if (!first.fill || first.subpaths.empty()) continue;
            Group g{-1, {static_cast<int>(i)}};
            double a = boxArea(partBounds(first));
            if (a < minArea) continue;
            for (size_t j = i + 1; j < doc.parts.size(); ++j) {
                const DocPart& other = doc.parts[j];
                if (other.fill != first.fill || other.subpaths.empty()) continue;
                double b = boxArea(partBounds(other));
                if (b > a / 2 && b < a * 2) g.members.push_back(static_cast<int>(j));
            }
            if (g.members.size() >= 3) {
                groups.push_back(g);
                break;
            }
        }
        if (groups.empty()) return std::nullopt;
        const Group& g = groups[static_cast<size_t>(rng.range(0, static_cast<int>(groups.size()) - 1))];
        int member = g.members[static_cast<size_t>(rng.range(0, static_cast<int>(g.members.size()) - 1))];
        // The member number is a subpath of the group's part in the first case and a part of its
        // own in the second.
        edit = g.part >= 0 ? SvgEdit{.op = SvgEdit::Op::RemoveSubpath, .part = g.part, .subpath = member}
                           : SvgEdit{.op = SvgEdit::Op::Remove, .part = member};
        break;
    }
    case ChangeKind::Pattern: {
        // Stripes and dots belong on made things (clothes, toys, boats), not on animals or moons.
        const Sticker* sticker = stickerByName(before.icon);
        using K = StickerClass;
        if (!sticker ||
            !(sticker->kind == K::Toy || sticker->kind == K::Clothing || sticker->kind == K::Household ||
              sticker->kind == K::Vehicle || sticker->kind == K::Boat || sticker->kind == K::Tableware ||
              sticker->kind == K::WallItem || sticker->kind == K::Scenery))
            return std::nullopt;
        const PartLook* p = pickPart(3200, 0.9);
        // The share of 0.1 is the stricter limit on icons larger than about 179, where 3200 pixels
        // are less than a tenth of the square.
        if (!p || p->area < 0.1) return std::nullopt;
        // Aims at a repeat of about 13 picture pixels whatever the icon's size: 4.16 units at size
        // 100. At 200 it would be 2.08, which the lower bound lifts to 2.4, or 15 pixels.
        double period = std::clamp(13.0 / before.size * kDocSide, 2.4, 6.0);
        edit = {.op = rng.chance(0.6) ? SvgEdit::Op::Stripes : SvgEdit::Op::Dots,
                .part = p->part,
                .colour = contrastingColour(p->colour, rng),
                .spacing = period,
                .angle = rng.uniform(20, 70) * (rng.chance(0.5) ? 1 : -1)};
        break;
    }
    case ChangeKind::PartAdd: {
        auto plain = drawAlone(context, before, before.body().expanded(2));
        if (!plain) return std::nullopt;
        // The radius is in picture pixels: 22 for an item of size 200, and 15 for small ones so
        // that the spot can still be seen.
        double r = std::max(15.0, 0.11 * before.size);
        bool placedSpot = false;
        for (int tries = 0; tries < 40 && !placedSpot; ++tries) {
            int x = rng.range(0, plain->w - 1), y = rng.range(0, plain->h - 1);
            // Cairo stores colours multiplied by alpha, so only at full opacity are these bytes
            // the true colour, which the contrast below is worked out from.
            if ((plain->at(x, y) >> 24) < 255) continue;
            bool solid = true;
            // Twelve points around the spot, 30 degrees apart, must lie on the object, or the
            // shape would hang over its outline. The ring is 1.15 radii wide because the star's
            // tips reach that far.
            for (int k = 0; k < 12 && solid; ++k) {
                int sx = x + static_cast<int>(std::lround(std::cos(k * kPi / 6) * r * 1.15));
                int sy = y + static_cast<int>(std::lround(std::sin(k * kPi / 6) * r * 1.15));
                solid =
                    sx >= 0 && sy >= 0 && sx < plain->w && sy < plain->h && (plain->at(sx, sy) >> 24) >= 250;
            }
            if (!solid) continue;
            std::uint32_t px = plain->at(x, y);
            unsigned under = px & 0xffffffu;
            double u = 0, v = 0;
            // The shape is written into the icon's own document, so the pixel's centre is carried
            // back through the item's placement to icon coordinates, then scaled to the view box.
            before.toIcon(plain->ox + x + 0.5, plain->oy + y + 0.5, &u, &v);
            double cx = u * kDocSide, cy = v * kDocSide, rd = r / before.size * kDocSide;
            std::string colour = hexColour(contrastingColour(under, rng));
            double shape = rng.uniform();
            if (shape < 0.55) {
                edit.shape = "<circle cx=\"" + format(cx) + "\" cy=\"" + format(cy) + "\" r=\"" + format(rd) +
                             "\" fill=\"" + colour + "\"/>";
            } else if (shape < 0.8) {
                std::string d;
                // Ten corners 36 degrees apart, starting at the top, alternate between the long
                // and the short radius and make a five-pointed star.
                for (int k = 0; k < 10; ++k) {
                    double a = -kPi / 2 + k * kPi / 5, rr = k % 2 ? rd * 0.5 : rd * 1.15;
                    d +=
                        (k ? "L" : "M") + format(cx + std::cos(a) * rr) + " " + format(cy + std::sin(a) * rr);
                }
                edit.shape = "<path fill=\"" + colour + "\" d=\"" + d + "Z\"/>";
            } else {
                // The rounded corners reach about 1.12 radii from the centre, still within the
                // ring tested above.
                edit.shape = "<rect x=\"" + format(cx - rd) + "\" y=\"" + format(cy - rd * 0.8) +
                             "\" width=\"" + format(2 * rd) + "\" height=\"" + format(1.6 * rd) + "\" rx=\"" +
                             format(rd * 0.4) + "\" fill=\"" + colour + "\"/>";
            }
            placedSpot = true;
        }
        if (!placedSpot) return std::nullopt;
        edit.op = SvgEdit::Op::AddShape;
        break;
    }
    default:
        return std::nullopt;
    }
    std::string edited = applyEdit(doc, edit);
    if (edited.empty()) return std::nullopt;
    Item after = before;
    after.document = std::make_shared<const std::string>(std::move(edited));
    // Both drawings must use this one box, since the comparisons below match pixels by position.
    Box over = before.body().expanded(4);
    auto a = drawAlone(context, before, over), b = drawAlone(context, after, over);
    if (!a || !b) return std::nullopt;
    auto changed = changedBox(*a, *b);
    // Measured on the drawn result, because another part may hide most of what was edited. Only
    // clear differences count, hence the lower bar: about 683 pixels at difficulty 0.5.
    if (!changed || changed->second < minPartPixels() * 0.55) return std::nullopt;
    if (kind == ChangeKind::PartRemove || kind == ChangeKind::Count) {
        Cleared cut = clearedPixels(*a, *b);
        // With 1000 pixels cleared, up to 340 may be enclosed; the fixed 40 keeps tiny cuts from
        // failing on a few pixels. A removal that clears more than 15 percent of the object is
        // refused wherever the gap lies.
        if (cut.enclosed > 0.3 * cut.cleared + 40 || cut.cleared > 0.15 * cut.drawn) return std::nullopt;
    }
    // Nothing large: a change that covers most of the object is a whole-object change.
    Box body = before.body();
    if (boxArea(changed->first) > 0.8 * boxArea(body) && kind != ChangeKind::Pattern) return std::nullopt;
    if (coveredLater(changed->first, target, 0, added)) return std::nullopt;
    return Change{kind, target, after, changed->first, changed->first};
}

} // namespace assetgen::pictures
