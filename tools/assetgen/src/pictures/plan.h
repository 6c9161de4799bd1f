// plan.h — which pictures exist, how hard each is, and the plan of one pair: the objects of
// picture A and the six differences that make picture B.
#pragma once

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
    const Theme* theme = nullptr;
    double difficulty = 0; // 0 easiest .. 1 hardest
    bool tutorial = false; // the first main picture, played with the guided steps
    bool preview = false;  // also writes the small "_a_s" preview
};

// Every picture of the game, in level-data order: 120 main, 30 daily, 36 bonus, 12 duel.
const std::vector<PictureEntry>& pictureCatalogue();

// Bonus group prices in keys, group 1 first.
const std::vector<int>& bonusGroupPrices();

enum class ChangeKind { Remove, Add, Recolour, Mirror, Swap, Resize, Rotate };
const char* changeKindName(ChangeKind kind);

struct PairPlan {
    Scene a, b;
    std::vector<Zone> zones;       // field points, one per difference
    std::vector<ChangeKind> kinds; // by zone
    std::vector<DrawnObject> objectsA, objectsB;
};

// Plans a pair; `attempt` varies the random stream when an earlier plan failed verification.
// nullopt with a message when no six differences fit.
std::optional<PairPlan> planPair(const Context& context, const PictureEntry& entry, int attempt,
                                 std::string* error);

// The verifier's thresholds for a picture: easier pictures ask for larger, plainer changes.
VerifyThresholds thresholdsFor(const PictureEntry& entry);

} // namespace assetgen::pictures
