// game_session.h — the whole game played through its driver from a documents folder of its own
// under the test output, kept after the test so its files can be read and compared:
//
//   GameSession game(GameSession::freshFolder("playthrough"));   // named after the running test
//   game.waitScene("GameScene");  game.tapZone(0);  game.tapon("result.next");
//   game.quit();  auto files = GameSession::savedFiles(game.documents());
#pragma once

#include "driver_client.h"
#include "fresh_folder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class GameSession {
public:
    using Json = nlohmann::json;

    struct Options {
        std::vector<std::string> extra; // more launch arguments (--screen, --store, ...)
        int64_t epoch = 1800000000;     // --time
        int seed = 5;                   // --seed
        std::string binary = KESTRELLE_BINARY_DIR "/game/kestrelle"; // another copy of the game
    };

    explicit GameSession(std::filesystem::path documents) : GameSession(std::move(documents), Options()) {}
    GameSession(std::filesystem::path documents, const Options& options) : documents_(std::move(documents)) {
        std::vector<std::string> args = {"--documents", documents_.string(),
                                         "--time",      std::to_string(options.epoch),
                                         "--seed",      std::to_string(options.seed)};
        args.insert(args.end(), options.extra.begin(), options.extra.end());
        app_ = std::make_unique<DriverClient>(options.binary, args);
    }
    ~GameSession() { finish(); }
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    // An empty documents folder of the running test's own (and `suffix`'s), with nothing beside it
    // (see fresh_folder.h).
    static std::filesystem::path freshFolder(const std::string& group, const std::string& suffix = "") {
        return testfolders::freshDocuments(group, suffix);
    }
    // The records the game saves, by file name, as parsed JSON (null when missing or unreadable).
    static std::map<std::string, Json> savedFiles(const std::filesystem::path& dir) {
        std::map<std::string, Json> files;
        for (const char* name : {"gameobjects.json", "economyobjects.json", "preferencesdata.json",
                                 "iapdata.json", "analdata.json"}) {
            std::ifstream in(dir / name);
            files[name] = in ? Json::parse(in, nullptr, false) : Json();
            if (files[name].is_discarded()) files[name] = "unreadable";
        }
        return files;
    }

    bool started() const { return app_ && app_->started(); }
    const std::filesystem::path& documents() const { return documents_; }

    Json send(const std::string& command) { return app_->send(command); }
    bool ok(const std::string& command) { return send(command).value("ok", false); }
    Json state() { return app_->state(); }
    void advance(int ms) { send("advance " + std::to_string(ms)); }

    // Advances in steps of 100 ms until `done` holds for the state, at most `maxMs`.
    bool waitFor(const std::function<bool(const Json&)>& done, int maxMs) {
        for (int t = 0;; t += 100) {
            const Json s = state();
            if (!s.is_object()) return false; // the app has gone
            if (done(s)) return true;
            if (t >= maxMs) return false;
            advance(100);
        }
    }
    // The scene is `name` and no scene change is running.
    bool waitScene(const std::string& name, int maxMs = 6000) {
        return waitFor(
            [&](const Json& s) { return s.value("scene", "") == name && !s.value("transition", true); },
            maxMs);
    }
    // The open overlay is `name` ("" for none).
    bool waitOverlay(const std::string& name, int maxMs = 3000) {
        return waitFor(
            [&](const Json& s) { return name.empty() ? s["overlay"].is_null() : s["overlay"] == name; },
            maxMs);
    }
    // Waits until the named object is shown, takes taps and has settled (a popup growing in or a
    // card dropping in swallows taps), then taps it. A gentle pulse counts as settled.
    bool tapon(const std::string& name, int maxMs = 3000) {
        Json last;
        for (int t = 0, steady = 0; steady < 2; t += 100) {
            const Json now = shown(name);
            const auto near = [&](const char* key, double by) {
                return std::abs(now[key].get<double>() - last[key].get<double>()) <= by;
            };
            const bool same = !now.is_null() && !last.is_null() && near("x", 3) && near("y", 3) &&
                              near("width", 0.03 * now["width"].get<double>());
            steady = same ? steady + 1 : 0;
            last = now;
            if (steady == 2) break;
            if (t >= maxMs) return false;
            advance(100);
        }
        return ok("tapon " + name);
    }
    bool tappable(const std::string& name) { return !shown(name).is_null(); }
    // The first object of that name that is shown and takes taps, or null.
    Json shown(const std::string& name) {
        const Json found = send("find " + name);
        if (!found.value("ok", false)) return nullptr;
        for (const auto& o : found["objects"])
            if (o.value("visible", false) && o.value("takesTaps", false)) return o;
        return nullptr;
    }
    void tap(double x, double y) {
        send("tap " + std::to_string(std::lround(x)) + " " + std::to_string(std::lround(y)));
    }

    Json zones() { return state()["play"]["zones"]; }
    // A tap on zone `index` where it shows now: on the top picture, or on the bottom one when the
    // top picture is zoomed away from it. False when it is in view on neither.
    bool tapZone(size_t index) {
        const Json z = zones()[index];
        for (const char* pic : {"a", "b"}) {
            const Json view =
                send(std::string("find ") + (pic[0] == 'a' ? "game.top" : "game.bottom"))["objects"][0];
            const double x = z[pic]["x"], y = z[pic]["y"];
            if (std::abs(x - view["x"].get<double>()) < view["width"].get<double>() / 2 - 10 &&
                std::abs(y - view["y"].get<double>()) < view["height"].get<double>() / 2 - 10) {
                tap(x, y);
                return true;
            }
        }
        return false;
    }
    // Taps the first zone not found yet and lets its star land; false when every zone is found.
    bool findOne() {
        const Json zs = zones();
        for (size_t i = 0; i < zs.size(); ++i) {
            if (zs[i]["found"].get<bool>()) continue;
            EXPECT_TRUE(tapZone(i)) << "zone " << i << " is out of view";
            advance(1200);
            return true;
        }
        return false;
    }
    // Finds every zone not found yet, letting each star land.
    void findRemaining() {
        while (findOne()) {
        }
    }
    // The tutorial picture played as a player follows it, up to its last step: a find (the loupe
    // hint shows), a second find, a pinch in and back out (the zoom step), then a third find, after
    // which the last step's full-screen button is up. `look` runs on the way, at "start", "hint",
    // "zoomed" and "final". False when a move could not be made.
    bool playTutorialSteps(const std::function<void(const std::string& step)>& look = {}) {
        const auto at = [&](const char* step) {
            if (look) look(step);
        };
        advance(1000);
        at("start");
        if (!tapZone(0)) return false;
        advance(1500);
        at("hint");
        if (!tapZone(1)) return false;
        advance(1500);
        if (!ok("pinch 375 450 100 220 300")) return false;
        advance(800);
        at("zoomed");
        if (!ok("pinch 375 450 220 100 300")) return false;
        advance(1000);
        if (!findOne()) return false;
        at("final");
        return true;
    }
    int64_t balance(const std::string& id) { return state()["balances"][id].get<int64_t>(); }

    // A screenshot under the test output's `folder`; true when written.
    bool screenshot(const std::string& folder, const std::string& name) {
        const auto dir = std::filesystem::path(KESTRELLE_TEST_OUTPUT_DIR) / folder;
        std::filesystem::create_directories(dir);
        return ok("screenshot " + (dir / name).string());
    }

    // `quit` as closing the window does, then the exit status.
    int quit() {
        send("quit");
        return finish();
    }
    int finish() {
        if (!app_) return status_;
        status_ = app_->finish();
        app_.reset();
        return status_;
    }

private:
    std::filesystem::path documents_;
    std::unique_ptr<DriverClient> app_;
    int status_ = -1;
};
