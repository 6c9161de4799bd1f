// skeleton.h — a posed skeleton instance and the animation state that poses it.
//
// What it does: holds each bone's local pose and each slot's colour and attachment, computes
// world transforms down the bone chain, and builds textured quads in slot order. The animation
// state plays animations on tracks (higher tracks over lower ones) with looping, queued
// animations, mixing over a mix time, an empty animation to fade a track out, and a time scale.
//
// Notes:
// - Every apply starts from the setup pose, so scale timelines never compound.
// - World space is y-up with the skeleton's origin at (x, y); buildMesh turns it y-down for the
//   screen (screenY = -worldY), so a skeleton drawn at a display object's origin stands upright.
// - A steady frame allocates nothing: poses and mesh buffers are kept and reused.
#pragma once

#include "engine/effects/skeleton_data.h"

#include <functional>
#include <memory>
#include <vector>

namespace engine::effects {

struct BonePose {
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, shearX = 0, shearY = 0;
};

struct SlotPose {
    Rgba color{1, 1, 1, 1};
    int attachment = -1;    // id into SkeletonData::attachmentNames, -1 none
    int sequenceIndex = -1; // frame of a sequence attachment; -1 shows its setup frame
};

struct Pose {
    std::vector<BonePose> bones;
    std::vector<SlotPose> slots;
    std::vector<int> drawOrder; // slot indices, back to front
};

// A bone's world transform: columns (a, c) and (b, d) are its x and y axes; (worldX, worldY)
// its origin. y-up.
struct WorldBone {
    float a = 1, b = 0, c = 0, d = 1, worldX = 0, worldY = 0;
};

struct SkeletonVertex {
    float x = 0, y = 0; // y down, skeleton units
    float u = 0, v = 0;
    Rgba color; // straight alpha; premultiply when the batch says pma
};

// Consecutive quads that share a page and a blend: one draw each.
struct SkeletonBatch {
    int page = 0;
    SlotBlend blend = SlotBlend::Normal;
    bool pma = false;
    size_t firstVertex = 0, vertexCount = 0; // 4 per quad: BL, UL, UR, BR
};

class Skeleton {
public:
    explicit Skeleton(std::shared_ptr<const SkeletonData> data);

    const SkeletonData& data() const { return *data_; }
    const std::shared_ptr<const SkeletonData>& sharedData() const { return data_; }
    // False and nothing changes when the skin is unknown. The default skin is always searched
    // after the active one.
    bool setSkin(std::string_view name);
    void setToSetupPose();
    const Pose& setupPose() const { return setup_; }
    Pose& pose() { return pose_; }
    const Pose& pose() const { return pose_; }

    float x = 0, y = 0;           // where the root sits, y-up
    float scaleX = 1, scaleY = 1; // negative mirrors
    Rgba color{1, 1, 1, 1};       // tint over every slot

    void updateWorldTransform();
    const std::vector<WorldBone>& world() const { return world_; }

    // The visible attachment of a slot, or nullptr.
    const RegionAttachment* attachment(int slot) const;
    // Clears and fills both outputs, slot by slot in the pose's draw order.
    void buildMesh(std::vector<SkeletonVertex>& vertices, std::vector<SkeletonBatch>& batches) const;

private:
    std::shared_ptr<const SkeletonData> data_;
    const Skin* skin_ = nullptr;
    const Skin* defaultSkin_ = nullptr;
    Pose setup_;
    Pose pose_;
    std::vector<WorldBone> world_;
};

// Applies one animation at `time` over `pose` (whose values are the pose below): keyed values
// replace what is there, relative to the setup pose. A draw-order key replaces the whole order; a
// sequence timeline sets the frame of its slot while the slot shows its attachment.
void applyAnimation(const Animation& animation, float time, const Pose& setup, Pose& pose);

struct TrackEntry {
    const Animation* animation = nullptr; // the empty animation has no timelines
    bool loop = false;
    float trackTime = 0; // s since it started
    float delay = 0;     // s of the previous entry's time before a queued entry starts
    float timeScale = 1;
    float alpha = 1; // how much of its pose it lays over the tracks below
    float mixDuration = 0, mixTime = 0;
    std::shared_ptr<TrackEntry> mixingFrom;
    std::shared_ptr<TrackEntry> next;
    // Runs from update() at the end of every loop (or the one end of a non-looping entry).
    std::function<void(const TrackEntry&)> onComplete;

    float animationTime() const; // where in the animation the entry is
    bool isEmpty() const;
};

class AnimationState {
public:
    explicit AnimationState(std::shared_ptr<const SkeletonData> data);

    float timeScale = 1;
    void setDefaultMix(float seconds) { defaultMix_ = seconds; }
    void setMix(std::string_view from, std::string_view to, float seconds);

    // nullptr (and no change) when the animation is unknown. The entry stays valid while it is
    // on its track.
    TrackEntry* setAnimation(int track, std::string_view name, bool loop);
    // Starts after the last queued entry; delay <= 0 counts from that entry's end.
    TrackEntry* addAnimation(int track, std::string_view name, bool loop, float delay = 0);
    TrackEntry* setEmptyAnimation(int track, float mixDuration);
    TrackEntry* addEmptyAnimation(int track, float mixDuration, float delay = 0);
    void clearTrack(int track);
    void clearTracks();
    TrackEntry* current(int track);
    // Whether any track plays (or fades) something.
    bool isPlaying() const;
    // True when nothing will change the pose any more: every track is empty or holds the last
    // frame of a finished, non-looping animation with nothing queued or fading.
    bool isSettled() const;
    // Counts the calls that changed the tracks (set, add, clear), so a caller can tell that a
    // settled state still needs one more apply.
    uint64_t changes() const { return changes_; }

    void update(float dtSeconds);
    void apply(Skeleton& skeleton);

private:
    std::shared_ptr<TrackEntry> makeEntry(const Animation* animation, bool loop, const TrackEntry* from);
    void start(size_t track, std::shared_ptr<TrackEntry> entry);
    TrackEntry* enqueue(int track, std::shared_ptr<TrackEntry> entry, float delay);
    void applyEntry(const TrackEntry& entry, const Pose& below, const Pose& setup, Pose& out, size_t depth);
    float mixFor(const Animation* from, const Animation* to) const;

    std::shared_ptr<const SkeletonData> data_;
    Animation empty_;
    std::vector<std::shared_ptr<TrackEntry>> tracks_;
    std::vector<std::pair<std::pair<const Animation*, const Animation*>, float>> mixes_;
    float defaultMix_ = 0;
    uint64_t changes_ = 0;
    std::vector<Pose> scratch_; // reused per mixing depth
    Pose below_;
};

} // namespace engine::effects
