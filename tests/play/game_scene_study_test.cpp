// The tutorial on the first main picture, through the driver: a loupe at once, a loupe after the
// first find, the zoom hint that waits for a zoom, and the final button that starts the clock.
#include "play_scenes_support.h"

#include <gtest/gtest.h>

namespace {

TEST(GameSceneStudy, FirstStartPlaysTheTutorialStepsOnPictureOne) {
    // A first start: no saved records at all.
    PlayedGame game({.game = nlohmann::json::object()});
    ASSERT_TRUE(game.waitScene("GameScene", 8000));
    game.advance(1000);
    auto s = game.state();
    EXPECT_EQ(s["panel"], "gamestudy");
    EXPECT_EQ(s["play"]["questionIndex"], 1);
    EXPECT_EQ(s["play"]["timeTotal"], 0) << "the clock waits for the end of the tutorial";
    const int64_t loupes = s["balances"]["loupe"];
    EXPECT_EQ(loupes, 5) << "the first difference is shown with a loupe, paid like any loupe";

    game.tapZone(0);
    game.advance(1500);
    EXPECT_EQ(game.balance("loupe"), loupes - 1) << "step 1: another loupe";

    game.tapZone(1);
    game.advance(1500);
    EXPECT_EQ(game.balance("loupe"), loupes - 1) << "step 2 waits for a zoom";
    game.send("pinch 375 450 100 220 300");
    game.advance(500);
    EXPECT_EQ(game.balance("loupe"), loupes - 2) << "the zoom ends the hint animation and opens a loupe";
    game.send("pinch 375 450 220 100 300"); // back to the whole picture
    game.advance(1000);
    EXPECT_EQ(game.balance("loupe"), loupes - 2) << "later zooms open nothing";

    ASSERT_TRUE(game.tapUnfoundZone());
    game.advance(1500);
    ASSERT_EQ(game.state()["play"]["rights"], 3);
    ASSERT_TRUE(game.tappable("study.fullbtn")) << "step 3: the final button";
    EXPECT_FALSE(game.state()["study"]["completed"].get<bool>());
    game.advance(3000);
    EXPECT_EQ(game.state()["play"]["timeTotal"], 0);
    ASSERT_TRUE(game.screenshot("game_scene_study.png"));

    const int rights = game.state()["play"]["rights"];
    game.send("tapon study.fullbtn");
    EXPECT_EQ(game.state()["play"]["rights"], rights) << "the tap on the button answers no zone under it";
    game.advance(2100);
    s = game.state();
    EXPECT_TRUE(s["study"]["completed"].get<bool>());
    EXPECT_FALSE(game.tappable("study.fullbtn"));
    EXPECT_EQ(s["panel"], "game") << "back and coins return once the tutorial is over";
    EXPECT_EQ(s["play"]["timeTotal"], 2) << "the clock starts from 0 at the tap";
    ASSERT_TRUE(game.tapUnfoundZone());
    game.advance(1500);
    EXPECT_EQ(game.state()["play"]["rights"], 4) << "the pictures take taps again";
}

} // namespace
