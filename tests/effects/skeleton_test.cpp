/*
 * Runs small JSON skeletons through the parser and checks the numbers that come out: world
 * positions, mesh vertices, sampled poses and blended tracks. The parsed data is shared read-only,
 * and each Skeleton built from it carries its own pose. That pose is changed either directly by
 * applyAnimation at a chosen time or by an AnimationState, which has to be updated before it is
 * applied. World transforms are recomputed by an explicit call, so tests that check positions make
 * it after posing or moving the skeleton. A failed parse shows as null data with an error text,
 * while skipped parts only add warnings.
 */
#include "engine/effects/skeleton.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace engine::effects;

namespace {

// Only "hand" has trim offsets: 20 × 10 pixels packed out of a 24 × 12 original. "a" and "b" have
// none, so their quads fill the attachment's whole width and height.
std::shared_ptr<const Atlas> testAtlas() {
    auto r = parseAtlas("p.png\nsize: 64, 64\nhand\nbounds: 0, 0, 20, 10\noffsets: 2, 1, 24, 12\n"
                        "a\nbounds: 32, 0, 8, 8\nb\nbounds: 40, 0, 8, 8\n");
    return std::make_shared<const Atlas>(std::move(*r.atlas));
}

// Uses EXPECT because the ASSERT macros return without a value and cannot be used in a function
// that returns one. After a failed parse the caller therefore still receives the null pointer.
std::shared_ptr<const SkeletonData> load(const std::string& json) {
    auto r = parseSkeleton(json, testAtlas());
    EXPECT_TRUE(r.data) << r.error;
    return r.data;
}

// One bone "b" with one timeline `kind` whose keys are `keys`, in the given version.
std::shared_ptr<const SkeletonData> oneTimeline(const std::string& version, const std::string& kind,
                                                const std::string& keys) {
    // The arguments are pasted in unescaped: `kind` is a bare name that gets its quotes here, and
    // `keys` must be a complete JSON array. The single animation and single bone both land at
    // index 0, where poseAt looks for them.
    return load(R"({"skeleton": {"spine": ")" + version + R"("}, "bones": [{"name": "b"}],
        "animations": {"a": {"bones": {"b": {")" +
                kind + R"(": )" + keys + "}}}}}");
}

// Builds a fresh skeleton for each call, so no sample depends on an earlier one. The pose is
// returned by value because the skeleton ends with the function.
BonePose poseAt(const std::shared_ptr<const SkeletonData>& data, float t) {
    Skeleton sk(data);
    applyAnimation(data->animations.at(0), t, sk.setupPose(), sk.pose());
    return sk.pose().bones[0];
}

// Reference for a normalised Bézier (0,0) (x1,y1) (x2,y2) (1,1): y where x = f, by dense search.
float referenceEase(float x1, float y1, float x2, float y2, float f) {
    float bestS = 0, bestErr = 1e9f;
    // With x1 and x2 in 0..1, x never falls as s grows, so the nearest x identifies the right s.
    // The start point (0,0) contributes nothing and the end point (1,1) adds s³ to both sums,
    // which is why only two control points appear.
    for (int i = 0; i <= 100000; ++i) {
        float s = i / 100000.0f, u = 1 - s;
        float x = 3 * u * u * s * x1 + 3 * u * s * s * x2 + s * s * s;
        if (std::abs(x - f) < bestErr) bestErr = std::abs(x - f), bestS = s;
    }
    float s = bestS, u = 1 - s;
    return 3 * u * u * s * y1 + 3 * u * s * s * y2 + s * s * s;
}

const char* chain = R"({"bones": [
    {"name": "root", "x": 10, "scaleX": 2},
    {"name": "arm", "parent": "root", "x": 5, "rotation": 90},
    {"name": "hand", "parent": "arm", "x": 3, "y": 1}]})";

} // namespace

