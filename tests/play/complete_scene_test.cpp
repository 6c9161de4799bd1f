// The set completion scene played through the driver: the loupe paid at once, buttons that work
// once they have appeared, the interstitial before the next picture, no save on that path.
#include "play_scenes_support.h"

#include <gtest/gtest.h>

namespace {

// Plays main picture 6 to its result and opens the set completion scene.
bool toComplete(PlayedGame& game) {
    if (!game.toPlay()) return false;
    game.findAll();
    if (!game.waitScene("GameResultScene", 1000)) return false;
    for (int t = 0; t < 40 && !game.tappable("result.next"); ++t)
        game.advance(100);
    game.advance(300); // taps count once the button has finished appearing
    game.send("tapon result.next");
    return game.waitScene("GameCompleteScene");
}

PlayedGame::Saved sixthPicture() {
    return {.game = {{"studyManager", {{"completed", true}}}, {"questionManager", {{"quiestionIndex", 6}}}}};
}

TEST(CompleteScene, SixthPictureLeadsHereTheLoupeIsPaidAtOnceAndNextGoesOnAfterTheInterstitial) {
    PlayedGame game(sixthPicture());
    const int64_t loupes = 6; // the default balance
    ASSERT_TRUE(toComplete(game));
    EXPECT_EQ(game.balance("loupe"), loupes + 1) << "paid as the scene is built";
    EXPECT_EQ(game.state()["indices"]["default"], 7);

    game.send("tapon complete.next"); // not yet appeared: nothing happens
    game.advance(300);
    EXPECT_EQ(game.state()["scene"], "GameCompleteScene");
    game.advance(2500);
    ASSERT_TRUE(game.tappable("complete.next"));
    ASSERT_TRUE(game.tappable("complete.shop"));
    ASSERT_TRUE(game.screenshot("complete_scene.png"));
    // The sunbeam pulses at its full radius of 150 around the loupe (0.9 to 1 of 300 across).
    const auto sunbeam = game.send("find complete.sunbeam")["objects"][0];
    EXPECT_GE(sunbeam["width"].get<double>(), 0.9 * 300 - 1);
    EXPECT_LE(sunbeam["width"].get<double>(), 300 + 1);

    const auto before = game.savedTime();
    game.send("tapon complete.next");
    ASSERT_TRUE(game.waitScene("GameScene", 8000));
    EXPECT_EQ(game.state()["play"]["questionIndex"], 7);
    EXPECT_EQ(game.savedTime(), before) << "the next picture is not a save point";
    EXPECT_EQ(game.balance("loupe"), loupes + 1);
}

TEST(CompleteScene, ShopOpensTheOfferAndNextStillWorksAfterItCloses) {
    PlayedGame game(sixthPicture());
    ASSERT_TRUE(toComplete(game));
    game.advance(2800);
    game.send("tapon complete.shop");
    game.advance(800);
    EXPECT_EQ(game.state()["overlay"], "OfferOverlay");
    game.send("key back");
    game.advance(800);
    ASSERT_TRUE(game.state()["overlay"].is_null());
    EXPECT_TRUE(game.tappable("panel.back"));
    game.send("tapon complete.next");
    EXPECT_TRUE(game.waitScene("GameScene", 8000));
}

TEST(CompleteScene, AfterTheSixthBonusPictureOfAGroupItsButtonSavesAndLeadsToTheMenu) {
    PlayedGame game(
        {.game = {{"studyManager", {{"completed", true}}},
                  {"questionManager", {{"quiestionIndex", 31}}},
                  {"questionBonusManager", {{"groups", {{{"id", "1"}, {"o", true}, {"qi", 6}}}}}}}});
    ASSERT_TRUE(game.toPlay("menu.bonus.button", "GameBonusLevelsScene"));
    game.advance(800);
    ASSERT_TRUE(game.send("tapon bonus.tile.1").value("ok", false));
    ASSERT_TRUE(game.waitScene("GameScene"));
    EXPECT_EQ(game.state()["play"]["gameType"], "bonus");
    game.findAll();
    ASSERT_TRUE(game.waitScene("GameResultScene", 1000));
    for (int t = 0; t < 40 && !game.tappable("result.next"); ++t)
        game.advance(100);
    game.advance(300);
    const int64_t loupes = game.balance("loupe");
    game.send("tapon result.next");
    ASSERT_TRUE(game.waitScene("GameCompleteScene"));
    EXPECT_EQ(game.balance("loupe"), loupes + 1);
    game.advance(2800);
    const auto before = game.savedTime();
    game.send("tapon complete.next");
    ASSERT_TRUE(game.waitScene("menu", 8000));
    EXPECT_NE(game.savedTime(), before) << "leaving a bonus group saves";
}

} // namespace
