// Emitters and skeletons as display objects: draw calls, failure paths, blends, and a headless
// screenshot of snow, a tap ring and a looping cursor skeleton.
#include "engine/effects/effect_objects.h"
#include "engine/effects/sdl_audio.h"

#include "../sound_fixtures.h"

#include "engine/display_objects.h"
#include "engine/engine.h"
#include "engine/stage.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

using namespace engine;
using namespace engine::effects;
namespace fs = std::filesystem;

namespace {

const fs::path sceneDir = fs::path(KESTRELLE_TEST_OUTPUT_DIR) / "effects_scene";

// Writes a w × h RGBA PNG whose pixel (x, y) is fn(x, y).
void writePng(const fs::path& path, int w, int h, const std::function<SDL_Color(int, int)>& fn) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            SDL_Color c = fn(x, y);
            // pitch is in bytes and may include padding at the end of a row, so the row offset
            // comes from pitch / 4 and not from w.
            static_cast<Uint32*>(s->pixels)[y * (s->pitch / 4) + x] =
                SDL_MapRGBA(s->format, c.r, c.g, c.b, c.a);
        }
    IMG_SavePNG(s, path.string().c_str());
    SDL_FreeSurface(s);
}

// Alpha falls off as 1 - d², where d is the distance from the centre in radii. At size 16, pixel
// (8, 8) has d² = 0.0078 and alpha 253; the corner has d of about 1.33, which the clamp turns into
// 0 where the cast would otherwise get a negative value.
SDL_Color softDot(int x, int y, int size) {
    double d = std::hypot(x + 0.5 - size / 2.0, y + 0.5 - size / 2.0) / (size / 2.0);
    auto a = static_cast<Uint8>(255 * std::clamp(1.0 - d * d, 0.0, 1.0));
    return {255, 255, 255, a};
}

// The hand: an arrow pointing right, 20 × 10, packed turned 90° counter-clockwise at (2, 4);
// the ring: a 16 × 16 circle outline at (30, 2).
SDL_Color cursorPage(int px, int py) {
    // The packed area is 10 wide and 20 high because the arrow is stored on its side.
    if (px >= 2 && px < 12 && py >= 4 && py < 24) {
        // Page pixel (2, 4) gives ix = 19, iy = 0 and pixel (2, 23) gives ix = 0, so the tip of
        // the arrow lies at the top of the packed area.
        int ix = 19 - (py - 4), iy = px - 2; // undo the packing: page (iy, 19 - ix)
        bool shaft = ix < 12 && iy >= 3 && iy <= 6;
        // The head narrows towards the tip: at ix = 12 the half-height is 4.875 and covers all ten
        // rows, at ix = 18 it is 0.975 and leaves the two middle ones. From ix = 16 on it is
        // white; the orange remainder is what the screenshot test counts.
        bool head = ix >= 12 && std::abs(iy - 4.5) <= (19.5 - ix) * 0.65;
        if (shaft || head) return ix >= 16 ? SDL_Color{255, 255, 255, 255} : SDL_Color{255, 140, 0, 255};
        return {0, 0, 0, 0};
    }
    if (px >= 30 && px < 46 && py >= 2 && py < 18) {
        double d = std::hypot(px - 30 + 0.5 - 8, py - 2 + 0.5 - 8);
        if (d <= 7.5 && d >= 5.5) return {120, 200, 255, 255};
    }
    return {0, 0, 0, 0};
}

// Two tests call this, so the copy has to overwrite: without that option copy_file throws when the
// target is already there. The textures are drawn in code next to the copied files, and the tests
// use this folder as their resource root.
void prepareScene() {
    fs::create_directories(sceneDir);
    for (const char* f : {"snow.json", "tapring.json", "cursor.json", "cursor.atlas"})
        fs::copy_file(fs::path(KESTRELLE_FIXTURES_DIR) / "effects/scene" / f, sceneDir / f,
                      fs::copy_options::overwrite_existing);
    writePng(sceneDir / "flake.png", 16, 16, [](int x, int y) { return softDot(x, y, 16); });
    writePng(sceneDir / "dot.png", 16, 16, [](int x, int y) { return softDot(x, y, 16); });
    writePng(sceneDir / "cursor.png", 64, 32, cursorPage);
}

