// The game's own loaders over files other tools write: a skeleton whose atlas has no page size
// (designSpine, the shared-data path) and a designer's .pex emitter beside where our JSON would be
// (designEmitter), on a resource folder of their own. Writes test-output/effects-formats/game_loaders.png.
#include "Utils/Design/designEmitter.h"
#include "Utils/Design/designScene.h"
#include "Utils/Design/designSpine.h"
#include "Utils/Utils.h"

#include "engine/display_objects.h"
#include "engine/engine.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>

namespace fs = std::filesystem;

namespace {

// Builds a picture by asking fn for the colour of each pixel, x to the right and y down, and saves
// it as a PNG. The test makes its own artwork this way and so knows what colour each part should
// show.
void writePng(const fs::path& path, int w, int h, const std::function<SDL_Color(int, int)>& fn) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const SDL_Color c = fn(x, y);
            // pitch is the row length in bytes and may include padding, so the step between rows
            // is pitch / 4 pixels of 32 bits rather than w.
            static_cast<Uint32*>(s->pixels)[y * (s->pitch / 4) + x] =
                SDL_MapRGBA(s->format, c.r, c.g, c.b, c.a);
        }
    IMG_SavePNG(s, path.string().c_str());
    SDL_FreeSurface(s);
}

TEST(DesignFormats, ASizelessAtlasAndAPexEmitterDrawThroughTheGamesLoaders) {
    const fs::path root =
        fs::path(KESTRELLE_TEST_OUTPUT_DIR) / "effects-formats" / "fixtures" / "game_loaders";
    // Starts from an empty folder, so files from an earlier run cannot be picked up.
    fs::remove_all(root);
    fs::create_directories(root / "animation" / "flag");
    fs::create_directories(root / "emitters");
    // The left 16 columns are transparent, the next 8 red and the last 8 green. The atlas region
    // begins at x = 16, so only the coloured half belongs to the flag.
    writePng(root / "animation/flag/flags.png", 32, 16, [](int x, int) -> SDL_Color {
        if (x < 16) return {0, 0, 0, 0};
        return x < 24 ? SDL_Color{230, 30, 30, 255} : SDL_Color{30, 200, 60, 255};
    });
    // The page has no size line. Turning the region's pixels into texture coordinates needs it: x
    // = 16 of a width of 32 is 0.5.
    std::ofstream(root / "animation/flag/flag@2x.atlas")
        << "\nflags.png\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\nflag\n  rotate: false\n"
           "  xy: 16, 0\n  size: 16, 16\n  orig: 16, 16\n  offset: 0, 0\n  index: -1\n";
    // The 16 × 16 region is stretched to 240 × 240, so each source column becomes 15 units wide on
    // screen.
    std::ofstream(root / "animation/flag/flag.json")
        << R"({"bones": [{"name": "root"}], "slots": [{"name": "s", "bone": "root", "attachment": "flag"}],
              "skins": {"default": {"s": {"flag": {"width": 240, "height": 240}}}}})";
    writePng(root / "emitters/flame.png", 32, 32, [](int x, int y) -> SDL_Color {
        // The centre of a 32-pixel square is at 15.5. Opacity falls from full there to zero 16
        // pixels out; in the corners d is about 1.37, where 1 - d² is negative, hence the clamp.
        const double d = std::hypot(x - 15.5, y - 15.5) / 16;
        return {255, 255, 255, static_cast<Uint8>(255 * std::clamp(1 - d * d, 0.0, 1.0))};
    });
    std::ofstream(root / "emitters/flame.pex") << R"(<particleEmitterConfig>
  <texture name="flame.png"/> <sourcePositionVariance x="20" y="4"/>
  <speed value="110"/> <particleLifeSpan value="1.4"/> <angle value="270"/> <angleVariance value="10"/>
  <gravity x="0" y="-70"/> <maxParticles value="120"/> <duration value="-1"/>
  <startColor red="1" green="0.6" blue="0.15" alpha="0.9"/> <finishColor red="0.9" green="0.15" blue="0.05" alpha="0"/>
  <startParticleSize value="50"/> <finishParticleSize value="14"/>
  <blendFuncSource value="770"/> <blendFuncDestination value="1"/>
</particleEmitterConfig>)";

    engine::App app({.options = {.headless = true}, .resourceRoot = root.string()});
    ASSERT_TRUE(app.open()) << app.error();
    engine::Engine engine(app);
    designScene::attach(engine, nullptr);
    // Both caches live outside the test. Entries left by an earlier test under the same names
    // would be used in place of the files written above.
    designSpine::_spineSkeletons.clear();
    designEmitter::_emitterData.clear();
    utils::clearPrintedLines();
    auto bg = engine::Rect::create(750, 1334);
    bg->setAnchor(0, 0);
    bg->setFillColor(0.1f, 0.1f, 0.12f);
    engine.stage().insert(bg);

    auto flag =
        designSpine::loadSpine({.name = "flag", .group = engine.graph().stagePtr(), .x = 375, .y = 400});
    ASSERT_TRUE(flag->skeleton->isLoaded());
    // The first object completes the page size from its image; the cache keeps the completed data.
    ASSERT_TRUE(designSpine::_spineSkeletons.contains("flag"));
    EXPECT_EQ(designSpine::_spineSkeletons["flag"].skeletonData->atlas->pages[0].width, 32);
    // The same pointer, not an equal copy: the object and the cache share one set of data.
    EXPECT_EQ(designSpine::_spineSkeletons["flag"].skeletonData, flag->skeleton->data());
    auto flame = designEmitter::loadEmitter(
        {.name = "flame", .group = engine.graph().stagePtr(), .x = 375, .y = 1050});
    ASSERT_TRUE(flame->emitter && flame->emitter->isLoaded());
    // The .pex text has no such key, so finding it shows that the loader adds it when converting.
    EXPECT_TRUE(designEmitter::description("flame")->contains("yCoordFlipped"));
    // Longer than the 1.4 s life of a particle, so the flame has reached its full height.
    app.advance(2000);
    const auto shot = (fs::path(KESTRELLE_TEST_OUTPUT_DIR) / "effects-formats" / "game_loaders.png").string();
    ASSERT_TRUE(app.screenshot(shot).ok);

    const auto at = [&](int x, int y) { return app.renderer().readPixel(x, y); };
    // The flag covers x 255 to 495. 315 is 60 units in, source column 20, which is red; 435 is 180
    // units in, column 28, which is green.
    EXPECT_GT(at(315, 400)[0], 180);
    EXPECT_LT(at(315, 400)[1], 80);
    EXPECT_GT(at(435, 400)[1], 150);
    int above = 0, below = 0;
    for (int y = 700; y < 1300; y += 4)
        for (int x = 300; x < 450; x += 4) {
            const auto p = at(x, y);
            // Counts samples that are clearly warm: bright red and well above blue. Rows 1000 to
            // 1090 around the emitter at 1050 are left out, since particles spread there whichever
            // way they fly.
            if (p[0] > 150 && p[0] > p[2] + 60 && (y < 1000 || y > 1090)) ++(y < 1000 ? above : below);
        }
    EXPECT_GT(above, 100) << "the flame rises";
    EXPECT_LT(below, 5);
    // The list was cleared before loading, so any line in it was printed during this test, and
    // each one fails it.
    for (const auto& line : utils::printedLines())
        ADD_FAILURE() << line;
    flag->release(true);
    flame->removeEmitter(true);
    // Undoes the attach above while the engine, a local of this test, still exists.
    designScene::detach();
}

} // namespace
