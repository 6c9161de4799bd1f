// The result scene played through the driver: the coins of a first completion, the replay that
// pays only for a watched video, "menu" that saves, and coins that still land after leaving.
#include "play_scenes_support.h"

#include <gtest/gtest.h>

namespace {

nlohmann::json dayPlayedOnce() {
    return {{"studyManager", {{"completed", true}}},
            {"questionDayManager", {{"objects", {{{"id", "1"}, {"o", true}, {"sum", 1}}}}}}};
}

TEST(ResultScene, FirstDailyPicturePaysSixCoinsAndOffersOnlyTheMenuWhichSaves) {
    PlayedGame game({});
    ASSERT_TRUE(game.toDaily(1));
    const int64_t coins = game.balance("coin");
    game.findAll();
    ASSERT_TRUE(game.waitScene("GameResultScene"));
    game.advance(4000);
    EXPECT_EQ(game.balance("coin"), coins + 6);
    EXPECT_FALSE(game.tappable("result.video"));
    ASSERT_TRUE(game.tappable("result.next"));
    const auto before = game.savedTime();
    game.send("tapon result.next");
    ASSERT_TRUE(game.waitScene("menu"));
    EXPECT_NE(game.savedTime(), before) << "the menu button saves";
}

TEST(ResultScene, ReplayedDailyPicturePaysOnlyForAWatchedVideoThenGoesOnByItself) {
    // On a device the ads come from the mediation stand-in, which can be told to hold the reward.
    PlayedGame game({.game = dayPlayedOnce()}, {"--environment", "device"});
    ASSERT_TRUE(game.toDaily(1));
    const int64_t coins = game.balance("coin");
    game.findAll();
    ASSERT_TRUE(game.waitScene("GameResultScene"));
    game.advance(3000);
    EXPECT_EQ(game.balance("coin"), coins) << "a replay pays nothing by itself";
    ASSERT_TRUE(game.tappable("result.video"));
    EXPECT_TRUE(game.tappable("result.next"));
    ASSERT_TRUE(game.screenshot("result_replay.png"));

    game.send("service ads reward off");
    game.send("tapon result.video");
    game.advance(4000);
    EXPECT_EQ(game.balance("coin"), coins) << "a video without its reward pays nothing";
    EXPECT_EQ(game.state()["scene"], "GameResultScene");
    EXPECT_TRUE(game.tappable("result.video"));

    game.send("service ads reward on");
    game.send("tapon result.video");
    EXPECT_TRUE(game.waitScene("menu", 8000)) << "after the sixth coin the main action runs by itself";
    EXPECT_EQ(game.balance("coin"), coins + 6);
}

TEST(ResultScene, NextWhileTheCoinsFlyLeavesAtOnceAndEveryCoinStillLands) {
    PlayedGame game(
        {.game = {{"studyManager", {{"completed", true}}}, {"questionManager", {{"quiestionIndex", 3}}}}});
    ASSERT_TRUE(game.toPlay());
    const int64_t coins = game.balance("coin");
    game.findAll();
    ASSERT_TRUE(game.waitScene("GameResultScene", 1000));
    int t = 0;
    for (; t < 40 && !game.tappable("result.next"); ++t)
        game.advance(100);
    game.advance(300); // the button has finished appearing
    ASSERT_LT(game.balance("coin"), coins + 6) << "the button shows while coins are still flying";
    ASSERT_TRUE(game.screenshot("result_default.png"));
    game.send("tapon result.next");
    ASSERT_TRUE(game.waitScene("GameScene"));
    EXPECT_EQ(game.state()["play"]["questionIndex"], 4);
    game.advance(3000);
    EXPECT_EQ(game.balance("coin"), coins + 6);
}

} // namespace