// A texture file must exist for the loader; the fake resources never read it.
std::string touchFile(const std::string& name) {
    // An ofstream does not create folders, and this may run before prepareScene. The temporary
    // stream closes at the end of its statement, so the file is complete when its path is
    // returned.
    fs::create_directories(sceneDir);
    std::ofstream(sceneDir / name) << "x";
    return (sceneDir / name).string();
}

} // namespace

TEST(EffectObjects, EmitterBlendPairsForPremultipliedColours) {
    struct Case {
        uint32_t src, dst;
        Blend expect;
    };
    // With premultiplied colours the alpha is already multiplied in, so sources 770 and 1 mean the
    // same and the destination alone decides between plain (771) and additive (1). The last case
    // would be additive by its destination, but the unknown source takes it back to plain.
    const Case cases[] = {
        {770, 771, {}},
        {1, 771, {}},
        {770, 1, {BlendMode::Additive}},
        {1, 1, {BlendMode::Additive}},
        {774, 771, Blend::custom(BlendFactor::DstColor, BlendFactor::OneMinusSrcAlpha)},
        {772, 771, Blend::custom(BlendFactor::DstAlpha, BlendFactor::OneMinusSrcAlpha)},
        {12345, 1, {}}, // not a GL factor: plain blending
    };
    for (const Case& c : cases)
        EXPECT_EQ(emitterBlend(c.src, c.dst), c.expect) << c.src << "," << c.dst;
    EXPECT_EQ(slotBlend(SlotBlend::Additive), Blend{BlendMode::Additive});
    EXPECT_EQ(slotBlend(SlotBlend::Multiply), Blend{BlendMode::Multiply});
}

TEST(EffectObjects, EmitterDrawsAllItsParticlesInOneCallAndStopsAsking) {
    FakeResources res;
    // 200 particles living 1 s, emitted for 1 s, make about 200 a second, so the count peaks near
    // 200 at the 1000 ms mark, just before the first ones die. Sizes and colours are the same at
    // start and finish, so nothing else varies.
    EmitterConfig c;
    c.maxParticles = 200;
    c.life = 1;
    c.duration = 1;
    c.startSize = c.finishSize = 4;
    c.startColor = c.finishColor = {1, 1, 1, 1};
    c.posVarX = 100;
    c.texturePath = touchFile("one.png");
    c.blendDestination = 1;
    auto e = ParticleEmitterObject::create(res, c);
    e->setPosition(100, 100);
    auto stage = Stage::create();
    stage->insert(e);
    for (int i = 0; i <= 60; ++i)
        stage->updateFrame(i * 1000.0 / 60);
    // The tolerance of 2 covers births and deaths that fall on either side of the last frame.
    EXPECT_NEAR(static_cast<double>(e->emitter().count()), 200, 2);
    DrawList list;
    stage->draw(list);
    EXPECT_EQ(list.batchCount(), 1u);
    // Each particle is a quad of four vertices.
    EXPECT_EQ(list.vertices().size(), e->emitter().count() * 4);
    EXPECT_EQ(list.commands()[0].state.blend, Blend{BlendMode::Additive});
    EXPECT_TRUE(stage->hasAnimatingObjects());
    // Runs on to about 3333 ms. The last particles are born at 1 s and gone by 2 s, so there is
    // time to spare.
    for (int i = 61; i <= 200; ++i)
        stage->updateFrame(i * 1000.0 / 60);
    EXPECT_FALSE(stage->hasAnimatingObjects()); // duration over and every particle gone
    list.clear();
    stage->draw(list);
    EXPECT_EQ(list.vertices().size(), 0u);
    e->removeSelf();
}