TEST(Skeleton, WorldPositionsDownAThreeBoneChainWithAScaledParent) {
    Skeleton sk(load(chain));
    sk.updateWorldTransform();
    const auto& w = sk.world();
    EXPECT_NEAR(w[1].worldX, 20, 1e-4); // 10 + 2·5
    EXPECT_NEAR(w[1].worldY, 0, 1e-4);
    // arm's axes: x turned to +y, its y axis to -x and stretched by the parent's x scale.
    EXPECT_NEAR(w[2].worldX, 20 - 2 * 1, 1e-4);
    // hand's x offset of 3 runs along arm's x axis, which points to world +y. root scales only x,
    // so the 3 arrives unscaled.
    EXPECT_NEAR(w[2].worldY, 3, 1e-4);
    // a and c are the world direction of the bone's own x axis, here (0, 1), so atan2(c, a) gives
    // 90 degrees.
    EXPECT_NEAR(std::atan2(w[2].c, w[2].a) * 180 / 3.14159265f, 90, 1e-3);

    // A negative skeleton scale mirrors the figure; the position moves the root.
    sk.scaleX = -1;
    sk.x = 100;
    sk.updateWorldTransform();
    // Mirroring comes before the move: 18 becomes -18, then +100 gives 82. The other order would
    // give -118.
    EXPECT_NEAR(sk.world()[2].worldX, 100 - 18, 1e-4);
    EXPECT_NEAR(sk.world()[2].worldY, 3, 1e-4);
}

TEST(Skeleton, RegionQuadHonoursAttachmentRotationAndTrimming) {
    // hand: 20 × 10 packed inside a 24 × 12 original, 2 px from the left, 1 from the bottom.
    auto data = load(R"({"bones": [{"name": "root", "x": 100, "y": 50}],
        "slots": [{"name": "s", "bone": "root", "attachment": "hand"}],
        "skins": {"default": {"s": {"hand": {"width": 48, "height": 24, "rotation": 90, "x": 5}}}}})");
    Skeleton sk(data);
    sk.updateWorldTransform();
    std::vector<SkeletonVertex> v;
    std::vector<SkeletonBatch> b;
    sk.buildMesh(v, b);
    // ASSERT stops the test here if the quad is missing, since the vertices are indexed below.
    // Index 0 is the lower left corner and index 2 the upper right.
    ASSERT_EQ(v.size(), 4u);
    ASSERT_EQ(b.size(), 1u);
    // 2 skeleton units per pixel: packed box from (-24+4, -12+2) to (-20+40, -10+20) = (-20,-10)..(20,10),
    // turned 90° CCW about the bone: BL (-20,-10) → (10,-20); then +x 5, + bone (100, 50), y flipped.
    EXPECT_NEAR(v[0].x, 100 + 5 + 10, 1e-3);
    EXPECT_NEAR(v[0].y, -(50 - 20), 1e-3);
    EXPECT_NEAR(v[2].x, 100 + 5 - 10, 1e-3); // UR (20, 10) → (-10, 20)
    EXPECT_NEAR(v[2].y, -(50 + 20), 1e-3);
}

TEST(Skeleton, CurvesInEveryFormSampleAlike) {
    // The curve yields about 0.33 at 0.3, so x should be near 3.3. That is well beyond the 0.05
    // tolerance from the 3 a linear key would give, so an ignored curve fails.
    const float ease = referenceEase(0.25f, 0.1f, 0.6f, 1, 0.3f) * 10;
    struct Case {
        const char* name;
        const char* version;
        const char* keys; // translate x from 0 to 10 over one second
        float at, expect;
    };
    // The curve cases describe one shape in different notations. The 3.x forms use fractions of
    // the key interval, and the numeric form without "c4" must behave as if it were 1. The 4.x
    // form uses absolute time and value, so y values 0.1 and 1 become 1 and 10, followed by four
    // numbers for the y channel. Before the first key the setup value 0 applies, not the key's 4;
    // after the last key its value holds.
    const Case cases[] = {
        {"linear", "3.7.94", R"([{"time": 0, "x": 0}, {"time": 1, "x": 10}])", 0.25f, 2.5f},
        {"linear named", "3.7.94", R"([{"time": 0, "x": 0, "curve": "linear"}, {"time": 1, "x": 10}])", 0.5f,
         5},
        {"stepped", "3.7.94", R"([{"time": 0, "x": 0, "curve": "stepped"}, {"time": 1, "x": 10}])", 0.99f, 0},
        {"stepped at the key", "4.1.0", R"([{"x": 0, "curve": "stepped"}, {"time": 1, "x": 10}])", 1, 10},
        {"3.x normalised", "3.7.94",
         R"([{"time": 0, "x": 0, "curve": [0.25, 0.1, 0.6, 1]}, {"time": 1, "x": 10}])", 0.3f, ease},
        {"3.8 numeric", "3.8.99", R"([{"x": 0, "curve": 0.25, "c2": 0.1, "c3": 0.6}, {"time": 1, "x": 10}])",
         0.3f, ease},
        {"3.8 numeric, zero first point", "3.8.99", R"([{"x": 0, "curve": 0, "c2": 0.8, "c3": 0.2, "c4": 1},
          {"time": 1, "x": 10}])",
         0.3f, referenceEase(0, 0.8f, 0.2f, 1, 0.3f) * 10},
        {"4.x absolute", "4.1.0", R"([{"x": 0, "curve": [0.25, 1, 0.6, 10, 0.25, 0, 0.75, 0]},
          {"time": 1, "x": 10}])",
         0.3f, ease},
        {"before the first key", "4.1.0", R"([{"time": 0.5, "x": 4}, {"time": 1, "x": 10}])", 0.25f, 0},
        {"after the last key", "4.1.0", R"([{"time": 0, "x": 4}, {"time": 1, "x": 10}])", 7, 10},
    };
    for (const Case& c : cases) {
        auto data = oneTimeline(c.version, "translate", c.keys);
        ASSERT_TRUE(data) << c.name;
        EXPECT_NEAR(poseAt(data, c.at).x, c.expect, 0.005 * 10) << c.name;
    }
    // The second channel of a 4.x curve has its own control points (here y stays 0).
    auto data = oneTimeline(
        "4.1.0", "translate",
        R"([{"x": 0, "y": 0, "curve": [0.25, 1, 0.6, 10, 0.3, 0, 0.6, 4]}, {"time": 1, "x": 10, "y": 4}])");
    // y runs from 0 to 4 through control points (0.3, 0) and (0.6, 4). The exact value at half
    // time is about 2.2, hence the wide tolerance around 2.
    EXPECT_NEAR(poseAt(data, 0.5f).y, 2, 0.5);
    // 0.4 is the ratio of the two ranges, 4 to 10. If y reused the control points of x, the two
    // sides would match at every time.
    EXPECT_NE(poseAt(data, 0.3f).y, poseAt(data, 0.3f).x * 0.4f);
}

