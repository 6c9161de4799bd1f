// Skeleton parts other exporters use: draw-order timelines in their 3.x and 4.x forms, sequence
// attachments and their timeline modes, pages without a size, atlas page filters.
#include "engine/effects/skeleton.h"

#include <gtest/gtest.h>

using namespace engine::effects;

namespace {

// Attachments point at regions inside the atlas, so it is handed over under shared ownership and
// as const.
std::shared_ptr<const Atlas> atlasOf(const std::string& text) {
    auto r = parseAtlas(text);
    EXPECT_TRUE(r.atlas) << r.error;
    return std::make_shared<const Atlas>(std::move(*r.atlas));
}

// A failed parse is reported here; the whole result is returned because the tests also count its
// warnings.
SkeletonLoadResult parse(const std::string& json, const std::string& atlas) {
    auto r = parseSkeleton(json, atlasOf(atlas));
    EXPECT_TRUE(r.data) << r.error;
    return r;
}

// Three slots a, b, c side by side (x 0, 100, 200); `animation` is the body of animation "x".
std::string threeSlots(const std::string& version, const std::string& animation) {
    // Each slot, its attachment and its atlas region share one letter. The animation text is
    // spliced in before the closing braces, so a caller can append further named animations after
    // the first one's body.
    return R"({"skeleton": {"spine": ")" + version + R"("}, "bones": [{"name": "root"}],
        "slots": [{"name": "a", "bone": "root", "attachment": "a"}, {"name": "b", "bone": "root", "attachment": "b"},
                  {"name": "c", "bone": "root", "attachment": "c"}],
        "skins": {"default": {"a": {"a": {"x": 0}}, "b": {"b": {"x": 100}}, "c": {"c": {"x": 200}}}},
        "animations": {"x": )" +
           animation + "}}";
}
const char* abcAtlas =
    "p.png\nsize: 64, 64\na\nbounds: 0, 0, 8, 8\nb\nbounds: 8, 0, 8, 8\nc\nbounds: 16, 0, 8, 8\n";

// Slots in the order buildMesh draws them, told apart by their quads' x.
std::string drawnOrder(const Skeleton& sk) {
    // Each quad has four vertices, and buildMesh emits the quads back to front. Adding 50 before
    // dividing sends a corner within 50 of its slot's x to that slot: 96 gives 146 / 100 = 1, so
    // 'b', where plain truncation would give 'a'.
    std::vector<SkeletonVertex> v;
    std::vector<SkeletonBatch> b;
    sk.buildMesh(v, b);
    std::string out;
    for (size_t i = 0; i < v.size(); i += 4)
        out += static_cast<char>('a' + static_cast<int>((v[i].x + 50) / 100));
    return out;
}

// A four-frame sequence "wing" (wing01 … wing04) with setup frame `setup`.
const char* wingAtlas = "w.png\nsize: 64, 16\nwing01\nbounds: 0, 0, 16, 16\nwing02\nbounds: 16, 0, 16, 16\n"
                        "wing03\nbounds: 32, 0, 16, 16\nwing04\nbounds: 48, 0, 16, 16\n";
// The sequence argument becomes the JSON value of attachment "wing", which the slot shows in its
// setup pose. "plain" uses the picture of wing01 without a sequence, so tests can switch to it or
// aim a wrong timeline at it.
std::string wing(const std::string& sequence, const std::string& animations = "{}") {
    return R"({"skeleton": {"spine": "4.1.24"}, "bones": [{"name": "root"}],
        "slots": [{"name": "w", "bone": "root", "attachment": "wing"}],
        "skins": [{"name": "default", "attachments": {"w": {
            "wing": {"width": 16, "height": 16, "sequence": )" +
           sequence + R"(}, "plain": {"path": "wing01"}}}}],
        "animations": )" +
           animations + "}";
}

// Which of wing01..04 (1..4) a skeleton's only quad shows, by its left texture coordinate.
int shownFrame(const Skeleton& sk) {
    // Frames are 16 pixels wide on a 64-pixel page, so their left edges lie at u = 0, 0.25, 0.5
    // and 0.75. For wing03, 0.5 · 4 = 2 gives frame 3; the added half absorbs rounding error. A
    // skeleton that draws nothing gives 0.
    std::vector<SkeletonVertex> v;
    std::vector<SkeletonBatch> b;
    sk.buildMesh(v, b);
    return v.empty() ? 0 : static_cast<int>(v[0].u * 4 + 0.5f) + 1;
}

} // namespace

TEST(DrawOrder, KeysInEveryFormReorderTheSlots) {
    struct Case {
        const char* version;
        const char* animation;
        std::vector<std::pair<float, std::string>> expect; // time → slots back to front
    };
    // An offset moves a slot from its setup place, not from where the previous key left it, and
    // the unnamed slots fill the gaps in setup order. With a at 0 + 2, b and c close up to "bca".
    // With a at 0 + 2 and c at 2 - 2, b is left in the middle: "cba". A key without offsets
    // restores the setup order.
    const Case cases[] = {
        {"3.8.99",
         R"({"drawOrder": [{"time": 0.5, "offsets": [{"slot": "a", "offset": 2}]}, {"time": 1}]})",
         {{0.2f, "abc"}, {0.5f, "bca"}, {0.9f, "bca"}, {1.0f, "abc"}}},
        {"2.1.27", // the older spelling
         R"({"draworder": [{"time": 0, "offsets": [{"slot": "b", "offset": 1}]}]})",
         {{0, "acb"}, {3, "acb"}}},
        {"4.1.24", // time may be left out; offsets may move back; several slots in one key
         R"({"drawOrder": [{"offsets": [{"slot": "c", "offset": -2}]},
                           {"time": 0.4, "offsets": [{"slot": "a", "offset": 2}, {"slot": "c", "offset": -2}]}]})",
         {{0, "cab"}, {0.4f, "cba"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        auto r = parse(threeSlots(c.version, c.animation), abcAtlas);
        // The streamed message is evaluated only when the check fails, so front() is never called
        // on an empty list.
        EXPECT_TRUE(r.warnings.empty()) << r.warnings.front();
        Skeleton sk(r.data);
        EXPECT_EQ(drawnOrder(sk), "abc");
        for (const auto& [t, order] : c.expect) {
            // Resetting first makes each expectation depend on its own time alone, not on the
            // order left by the one before.
            sk.setToSetupPose();
            applyAnimation(r.data->animations.at(0), t, sk.setupPose(), sk.pose());
            EXPECT_EQ(drawnOrder(sk), order) << "at " << t;
        }
    }
}

TEST(DrawOrder, KeysThatCannotBeReadAreSkippedWithOneWarning) {
    // Past the end, two slots to one place, an unknown slot, slots out of file order: each key is
    // skipped; the good key after them still plays.
    auto r = parse(threeSlots("3.8.99", R"({"drawOrder": [
        {"time": 0.1, "offsets": [{"slot": "b", "offset": 5}]},
        {"time": 0.2, "offsets": [{"slot": "a", "offset": 1}, {"slot": "b", "offset": 0}]},
        {"time": 0.3, "offsets": [{"slot": "nosuch", "offset": 1}]},
        {"time": 0.4, "offsets": [{"slot": "c", "offset": -1}, {"slot": "a", "offset": 1}]},
        {"time": 0.5, "offsets": [{"slot": "a", "offset": 1}]}]})"),
                   abcAtlas);
    // The four bad keys share one warning. In the second, a at 0 + 1 and b at 1 + 0 both claim
    // place 1.
    EXPECT_EQ(r.warnings.size(), 1u);
    EXPECT_EQ(r.data->animations.at(0).drawOrder.size(), 1u);
    Skeleton sk(r.data);
    // All the skipped keys lie before 0.45 s, so an order other than the setup one would mean that
    // one of them had been kept.
    applyAnimation(r.data->animations.at(0), 0.45f, sk.setupPose(), sk.pose());
    EXPECT_EQ(drawnOrder(sk), "abc");
    applyAnimation(r.data->animations.at(0), 0.5f, sk.setupPose(), sk.pose());
    EXPECT_EQ(drawnOrder(sk), "bac");
}

TEST(DrawOrder, AMixKeepsTheOlderOrderUntilItEnds) {
    // The text goes on past the body of "x" to add a second animation, "still", which has no
    // draw-order keys. Once only "still" plays, nothing sets an order and the setup one returns.
    auto r = parse(threeSlots("3.8.99", R"({"drawOrder": [{"offsets": [{"slot": "a", "offset": 2}]}]},
        "still": {"bones": {"root": {"rotate": [{"time": 0, "angle": 0}]}}})"),
                   abcAtlas);
    Skeleton sk(r.data);
    AnimationState state(r.data);
    state.setAnimation(0, "x", true);
    state.update(0.1f);
    state.apply(sk);
    EXPECT_EQ(drawnOrder(sk), "bca");
    state.setMix("x", "still", 0.5f);
    state.setAnimation(0, "still", true);
    // Halfway through the 0.5 s mix the outgoing animation still decides the order, since an order
    // cannot be blended. The next update brings the mix to 0.75 s, past its end.
    state.update(0.25f);
    state.apply(sk);
    EXPECT_EQ(drawnOrder(sk), "bca");
    state.update(0.5f);
    state.apply(sk);
    EXPECT_EQ(drawnOrder(sk), "abc");
}

TEST(Sequence, TheSetupFrameIsThePathWithItsZeroPaddedNumber) {
    struct Case {
        const char* sequence;
        int frame; // 1..4, 0 when the attachment is skipped
        size_t warnings;
    };
    const Case cases[] = {
        {R"({"count": 4, "start": 1, "digits": 2})", 1, 0},
        {R"({"count": 4, "start": 1, "digits": 2, "setup": 2})", 3, 0},
        {R"({"count": 3, "start": 2, "digits": 2, "setup": 9})", 4, 0}, // setup clamped to the last
        {R"({"count": 6, "start": 1, "digits": 2})", 1, 2},             // wing05, wing06 missing
        {R"({"count": 4, "start": 1})", 0, 1},                          // no digits: wing1 is absent
        {R"({"count": -3})", 0, 2},                                     // unreadable: plain "wing", absent
    };
    // The number in the region name is the start plus the setup index: start 1 and setup 2 give
    // wing03. With start 2 and count 3 the last index is 2, so setup 9 is held to wing04. Missing
    // frames warn one by one while the attachment still shows a frame that was found.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sequence);
        auto r = parse(wing(c.sequence), wingAtlas);
        EXPECT_EQ(r.warnings.size(), c.warnings);
        // A new skeleton starts in its setup pose, so no animation needs to be applied before
        // looking.
        EXPECT_EQ(shownFrame(Skeleton(r.data)), c.frame);
    }
}

