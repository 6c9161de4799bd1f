// Planning a pair. Picture A: scenery first, then foreground objects placed apart from each other
// by rejection sampling inside their theme regions, drawn from far (top) to near (bottom).
// Picture B: six differences, each on its own object or empty spot, chosen so that the changed
// footprint stands free (nothing covers it), fits a zone of r <= 80 and keeps clear of the other
// zones and the border. Each candidate is rendered locally and measured before it is taken, so
// the whole pair passes the verifier at the first try nearly always.
#include "plan.h"

#include "../core/image.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace assetgen::pictures {

namespace {

constexpr double kGap = 14;    // pixels kept free between foreground objects
constexpr double kMargin = 10; // pixels between an object and the picture's edge

struct Planner {
    const Context& context;
    const PictureEntry& entry;
    Rng rng;
    VerifyThresholds thresholds = thresholdsFor(entry);
    double d = entry.difficulty;

    bool insidePicture(const Box& b) const {
        return b.x0 >= kMargin && b.y0 >= kMargin && b.x1 <= kWidth - kMargin && b.y1 <= kHeight - kMargin;
    }

    double sizeFor(const Region& region, double cy) {
        double size = rng.uniform(region.minSize, region.maxSize);
        size *= entry.tutorial ? 1.15 : 1.1 - 0.38 * d; // more clutter comes with smaller objects
        if (region.perspective) {
            double t =
                std::clamp((cy / kHeight - region.y0) / std::max(0.01, region.y1 - region.y0), 0.0, 1.0);
            size *= 0.8 + 0.35 * t;
        }
        return size;
    }

    const Region& pickRegion(const std::vector<Region>& regions, int* index) {
        double total = 0;
        for (const auto& r : regions)
            total += r.weight;
        double u = rng.uniform(0, total);
        for (size_t i = 0; i < regions.size(); ++i) {
            if ((u -= regions[i].weight) < 0 || i + 1 == regions.size()) {
                *index = static_cast<int>(i);
                return regions[i];
            }
        }
        *index = 0;
        return regions[0];
    }

    Item newItem(const Region& region, int regionIndex) {
        Item item;
        item.icon = rng.pick(region.icons);
        item.cx = rng.uniform(region.x0, region.x1) * kWidth;
        item.cy = rng.uniform(region.y0, region.y1) * kHeight;
        item.size = sizeFor(region, item.cy);
        item.shadow = region.shadow;
        item.mirrored = rng.chance(0.4);
        item.rotation = region.shadow ? 0 : rng.uniform(-8, 8);
        item.region = regionIndex;
        return item;
    }

    bool freeSpot(const Box& box, const std::vector<Item>& items, int except = -1) const {
        if (!insidePicture(box)) return false;
        for (size_t i = 0; i < items.size(); ++i) {
            if (static_cast<int>(i) == except) continue;
            Box other = items[i].footprint();
            // Scenery is drawn first, so only what stands nearer (lower) than it may overlap it.
            if (items[i].decor ? other.intersects(box) && box.y1 < other.y1
                               : other.expanded(kGap).intersects(box))
                return false;
        }
        return true;
    }

    Scene layout() {
        const Theme& theme = *entry.theme;
        Scene scene{.theme = &theme, .backgroundSeed = rng.next()};
        int count = entry.tutorial ? 15 : std::clamp(static_cast<int>(std::lround(15 + 15 * d)), 15, 30);
        int decor = theme.decor.empty() ? 0 : rng.range(theme.decorMin, theme.decorMax);
        std::vector<Item> back;
        for (int k = 0; k < decor; ++k) {
            int ri = 0;
            const Region& region = pickRegion(theme.decor, &ri);
            Item item = newItem(region, -1);
            item.size = rng.uniform(region.minSize, region.maxSize);
            // Spread scenery over the width instead of piling it up.
            item.cx = (region.x0 + (region.x1 - region.x0) * (k + rng.uniform(0.2, 0.8)) / decor) * kWidth;
            item.decor = true;
            item.rotation = 0;
            back.push_back(item);
        }
        std::vector<Item> front;
        std::map<std::string, int> uses;
        for (int tries = 0; tries < 3000 && static_cast<int>(front.size()) + decor < count; ++tries) {
            int ri = 0;
            const Region& region = pickRegion(theme.regions, &ri);
            Item item = newItem(region, ri);
            if (uses[item.icon] >= 2) continue;
            if (!freeSpot(item.footprint(), front) || !freeSpot(item.footprint(), back)) continue;
            ++uses[item.icon];
            front.push_back(item);
        }
        auto byBottom = [](const Item& p, const Item& q) { return p.cy + p.size / 2 < q.cy + q.size / 2; };
        std::stable_sort(back.begin(), back.end(), byBottom);
        std::stable_sort(front.begin(), front.end(), byBottom);
        scene.items = back;
        scene.items.insert(scene.items.end(), front.begin(), front.end());
        return scene;
    }