TEST(Skeleton, RotationTurnsTheShortWayIn3xAndLiterallyIn4x) {
    // The raw difference of -340 is wrapped to +20, so half-way is 170 + 10 = 180.
    EXPECT_NEAR(
        poseAt(oneTimeline("3.8.99", "rotate", R"([{"angle": 170}, {"time": 1, "angle": -170}])"), 0.5f)
            .rotation,
        180, 1e-3);
    // Here the difference of -340 is kept, so half-way is 170 - 170 = 0.
    EXPECT_NEAR(
        poseAt(oneTimeline("4.1.0", "rotate", R"([{"value": 170}, {"time": 1, "value": -170}])"), 0.5f)
            .rotation,
        0, 1e-3);
    // A full turn has to survive in 4.x: a quarter of -360 is -90, whereas wrapping would reduce
    // the difference to 0 and leave the bone still.
    EXPECT_NEAR(poseAt(oneTimeline("4.2.0", "rotate", R"([{"value": 0}, {"time": 1, "value": -360}])"), 0.25f)
                    .rotation,
                -90, 1e-3);
}

TEST(Skeleton, BothSkinFormsLoadTheSameSkeleton) {
    const std::string common = R"("bones": [{"name": "root"}], "slots": [{"name": "s", "bone": "root",
        "attachment": "a", "color": "ff000080"}],)";
    auto old = load("{" + common + R"("skeleton": {"spine": "3.7.94"}, "skins": {"default": {"s": {
        "a": {"width": 8, "height": 8}, "b": {"width": 16, "height": 8, "path": "b"}}}}})");
    auto list = load("{" + common +
                     R"("skeleton": {"spine": "4.0.64"}, "skins": [{"name": "default", "attachments": {"s": {
        "a": {"width": 8, "height": 8}, "b": {"width": 16, "height": 8, "path": "b"}}}}]})");
    ASSERT_TRUE(old && list);
    for (const auto& d : {old, list}) {
        ASSERT_EQ(d->skins.size(), 1u);
        // Slots are addressed by index and attachments by what findAttachmentName returns for the
        // name, so the lookup takes two steps.
        const RegionAttachment* b = d->skins[0].find(0, d->findAttachmentName("b"));
        ASSERT_TRUE(b);
        EXPECT_EQ(b->region, d->atlas->find("b"));
        EXPECT_FLOAT_EQ(b->offsets[4], 8); // UR x of a 16-wide quad
        // The last two hex digits of "ff000080" are the alpha: 0x80 is 128 of 255.
        EXPECT_NEAR(d->slots[0].color.a, 128 / 255.0f, 1e-6);
        Skeleton sk(d);
        // No animation or update has run, so the constructor alone must have put the slot's setup
        // attachment in place.
        ASSERT_TRUE(sk.attachment(0));
        EXPECT_EQ(sk.attachment(0)->name, "a");
    }
}