TEST(EffectObjects, BrokenFilesPrintOneLineAndDrawNothing) {
    FakeResources res;
    std::vector<std::string> printed;
    auto print = [&](const std::string& l) { printed.push_back(l); };
    std::ofstream(sceneDir / "broken.json") << "{\"maxParticles\": ";
    auto broken = ParticleEmitterObject::create(
        res, {.path = "broken.json", .root = sceneDir.string(), .print = print});
    auto absent = ParticleEmitterObject::create(
        res, {.path = "absent.json", .root = sceneDir.string(), .print = print});
    auto skel = SkeletonObject::create(
        res, {.json = "nope.json", .atlas = "nope.atlas", .root = sceneDir.string(), .print = print});
    EmitterConfig noTexture;
    noTexture.maxParticles = 5;
    noTexture.life = 1;
    noTexture.texturePath = "gone.png";
    // Here the configuration is valid and only the texture is missing, a different failure from
    // the unreadable JSON and the absent files above.
    res.setMissing("gone.png");
    auto blank = ParticleEmitterObject::create(res, noTexture, 1, print);
    // One line from each of the four objects, although the skeleton lacks both of its files.
    EXPECT_EQ(printed.size(), 4u);
    EXPECT_FALSE(blank->isLoaded());
    EXPECT_FALSE(broken->isLoaded());
    EXPECT_FALSE(skel->isLoaded());
    EXPECT_FALSE(skel->setAnimation(0, "tap", true));
    auto stage = Stage::create();
    for (auto& o : std::vector<DisplayObjectPtr>{broken, absent, skel, blank})
        stage->insert(o);
    // Objects that failed to load still go on the stage and through update and draw, and must do
    // so without drawing or holding a texture.
    for (int i = 0; i < 30; ++i)
        stage->updateFrame(i * 16.7);
    DrawList list;
    stage->draw(list);
    EXPECT_TRUE(list.commands().empty());
    EXPECT_EQ(res.liveTextures(), 0);
}

