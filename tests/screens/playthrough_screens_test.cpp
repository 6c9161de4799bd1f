// Every screen of the game reached from the menu through the driver, as a player finds them, and
// each one leading back: the daily pictures and a day, the bonus groups with and without keys,
// the shop's four kinds of row, the settings' sound switch, an alert and the duel.
#include "game_session.h"

#include <gtest/gtest.h>

namespace {

using Json = nlohmann::json;
using nlohmann::literals::operator""_json_pointer;

// A player past the tutorial at picture `index` of the main sequence, with these balances.
struct Player {
    int index = 2;
    int coin = 500, loupe = 5, key = 0;
};

class PlaythroughScreens : public ::testing::Test {
protected:
    std::unique_ptr<GameSession> start(const Player& p) {
        dir = GameSession::freshFolder("playthrough-screens");
        std::ofstream(dir / "gameobjects.json") << Json{
            {"studyManager", {{"completed", true}}},
            {"questionManager",
             {{"quiestionIndex", p.index}}}}.dump();
        std::ofstream(dir / "economyobjects.json") << Json::array({{{"id", "coin"}, {"v", p.coin}},
                                                                   {{"id", "loupe"}, {"v", p.loupe}},
                                                                   {{"id", "key"}, {"v", p.key}}})
                                                          .dump();
        // A device build, so purchases and videos go through the steerable store and ads.
        auto game =
            std::make_unique<GameSession>(dir, GameSession::Options{.extra = {"--environment", "device"}});
        EXPECT_TRUE(game->started());
        EXPECT_TRUE(game->waitScene("menu", 8000));
        return game;
    }
    // Leaves the current scene by the top panel's back button and lands on the menu.
    static void backToMenu(GameSession& game) {
        ASSERT_TRUE(game.tapon("panel.back"));
        ASSERT_TRUE(game.waitScene("menu"));
    }
    Json saved(const std::string& file) { return GameSession::savedFiles(dir)[file]; }

