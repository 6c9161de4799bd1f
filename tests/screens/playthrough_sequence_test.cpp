// The main sequence from a first start to the end of the first set, through the driver: the
// tutorial picture and five more found by tapping where the zones show, six coins each, the set
// completion scene with its loupe, and on through the interstitial to picture 7.
#include "game_session.h"

#include <gtest/gtest.h>

namespace {

using Json = nlohmann::json;
using nlohmann::literals::operator""_json_pointer;

TEST(PlaythroughSequence, SixPicturesLeadToTheSetCompletionAndOnToPictureSeven) {
    const auto dir = GameSession::freshFolder("playthrough");
    GameSession game(dir);
    ASSERT_TRUE(game.started());
    ASSERT_TRUE(game.waitScene("GameScene", 8000));

    // The tutorial's steps on picture 1: a loupe after the first find, a zoom after the second,
    // the final button after the third.
    ASSERT_TRUE(game.playTutorialSteps());
    ASSERT_TRUE(game.tapon("study.fullbtn"));
    game.advance(1500);
    ASSERT_TRUE(game.state()["study"]["completed"].get<bool>());
    game.findRemaining();

    int64_t coins = -1, loupes = -1;
    for (int picture = 1; picture <= 6; ++picture) {
        SCOPED_TRACE("picture " + std::to_string(picture));
        if (picture > 1) {
            ASSERT_TRUE(game.waitScene("GameScene"));
            const Json play = game.state()["play"];
            ASSERT_EQ(play["gameType"], "default");
            ASSERT_EQ(play["questionIndex"], picture);
            ASSERT_EQ(play["zones"].size(), 6u);
            game.findRemaining();
        }
        ASSERT_TRUE(game.waitScene("GameResultScene"));
        if (coins < 0) coins = game.balance("coin");
        game.advance(3000); // six stars fly into the coin counter
        EXPECT_EQ(game.balance("coin"), coins + 6);
        coins += 6;
        EXPECT_EQ(game.state()["indices"]["default"], picture + 1);
        loupes = game.balance("loupe");
        ASSERT_TRUE(game.tapon("result.next"));
    }

    ASSERT_TRUE(game.waitScene("GameCompleteScene"));
    EXPECT_EQ(game.balance("loupe"), loupes + 1) << "the set's loupe is paid as the scene opens";
    ++loupes;
    game.advance(4000); // thumbnails, the bar and the loupe
    EXPECT_TRUE(game.screenshot("playthrough", "set_complete.png"));
    EXPECT_EQ(game.state()["panel"], "game");

    ASSERT_TRUE(game.tapon("complete.next"));
    ASSERT_TRUE(game.waitScene("GameScene", 10000)) << "the interstitial leads on to the next picture";
    EXPECT_EQ(game.state()["play"]["questionIndex"], 7);
    EXPECT_EQ(game.balance("loupe"), loupes);

    // The next path saves nothing by itself; a suspend writes six pictures and the set's loupe.
    ASSERT_TRUE(game.ok("suspend"));
    const auto files = GameSession::savedFiles(dir);
    EXPECT_EQ(files.at("gameobjects.json").value("/questionManager/quiestionIndex"_json_pointer, 0), 7);
    EXPECT_NE(
        files.at("economyobjects.json").dump().find(R"({"id":"loupe","v":)" + std::to_string(loupes) + "}"),
        std::string::npos)
        << files.at("economyobjects.json").dump();
    EXPECT_EQ(game.quit(), 0);
}

} // namespace
