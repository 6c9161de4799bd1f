/*
 * Evaluates skeletal animation from keyed timelines down to drawable quads. AnimationState::update
 * moves the clocks of the track entries, starts queued entries and retires finished fades.
 * AnimationState::apply then samples the entries from the lowest track upwards, each over the
 * result of the tracks below it, and writes the final local pose into a Skeleton. Neither step
 * touches the world matrices, so Skeleton::updateWorldTransform has to run after apply and before
 * buildMesh, which reads both the pose and those matrices. Both classes share ownership of the
 * same kind of immutable SkeletonData and keep raw pointers to its skins and animations.
 */
#include "engine/effects/skeleton.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine::effects {

namespace {

constexpr float degToRad = std::numbers::pi_v<float> / 180.0f;

// Brings an angle difference into -180..180 degrees. Going from 170 to -170 gives -340, which
// becomes 20, so a blend turns 20 degrees forward instead of 340 back.
float wrap180(float d) {
    d = std::fmod(d, 360.0f);
    if (d > 180) d -= 360;
    if (d < -180) d += 360;
    return d;
}

float lerp(float a, float b, float m) {
    return a + (b - a) * m;
}

Rgba lerp(const Rgba& a, const Rgba& b, float m) {
    return {lerp(a.r, b.r, m), lerp(a.g, b.g, m), lerp(a.b, b.b, m), lerp(a.a, b.a, m)};
}

// out = from → to by m; rotations turn the short way; attachments come from `to`.
// `out` may be `to` or `from`.
void blendPose(const Pose& from, const Pose& to, float m, Pose& out) {
    // The loops run over the size of `out`, so it must already hold as many bones and slots as
    // `from` and `to`; nothing is resized here.
    for (size_t i = 0; i < out.bones.size(); ++i) {
        const BonePose &f = from.bones[i], &t = to.bones[i];
        BonePose& o = out.bones[i];
        // The whole bone is built from f and t before it is assigned, which is what allows `out`
        // to be the same object as one of the inputs.
        o = {.x = lerp(f.x, t.x, m),
             .y = lerp(f.y, t.y, m),
             .rotation = f.rotation + wrap180(t.rotation - f.rotation) * m,
             .scaleX = lerp(f.scaleX, t.scaleX, m),
             .scaleY = lerp(f.scaleY, t.scaleY, m),
             .shearX = lerp(f.shearX, t.shearX, m),
             .shearY = lerp(f.shearY, t.shearY, m)};
    }
    for (size_t i = 0; i < out.slots.size(); ++i) {
        const SlotPose& t = to.slots[i];
        out.slots[i] = {.color = lerp(from.slots[i].color, t.color, m),
                        .attachment = t.attachment,
                        .sequenceIndex = t.sequenceIndex};
    }
    // Draw order cannot be interpolated, so it is taken whole from `to`; when `out` is `to` it is
    // already in place.
    if (&out != &to) out.drawOrder = to.drawOrder;
}

// Binary search, so keys must be sorted by time. With keys at 0, 0.5 and 1, a time of 0.5 finds
// the key at 1 as the first later one and returns index 1. A time before the first key would make
// the subtraction wrap around, hence the check in the callers.
template <class Keys> size_t keyIndex(const Keys& keys, float time) {
    // last key with time <= `time`; callers check time >= keys[0].time
    auto it =
        std::upper_bound(keys.begin(), keys.end(), time, [](float t, const auto& k) { return t < k.time; });
    return static_cast<size_t>(it - keys.begin()) - 1;
}

} // namespace

