// Planning a pair. Picture A: the backdrop and its objects, laid out by the placer. Picture B: six
// differences, each on its own object or empty spot, chosen so that the changed footprint stands
// free (nothing drawn later covers it), fits a zone of r <= 80 and keeps clear of the other zones
// and the border. Each candidate is rendered locally and measured as the verifier measures it;
// of the few that pass, the one whose difficulty is nearest the picture's aim is taken.
#include "plan.h"

#include "changes.h"
#include "difficulty.h"
#include "layout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>

namespace assetgen::pictures {

namespace {

constexpr double kChangeGap = 14; // pixels kept free between two changes

// A candidate that has passed every test and waits for the choice by difficulty.
struct Valid {
    Change change;
    Zone zone;
    ZoneScore score;
};

// The working state of one attempt. The placer and the change maker draw from this same random
// stream by reference, so adding or reordering a draw changes everything planned after it. The
// entry must stay declared before the thresholds and d, which are initialised from it.
struct Planner {
    const Context& context;
    const PictureEntry& entry;
    Rng rng;
    VerifyThresholds thresholds = thresholdsFor(entry);
    double d = entry.difficulty;

    std::vector<ChangeKind> chooseKinds() {
        using K = ChangeKind;
        // The tutorial keeps to the two plainest kinds, in turn.
        if (entry.tutorial) return {K::Remove, K::Add, K::Remove, K::Add, K::Remove, K::Add};
        // Difficulty shifts the weights from whole objects coming and going to subtler changes: at
        // d = 0 a removal weighs 3.7 and a recolour 0.2, at d = 1 they weigh 0.7 and 2.0.
        const std::vector<std::pair<K, double>> wholeWeights = {
            {K::Remove, 3 * (1 - d) + 0.7}, {K::Add, 3 * (1 - d) + 0.7}, {K::Swap, 1.4},
            {K::Resize, 0.5 + 1.4 * d},     {K::Rotate, 0.3 + 1.2 * d},  {K::Mirror, 0.3 + 1.4 * d},
            {K::Recolour, 0.2 + 1.8 * d}};
        const std::vector<std::pair<K, double>> insideWeights = {{K::PartRecolour, 1.3},
                                                                 {K::PartRemove, 1.3},
                                                                 {K::PartAdd, 1.0},
                                                                 {K::Pattern, 0.7},
                                                                 {K::Count, 0.8}};
        std::map<K, int> count;
        // Weighted draw with at most two of a kind. A kind already drawn twice must be left out of
        // both the total and the walk, or the remaining shares would be wrong.
        auto draw = [&](const std::vector<std::pair<K, double>>& weights) {
            double total = 0;
            for (auto& [k, w] : weights)
                total += count[k] < 2 ? w : 0;
            double u = rng.uniform(0, total);
            for (auto& [k, w] : weights) {
                if (count[k] >= 2) continue;
                if ((u -= w) < 0) {
                    ++count[k];
                    return k;
                }
            }
            // Reached only when no weight brought u below zero, for example through rounding at
            // the very top of the range.
            return weights.front().first;
        };
        std::vector<K> kinds;
        for (int i = 0; i < entry.insideChanges; ++i)
            kinds.push_back(draw(insideWeights));
        while (kinds.size() < 6)
            kinds.push_back(draw(wholeWeights));
        return kinds; // inside changes first: they need the larger objects
    }

    // A zone whose square covers the box, or nullopt when it would need r above the maximum.
    std::optional<Zone> zoneFor(const Box& box) const {
        // Boxes are in picture pixels from the top left corner, zones in field points from the
        // picture's centre.
        double cx = (box.x0 + box.x1) / 2, cy = (box.y0 + box.y1) / 2;
        // + 0.0 turns a rounded -0 into 0 for the level data.
        double zx = std::round((cx - kWidth / 2.0) / kPxPerPointX) + 0.0,
               zy = std::round((cy - kHeight / 2.0) / kPxPerPointY) + 0.0;
        // Back to pixels from the rounded centre. Rounding may have moved it off the middle of the
        // box, so the reach is measured to the farther side on each axis.
        double px = kWidth / 2.0 + zx * kPxPerPointX, py = kHeight / 2.0 + zy * kPxPerPointY;
        double need = std::max(std::max(px - box.x0, box.x1 - px) / kPxPerPointX,
                               std::max(py - box.y0, box.y1 - py) / kPxPerPointY);
        // Easy pictures get generous zones: the least r falls from 56 at d = 0 to 30 at d = 1.
        double minR = entry.tutorial ? 70 : 56 - 26 * d;
        // With a need of 40 at d = 1 this gives 41.5, rounded up to 42, unless the verifier's own
        // minimum is larger.
        double r = std::ceil(std::max({need + 1.5, minR, thresholds.minR}));
        if (r > thresholds.maxR) return std::nullopt;
        return Zone{zx, zy, r};
    }

