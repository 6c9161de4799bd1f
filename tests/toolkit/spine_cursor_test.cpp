// The hint cursor skeleton through designSpine: the cache, the fade-in, animation lengths, the
// empty animation, advancing only while shown, release and resetScale.
#include "widgets_fixture.h"

#include "Utils/Design/designSpine.h"

namespace {

using SpineTest = WidgetsFixture;

// The checks run in a fixed order on one cursor. Alpha must be read before any time passes, and
// the cache entry before release(true) takes it out.
TEST_F(SpineTest, LoadsOnceFadesInAndReportsTheAnimationLength) {
    auto cursor = designSpine::loadSpine({.name = "cursor", .group = root, .x = 375, .y = 600, .scale = 0.5});
    ASSERT_TRUE(cursor->skeleton->isLoaded());
    EXPECT_EQ(cursor->name(), "cursor");
    EXPECT_DOUBLE_EQ(cursor->xScale(), 0.5);
    EXPECT_DOUBLE_EQ(cursor->alpha(), 0);
    ASSERT_TRUE(designSpine::_spineSkeletons.contains("cursor"));
    // Indexing the map would insert an entry for an unknown name, so contains is asserted first.
    // The value is kept to compare with the cache after the second load.
    const auto data = designSpine::_spineSkeletons["cursor"].skeletonData;
    const auto* animation = data->findAnimation("animation");
    ASSERT_NE(animation, nullptr);

    const auto ms = cursor->setAnimation("animation", true);
    ASSERT_TRUE(ms);
    EXPECT_NEAR(*ms, animation->duration * 1000, 1e-3);
    EXPECT_NEAR(*ms, 1200, 1e-3); // the cursor's loop lasts 1.2 s
    // The length returned allows for the time scale: at 2 the 1200 ms loop plays in 600, hence
    // duration × 500.
    cursor->state()->timeScale = 2;
    EXPECT_NEAR(*cursor->setAnimation("animation", false), animation->duration * 500, 1e-3);
    // Neither the empty animation nor an unknown name has a length to report, so both results test
    // false.
    EXPECT_FALSE(cursor->setAnimation("empty", false));
    EXPECT_FALSE(cursor->setAnimation("nosuch", true));
    // Frame time has stood still since the load, so these 260 ms cover the whole fade-in.
    advance(260);
    EXPECT_DOUBLE_EQ(cursor->alpha(), 1);

    auto second = designSpine::loadSpine({.name = "cursor", .group = root});
    EXPECT_EQ(second->skeleton->skeleton()->data().bones.size(), data->bones.size());
    EXPECT_EQ(designSpine::_spineSkeletons["cursor"].skeletonData, data); // from the cache
    // Passing true also drops the cache entry, even though the first cursor of that name is still
    // in the group.
    second->release(true);
    EXPECT_TRUE(second->isRemoved());
    EXPECT_FALSE(designSpine::_spineSkeletons.contains("cursor"));
}

TEST_F(SpineTest, AdvancesOnlyWhileShown) {
    auto cursor = designSpine::loadSpine({.name = "cursor", .group = root, .x = 375, .y = 600});
    cursor->setAnimation("animation", true);
    advance(100);
    auto* entry = cursor->state()->current(0);
    ASSERT_NE(entry, nullptr);
    // Copied by value, because the entry itself moves on with the animation. It counts in seconds,
    // so 100 ms shown comes to about 0.1.
    const float shownTime = entry->trackTime;
    EXPECT_GT(shownTime, 0.05f);
    cursor->setVisible(false);
    advance(500);
    EXPECT_FLOAT_EQ(cursor->state()->current(0)->trackTime, shownTime);
}

TEST_F(SpineTest, ResetScaleUnmirrorsAndKeepsTheSize) {
    auto cursor = designSpine::loadSpine({.name = "cursor", .group = root, .scale = 0.75});
    // A negative x scale mirrors the cursor; resetScale must restore the sign without falling back
    // to scale 1.
    cursor->setXScale(-0.75);
    cursor->resetScale();
    EXPECT_DOUBLE_EQ(cursor->xScale(), 0.75);
    EXPECT_DOUBLE_EQ(cursor->yScale(), 0.75);
}

// A failed load still returns an object, so setAnimation and release can be called on it, but
// state() is null and must be checked before use.
TEST_F(SpineTest, AMissingSkeletonPrintsAndGivesAnObjectThatDrawsNothing) {
    auto none = designSpine::loadSpine({.name = "nosuch", .group = root});
    EXPECT_FALSE(none->skeleton->isLoaded());
    EXPECT_EQ(none->state(), nullptr);
    EXPECT_FALSE(none->setAnimation("animation", true));
    EXPECT_FALSE(designSpine::_spineSkeletons.contains("nosuch"));
    none->release();
}

} // namespace

namespace {

// The game is often started with a resource folder relative to where it runs.
TEST(SpineRelativeRoot, AtlasPagesLoadWhenTheResourceRootIsRelative) {
    const auto relative = std::filesystem::relative(KESTRELLE_RESOURCES_DIR).string();
    ASSERT_FALSE(relative.empty());
    ASSERT_NE(relative.front(), '/');
    engine::App app({.options = {.headless = true}, .resourceRoot = relative});
    ASSERT_TRUE(app.open()) << app.error();
    engine::Engine engine(app);
    designScene::attach(engine, nullptr);
    // The cache outlives single tests. An entry left by an earlier one would be reused, and
    // nothing would be loaded through the relative root.
    designSpine::_spineSkeletons.clear();
    utils::clearPrintedLines();
    auto cursor = designSpine::loadSpine({.name = "cursor", .group = engine.graph().stagePtr()});
    EXPECT_TRUE(cursor->skeleton->isLoaded());
    for (const auto& line : utils::printedLines())
        EXPECT_EQ(line.find("cannot load page"), std::string::npos) << line;
    EXPECT_EQ(app.renderer().liveTextures(), 1);
    // The cache also outlives this local app, so the entry is dropped while the app still exists.
    cursor->release(true);
    designScene::detach();
}

} // namespace
