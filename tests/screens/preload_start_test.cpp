// The game binary from its first frame, through the driver: the first start goes straight into
// the tutorial picture, a later one to the menu, and the start runs once.
#include "driver_client.h"
#include "fresh_folder.h"
#include "screens_menu_support.h"

#include "GameViews/PreloadScene.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;

using PreloadEconomy = menu_test::MenuFixture;

class PreloadStart : public ::testing::Test {
protected:
    void SetUp() override { documents = testfolders::freshDocuments("screens-preload"); }
    void write(const std::string& file, const std::string& text) { std::ofstream(documents / file) << text; }
    std::unique_ptr<DriverClient> launch() {
        auto app =
            std::make_unique<DriverClient>(KESTRELLE_BINARY_DIR "/game/kestrelle",
                                           std::vector<std::string>{"--documents", documents.string(),
                                                                    "--time", "1800000000", "--seed", "3"});
        EXPECT_TRUE(app->started());
        return app;
    }
    // Scenes seen while running `ms` in steps of 100 ms.
    std::set<std::string> run(DriverClient& app, int ms) {
        std::set<std::string> seen;
        for (int t = 0; t < ms; t += 100) {
            EXPECT_EQ(app.send("advance 100")["ok"], true);
            seen.insert(app.state()["scene"].get<std::string>());
        }
        return seen;
    }
    int analyticsLines(const std::string& needle) {
        std::ifstream in(documents / "analytics.jsonl");
        int n = 0;
        for (std::string line; std::getline(in, line);)
            n += line.find(needle) != std::string::npos ? 1 : 0;
        return n;
    }
    fs::path documents;
};

TEST_F(PreloadStart, FirstStartOpensTheTutorialPictureWithoutTheMenu) {
    auto app = launch();
    EXPECT_EQ(app->state()["scene"], "PreloadScene");
    const auto seen = run(*app, 3000);
    EXPECT_FALSE(seen.contains("menu"));
    const auto s = app->state();
    EXPECT_EQ(s["scene"], "GameScene");
    EXPECT_EQ(s["panel"], "gamestudy");
    EXPECT_EQ(s["study"]["completed"], false);
    EXPECT_EQ(s["play"]["gameType"], "default");
    EXPECT_EQ(app->send("screenshot " + (documents / "tutorial.png").string())["ok"], true);
    app->send("quit");
    EXPECT_EQ(app->finish(), 0);
    EXPECT_EQ(analyticsLines("App:Started"), 1);
}

TEST_F(PreloadStart, TutorialEndsWithTheFullScreenButtonAndTheNextStartOpensTheMenu) {
    {
        auto app = launch();
        run(*app, 3000);
        for (int found = 0; found < 3; ++found) { // the shipped study asks for the button after three
            const auto zones = app->state()["play"]["zones"];
            for (const auto& z : zones)
                if (!z["found"].get<bool>()) {
                    app->send("tap " + std::to_string(z["a"]["x"].get<double>()) + " " +
                              std::to_string(z["a"]["y"].get<double>()));
                    break;
                }
            app->send("advance 4000");
        }
        const auto button = app->send("find study.fullbtn")["objects"];
        ASSERT_EQ(button.size(), 1u);
        EXPECT_EQ(button[0]["takesTaps"], true);
        EXPECT_GE(button[0]["width"].get<double>(), 750);
        EXPECT_EQ(app->state()["study"]["completed"], false);
        EXPECT_EQ(app->send("tapon study.fullbtn")["ok"], true);
        app->send("advance 1000");
        const auto s = app->state();
        EXPECT_EQ(s["study"]["completed"], true);
        EXPECT_EQ(s["panel"], "game");
        EXPECT_EQ(app->send("find study.fullbtn")["objects"][0]["visible"], false);
        app->send("quit");
        app->finish();
    }
    auto again = launch();
    run(*again, 2500);
    EXPECT_EQ(again->state()["scene"], "menu");
    again->send("quit");
    again->finish();
}

TEST_F(PreloadStart, LaterStartOpensTheMenuOnceWithItsPanel) {
    write("gameobjects.json", R"({"studyManager":{"completed":true}})");
    auto app = launch();
    const auto seen = run(*app, 2500);
    EXPECT_EQ(seen, (std::set<std::string>{"PreloadScene", "menu"}));
    const auto s = app->state();
    EXPECT_EQ(s["scene"], "menu");
    EXPECT_EQ(s["panel"], "menu");
    EXPECT_EQ(app->send("screenshot " + (documents / "menu.png").string())["ok"], true);
    app->send("quit");
    EXPECT_EQ(app->finish(), 0);
    EXPECT_EQ(analyticsLines("App:Started"), 1);
}

TEST_F(PreloadEconomy, StartedStepRaisesItsCurrencyToTheDefaultOnly) {
    struct Case {
        Json step;
        int64_t saved, expected;
    };
    const std::vector<Case> cases = {
        {Json{{"defaultEconomy", "loupe"}}, 2, 6},
        {Json{{"defaultEconomy", "loupe"}}, 9, 9},
        {Json::object(), 2, 2},
        {Json{{"defaultEconomy", 7}}, 2, 2},
        {Json{{"defaultEconomy", "gems"}}, 2, 2},
    };
    for (const auto& c : cases) {
        setBalance("loupe", c.saved);
        PreloadScene::raiseDefaultEconomy(*model, c.step);
        EXPECT_EQ(balance("loupe"), c.expected) << c.step.dump() << " from " << c.saved;
    }
    EXPECT_EQ(balance("coin"), 10) << "only the named currency moves";
}

} // namespace