// Writes the animation's values at `time` into `pose`. Bone values are offsets from `setup`
// (factors for scale), not from what `pose` holds, so a keyed property replaces what a lower track
// gave it, and properties without a key that has been reached stay untouched.
void applyAnimation(const Animation& animation, float time, const Pose& setup, Pose& pose) {
    for (const Timeline& tl : animation.timelines) {
        if (tl.keys.empty() || time < tl.keys.front().time) continue; // the pose below holds
        size_t i = keyIndex(tl.keys, time);
        // Room for the widest kind, Rgba; a timeline's channel count must not exceed 4.
        float v[4];
        // From the last key on, its values hold; before that each channel is sampled on its own
        // between key i and its successor.
        for (int c = 0; c < tl.channels; ++c)
            v[c] = i + 1 == tl.keys.size() ? tl.keys[i].values[c]
                                           : sampleCurve(tl.keys[i], tl.keys[i + 1], time, c);
        // An index into bones for the transform kinds and into slots for the colour kinds.
        const auto t = static_cast<size_t>(tl.target);
        switch (tl.kind) {
        case TimelineKind::Rotate:
            pose.bones[t].rotation = setup.bones[t].rotation + v[0];
            break;
        case TimelineKind::Translate:
            pose.bones[t].x = setup.bones[t].x + v[0];
            pose.bones[t].y = setup.bones[t].y + v[1];
            break;
        case TimelineKind::TranslateX:
            pose.bones[t].x = setup.bones[t].x + v[0];
            break;
        case TimelineKind::TranslateY:
            pose.bones[t].y = setup.bones[t].y + v[0];
            break;
        // Scale keys multiply the setup scale: a setup of 2 with a key of 1.5 gives 3, and a key
        // of 1 leaves the setup size.
        case TimelineKind::Scale:
            pose.bones[t].scaleX = setup.bones[t].scaleX * v[0];
            pose.bones[t].scaleY = setup.bones[t].scaleY * v[1];
            break;
        case TimelineKind::ScaleX:
            pose.bones[t].scaleX = setup.bones[t].scaleX * v[0];
            break;
        case TimelineKind::ScaleY:
            pose.bones[t].scaleY = setup.bones[t].scaleY * v[0];
            break;
        case TimelineKind::Shear:
            pose.bones[t].shearX = setup.bones[t].shearX + v[0];
            pose.bones[t].shearY = setup.bones[t].shearY + v[1];
            break;
        case TimelineKind::ShearX:
            pose.bones[t].shearX = setup.bones[t].shearX + v[0];
            break;
        case TimelineKind::ShearY:
            pose.bones[t].shearY = setup.bones[t].shearY + v[0];
            break;
        // Colour keys are absolute and ignore the setup colour, unlike the bone keys above.
        case TimelineKind::Rgba:
            pose.slots[t].color = {v[0], v[1], v[2], v[3]};
            break;
        case TimelineKind::Rgb:
            pose.slots[t].color.r = v[0];
            pose.slots[t].color.g = v[1];
            pose.slots[t].color.b = v[2];
            break;
        case TimelineKind::Alpha:
            pose.slots[t].color.a = v[0];
            break;
        }
    }
    for (const AttachmentTimeline& tl : animation.attachmentTimelines) {
        if (tl.keys.empty() || time < tl.keys.front().time) continue;
        SlotPose& slot = pose.slots[static_cast<size_t>(tl.slot)];
        // Attachments switch in steps: the latest key reached applies until the next one.
        const int attachment = tl.keys[keyIndex(tl.keys, time)].attachment;
        if (slot.attachment != attachment) slot.sequenceIndex = -1; // a new image starts at its setup frame
        slot.attachment = attachment;
    }
    if (!animation.drawOrder.empty() && time >= animation.drawOrder.front().time) {
        const DrawOrderKey& key = animation.drawOrder[keyIndex(animation.drawOrder, time)];
        // A key with an empty order means a return to the setup order.
        pose.drawOrder = key.order.empty() ? setup.drawOrder : key.order;
    }
    // After the attachments: a sequence plays only while its slot shows it.
    for (const SequenceTimeline& tl : animation.sequenceTimelines) {
        SlotPose& slot = pose.slots[static_cast<size_t>(tl.slot)];
        if (tl.keys.empty() || time < tl.keys.front().time || slot.attachment != tl.attachment) continue;
        const SequenceKey& key = tl.keys[keyIndex(tl.keys, time)];
        slot.sequenceIndex = sequenceFrame(key, time - key.time, tl.frames);
    }
}

// ---- Skeleton ----

Skeleton::Skeleton(std::shared_ptr<const SkeletonData> data) : data_(std::move(data)) {
    // setup_ is kept as the reference that animation offsets are applied to; pose_ starts as a
    // copy of it and is the one that changes.
    for (const BoneData& b : data_->bones)
        setup_.bones.push_back({b.x, b.y, b.rotation, b.scaleX, b.scaleY, b.shearX, b.shearY});
    for (const SlotData& s : data_->slots) {
        // The setup draw order is the order of the slots in the data: 0, 1, 2 and so on.
        setup_.drawOrder.push_back(static_cast<int>(setup_.slots.size()));
        setup_.slots.push_back({.color = s.color, .attachment = s.attachment});
    }
    pose_ = setup_;
    world_.resize(setup_.bones.size());
    defaultSkin_ = data_->findSkin("default");
    // Without a skin called "default" the first skin is used, and with no skins at all skin_ stays
    // null, which attachment() allows for.
    skin_ = defaultSkin_ ? defaultSkin_ : (data_->skins.empty() ? nullptr : &data_->skins.front());
    updateWorldTransform();
}