    std::filesystem::path dir;
};

TEST_F(PlaythroughScreens, DailyPicturesOpenADayExplainALockedOneAndLeadBack) {
    auto game = start({});
    // The daily present opens day 1 at the first tick, with the menu in front.
    ASSERT_TRUE(game->waitOverlay("AlertOverlay"));
    EXPECT_EQ(game->state()["scene"], "menu");
    ASSERT_TRUE(game->tapon("alert.ok"));
    ASSERT_TRUE(game->waitScene("GameEverydaysScene"));
    EXPECT_EQ(game->state()["panel"], "everydaysscene");

    // A locked day explains itself and leaves the list as it was.
    ASSERT_TRUE(game->tapon("days.tile.2"));
    ASSERT_TRUE(game->waitOverlay("AlertOverlay"));
    game->advance(600); // the overlay has grown in
    EXPECT_TRUE(game->screenshot("playthrough", "days_locked_alert.png"));
    ASSERT_TRUE(game->tapon("alert.ok"));
    ASSERT_TRUE(game->waitOverlay(""));
    EXPECT_EQ(game->state()["scene"], "GameEverydaysScene");

    ASSERT_TRUE(game->tapon("days.tile.1"));
    ASSERT_TRUE(game->waitScene("GameScene"));
    EXPECT_EQ(game->state()["play"]["gameType"], "days");
    EXPECT_EQ(game->state()["play"]["questionIndex"], 1);
    backToMenu(*game);

    ASSERT_TRUE(game->tapon("menu.daily.button"));
    ASSERT_TRUE(game->waitScene("GameEverydaysScene"));
    backToMenu(*game);

    // Two days away: the next day is announced on return, and its tile plays day 2.
    ASSERT_TRUE(game->ok("suspend"));
    ASSERT_TRUE(game->ok("clock +172800"));
    ASSERT_TRUE(game->ok("resume"));
    ASSERT_TRUE(game->waitOverlay("AlertOverlay"));
    ASSERT_TRUE(game->tapon("alert.ok"));
    ASSERT_TRUE(game->waitScene("GameEverydaysScene"));
    ASSERT_TRUE(game->tapon("days.tile.2"));
    ASSERT_TRUE(game->waitScene("GameScene"));
    EXPECT_EQ(game->state()["play"]["questionIndex"], 2);
    EXPECT_EQ(game->quit(), 0);
}

TEST_F(PlaythroughScreens, BonusGroupsOpenFreeThenForKeysOrLeadToTheKeyShop) {
    auto game = start({.index = 31, .coin = 500, .key = 0});
    // Picture 31 reached: the bonus alert leads to the groups, and group 1 opens free of charge.
    ASSERT_TRUE(game->waitOverlay("AlertOverlay"));
    ASSERT_TRUE(game->tapon("alert.ok"));
    ASSERT_TRUE(game->waitScene("GameBonusLevelsScene"));
    EXPECT_EQ(game->state()["panel"], "bonusscene");
    game->advance(2500); // the key flight
    EXPECT_EQ(game->balance("key"), 0);

    // Short of keys: the key shop, and back to the list.
    ASSERT_TRUE(game->tapon("bonus.tile.2"));
    ASSERT_TRUE(game->waitOverlay("OfferOverlay"));
    game->advance(600); // the overlay has grown in
    EXPECT_TRUE(game->screenshot("playthrough", "bonus_key_shop.png"));
    ASSERT_TRUE(game->tapon("shop.close"));
    ASSERT_TRUE(game->waitOverlay(""));
    EXPECT_EQ(game->state()["scene"], "GameBonusLevelsScene");

    // Group 1 plays, and back.
    ASSERT_TRUE(game->tapon("bonus.tile.1"));
    ASSERT_TRUE(game->waitScene("GameScene"));
    EXPECT_EQ(game->state()["play"]["gameType"], "bonus");
    EXPECT_EQ(game->state()["play"]["questionIndex"], 1);
    backToMenu(*game);
    ASSERT_TRUE(game->tapon("menu.bonus.button"));
    ASSERT_TRUE(game->waitScene("GameBonusLevelsScene"));

    // Three keys for coins in the key shop, then group 2 opens for them.
    ASSERT_TRUE(game->tapon("bonus.tile.2"));
    ASSERT_TRUE(game->waitOverlay("OfferOverlay"));
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(game->tapon("shop.row.3")); // 1 key for 100 coins
        game->advance(800);
    }
    EXPECT_EQ(game->balance("key"), 3);
    EXPECT_EQ(game->balance("coin"), 200);
    ASSERT_TRUE(game->tapon("shop.close"));
    ASSERT_TRUE(game->waitOverlay(""));
    ASSERT_TRUE(game->tapon("bonus.tile.2"));
    ASSERT_TRUE(game->waitScene("GameScene"));
    EXPECT_EQ(game->state()["play"]["questionIndex"], 7);
    EXPECT_EQ(game->balance("key"), 0);
    backToMenu(*game);

    const Json groups =
        saved("gameobjects.json").value("/questionBonusManager/groups"_json_pointer, Json::array());
    int open = 0;
    for (const auto& g : groups)
        open += g.value("o", false) ? 1 : 0;
    EXPECT_EQ(open, 2) << groups.dump();
    EXPECT_EQ(game->quit(), 0);
}