TEST(Sequence, ModesStepThroughTheFramesAtTheirDelay) {
    using M = SequenceMode;
    struct Case {
        SequenceMode mode;
        int index;
        const char* frames; // frame at 0, 1, … 9 delays after the key
    };
    // Ping-pong over four frames repeats after 6 steps, as the end frames are not shown twice:
    // step 4 is back at frame 2. The reverse modes with index 0 begin at the last frame. Looping
    // from index 1 wraps to 0 on the third step.
    const Case cases[] = {
        {M::Hold, 2, "2222222222"},
        {M::Once, 0, "0123333333"},
        {M::Loop, 1, "1230123012"},
        {M::Pingpong, 0, "0123210123"},
        {M::OnceReverse, 0, "3210000000"},
        {M::LoopReverse, 0, "3210321032"},
        {M::PingpongReverse, 0, "3210123210"},
    };
    // The samples fall right on the frame changes, so a quotient rounded slightly down must not
    // show the previous frame.
    for (const Case& c : cases) {
        std::string got;
        for (int n = 0; n < 10; ++n)
            got += static_cast<char>('0' + sequenceFrame({.mode = c.mode, .index = c.index, .delay = 0.1f},
                                                         0.1f * static_cast<float>(n), 4));
        EXPECT_EQ(got, c.frames) << static_cast<int>(c.mode);
    }
    // No delay holds; one frame is always frame 0; a key far in the past does not overflow.
    EXPECT_EQ(sequenceFrame({.mode = M::Loop, .index = 1, .delay = 0}, 5, 4), 1);
    // A single frame would make the ping-pong period 2 · 1 - 2 = 0 steps, which leaves nothing to
    // take a remainder by.
    EXPECT_EQ(sequenceFrame({.mode = M::Pingpong, .delay = 0.1f}, 5, 1), 0);
    // The quotient is about 1e60, beyond both float and int. Dividing the result by 4 checks only
    // that it is smaller than the frame count, not which frame it is.
    EXPECT_EQ(sequenceFrame({.mode = M::Loop, .delay = 1e-30f}, 1e30f, 4) / 4, 0);
}