// An unknown name returns false and keeps the current skin. The pose stores attachment ids rather
// than pointers, so a new skin takes effect at the next lookup without touching the pose.
bool Skeleton::setSkin(std::string_view name) {
    const Skin* s = data_->findSkin(name);
    if (!s) return false;
    skin_ = s;
    return true;
}

// Resets the local pose only; the world matrices keep their old values until updateWorldTransform
// runs.
void Skeleton::setToSetupPose() {
    pose_ = setup_;
}

// Turns the local pose into one 2x2 matrix (a, b, c, d) and a position per bone. It is a single
// pass in index order, so a parent must come before its children in the data, or a child would use
// its parent's matrix from the previous call.
void Skeleton::updateWorldTransform() {
    const auto& bones = data_->bones;
    for (size_t i = 0; i < bones.size(); ++i) {
        const BonePose& p = pose_.bones[i];
        // The bone's x and y axes get separate angles; with no shear they are 90 degrees apart,
        // and unequal shearX and shearY skew them.
        float ax = (p.rotation + p.shearX) * degToRad, ay = (p.rotation + 90 + p.shearY) * degToRad;
        float la = std::cos(ax) * p.scaleX, lb = std::cos(ay) * p.scaleY;
        float lc = std::sin(ax) * p.scaleX, ld = std::sin(ay) * p.scaleY;
        WorldBone& w = world_[i];
        // The skeleton's own position and scale enter at root bones and reach the other bones
        // through their parents.
        if (bones[i].parent < 0) {
            w = {.a = scaleX * la,
                 .b = scaleX * lb,
                 .c = scaleY * lc,
                 .d = scaleY * ld,
                 .worldX = scaleX * p.x + x,
                 .worldY = scaleY * p.y + y};
        } else {
            // Parent matrix times local matrix. A parent turned by 90 degrees at scale 1 has a=0,
            // b=-1, c=1, d=0, so a child at local (10, 0) ends up 10 above the parent's position.
            const WorldBone& pw = world_[static_cast<size_t>(bones[i].parent)];
            w = {.a = pw.a * la + pw.b * lc,
                 .b = pw.a * lb + pw.b * ld,
                 .c = pw.c * la + pw.d * lc,
                 .d = pw.c * lb + pw.d * ld,
                 .worldX = pw.a * p.x + pw.b * p.y + pw.worldX,
                 .worldY = pw.c * p.x + pw.d * p.y + pw.worldY};
        }
    }
}

// A negative id means the slot shows nothing. The current skin is asked first, then the default
// skin, so a skin needs to hold only what differs; null is returned when neither has the id.
const RegionAttachment* Skeleton::attachment(int slot) const {
    int id = pose_.slots[static_cast<size_t>(slot)].attachment;
    if (id < 0) return nullptr;
    const RegionAttachment* a = skin_ ? skin_->find(slot, id) : nullptr;
    if (!a && defaultSkin_ && defaultSkin_ != skin_) a = defaultSkin_->find(slot, id);
    return a;
}