    std::vector<ChangeKind> chooseKinds() {
        using K = ChangeKind;
        if (entry.tutorial) return {K::Remove, K::Add, K::Remove, K::Add, K::Remove, K::Add};
        const std::vector<std::pair<K, double>> weights = {
            {K::Remove, 3 * (1 - d) + 0.7}, {K::Add, 3 * (1 - d) + 0.7}, {K::Swap, 1.4},
            {K::Resize, 0.5 + 1.4 * d},     {K::Rotate, 0.4 + 1.5 * d},  {K::Mirror, 0.3 + 1.6 * d},
            {K::Recolour, 0.1 + 2.2 * d}};
        for (;;) {
            std::vector<K> kinds;
            std::map<K, int> count;
            while (kinds.size() < 6) {
                double total = 0;
                for (auto& [k, w] : weights)
                    total += count[k] < 2 ? w : 0;
                double u = rng.uniform(0, total);
                for (auto& [k, w] : weights) {
                    if (count[k] >= 2) continue;
                    if ((u -= w) < 0) {
                        kinds.push_back(k);
                        ++count[k];
                        break;
                    }
                }
            }
            if (count.size() >= 3) return kinds;
        }
    }

    // A zone whose square covers the box, or nullopt when it would need r above the maximum.
    std::optional<Zone> zoneFor(const Box& box) const {
        double cx = (box.x0 + box.x1) / 2, cy = (box.y0 + box.y1) / 2;
        // + 0.0 turns a rounded -0 into 0 for the level data.
        double zx = std::round((cx - kWidth / 2.0) / kPxPerPointX) + 0.0,
               zy = std::round((cy - kHeight / 2.0) / kPxPerPointY) + 0.0;
        double px = kWidth / 2.0 + zx * kPxPerPointX, py = kHeight / 2.0 + zy * kPxPerPointY;
        double need = std::max(std::max(px - box.x0, box.x1 - px) / kPxPerPointX,
                               std::max(py - box.y0, box.y1 - py) / kPxPerPointY);
        double minR = entry.tutorial ? 70 : 56 - 26 * d;
        double r = std::ceil(std::max({need + 1.5, minR, thresholds.minR}));
        if (r > thresholds.maxR) return std::nullopt;
        return Zone{zx, zy, r};
    }

    bool zoneFits(const Zone& z, const std::vector<Zone>& taken) const {
        if (std::fabs(z.x) + z.r > kFieldWidth / 2 - thresholds.borderMargin - 1 ||
            std::fabs(z.y) + z.r > kFieldHeight / 2 - thresholds.borderMargin - 1)
            return false;
        for (const auto& o : taken) {
            double reach = z.r + o.r + thresholds.minGap + 2;
            if (std::fabs(z.x - o.x) < reach && std::fabs(z.y - o.y) < reach) return false;
        }
        return true;
    }

    // Renders the zone's square with and without one change and measures it like the verifier.
    bool visibleEnough(const Scene& before, const Scene& after, const Zone& zone) {
        Box box = zoneBox(zone);
        int ox = static_cast<int>(std::floor(box.x0)), oy = static_cast<int>(std::floor(box.y0));
        int w = static_cast<int>(std::ceil(box.x1)) - ox, h = static_cast<int>(std::ceil(box.y1)) - oy;
        Surface sa = makeSurface(w, h), sb = makeSurface(w, h);
        {
            Cairo ca = makeCairo(sa), cb = makeCairo(sb);
            if (!renderScene(context, before, ca.get(), w, h, nullptr, ox, oy)) return false;
            if (!renderScene(context, after, cb.get(), w, h, nullptr, ox, oy)) return false;
        }
        cairo_surface_flush(sa.get());
        cairo_surface_flush(sb.get());
        auto view = [&](const Surface& s) {
            return ImageView{reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(s.get())), w,
                             h, cairo_image_surface_get_stride(s.get()) / 4};
        };
        Box local{box.x0 - ox, box.y0 - oy, box.x1 - ox, box.y1 - oy};
        ZoneFigures f = measureZone(view(sa), view(sb), local, thresholds.changedDeltaE);
        // Easier pictures ask for a larger change than the verifier's floor.
        double areaFactor = entry.tutorial ? 6 : 1.3 + 3 * (1 - d);
        return f.area >= thresholds.minArea * areaFactor && f.meanDeltaE >= thresholds.minMeanDeltaE * 1.15 &&
               std::min(f.areaProtan, f.areaDeutan) >=
                   thresholds.minAreaColourBlind * std::max(1.3, areaFactor * 0.8);
    }