TEST(Sequence, ATimelinePlaysTheFramesWhileTheSlotShowsTheAttachment) {
    auto r = parse(wing(R"({"count": 4, "start": 1, "digits": 2, "setup": 1})", R"({
        "flap": {"attachments": {"default": {"w": {"wing": {"sequence": [{"mode": "loop", "delay": 0.25}]}}}}},
        "late": {"attachments": {"default": {"w": {"wing": {"sequence": [{"time": 0.5, "mode": "pingpong", "index": 3, "delay": 0.1}]}}}},
                 "slots": {"w": {"attachment": [{"time": 1, "name": "plain"}]}}},
        "wrong": {"attachments": {"default": {"w": {"plain": {"sequence": [{"mode": "loop"}]}},
                                               "x": {"y": {"deform": []}}}}}})"),
                   wingAtlas);
    EXPECT_EQ(r.warnings.size(), 2u) << "a sequence of a plain region, a deform timeline";
    Skeleton sk(r.data);
    EXPECT_EQ(shownFrame(sk), 2);
    AnimationState state(r.data);
    state.setAnimation(0, "flap", true); // one key at 0: a loop that runs on
    // The steps add up on the track: 0, 0.3, 0.8, 1.05 and 11.05 s. At 0.25 s a frame, 0.8 s is in
    // the fourth step, so wing04, and 1.05 s has wrapped to wing01. At 11.05 s 44 steps have
    // passed, a multiple of four, so wing01 again.
    for (auto [dt, frame] : {std::pair{0.0f, 1}, {0.3f, 2}, {0.5f, 4}, {0.25f, 1}, {10.0f, 1}}) {
        state.update(dt);
        state.apply(sk);
        EXPECT_EQ(shownFrame(sk), frame) << state.current(0)->trackTime;
    }
    const Animation& late = *r.data->findAnimation("late");
    // The key at 0.5 s starts on index 3, shown as frame 4, and the ping-pong turns back from
    // there. At 0.65 s one step has passed, giving frame 3, and at 0.75 s two, giving frame 2.
    for (auto [t, frame] : {std::pair{0.4f, 2}, {0.5f, 4}, {0.65f, 3}, {0.75f, 2}, {1.0f, 1}}) {
        sk.setToSetupPose();
        applyAnimation(late, t, sk.setupPose(), sk.pose());
        EXPECT_EQ(shownFrame(sk), frame) << t; // setup frame first; from 1 s the plain region
    }
}

