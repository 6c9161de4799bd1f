/*
 * Fills a backdrop's areas with stickers from the picture's palette and returns them sorted from
 * far to near. Layout places scenery first, then a few larger objects, then the rest by area
 * weight in rows, patches or scatter. Each attempt goes through makeItem for size and position,
 * fits for the edges and avoided boxes, and roomFor for the objects already placed; a failed
 * attempt is simply dropped, so a picture may end up with fewer objects than asked. The entry's
 * difficulty sets size, spacing and permitted overlap.
 */
#include "layout.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace assetgen::pictures {

namespace {

constexpr double kMargin = 8;    // pixels between an object and the picture's edge
constexpr double kMinSide = 46;  // the smallest drawn size of an object, pixels
constexpr double kMaxSide = 330; // the largest

// Measured against the smaller box, so a small object mostly hidden by a large one scores high. A
// 50 by 50 box with a 25 by 50 strip inside a bigger one gives 1250 / 2500 = 0.5.
double overlapShare(const Box& p, const Box& q) {
    double w = std::min(p.x1, q.x1) - std::max(p.x0, q.x0), h = std::min(p.y1, q.y1) - std::max(p.y0, q.y0);
    if (w <= 0 || h <= 0) return 0;
    double smaller = std::min(p.width() * p.height(), q.width() * q.height());
    return smaller > 0 ? w * h / smaller : 1;
}

// Adds four uniform draws to approximate a bell curve. With draws in 0..1 the result is centred on
// 0, has a spread near 1 and cannot pass 3.4 either way, so no patch throws an object arbitrarily
// far.
double gaussian(Rng& rng) {
    double s = 0;
    for (int i = 0; i < 4; ++i)
        s += rng.uniform();
    return (s - 2) * 1.7;
}

} // namespace

double softSize(double size) {
    return std::pow(size, 0.6);
}

// Gives each kind of place its own band, and orders objects within it by contact line or depth,
// lower in the picture being nearer. A contact at y 424 gives 1.5 on a wall but 4.5 on a table, so
// the table object is drawn later.
double depthKey(const Area& area, double contactY, double depth) {
    switch (area.place) {
    case Sky:
        return 0 + depth;
    case Wall:
        return 1 + contactY / kHeight;
    case Water:
    case Space:
        return 2 + depth;
    case Shelf:
        return 3 + contactY / kHeight;
    default:
        return 4 + contactY / kHeight;
    }
}

// Harder pictures draw everything smaller: 1.25 at difficulty 0, 1 at 0.5 and 0.75 at 1.
double Placer::clutterScale() const {
    return entry.tutorial ? 1.45 : 1.25 - 0.5 * entry.difficulty;
}

// No overlap up to difficulty 0.1, then a rising share: 0.6 allows 0.17, and the cap of 0.3 is
// reached just below 1.
double Placer::maxOverlap() const {
    return entry.tutorial ? 0 : std::clamp(0.34 * (entry.difficulty - 0.1), 0.0, 0.3);
}

// Pixels kept free around an object; 7 at difficulty 0.25 and none from 0.5 on.
double Placer::gap() const {
    return entry.tutorial ? 18 : std::max(0.0, 14 * (1 - 2 * entry.difficulty));
}

