// The play scene played through the driver: finding all six differences, the penalty after every
// third wrong tap, the loupe prompt, the idle prompt, leaving with a save.
#include "play_scenes_support.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Plays the scene from outside: a game starts on prepared records, is brought to the play scene,
// then moves on by taps, commands and milliseconds of game time. Results are read from state(), a
// snapshot that has to be asked for again after a step. The penalty countdown swallows taps and a
// flying star pauses the game too, so a test lets them end before taps that must count. Sound
// counts run from the start of a game and grow through a test.
nlohmann::json economy(int coin, int loupe) {
    return nlohmann::json::array(
        {{{"id", "coin"}, {"v", coin}}, {{"id", "loupe"}, {"v", loupe}}, {{"id", "key"}, {"v", 2}}});
}

TEST(GameScenePlay, AllSixFoundOpenTheResultWhichPaysSixCoinsOneByOne) {
    // The records put the game on picture 2 with the tutorial done, which is why the index is
    // expected to be 3 after the win.
    PlayedGame game(
        {.game = {{"studyManager", {{"completed", true}}}, {"questionManager", {{"quiestionIndex", 2}}}},
         .economy = economy(10, 3)});
    ASSERT_TRUE(game.started());
    ASSERT_TRUE(game.toPlay());
    for (size_t i = 0; i < 6; ++i) {
        game.tapZone(i);
        EXPECT_TRUE(game.state()["play"]["paused"].get<bool>()) << "a flying star pauses the game";
        // The last find is not waited for: completed has to be true while the sixth star still
        // flies, and once the result scene opens there is no play state left to read.
        if (i == 5) break;
        game.advance(1500);
        ASSERT_EQ(game.state()["play"]["rights"], static_cast<int>(i) + 1);
        EXPECT_FALSE(game.state()["play"]["paused"].get<bool>());
    }
    EXPECT_EQ(game.state()["play"]["completed"], true);
    ASSERT_TRUE(game.waitScene("GameResultScene"));
    EXPECT_SOUNDS(game, "tapright", 6);
    EXPECT_EQ(game.progressions("Complete"), 1);
    EXPECT_TRUE(game.state()["play"].is_null()) << "no picture in play outside a play scene";
    EXPECT_EQ(game.state()["indices"]["default"], 3) << "the picture is marked completed at once";

    // The coins land one by one: none before the first arrives, all six in the end.
    int64_t seen = game.balance("coin");
    EXPECT_EQ(seen, 10);
    std::vector<int64_t> steps;
    // Steps of 100 ms are short enough to see the coins land separately, and the cap of 60 steps,
    // 6 seconds in all, ends the loop if some do not arrive.
    for (int t = 0; t < 60 && seen < 16; ++t) {
        game.advance(100);
        const int64_t now = game.balance("coin");
        if (now != seen) steps.push_back(now - seen);
        seen = now;
    }
    EXPECT_EQ(seen, 16);
    // The parentheses make six entries of 1; braces would make the two entries 6 and 1. A single
    // payment of 6 would fail here, though the balance would still reach 16.
    EXPECT_EQ(steps, std::vector<int64_t>(6, 1));
    EXPECT_SOUNDS(game, "coinresult", 6);
    EXPECT_SOUNDS(game, "levelcomplete", 1);

    // "next" leads to the next picture without a new game.
    ASSERT_TRUE(game.waitScene("GameResultScene"));
    game.advance(1500);
    ASSERT_TRUE(game.send("tapon result.next").value("ok", false));
    ASSERT_TRUE(game.waitScene("GameScene"));
    EXPECT_EQ(game.state()["play"]["questionIndex"], 3);
    EXPECT_EQ(game.state()["play"]["rights"], 0);
}

TEST(GameScenePlay, EveryThirdWrongTapInARowRunsThePenaltyAndTheOthersAfterItPromptTheLoupe) {
    PlayedGame game({.economy = economy(10, 3)});
    ASSERT_TRUE(game.toPlay());
    game.tapEmpty();
    game.tapEmpty();
    EXPECT_FALSE(game.state()["play"]["paused"].get<bool>());
    game.tapEmpty();
    auto s = game.state();
    EXPECT_EQ(s["play"]["errors"], 3);
    EXPECT_TRUE(s["play"]["paused"].get<bool>()) << "the penalty countdown pauses the game";
    game.tapEmpty(); // swallowed by the countdown
    EXPECT_EQ(game.state()["play"]["errors"], 3);
    game.advance(3600);
    EXPECT_FALSE(game.state()["play"]["paused"].get<bool>());
    EXPECT_SOUNDS(game, "countdown_1", 3);
    EXPECT_SOUNDS(game, "countdown_f", 1);

    EXPECT_FALSE(game.state()["play"]["loupePrompt"].get<bool>());
    game.tapEmpty(); // the fourth: the loupe prompt, with its looping sound
    game.advance(400);
    EXPECT_TRUE(game.state()["play"]["loupePrompt"].get<bool>());
    EXPECT_SOUNDS(game, "hintshow", 1);
    game.tapEmpty(); // the fifth: hidden at the tap and shown again
    game.advance(400);
    EXPECT_TRUE(game.state()["play"]["loupePrompt"].get<bool>());
    // The count reaches 2 because the fifth tap hid the prompt and so stopped its sound; a show
    // while the sound still plays would start no second one.
    EXPECT_SOUNDS(game, "hintshow", 2);
    game.tapEmpty(); // the sixth: a second penalty
    EXPECT_TRUE(game.state()["play"]["paused"].get<bool>());
    // The second countdown has to end first, or the right tap below would be swallowed.
    game.advance(3600);

    // A right tap starts the count again.
    game.tapZone(0);
    game.advance(1500);
    game.tapEmpty();
    game.tapEmpty();
    game.tapEmpty();
    s = game.state();
    // This number proves the restart, the pause alone does not: without a restart the count would
    // be 6 + 3 = 9, which is a penalty too.
    EXPECT_EQ(s["play"]["errors"], 3);
    EXPECT_TRUE(s["play"]["paused"].get<bool>());
    EXPECT_EQ(s["balances"]["loupe"], 3) << "the prompt spends nothing";
}

