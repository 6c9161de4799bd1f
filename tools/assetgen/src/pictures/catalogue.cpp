// The picture catalogue: where each picture is set, how hard it is, and which stickers it may use.
//
// Backdrops: the main sequence walks the sixteen themes in a fixed order and moves on to the
// theme's next variant every sixteen pictures, so a backdrop comes back only after 64 pictures;
// the daily, bonus and duel pictures use the themes' other variants, which the main sequence
// never shows. Difficulty rises set by set with a gentle saw-tooth inside each set of six.
// Palettes are dealt in catalogue order from the stickers the backdrop's pools and places allow,
// least used first, and no sticker goes to more than a quarter of the pictures.
#include "plan.h"

#include "../core/output.h"
#include "stickers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

namespace assetgen::pictures {

namespace {

constexpr int kMain = 120, kDaily = 30, kBonus = 36, kDuel = 12;

// The order the main sequence visits the themes in: open land, rooms and water alternate.
const char* const kThemeOrder[] = {"meadow",      "kitchen table", "beach", "forest",      "children's room",
                                   "city street", "farm",          "reef",  "living room", "savanna",
                                   "winter",      "shop",          "park",  "space",       "garden",
                                   "harbour"};

const Theme& orderedTheme(size_t k) {
    return *themeByName(kThemeOrder[k % std::size(kThemeOrder)]);
}

double mainDifficulty(int i) {
    if (i == 1) return 0;
    int set = (i - 1) / 6, slot = (i - 1) % 6;
    return std::min(1.0, 0.06 + 0.84 * set / 19.0 + 0.09 * slot / 5.0);
}

int objectCount(double d, bool tutorial) {
    return tutorial ? 15 : std::clamp(static_cast<int>(std::lround(20 + 66 * d)), 18, 88);
}

int insideCount(const PictureEntry& e) {
    if (e.tutorial) return 0;
    if (e.category == Category::Main) {
        if (e.number < 8) return 0;
        if (e.number < 30) return static_cast<int>(std::lround(2.0 * (e.number - 8) / 22.0));
        return std::clamp(3 + static_cast<int>(std::floor((e.difficulty - 0.35) / 0.3)), 3, 5);
    }
    return e.difficulty < 0.3 ? 1 : e.difficulty < 0.45 ? 2 : 3;
}

bool flagsAllow(const Sticker& s, const Backdrop& b) {
    const Variant& v = b.look();
    bool winter = v.season == Season::Winter;
    if ((s.flags & Warm) && winter) return false;
    if ((s.flags & Cold) && !winter) return false;
    if (b.theme->pools & Cosmos) return true; // no day or night out there
    if ((s.flags & DayOnly) && v.light == Light::Night) return false;
    if ((s.flags & NightOnly) && (v.light == Light::Noon || v.light == Light::Morning)) return false;
    return true;
}

// The tutorial's meadow: things every child knows, large enough to find at once.
const char* const kTutorialPalette[] = {
    "sunflower", "tulip",    "rabbit", "deer", "butterfly", "lady-beetle",    "snail",
    "mushroom",  "hedgehog", "bird",   "cow",  "honeybee",  "evergreen-tree", "deciduous-tree"};

void dealPalettes(std::vector<PictureEntry>& list) {
    const int limit = stickerPictureLimit();
    std::map<std::string, int> used;
    for (auto& e : list) {
        if (e.tutorial) {
            for (const char* name : kTutorialPalette) {
                e.palette.push_back(name);
                ++used[name];
            }
            std::sort(e.palette.begin(), e.palette.end());
            continue;
        }
        BackdropScene scene = buildBackdrop(e.backdrop, 0);
        std::vector<const Sticker*> fits;
        for (const auto& s : stickers())
            if ((s.pools & e.backdrop.pools()) && flagsAllow(s, e.backdrop) && used[s.name] < limit) {
                bool placed = false;
                for (const auto& a : scene.areas)
                    placed = placed || (placesOf(s) & a.place);
                if (placed) fits.push_back(&s);
            }
        // Least used first; ties in an order of the picture's own.
        auto order = [&](const Sticker* p, const Sticker* q) {
            int up = used[p->name], uq = used[q->name];
            if (up != uq) return up < uq;
            return hash64(e.fileStem + p->name) < hash64(e.fileStem + q->name);
        };
        std::stable_sort(fits.begin(), fits.end(), order);
        int wanted = std::clamp(static_cast<int>(std::lround(e.objects * 0.45 + 6)), 12, 42);
        // Areas of one kind (the boards of a shop) share their stickers: quotas go by place.
        std::map<unsigned, double> weightOf;
        double total = 0;
        for (const auto& a : scene.areas) {
            weightOf[a.place] += a.weight;
            total += a.weight;
        }
        std::vector<const Sticker*> chosen;
        auto take = [&](const Sticker* s) {
            if (std::find(chosen.begin(), chosen.end(), s) == chosen.end()) chosen.push_back(s);
        };
        int scenery = 0;
        for (const Sticker* s : fits)
            if (s->kind == StickerClass::Scenery && scenery < 2) take(s), ++scenery;
        // The largest places first, so they get the stickers made for them.
        std::vector<std::pair<unsigned, double>> places(weightOf.begin(), weightOf.end());
        std::stable_sort(places.begin(), places.end(),
                         [](const auto& p, const auto& q) { return p.second > q.second; });
        for (const auto& [place, weight] : places) {
            int quota = std::max(3, static_cast<int>(std::lround(wanted * weight / total)));
            int got = 0;
            for (const Sticker* s : chosen)
                got += s->kind != StickerClass::Scenery && (placesOf(*s) & place);
            for (const Sticker* s : fits) {
                if (got >= quota) break;
                if (s->kind == StickerClass::Scenery || !(placesOf(*s) & place)) continue;
                if (std::find(chosen.begin(), chosen.end(), s) != chosen.end()) continue;
                take(s);
                ++got;
            }
        }
        for (const Sticker* s : chosen) {
            e.palette.push_back(s->name);
            ++used[s->name];
        }
        std::sort(e.palette.begin(), e.palette.end());
    }
}

// The bonus list shows its sets side by side with their first pictures as covers: each round of
// the backdrops starts one further on, so the six sets open on six different places while the six
// pictures of a set stay in six places too.
size_t bonusBackdrop(int number, size_t backdrops) {
    size_t k = static_cast<size_t>(number - 1);
    return (k + k / backdrops) % backdrops;
}

std::vector<PictureEntry> makeCatalogue() {
    std::vector<PictureEntry> list;
    for (int i = 1; i <= kMain; ++i) {
        std::string id = std::to_string(i);
        size_t k = static_cast<size_t>(i - 1);
        const Theme& theme = orderedTheme(k);
        int variant = static_cast<int>((k / std::size(kThemeOrder)) % kMainVariants);
        PictureEntry e{.category = Category::Main,
                       .number = i,
                       .id = id,
                       .fileStem = id,
                       .backdrop = {&theme, variant},
                       .difficulty = mainDifficulty(i),
                       .tutorial = i == 1};
        list.push_back(e);
    }
    // The themes' other variants, dealt to the daily, bonus and duel lists.
    std::vector<Backdrop> extra;
    for (int v = kMainVariants; v < kMainVariants + 2; ++v)
        for (size_t k = 0; k < std::size(kThemeOrder); ++k)
            extra.push_back({&orderedTheme(k), v});
    auto slice = [&](size_t from, size_t count) {
        return std::vector<Backdrop>(extra.begin() + static_cast<long>(from),
                                     extra.begin() + static_cast<long>(from + count));
    };
    const auto daily = slice(0, 10), bonus = slice(10, 12), duel = slice(22, 10);
    for (int i = 1; i <= kDaily; ++i) {
        std::string id = std::to_string(i);
        list.push_back({.category = Category::Daily,
                        .number = i,
                        .id = id,
                        .fileStem = "d_" + id,
                        .backdrop = daily[static_cast<size_t>(i - 1) % daily.size()],
                        .difficulty = 0.25 + 0.35 * (i - 1) / 29.0,
                        .preview = true});
    }
    for (int i = 1; i <= kBonus; ++i) {
        std::string id = std::to_string(i);
        int group = (i - 1) / 6 + 1, slot = (i - 1) % 6;
        list.push_back({.category = Category::Bonus,
                        .number = i,
                        .id = id,
                        .fileStem = "b_" + id,
                        .group = group,
                        .backdrop = bonus[bonusBackdrop(i, bonus.size())],
                        .difficulty = 0.3 + 0.09 * (group - 1) + 0.06 * slot / 5.0,
                        .preview = true});
    }
    // Duel pictures of their own: ids above every main picture, so none names a main picture.
    for (int i = 1; i <= kDuel; ++i) {
        std::string id = std::to_string(1000 + i);
        list.push_back({.category = Category::Duel,
                        .number = i,
                        .id = id,
                        .fileStem = id,
                        .backdrop = duel[static_cast<size_t>(i - 1) % duel.size()],
                        .difficulty = 0.3 + 0.3 * (i - 1) / 11.0});
    }
    for (auto& e : list) {
        e.objects = objectCount(e.difficulty, e.tutorial);
        e.insideChanges = insideCount(e);
    }
    dealPalettes(list);
    return list;
}

} // namespace

const std::vector<PictureEntry>& pictureCatalogue() {
    static const std::vector<PictureEntry> list = makeCatalogue();
    return list;
}

int stickerPictureLimit() {
    return (kMain + kDaily + kBonus + kDuel) / 4;
}

std::string entryKey(const PictureEntry& e) {
    char buf[200];
    std::snprintf(buf, sizeof buf, "%s %d g%d %s %.4f n%d i%d t%d p%d", e.fileStem.c_str(), e.number, e.group,
                  e.backdrop.name().c_str(), e.difficulty, e.objects, e.insideChanges, e.tutorial, e.preview);
    std::string key = buf;
    for (const auto& s : e.palette)
        key += " " + s;
    return key;
}

const std::vector<int>& bonusGroupPrices() {
    static const std::vector<int> prices = {-1, -3, -4, -5, -6, -8};
    return prices;
}

} // namespace assetgen::pictures