// Here x is the middle of the visible drawing, and y its bottom edge in a standing area or its
// middle in a floating one. Returns nullopt when the sticker has no look or would come out too
// small. Size, mirroring and turn are drawn at random, so two calls with the same arguments give
// different items.
std::optional<Item> Placer::makeItem(const Sticker& sticker, int areaIndex, double x, double y, double depth,
                                     double boost) const {
    const Area& area = backdrop.areas[static_cast<size_t>(areaIndex)];
    auto look = lookOf(context, sticker.name);
    if (!look) return std::nullopt;
    // How near the object is, 0 far to 1 near. Standing things take it from y; floating ones, and
    // areas without vertical extent, use the depth passed in, which also avoids dividing by zero.
    double t = area.standing && area.yNear > area.yFar ? (y - area.yFar) / (area.yNear - area.yFar) : depth;
    t = std::clamp(t, 0.0, 1.0);
    double scale = area.scaleFar + (area.scaleNear - area.scaleFar) * t;
    double drawn = scale * softSize(sticker.size) * clutterScale() * boost * rng.uniform(0.92, 1.08);
    if (sticker.kind == StickerClass::Scenery) drawn = std::min(drawn, kMaxSide);
    const Box& tight = look->tight;
    double extent = std::max(tight.width(), tight.height());
    // Tiny things (an ant, a coin) are drawn a little larger than their class, never much: where
    // they would be too small to read, they do not go.
    if (drawn < kMinSide * 0.85) return std::nullopt;
    // Converts the wanted length of the visible part into the size of the whole drawing: 100
    // pixels with a tight extent of 0.8 needs 125. Lengths slightly under the minimum are raised
    // to it here.
    double side = std::clamp(drawn, kMinSide, kMaxSide) / extent;
    if (area.maxHeight > 0) side = std::min(side, area.maxHeight / tight.height());
    // Checked again because the area's height limit may just have shrunk the object below a
    // readable size.
    if (side * extent < kMinSide * 0.9) return std::nullopt;
    Item item;
    item.icon = sticker.name;
    item.tight = tight;
    item.size = side;
    item.area = areaIndex;
    item.decor = sticker.kind == StickerClass::Scenery;
    item.mirrored = !(sticker.flags & NoMirror) && rng.chance(0.45);
    bool floating = !area.standing;
    if (floating && mayTurn(sticker))
        item.rotation = rng.uniform(-18, 18);
    else if ((sticker.flags & Loose) && (area.place == Table || area.place == Floor))
        item.rotation = rng.uniform(-12, 12);
    // The visible part need not sit in the middle of its drawing, so the centre is shifted to
    // bring it onto x. A tight box from 0.2 to 0.6 is 0.1 left of the middle; at size 100 the
    // centre moves 10 pixels right, or 10 left when mirrored.
    double midX = (tight.x0 + tight.x1) / 2 - 0.5;
    item.cx = x - side * midX * (item.mirrored ? -1 : 1);
    if (floating) {
        item.cy = y - side * ((tight.y0 + tight.y1) / 2 - 0.5);
    } else {
        // Puts the bottom of the visible part on y: with a tight bottom at 0.9 and size 100 the
        // centre lies 40 pixels above it.
        item.cy = y - side * (tight.y1 - 0.5);
        item.shadowAlpha = area.shadow;
    }
    item.depth = depthKey(area, y, t);
    item.nearness = t;
    return item;
}

// Stickers of the palette allowed in this area, either scenery alone or everything else. Unknown
// names are skipped, and a name listed twice stays twice, which doubles its chance of being
// picked. The result may be empty, so callers check before picking.
std::vector<const Sticker*> Placer::poolFor(int areaIndex, bool scenery) const {
    const Area& area = backdrop.areas[static_cast<size_t>(areaIndex)];
    std::vector<const Sticker*> pool;
    for (const auto& name : entry.palette) {
        const Sticker* s = stickerByName(name);
        if (!s || !(placesOf(*s) & area.place)) continue;
        if ((s->kind == StickerClass::Scenery) != scenery) continue;
        pool.push_back(s);
    }
    return pool;
}

// Tests the object against the picture and its area only; other objects are left to roomFor. The
// edge test uses the footprint, the avoided boxes the body.
bool Placer::fits(const Item& item) const {
    Box f = item.footprint();
    if (f.x0 < kMargin || f.y0 < kMargin || f.x1 > kWidth - kMargin || f.y1 > kHeight - kMargin) return false;
    const Area& area = backdrop.areas[static_cast<size_t>(item.area)];
    double px = 0, py = 0;
    Box b = item.body();
    px = (b.x0 + b.x1) / 2;
    // A standing object is judged by its contact point alone, so its upper part may rise in front
    // of an avoided box. A floating one must keep its whole body clear, as tested below.
    py = area.standing ? item.contactY() : (b.y0 + b.y1) / 2;
    for (const auto& avoid : area.avoid)
        if (px >= avoid.x0 && px <= avoid.x1 && py >= avoid.y0 && py <= avoid.y1) return false;
    if (!area.standing) {
        for (const auto& avoid : area.avoid)
            if (b.intersects(avoid)) return false;
    }
    return true;
}

