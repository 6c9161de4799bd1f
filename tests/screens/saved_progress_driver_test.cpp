// Progress and money that must survive the end of the process, through the game binary: what the
// shop pays is on disk before a kill, an older cloud document does not replace newer local
// progress, a restart during the duel's wait does not handle one daily present twice, a file-size
// limit fails a save without killing the game, and the menu's bonus count reads the completed
// bonus pictures.
#include "driver_client.h"
#include "fresh_folder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const std::string kGame = KESTRELLE_BINARY_DIR "/game/kestrelle";

class SavedProgress : public ::testing::Test {
protected:
    void SetUp() override {
        // A clean slate, the files beside the folder too (the app's preference store, caches, cloud).
        documents = testfolders::freshDocuments("saved-progress");
    }
    void TearDown() override {
        if (app) app->finish();
    }
    fs::path cloud() const { return documents.string() + "-cloud"; }
    void write(const std::string& name, const json& value) const {
        std::ofstream(documents / name) << value.dump();
    }
    json readSaved(const std::string& name) const {
        std::ifstream in(documents / name);
        return json::parse(in, nullptr, false);
    }
    // The game on this documents folder; a second call is a new process on the same files.
    void launch(std::vector<std::string> extra = {}, DriverLaunch how = {}) {
        if (app) app->finish();
        std::vector<std::string> args = {"--documents", documents.string(), "--time",
                                         "1800000000",  "--seed",           "3"};
        args.insert(args.end(), extra.begin(), extra.end());
        app = std::make_unique<DriverClient>(kGame, args, how);
        ASSERT_TRUE(app->started());
    }
    // The process ends at once, as a phone ends an app it kills: nothing is saved on the way out.
    void kill() {
        ::kill(app->pid(), SIGKILL);
        EXPECT_EQ(app->finish(), 128 + SIGKILL);
        app.reset();
    }
    bool ok(const std::string& command) { return app->send(command).value("ok", false); }
    json state() { return app->state(); }
    void advance(int ms) { app->send("advance " + std::to_string(ms)); }
    // Up to `maxMs`, until the scene is `name` with no change running.
    bool waitScene(const std::string& name, int maxMs = 6000) {
        for (int t = 0; t <= maxMs; t += 100) {
            const auto s = state();
            if (!s.is_object()) return false;
            if (s.value("scene", "") == name && !s.value("transition", true) && s["overlay"].is_null())
                return true;
            advance(100);
        }
        return false;
    }
    // The menu, its daily-present alert answered if one opened (it leads to the daily list).
    bool toMenu() {
        for (int t = 0; t < 80; ++t) {
            const auto s = state();
            if (s["overlay"] == "AlertOverlay") {
                advance(600);
                ok("tapon alert.ok");
                advance(1500);
                if (state()["scene"] == "GameEverydaysScene") {
                    ok("tapon panel.back");
                    advance(1500);
                }
            } else if (s["scene"] == "menu" && !s.value("transition", true) && s["overlay"].is_null() &&
                       t > 25) {
                return true;
            }
            advance(100);
        }
        return false;
    }
    // Plays the next main picture to its result and leaves for the menu, which saves.
    void playOnePicture() {
        ASSERT_TRUE(ok("tapon menu.start"));
        advance(1500);
        const json zones = state()["play"]["zones"];
        ASSERT_EQ(zones.size(), 6u);
        for (const auto& z : zones) {
            ok("tap " + std::to_string(z["a"]["x"].get<int>()) + " " +
               std::to_string(z["a"]["y"].get<int>()));
            advance(1500);
        }
        advance(3000); // the result pays its coins
        ASSERT_EQ(state()["scene"], "GameResultScene");
        ASSERT_TRUE(ok("tapon panel.back"));
        advance(1500);
    }
    // Whether a printed line starts with `start`.
    bool logged(const std::string& start) {
        const json s = state();
        for (const auto& line : s["log"])
            if (line.get<std::string>().rfind(start, 0) == 0) return true;
        return false;
    }
    int64_t savedBalance(const std::string& id) const {
        for (const auto& e : readSaved("economyobjects.json"))
            if (e.value("id", "") == id) return e.value("v", int64_t{-1});
        return -1;
    }

