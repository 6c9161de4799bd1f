// skeleton_data.h — the setup pose and animations of a JSON skeleton (the subset a small animated
// figure needs), loaded against a texture atlas.
//
// Notes:
// - Degrees and y-up everywhere, as in the file. Bones come parents first.
// - Skins in the old object form and the newer list form load to the same structure.
// - Curves: linear, stepped, 3.x normalised Bézier ([cx1,cy1,cx2,cy2] or curve/c2/c3/c4) and 4.x
//   absolute Bézier control points (4 numbers per channel).
// - 3.x rotate keys turn the short way: they are unwrapped on load so sampling is literal.
// - Draw-order timelines (3.x `drawOrder`/`draworder`, 4.x `drawOrder`) hold a full order per key.
// - Sequence attachments (4.1+) resolve their frames on load: path + zero-padded (start + index)
//   with `digits`; the setup frame shows unless a sequence timeline plays them.
// - Unsupported attachment kinds and timelines are skipped, one warning each; their key times
//   still count toward the animation duration.
#pragma once

#include "engine/effects/atlas.h"
#include "engine/effects/emitter.h" // Rgba

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine::effects {

struct BoneData {
    std::string name;
    int parent = -1;
    float length = 0;
    float x = 0, y = 0, rotation = 0; // rotation in degrees, counter-clockwise
    float scaleX = 1, scaleY = 1, shearX = 0, shearY = 0;
};

enum class SlotBlend { Normal, Additive, Multiply, Screen };

struct SlotData {
    std::string name;
    int bone = 0;
    int attachment = -1; // setup attachment: an id into SkeletonData::attachmentNames, -1 none
    Rgba color{1, 1, 1, 1};
    SlotBlend blend = SlotBlend::Normal;
};

// One image of a region attachment.
struct RegionFrame {
    const AtlasRegion* region = nullptr; // into SkeletonData::atlas
    int page = 0;
    // Bone-space corners BL, UL, UR, BR, and their texture coordinates.
    std::array<float, 8> offsets{};
    std::array<Uv, 4> uvs{};
};

// The frame fields it inherits are its setup image (a sequence's setup frame).
struct RegionAttachment : RegionFrame {
    std::string name; // the key slots and timelines use
    std::string path; // the atlas region name (of a sequence: the frames' common prefix)
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;
    float width = 0, height = 0;
    Rgba color{1, 1, 1, 1};
    // A sequence's frames by index: region path + zero-padded (start + index); empty otherwise.
    std::vector<RegionFrame> sequence;

    // The frame shown for a slot's sequence index; -1 (or out of range) is the setup image.
    const RegionFrame& frame(int sequenceIndex) const {
        return sequenceIndex >= 0 && static_cast<size_t>(sequenceIndex) < sequence.size()
                   ? sequence[static_cast<size_t>(sequenceIndex)]
                   : *this;
    }
};

// (slot index, attachment id) → attachment.
struct Skin {
    std::string name;
    std::map<std::pair<int, int>, RegionAttachment> attachments;
    const RegionAttachment* find(int slot, int attachment) const;
};

enum class CurveType { Linear, Stepped, Bezier };

struct Curve {
    CurveType type = CurveType::Linear;
    bool absolute = false; // 4.x: control points are (time, value) per channel
    // Normalised: cx1, cy1, cx2, cy2. Absolute: 4 numbers per channel.
    std::array<float, 16> points{};
};

struct Key {
    float time = 0;
    std::array<float, 4> values{};
    Curve curve; // toward the next key
};

enum class TimelineKind {
    Rotate,
    Translate,
    TranslateX,
    TranslateY,
    Scale,
    ScaleX,
    ScaleY,
    Shear,
    ShearX,
    ShearY,
    Rgba,
    Rgb,
    Alpha
};

struct Timeline {
    TimelineKind kind = TimelineKind::Rotate;
    int target = 0; // bone index, or slot index for colour timelines
    int channels = 1;
    std::vector<Key> keys;
};

struct AttachmentKey {
    float time = 0;
    int attachment = -1; // id into SkeletonData::attachmentNames; -1 hides the slot
};

struct AttachmentTimeline {
    int slot = 0;
    std::vector<AttachmentKey> keys;
};

// A draw-order key: slot indices back to front, empty for the setup order.
struct DrawOrderKey {
    float time = 0;
    std::vector<int> order;
};

enum class SequenceMode { Hold, Once, Loop, Pingpong, OnceReverse, LoopReverse, PingpongReverse };

struct SequenceKey {
    float time = 0;
    SequenceMode mode = SequenceMode::Hold;
    int index = 0;   // the frame the key starts from
    float delay = 0; // s per frame
};

// Plays the frames of one sequence attachment while the slot shows it.
struct SequenceTimeline {
    int slot = 0;
    int attachment = 0; // id into SkeletonData::attachmentNames
    int frames = 1;     // the sequence's length
    std::vector<SequenceKey> keys;
};

// The frame a sequence shows `elapsed` seconds after a key (0 .. frames - 1).
int sequenceFrame(const SequenceKey& key, float elapsed, int frames);

struct Animation {
    std::string name;
    float duration = 0; // s, the last key time of every timeline, skipped ones included
    std::vector<Timeline> timelines;
    std::vector<AttachmentTimeline> attachmentTimelines;
    std::vector<DrawOrderKey> drawOrder;
    std::vector<SequenceTimeline> sequenceTimelines;
};

struct SkeletonData {
    int versionMajor = 3, versionMinor = 8;
    float x = 0, y = 0, width = 0, height = 0; // setup bounding box
    std::vector<BoneData> bones;
    std::vector<SlotData> slots;
    std::vector<Skin> skins;
    std::vector<Animation> animations;
    std::vector<std::string> attachmentNames; // every attachment key, so poses hold small ids
    std::shared_ptr<const Atlas> atlas;

    int findAttachmentName(std::string_view name) const; // -1 when unknown

    int findBone(std::string_view name) const;
    int findSlot(std::string_view name) const;
    const Skin* findSkin(std::string_view name) const;
    const Animation* findAnimation(std::string_view name) const;
};

struct SkeletonLoadResult {
    std::shared_ptr<const SkeletonData> data; // null on failure
    std::string error;
    std::vector<std::string> warnings;
};

// `scale` multiplies every length (bones, attachments, translations) on load.
SkeletonLoadResult parseSkeleton(std::string_view json, std::shared_ptr<const Atlas> atlas, float scale = 1);
SkeletonLoadResult loadSkeleton(const std::string& jsonPath, const std::string& atlasPath, float scale = 1);

// The same data with page sizes filled where the atlas had none (sizes[i] for page i, pixels);
// region and attachment texture coordinates follow. The data itself comes back when no page
// needed one.
std::shared_ptr<const SkeletonData> withPageSizes(std::shared_ptr<const SkeletonData> data,
                                                  const std::vector<std::pair<int, int>>& sizes);

// Samples one channel of a timeline between two keys (exposed for tests and tools).
float sampleCurve(const Key& k0, const Key& k1, float time, int channel);

} // namespace engine::effects