// Emits four vertices for each visible slot, in draw order, replacing what both vectors held. The
// matrices come from the last updateWorldTransform, while colours, attachments and draw order are
// read from the pose as it is now.
void Skeleton::buildMesh(std::vector<SkeletonVertex>& vertices, std::vector<SkeletonBatch>& batches) const {
    vertices.clear();
    batches.clear();
    const auto& slots = data_->slots;
    for (const int index : pose_.drawOrder) {
        const auto s = static_cast<size_t>(index);
        const RegionAttachment* att = attachment(index);
        if (!att) continue;
        const SlotPose& sp = pose_.slots[s];
        const RegionFrame& f = att->frame(sp.sequenceIndex);
        Rgba c{color.r * sp.color.r * att->color.r, color.g * sp.color.g * att->color.g,
               color.b * sp.color.b * att->color.b, color.a * sp.color.a * att->color.a};
        // Fully transparent slots are dropped before a batch is opened, so they neither add
        // vertices nor split a batch.
        if (c.a <= 0) continue;
        // With no atlas, or a page index outside it, the flag is false; a negative page turns into
        // a huge number in the cast and fails the same test.
        bool pma = data_->atlas && static_cast<size_t>(f.page) < data_->atlas->pages.size() &&
                   data_->atlas->pages[static_cast<size_t>(f.page)].pma;
        // Only neighbours in draw order can share a batch, since merging across others would
        // change what covers what. Pages 0, 0, 1, 0 with one blend mode give three batches.
        if (batches.empty() || batches.back().page != f.page || batches.back().blend != slots[s].blend)
            batches.push_back(
                {.page = f.page, .blend = slots[s].blend, .pma = pma, .firstVertex = vertices.size()});
        const WorldBone& w = world_[static_cast<size_t>(slots[s].bone)];
        // Bone space has y pointing up and the output has y pointing down, hence the negated y.
        for (int i = 0; i < 4; ++i) {
            float ox = f.offsets[i * 2], oy = f.offsets[i * 2 + 1];
            vertices.push_back({.x = w.a * ox + w.b * oy + w.worldX,
                                .y = -(w.c * ox + w.d * oy + w.worldY),
                                .u = f.uvs[i].u,
                                .v = f.uvs[i].v,
                                .color = c});
        }
        batches.back().vertexCount += 4;
    }
}

// ---- Animation state ----

float TrackEntry::animationTime() const {
    // Maps the entry's ever-growing clock to a time inside the animation. At trackTime 2.5 with a
    // duration of 1, a loop samples 0.5 and a single play stays at 1, holding its last pose.
    float d = animation ? animation->duration : 0;
    // A loop whose keys all sit at 0 (a sequence played by one key) runs on: nothing to wrap.
    if (loop) return d > 0 ? std::fmod(trackTime, d) : trackTime;
    return std::clamp(trackTime, 0.0f, std::max(d, 0.0f));
}

bool TrackEntry::isEmpty() const {
    return !animation || (animation->timelines.empty() && animation->attachmentTimelines.empty() &&
                          animation->drawOrder.empty() && animation->sequenceTimelines.empty());
}

AnimationState::AnimationState(std::shared_ptr<const SkeletonData> data) : data_(std::move(data)) {
    empty_.name = "<empty>";
}

// The mix time belongs to the ordered pair: walk to run does not set run to walk. A repeated pair
// overwrites its earlier value, and a name that is not found makes the call do nothing.
void AnimationState::setMix(std::string_view from, std::string_view to, float seconds) {
    const Animation *a = data_->findAnimation(from), *b = data_->findAnimation(to);
    if (!a || !b) return;
    for (auto& m : mixes_)
        if (m.first == std::pair{a, b}) {
            m.second = seconds;
            return;
        }
    mixes_.push_back({{a, b}, seconds});
}

float AnimationState::mixFor(const Animation* from, const Animation* to) const {
    for (const auto& m : mixes_)
        if (m.first.first == from && m.first.second == to) return m.second;
    return defaultMix_;
}

TrackEntry* AnimationState::current(int track) {
    if (track < 0 || static_cast<size_t>(track) >= tracks_.size()) return nullptr;
    return tracks_[static_cast<size_t>(track)].get();
}

bool AnimationState::isPlaying() const {
    return std::any_of(tracks_.begin(), tracks_.end(), [](const auto& t) { return t != nullptr; });
}

// True when no further update would change the pose by itself: each used track has played a
// non-looping entry to its end, with no fade running and nothing queued. Having no tracks also
// counts as settled.
bool AnimationState::isSettled() const {
    return std::all_of(tracks_.begin(), tracks_.end(), [](const auto& t) {
        if (!t) return true;
        float d = t->animation ? t->animation->duration : 0;
        return !t->loop && t->trackTime >= d && !t->mixingFrom && !t->next;
    });
}

std::shared_ptr<TrackEntry> AnimationState::makeEntry(const Animation* animation, bool loop,
                                                      const TrackEntry* from) {
    auto e = std::make_shared<TrackEntry>();
    e->animation = animation;
    e->loop = loop;
    // With no predecessor there is nothing to fade from, so the time is 0; enqueue works it out
    // later for entries that join a queue.
    e->mixDuration = from ? mixFor(from->animation, animation) : 0;
    return e;
}