    fs::path documents;
    std::unique_ptr<DriverClient> app;
};

const json kPastTheTutorial = {{"studyManager", {{"completed", true}}},
                               {"questionManager", {{"quiestionIndex", 4}}}};

// Each of the shop's payments, then a kill: the next start has it.
TEST_F(SavedProgress, WhatTheShopPaysIsOnDiskBeforeTheProcessIsKilled) {
    write("gameobjects.json", kPastTheTutorial);
    write("economyobjects.json",
          json::array({{{"id", "coin"}, {"v", 0}}, {{"id", "loupe"}, {"v", 5}}, {{"id", "key"}, {"v", 3}}}));
    struct Case {
        const char* what;
        std::vector<std::string> steps;
        int64_t coin, loupe;
    } cases[] = {
        {"a purchase the store delivered", {"service store next purchased", "tapon shop.row.2"}, 600, 5},
        {"an exchange of coins for a loupe", {"tapon shop.row.3"}, 500, 6},
        {"a watched video", {"tapon shop.row.4"}, 500, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        launch({"--environment", "device"});
        ASSERT_TRUE(toMenu());
        ASSERT_TRUE(ok("tapon panel.coin"));
        advance(700);
        ASSERT_EQ(state()["overlay"], "OfferOverlay");
        for (const auto& step : c.steps)
            ASSERT_TRUE(ok(step)) << step;
        advance(4000); // the store's answer, or the video's two seconds
        ASSERT_EQ(state()["balances"]["coin"], c.coin);
        ASSERT_EQ(state()["balances"]["loupe"], c.loupe);
        kill();
        EXPECT_EQ(savedBalance("coin"), c.coin);
        EXPECT_EQ(savedBalance("loupe"), c.loupe);
    }
    launch({"--environment", "device"});
    advance(3000);
    EXPECT_EQ(state()["balances"]["coin"], 500);
    EXPECT_EQ(state()["balances"]["loupe"], 7);
}

TEST_F(SavedProgress, AnUploadThatFailedDoesNotBringBackOlderProgress) {
    write("gameobjects.json", kPastTheTutorial);
    const std::vector<std::string> apple = {"--platform",    "ios",    "--store", "apple",
                                            "--environment", "device", "--cloud", cloud().string()};
    auto play = [this] { playOnePicture(); };
    launch(apple);
    ASSERT_TRUE(toMenu());
    play(); // picture 4, uploaded
    ASSERT_EQ(state()["indices"]["default"], 5);
    ASSERT_TRUE(ok("service cloud writes fail"));
    play(); // picture 5: saved here, not in the cloud
    const int64_t coins = state()["balances"]["coin"];
    ASSERT_EQ(state()["indices"]["default"], 6);
    ASSERT_TRUE(ok("quit"));
    app->finish();

    launch(apple);
    ASSERT_TRUE(toMenu());
    EXPECT_EQ(state()["indices"]["default"], 6) << "the cloud's older copy stays in the cloud";
    EXPECT_EQ(state()["balances"]["coin"], coins) << "and picture 5 is not paid twice";
    EXPECT_TRUE(logged("cloud save: the cloud document (save "));

    // A new installation on the same account still gets the cloud copy.
    ASSERT_TRUE(ok("quit"));
    app->finish();
    fs::remove_all(documents);
    fs::create_directories(documents);
    launch(apple);
    advance(4000);
    EXPECT_GE(state()["indices"]["default"], 5);
}

// A present that finishes while the duel is being prepared opens its picture, but its alert waits
// for the menu's return; a restart in that wait must not open a second picture and set a second
// present.
TEST_F(SavedProgress, ARestartDuringTheDuelsWaitHandlesOneDailyPresentOnce) {
    const int64_t now = 1800000000;
    json game = kPastTheTutorial;
    game["questionDayManager"] = {{"objects", {{{"id", "1"}, {"o", true}}}}};
    game["timeEventManager"] = {{"objects",
                                 {{{"category", "present_dailyquestion"},
                                   {"progressTime", 60},
                                   {"currentTime", now - 50},
                                   {"finishTime", now + 10}}}}};
    write("gameobjects.json", game);
    launch();
    ASSERT_TRUE(toMenu());
    const auto presents = [this] {
        int n = 0;
        const json saved = readSaved("gameobjects.json");
        for (const auto& e : saved["timeEventManager"]["objects"])
            n += e.value("category", "") == "present_dailyquestion";
        return n;
    };
    const auto openDays = [this] {
        int n = 0;
        const json saved = readSaved("gameobjects.json");
        for (const auto& d : saved["questionDayManager"]["objects"])
            n += d.value("o", false);
        return n;
    };
    // The present finishes while the settings are open (the menu does not hear of it); the duel is
    // asked for as soon as they close, and the present reaches the menu in the duel's wait.
    ASSERT_TRUE(ok("tapon panel.settings"));
    advance(700);
    ASSERT_EQ(state()["overlay"], "SettingsOverlay");
    while (state()["time"]["epoch"].get<int64_t>() < now + 12)
        advance(500);
    ASSERT_TRUE(ok("tapon settings.close"));
    for (int t = 0; t < 20 && !state()["overlay"].is_null(); ++t)
        advance(50);
    ASSERT_TRUE(ok("tapon menu.duel"));
    for (int t = 0; t < 30 && !logged("menu: the daily alert waits"); ++t)
        advance(100);
    ASSERT_EQ(state()["scene"], "menu") << "still in the duel's wait";
    ASSERT_TRUE(logged("menu: the daily alert waits"));
    ASSERT_TRUE(ok("quit")); // the app is ended in the wait (a suspend saves first)
    app->finish();
    ASSERT_EQ(openDays(), 2) << "the present opened day 2 in the wait";
    ASSERT_EQ(presents(), 2) << "the finished present and the next one";

    launch();
    advance(4000);
    EXPECT_EQ(state()["overlay"], "AlertOverlay") << "the waiting alert shows now";
    ASSERT_TRUE(ok("quit"));
    app->finish();
    EXPECT_EQ(openDays(), 2) << "no second picture for the same present";
    EXPECT_EQ(presents(), 1) << "one present runs on";
}

TEST_F(SavedProgress, AFileSizeLimitFailsTheSaveWithALineAndKeepsTheLastGoodFiles) {
    write("gameobjects.json", kPastTheTutorial);
    launch();
    ASSERT_TRUE(toMenu());
    ASSERT_TRUE(ok("quit"));
    app->finish();
    const json saved = readSaved("gameobjects.json");
    ASSERT_TRUE(saved.is_object());

    // Every file the game writes from now on is cut at 300 bytes by the system.
    launch({}, {.wrapper = {"prlimit", "--fsize=300"}});
    advance(3000);
    ASSERT_TRUE(ok("suspend")) << "a save that hits the limit leaves the game running";
    EXPECT_TRUE(logged("saveFile: cannot write gameobjects.json"));
    ASSERT_TRUE(ok("quit"));
    EXPECT_EQ(app->finish(), 0);
    EXPECT_EQ(readSaved("gameobjects.json"), saved) << "the last good file, whole";
}

TEST_F(SavedProgress, TheMenusBonusCountIsTheCompletedBonusPictures) {
    // A player who finished the six pictures of group 1 and plays it again from picture 1.
    json game = kPastTheTutorial;
    game["questionManager"]["quiestionIndex"] = 31;
    json played = json::array();
    for (int id = 1; id <= 6; ++id)
        played.push_back({{"id", std::to_string(id)}, {"sum", id == 1 ? 2 : 1}});
    game["questionBonusManager"] = {
        {"objects", played}, {"groups", {{{"id", "1"}, {"o", true}, {"qi", 2}}}}, {"quiestionIndex", 2}};
    write("gameobjects.json", game);
    launch();
    ASSERT_TRUE(toMenu());
    const std::string label = state()["menu"]["bonus"];
    EXPECT_EQ(label.substr(0, label.find('/')), "6");
}

} // namespace
