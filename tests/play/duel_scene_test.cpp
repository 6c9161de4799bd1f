// The duel played through the driver: the bot's finds at its schedule, the shared star row, the
// clock, a penalty during which the bot scores on, and leaving without a save.
#include "play_scenes_support.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Each comparison adds 1 or 0, so this counts the zones credited to that finder.
int foundBy(const nlohmann::json& play, const std::string& who) {
    int n = 0;
    for (const auto& z : play["zones"])
        n += z["by"] == who;
    return n;
}

TEST(DuelScene, AnIdlePlayerSeesTheBotFindAt5_10_18_30_45_65AndLose) {
    PlayedGame game({});
    ASSERT_TRUE(game.toPlay("menu.duel.button", "GameSceneOnline"));
    // Some game time may have passed before the scene is reached, so the loop starts from the
    // reported second. timeTotal counts up while timeGame counts down from 120.
    const int start = game.state()["play"]["timeTotal"];
    ASSERT_EQ(game.state()["play"]["timeGame"], 120 - start);
    std::vector<int> finds;
    int found = 0;
    for (int t = start; t < 70 && game.state()["scene"] == "GameSceneOnline"; ++t) {
        game.advance(1000);
        const auto play = game.state()["play"];
        // The play state can be gone once the duel is over, so it is tested before any field is
        // read.
        if (play.is_null()) break;
        const int now = foundBy(play, "bot");
        // Records one time per new find, even if a single step brought several.
        for (; found < now; ++found)
            finds.push_back(play["timeTotal"]);
    }
    // The waits between finds are 5, 5, 8, 12, 15 and 20 s, and these are their running sums.
    EXPECT_EQ(finds, (std::vector<int>{5, 10, 18, 30, 45, 65}));
    ASSERT_TRUE(game.waitScene("GameResultScene"));
    game.advance(3000);
    EXPECT_EQ(game.balance("coin"), 10) << "a lost duel pays nothing";
    EXPECT_SOUNDS(game, "levellose", 1);
    // The bot's finds do not play the player's own sound.
    EXPECT_SOUNDS(game, "tapright", 0);
    const auto next = game.send("find result.next")["objects"][0];
    EXPECT_TRUE(next["visible"].get<bool>()) << "the menu button shows";
    game.send("tapon result.next");
    EXPECT_TRUE(game.waitScene("menu"));
}

TEST(DuelScene, APlayerFindRestartsTheBotsWaitAndBothFillTheSharedRowInOrder) {
    PlayedGame game({});
    ASSERT_TRUE(game.toPlay("menu.duel.button", "GameSceneOnline"));
    // Right after the start: the player finds one before the bot's first find at 5 s.
    game.tapZone(0);
    const int at = game.state()["play"]["timeTotal"];
    // A find by either side moves on to the next wait in the list. The player's find uses up the
    // first 5, the second 5 starts now, and the bot's find then leads to 8.
    EXPECT_EQ(game.state()["play"]["timeEnemy"], 5) << "the next interval, counted from the find";
    // The extra half second puts the check safely past the fifth tick.
    game.advance((5 - 0) * 1000 + 500);
    auto play = game.state()["play"];
    EXPECT_EQ(foundBy(play, "player"), 1);
    EXPECT_EQ(foundBy(play, "bot"), 1) << "the bot found its first 5 ticks after the player's find at " << at;
    EXPECT_EQ(play["rights"], 2);
    EXPECT_EQ(play["timeEnemy"], 8);

    // Three wrong taps in a row: a penalty, during which the bot keeps finding.
    const auto [x, y] = game.emptySpot();
    // No time passes between the taps, so they count as one run of mistakes.
    for (int i = 0; i < 3; ++i)
        game.tap(x, y);
    EXPECT_TRUE(game.state()["play"]["paused"].get<bool>());
    game.advance(3600);
    EXPECT_FALSE(game.state()["play"]["paused"].get<bool>());
    // With the 3.6 s above, more than 8 s have passed since the bot's find, so its wait has run
    // out. Had the penalty stopped the bot, 5 s would not be enough and the count would still be
    // 1.
    game.advance(5000);
    EXPECT_EQ(foundBy(game.state()["play"], "bot"), 2);

    const auto shots = std::filesystem::path(KESTRELLE_TEST_OUTPUT_DIR) / "play";
    std::filesystem::create_directories(shots);
    EXPECT_TRUE(game.send("screenshot " + (shots / "duel_scene.png").string()).value("ok", false));
}

