// Particle emitters through designEmitter: the description cache that keeps a call's changes for
// later emitters of the same name, the tap ring's colours and radius, the end timer, removal.
#include "widgets_fixture.h"

#include "Utils/Design/designEmitter.h"

namespace {

using EmitterTest = WidgetsFixture;
namespace em = designEmitter;

// Reads the colour from the running engine emitter's own config, not from the cached description,
// so the tests see what the engine works with. The handle must hold an emitter: for an unknown
// name e->emitter is null and this would dereference it.
engine::effects::Rgba startColor(const em::EmitterPtr& e) {
    return e->emitter->emitter().config()->startColor;
}

// Two conversions are told apart here. The red, 255 in the file, is already 1.0 in the cached
// description, while alpha keeps 255 there and becomes 1.0 in the engine's config. Mixing up the
// two steps would divide a component twice or not at all.
TEST_F(EmitterTest, TheCacheKeepsTheSixColourComponentsIn01) {
    const auto* d = em::description("fallenstars");
    ASSERT_NE(d, nullptr);
    EXPECT_DOUBLE_EQ((*d)["startColorRed"].get<double>(), 1.0);   // 255 in the file
    EXPECT_DOUBLE_EQ((*d)["startColorAlpha"].get<double>(), 255); // not one of the six
    EXPECT_EQ(em::description("fallenstars"), d);                 // read once
    auto e = em::loadFallenStarEmitter({.group = root, .x = 375, .y = 200});
    // An ASSERT, because the lines below dereference the emitter and its config.
    ASSERT_TRUE(e->emitter && e->emitter->isLoaded());
    EXPECT_EQ(e->emitter->name(), "fallenstars");
    EXPECT_FLOAT_EQ(e->emitter->emitter().config()->startColor.a, 1.0f); // the engine reads alpha in 0..1 too
    EXPECT_TRUE(e->emitter->emitter().isEmitting());
    EXPECT_DOUBLE_EQ(e->emitter->x(), 375);
    EXPECT_EQ(e->emitter->parent(), root.get());
}

// Options given to one tap ring are written into the shared description, and a later ring that
// omits them inherits them. The order of creation therefore decides the expected values: red with
// 60, plain with 30, then green without a radius.
TEST_F(EmitterTest, ARedTapRingLeavesTheNextPlainOneRedToo) {
    auto red = em::loadTapRingEmitter({.group = root, .radius = 60, .color = "red"});
    auto plain = em::loadTapRingEmitter({.group = root, .radius = 30});
    for (const auto& e : {red, plain}) {
        const auto c = startColor(e);
        EXPECT_NEAR(c.r, 0.81, 1e-6);
        EXPECT_NEAR(c.g, 0.21, 1e-6);
        EXPECT_NEAR(c.b, 0.05, 1e-6);
        EXPECT_NEAR(e->emitter->emitter().config()->finishColor.r, 0.81, 1e-6);
    }
    // The first ring still has 60 after the second put 30 into the cache, so a running emitter
    // keeps its own config and later calls do not reach it.
    EXPECT_FLOAT_EQ(red->emitter->emitter().config()->maxRadius, 60);
    EXPECT_FLOAT_EQ(plain->emitter->emitter().config()->minRadius, 30);
    auto green = em::loadTapRingEmitter({.group = root, .color = "green"});
    EXPECT_NEAR(startColor(green).g, 0.98, 1e-6);
    EXPECT_FLOAT_EQ(green->emitter->emitter().config()->maxRadius, 30); // the last radius stays too
    // Dropping the cache goes back to the file.
    green->removeEmitter(true);
    EXPECT_FALSE(em::_emitterData.contains("tapring"));
    auto fresh = em::loadTapRingEmitter({.group = root});
    EXPECT_NEAR(startColor(fresh).r, 125 / 255.0, 1e-6);
    // 45 differs from the 60 and 30 used above, so it cannot be a leftover of an earlier ring.
    EXPECT_FLOAT_EQ(fresh->emitter->emitter().config()->maxRadius, 45);
}

TEST_F(EmitterTest, AnEmitterWithAnEndIsRemovedAfterDurationTimesLifespanThenCompletes) {
    // tapring: duration 0.3 s × lifespan 0.6 s = 180 ms.
    int completed = 0, started = 0;
    bool stillThereAtCompletion = true;
    auto e = em::loadTapRingEmitter(
        {.group = root, .onStart = [&] { ++started; }, .onComplete = [&] { ++completed; }});
    // Held separately so that the ring can still be questioned once the handle is gone and the
    // scene has let go of it.
    auto ring = e->emitter;
    e.reset(); // the caller may drop the handle
    advance(160);
    EXPECT_EQ(completed, 0);
    EXPECT_FALSE(ring->isRemoved());
    // 200 ms in total, just past the end at 180 ms; the 160 ms before it stopped just short.
    advance(40);
    EXPECT_EQ(completed, 1);
    stillThereAtCompletion = !ring->isRemoved();
    EXPECT_FALSE(stillThereAtCompletion);
    advance(100);
    EXPECT_EQ(started, 1); // 250 ms without onCompleteDelay, even though the ring has gone

    int later = 0;
    // The delay counts from the start and replaces the 180 ms instead of adding to it: nothing at
    // 580 ms, done by 620 ms, where 180 + 600 would have meant 780 ms.
    auto delayed =
        em::loadTapRingEmitter({.group = root, .onComplete = [&] { ++later; }, .onCompleteDelay = 600});
    advance(580);
    EXPECT_EQ(later, 0);
    advance(40);
    EXPECT_EQ(later, 1);
}

TEST_F(EmitterTest, AnEmitterWithoutAnEndNeverCompletesAndStaysUntilRemoved) {
    int completed = 0;
    auto snow = em::loadSnowEmitter({.group = root, .x = 375, .onComplete = [&] { ++completed; }});
    advance(10000);
    EXPECT_EQ(completed, 0);
    EXPECT_FALSE(snow->emitter->isRemoved());
    EXPECT_GT(snow->emitter->emitter().count(), 0u);
    snow->removeEmitter();
    EXPECT_TRUE(snow->emitter->isRemoved());
    // Removal also stops the emission, not just the display.
    EXPECT_FALSE(snow->emitter->emitter().isEmitting());
    EXPECT_TRUE(em::_emitterData.contains("snow")); // kept without clearCache
    snow->removeEmitter();                          // twice is harmless
}

TEST_F(EmitterTest, FireStarsDrawTheirStartColourFromOneFamily) {
    // The family is picked anew for each emitter, so one sample would prove little; twelve give
    // the different families a chance to appear.
    for (int i = 0; i < 12; ++i) {
        auto e = em::loadFireStarEmitter({.group = root});
        const auto c = startColor(e);
        const auto in = [](float v, double lo, double hi) { return v >= lo - 1e-6 && v <= hi + 1e-6; };
        // The three families cannot overlap: red against blue differs in r (0.6 and up, or 0.5 and
        // down), and yellow differs from red in g in the same way.
        const bool reddish = in(c.r, 0.6, 1) && in(c.g, 0.2, 0.5) && in(c.b, 0.2, 0.5);
        const bool bluish = in(c.r, 0.2, 0.5) && in(c.g, 0.2, 0.5) && in(c.b, 0.6, 1);
        const bool yellowish = in(c.r, 0.6, 1) && in(c.g, 0.6, 1) && in(c.b, 0.2, 0.5);
        EXPECT_TRUE(reddish || bluish || yellowish) << c.r << " " << c.g << " " << c.b;
        EXPECT_NEAR(c.r * 100, std::round(c.r * 100), 1e-3); // whole percents
        e->removeEmitter();
    }
}

TEST_F(EmitterTest, ParamsAndTextureOverrideAndAMissingEmitterIsHarmless) {
    // The params use the key names of the description file. The texture name gets the emitters/
    // folder put before it, and the values land in the cache as well as in this emitter.
    auto e = em::loadEmitter({.name = "snow",
                              .group = root,
                              .params = {{"textureFileName", "fallenstars.png"}, {"maxParticles", 7}}});
    EXPECT_EQ(e->emitter->emitter().config()->texturePath, "emitters/fallenstars.png");
    EXPECT_EQ(e->emitter->emitter().config()->maxParticles, 7);
    EXPECT_EQ(em::_emitterData["snow"]["maxParticles"], 7);

    // A missing description still yields a handle, with a null emitter inside, so callers need no
    // null check before removeEmitter. The FAIL in the callback catches a completion reported for
    // something that never ran.
    auto none = em::loadEmitter({.name = "nosuch", .group = root, .onComplete = [] { FAIL(); }});
    EXPECT_EQ(none->emitter, nullptr);
    EXPECT_TRUE(printed("designEmitter: no description " + std::string(KESTRELLE_RESOURCES_DIR) +
                        "/emitters/nosuch.json"));
    none->removeEmitter(true);
    // Gives a wrongly started end timer the time to fire and hit the FAIL.
    advance(1000);
}

TEST_F(EmitterTest, ScreenshotOfSnowStarsAndTapRings) {
    auto bg = engine::Rect::create(750, 1334);
    bg->setAnchor(0, 0);
    bg->setGradient(engine::Gradient{{0.1f, 0.15f, 0.35f, 1}, {0.2f, 0.4f, 0.6f, 1}});
    root->insert(bg);
    em::loadSnowEmitter({.group = root, .x = 375, .y = -20});
    em::loadFallenStarEmitter({.group = root, .x = 375, .y = 300});
    em::loadTapRingEmitter({.group = root, .x = 250, .y = 900, .radius = 60, .color = "green"});
    em::loadTapRingEmitter({.group = root, .x = 500, .y = 900, .radius = 60, .color = "red"});
    // Short of the 180 ms after which the tap rings are removed, so they are still there to be
    // drawn.
    advance(150);
    app.drawNow();
    screenshot("emitters");
    int green = 0, red = 0;
    // Samples 36 points, ten degrees apart, on the circle of radius 60 around each ring's centre.
    // More than five hits are enough, as the particles need not cover the whole circle.
    for (int a = 0; a < 360; a += 10) {
        const double rad = a * 3.14159265 / 180;
        const auto g = app.renderer().readPixel(250 + static_cast<int>(60 * std::cos(rad)),
                                                900 + static_cast<int>(60 * std::sin(rad)));
        const auto r = app.renderer().readPixel(500 + static_cast<int>(60 * std::cos(rad)),
                                                900 + static_cast<int>(60 * std::sin(rad)));
        // The margin of 60 keeps the background out of the count: its green exceeds its red by at
        // most 0.2, about 51 of 255. For the other ring the background cannot count at all, its
        // red being below its green.
        if (g[1] > g[0] + 60) ++green;
        if (r[0] > r[1] + 60) ++red;
    }
    EXPECT_GT(green, 5);
    EXPECT_GT(red, 5);
}

} // namespace
