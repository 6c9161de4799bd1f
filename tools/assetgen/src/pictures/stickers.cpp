/*
 * Holds the sticker table and answers questions about it: where a sticker may stand, whether it
 * may be turned or mirrored, and what its drawing looks like. The looks are measured, not
 * declared: lookOf renders an icon plain and mirrored at 96 pixels, and partsOf builds on its
 * parsed document, rendering again without one shape at a time. Both keep their results in a cache
 * keyed by art root and icon. The mutex of a cache is held for the lookup and the store but not
 * while measuring, so two threads may measure the same icon and the later result stays.
 */
#include "stickers.h"

#include "../core/art.h"
#include "../core/image.h"
#include "colour.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <unordered_map>

namespace assetgen::pictures {

std::vector<Sticker> makeStickerTable(); // sticker_table.cpp

namespace {

constexpr int kLookSide = 96; // pixels of the renders a look is measured on

// A finished render with direct access to its pixels. The data pointer leads into the memory of
// surface, so it is good only while that surface lives.
struct Pixels {
    Surface surface;
    const std::uint32_t* data = nullptr;
    // Counted in pixels, not in bytes as cairo gives it.
    int stride = 0;
    std::uint32_t at(int x, int y) const { return data[static_cast<size_t>(y) * stride + x]; }
};

std::optional<Pixels> draw(const std::string& document, bool mirrored) {
    Pixels p{makeSurface(kLookSide, kLookSide)};
    {
        Cairo cr = makeCairo(p.surface);
        if (!renderIcon(cr.get(), mirrored ? mirrorDocument(document) : document, kLookSide))
            return std::nullopt;
    }
    // Cairo must finish pending drawing before the pixels are read directly.
    cairo_surface_flush(p.surface.get());
    p.data = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(p.surface.get()));
    p.stride = cairo_image_surface_get_stride(p.surface.get()) / 4;
    return p;
}

// A stored null counts as an answer too, so an icon that failed once is not rendered again.
template <class T> struct Cache {
    std::mutex mutex;
    std::map<std::pair<std::string, std::string>, std::shared_ptr<const T>> entries;
};

} // namespace

const std::vector<Sticker>& stickers() {
    // Built on first use and not changed afterwards, so pointers to its elements stay valid;
    // stickerByName relies on that.
    static const std::vector<Sticker> table = makeStickerTable();
    return table;
}

const Sticker* stickerByName(const std::string& name) {
    static const std::unordered_map<std::string, const Sticker*> index = [] {
        std::unordered_map<std::string, const Sticker*> m;
        for (const auto& s : stickers())
            m.emplace(s.name, &s);
        return m;
    }();
    auto it = index.find(name);
    return it == index.end() ? nullptr : it->second;
}

// The sticker's own place bits win outright and are not merged with those of its class.
unsigned placesOf(const Sticker& s) {
    if (s.places) return s.places;
    switch (s.kind) {
    case StickerClass::Flying:
        return Sky;
    case StickerClass::SwimmingAnimal:
        return Water;
    case StickerClass::Food:
    case StickerClass::Tableware:
        return Table | Shelf;
    case StickerClass::Toy:
        return Floor | Shelf;
    case StickerClass::Household:
        return Table | Shelf | Floor;
    case StickerClass::Clothing:
        return Floor;
    case StickerClass::WallItem:
        return Wall;
    case StickerClass::Vehicle:
        return Road;
    case StickerClass::Boat:
        return WaterSurface;
    case StickerClass::SkyBody:
        return Sky | Space;
    case StickerClass::Seabed:
        // This is the Place bit; the class of the same name needs the StickerClass prefix.
        return Seabed;
    case StickerClass::GroundAnimal:
    case StickerClass::Plant:
    case StickerClass::Scenery:
    case StickerClass::Person:
        return Ground;
    }
    // Reached only by a value outside the listed classes.
    return Ground;
}

bool mayTurn(const Sticker& s) {
    return (s.flags & Loose) || s.kind == StickerClass::SkyBody || s.kind == StickerClass::SwimmingAnimal;
}

bool renderIcon(cairo_t* cr, const std::string& document, double side) {
    return drawSvg(cr, document, 0, 0, side, side);
}

