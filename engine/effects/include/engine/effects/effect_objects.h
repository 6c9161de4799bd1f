// effect_objects.h — particle emitters and skeletons as display objects.
//
// What it does: ParticleEmitterObject runs an emitter on the frame clock and draws all its
// particles as one mesh (one draw call); SkeletonObject runs an animation state and draws the
// skeleton's attachments in slot order (one draw per run of slots sharing a page and blend).
//
// Notes:
// - Both ask for frames and mark the stage dirty while something moves, so a still screen stays
//   still. A failed load prints one line and gives an object that draws nothing.
// - Free particles stay where they were born in the parent's space when the emitter moves
//   (only its position is followed; turn and scale apply to the whole mesh).
// - Atlas pages load as their page says: `pma` pages as they are (every texture is drawn with
//   premultiplied blending), `filter` Nearest or Linear, with mipmaps for the MipMap kinds.
// - An emitter with an embedded image uses it (cached under the description's path).
// - The skeleton's origin is the object's position; skeleton y-up is turned y-down on screen, so
//   the object draws upright as it stands (no flip of its own is needed).
// - A skeleton advances only while it is shown; on the first frame shown again it is handed the
//   time since it last advanced.
#pragma once

#include "engine/display.h"
#include "engine/effects/audio_channels.h" // PrintFn
#include "engine/effects/emitter.h"
#include "engine/effects/skeleton.h"
#include "engine/resources.h"

#include <memory>
#include <string>
#include <vector>

namespace engine::effects {

// The draw blend for an emitter's GL factor pair, for premultiplied colours: a source factor of
// SRC_ALPHA is already in the colour, so it becomes ONE. Unknown factors give Normal.
Blend emitterBlend(uint32_t glSource, uint32_t glDestination);
// The draw blend of a skeleton slot.
Blend slotBlend(SlotBlend blend);

struct EmitterParams {
    std::string path;  // the description file; relative paths are under `root`
    std::string root;  // the resource root
    uint64_t seed = 1; // a fixed seed keeps a headless run repeatable
    PrintFn print;     // where the one failure line goes (standard error when unset)
};

class ParticleEmitterObject : public DisplayObject {
public:
    static std::shared_ptr<ParticleEmitterObject> create(Resources& resources, const EmitterParams& params);
    // From a description already loaded (and perhaps adjusted with applyEmitterParams).
    static std::shared_ptr<ParticleEmitterObject> create(Resources& resources, EmitterConfig config,
                                                         uint64_t seed = 1, const PrintFn& print = {});

    bool isLoaded() const { return emitter_.isValid() && texture_; }
    void start();
    void stop(); // no new particles; live ones finish
    ParticleEmitter& emitter() { return emitter_; }
    const ParticleEmitter& emitter() const { return emitter_; }

    void onFrame(const FrameContext& frame) override;
    void draw(DrawContext& ctx) const override;
    bool isAnimating() const override { return emitter_.isActive(); }
    bool hitLocal(double, double) const override { return false; }

protected:
    ParticleEmitterObject() = default;

private:
    void init(Resources& resources, std::optional<EmitterConfig> config, uint64_t seed, const PrintFn& print);

    ParticleEmitter emitter_;
    TextureRef texture_;
    Blend blend_;
    mutable std::vector<ParticleVertex> quads_;
    mutable std::vector<Vertex> vertices_;
    mutable std::vector<uint16_t> indices_;
};

struct SkeletonParams {
    std::string json;  // the skeleton file; relative paths are under `root`
    std::string atlas; // its texture atlas
    std::string root;
    float scale = 1;                 // multiplies every length of the skeleton
    std::optional<std::string> skin; // else the default skin
    PrintFn print;                   // failure and skipped-part lines (standard error when unset)
};

class SkeletonObject : public DisplayObject {
public:
    static std::shared_ptr<SkeletonObject> create(Resources& resources, const SkeletonParams& params);
    // From skeleton data already loaded (a game's cache); its atlas pages are acquired here, and
    // pages without a size take it from their image (data() is then a completed copy to cache).
    static std::shared_ptr<SkeletonObject> create(Resources& resources,
                                                  std::shared_ptr<const SkeletonData> data,
                                                  const std::optional<std::string>& skin = std::nullopt,
                                                  const PrintFn& print = {});

    // What the object draws from; null when not loaded.
    std::shared_ptr<const SkeletonData> data() const;

    bool isLoaded() const { return skeleton_ != nullptr; }
    // Null when not loaded.
    Skeleton* skeleton() { return skeleton_.get(); }
    AnimationState* state() { return state_.get(); }
    // Shorthand for state()->setAnimation; false when not loaded or the animation is unknown.
    bool setAnimation(int track, std::string_view name, bool loop);

    void onFrame(const FrameContext& frame) override;
    void draw(DrawContext& ctx) const override;
    bool isAnimating() const override;
    Bounds localBounds() const override;

protected:
    SkeletonObject() = default;

private:
    static std::shared_ptr<SkeletonObject> create(Resources& resources,
                                                  std::shared_ptr<const SkeletonData> data,
                                                  const std::optional<std::string>& skin,
                                                  const PrintFn& print, bool sayMissing);

    std::unique_ptr<Skeleton> skeleton_;
    std::unique_ptr<AnimationState> state_;
    std::vector<TextureRef> pages_;
    double lastAdvanceMs_ = -1;
    uint64_t appliedChanges_ = UINT64_MAX; // the state's change count at the last apply
    mutable std::vector<SkeletonVertex> mesh_;
    mutable std::vector<SkeletonBatch> batches_;
    mutable std::vector<Vertex> vertices_;
    mutable std::vector<uint16_t> indices_;
};

} // namespace engine::effects