    bool zoneFits(const Zone& z, const std::vector<Zone>& taken) const {
        // The extra point here, and the two in the reach below, keep the plan a little inside the
        // verifier's border margin and gap.
        if (std::fabs(z.x) + z.r > kFieldWidth / 2 - thresholds.borderMargin - 1 ||
            std::fabs(z.y) + z.r > kFieldHeight / 2 - thresholds.borderMargin - 1)
            return false;
        for (const auto& o : taken) {
            // Zones are compared as squares, so two clash only when they are too close on both
            // axes. Radii of 40 and 30 need 72 points plus the minimum gap between centres on at
            // least one axis.
            double reach = z.r + o.r + thresholds.minGap + 2;
            if (std::fabs(z.x - o.x) < reach && std::fabs(z.y - o.y) < reach) return false;
        }
        return true;
    }

    // A cheap test before a change is made: could a zone over the box keep clear of the zones
    // taken and of the border?
    bool roomForZone(const Box& box, const std::vector<Zone>& taken) const {
        // An estimate from the unrounded centre, without the 1.5 points of slack zoneFor adds.
        // Passing it promises nothing; zoneFor and zoneFits still decide on the footprint of the
        // finished change.
        double minR = std::max(thresholds.minR, entry.tutorial ? 70 : 56 - 26 * d);
        double r = std::max(minR, std::max(box.width() / 2 / kPxPerPointX, box.height() / 2 / kPxPerPointY));
        double zx = ((box.x0 + box.x1) / 2 - kWidth / 2.0) / kPxPerPointX,
               zy = ((box.y0 + box.y1) / 2 - kHeight / 2.0) / kPxPerPointY;
        if (r > thresholds.maxR) return false;
        if (std::fabs(zx) + r > kFieldWidth / 2 - thresholds.borderMargin - 1 ||
            std::fabs(zy) + r > kFieldHeight / 2 - thresholds.borderMargin - 1)
            return false;
        for (const auto& o : taken) {
            double reach = r + o.r + thresholds.minGap + 2;
            if (std::fabs(zx - o.x) < reach && std::fabs(zy - o.y) < reach) return false;
        }
        return true;
    }

    // Picture A's items with one change made.
    std::vector<Item> withChange(const std::vector<Item>& items, const Change& c) const {
        std::vector<Item> out = items;
        // A target with an after-item is replaced in place, a target without one is removed, and
        // no target means an addition.
        if (c.target >= 0) {
            if (c.after)
                out[static_cast<size_t>(c.target)] = *c.after;
            else
                out.erase(out.begin() + c.target);
        } else if (c.after) {
            // Relies on the items being sorted by depth. An added item goes behind its equals in
            // the list and is therefore drawn over them.
            auto at = std::upper_bound(out.begin(), out.end(), c.after->depth,
                                       [](double depth, const Item& it) { return depth < it.depth; });
            out.insert(at, *c.after);
        }
        return out;
    }

