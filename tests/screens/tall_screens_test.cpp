// Every screen through the game binary on a classic, two tall (one with a notch) and a short
// phone: the play screen's rows hug the safe top and bottom with the picture pair centred between,
// the duel's pair sits in the space under its bar, and a screenshot of each screen is written to
// test-output/polish/<size>/ for a look, the penalty countdown's among them. On each screen every
// control takes taps over at least 88 × 88 canvas units and every text renders at 24 or more.
#include "game_session.h"
#include "screen_audit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using Json = nlohmann::json;

struct Phone {
    const char* name;
    int width, height;
    int safeTop = 0, safeBottom = 0; // canvas units
};

void PrintTo(const Phone& p, std::ostream* os) {
    *os << p.name;
}

// The canvas is 750 wide on these screens; the rest of the height shows above and below it. The
// safe area's edges, in canvas units.
struct Visible {
    double top, bottom;
};
Visible safeArea(const Phone& p) {
    const double h = p.height * 750.0 / p.width;
    return {.top = (1334 - h) / 2 + p.safeTop, .bottom = (1334 + h) / 2 - p.safeBottom};
}

struct Box {
    double top = 0, bottom = 0, x = 0, y = 0;
};

class TallScreens : public ::testing::TestWithParam<Phone> {
protected:
    void SetUp() override {
        const Phone& p = GetParam();
        folder = std::string("polish/") + p.name;
        dir = GameSession::freshFolder("tall-screens", std::string("-") + p.name);
        // Past the tutorial, at the last picture of the fifth set, with the bonus sets open.
        std::ofstream(dir / "gameobjects.json") << Json{
            {"studyManager", {{"completed", true}}},
            {"questionManager",
             {{"quiestionIndex", 30}}}}.dump();
        game = std::make_unique<GameSession>(
            dir,
            GameSession::Options{
                .extra = {"--screen", std::to_string(p.width) + "x" + std::to_string(p.height), "--safe-area",
                          std::to_string(p.safeTop) + ",0," + std::to_string(p.safeBottom) + ",0"}});
        ASSERT_TRUE(game->started());
        ASSERT_TRUE(game->waitScene("menu", 8000));
    }
    Box box(const std::string& name) {
        const Json o = game->send("find " + name)["objects"];
        EXPECT_FALSE(o.empty()) << name;
        if (o.empty()) return {};
        const double h = o[0]["height"], y = o[0]["y"];
        return {.top = y - h / 2, .bottom = y + h / 2, .x = o[0]["x"], .y = y};
    }
    // A screenshot, and the screen's controls and texts checked (`expected`: controls it offers).
    void shot(const std::string& name, const std::vector<std::string>& expected) {
        EXPECT_TRUE(game->screenshot(folder, name)) << name;
        auditScreen(*game, folder + "/" + name, expected);
    }
    void backToMenu() {
        ASSERT_TRUE(game->tapon("panel.back"));
        ASSERT_TRUE(game->waitScene("menu"));
        game->advance(600);
    }

    std::string folder;
    std::filesystem::path dir;
    std::unique_ptr<GameSession> game;
};

