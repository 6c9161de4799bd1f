/*
 * Loads skeletal animations, shows them as groups that fade in, and plays them by name. Creation
 * looks in the shared cache _spineSkeletons first, reads the files only on a miss, and puts a
 * drawing object made from the data inside the group. A failed load still yields a group, but one
 * without an animation state, so setAnimation on it gives no duration. Cached data stays after its
 * objects are gone until release is told to clear it.
 */
#include "Utils/Design/designSpine.h"

#include "Utils/Design/designScene.h"
#include "Utils/Utils.h"

#include "engine/effects/atlas.h"

#include <algorithm>
#include <filesystem>

namespace designSpine {

namespace {

constexpr int maxTracks = 8; // the game plays on track 0 only; a few more are looked at for lengths
constexpr double fadeInMs = 250;

// An absolute folder: the atlas names its page images by the folder it was read from, and the
// renderer would take a relative page path as one under the resource root a second time.
std::string folderOf(const std::string& name) {
    const std::filesystem::path root = designScene::boundEngine().app().config().resourceRoot;
    std::error_code ec;
    const auto folder = std::filesystem::absolute(root / "animation" / name, ec);
    // If the absolute path can't be formed, the path as configured is used instead.
    return (ec ? root / "animation" / name : folder).string() + "/";
}

// The returned pointer aims into the map: adding other names leaves it valid, erasing this name
// ends it. A failed load is not stored, so the next call for that name reads the files again.
const SpineSkeletonData* skeletonData(const std::string& name) {
    if (auto it = _spineSkeletons.find(name); it != _spineSkeletons.end()) return &it->second;
    const std::string folder = folderOf(name);
    auto loaded = engine::effects::loadSkeleton(folder + name + ".json", folder + name + "@2x.atlas");
    for (const auto& w : loaded.warnings)
        utils::printLine(w);
    if (!loaded.data) {
        utils::printLine("designSpine: " + name + ": " + loaded.error);
        return nullptr;
    }
    return &(_spineSkeletons[name] =
                 SpineSkeletonData{.skeletonData = loaded.data, .atlas = loaded.data->atlas});
}

} // namespace

std::shared_ptr<DesignSpine> loadSpine(const LoadSpineParams& params) {
    return DesignSpine::create(params);
}

} // namespace designSpine

std::shared_ptr<DesignSpine> DesignSpine::create(const designSpine::LoadSpineParams& params) {
    auto s = engine::makeDisplayObject<DesignSpine>();
    s->spineName_ = params.name;
    s->setName(params.name);
    s->setPosition(params.x, params.y);
    s->setScale(params.scale, params.scale);
    if (params.group) params.group->insert(s);

    const auto* data = designSpine::skeletonData(params.name);
    s->skeleton = engine::effects::SkeletonObject::create(
        designScene::resources(), data ? data->skeletonData : nullptr, params.skin, utils::printLine);
    // An atlas without page sizes comes back completed from its images: later objects share that.
    if (data && s->skeleton->data() && s->skeleton->data() != data->skeletonData)
        designSpine::_spineSkeletons[params.name] = {.skeletonData = s->skeleton->data(),
                                                     .atlas = s->skeleton->data()->atlas};
    s->insert(s->skeleton);
    if (auto* state = s->state()) {
        state->setDefaultMix(designSpine::defaultMix);
        state->timeScale = 1;
    }
    // Starts invisible, so the transition runs the full range from 0 to 1.
    s->setAlpha(0);
    designScene::boundEngine().transitions().to(s, {.time = designSpine::fadeInMs, .alpha = 1});
    return s;
}

engine::effects::AnimationState* DesignSpine::state() const {
    return skeleton ? skeleton->state() : nullptr;
}

std::optional<double> DesignSpine::setAnimation(const std::string& name, bool loop) {
    auto* st = state();
    if (!st) return std::nullopt;
    if (name == "empty") {
        st->setEmptyAnimation(0, designSpine::defaultMix / 2);
        return std::nullopt;
    }
    if (!st->setAnimation(0, name, loop)) {
        utils::printLine("designSpine: " + spineName_ + " has no animation " + name);
        return std::nullopt;
    }
    double longest = 0;
    // Track 0 already holds the new animation here; a longer one on another track decides the
    // result instead.
    for (int t = 0; t < designSpine::maxTracks; ++t)
        if (auto* entry = st->current(t); entry && entry->animation)
            longest = std::max(longest, static_cast<double>(entry->animation->duration));
    // Durations are in seconds at normal speed: 3 s at time scale 2 gives 3 / 2 * 1000 = 1500 ms.
    // A time scale of 0 counts as 1, which avoids a division by zero.
    return longest / (st->timeScale != 0 ? st->timeScale : 1) * 1000;
}

// The transitions are cancelled first, so a fade still running stops before the object leaves its
// parent. Clearing the cache makes the next creation under this name read the files again.
void DesignSpine::release(bool clearCache) {
    designScene::boundEngine().transitions().cancel(this);
    removeSelf();
    if (clearCache) designSpine::_spineSkeletons.erase(spineName_);
}

void DesignSpine::resetScale() {
    if (xScale() < 0) setXScale(-xScale());
    if (yScale() < 0) setYScale(-yScale());
}
