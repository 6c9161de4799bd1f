// Duels played to their result through the driver: won by a quick player (six coins), and lost in
// a 3 to 3 tie to a bot that found last (no coins). Screenshots under test-output/play/.
#include "play_scenes_support.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

// Zones found by the player and by the bot.
std::pair<int, int> score(const nlohmann::json& play) {
    std::pair<int, int> out;
    for (const auto& z : play["zones"]) {
        out.first += z["by"] == "player";
        out.second += z["by"] == "bot";
    }
    return out;
}

// Taps unfound zones as soon as each star has landed, long before the bot's next find is due.
void findQuickly(PlayedGame& game, int count) {
    for (int i = 0; i < count; ++i) {
        ASSERT_TRUE(game.tapUnfoundZone());
        game.advance(1500);
    }
}

TEST(ScenarioDuel, APlayerFasterThanTheBotWinsSixToNoneAndIsPaidSixCoins) {
    PlayedGame game({});
    ASSERT_TRUE(game.toPlay("menu.duel.button", "GameSceneOnline"));
    const int64_t coins = game.balance("coin");
    findQuickly(game, 5);
    EXPECT_EQ(score(game.state()["play"]), std::make_pair(5, 0));
    ASSERT_TRUE(game.screenshot("scenario_duel.png"));
    findQuickly(game, 1);
    ASSERT_TRUE(game.waitScene("GameResultScene"));
    game.advance(4000);
    EXPECT_EQ(game.balance("coin"), coins + 6);
    EXPECT_SOUNDS(game, "levelcomplete", 1);
    EXPECT_SOUNDS(game, "levellose", 0);
    EXPECT_SOUNDS(game, "coinresult", 6);
    ASSERT_TRUE(game.tappable("result.next"));
    EXPECT_FALSE(game.tappable("result.video"));
    ASSERT_TRUE(game.screenshot("scenario_duel_won.png"));
    game.send("tapon result.next");
    EXPECT_TRUE(game.waitScene("menu"));
}

TEST(ScenarioDuel, ATieGoesToTheBotWhenItFoundLastAndPaysNothing) {
    PlayedGame game({});
    ASSERT_TRUE(game.toPlay("menu.duel.button", "GameSceneOnline"));
    const int64_t coins = game.balance("coin");
    findQuickly(game, 3);
    nlohmann::json last;
    for (int t = 0; t < 70; ++t) {
        const auto s = game.state();
        if (s["scene"] != "GameSceneOnline" || s["play"].is_null()) break;
        last = s["play"];
        game.advance(1000);
    }
    EXPECT_EQ(score(last), std::make_pair(3, 3));
    ASSERT_TRUE(game.waitScene("GameResultScene"));
    game.advance(3000);
    EXPECT_EQ(game.balance("coin"), coins);
    EXPECT_SOUNDS(game, "levellose", 1);
    ASSERT_TRUE(game.tappable("result.next"));
    ASSERT_TRUE(game.screenshot("scenario_duel_tie_lost.png"));
}

} // namespace