namespace {

// "walk" lasts one second and moves x by 10, so x is ten times the local time. "left" and "right"
// have single keys at time 0 for what they pose, so any value between theirs comes from mixing and
// not from the clock.
const char* walker = R"({"skeleton": {"spine": "3.8.99"},
    "bones": [{"name": "root"}],
    "slots": [{"name": "s", "bone": "root", "attachment": "a"}],
    "skins": [{"name": "default", "attachments": {"s": {"a": {"width": 8, "height": 8}, "b": {"width": 8, "height": 8}}}}],
    "animations": {
      "walk": {"bones": {"root": {"translate": [{"x": 0}, {"time": 1, "x": 10}],
                                  "scale": [{"x": 2, "y": 2}]}},
               "slots": {"s": {"attachment": [{"name": "a"}, {"time": 0.5, "name": "b"}, {"time": 0.9, "name": null}]}}},
      "left": {"bones": {"root": {"translate": [{"x": -10}], "rotate": [{"angle": 170}]}}},
      "right": {"bones": {"root": {"translate": [{"x": 10}], "rotate": [{"angle": -170}]}},
                "slots": {"s": {"color": [{"color": "00ff00ff"}]}},
                "ik": {"reach": [{"time": 3}]}}
    }})";

// `data` has to stay the first member: members are initialised in declaration order, and both `sk`
// and `state` are built from it.
struct Rig {
    std::shared_ptr<const SkeletonData> data = load(walker);
    Skeleton sk{data};
    AnimationState state{data};
    void step(float dt) {
        state.update(dt);
        state.apply(sk);
    }
    const BonePose& root() const { return sk.pose().bones[0]; }
    std::string attachment() const {
        auto* a = sk.attachment(0);
        return a ? a->name : "";
    }
};

} // namespace

TEST(AnimationState, LoopBoundaryGivesTheStartPoseAndAttachment) {
    Rig r;
    r.state.setAnimation(0, "walk", true);
    r.step(0.95f);
    EXPECT_NEAR(r.root().x, 9.5, 1e-4);
    EXPECT_EQ(r.attachment(), ""); // the null key hides the slot
    r.step(0.05f);                 // exactly one duration
    EXPECT_NEAR(r.root().x, 0, 1e-4);
    // The key at time 0 must be applied again after the wrap, or the null key at 0.9 would keep
    // the slot hidden.
    EXPECT_EQ(r.attachment(), "a");
    EXPECT_FLOAT_EQ(r.root().scaleX, 2); // scale does not compound over loops
    // The total is now 2.6 seconds, 0.6 into the third loop: x is 6, and "b" shows between its key
    // at 0.5 and the null key at 0.9.
    r.step(1.6f);
    EXPECT_NEAR(r.root().x, 6, 1e-3);
    EXPECT_EQ(r.attachment(), "b");
    EXPECT_FLOAT_EQ(r.root().scaleX, 2);

    // Not looping: it holds the last frame.
    Rig once;
    int completed = 0;
    once.state.setAnimation(0, "walk", false)->onComplete = [&](const TrackEntry&) { ++completed; };
    once.step(0.7f);
    // 1.4 seconds in total passes the end at 1 second. x stays at the last key's 10, and the
    // completion handler has run once.
    once.step(0.7f);
    EXPECT_NEAR(once.root().x, 10, 1e-4);
    EXPECT_EQ(completed, 1);
}

TEST(AnimationState, MixesBetweenTwoAnimationsOverTheMixTime) {
    Rig r;
    r.state.setMix("left", "right", 0.5f);
    r.state.setAnimation(0, "left", true);
    r.step(0.1f);
    EXPECT_NEAR(r.root().x, -10, 1e-4);
    r.state.setAnimation(0, "right", true);
    // 0.25 of the 0.5 second mix is half, so x is -10 + 20 · 0.5 = 0.
    r.step(0.25f);
    EXPECT_NEAR(r.root().x, 0, 1e-3);
    // 170 → -170 crosses 180, the short way, not through 0.
    EXPECT_NEAR(std::abs(r.root().rotation), 180, 1e-2);
    // "left" has no colour key, so the blend starts from the slot's setup white; red goes from 1
    // to 0 and is 0.5 half-way.
    EXPECT_NEAR(r.sk.pose().slots[0].color.r, 0.5, 1e-3); // white → green
    r.step(0.25f);
    EXPECT_NEAR(r.root().x, 10, 1e-4);
    EXPECT_FALSE(r.state.current(0)->mixingFrom);
    // The duration counts the skipped ik key at 3 s.
    EXPECT_FLOAT_EQ(r.data->findAnimation("right")->duration, 3);
}