    // The change's zone measured as the verifier does, against picture A as drawn.
    std::optional<ZoneFigures> measure(const Scene& a, const Surface& renderA, const Change& c,
                                       const Zone& zone) {
        Box box = zoneBox(zone);
        // The zone is cut to the picture, and only that window of picture B is rendered, which
        // keeps trying many candidates affordable.
        int ox = std::max(0, static_cast<int>(std::floor(box.x0))),
            oy = std::max(0, static_cast<int>(std::floor(box.y0)));
        int w = std::min(kWidth, static_cast<int>(std::ceil(box.x1))) - ox,
            h = std::min(kHeight, static_cast<int>(std::ceil(box.y1))) - oy;
        // Uses picture A's own backdrop and background, so any difference measured comes from the
        // items.
        Scene after{a.backdrop, a.background, withChange(a.items, c)};
        Surface sb = makeSurface(w, h);
        {
            Cairo cb = makeCairo(sb);
            if (!renderScene(context, after, cb.get(), w, h, nullptr, ox, oy)) return std::nullopt;
        }
        cairo_surface_flush(sb.get());
        const auto* full =
            reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(renderA.get()));
        int fullStride = cairo_image_surface_get_stride(renderA.get()) / 4;
        // Points straight into picture A's pixels at the window's corner. It needs the stride of
        // the full picture, while the window's render has its own.
        ImageView before{full + static_cast<size_t>(oy) * fullStride + ox, w, h, fullStride};
        ImageView later{reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(sb.get())), w, h,
                        cairo_image_surface_get_stride(sb.get()) / 4};
        // The zone box moves by the same offset as the window, as both views start at 0, 0.
        Box local{box.x0 - ox, box.y0 - oy, box.x1 - ox, box.y1 - oy};
        return measureZone(before, later, local, thresholds.changedDeltaE);
    }

    bool plainEnough(const ZoneFigures& f) const {
        // Easier pictures ask for a larger change than the verifier's floor; every picture keeps a
        // margin for what compression takes.
        double factor = entry.tutorial ? 4 : 1.5 + 1.6 * (1 - d);
        // The factor runs from 3.1 at d = 0 to 1.5 at d = 1. The weaker of the two colour-blind
        // areas has to pass as well, at four fifths of it: 2.48 and 1.2 times its own floor.
        return f.area >= thresholds.minArea * factor &&
               std::min(f.areaProtan, f.areaDeutan) >= thresholds.minAreaColourBlind * factor * 0.8 &&
               f.meanDeltaE >= thresholds.minMeanDeltaE + 3;
    }

    // Lays out and draws picture A, then finds the differences one at a time against that fixed
    // picture, and last assembles picture B from those chosen. Returning nullopt gives up the
    // whole attempt; a difference once taken is never undone to make room for a later one.
    std::optional<PairPlan> run(std::string* error) {
        auto backdrop = std::make_shared<const BackdropScene>(buildBackdrop(entry.backdrop, rng.next()));
        Placer placer{context, entry, *backdrop, rng};
        PairPlan plan;
        plan.a = placer.layout();
        // The plan shares ownership of the backdrop, which has to outlive this function together
        // with both scenes.
        plan.a.backdrop = backdrop;
        prepareBackground(plan.a);
        // Scenery marked as decor does not count towards the objects the differences need.
        int loose = 0;
        for (const auto& it : plan.a.items)
            loose += !it.decor;
        if (loose < 8) {
            *error = "too few objects fit the layout";
            return std::nullopt;
        }
        plan.renderA = std::make_shared<Surface>(makeSurface(kWidth, kHeight));
        {
            Cairo ca = makeCairo(*plan.renderA);
            if (!renderScene(context, plan.a, ca.get(), kWidth, kHeight, error)) return std::nullopt;
        }
        // The view below and each measurement read these pixels directly.
        cairo_surface_flush(plan.renderA->get());
        ImageView viewA{
            reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(plan.renderA->get())), kWidth,
            kHeight, cairo_image_surface_get_stride(plan.renderA->get()) / 4};

        // From here on picture A's items must not be added to, removed or reordered: the maker
        // holds a reference to them, and change targets, used and zoneOfItem are indices into
        // them.
        const std::vector<Item>& items = plan.a.items;
        ChangeMaker maker{context, placer, items, rng};
        // Reads plan.zones at the time of the call, so the maker sees the zones taken so far.
        maker.room = [&](const Box& box) { return roomForZone(box, plan.zones); };
        std::vector<bool> used(items.size(), false);
        std::vector<Item> added;
        // Runs parallel to added: entry k is the zone of the k-th added item.
        std::vector<int> zoneOfAdded;
        std::vector<Change> taken;
        std::vector<int> zoneOfItem(items.size(), -1);
        double aim = targetZoneScore(d, static_cast<int>(items.size()));

