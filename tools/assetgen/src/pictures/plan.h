// plan.h — which pictures exist, where each is set and how hard it is, and the plan of one pair:
// the objects of picture A and the six differences that make picture B.
#pragma once

#include "backdrops.h"
#include "scene.h"
#include "verify.h"

#include <optional>
#include <string>
#include <vector>

namespace assetgen::pictures {

enum class Category { Main, Daily, Bonus, Duel };

struct PictureEntry {
    Category category = Category::Main;
    int number = 1;       // position in its list, from 1
    std::string id;       // key in the level data
    std::string fileStem; // image name without "_a.jpg": "7", "d_3", "b_12", "1001"
    int group = 0;        // bonus group, from 1
    Backdrop backdrop;
    double difficulty = 0;            // 0 easiest .. 1 hardest
    int objects = 15;                 // objects of picture A
    int insideChanges = 0;            // how many of the six differences change a part of an object
    bool tutorial = false;            // the first main picture, played with the guided steps
    bool preview = false;             // also writes the small "_a_s" preview
    std::vector<std::string> palette; // the stickers the picture may use, in both pictures
};

// Every picture of the game, in level-data order: 120 main, 30 daily, 36 bonus, 12 duel.
const std::vector<PictureEntry>& pictureCatalogue();

// Everything a picture's drawing depends on besides the code, for its job's key.
std::string entryKey(const PictureEntry& entry);

// Bonus group prices in keys, group 1 first.
const std::vector<int>& bonusGroupPrices();

// The most pictures one sticker may appear in: a quarter of them.
int stickerPictureLimit();

enum class ChangeKind {
    Remove,
    Add,
    Recolour,
    Mirror,
    Swap,
    Resize,
    Rotate,
    // Inside one object: a part of its drawing changes.
    PartRecolour,
    PartRemove,
    PartAdd,
    Count,   // one of several alike parts is gone
    Pattern, // a part gets stripes or dots
};
const char* changeKindName(ChangeKind kind);
bool insideObject(ChangeKind kind);

struct PairPlan {
    Scene a, b;
    std::vector<Zone> zones;       // field points, one per difference
    std::vector<ChangeKind> kinds; // by zone
    std::vector<DrawnObject> objectsA, objectsB;
    std::vector<std::string> stickers; // every sticker either picture shows
    std::shared_ptr<Surface> renderA;  // picture A, drawn while planning
};

// Plans a pair; `attempt` varies the random stream when an earlier plan failed verification.
// nullopt with a message when no six differences fit.
std::optional<PairPlan> planPair(const Context& context, const PictureEntry& entry, int attempt,
                                 std::string* error);

// The verifier's thresholds (the same for every picture; easier ones are planned with a margin).
VerifyThresholds thresholdsFor(const PictureEntry& entry);

} // namespace assetgen::pictures