TEST_F(PlaythroughScreens, ShopSellsExchangesAndPaysForAVideo) {
    auto game = start({.coin = 500, .loupe = 5});
    ASSERT_TRUE(game->waitOverlay("AlertOverlay"));
    ASSERT_TRUE(game->tapon("alert.ok"));
    ASSERT_TRUE(game->waitScene("GameEverydaysScene"));
    backToMenu(*game);
    ASSERT_TRUE(game->tapon("panel.coin"));
    ASSERT_TRUE(game->waitOverlay("OfferOverlay"));

    struct Step {
        const char* steer; // the stand-in's next answer, or nothing
        const char* row;
        int coin, loupe;
    };
    const Step steps[] = {
        {"service store next purchased", "shop.row.2", 1100, 5}, // 600 coins delivered
        {"service store next cancelled", "shop.row.2", 1100, 5}, // nothing delivered
        {nullptr, "shop.row.3", 1000, 6},                        // 100 coins for a loupe
        {"service ads reward on", "shop.row.4", 1000, 7},        // a watched video
        {"service ads reward off", "shop.row.4", 1000, 7},       // a video closed before its end
    };
    for (const auto& step : steps) {
        if (step.steer) {
            ASSERT_TRUE(game->ok(step.steer)) << step.steer;
        }
        ASSERT_TRUE(game->tapon(step.row)) << step.row;
        game->advance(6000); // a purchase's round trip or a video's length
        ASSERT_EQ(game->state()["overlay"], "OfferOverlay") << step.row;
        EXPECT_EQ(game->balance("coin"), step.coin)
            << step.row << " after " << (step.steer ? step.steer : "");
        EXPECT_EQ(game->balance("loupe"), step.loupe)
            << step.row << " after " << (step.steer ? step.steer : "");
    }
    ASSERT_TRUE(game->tapon("shop.close"));
    ASSERT_TRUE(game->waitOverlay(""));
    EXPECT_EQ(game->state()["scene"], "menu");
    ASSERT_TRUE(game->ok("suspend"));
    EXPECT_EQ(saved("economyobjects.json"),
              Json::parse(R"([{"id":"coin","v":1000},{"id":"loupe","v":7},{"id":"key","v":0}])"));
    EXPECT_EQ(game->quit(), 0);
}

TEST_F(PlaythroughScreens, SettingsSwitchSoundOffForGoodAndTheDuelLeadsBack) {
    auto game = start({});
    ASSERT_TRUE(game->waitOverlay("AlertOverlay"));
    game->advance(600);
    ASSERT_TRUE(game->ok("key back")); // the daily alert closes into the daily list
    ASSERT_TRUE(game->waitScene("GameEverydaysScene"));
    backToMenu(*game);

    ASSERT_TRUE(game->tapon("panel.settings"));
    ASSERT_TRUE(game->waitOverlay("SettingsOverlay"));
    ASSERT_TRUE(game->tapon("settings.sound"));
    game->advance(400);
    ASSERT_TRUE(game->tapon("settings.close"));
    ASSERT_TRUE(game->waitOverlay(""));
    EXPECT_EQ(saved("preferencesdata.json").value("soundon", true), false);

    // The back key closes an overlay over the menu rather than ending the app.
    ASSERT_TRUE(game->tapon("panel.settings"));
    ASSERT_TRUE(game->waitOverlay("SettingsOverlay"));
    ASSERT_TRUE(game->ok("key back"));
    ASSERT_TRUE(game->waitOverlay(""));
    EXPECT_EQ(game->state()["scene"], "menu");

    ASSERT_TRUE(game->tapon("menu.duel.button"));
    ASSERT_TRUE(game->waitScene("GameSceneOnline", 4000)) << "the duel starts within 3 s";
    EXPECT_EQ(game->state()["play"]["gameType"], "online");
    backToMenu(*game);
    EXPECT_EQ(game->quit(), 0);

    GameSession again(dir, GameSession::Options{.extra = {"--environment", "device"}});
    ASSERT_TRUE(again.waitScene("menu", 8000));
    ASSERT_TRUE(again.tapon("panel.settings"));
    ASSERT_TRUE(again.waitOverlay("SettingsOverlay"));
    again.advance(600); // the overlay has grown in
    EXPECT_TRUE(again.screenshot("playthrough", "settings_sound_off.png"));
    EXPECT_EQ(again.quit(), 0);
}

} // namespace