        auto kinds = chooseKinds();
        // Kept across all six differences. Taken footprints and zones only grow in number, so a
        // removal refused for a clash stays refused.
        std::set<int> triedRemoval;
        // From picture 30 of the main sequence on, at least three differences are inside objects;
        // elsewhere an inside change that finds no place gives way to a whole-object one.
        int required = entry.category == Category::Main && entry.number >= 30 ? 3 : 0;
        int insidePlanned = static_cast<int>(std::count_if(kinds.begin(), kinds.end(), insideObject)),
            insideDone = 0;
        for (ChangeKind wanted : kinds) {
            std::vector<ChangeKind> fallbacks = {wanted};
            if (insideObject(wanted)) {
                // Taken off first, so the count covers just the inside changes still to come.
                --insidePlanned;
                std::vector<ChangeKind> others = {ChangeKind::PartRecolour, ChangeKind::PartRemove,
                                                  ChangeKind::PartAdd, ChangeKind::Pattern,
                                                  ChangeKind::Count};
                // Shuffled so that a kind without a place is not replaced by the same substitute
                // each time.
                rng.shuffle(others);
                for (auto k : others)
                    if (k != wanted) fallbacks.push_back(k);
                // A whole-object change is allowed only if the rest can still reach the minimum.
                // With 3 required and 4 planned, the first may give way, since 0 done + 3 to come
                // is enough; if it does, the second may not, as 0 + 2 falls short.
                if (insideDone + insidePlanned >= required)
                    for (auto k : {ChangeKind::Swap, ChangeKind::Remove, ChangeKind::Add})
                        fallbacks.push_back(k);
            } else if (entry.tutorial) {
                // The fallback is the other tutorial kind, so no subtler change can slip into the
                // guided picture.
                fallbacks.push_back(wanted == ChangeKind::Add ? ChangeKind::Remove : ChangeKind::Add);
            } else {
                for (auto k : {ChangeKind::Swap, ChangeKind::Remove, ChangeKind::Add})
                    if (k != wanted) fallbacks.push_back(k);
            }
            std::vector<Valid> valid;
            // A fallback is tried only when the kinds before it gave nothing. Each kind gets up to
            // 70 proposals and stops at two valid ones, so the choice below is between candidates
            // from a single kind's search.
            for (size_t f = 0; f < fallbacks.size() && valid.empty(); ++f) {
                for (int attempt = 0; attempt < 70 && valid.size() < 2; ++attempt) {
                    auto c = maker.propose(fallbacks[f], used, added);
                    if (!c) continue;
                    // A removal has no random part: one that failed fails again.
                    if (c->kind == ChangeKind::Remove && !triedRemoval.insert(c->target).second) continue;
                    // The tests run from cheap to costly: footprints first, then the zone, and the
                    // local render last.
                    bool clashes = false;
                    for (const auto& t : taken)
                        clashes = clashes || t.footprint.expanded(kChangeGap).intersects(c->footprint);
                    if (clashes) continue;
                    auto zone = zoneFor(c->footprint);
                    if (!zone || !zoneFits(*zone, plan.zones)) continue;
                    auto figures = measure(plan.a, *plan.renderA, *c, *zone);
                    if (!figures || !plainEnough(*figures)) continue;
                    // Clutter is read from picture A, around the zone rather than the bare
                    // footprint.
                    ZoneScore score = scoreZone(c->kind, *figures, clutterAround(viewA, zoneBox(*zone)));
                    valid.push_back({*c, *zone, score});
                    if (entry.tutorial) break;
                }
            }
            if (valid.empty()) {
                *error = std::string("no place for a difference of kind ") + changeKindName(wanted);
                return std::nullopt;
            }
            // With an aim of 0.5, a score of 0.4 wins over 0.7, being 0.1 away instead of 0.2. On
            // a tie the earlier candidate stays.
            auto best = std::min_element(valid.begin(), valid.end(), [&](const Valid& p, const Valid& q) {
                return std::fabs(p.score.total - aim) < std::fabs(q.score.total - aim);
            });
            // Counts the kind actually made, which may be a fallback and not the kind wanted.
            insideDone += insideObject(best->change.kind);
            // Read before the push, so it is the index of the zone about to be added.
            int zoneIndex = static_cast<int>(plan.zones.size());
            plan.zones.push_back(best->zone);
            plan.kinds.push_back(best->change.kind);
            taken.push_back(best->change);
            // Additions are kept apart from the items, which leaves the indices into picture A
            // valid.
            if (best->change.target < 0) {
                added.push_back(*best->change.after);
                zoneOfAdded.push_back(zoneIndex);
            } else {
                used[static_cast<size_t>(best->change.target)] = true;
                zoneOfItem[static_cast<size_t>(best->change.target)] = zoneIndex;
            }
        }
        // Whole-object kinds never fall back to inside ones, so an entry that asks for fewer
        // inside changes than required ends here at the latest.
        if (insideDone < required) {
            *error = "too few changes inside objects";
            return std::nullopt;
        }