TEST(GameScenePlay, TimeTotalCountsThroughThePenaltyAndTheIdleClockDoesNot) {
    PlayedGame game({.economy = economy(10, 3)});
    ASSERT_TRUE(game.toPlay());
    game.advance(2000);
    game.tapEmpty();
    game.tapEmpty();
    game.tapEmpty();
    const auto before = game.state()["play"];
    // Three seconds stay inside the countdown, so the whole stretch is paused: the idle count must
    // not move while the total gains exactly 3.
    game.advance(3000);
    const auto during = game.state()["play"];
    EXPECT_EQ(during["timeAnswer"], before["timeAnswer"]);
    EXPECT_EQ(during["timeTotal"].get<int>(), before["timeTotal"].get<int>() + 3);
}

TEST(GameScenePlay, SixtyOneIdleSecondsShowThePromptOnceWithLoupesAndTheHintsOfferWithout) {
    {
        PlayedGame game({.economy = economy(10, 2)});
        ASSERT_TRUE(game.toPlay());
        game.advance(60500);
        EXPECT_FALSE(game.state()["play"]["loupePrompt"].get<bool>());
        game.advance(1000);
        EXPECT_TRUE(game.state()["play"]["loupePrompt"].get<bool>());
        EXPECT_SOUNDS(game, "hintshow", 1);
        // Longer than another 61 idle seconds, so a prompt that repeated would raise the sound
        // count to 2.
        game.advance(70000);
        EXPECT_SOUNDS(game, "hintshow", 1);
        EXPECT_TRUE(game.state()["overlay"].is_null());
    }
    {
        PlayedGame game({.economy = economy(10, 0)});
        ASSERT_TRUE(game.toPlay());
        game.advance(61500);
        const auto s = game.state();
        EXPECT_EQ(s["overlay"], "OfferOverlay");
        EXPECT_TRUE(s["play"]["paused"].get<bool>());
        const int total = s["play"]["timeTotal"];
        game.advance(5000);
        EXPECT_EQ(game.state()["play"]["timeTotal"], total) << "play time stops while the offer is open";
    }
}

TEST(GameScenePlay, LoupeTapShowsOneHintAndCostsOneLoupeOnlyWhenItShows) {
    PlayedGame game({.economy = economy(10, 2)});
    ASSERT_TRUE(game.toPlay());
    ASSERT_TRUE(game.send("tapon game.loupe").value("ok", false));
    game.advance(500);
    EXPECT_EQ(game.balance("loupe"), 1);
    game.send("tapon game.loupe"); // a hint is showing: nothing happens
    game.advance(500);
    EXPECT_EQ(game.balance("loupe"), 1);
    EXPECT_TRUE(game.state()["overlay"].is_null());

    // A look at the scene: a found zone, a wrong mark shaking, the hint and the counter.
    game.tapZone(2);
    game.advance(1500);
    game.tapEmpty();
    // A longer wait would lose the wrong mark, which is removed when its shake ends.
    game.advance(150);
    ASSERT_TRUE(game.screenshot("game_scene.png"));
}

TEST(GameScenePlay, BackSavesAndReportsFailBeforeTheMenu) {
    PlayedGame game(
        {.game = {{"studyManager", {{"completed", true}}}, {"questionManager", {{"quiestionIndex", 4}}}}});
    ASSERT_TRUE(game.toPlay());
    game.tapZone(0);
    game.advance(1500);
    const auto saved = std::filesystem::path(game.dir()) / "gameobjects.json";
    // Read after the find has settled, so that a save made by the find itself cannot pass for the
    // one made on leaving.
    const auto before = std::filesystem::last_write_time(saved);
    ASSERT_TRUE(game.send("tapon panel.back").value("ok", false));
    ASSERT_TRUE(game.waitScene("menu"));
    EXPECT_EQ(game.progressions("Fail"), 1);
    EXPECT_EQ(game.progressions("Start"), 1);
    EXPECT_NE(std::filesystem::last_write_time(saved), before) << "leaving saved the game";
    std::string level;
    game.progressions("Fail", &level);
    EXPECT_EQ(level, "Q4") << "the same index as the picture's Start";
}

} // namespace