// Makes `entry` the track's current one. With a mix time the old entry lives on as mixingFrom,
// along with any fade it was still in, so interrupted fades form a chain; without one it is
// replaced at once.
void AnimationState::start(size_t track, std::shared_ptr<TrackEntry> entry) {
    ++changes_;
    if (tracks_.size() <= track) tracks_.resize(track + 1);
    // This reference is taken after the resize, which may move the vector's storage.
    auto& cur = tracks_[track];
    if (cur && entry->mixDuration > 0) {
        // The old entry only fades out from here, so whatever was queued behind it is dropped.
        cur->next = nullptr;
        entry->mixingFrom = cur;
    }
    entry->mixTime = 0;
    cur = std::move(entry);
}

// Returns null for an unknown name or a negative track. Otherwise the pointer belongs to the track
// and is good only while the track still holds the entry, as current or as a fading one.
TrackEntry* AnimationState::setAnimation(int track, std::string_view name, bool loop) {
    const Animation* a = data_->findAnimation(name);
    if (!a || track < 0) return nullptr;
    auto e = makeEntry(a, loop, current(track));
    TrackEntry* raw = e.get();
    start(static_cast<size_t>(track), std::move(e));
    return raw;
}

// Appends to the end of the track's queue, with `delay` counted on the clock of the entry before
// it. On a free track the entry starts at once and `delay` is not used.
TrackEntry* AnimationState::enqueue(int track, std::shared_ptr<TrackEntry> entry, float delay) {
    TrackEntry* last = current(track);
    if (!last) {
        TrackEntry* raw = entry.get();
        start(static_cast<size_t>(track), std::move(entry));
        return raw;
    }
    while (last->next)
        last = last->next.get();
    // An empty entry keeps the fade time its caller gave; others look theirs up now that the
    // predecessor is known.
    entry->mixDuration = entry->isEmpty() ? entry->mixDuration : mixFor(last->animation, entry->animation);
    if (delay <= 0) {
        float d = last->animation ? last->animation->duration : 0;
        // A delay of 0 or less is relative to the predecessor's end, or the end of its current
        // loop, and is moved earlier so that the fade finishes there. For a loop of length 2 at
        // trackTime 3 with a mix of 0.5, the loop ends at 4 and the new entry starts at 3.5.
        if (d > 0)
            delay += last->loop ? d * (1 + std::floor(last->trackTime / d)) : std::max(d, last->trackTime);
        delay = std::max(0.0f, delay - entry->mixDuration);
    }
    entry->delay = delay;
    TrackEntry* raw = entry.get();
    last->next = std::move(entry);
    ++changes_;
    return raw;
}

TrackEntry* AnimationState::addAnimation(int track, std::string_view name, bool loop, float delay) {
    const Animation* a = data_->findAnimation(name);
    if (!a || track < 0) return nullptr;
    return enqueue(track, makeEntry(a, loop, nullptr), delay);
}

// Fades the track out by mixing to an animation without keys, which shows only the tracks below;
// update frees the track afterwards.
TrackEntry* AnimationState::setEmptyAnimation(int track, float mixDuration) {
    if (track < 0) return nullptr;
    auto e = makeEntry(&empty_, false, nullptr);
    e->mixDuration = mixDuration;
    TrackEntry* raw = e.get();
    start(static_cast<size_t>(track), std::move(e));
    return raw;
}

TrackEntry* AnimationState::addEmptyAnimation(int track, float mixDuration, float delay) {
    if (track < 0) return nullptr;
    auto e = makeEntry(&empty_, false, nullptr);
    e->mixDuration = mixDuration;
    return enqueue(track, std::move(e), delay);
}

// Cuts the track off with no fade, queue included; setEmptyAnimation is the gradual way.
void AnimationState::clearTrack(int track) {
    ++changes_;
    if (track >= 0 && static_cast<size_t>(track) < tracks_.size())
        tracks_[static_cast<size_t>(track)] = nullptr;
}

void AnimationState::clearTracks() {
    ++changes_;
    tracks_.clear();
}