// Measures the tight box, the drawn area and the asymmetry in one pass over both renders, and
// keeps the parsed document with them. An icon without a document, with a failed render or with
// nothing visible gives null.
std::shared_ptr<const StickerLook> lookOf(const Context& context, const std::string& icon) {
    static Cache<StickerLook> cache;
    auto key = std::make_pair(context.artRoot.string(), icon);
    {
        std::lock_guard lock(cache.mutex);
        if (auto it = cache.entries.find(key); it != cache.entries.end()) return it->second;
    }
    std::shared_ptr<const StickerLook> result;
    if (auto svg = emojiSvg(context, icon)) {
        auto plain = draw(*svg, false), mirrored = draw(*svg, true);
        if (plain && mirrored) {
            auto look = std::make_shared<StickerLook>();
            // The limits start inside out; x1 stays at -1 if no pixel counts.
            int x0 = kLookSide, y0 = kLookSide, x1 = -1, y1 = -1;
            double alphaSum = 0;
            int drawn = 0, changed = 0;
            for (int y = 0; y < kLookSide; ++y)
                for (int x = 0; x < kLookSide; ++x) {
                    std::uint32_t p = plain->at(x, y), m = mirrored->at(x, y);
                    int alpha = static_cast<int>(p >> 24);
                    // Half-transparent pixels count by half, so the area follows the real
                    // coverage.
                    alphaSum += alpha / 255.0;
                    // Nearly transparent edge pixels do not widen the box.
                    if (alpha > 24) {
                        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x),
                        y1 = std::max(y1, y);
                    }
                    // A pixel counts when either render covers it by more than half, so spots that
                    // are filled only in the mirror image are seen as changes too.
                    if (alpha > 128 || (m >> 24) > 128) {
                        ++drawn;
                        changed += channelGap(p, m) > 60;
                    }
                }
            if (x1 >= x0) {
                // The 1 added puts the far edge behind the last pixel: columns 12 to 83 of 96 give
                // 0.125 to 0.875.
                look->tight = {x0 / double(kLookSide), y0 / double(kLookSide), (x1 + 1) / double(kLookSide),
                               (y1 + 1) / double(kLookSide)};
                look->drawnArea = alphaSum / (kLookSide * kLookSide);
                // With 1200 of 4000 drawn pixels changed this is 0.3, enough for mirrorReads.
                look->asymmetry = drawn ? static_cast<double>(changed) / drawn : 0;
                look->doc = std::make_shared<EmojiDoc>(parseEmoji(*svg));
                result = look;
            }
        }
    }
    std::lock_guard lock(cache.mutex);
    cache.entries[key] = result;
    return result;
}

// Returns an empty list, not null, when the icon has no look or its document cannot be edited.
std::shared_ptr<const std::vector<PartLook>> partsOf(const Context& context, const std::string& icon) {
    static Cache<std::vector<PartLook>> cache;
    auto key = std::make_pair(context.artRoot.string(), icon);
    {
        std::lock_guard lock(cache.mutex);
        if (auto it = cache.entries.find(key); it != cache.entries.end()) return it->second;
    }
    auto parts = std::make_shared<std::vector<PartLook>>();
    auto look = lookOf(context, icon);
    if (look && look->doc->editable) {
        const EmojiDoc& doc = *look->doc;
        auto plain = draw(doc.text, false);
        // If the full drawing does not render there is nothing to compare with, and the loop does
        // not start.
        for (size_t i = 0; plain && i < doc.parts.size(); ++i) {
            const DocPart& part = doc.parts[i];
            // Shapes without a plain colour, such as gradient fills, and shapes with unknown
            // outlines are left out.
            if (!part.fill || part.subpaths.empty()) continue;
            Box b = part.subpaths.front().bounds;
            for (const auto& s : part.subpaths)
                b = b.united(s.bounds);
            // A shape whose whole box is under 0.6 % of the square cannot make a change one sees.
            double side = 32; // the icons' view box
            // The limit is 6.144 square units: a box of 3 by 2 is skipped, one of 2.5 by 2.5 is
            // kept. Checking it first saves a render.
            if (b.width() * b.height() < 0.006 * side * side) continue;
            std::string without = applyEdit(doc, {.op = SvgEdit::Op::Remove, .part = static_cast<int>(i)});
            auto cut = draw(without, false);
            if (!cut) continue;
            int n = 0, x0 = kLookSide, y0 = kLookSide, x1 = -1, y1 = -1;
            for (int y = 0; y < kLookSide; ++y)
                for (int x = 0; x < kLookSide; ++x)
                    if (channelGap(plain->at(x, y), cut->at(x, y)) > 40) {
                        ++n;
                        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x),
                        y1 = std::max(y1, y);
                    }
            // The shape is hidden behind others, so taking it away changes nothing one sees.
            if (n == 0) continue;
            // The index is the shape's place in doc.parts, which applyEdit expects, not its place
            // in this shorter list. A change in 92 pixels gives an area of about 0.01.
            parts->push_back({.part = static_cast<int>(i),
                              .area = n / double(kLookSide * kLookSide),
                              .box = {x0 / double(kLookSide), y0 / double(kLookSide),
                                      (x1 + 1) / double(kLookSide), (y1 + 1) / double(kLookSide)},
                              .colour = *part.fill});
        }
    }
    std::lock_guard lock(cache.mutex);
    cache.entries[key] = parts;
    return parts;
}

// The NoMirror flag rules a mirror image out however uneven the drawing is.
bool mirrorReads(const Sticker& sticker, const StickerLook& look) {
    // A quarter of the drawing must move for a mirror image to be a fair difference.
    return !(sticker.flags & NoMirror) && look.asymmetry >= 0.25;
}

} // namespace assetgen::pictures
