// Skeleton objects made from data loaded once: each object acquires the atlas pages itself, so
// several objects share one load and each releases what it took.
#include "engine/effects/effect_objects.h"

#include "engine/engine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;
using namespace engine::effects;

namespace {

const std::string cursorDir = std::string(KESTRELLE_RESOURCES_DIR) + "/animation/cursor/";

TEST(SkeletonCachedData, ObjectsShareOneLoadAndEachReleasesItsPages) {
    App app({.options = {.headless = true}, .resourceRoot = KESTRELLE_RESOURCES_DIR});
    ASSERT_TRUE(app.open()) << app.error();
    auto loaded = loadSkeleton(cursorDir + "cursor.json", cursorDir + "cursor@2x.atlas");
    ASSERT_TRUE(loaded.data) << loaded.error;

    auto a = SkeletonObject::create(app.resources(), loaded.data);
    auto b = SkeletonObject::create(app.resources(), loaded.data);
    ASSERT_TRUE(a->isLoaded() && b->isLoaded());
    EXPECT_TRUE(a->setAnimation(0, "animation", true));
    EXPECT_NE(a->state(), b->state()); // own animation state per object
    EXPECT_EQ(app.renderer().liveTextures(), 1);
    a.reset();
    EXPECT_EQ(app.renderer().liveTextures(), 1); // b still holds the page
    b.reset();
    EXPECT_EQ(app.renderer().liveTextures(), 0);
}

TEST(SkeletonCachedData, MissingDataOrUnknownSkinPrintsOneLineAndStaysUsable) {
    App app({.options = {.headless = true}, .resourceRoot = KESTRELLE_RESOURCES_DIR});
    ASSERT_TRUE(app.open()) << app.error();
    std::vector<std::string> lines;
    auto print = [&](const std::string& l) { lines.push_back(l); };
    auto none = SkeletonObject::create(app.resources(), nullptr, std::nullopt, print);
    EXPECT_FALSE(none->isLoaded());
    EXPECT_FALSE(none->setAnimation(0, "animation", false));
    ASSERT_EQ(lines.size(), 1u);

    auto loaded = loadSkeleton(cursorDir + "cursor.json", cursorDir + "cursor@2x.atlas");
    ASSERT_TRUE(loaded.data);
    auto skinned = SkeletonObject::create(app.resources(), loaded.data, std::string("nosuchskin"), print);
    EXPECT_TRUE(skinned->isLoaded()); // the default skin still draws
    EXPECT_EQ(lines.size(), 2u);
}

} // namespace
