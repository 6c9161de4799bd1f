// The game binary played through its driver as a player would, on a device build that talks to
// the store stand-in: the daily alert leads into the daily list, the coin counter opens the shop,
// a purchase the store delivers adds its coins and a cancelled one adds nothing; from the menu, a
// bonus group bought with the last keys opens and plays; what changed is saved on quit.
#include "driver_client.h"
#include "fresh_folder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

class ShopDriver : public ::testing::Test {
protected:
    void SetUp() override {
        documents = testfolders::freshDocuments("screens-shop-driver");
        // A player past the tutorial and picture 30, with group 1 open, 3 keys and no coins.
        std::ofstream(documents / "gameobjects.json")
            << json{{"studyManager", {{"completed", true}}},
                    {"questionManager", {{"quiestionIndex", 31}}},
                    {"questionBonusManager", {{"groups", {{{"id", "1"}, {"o", true}, {"qi", 1}}}}}}}
                   .dump();
        std::ofstream(documents / "economyobjects.json")
            << json::array(
                   {{{"id", "coin"}, {"v", 0}}, {{"id", "loupe"}, {"v", 5}}, {{"id", "key"}, {"v", 3}}})
                   .dump();
        app = std::make_unique<DriverClient>(KESTRELLE_BINARY_DIR "/game/kestrelle",
                                             std::vector<std::string>{"--documents", documents.string(),
                                                                      "--environment", "device", "--time",
                                                                      "1800000000", "--seed", "3"});
        ASSERT_TRUE(app->started());
        ASSERT_EQ(app->send("advance 4000")["ok"], true);
    }
    void TearDown() override {
        if (app) app->finish();
    }
    bool ok(const std::string& command) { return app->send(command)["ok"] == true; }
    json balances() { return app->state()["balances"]; }
    std::string shot(const std::string& name) {
        fs::create_directories(fs::path(KESTRELLE_TEST_OUTPUT_DIR) / "screens");
        return (fs::path(KESTRELLE_TEST_OUTPUT_DIR) / "screens" / name).string();
    }

    fs::path documents;
    std::unique_ptr<DriverClient> app;
};

TEST_F(ShopDriver, ShopFromTheDailyListAddsWhatTheStoreDeliversOnly) {
    // The daily present opened day 1; its alert leads into the daily list.
    auto s = app->state();
    ASSERT_EQ(s["overlay"], "AlertOverlay");
    ASSERT_TRUE(ok("tapon alert.ok"));
    ASSERT_TRUE(ok("advance 1500"));
    s = app->state();
    ASSERT_EQ(s["scene"], "GameEverydaysScene");
    EXPECT_EQ(s["panel"], "everydaysscene");
    EXPECT_TRUE(app->send("find days.tile.1")["objects"][0]["takesTaps"].get<bool>());
    EXPECT_TRUE(ok("screenshot " + shot("driver_days_list.png")));

    ASSERT_TRUE(ok("tapon panel.coin"));
    ASSERT_TRUE(ok("advance 700"));
    ASSERT_EQ(app->state()["overlay"], "OfferOverlay");

    ASSERT_TRUE(ok("service store next purchased"));
    ASSERT_TRUE(ok("tapon shop.row.2")); // 600 coins
    ASSERT_TRUE(ok("advance 1500"));
    EXPECT_EQ(balances()["coin"], 600);

    ASSERT_TRUE(ok("service store next cancelled"));
    ASSERT_TRUE(ok("tapon shop.row.2"));
    ASSERT_TRUE(ok("advance 1500"));
    EXPECT_EQ(balances()["coin"], 600);
    EXPECT_EQ(app->state()["overlay"], "OfferOverlay");
    EXPECT_TRUE(ok("screenshot " + shot("driver_shop.png")));

    ASSERT_TRUE(ok("tapon shop.close"));
    ASSERT_TRUE(ok("advance 700"));
    EXPECT_EQ(app->state()["overlay"], nullptr);
    EXPECT_EQ(app->state()["scene"], "GameEverydaysScene");

    ASSERT_TRUE(ok("quit"));
    app->finish();
    app.reset();
    const json economy = json::parse(std::ifstream(documents / "economyobjects.json"), nullptr, false);
    EXPECT_NE(economy.dump().find(R"({"id":"coin","v":600})"), std::string::npos) << economy.dump();
}

TEST_F(ShopDriver, BonusGroupBoughtWithTheLastKeysOpensAndPlays) {
    ASSERT_TRUE(ok("key back")); // the daily alert closes into the daily list
    ASSERT_TRUE(ok("advance 1500"));
    ASSERT_TRUE(ok("tapon panel.back"));
    ASSERT_TRUE(ok("advance 1500"));
    ASSERT_EQ(app->state()["scene"], "menu");
    ASSERT_TRUE(ok("tapon menu.bonus.button"));
    ASSERT_TRUE(ok("advance 1500"));
    ASSERT_EQ(app->state()["scene"], "GameBonusLevelsScene");
    EXPECT_EQ(app->state()["panel"], "bonusscene");
    EXPECT_TRUE(ok("screenshot " + shot("driver_bonus_list.png")));

    ASSERT_TRUE(ok("tapon bonus.tile.2")); // costs 3 keys
    ASSERT_TRUE(ok("advance 1500"));
    const auto s = app->state();
    EXPECT_EQ(s["scene"], "GameScene");
    EXPECT_EQ(s["balances"]["key"], 0);
    EXPECT_EQ(s["indices"]["bonus"], 7);
    EXPECT_EQ(s["play"]["gameType"], "bonus");

    ASSERT_TRUE(ok("quit"));
    app->finish();
    app.reset();
    const json game = json::parse(std::ifstream(documents / "gameobjects.json"), nullptr, false);
    EXPECT_NE(game["questionBonusManager"].dump().find(R"({"id":"2","o":true)"), std::string::npos);
}

} // namespace