void AnimationState::update(float dt) {
    dt *= timeScale;
    for (size_t t = 0; t < tracks_.size(); ++t) {
        std::shared_ptr<TrackEntry> e = tracks_[t]; // a callback may replace the track
        if (!e) continue;
        float prev = e->trackTime;
        e->trackTime += dt * e->timeScale;
        float d = e->animation ? e->animation->duration : 0;
        if (e->onComplete && d > 0) {
            // A loop completes when the count of whole durations rises: with a duration of 1,
            // going from 1.9 to 2.1 raises it from 1 to 2. A step across several loops still
            // reports once.
            bool done = e->loop ? std::floor(e->trackTime / d) > std::floor(prev / d)
                                : (prev < d && e->trackTime >= d);
            if (done) e->onComplete(*e);
        }
        // The mix chain: older entries keep playing until they have faded out.
        for (TrackEntry* m = e.get(); m && m->mixingFrom; m = m->mixingFrom.get()) {
            // Fades run on the state's time, not scaled by the entry's own timeScale. Letting go
            // of mixingFrom also releases everything older behind it.
            m->mixTime += dt;
            m->mixingFrom->trackTime += dt * m->mixingFrom->timeScale;
            if (m->mixTime >= m->mixDuration) m->mixingFrom = nullptr;
        }
        if (tracks_[t] != e) continue;
        if (e->next && e->trackTime >= e->next->delay) {
            auto next = e->next;
            // The overshoot carries over so that timing does not depend on the frame rate: with a
            // delay of 1.5 and a clock at 1.6, the next entry begins at 0.1 rather than 0.
            next->trackTime = (e->trackTime - next->delay) * next->timeScale;
            e->next = nullptr;
            start(t, next);
            continue;
        }
        // An empty entry that has faded its track out leaves the track free.
        if (e->isEmpty() && !e->mixingFrom && !e->next && e->trackTime >= e->mixDuration)
            tracks_[t] = nullptr;
    }
}

// Computes one entry's pose over `below` into `out`. While a fade runs it first computes the older
// entry by recursion, then blends the two. Each depth uses its own pair of scratch poses, and the
// older entry's result is written into the caller's fromPose.
void AnimationState::applyEntry(const TrackEntry& entry, const Pose& below, const Pose& setup, Pose& out,
                                size_t depth) {
    if (entry.mixingFrom && entry.mixDuration > 0) {
        Pose& fromPose = scratch_[depth * 2];
        Pose& toPose = scratch_[depth * 2 + 1];
        applyEntry(*entry.mixingFrom, below, setup, fromPose, depth + 1);
        // Starting from `below` lets properties that the newer entry does not key fade back to the
        // lower tracks.
        toPose = below;
        // What the newer entry does not key keeps the older entry's attachment (and its frame)
        // and draw order until the end.
        for (size_t i = 0; i < toPose.slots.size(); ++i) {
            toPose.slots[i].attachment = fromPose.slots[i].attachment;
            toPose.slots[i].sequenceIndex = fromPose.slots[i].sequenceIndex;
        }
        toPose.drawOrder = fromPose.drawOrder;
        if (entry.animation) applyAnimation(*entry.animation, entry.animationTime(), setup, toPose);
        // The weight grows linearly, 0.1 s into a 0.4 s mix giving 0.25. Attachments and draw
        // order come from toPose, so those the newer entry keys switch at the start of the fade.
        blendPose(fromPose, toPose, std::min(1.0f, entry.mixTime / entry.mixDuration), out);
    } else {
        out = below;
        if (entry.animation) applyAnimation(*entry.animation, entry.animationTime(), setup, out);
    }
    // Alpha weighs transforms and colours against the tracks below; `out` serves as both target
    // and result here.
    if (entry.alpha < 1) blendPose(below, out, std::max(0.0f, entry.alpha), out);
}

// Combines the tracks into the skeleton's local pose. Clocks are not advanced, so calling it again
// without an update gives the same pose.
void AnimationState::apply(Skeleton& skeleton) {
    const Pose& setup = skeleton.setupPose();
    size_t depth = 0;
    for (const auto& e : tracks_) {
        size_t d = 0;
        for (const TrackEntry* m = e.get(); m && m->mixingFrom; m = m->mixingFrom.get())
            ++d;
        depth = std::max(depth, d);
    }
    // Sized before the recursion: it holds references into this vector.
    if (scratch_.size() < depth * 2 + 1) scratch_.resize(depth * 2 + 1, setup);
    below_ = setup;
    Pose& result = scratch_.back();
    for (const auto& e : tracks_) {
        if (!e) continue;
        applyEntry(*e, below_, setup, result, 0);
        // The finished track becomes the base for the next one; swapping avoids a copy, and the
        // old base is overwritten on the next pass.
        std::swap(below_, result);
    }
    skeleton.pose() = below_;
}

} // namespace engine::effects
