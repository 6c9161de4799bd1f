// play_scenes_support.h — what the play-scene tests share: whole seconds of virtual time for the
// timer rules, and a game played through its driver from a prepared documents folder.
#pragma once

#include "driver_client.h"
#include "fresh_folder.h"

// A sound count, checked only when the game reports the sounds it played.
#define EXPECT_SOUNDS(game, key, n)                                                                          \
    do {                                                                                                     \
        const auto played = (game).sounds(key);                                                              \
        if (played) {                                                                                        \
            EXPECT_EQ(*played, n) << "sound " << (key);                                                      \
        }                                                                                                    \
    } while (0)

#include "Utils/times.h"
#include "engine/clock.h"
#include "engine/timers.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

// A bound virtual clock and timer scheduler, stepped frame by frame.
struct VirtualSeconds {
    engine::VirtualClock clock{1'700'000'000};
    engine::TimerScheduler scheduler;
    double target = 0;

    VirtualSeconds() { times::bind(clock, scheduler); }
    ~VirtualSeconds() { times::unbind(); }
    // Whole seconds of frames: every second's timers fire, whatever the frames' rounding.
    void seconds(int n) {
        target += n * 1000.0;
        while (clock.frameMs() < target) {
            clock.advanceMs(1000.0 / 60);
            scheduler.update(clock.frameMs());
        }
    }
};

// The game through its driver, on a documents folder of its own holding the given saved records.
class PlayedGame {
public:
    struct Saved {
        nlohmann::json game = {{"studyManager", {{"completed", true}}}}; // "gameobjects.json"
        std::optional<nlohmann::json> economy;                           // "economyobjects.json"
    };

    explicit PlayedGame(const Saved& saved, std::vector<std::string> extra = {})
        : dir_(makeDir()), app_(KESTRELLE_BINARY_DIR "/game/kestrelle", args(dir_, std::move(extra))) {
        write("gameobjects.json", saved.game);
        if (saved.economy) write("economyobjects.json", *saved.economy);
        started_ = app_.started();
    }
    ~PlayedGame() {
        app_.send("quit");
        // A crash at the end, or (in the sanitizer build) a leak, shows in the exit status.
        EXPECT_EQ(app_.finish(), 0) << "the game did not end cleanly";
        std::error_code ec;
        std::filesystem::remove_all(std::filesystem::path(dir_).parent_path(), ec); // and what lay beside it
    }

    bool started() const { return started_; }
    nlohmann::json send(const std::string& command) { return app_.send(command); }
    nlohmann::json state() { return app_.state(); }
    void advance(int ms) { app_.send("advance " + std::to_string(ms)); }
    const std::string& dir() const { return dir_; }

    // Advances in steps of 100 ms until the scene is `name` with no transition, at most `maxMs`.
    bool waitScene(const std::string& name, int maxMs = 5000) {
        for (int t = 0; t <= maxMs; t += 100) {
            const auto s = state();
            if (s.value("scene", "") == name && !s.value("transition", true)) return true;
            advance(100);
        }
        return false;
    }
    // From the start to a play scene through a menu button, once the menu's opening is over and
    // its daily-present alert has been answered (which shows the daily list; back from there).
    bool toPlay(const std::string& button = "menu.start", const std::string& scene = "GameScene") {
        if (!waitScene("menu", 8000)) return false;
        for (int t = 0; t < 40; ++t) {
            advance(100);
            if (state()["overlay"] == "AlertOverlay") {
                advance(600);
                app_.send("tapon alert.ok");
                advance(600);
                if (!waitScene("menu", 0)) {
                    waitScene("GameEverydaysScene");
                    app_.send("tapon panel.back");
                    if (!waitScene("menu")) return false;
                    advance(1500);
                }
                break;
            }
        }
        if (!state()["overlay"].is_null()) return false;
        if (!app_.send("tapon " + button).value("ok", false)) return false;
        return waitScene(scene);
    }

    // From the start to daily picture `day`: the menu's daily-present alert leads to the daily list.
    bool toDaily(int day) {
        if (!waitScene("menu", 8000)) return false;
        for (int t = 0; t < 40 && state()["overlay"] != "AlertOverlay"; ++t)
            advance(100);
        advance(600);
        app_.send("tapon alert.ok");
        if (!waitScene("GameEverydaysScene")) return false;
        advance(800);
        if (!app_.send("tapon days.tile." + std::to_string(day)).value("ok", false)) return false;
        return waitScene("GameScene");
    }
    // Finds every zone in turn, letting each star land.
    void findAll() {
        const size_t n = zones().size();
        for (size_t i = 0; i < n; ++i) {
            tapZone(i);
            advance(1500);
        }
    }
    // Whether the first object of that name is shown and takes taps.
    bool tappable(const std::string& name) {
        const auto found = app_.send("find " + name);
        if (!found.value("ok", false) || found["objects"].empty()) return false;
        const auto& o = found["objects"][0];
        return o.value("visible", false) && o.value("takesTaps", false);
    }
    std::filesystem::file_time_type savedTime() {
        return std::filesystem::last_write_time(std::filesystem::path(dir_) / "gameobjects.json");
    }
    // A screenshot under the build's test output, for a person to look at.
    bool screenshot(const std::string& name) {
        const auto shots = std::filesystem::path(KESTRELLE_TEST_OUTPUT_DIR) / "play";
        std::filesystem::create_directories(shots);
        return app_.send("screenshot " + (shots / name).string()).value("ok", false);
    }