TEST_P(TallScreens, EveryScreenUsesTheHeightItHas) {
    const Visible v = safeArea(GetParam());
    // The bonus sets' opening alert, closed into the bonus list; then the daily present's.
    ASSERT_TRUE(game->waitOverlay("AlertOverlay"));
    game->advance(600);
    shot("alert.png", {"alert.ok"});
    ASSERT_TRUE(game->ok("key back"));
    ASSERT_TRUE(game->waitScene("GameBonusLevelsScene"));
    game->advance(2000); // the first visit's key lands
    shot("bonus.png", {"panel.back", "bonus.tile.*"});
    backToMenu();
    shot("menu.png", {}); // the daily present's alert may be opening over it
    if (game->waitOverlay("AlertOverlay", 1500)) {
        game->advance(600);
        ASSERT_TRUE(game->ok("key back"));
    } else {
        ASSERT_TRUE(game->tapon("menu.daily.button"));
    }
    ASSERT_TRUE(game->waitScene("GameEverydaysScene"));
    game->advance(800);
    shot("days.png", {"panel.back", "days.tile.*"});
    backToMenu();
    game->advance(1500); // the start button grows in
    auditScreen(*game, folder + "/menu",
                {"panel.settings", "panel.coin", "menu.start", "menu.daily.button", "menu.bonus.button",
                 "menu.duel.button"});

    ASSERT_TRUE(game->tapon("panel.settings"));
    ASSERT_TRUE(game->waitOverlay("SettingsOverlay"));
    game->advance(600);
    shot("settings.png", {"settings.close", "settings.sound", "settings.music", "settings.motion",
                          "settings.language", "settings.rate", "settings.mail"});
    ASSERT_TRUE(game->ok("key back"));
    ASSERT_TRUE(game->waitOverlay(""));

    ASSERT_TRUE(game->tapon("menu.duel.button"));
    ASSERT_TRUE(game->waitScene("GameSceneOnline", 4000));
    game->advance(1500);
    {
        const Box bar = box("duel.bar"), top = box("game.top"), bottom = box("game.bottom");
        EXPECT_LE(bar.bottom, top.top + 1);
        EXPECT_LE(bottom.bottom, v.bottom);
        // The pair in the middle of the room under the bar, not pinned under it.
        EXPECT_NEAR(top.top - bar.bottom, v.bottom - bottom.bottom, 20);
    }
    shot("duel.png", {"panel.back", "game.top", "game.bottom"});
    backToMenu();

    ASSERT_TRUE(game->tapon("menu.start"));
    ASSERT_TRUE(game->waitScene("GameScene", 6000));
    game->advance(1500);
    {
        const Box panel = box("panel.back"), stars = box("game.stars"), top = box("game.top"),
                  bottom = box("game.bottom"), loupe = box("game.loupe");
        EXPECT_LE(panel.bottom, stars.top + 1) << "the star row's title clear of the panel";
        EXPECT_LE(stars.bottom, top.top + 1);
        EXPECT_LE(bottom.bottom, loupe.top + 1);
        EXPECT_LE(loupe.bottom, v.bottom);
        EXPECT_LT(stars.top - panel.bottom, 150) << "the star row stays under the panel";
        EXPECT_LT(v.bottom - loupe.bottom, 150) << "the loupe bar stays near the bottom";
        // The pair sits in the middle of the room between the star row and the loupe bar.
        EXPECT_NEAR(top.top - stars.bottom, loupe.top - bottom.bottom, 60);
    }
    shot("play.png", {"panel.back", "game.top", "game.bottom", "game.loupe"});
    {
        // Three wrong taps on the top picture, as far from its differences as it has room for.
        const Box top = box("game.top");
        double bestX = top.x, bestY = top.y, best = -1;
        for (double fx = -0.4; fx <= 0.41; fx += 0.1)
            for (double fy = -0.4; fy <= 0.41; fy += 0.1) {
                const double x = top.x + fx * 700, y = top.y + fy * (top.bottom - top.top);
                double nearest = 1e9;
                for (const Json& z : game->zones())
                    nearest = std::min(
                        nearest, std::hypot(x - z["a"]["x"].get<double>(), y - z["a"]["y"].get<double>()));
                if (nearest > best) best = nearest, bestX = x, bestY = y;
            }
        for (int i = 0; i < 3; ++i) {
            game->tap(bestX, bestY);
            game->advance(300);
        }
        game->advance(800); // the title shows after half a second, the first count grows
        const auto plate = [&] {
            const Json o = game->send("find wait.plate")["objects"];
            return o.empty() ? Json() : o[0];
        };
        ASSERT_TRUE(plate().value("visible", false)) << "the penalty title's plate shows";
        EXPECT_GT(plate()["width"].get<double>(), 300);
        shot("penalty.png", {"panel.back"});
        game->advance(3500);
        EXPECT_FALSE(plate().value("visible", true)) << "and goes with the countdown";
    }
    game->findRemaining();
    ASSERT_TRUE(game->waitScene("GameResultScene"));
    game->advance(3000);
    shot("result.png", {"result.next"});
    ASSERT_TRUE(game->tapon("result.next"));
    ASSERT_TRUE(game->waitScene("GameCompleteScene"));
    game->advance(4000);
    shot("complete.png", {"complete.next", "complete.shop"});
    EXPECT_EQ(game->quit(), 0);
}

INSTANTIATE_TEST_SUITE_P(Phones, TallScreens,
                         ::testing::Values(Phone{"750x1334", 750, 1334},
                                           Phone{"1080x2400", 1080, 2400, 60, 40},
                                           Phone{"1170x2532", 1170, 2532, 90, 65},
                                           Phone{"720x1280", 720, 1280}),
                         [](const auto& info) { return std::string("x") + info.param.name; });

} // namespace