TEST(EffectObjects, SkeletonDrawsItsSlotsInOrderFromTheAtlasPage) {
    prepareScene();
    FakeResources res;
    std::vector<std::string> printed;
    auto skel = SkeletonObject::create(res, {.json = "cursor.json",
                                             .atlas = "cursor.atlas",
                                             .root = sceneDir.string(),
                                             .print = [&](const std::string& l) { printed.push_back(l); }});
    ASSERT_TRUE(skel->isLoaded());
    EXPECT_TRUE(printed.empty());
    ASSERT_TRUE(skel->setAnimation(0, "tap", true));
    skel->setPosition(300, 400);
    auto stage = Stage::create();
    stage->insert(skel);
    for (int i = 0; i < 10; ++i)
        stage->updateFrame(i * 1000.0 / 60);
    DrawList list;
    stage->draw(list);
    ASSERT_EQ(list.batchCount(), 1u); // both slots on one page, one blend
    // Two slots of four vertices each: 0 to 3 are the ring, 4 to 7 the hand. The averages below
    // rely on that order.
    ASSERT_EQ(list.vertices().size(), 8u);
    // The ring (root slot, drawn first) is centred on the object's position.
    float cx = 0, cy = 0;
    // The mean of the four corners is the centre of the quad, however it is turned.
    for (int i = 0; i < 4; ++i)
        cx += list.vertices()[i].x / 4, cy += list.vertices()[i].y / 4;
    EXPECT_NEAR(cx, 300, 0.01);
    EXPECT_NEAR(cy, 400, 0.01);
    // The hand sits up and to the right of the ring on screen (arm at 45°, y-up turned y-down).
    float hx = 0, hy = 0;
    for (int i = 4; i < 8; ++i)
        hx += list.vertices()[i].x / 4, hy += list.vertices()[i].y / 4;
    EXPECT_GT(hx, 300);
    EXPECT_LT(hy, 400);

    // Hidden, it holds its pose; shown again, it is handed the time since it last advanced.
    const float before = skel->state()->current(0)->trackTime;
    skel->setVisible(false);
    for (int i = 10; i < 40; ++i)
        stage->updateFrame(i * 1000.0 / 60);
    EXPECT_FLOAT_EQ(skel->state()->current(0)->trackTime, before);
    EXPECT_FALSE(stage->hasAnimatingObjects()) << "a hidden loop asks for no redraws";
    skel->setVisible(true);
    stage->updateFrame(40 * 1000.0 / 60);
    EXPECT_TRUE(stage->hasAnimatingObjects());
    // The last update while visible was frame 9 and this one is frame 40, so 31 frames of time
    // arrive in a single step.
    EXPECT_NEAR(skel->state()->current(0)->trackTime, before + 31 / 60.0, 1e-4);

    // Played once, it settles on its last frame and stops asking to be drawn; a change of the
    // tracks through the state still reaches the pose.
    skel->setAnimation(0, "tap", false);
    // The previous update was frame 40. t is raised before each use, so the clock only moves
    // forward.
    double t = 41 * 1000.0 / 60;
    // 70 frames are about 1.17 s, enough for the single pass to finish and the object to settle.
    for (int i = 0; i < 70; ++i)
        stage->updateFrame(t += 1000.0 / 60);
    EXPECT_FALSE(stage->hasAnimatingObjects());
    // Read before the next line overwrites the bone, so that the last check sees where the tap
    // itself left the arm.
    const float armX = skel->skeleton()->pose().bones[1].x;
    skel->skeleton()->pose().bones[1].x = 1234; // a pose no animation would give
    // The object has settled and no longer animates, so the change made on the state has to bring
    // about a new pose by itself. If it did not, the bone would still read 1234.
    skel->state()->setEmptyAnimation(0, 0);
    stage->updateFrame(t += 1000.0 / 60);
    EXPECT_FLOAT_EQ(skel->skeleton()->pose().bones[1].x, skel->skeleton()->setupPose().bones[1].x);
    EXPECT_FLOAT_EQ(armX, skel->skeleton()->setupPose().bones[1].x); // the tap ends where it began

    // The stage and the test both hold the skeleton. Both references have to go before the texture
    // count can drop to zero.
    skel->removeSelf();
    skel.reset();
    EXPECT_EQ(res.liveTextures(), 0);
}