    nlohmann::json zones() { return state()["play"]["zones"]; }
    // A tap on the centre of zone `index` (0-based) on the top picture.
    void tapZone(size_t index) {
        const auto z = zones()[index]["a"];
        tap(z["x"].get<double>(), z["y"].get<double>());
    }
    // A tap on an unfound zone that is in view on either picture (the pictures may be zoomed);
    // false when none is.
    bool tapUnfoundZone() {
        for (const char* pic : {"a", "b"}) {
            const auto view =
                app_.send(std::string("find ") + (pic[0] == 'a' ? "game.top" : "game.bottom"))["objects"][0];
            const double cx = view["x"], cy = view["y"], w = view["width"], h = view["height"];
            for (const auto& z : zones()) {
                if (z["found"].get<bool>()) continue;
                const double x = z[pic]["x"], y = z[pic]["y"];
                if (std::abs(x - cx) < w / 2 - 20 && std::abs(y - cy) < h / 2 - 20) {
                    tap(x, y);
                    return true;
                }
            }
        }
        return false;
    }
    void tap(double x, double y) {
        app_.send("tap " + std::to_string(static_cast<int>(std::lround(x))) + " " +
                  std::to_string(static_cast<int>(std::lround(y))));
    }
    // A point on the top picture outside every zone square.
    std::pair<double, double> emptySpot() {
        const auto zs = zones();
        const auto top = app_.send("find game.top")["objects"][0];
        const double cx = top["x"], cy = top["y"], w = top["width"], h = top["height"];
        for (double fy = -0.4; fy <= 0.4; fy += 0.1)
            for (double fx = -0.45; fx <= 0.45; fx += 0.05) {
                const double x = cx + fx * w, y = cy + fy * h;
                bool clear = true;
                for (const auto& z : zs)
                    clear = clear && (std::abs(x - z["a"]["x"].get<double>()) > z["r"].get<double>() + 15 ||
                                      std::abs(y - z["a"]["y"].get<double>()) > z["r"].get<double>() + 15);
                if (clear) return {x, y};
            }
        ADD_FAILURE() << "no spot outside the zones";
        return {cx, cy};
    }
    void tapEmpty() {
        const auto [x, y] = emptySpot();
        tap(x, y);
    }

    // How often a sound key is among the last sounds played; nothing when the game reports no
    // sounds (a build without an audio binding).
    std::optional<int> sounds(const std::string& key) {
        const auto s = state();
        if (!s.contains("sounds")) return std::nullopt;
        int n = 0;
        for (const auto& played : s["sounds"])
            n += played == key;
        return n;
    }
    // Progression analytics events with that status, as delivered to analytics.jsonl.
    int progressions(const std::string& status, std::string* level = nullptr) {
        std::ifstream in(std::filesystem::path(dir_) / "analytics.jsonl");
        int n = 0;
        for (std::string line; std::getline(in, line);) {
            const auto e = nlohmann::json::parse(line, nullptr, false);
            if (!e.is_object() || e.value("t", "") != "progression") continue;
            const auto& p = e["params"];
            if (p.value("progressionStatus", "") != status) continue;
            ++n;
            if (level) *level = p.value("progression02", "");
        }
        return n;
    }
    int64_t balance(const std::string& id) { return state()["balances"][id].get<int64_t>(); }

private:
    // A fresh documents folder per game of the running test: "-1", then "-2", ...
    static std::string makeDir() {
        static std::string test;
        static int games = 0;
        const auto name = testfolders::currentTestName();
        games = name == test ? games + 1 : 1;
        test = name;
        return testfolders::freshDocuments("play-games", "-" + std::to_string(games)).string();
    }
    static std::vector<std::string> args(const std::string& dir, std::vector<std::string> extra) {
        std::vector<std::string> a = {"--documents", dir, "--time", "1700000000", "--seed", "7"};
        a.insert(a.end(), extra.begin(), extra.end());
        return a;
    }
    void write(const std::string& name, const nlohmann::json& value) {
        std::ofstream(std::filesystem::path(dir_) / name) << value.dump();
    }

    std::string dir_;
    DriverClient app_;
    bool started_ = false;
};
