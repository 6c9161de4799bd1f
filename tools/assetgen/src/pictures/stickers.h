// stickers.h — the clip art that pictures are made of: what each sticker is (its class), how big
// it is in the world (a size class), where it may stand, and which places it belongs to; plus
// what its drawing looks like (its tight box, whether it is nearly symmetric, its parts).
#pragma once

#include "../job.h"
#include "geometry.h"
#include "svgdoc.h"

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace assetgen::pictures {

enum class StickerClass {
    Flying,       // birds, insects, kites, aircraft
    GroundAnimal, // stands on the ground
    SwimmingAnimal,
    Plant,
    Scenery, // trees, houses, big rides: far back, never changed as a whole
    Food,
    Tableware,
    Toy,
    Household, // things of a home, an office, a tool shed
    Clothing,
    WallItem,
    Vehicle,
    Boat,
    SkyBody, // sun, moons, planets, stars, clouds
    Seabed,
    Person,
};

// Where a sticker may stand; a backdrop offers some of these surfaces.
enum Place : unsigned {
    Sky = 1u << 0,
    Ground = 1u << 1,
    WaterSurface = 1u << 2,
    Shelf = 1u << 3,
    Table = 1u << 4,
    Wall = 1u << 5,
    Water = 1u << 6, // under water, at any depth
    Seabed = 1u << 7,
    Space = 1u << 8,
    Road = 1u << 9,
    Floor = 1u << 10, // indoors
};

// The pools of places a backdrop draws its stickers from.
enum Pool : std::uint32_t {
    Meadow = 1u << 0,
    Beach = 1u << 1,
    City = 1u << 2,
    Forest = 1u << 3,
    Farm = 1u << 4,
    Snow = 1u << 5,
    Reef = 1u << 6,
    Cosmos = 1u << 7,
    Garden = 1u << 8,
    Toys = 1u << 9,
    Kitchen = 1u << 10,
    Home = 1u << 11,
    Park = 1u << 12,
    Harbour = 1u << 13,
    Grocery = 1u << 14,
    Bakery = 1u << 15,
    Flowers = 1u << 16,
    Sweets = 1u << 17,
    Savanna = 1u << 18,
    Jungle = 1u << 19,
    Desert = 1u << 20,
    Picnic = 1u << 21,
    Sports = 1u << 22,
    Study = 1u << 23, // desks, books, school things
    Treasure = 1u << 24,
    Prehistoric = 1u << 25,
};

enum StickerFlag : unsigned {
    Warm = 1u << 0,      // not in winter
    Cold = 1u << 1,      // only in winter
    DayOnly = 1u << 2,   // not at night
    NightOnly = 1u << 3, // only in the evening or at night
    NoMirror = 1u << 4,  // writing, clock faces: a mirror image would look wrong
    Loose = 1u << 5,     // lies about (fruit, toys, leaves): may be turned
};

struct Sticker {
    const char* name; // fluent-emoji-flat icon
    StickerClass kind;
    double size;         // height in the world, stylised units (a dog 0.6, a cow 1.3, a bus 1.8)
    unsigned places = 0; // Place bits; 0 takes the class's usual places
    std::uint32_t pools = 0;
    unsigned flags = 0;
};

// Every sticker, each name once.
const std::vector<Sticker>& stickers();
const Sticker* stickerByName(const std::string& name);
unsigned placesOf(const Sticker& s);
bool mayTurn(const Sticker& s); // may be rotated by a difference

// What a sticker's drawing looks like, measured once per run from a render.
struct StickerLook {
    Box tight{0, 0, 1, 1}; // the drawn part of the icon's square, as fractions of its side
    double asymmetry = 0;  // share of drawn pixels a mirror image changes (0: symmetric)
    double drawnArea = 0;  // share of the square that is drawn at all
    std::shared_ptr<const EmojiDoc> doc;
};

// The shapes of a sticker that show, measured by drawing it without each in turn.
struct PartLook {
    int part = -1;   // index into the document's parts
    double area = 0; // share of the icon's square that changes without it
    Box box;         // where, as fractions of the side
    unsigned colour = 0;
};

// nullptr when the icon is unknown or does not render.
std::shared_ptr<const StickerLook> lookOf(const Context& context, const std::string& icon);
// Only parts that show over at least `minArea` of the square are measured and listed.
std::shared_ptr<const std::vector<PartLook>> partsOf(const Context& context, const std::string& icon);

// A mirror image of the sticker reads as a change (it is not nearly symmetric).
bool mirrorReads(const Sticker& sticker, const StickerLook& look);

// Draws a document into a square of `side` pixels at the origin of a fresh surface.
bool renderIcon(cairo_t* cr, const std::string& document, double side);

} // namespace assetgen::pictures