TEST(EffectObjects, HeadlessScreenshotOfSnowTapRingAndLoopingCursor) {
    prepareScene();
    App app({.options = {.headless = true}, .resourceRoot = sceneDir.string()});
    ASSERT_TRUE(app.open()) << app.error();
    Engine engine(app);

    auto bg = Rect::create(750, 1334);
    bg->setAnchor(0, 0);
    bg->setGradient(Gradient{{0.05f, 0.1f, 0.3f, 1}, {0.15f, 0.3f, 0.5f, 1}});
    // The background goes in first so that everything added later is drawn over it.
    engine.stage().insert(bg);
    // A seed makes the flakes fall the same way on each run, which the pixel counts below depend
    // on.
    auto snow = ParticleEmitterObject::create(app.resources(),
                                              {.path = "snow.json", .root = sceneDir.string(), .seed = 7});
    snow->setPosition(375, -20);
    auto ring =
        ParticleEmitterObject::create(app.resources(), {.path = "tapring.json", .root = sceneDir.string()});
    ring->setPosition(375, 1000);
    auto cursor = SkeletonObject::create(
        app.resources(),
        {.json = "cursor.json", .atlas = "cursor.atlas", .root = sceneDir.string(), .scale = 1.5f});
    ASSERT_TRUE(snow->isLoaded() && ring->isLoaded() && cursor->isLoaded());
    cursor->setPosition(375, 600);
    cursor->setAnimation(0, "tap", true);
    for (auto& o : std::vector<DisplayObjectPtr>{snow, ring, cursor})
        engine.stage().insert(o);

    app.advance(6250); // mid-loop of the cursor, snow half-way down
    const auto shot = (fs::path(KESTRELLE_TEST_OUTPUT_DIR) / "effects_scene.png").string();
    const auto result = app.screenshot(shot);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_TRUE(fs::exists(shot));
    // One call for each of the four objects, with room for one more.
    EXPECT_LE(app.lastFrame().drawCalls, 5); // background, snow, ring (additive), cursor

    // A few pixels: the ring is bright and warm around its centre; the sky has white flakes.
    int warm = 0;
    // 72 angles at 8 radii give 576 samples, of which more than 20 must be warm. The low share
    // leaves room for gaps between the particles.
    for (int a = 0; a < 360; a += 5) {
        double r = a * 3.14159265 / 180;
        for (int rad = 40; rad <= 110; rad += 10) {
            auto p = app.renderer().readPixel(375 + static_cast<int>(rad * std::cos(r)),
                                              1000 + static_cast<int>(rad * std::sin(r)));
            if (p[0] > 200 && p[1] > 100 && p[2] < 200) ++warm;
        }
    }
    EXPECT_GT(warm, 20);
    int flakes = 0;
    for (int y = 0; y < 500; y += 4)
        for (int x = 0; x < 750; x += 4) {
            auto p = app.renderer().readPixel(x, y);
            // The lighter end of the gradient is about (38, 77, 128), so the background alone
            // cannot pass these limits.
            if (p[0] > 180 && p[1] > 180 && p[2] > 200) ++flakes;
        }
    EXPECT_GT(flakes, 30);
    int orange = 0;
    for (int y = 400; y < 620; y += 2)
        for (int x = 350; x < 600; x += 2) {
            auto p = app.renderer().readPixel(x, y);
            // The hand's orange (255, 140, 0) passes. Its white tip fails on green and the blue
            // ring (120, 200, 255) on red, so only the body of the arrow is counted.
            if (p[0] > 200 && p[1] > 100 && p[1] < 180 && p[2] < 80) ++orange;
        }
    EXPECT_GT(orange, 20); // the cursor's hand, above and right of its ring
}

TEST(EffectObjects, AudioFollowsTheFrameClockAndPausesWhileSuspended) {
    App app({.options = {.headless = true}, .resourceRoot = sceneDir.string()});
    ASSERT_TRUE(app.open()) << app.error();
    Engine engine(app);
    auto audio = createAudio({.headless = true});
    ASSERT_TRUE(dynamic_cast<SilentAudio*>(audio.get())); // headless is always silent
    // The test never calls update on the audio: from here on the binding passes it the engine's
    // frame clock and the suspend and resume.
    AudioBinding binding(engine, *audio);
    auto sound = audio->loadSound(effects_test::writeFixture("bound.wav", effects_test::wav(500)));
    int completed = 0;
    // Adding the flag counts only plays that ran to their end; an early stop would add 0.
    audio->play(sound,
                {.onComplete = [&](const engine::audio::CompletionEvent& e) { completed += e.completed; }});
    // 400 of the 500 ms are used. After the resume, 50 more make 450 and the last 100 pass the
    // end, while the 1000 ms spent suspended must add nothing.
    app.advance(400);
    EXPECT_EQ(completed, 0);
    app.suspend();
    EXPECT_TRUE(audio->isPaused(1));
    app.advance(1000);
    app.resume();
    EXPECT_FALSE(audio->isPaused(1));
    app.advance(50);
    EXPECT_EQ(completed, 0); // the time away does not count
    app.advance(100);
    EXPECT_EQ(completed, 1);

    audio->play(sound, {.label = "tap"});
    nlohmann::json state;
    // The providers write into one shared JSON object. It lists the sounds oldest first, so the
    // unlabelled play and "tap" make two entries with "tap" last.
    for (const auto& provide : app.stateProviders())
        provide(state);
    EXPECT_EQ(state["sounds"].back(), "tap");
    EXPECT_EQ(state["sounds"].size(), 2u);
}