TEST(AnimationState, EmptyAnimationFadesOutTimeScaleAndQueue) {
    Rig r;
    r.state.setAnimation(0, "left", true);
    r.step(0.1f);
    r.state.setEmptyAnimation(0, 0.5f);
    // Half of the fade has passed, so x is half-way from -10 to the setup value 0.
    r.step(0.25f);
    EXPECT_NEAR(r.root().x, -5, 1e-3);
    r.step(0.3f);
    EXPECT_NEAR(r.root().x, 0, 1e-4); // back to the setup pose, track freed
    EXPECT_FALSE(r.state.current(0));

    Rig q;
    q.state.timeScale = 2;
    q.state.setAnimation(0, "walk", false);
    q.state.addAnimation(0, "left", true);
    q.step(0.25f);
    EXPECT_NEAR(q.root().x, 5, 1e-3); // half-way through walk at double speed
    // 0.55 seconds at double speed is 1.1 seconds of track time, past walk's one second. No mix
    // time is set for this pair, so x jumps straight to -10.
    q.step(0.3f);                     // walk ends at 0.5 s: left takes over
    EXPECT_EQ(q.state.current(0)->animation->name, "left");
    EXPECT_NEAR(q.root().x, -10, 1e-4);

    // A higher track lays its keys over the lower one.
    Rig t;
    t.state.setAnimation(0, "walk", true);
    t.state.setAnimation(1, "left", true)->alpha = 0.5f;
    t.step(0.5f);
    // walk gives 5 at 0.5 seconds, and the upper track moves that half of the way to -10: -2.5.
    EXPECT_NEAR(t.root().x, (5 + -10) / 2.0, 1e-3);
    // "left" has no scale timeline, so the lower track's scale must come through untouched.
    EXPECT_FLOAT_EQ(t.root().scaleX, 2);
    EXPECT_FALSE(t.state.setAnimation(0, "nope", true));
}

TEST(SkeletonFile, DegenerateFilesFailWithOneLineOrSkipWithAWarning) {
    auto atlas = testAtlas();
    for (const char* text :
         {"", "{", "[]", R"({"bones": []})", R"({"bones": [{"name": "a", "parent": "zz"}]})",
          R"({"bones": [{"name": "a"}, {"name": "b"}]})",
          R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "q"}]})",
          "{bones: [{name: a}]}" /* the non-strict export */}) {
        auto r = parseSkeleton(text, atlas);
        EXPECT_FALSE(r.data) << text;
        // rfind with position 0 can match only at the start, so this tests for the prefix.
        EXPECT_EQ(r.error.rfind("skeleton: ", 0), 0u) << r.error;
        EXPECT_EQ(r.error.find('\n'), std::string::npos);
    }
    // Wrong value types read as defaults; unsupported parts are skipped, one line each kind.
    auto r = parseSkeleton(R"({"bones": [{"name": "a", "x": "far", "rotation": null}],
        "slots": [{"name": "s", "bone": "a", "attachment": "m", "color": "zz"}],
        "skins": {"default": {"s": {"m": {"type": "mesh"}, "m2": {"type": "mesh"}, "gone": {"path": "absent"}}}},
        "animations": {"x": {"bones": {"a": {"wobble": [{"time": 1}], "rotate": [{"time": 2, "angle": "?"}]}},
                             "deform": {"default": {}}, "events": [{"time": 4}]}}})",
                           atlas);
    ASSERT_TRUE(r.data) << r.error;
    EXPECT_EQ(r.warnings.size(), 5u); // mesh, absent region, wobble, deform, events
    EXPECT_FLOAT_EQ(r.data->bones[0].x, 0);
    // The event at 4 seconds sets the duration although events are skipped with a warning; the
    // rotate key ends at 2.
    EXPECT_FLOAT_EQ(r.data->animations[0].duration, 4);
    Skeleton sk(r.data);
    std::vector<SkeletonVertex> v;
    std::vector<SkeletonBatch> b;
    sk.buildMesh(v, b);
    // The slot's attachment "m" is a skipped mesh, so the slot stays empty and adds no vertices.
    EXPECT_TRUE(v.empty());
}