    int pickTarget(const Scene& scene, const std::vector<bool>& used) {
        std::vector<int> candidates;
        for (size_t i = 0; i < scene.items.size(); ++i)
            if (!scene.items[i].decor && !used[i]) candidates.push_back(static_cast<int>(i));
        if (candidates.empty()) return -1;
        std::stable_sort(candidates.begin(), candidates.end(),
                         [&](int p, int q) { return scene.items[p].size > scene.items[q].size; });
        // Easy pictures change the big objects, hard ones any, the hardest lean to the small.
        size_t n = candidates.size();
        size_t lo = d > 0.65 ? n / 3 : 0;
        size_t hi = std::max<size_t>(lo + 1, static_cast<size_t>(std::ceil(n * std::min(1.0, 0.35 + d))));
        hi = std::min(hi, n);
        return candidates[static_cast<size_t>(rng.range(static_cast<int>(lo), static_cast<int>(hi) - 1))];
    }

    std::optional<PairPlan> run(std::string* error) {
        PairPlan plan;
        plan.a = layout();
        int fronts = 0;
        for (const auto& it : plan.a.items)
            fronts += !it.decor;
        if (fronts < 8) {
            *error = "too few objects fit the layout";
            return std::nullopt;
        }
        std::vector<Item> itemsB = plan.a.items; // same order; removed items become empty icons
        std::vector<bool> removed(itemsB.size(), false), used(itemsB.size(), false);
        std::vector<Item> added;
        std::vector<int> zoneOfA(itemsB.size(), -1);
        std::vector<int> zoneOfAdded;
        std::vector<Box> changedBoxes; // every changed footprint, before and after

        auto kinds = chooseKinds();
        for (ChangeKind wanted : kinds) {
            bool done = false;
            // When the wanted kind finds no place, the easiest kinds stand in for it.
            // (The tutorial's picture keeps to appearing and disappearing objects.)
            std::vector<ChangeKind> fallbacks = {wanted, ChangeKind::Remove, ChangeKind::Add};
            if (!entry.tutorial) fallbacks.insert(fallbacks.begin() + 1, ChangeKind::Swap);
            for (size_t tryKind = 0; tryKind < fallbacks.size() && !done; ++tryKind) {
                ChangeKind kind = fallbacks[tryKind];
                for (int attempt = 0; attempt < 80 && !done; ++attempt) {
                    Scene before{.theme = plan.a.theme,
                                 .backgroundSeed = plan.a.backgroundSeed,
                                 .items = plan.a.items};
                    Scene after = before;
                    int target = -1;
                    std::optional<Item> changed; // the object as picture B shows it
                    Box footprint;
                    if (kind == ChangeKind::Add) {
                        int ri = 0;
                        const Region& region = pickRegion(entry.theme->regions, &ri);
                        Item item = newItem(region, ri);
                        std::vector<Item> all = plan.a.items;
                        all.insert(all.end(), added.begin(), added.end());
                        if (!freeSpot(item.footprint(), all)) continue;
                        changed = item;
                        footprint = item.footprint();
                        after.items.push_back(item);
                    } else {
                        target = pickTarget(plan.a, used);
                        if (target < 0) break;
                        Item item = plan.a.items[static_cast<size_t>(target)];
                        footprint = item.footprint();
                        switch (kind) {
                        case ChangeKind::Remove:
                            break;
                        case ChangeKind::Recolour:
                            item.recolour = Recolour{.hueShift = rng.uniform(110, 250),
                                                     .lightness = (rng.chance(0.5) ? 1 : -1) *
                                                                  rng.uniform(0.2, 0.34 - 0.1 * d)};
                            break;
                        case ChangeKind::Mirror:
                            item.mirrored = !item.mirrored;
                            break;
                        case ChangeKind::Swap: {
                            const auto& icons =
                                entry.theme->regions[static_cast<size_t>(std::max(0, item.region))].icons;
                            std::string icon = rng.pick(icons);
                            if (icon == item.icon) continue;
                            item.icon = icon;
                            break;
                        }
                        case ChangeKind::Resize:
                            item.size *= rng.chance(0.5) ? 0.52 + 0.2 * d : 1.5 - 0.22 * d;
                            break;
                        case ChangeKind::Rotate:
                            item.rotation +=
                                (rng.chance(0.5) ? 1 : -1) * (d < 0.3 && rng.chance(0.4) ? 180 : 90 - 50 * d);
                            break;
                        case ChangeKind::Add:
                            break;
                        }
                        if (kind != ChangeKind::Remove) {
                            if (!freeSpot(item.footprint(), plan.a.items, target)) continue;
                            std::vector<Item> others = added;
                            if (!freeSpot(item.footprint(), others)) continue;
                            footprint = footprint.united(item.footprint());
                            changed = item;
                            after.items[static_cast<size_t>(target)] = item;
                        } else {
                            after.items.erase(after.items.begin() + target);
                        }
                    }
                    bool clashes = false;
                    for (const auto& b : changedBoxes)
                        clashes = clashes || b.expanded(kGap).intersects(footprint);
                    if (clashes) continue;
                    auto zone = zoneFor(footprint);
                    if (!zone || !zoneFits(*zone, plan.zones)) continue;
                    if (!visibleEnough(before, after, *zone)) continue;

                    int zoneIndex = static_cast<int>(plan.zones.size());
                    plan.zones.push_back(*zone);
                    plan.kinds.push_back(kind);
                    changedBoxes.push_back(footprint);
                    if (kind == ChangeKind::Add) {
                        added.push_back(*changed);
                        zoneOfAdded.push_back(zoneIndex);
                    } else {
                        used[static_cast<size_t>(target)] = true;
                        zoneOfA[static_cast<size_t>(target)] = zoneIndex;
                        if (kind == ChangeKind::Remove)
                            removed[static_cast<size_t>(target)] = true;
                        else
                            itemsB[static_cast<size_t>(target)] = *changed;
                    }
                    done = true;
                }
            }
            if (!done) {
                *error = std::string("no place for a difference of kind ") + changeKindName(wanted);
                return std::nullopt;
            }
        }

        plan.b = Scene{.theme = plan.a.theme, .backgroundSeed = plan.a.backgroundSeed};
        for (size_t i = 0; i < itemsB.size(); ++i) {
            plan.objectsA.push_back({.box = plan.a.items[i].footprint(), .zone = zoneOfA[i]});
            if (removed[i]) continue;
            plan.b.items.push_back(itemsB[i]);
            plan.objectsB.push_back({.box = itemsB[i].footprint(), .zone = zoneOfA[i]});
        }
        for (size_t k = 0; k < added.size(); ++k) {
            plan.b.items.push_back(added[k]);
            plan.objectsB.push_back({.box = added[k].footprint(), .zone = zoneOfAdded[k]});
        }
        // Decor may lie under anything; the verifier's "hidden" check is about what is drawn on top.
        return plan;
    }
};

} // namespace

const char* changeKindName(ChangeKind kind) {
    switch (kind) {
    case ChangeKind::Remove:
        return "remove";
    case ChangeKind::Add:
        return "add";
    case ChangeKind::Recolour:
        return "recolour";
    case ChangeKind::Mirror:
        return "mirror";
    case ChangeKind::Swap:
        return "swap";
    case ChangeKind::Resize:
        return "resize";
    case ChangeKind::Rotate:
        return "rotate";
    }
    return "?";
}

VerifyThresholds thresholdsFor(const PictureEntry&) {
    return VerifyThresholds{};
}

std::optional<PairPlan> planPair(const Context& context, const PictureEntry& entry, int attempt,
                                 std::string* error) {
    Planner planner{.context = context,
                    .entry = entry,
                    .rng = Rng::fromText("picture " + entry.fileStem + " attempt " + std::to_string(attempt))};
    std::string message;
    auto plan = planner.run(&message);
    if (!plan && error) *error = message;
    return plan;
}

} // namespace assetgen::pictures
