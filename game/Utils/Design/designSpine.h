// designSpine.h — skeletal animations from "animation/" + name + "/": the atlas name + "@2x.atlas"
// and the skeleton name + ".json".
//
// Notes:
// - Loaded skeleton data and atlases are cached by name in _spineSkeletons; pages the atlas gives
//   no size for are completed from their images by the first object made, and cached so.
// - The object is a group named `name` at (x, y), scaled by `scale`, that fades in over 250 ms.
//   The skeleton advances only while the group is shown; hidden, it stands still.
// - The engine draws skeletons upright on its y-down canvas, so no flip is applied here.
#pragma once

#include "engine/display.h"
#include "engine/effects/effect_objects.h"
#include "engine/effects/skeleton_data.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace designSpine {

inline constexpr float defaultMix = 0.4f; // s between animations

struct SpineSkeletonData {
    std::shared_ptr<const engine::effects::SkeletonData> skeletonData;
    std::shared_ptr<const engine::effects::Atlas> atlas;
};
inline std::map<std::string, SpineSkeletonData> _spineSkeletons;

struct LoadSpineParams {
    std::string name;       // "cursor"
    engine::GroupPtr group; // parent
    double x = 0, y = 0;
    std::optional<std::string> skin;
    double scale = 1;
};

} // namespace designSpine

class DesignSpine : public engine::Group {
public:
    static std::shared_ptr<DesignSpine> create(const designSpine::LoadSpineParams& params);

    std::shared_ptr<engine::effects::SkeletonObject> skeleton; // the drawing; draws nothing when not loaded
    engine::effects::AnimationState* state() const; // time scale 1, default mix 0.4 s; null when not loaded

    // "empty" fades track 0 out with a 0.2 s mix and gives no duration; any other name plays on
    // track 0 and gives the longest track's animation length / time scale, in ms (none when unknown).
    std::optional<double> setAnimation(const std::string& name, bool loop);
    // Removes the object; clearCache also drops the cached data of its name.
    void release(bool clearCache = false);
    // Makes each negative scale positive: no longer mirrored, same size.
    void resetScale();

protected:
    DesignSpine() = default;

private:
    std::string spineName_;
};

namespace designSpine {
std::shared_ptr<DesignSpine> loadSpine(const LoadSpineParams& params);
} // namespace designSpine
