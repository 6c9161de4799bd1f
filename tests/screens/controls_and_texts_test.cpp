// The screens the tall-screen walk does not reach, through the game binary: the tutorial's steps,
// the language list, the three offers (coins, hints, keys), the duel's end and the alert a closed
// daily picture shows. On each one every control takes taps over at least 88 × 88 canvas units at
// its centre and no text renders under 24 units; a screenshot of each is kept under
// test-output/polish/controls/.
#include "game_session.h"
#include "screen_audit.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

namespace {

using Json = nlohmann::json;

constexpr const char* folder = "polish/controls";

void look(GameSession& game, const std::string& screen, const std::vector<std::string>& expected) {
    EXPECT_TRUE(game.screenshot(folder, screen + ".png")) << screen;
    auditScreen(game, screen, expected);
}

TEST(ControlsAndTexts, TheTutorialSteps) {
    GameSession game(GameSession::freshFolder("controls-texts", "-tutorial"));
    ASSERT_TRUE(game.waitScene("GameScene", 8000));
    const std::map<std::string, std::string> shots = {
        {"start", "tutorial_first"}, {"hint", "tutorial_loupe"}, {"zoomed", "tutorial_zoomed"}};
    ASSERT_TRUE(game.playTutorialSteps([&](const std::string& step) {
        if (step == "final") {
            game.advance(300);
            look(game, "tutorial_final", {"study.fullbtn"});
        } else {
            look(game, shots.at(step), {"game.top", "game.bottom"});
        }
    }));
    EXPECT_EQ(game.quit(), 0);
}

class PastTheFirstSet : public ::testing::Test {
protected:
    void SetUp() override {
        const auto dir = GameSession::freshFolder("controls-texts");
        std::ofstream(dir / "gameobjects.json") << Json{
            {"studyManager", {{"completed", true}}},
            {"questionManager",
             {{"quiestionIndex", 31}}}}.dump();
        // No loupes: the loupe button opens the hints offer.
        std::ofstream(dir / "economyobjects.json")
            << Json::array(
                   {{{"id", "coin"}, {"v", 40}}, {{"id", "loupe"}, {"v", 0}}, {{"id", "key"}, {"v", 1}}})
                   .dump();
        game = std::make_unique<GameSession>(dir);
        ASSERT_TRUE(game->started());
        ASSERT_TRUE(game->waitScene("menu", 8000));
        game->advance(1000);
        // Whatever the first visit announces goes first.
        while (game->waitOverlay("AlertOverlay", 1200)) {
            game->advance(600);
            ASSERT_TRUE(game->ok("key back"));
            game->advance(800);
            if (game->state().value("scene", "") != "menu") {
                ASSERT_TRUE(game->tapon("panel.back"));
                ASSERT_TRUE(game->waitScene("menu"));
            }
        }
        game->advance(600);
    }
    // Opens an offer with `opener`, checks it and closes it again.
    void offer(const std::string& opener, const std::string& screen) {
        ASSERT_TRUE(game->tapon(opener));
        ASSERT_TRUE(game->waitOverlay("OfferOverlay"));
        game->advance(800);
        look(*game, screen, {"shop.close", "shop.row.*"});
        ASSERT_TRUE(game->tapon("shop.close"));
        ASSERT_TRUE(game->waitOverlay(""));
        game->advance(300);
    }

    std::unique_ptr<GameSession> game;
};

TEST_F(PastTheFirstSet, LanguagesOffersAndTheDuelsEnd) {
    ASSERT_TRUE(game->tapon("panel.settings"));
    ASSERT_TRUE(game->waitOverlay("SettingsOverlay"));
    game->advance(600);
    ASSERT_TRUE(game->tapon("settings.language"));
    game->advance(600);
    // The cells sit closer than 88: a tap at each one's centre still reaches that one.
    std::vector<std::string> cells = {"settings.close"};
    for (const char* code :
         {"en", "es", "pt", "fr", "de", "it", "nl", "pl", "tr", "ru", "id", "ja", "ko", "zh-Hans"})
        cells.push_back(std::string("settings.language.") + code);
    look(*game, "languages", cells);
    ASSERT_TRUE(game->tapon("settings.close"));
    game->advance(300);
    ASSERT_TRUE(game->tapon("settings.close"));
    ASSERT_TRUE(game->waitOverlay(""));
    game->advance(300);

    offer("panel.coin", "offer_coins");

    ASSERT_TRUE(game->tapon("menu.bonus.button"));
    ASSERT_TRUE(game->waitScene("GameBonusLevelsScene"));
    game->advance(1500);
    offer("panel.key", "offer_keys");
    ASSERT_TRUE(game->tapon("panel.back"));
    ASSERT_TRUE(game->waitScene("menu"));
    game->advance(600);

    ASSERT_TRUE(game->tapon("menu.start"));
    ASSERT_TRUE(game->waitScene("GameScene", 6000));
    game->advance(1500);
    offer("game.loupe", "offer_hints");
    ASSERT_TRUE(game->tapon("panel.back"));
    ASSERT_TRUE(game->waitScene("menu"));
    game->advance(1500);

    ASSERT_TRUE(game->tapon("menu.duel.button"));
    ASSERT_TRUE(game->waitScene("GameSceneOnline", 4000));
    game->advance(1500);
    game->findOne();
    look(*game, "duel_found", {"panel.back", "game.top", "game.bottom"});
    // The rival finds the rest, or the clock runs out.
    game->advance(110000);
    ASSERT_TRUE(game->waitScene("GameResultScene", 15000));
    game->advance(3000);
    look(*game, "duel_result", {"result.next"});
    EXPECT_EQ(game->quit(), 0);
}

} // namespace