TEST(DuelScene, BackGoesStraightToTheMenuWithoutSavingOrFail) {
    PlayedGame game({});
    ASSERT_TRUE(game.toPlay("menu.duel.button", "GameSceneOnline"));
    const auto saved = std::filesystem::path(game.dir()) / "gameobjects.json";
    // Taken after the duel has opened, so a save made on the way in does not count, only one made
    // by leaving.
    const auto before = std::filesystem::last_write_time(saved);
    ASSERT_TRUE(game.send("tapon panel.back").value("ok", false));
    ASSERT_TRUE(game.waitScene("menu"));
    EXPECT_EQ(game.progressions("Fail"), 0);
    EXPECT_EQ(std::filesystem::last_write_time(saved), before);
}

TEST(DuelScene, SuspendLeavesTheDuelForTheMenu) {
    PlayedGame game({});
    ASSERT_TRUE(game.toPlay("menu.duel.button", "GameSceneOnline"));
    game.send("suspend");
    game.send("resume");
    EXPECT_TRUE(game.waitScene("menu"));
}

} // namespace

namespace {

// Finds `n` zones at once after the start, then waits for the result of the duel.
void playDuel(PlayedGame& game, int n) {
    // The 1.1 s between taps is shorter than the bot's shortest wait, and each find restarts that
    // wait, so the bot cannot score in between. An ASSERT failing here ends only this helper, not
    // the calling test.
    for (int i = 0; i < n; ++i) {
        ASSERT_TRUE(game.tapUnfoundZone());
        game.advance(1100);
    }
    // After three finds the bot needs 12 + 15 + 20 = 47 s for the rest, which fits within the 70 s
    // limit.
    ASSERT_TRUE(game.waitScene("GameResultScene", 70000));
    game.advance(1500);
}

TEST(DuelResult, ThreeAllWithTheBotFindingTheLastIsADefeatByTheFasterOpponent) {
    PlayedGame game({});
    ASSERT_TRUE(game.toPlay("menu.duel.button", "GameSceneOnline"));
    playDuel(game, 3); // the bot's next waits are then 12, 15 and 20 s: it finds the other three
    EXPECT_TRUE(game.tappable("result.defeat") ||
                game.send("find result.defeat")["objects"][0]["visible"] == true);
    // On a defeat the victory object exists but is hidden, whereas after a victory no defeat
    // object is found at all. At three finds each, the last find decides.
    EXPECT_FALSE(game.send("find result.victory")["objects"][0]["visible"].get<bool>());
    EXPECT_TRUE(game.send("find result.faster")["objects"][0]["visible"].get<bool>());
    EXPECT_EQ(game.balance("coin"), 10);
    ASSERT_TRUE(game.screenshot("result_duel_lost.png"));
}

TEST(DuelResult, FourToTwoForThePlayerIsAVictoryThatPaysSixCoins) {
    PlayedGame game({});
    ASSERT_TRUE(game.toPlay("menu.duel.button", "GameSceneOnline"));
    // Four finds leave the waits of 15 and 20 s, so the bot gets the last two zones and still
    // loses.
    playDuel(game, 4);
    EXPECT_TRUE(game.send("find result.victory")["objects"][0]["visible"].get<bool>());
    EXPECT_TRUE(game.send("find result.defeat")["objects"].empty());
    game.advance(3000);
    // The starting balance of 10 plus the prize of 6, read after time for the payout to arrive.
    EXPECT_EQ(game.balance("coin"), 16);
    EXPECT_SOUNDS(game, "levelcomplete", 1);
}

} // namespace
