// A headless engine with the toolkit attached, a silent audio backend and a stand-in play scene,
// for the play views' tests. Input goes through the app's queue, so taps are recognised as a finger
// makes them; time is virtual.
#pragma once

#include "GameModel/Sounds.h"
#include "GameViews/GamePlayScene.h"
#include "GameViews/GamePlayer.h"
#include "GameViews/GameQuestion.h"
#include "Utils/Design/designScene.h"
#include "Utils/files.h"
#include "Utils/times.h"

#include "engine/app.h"
#include "engine/effects/audio_channels.h"
#include "engine/engine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace playviews {

// Records every judged tap and loupe tap.
class FakePlayScene : public GamePlayScene {
public:
    engine::GroupPtr group = engine::Group::create();
    std::vector<GameViewTapAnswerArgs> answers;
    int loupeTaps = 0;

    engine::GroupPtr playView() override { return group; }
    void gameViewTapAnswer(const GameViewTapAnswerArgs& args) override { answers.push_back(args); }
    void loupeViewTap() override { ++loupeTaps; }
};

// A level object with the given zones (field points; r <= 0 leaves r out), on picture "1".
inline std::shared_ptr<GameQuestion> questionWithZones(const std::vector<std::array<double, 3>>& zones,
                                                       const std::string& id = "1") {
    Json record = {{"z", Json::array()}};
    for (const auto& z : zones) {
        Json zone = {{"x", z[0]}, {"y", z[1]}};
        if (z[2] > 0) zone["r"] = z[2];
        record["z"].push_back(zone);
    }
    auto data = std::make_shared<const Json>(record);
    auto question = std::make_shared<Question>(id, LevelRecordRef{.data = data, .record = data.get()});
    return std::make_shared<GameQuestion>(question);
}

// A local player (green ring, "circle.png") or a bot (red ring, "circle-no.png").
class TestPlayer final : public Player {
public:
    explicit TestPlayer(bool bot) : Player(bot ? "bot" : "me", nullptr), bot_(bot) {}
    bool isBot() const override { return bot_; }
    std::string tapRingColor() const override { return bot_ ? "red" : "green"; }
    std::string circleImage() const override { return bot_ ? "circle-no.png" : "circle.png"; }
    std::string starImage() const override { return bot_ ? "star-no.png" : "star-on.png"; }

private:
    bool bot_;
};

inline std::shared_ptr<GamePlayer> gamePlayer(bool bot = false) {
    return std::make_shared<GamePlayer>(std::make_shared<TestPlayer>(bot));
}

class PlayViewsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        filesPath::setRoots({.resources = KESTRELLE_RESOURCES_DIR});
        app = std::make_unique<engine::App>(
            engine::AppConfig{.options = {.headless = true}, .resourceRoot = KESTRELLE_RESOURCES_DIR});
        ASSERT_TRUE(app->open()) << app->error();
        eng = std::make_unique<engine::Engine>(*app);
        times::bind(app->clock(), app->timers());
        designScene::attach(*eng, nullptr);
        sounds.bind(&audio);
        sounds.initSounds();
        eng->stage().insert(scene.group);
    }
    void TearDown() override {
        sounds.bind(nullptr);
        designScene::setPlayStateHook({});
        scene.answers.clear(); // zones hold textures, which go back before the renderer does
        scene.group->removeAll();
        eng->stage().removeAll();
        designScene::detach();
        times::unbind();
        eng.reset();
        app.reset();
    }

    void touch(engine::InputPhase phase, int64_t id, double x, double y) {
        app->postInput(
            engine::InputEvent::touch(phase, id, static_cast<float>(x), static_cast<float>(y), app->nowMs()));
        app->stepFrame(false);
    }
    // A finger down and up at a point, 50 ms apart, as the driver's tap.
    void tap(double x, double y) {
        touch(engine::InputPhase::Began, 1, x, y);
        advance(50);
        touch(engine::InputPhase::Ended, 1, x, y);
    }
    // Two fingers on a horizontal line through (cx, cy): the first stays where it went down (so
    // its lift alone would be a tap), the second moves from distance d0 to d1 over a few frames.
    // Both lift in the same frame unless `release` is false.
    void pinch(double cx, double cy, double d0, double d1, bool release = true) {
        const double x1 = cx - d0 / 2;
        touch(engine::InputPhase::Began, 1, x1, cy);
        touch(engine::InputPhase::Began, 2, x1 + d0, cy);
        for (int i = 1; i <= 6; ++i)
            touch(engine::InputPhase::Moved, 2, x1 + d0 + (d1 - d0) * i / 6, cy);
        if (!release) return;
        app->postInput(engine::InputEvent::touch(engine::InputPhase::Ended, 1, static_cast<float>(x1),
                                                 static_cast<float>(cy), app->nowMs()));
        touch(engine::InputPhase::Ended, 2, x1 + d1, cy);
    }
    void drag(double x0, double y0, double x1, double y1) {
        touch(engine::InputPhase::Began, 1, x0, y0);
        for (int i = 1; i <= 8; ++i)
            touch(engine::InputPhase::Moved, 1, x0 + (x1 - x0) * i / 8, y0 + (y1 - y0) * i / 8);
        touch(engine::InputPhase::Ended, 1, x1, y1);
    }
    void advance(double ms) { app->advance(ms); }
    std::vector<std::string> played() const { return {audio.played().begin(), audio.played().end()}; }
    std::filesystem::path shot(const std::string& name) {
        const auto dir = std::filesystem::path(KESTRELLE_TEST_OUTPUT_DIR) / "play";
        std::filesystem::create_directories(dir);
        const auto path = dir / name;
        app->screenshot(path.string());
        return path;
    }

    std::unique_ptr<engine::App> app;
    std::unique_ptr<engine::Engine> eng;
    engine::effects::SilentAudio audio;
    FakePlayScene scene;
};

} // namespace playviews