TEST(PageSizes, APageWithoutASizeTakesItFromItsImage) {
    const char* sizeless = "p.png\nfilter: Linear, Linear\nr\nbounds: 16, 8, 16, 8\n";
    auto r =
        parse(R"({"bones": [{"name": "root"}], "slots": [{"name": "s", "bone": "root", "attachment": "r"}],
        "skins": {"default": {"s": {"r": {"width": 16, "height": 8}}}}})",
              sizeless);
    const auto& before = r.data->skins[0].attachments.begin()->second;
    EXPECT_FLOAT_EQ(before.uvs[2].u, 0) << "no size, no coordinates";

    // The result is new skeleton data; the one passed in keeps its zero coordinates and is used
    // again at the end.
    auto done = withPageSizes(r.data, {{64, 32}});
    ASSERT_NE(done, r.data);
    EXPECT_EQ(done->atlas->pages[0].width, 64);
    const auto& att = done->skins[0].attachments.begin()->second;
    // The copied attachments must point into the new atlas. Pointers kept from the old one would
    // dangle once the old data is released.
    EXPECT_EQ(att.region, &done->atlas->regions[0]);
    // The region starts at (16, 8) and measures 16 × 8 on the 64 × 32 page, so the upper left is
    // 16/64 and 8/32, and the lower right 32/64 and 16/32.
    EXPECT_FLOAT_EQ(att.uvs[1].u, 0.25f); // UL
    EXPECT_FLOAT_EQ(att.uvs[1].v, 0.25f);
    EXPECT_FLOAT_EQ(att.uvs[3].u, 0.5f); // BR
    EXPECT_FLOAT_EQ(att.uvs[3].v, 0.5f);
    // When nothing changes the same pointer comes back, so callers can compare pointers to see
    // whether there is anything new.
    EXPECT_EQ(withPageSizes(done, {{128, 128}}), done) << "a size the atlas gives stands";
    EXPECT_EQ(withPageSizes(r.data, {{0, 0}}), r.data) << "an image that did not load changes nothing";
}

