// Leaving a picture at its last moment, through the driver: the back key while the last star flies
// keeps the completed picture and its coins (on disk too) and reports no "Fail" after "Complete";
// a second back key during the fade to the menu does not end the app; a duel reports its completion
// once however often the player taps while its last star flies, and its result title stands where
// the duel panel stood.
#include "play_scenes_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

nlohmann::json readSaved(const PlayedGame& game, const std::string& name) {
    std::ifstream in(std::filesystem::path(game.dir()) / name);
    return nlohmann::json::parse(in, nullptr, false);
}

int64_t savedBalance(const PlayedGame& game, const std::string& id) {
    for (const auto& e : readSaved(game, "economyobjects.json"))
        if (e.value("id", "") == id) return e.value("v", int64_t{-1});
    return -1;
}

const PlayedGame::Saved kAtPictureFour = {
    .game = {{"studyManager", {{"completed", true}}}, {"questionManager", {{"quiestionIndex", 4}}}},
    .economy = nlohmann::json::array(
        {{{"id", "coin"}, {"v", 10}}, {{"id", "loupe"}, {"v", 3}}, {{"id", "key"}, {"v", 2}}})};

// Finds all six zones, leaving the last star in the air.
void findAllButLetTheLastStarFly(PlayedGame& game) {
    for (size_t i = 0; i < 6; ++i) {
        game.tapZone(i);
        game.advance(i < 5 ? 1500 : 200);
    }
}

TEST(ScenarioLeaving, BackWhileTheLastStarFliesKeepsThePictureAndItsCoins) {
    PlayedGame game(kAtPictureFour);
    ASSERT_TRUE(game.toPlay());
    findAllButLetTheLastStarFly(game);
    ASSERT_EQ(game.state()["play"]["completed"], true);
    ASSERT_EQ(game.state()["scene"], "GameScene") << "the star has not landed yet";

    ASSERT_TRUE(game.send("key back").value("ok", false));
    ASSERT_TRUE(game.waitScene("menu"));
    game.advance(3000);
    EXPECT_EQ(game.state()["indices"]["default"], 5) << "the picture counts as completed";
    EXPECT_EQ(game.balance("coin"), 16) << "and is paid for";
    EXPECT_EQ(game.progressions("Complete"), 1);
    EXPECT_EQ(game.progressions("Fail"), 0) << "no Fail after its Complete";
    // Saved as the player left: a kill now loses nothing.
    EXPECT_EQ(readSaved(game, "gameobjects.json")["questionManager"]["quiestionIndex"], 5);
    EXPECT_EQ(savedBalance(game, "coin"), 16);
}

TEST(ScenarioLeaving, ASecondBackKeyDuringTheFadeToTheMenuDoesNotEndTheApp) {
    PlayedGame game(kAtPictureFour);
    ASSERT_TRUE(game.toPlay());
    ASSERT_TRUE(game.send("key back").value("ok", false));
    ASSERT_EQ(game.state()["transition"], true) << "the fade to the menu runs";
    ASSERT_TRUE(game.send("key back").value("ok", false));
    game.advance(100);
    ASSERT_TRUE(game.send("key back").value("ok", false));
    ASSERT_TRUE(game.waitScene("menu")) << "the app is still there, on the menu";
    game.advance(1000);
    EXPECT_EQ(game.state()["scene"], "menu");
    EXPECT_EQ(game.progressions("Fail"), 1);
}

// Zones found by the bot.
int botFinds(const nlohmann::json& play) {
    int n = 0;
    for (const auto& z : play["zones"])
        n += z["by"] == "bot";
    return n;
}

// Also: the defeat title takes the duel panel's place, 53 points below the panel's centre.
TEST(ScenarioLeaving, ADuelReportsItsCompletionOnceWhateverIsTappedWhileItsLastStarFlies) {
    PlayedGame game({});
    ASSERT_TRUE(game.toPlay("menu.duel.button", "GameSceneOnline"));
    // The panel (220 high) stands 8 points above the top picture.
    const auto top = game.send("find game.top")["objects"][0];
    const double panelCentre = top["y"].get<double>() - top["height"].get<double>() / 2 - 8 - 220.0 / 2;
    // The player stays idle; the bot finds all six, the last at 65 s.
    for (int t = 0; t < 300 && botFinds(game.state()["play"]) < 6; ++t)
        game.advance(250);
    ASSERT_EQ(botFinds(game.state()["play"]), 6);
    ASSERT_EQ(game.state()["scene"], "GameSceneOnline") << "the bot's last star still flies";
    const int64_t coins = game.balance("coin");
    for (int i = 0; i < 4; ++i) {
        game.tapEmpty();
        game.tapUnfoundZone();
    }
    ASSERT_TRUE(game.waitScene("GameResultScene"));
    EXPECT_EQ(game.progressions("Complete"), 1);
    EXPECT_EQ(game.balance("coin"), coins);
    const auto defeat = game.send("find result.defeat")["objects"][0];
    EXPECT_TRUE(defeat["visible"].get<bool>());
    EXPECT_NEAR(defeat["y"].get<double>(), panelCentre + 53, 1.5);
    ASSERT_TRUE(game.screenshot("duel_result_defeat.png"));
}

// The duel won while the player's last star flies, left with the back key: paid and kept.
TEST(ScenarioLeaving, BackWhileTheLastStarOfAWonDuelFliesKeepsItsCoins) {
    PlayedGame game({});
    ASSERT_TRUE(game.toPlay("menu.duel.button", "GameSceneOnline"));
    const int64_t coins = game.balance("coin");
    for (int i = 0; i < 6; ++i) {
        ASSERT_TRUE(game.tapUnfoundZone());
        game.advance(i < 5 ? 1500 : 200);
    }
    ASSERT_EQ(game.state()["play"]["completed"], true);
    ASSERT_TRUE(game.send("key back").value("ok", false));
    ASSERT_TRUE(game.waitScene("menu"));
    EXPECT_EQ(game.balance("coin"), coins + 6);
    EXPECT_EQ(savedBalance(game, "coin"), coins + 6);
    EXPECT_EQ(game.progressions("Complete"), 1);
}

} // namespace

namespace {

// Back from the result at once (before its stars pay) or while its coins fly: all six coins are
// the player's and on disk once they have landed.
TEST(ScenarioLeaving, BackFromTheResultKeepsItsSixCoinsOnDisk) {
    for (const int afterMs : {0, 1000}) {
        SCOPED_TRACE(afterMs);
        PlayedGame game(kAtPictureFour);
        ASSERT_TRUE(game.toPlay());
        game.findAll();
        ASSERT_TRUE(game.waitScene("GameResultScene", 1000));
        game.advance(afterMs);
        ASSERT_LT(game.balance("coin"), 16) << "the coins are not all paid yet";
        ASSERT_TRUE(game.send("key back").value("ok", false));
        ASSERT_TRUE(game.waitScene("menu"));
        game.advance(3000);
        EXPECT_EQ(game.balance("coin"), 16);
        EXPECT_EQ(savedBalance(game, "coin"), 16);
        EXPECT_EQ(readSaved(game, "gameobjects.json")["questionManager"]["quiestionIndex"], 5);
    }
}

} // namespace
