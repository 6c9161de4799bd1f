// Screenshots of every screen and overlay of the game binary, on the design-sized screen and on a
// tall one with a notch, written to test-output/screens-gallery/ for a person to look at. Each
// step also checks that the screen shown is the one asked for.
#include "game_session.h"

#include <gtest/gtest.h>

namespace {

using Json = nlohmann::json;

struct Screen {
    const char* name;
    std::vector<std::string> args;
};

void PrintTo(const Screen& screen, std::ostream* os) {
    *os << screen.name;
}

class ScreensGallery : public ::testing::TestWithParam<Screen> {};

TEST_P(ScreensGallery, EveryScreenAndOverlay) {
    const Screen screen = GetParam();
    const auto dir = GameSession::freshFolder("screens-gallery-docs", std::string("-") + screen.name);
    // A player at the last picture of the first set, with bonus group 1 open.
    std::ofstream(dir / "gameobjects.json")
        << R"({"studyManager":{"completed":true},"questionManager":{"quiestionIndex":6},)"
           R"("questionBonusManager":{"groups":[{"id":"1","o":true,"qi":1}]}})";
    std::ofstream(dir / "economyobjects.json")
        << R"([{"id":"coin","v":250},{"id":"loupe","v":4},{"id":"key","v":1}])";
    std::vector<std::string> args = {"--environment", "device"};
    args.insert(args.end(), screen.args.begin(), screen.args.end());
    GameSession game(dir, GameSession::Options{.extra = args});
    ASSERT_TRUE(game.started());

    auto shot = [&](const std::string& what, const std::string& scene, const std::string& overlay = "") {
        ASSERT_TRUE(game.waitScene(scene)) << what;
        ASSERT_TRUE(game.waitOverlay(overlay)) << what;
        game.advance(900); // openings and pop-ins have ended
        EXPECT_TRUE(game.screenshot("screens-gallery", std::string(screen.name) + "_" + what + ".png"))
            << what;
    };
    auto tapon = [&](const std::string& name) { ASSERT_TRUE(game.tapon(name)) << name; };

    ASSERT_TRUE(game.waitScene("menu", 8000));
    ASSERT_TRUE(game.waitOverlay("AlertOverlay"));
    shot("alert_daily", "menu", "AlertOverlay");
    tapon("alert.ok");
    shot("days", "GameEverydaysScene");
    tapon("days.tile.2");
    shot("alert_locked_day", "GameEverydaysScene", "AlertOverlay");
    tapon("alert.ok");
    ASSERT_TRUE(game.waitOverlay(""));
    tapon("panel.back");
    game.advance(2000);
    shot("menu", "menu");

    tapon("panel.settings");
    shot("settings", "menu", "SettingsOverlay");
    tapon("settings.close");
    ASSERT_TRUE(game.waitOverlay(""));
    tapon("panel.coin");
    shot("shop", "menu", "OfferOverlay");
    tapon("shop.close");
    ASSERT_TRUE(game.waitOverlay(""));

    tapon("menu.bonus.button");
    shot("bonus", "GameBonusLevelsScene");
    tapon("panel.key");
    shot("shop_keys", "GameBonusLevelsScene", "OfferOverlay");
    tapon("shop.close");
    ASSERT_TRUE(game.waitOverlay(""));
    tapon("panel.back");

    ASSERT_TRUE(game.waitScene("menu"));
    tapon("menu.start");
    ASSERT_TRUE(game.waitScene("GameScene"));
    game.findOne();
    game.findOne();
    shot("play", "GameScene");
    tapon("game.loupe");
    shot("play_loupe", "GameScene");
    game.findRemaining();
    game.advance(2500); // the stars fly into the coin counter
    shot("result", "GameResultScene");
    tapon("result.next");
    game.advance(3500); // the six thumbnails and the bar
    shot("complete", "GameCompleteScene");
    tapon("complete.shop");
    shot("shop_from_complete", "GameCompleteScene", "OfferOverlay");
    tapon("shop.close");
    ASSERT_TRUE(game.waitOverlay(""));
    tapon("panel.back");

    ASSERT_TRUE(game.waitScene("menu"));
    game.advance(1500);
    tapon("menu.duel.button");
    ASSERT_TRUE(game.waitScene("GameSceneOnline", 4000));
    game.findOne();
    shot("duel", "GameSceneOnline");
    EXPECT_EQ(game.quit(), 0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ScreensGallery,
                         ::testing::Values(Screen{"750x1334", {"--screen", "750x1334"}},
                                           Screen{"1080x2400_notch",
                                                  {"--screen", "1080x2400", "--safe-area", "90,0,60,0"}}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