// Only the new object's box is widened, so the gap counts once per pair. The entry at index
// `except` is ignored, which lets an object be tested against a list that already holds it.
bool Placer::roomFor(const Item& item, const std::vector<Item>& others, int except) const {
    Box mine = item.body().expanded(gap());
    double limit = maxOverlap();
    for (size_t i = 0; i < others.size(); ++i) {
        if (static_cast<int>(i) == except) continue;
        const Item& o = others[i];
        Box theirs = o.body();
        if (!mine.intersects(theirs)) continue;
        if (o.decor || item.decor) {
            // Scenery stands far back: nearer things may stand in front of it, not behind.
            if ((o.decor && item.depth > o.depth) || (item.decor && o.depth > item.depth)) continue;
        }
        // Two of the same sticker may not even come within the gap of each other, whatever overlap
        // the difficulty allows.
        if (o.icon == item.icon || limit <= 0) return false;
        if (overlapShare(mine, theirs) > limit) return false;
        // A nearer object may cover a farther one only in part: its contact point stays clear.
        const Item& nearer = o.depth > item.depth ? o : item;
        // On equal depth the new item counts as the nearer one, which agrees with the stable sort
        // at the end of layout, where the later placed is drawn later.
        const Item& farther = o.depth > item.depth ? item : o;
        Box fb = farther.body();
        // The point that must stay visible is at mid width, 35% of the way down from the top of
        // the farther body.
        double fx = (fb.x0 + fb.x1) / 2, fy = fb.y0 + fb.height() * 0.35;
        Box nb = nearer.body();
        if (fx > nb.x0 && fx < nb.x1 && fy > nb.y0 && fy < nb.y1) return false;
    }
    return true;
}