        // Picture B, and the drawn objects of both pictures for the verifier.
        std::vector<const Change*> changeOf(items.size(), nullptr);
        // These point into taken, which must not grow from here on.
        for (const auto& c : taken)
            if (c.target >= 0) changeOf[static_cast<size_t>(c.target)] = &c;
        // Holds an item and its verifier record together, so that insertions by depth cannot put
        // picture B's two lists out of step.
        struct Drawn {
            Item item;
            DrawnObject object;
        };
        std::vector<Drawn> b;
        for (size_t i = 0; i < items.size(); ++i) {
            const Change* c = changeOf[i];
            // A changed object carries the change's box in both pictures, an untouched one its own
            // footprint. Both keep the zone index, -1 meaning no zone.
            Box box = c ? c->changed : items[i].footprint();
            plan.objectsA.push_back({.box = box, .zone = zoneOfItem[i]});
            // A removed object is listed for picture A but not for picture B.
            if (c && !c->after) continue;
            b.push_back({c ? *c->after : items[i], {.box = box, .zone = zoneOfItem[i]}});
        }
        for (size_t k = 0; k < added.size(); ++k) {
            // The same depth rule as in withChange, so an addition is drawn in the order in which
            // it was measured.
            auto at = std::upper_bound(b.begin(), b.end(), added[k].depth,
                                       [](double depth, const Drawn& dr) { return depth < dr.item.depth; });
            b.insert(at, Drawn{added[k], {.box = added[k].footprint(), .zone = zoneOfAdded[k]}});
        }
        // Only the item list differs between the two scenes.
        plan.b = Scene{plan.a.backdrop, plan.a.background, {}};
        for (auto& dr : b) {
            plan.b.items.push_back(dr.item);
            plan.objectsB.push_back(dr.object);
        }
        for (const auto* scene : {&plan.a, &plan.b})
            for (const auto& it : scene->items)
                if (std::find(plan.stickers.begin(), plan.stickers.end(), it.icon) == plan.stickers.end())
                    plan.stickers.push_back(it.icon);
        // Sorted by name, so the list does not depend on drawing order.
        std::sort(plan.stickers.begin(), plan.stickers.end());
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
    case ChangeKind::PartRecolour:
        return "part-recolour";
    case ChangeKind::PartRemove:
        return "part-remove";
    case ChangeKind::PartAdd:
        return "part-add";
    case ChangeKind::Count:
        return "count";
    case ChangeKind::Pattern:
        return "pattern";
    }
    // Reached only by a value outside the enum, as each kind returns above.
    return "?";
}

// Decides which fallbacks a kind gets and what counts towards the required inside changes, so a
// new inside kind has to be added here too.
bool insideObject(ChangeKind kind) {
    return kind == ChangeKind::PartRecolour || kind == ChangeKind::PartRemove ||
           kind == ChangeKind::PartAdd || kind == ChangeKind::Count || kind == ChangeKind::Pattern;
}

VerifyThresholds thresholdsFor(const PictureEntry&) {
    return VerifyThresholds{};
}

std::optional<PairPlan> planPair(const Context& context, const PictureEntry& entry, int attempt,
                                 std::string* error) {
    // The seed text holds the file stem and the attempt, such as "picture d_3 attempt 0", so a
    // repeated call draws the same stream and the next attempt another one.
    Planner planner{.context = context,
                    .entry = entry,
                    .rng =
                        Rng::fromText("picture " + entry.fileStem + " attempt " + std::to_string(attempt))};
    // The planner writes its message without a null check, so it gets a local string; the caller's
    // may be null and is set only on failure.
    std::string message;
    auto plan = planner.run(&message);
    if (!plan && error) *error = message;
    return plan;
}

} // namespace assetgen::pictures
