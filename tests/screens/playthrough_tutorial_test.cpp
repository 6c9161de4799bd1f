// The first start of the game, as a new player sees it through the driver: the tutorial picture
// with its loupe, zoom and final steps, the result, the menu, and a second start on the menu. The
// game saves at every suspend and when leaving to the menu, and quitting loses nothing that a
// suspend would have saved.
#include "game_session.h"

#include <gtest/gtest.h>

namespace {

using Json = nlohmann::json;
using nlohmann::literals::operator""_json_pointer;

bool studyCompletedOnDisk(const std::filesystem::path& dir) {
    const Json game = GameSession::savedFiles(dir)["gameobjects.json"];
    return game.is_object() && game.value("/studyManager/completed"_json_pointer, false);
}

// Plays the tutorial picture from the first frame up to the tap on its final button.
void playTutorialSteps(GameSession& game) {
    ASSERT_TRUE(game.waitScene("GameScene", 8000));
    game.advance(1000);
    Json s = game.state();
    ASSERT_EQ(s["panel"], "gamestudy");
    ASSERT_EQ(s["study"]["completed"], false);
    ASSERT_EQ(s["play"]["questionIndex"], 1);
    const int64_t loupes = s["balances"]["loupe"];

    ASSERT_TRUE(game.tapZone(0));
    game.advance(1500);
    EXPECT_EQ(game.balance("loupe"), loupes - 1) << "the first find opens a loupe hint";

    ASSERT_TRUE(game.tapZone(1));
    game.advance(1500);
    EXPECT_EQ(game.balance("loupe"), loupes - 1) << "the second find waits for a zoom";
    ASSERT_TRUE(game.ok("pinch 375 450 100 220 300"));
    game.advance(800);
    EXPECT_EQ(game.balance("loupe"), loupes - 2) << "the zoom opens the next loupe";
    ASSERT_TRUE(game.ok("pinch 375 450 220 100 300"));
    game.advance(1000);

    const Json zs = game.zones();
    size_t next = 0;
    while (next < zs.size() && zs[next]["found"].get<bool>())
        ++next;
    ASSERT_LT(next, zs.size());
    ASSERT_TRUE(game.tapZone(next));
    game.advance(1500);
    ASSERT_EQ(game.state()["play"]["rights"], 3);
    ASSERT_TRUE(game.tappable("study.fullbtn")) << "the last step's full-screen button";
    EXPECT_FALSE(studyCompletedOnDisk(game.documents()));
    ASSERT_TRUE(game.screenshot("playthrough", "tutorial_final_step.png"));

    ASSERT_TRUE(game.ok("tapon study.fullbtn"));
    game.advance(1500);
    s = game.state();
    ASSERT_TRUE(s["study"]["completed"].get<bool>());
    EXPECT_EQ(s["panel"], "game");
    EXPECT_FALSE(game.tappable("study.fullbtn"));
}

TEST(PlaythroughTutorial, FirstStartPlaysTheTutorialThenTheMenuAndASecondStartOpensTheMenu) {
    const auto dir = GameSession::freshFolder("playthrough");
    {
        GameSession game(dir);
        ASSERT_TRUE(game.started());
        playTutorialSteps(game);
        if (HasFatalFailure()) return;

        // A suspend writes what changed in memory: the study is over.
        ASSERT_TRUE(game.ok("suspend"));
        EXPECT_TRUE(studyCompletedOnDisk(dir)) << "a suspend saves the game";
        ASSERT_TRUE(game.ok("resume"));

        game.findRemaining();
        ASSERT_TRUE(game.waitScene("GameResultScene"));
        game.advance(3500); // the six coins fly in
        EXPECT_TRUE(game.screenshot("playthrough", "tutorial_result.png"));
        const Json onDisk = GameSession::savedFiles(dir)["gameobjects.json"];
        EXPECT_EQ(onDisk.value("/questionManager/quiestionIndex"_json_pointer, 1), 1)
            << "a completed picture stays in memory until a save";

        ASSERT_TRUE(game.tapon("panel.back"));
        ASSERT_TRUE(game.waitScene("menu"));
        const Json s = game.state();
        EXPECT_EQ(s["panel"], "menu");
        EXPECT_EQ(s["indices"]["default"], 2);
        const Json saved = GameSession::savedFiles(dir)["gameobjects.json"];
        EXPECT_EQ(saved.value("/questionManager/quiestionIndex"_json_pointer, 0), 2)
            << "leaving to the menu saves";
        EXPECT_TRUE(saved.value("/studyManager/completed"_json_pointer, false));
        EXPECT_EQ(game.quit(), 0);
    }
    GameSession again(dir);
    ASSERT_TRUE(again.started());
    ASSERT_TRUE(again.waitFor([](const Json& s) { return s["scene"] != "PreloadScene"; }, 8000));
    EXPECT_EQ(again.state()["scene"], "menu") << "the second start opens on the menu";
    ASSERT_TRUE(again.waitScene("menu"));
    EXPECT_EQ(again.state()["indices"]["default"], 2);
    EXPECT_EQ(again.quit(), 0);
}

// Two runs of the same player and the same moves: one suspends, the other quits. Quitting must
// leave the same saved records a suspend writes. The moves change the game record, the balances
// and the preferences, none of which saves itself on the way.
TEST(PlaythroughTutorial, QuitLosesNothingASuspendWouldHaveSaved) {
    auto play = [](const std::filesystem::path& dir, const std::string& ending) {
        GameSession game(dir);
        EXPECT_TRUE(game.started());
        playTutorialSteps(game);
        game.findRemaining(); // picture 1 completed and its coins paid, in memory
        EXPECT_TRUE(game.waitScene("GameResultScene"));
        game.advance(3500);
        EXPECT_TRUE(game.ok(ending));
        if (ending == "suspend") {
            const auto files = GameSession::savedFiles(dir);
            game.finish(); // the end of input ends the app as well; the snapshot came first
            return files;
        }
        game.finish();
        return GameSession::savedFiles(dir);
    };
    const auto suspended = play(GameSession::freshFolder("playthrough", "-suspend"), "suspend");
    const auto quit = play(GameSession::freshFolder("playthrough", "-quit"), "quit");
    ASSERT_FALSE(suspended.at("gameobjects.json").is_null());
    EXPECT_EQ(suspended.at("gameobjects.json").value("/questionManager/quiestionIndex"_json_pointer, 0), 2);
    for (const auto& [name, record] : suspended)
        EXPECT_EQ(quit.at(name), record) << name << " differs between a suspend and a quit";
}

} // namespace