Scene Placer::layout() {
    std::vector<Item> items;
    std::map<std::string, int> uses;
    const auto& areas = backdrop.areas;
    // How often one sticker may come back: like things stand in rows on shelves, a herd has a few
    // of a kind, the sky has a bird or two of each.
    // A small palette in a full picture repeats its stickers more (a herd of zebras).
    int spread = static_cast<int>(std::ceil(1.3 * entry.objects / std::max<size_t>(1, entry.palette.size())));
    // With 60 objects and 20 stickers the spread is ceil(3.9) = 4, so a sticker may appear 7 times
    // in rows and 4 times elsewhere. Flying things and sky bodies stay at 2 however small the
    // palette is.
    auto maxUses = [&](const Sticker& s, int area) {
        bool aloft = s.kind == StickerClass::Flying || s.kind == StickerClass::SkyBody;
        if (aloft) return 2;
        if (areas[static_cast<size_t>(area)].cluster == Cluster::Rows)
            return std::max(spread, entry.objects > 50 ? 7 : 5);
        return std::max(spread, s.size >= 1.2 ? 2 : entry.objects > 50 ? 4 : 3);
    };
    // The single way into the item list: every placing pass goes through it, so limits, edges and
    // spacing hold for all of them. A use is counted only once the item is really added.
    auto tryAdd = [&](const Sticker& s, int area, double x, double y, double depth, double boost = 1) {
        if (uses[s.name] >= maxUses(s, area)) return false;
        auto item = makeItem(s, area, x, y, depth, boost);
        if (!item || !fits(*item) || !roomFor(*item, items)) return false;
        ++uses[s.name];
        items.push_back(*item);
        return true;
    };

    // Scenery first, far back on the ground.
    int scenery = 0;
    for (size_t a = 0; a < areas.size() && scenery < 3; ++a) {
        if (!(areas[a].place & (Ground | Floor))) continue;
        auto pool = poolFor(static_cast<int>(a), true);
        if (pool.empty()) continue;
        int wanted = areas[a].place == Floor ? 1 : rng.range(2, 3);
        // The count runs on across areas, so a second ground area only tops it up to its own
        // wanted number; forty tries bound the search.
        for (int tries = 0; tries < 40 && scenery < wanted; ++tries) {
            const Area& area = areas[a];
            // Keeps scenery in the farthest 30% of the area, leaving the front free for the
            // objects placed later.
            double y = area.yFar + (area.yNear - area.yFar) * rng.uniform(0, 0.3);
            double x = rng.uniform(area.x0Far, area.x1Far);
            scenery += tryAdd(*rng.pick(pool), static_cast<int>(a), x, y, 0);
        }
    }

    double totalWeight = 0;
    for (const auto& a : areas)
        totalWeight += a.weight;
    // A few larger objects near the front first: changes inside objects need room to show.
    int heroes = entry.insideChanges ? 2 + 2 * entry.insideChanges : 0;
    int heroCount = 0;
    for (size_t ai = 0; ai < areas.size() && heroes > 0; ++ai) {
        const Area& area = areas[ai];
        if (area.place & (Sky | Wall)) continue;
        auto pool = poolFor(static_cast<int>(ai), false);
        std::vector<const Sticker*> big;
        // Looks at the sticker's own size class, before perspective and scaling.
        for (const Sticker* s : pool)
            if (s->size >= 0.4) big.push_back(s);
        if (big.empty()) continue;
        // The extra 1 gives even a lightly weighted area a chance at a large object, so the sum
        // can exceed the number aimed at: 6 over two equal areas makes 4 each.
        int quota = static_cast<int>(std::lround(heroes * area.weight / totalWeight)) + 1;
        for (int tries = 0, got = 0; tries < 30 * quota && got < quota; ++tries) {
            // Only the nearer half of the area, where perspective draws things larger; the boost
            // of 1.3 adds to that.
            double t = rng.uniform(0.5, 1);
            double y =
                area.standing ? area.yFar + (area.yNear - area.yFar) * t : rng.uniform(area.yFar, area.yNear);
            double x0 = area.x0Far + (area.x0Near - area.x0Far) * t,
                   x1 = area.x1Far + (area.x1Near - area.x1Far) * t;
            bool ok = tryAdd(*rng.pick(big), static_cast<int>(ai), rng.uniform(x0, x1), y, t, 1.3);
            got += ok;
            heroCount += ok;
        }
    }
    // Scenery and large objects count towards the total. If they already exceed it this goes
    // negative, and the floor of 1 below still tries for one object per area.
    int wanted = entry.objects - scenery - heroCount;
    for (size_t ai = 0; ai < areas.size(); ++ai) {
        const Area& area = areas[ai];
        int index = static_cast<int>(ai);
        auto pool = poolFor(index, false);
        if (pool.empty()) continue;
        int target = std::max(1, static_cast<int>(std::lround(wanted * area.weight / totalWeight)));
        int placed = 0;
        auto spanAt = [&](double t, double* x0, double* x1) {
            *x0 = area.x0Far + (area.x0Near - area.x0Far) * t;
            *x1 = area.x1Far + (area.x1Near - area.x1Far) * t;
        };
        if (area.cluster == Cluster::Rows) {
            // Rows along the area, at one or more depths; like things stand side by side.
            // A second row only where it can stand clear of the first.
            int rows = area.yNear - area.yFar > 0.9 * area.scaleNear * clutterScale() ? 2 : 1;
            for (int row = 0; row < rows && placed < target; ++row) {
                double t = rows == 1 ? 0.5 : (row == 0 ? 0.15 : 0.85);
                double y = area.yFar + (area.yNear - area.yFar) * t;
                double x0 = 0, x1 = 0;
                spanAt(t, &x0, &x1);
                double cursor = x0 + rng.uniform(0, 40);
                const Sticker* kind = rng.pick(pool);
                int misses = 0;
                while (cursor < x1 && placed < target && misses < 40) {
                    if (rng.chance(0.35)) kind = rng.pick(pool);
                    // Built only to learn the width before choosing x. tryAdd makes its own item
                    // with a fresh random size, so the width is an estimate and roomFor has the
                    // final say.
                    auto item = makeItem(*kind, index, cursor, y, t);
                    if (!item) {
                        ++misses;
                        kind = rng.pick(pool);
                        continue;
                    }
                    double w = item->body().width();
                    double x = cursor + w / 2;
                    // The row is full once the estimated width would pass its right end.
                    if (x + w / 2 > x1) break;
                    bool ok = tryAdd(*kind, index, x, y, t);
                    double spacing = rng.uniform(-0.12, 0.25) * w * (0.5 + 0.5 * (1 - entry.difficulty));
                    // The random spacing can be negative, but the gap, never below 0, is its
                    // floor. After a failure the cursor moves on by less than a full width to look
                    // for the next free spot.
                    cursor = ok ? x + w / 2 + std::max(gap(), spacing) : cursor + w * 0.3;
                    placed += ok;
                    misses += !ok;
                    if (!ok) kind = rng.pick(pool);
                }
            }
            continue;
        }
        // Patches: a few centres, each with a small kit of like stickers; scatter: anywhere.
        struct Patch {
            double x, y;
            std::vector<const Sticker*> kit;
        };
        std::vector<Patch> patches;
        // One patch for about every five objects, at least one: a target of 17 makes 3. A kit may
        // hold the same sticker more than once.
        if (area.cluster == Cluster::Patches)
            for (int k = 0; k < std::max(1, target / 5); ++k) {
                Patch p{0, 0, {}};
                double t = rng.uniform(0.05, 0.95);
                double x0 = 0, x1 = 0;
                spanAt(t, &x0, &x1);
                p.x = rng.uniform(x0, x1);
                p.y = area.yFar + (area.yNear - area.yFar) * t;
                for (int s = 0; s < 3; ++s)
                    p.kit.push_back(rng.pick(pool));
                patches.push_back(p);
            }
        // The limit on tries ends the search in an area too crowded to reach its target.
        for (int tries = 0; tries < 80 * target && placed < target; ++tries) {
            double depth = rng.uniform();
            double x = 0, y = 0;
            const Sticker* s = rng.pick(pool);
            if (!patches.empty() && rng.chance(0.75)) {
                const Patch& p =
                    patches[static_cast<size_t>(rng.range(0, static_cast<int>(patches.size()) - 1))];
                double spread = area.scaleNear * 0.9;
                x = p.x + gaussian(rng) * spread;
                // The vertical scatter is flattened to 22% of the horizontal, so a patch spreads
                // like a group on receding ground.
                y = p.y + gaussian(rng) * spread * 0.22;
                y = std::clamp(y, area.yFar, area.yNear);
                if (rng.chance(0.7)) s = rng.pick(p.kit);
            } else {
                double t = rng.uniform();
                y = area.yFar + (area.yNear - area.yFar) * t;
                double x0 = 0, x1 = 0;
                spanAt(t, &x0, &x1);
                x = rng.uniform(x0, x1);
            }
            double x0 = 0, x1 = 0;
            // The area's sides may slant, so the x limits are worked out at this y. Unlike y, an x
            // outside them is not pulled in but dropped, which avoids piling objects up along the
            // sides.
            spanAt(area.yNear > area.yFar ? (y - area.yFar) / (area.yNear - area.yFar) : 0.5, &x0, &x1);
            if (x < x0 || x > x1) continue;
            placed += tryAdd(*s, index, x, y, depth);
        }
    }
    // Placing order is not drawing order, so the list is sorted far to near at the end; equal
    // depths keep the order they were placed in.
    std::stable_sort(items.begin(), items.end(),
                     [](const Item& p, const Item& q) { return p.depth < q.depth; });
    Scene scene;
    scene.items = std::move(items);
    return scene;
}

} // namespace assetgen::pictures
