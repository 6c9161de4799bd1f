// The set completion scene's worm is a frame animation inside the scene's progress group: the
// group must go when the scene lets it go.
#include "Utils/Design/designAnimation.h"
#include "Utils/Design/designScene.h"

#include "engine/resources.h"

#include <gtest/gtest.h>

namespace {

TEST(CompleteWorm, AFrameAnimationDoesNotKeepItsParentAlive) {
    engine::FakeResources resources;
    designScene::setResources(&resources);
    std::weak_ptr<engine::Group> gone;
    {
        auto group = engine::Group::create();
        auto worm = designAnimation::gif(
            {.group = group, .name = "worm-progress-", .count = 5, .width = 125, .height = 125});
        EXPECT_EQ(worm->parent(), group.get());
        gone = group;
    }
    EXPECT_TRUE(gone.expired());
    EXPECT_EQ(resources.liveTextures(), 0);
    designScene::setResources(nullptr);
}

} // namespace
