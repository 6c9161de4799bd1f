// The effects the game ships (snow, falling stars, fireworks, the tap ring and the hint cursor)
// drawn through the engine from build/GameResources, as a screenshot to look at and a few pixels
// that show each one is there and in its colours.
#include "engine/effects/effect_objects.h"

#include "engine/display_objects.h"
#include "engine/engine.h"
#include "engine/stage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

using namespace engine;
using namespace engine::effects;
namespace fs = std::filesystem;

namespace {

const fs::path kResources = KESTRELLE_RESOURCES_DIR;

// Counts the pixels of a canvas box (step 2) that pass a test.
int countPixels(App& app, int x0, int y0, int x1, int y1,
                const std::function<bool(const uint8_t*, int y)>& pass) {
    int n = 0;
    for (int y = y0; y < y1; y += 2)
        for (int x = x0; x < x1; x += 2)
            if (pass(app.renderer().readPixel(x, y).data(), y)) ++n;
    return n;
}

} // namespace

TEST(ShippedEffects, SnowStarsTapRingAndTheTappingCursorShowOnAPicture) {
    if (!fs::exists(kResources / "emitters" / "snow.json") || !fs::exists(kResources / "animation/cursor"))
        GTEST_SKIP() << "GameResources not generated in " << kResources;
    App app({.options = {.headless = true}, .resourceRoot = kResources.string()});
    ASSERT_TRUE(app.open()) << app.error();
    Engine engine(app);
    Stage& stage = engine.stage();

    auto sky = Rect::create(750, 1334);
    sky->setAnchor(0, 0);
    sky->setGradient(Gradient{{0.16f, 0.2f, 0.45f, 1}, {0.45f, 0.55f, 0.8f, 1}});
    stage.insert(sky);
    // A plain light field under the cursor, as a picture would be.
    auto field = Rect::create(743, 442);
    field->setPosition(375, 980);
    field->setFillColor(0.85f, 0.9f, 0.8f);
    stage.insert(field);

    const std::string root = kResources.string();
    auto emitter = [&](const char* name, double x, double y) {
        auto e = ParticleEmitterObject::create(
            app.resources(), {.path = std::string("emitters/") + name + ".json", .root = root, .seed = 11});
        e->setPosition(x, y);
        stage.insert(e);
        return e;
    };
    auto snow = emitter("snow", 375, -10);
    auto stars = emitter("fallenstars", 375, -10);
    auto fireworks = emitter("fireworkstars", 375, 330);
    auto cursor = SkeletonObject::create(app.resources(), {.json = "animation/cursor/cursor.json",
                                                           .atlas = "animation/cursor/cursor@2x.atlas",
                                                           .root = root,
                                                           .scale = 0.5f});
    for (const auto& o : {snow, stars, fireworks})
        ASSERT_TRUE(o->isLoaded());
    ASSERT_TRUE(cursor->isLoaded());
    cursor->setPosition(375, 980);
    ASSERT_TRUE(cursor->setAnimation(0, "animation", true));
    stage.insert(cursor);

    app.advance(5000); // the snow has reached the bottom
    // A found difference's rings, coloured by the finder as the game does: the player's green, the
    // bot's red. They must keep those colours on a light picture.
    auto ring = loadEmitter(root + "/emitters/tapring.json");
    ASSERT_TRUE(ring.config) << ring.error;
    auto ringOf = [&](engine::effects::Rgba colour, double x, double y) {
        EmitterConfig c = *ring.config;
        c.startColor = c.finishColor = colour;
        c.finishColor.a = 0;
        auto e = ParticleEmitterObject::create(app.resources(), c, 5);
        e->setPosition(x, y);
        stage.insert(e);
        return e;
    };
    auto playerRing = ringOf({0.49f, 0.98f, 0.29f, 1}, 600, 900);
    auto botRing = ringOf({0.81f, 0.21f, 0.05f, 1}, 160, 900);
    fireworks->start();
    app.advance(200); // the rings are open, the fireworks are bursting
    const auto shot = (fs::path(KESTRELLE_TEST_OUTPUT_DIR) / "effects_shipped.png").string();
    const auto r = app.screenshot(shot);
    ASSERT_TRUE(r.ok) << r.error;

    // Flakes and stars are lighter than the sky behind them (its gradient at that row).
    const auto aboveSky = [](int threshold) {
        return [threshold](const uint8_t* p, int y) {
            const double k = y / 1334.0;
            const double sky = 255 * ((0.16 + 0.29 * k) + (0.2 + 0.35 * k) + (0.45 + 0.35 * k));
            return p[0] + p[1] + p[2] > sky + threshold;
        };
    };
    EXPECT_GT(countPixels(app, 0, 560, 750, 740, aboveSky(120)), 20) << "snowflakes low on the sky";
    EXPECT_GT(countPixels(app, 295, 260, 455, 420, aboveSky(300)), 30) << "the firework's burst";
    const auto green = [](const uint8_t* p, int) { return p[1] > p[0] + 40 && p[1] > p[2] + 60; };
    const auto red = [](const uint8_t* p, int) { return p[0] > p[1] + 60 && p[0] > p[2] + 60; };
    EXPECT_GT(countPixels(app, 540, 840, 660, 960, green), 40) << "the player's ring";
    EXPECT_GT(countPixels(app, 100, 840, 220, 960, red), 40) << "the bot's ring";
    EXPECT_EQ(countPixels(app, 540, 840, 660, 960, red) + countPixels(app, 100, 840, 220, 960, green), 0);
    // The hand lies below and right of its fingertip at the cursor's origin, and is large enough
    // to read at the game's half scale.
    const auto notField = [](const uint8_t* p, int) {
        return std::abs(p[0] - 217) + std::abs(p[1] - 230) + std::abs(p[2] - 204) > 60;
    };
    EXPECT_GT(countPixels(app, 370, 975, 480, 1085, notField), 300) << "the cursor's hand";
    EXPECT_EQ(countPixels(app, 250, 880, 360, 970, notField), 0) << "nothing above and left of the tip";
    EXPECT_LE(app.lastFrame().drawCalls, 8) << "one draw per emitter";
}
