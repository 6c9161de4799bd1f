// The game binary from its first frame, through the driver: the first start goes straight into
// the tutorial picture, a later one to the menu, the start runs once, and the start-up shows the
// logo from its first frame.
#include "driver_client.h"
#include "fresh_folder.h"
#include "screens_menu_support.h"

#include "GameViews/PreloadScene.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;

using PreloadEconomy = menu_test::MenuFixture;

// Starts the real game binary as a separate process on a documents folder made new for each test,
// and steers it through text commands. Saved files must be written before launch(), because the
// game starts from what it finds there. The analytics file is read after finish(), when the
// process has ended. A second launch() in one test is a new process on the same folder, so only
// what the first one saved carries over.
class PreloadStart : public ::testing::Test {
protected:
    void SetUp() override { documents = testfolders::freshDocuments("screens-preload"); }
    void write(const std::string& file, const std::string& text) { std::ofstream(documents / file) << text; }
    std::unique_ptr<DriverClient> launch() {
        auto app =
            std::make_unique<DriverClient>(KESTRELLE_BINARY_DIR "/game/kestrelle",
                                           std::vector<std::string>{"--documents", documents.string(),
                                                                    "--time", "1800000000", "--seed", "3"});
        // EXPECT, not ASSERT: a fatal assertion returns without a value, which a function
        // returning a pointer cannot do.
        EXPECT_TRUE(app->started());
        return app;
    }
    // Scenes seen while running `ms` in steps of 100 ms.
    std::set<std::string> run(DriverClient& app, int ms) {
        // The scene is read after each step, so one that comes and goes between two reads is
        // missed, as is the scene before the first step. A time that is no multiple of 100 rounds
        // up: 250 runs three steps.
        std::set<std::string> seen;
        for (int t = 0; t < ms; t += 100) {
            EXPECT_EQ(app.send("advance 100")["ok"], true);
            seen.insert(app.state()["scene"].get<std::string>());
        }
        return seen;
    }
    int analyticsLines(const std::string& needle) {
        std::ifstream in(documents / "analytics.jsonl");
        // Counts lines, not matches within a line. If the file does not exist, the first read
        // fails and the count is 0.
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
        // The zones are read again in each round because the last tap changed their found flags;
        // the first one still open is tapped, so three successful taps find three different zones.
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
        // The button stays in the scene and is only hidden, so the search still lists it and the
        // check reads its visible flag.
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
    // The whole set is compared, so passing through the game scene on the way would fail as well.
    EXPECT_EQ(seen, (std::set<std::string>{"PreloadScene", "menu"}));
    const auto s = app->state();
    EXPECT_EQ(s["scene"], "menu");
    EXPECT_EQ(s["panel"], "menu");
    EXPECT_EQ(app->send("screenshot " + (documents / "menu.png").string())["ok"], true);
    app->send("quit");
    EXPECT_EQ(app->finish(), 0);
    EXPECT_EQ(analyticsLines("App:Started"), 1);
}

// The first drawn frames show the sky and the logo's first frame, never black, and the menu's own
// logo lands on the same spot.
TEST_F(PreloadStart, TheLogoShowsFromTheFirstFrameWhereTheMenuKeepsIt) {
    write("gameobjects.json", R"({"studyManager":{"completed":true}})");
    auto app = launch();
    const fs::path out = fs::path(KESTRELLE_TEST_OUTPUT_DIR) / "polish" / "startup";
    fs::create_directories(out);
    Json logo;
    for (int at : {0, 300, 700}) {
        // The times in the list count from the start, but the command moves on from the present: 0
        // sends nothing, 300 advances 300, and 700 advances 400 more.
        if (at > 0) app->send("advance " + std::to_string(at == 300 ? 300 : 400));
        const auto found = app->send("find preload.logo")["objects"];
        ASSERT_EQ(found.size(), 1u) << at << " ms";
        EXPECT_EQ(found[0]["visible"], true) << at << " ms";
        // The last pass, at 700 ms, leaves its logo here for the comparison with the menu's.
        logo = found[0];
        const fs::path shot = out / ("frame_" + std::to_string(at) + "ms.png");
        ASSERT_EQ(app->send("screenshot " + shot.string())["ok"], true);
        SDL_Surface* raw = IMG_Load(shot.string().c_str());
        ASSERT_NE(raw, nullptr);
        // On a little-endian machine this format lays out each pixel as the bytes red, green,
        // blue, alpha, which the loop below relies on.
        SDL_Surface* px = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ABGR8888, 0);
        SDL_FreeSurface(raw);
        int dark = 0, samples = 0;
        for (int y = 0; y < px->h; y += 16)
            for (int x = 0; x < px->w; x += 16, ++samples) {
                // Rows are stepped by pitch, since a surface may pad its rows beyond width times 4
                // bytes.
                const auto* p = static_cast<const uint8_t*>(px->pixels) + y * px->pitch + x * 4;
                dark += p[0] < 24 && p[1] < 24 && p[2] < 24;
            }
        SDL_FreeSurface(px);
        // Fewer than one sample in a hundred may be dark. A 750 by 1334 picture gives 47 x 84 =
        // 3948 samples, so at most 38.
        EXPECT_LT(dark, samples / 100) << "black at " << at << " ms";
    }
    run(*app, 2000);
    ASSERT_EQ(app->state()["scene"], "menu");
    const auto menuLogo = app->send("find menu.logo")["objects"];
    ASSERT_EQ(menuLogo.size(), 1u);
    EXPECT_NEAR(menuLogo[0]["x"].get<double>(), logo["x"].get<double>(), 1);
    EXPECT_NEAR(menuLogo[0]["y"].get<double>(), logo["y"].get<double>(), 1);
    EXPECT_TRUE(app->send("find preload.logo")["objects"].empty()) << "it goes with the start-up scene";
    app->send("quit");
    EXPECT_EQ(app->finish(), 0);
}

TEST_F(PreloadEconomy, StartedStepRaisesItsCurrencyToTheDefaultOnly) {
    struct Case {
        Json step;
        int64_t saved, expected;
    };
    // In order: a balance below the default of 6 rises to it, a higher one is not cut, and a step
    // with no currency, a number in its place or an unknown name leaves the loupes alone.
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