TEST(AtlasFilter, PagesSayHowTheyAreSampled) {
    struct Case {
        const char* line; // "" for none
        AtlasFilter min, mag;
        bool mipmaps;
        size_t warnings;
    };
    using F = AtlasFilter;
    // One value serves both directions. A mipmap name turns mipmaps on and still yields a base
    // filter, Linear for plain "MipMap". An unknown name warns and leaves its own direction at
    // Nearest, while the other is still read.
    const Case cases[] = {
        {"", F::Nearest, F::Nearest, false, 0},
        {"filter: Linear,Linear", F::Linear, F::Linear, false, 0},
        {"filter: Nearest, Linear", F::Nearest, F::Linear, false, 0},
        {"filter: MipMapLinearLinear, Linear", F::Linear, F::Linear, true, 0},
        {"filter: MipMapNearestNearest, Nearest", F::Nearest, F::Nearest, true, 0},
        {"filter: MipMap, Nearest", F::Linear, F::Nearest, true, 0},
        {"filter: Linear", F::Linear, F::Linear, false, 0},
        {"filter: Blurry, Linear", F::Nearest, F::Linear, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The case without a filter adds no text at all, so no blank line slips in between the
        // page's fields and its region.
        const std::string line = *c.line ? std::string(c.line) + "\n" : "";
        auto r = parseAtlas("p.png\nsize: 8, 8\n" + line + "r\nbounds: 0, 0, 8, 8\n");
        // Stops this test here on failure, because the next line reads through the atlas.
        ASSERT_TRUE(r.atlas) << r.error;
        const AtlasPage& p = r.atlas->pages[0];
        EXPECT_EQ(p.minFilter, c.min);
        EXPECT_EQ(p.magFilter, c.mag);
        EXPECT_EQ(p.mipmaps, c.mipmaps);
        EXPECT_EQ(r.warnings.size(), c.warnings);
    }
}
