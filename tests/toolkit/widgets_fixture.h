// A headless engine with the toolkit attached, the game's sounds on a silent recording backend and
// virtual time: what the widget tests (buttons, images, animations, emitters, skeletons) share.
#pragma once

#include "GameModel/Sounds.h"
#include "Utils/Design/designEmitter.h"
#include "Utils/Design/designScene.h"
#include "Utils/Design/designSpine.h"
#include "Utils/Utils.h"
#include "Utils/files.h"
#include "Utils/times.h"

#include "engine/display_objects.h"
#include "engine/effects/audio_channels.h"
#include "engine/engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

struct WidgetsFixture : ::testing::Test {
    engine::App app{{.options = {.headless = true}, .resourceRoot = KESTRELLE_RESOURCES_DIR}};
    std::unique_ptr<engine::Engine> engine;
    engine::effects::SilentAudio audio;
    engine::GroupPtr root;

    void SetUp() override {
        ASSERT_TRUE(app.open()) << app.error();
        engine = std::make_unique<engine::Engine>(app);
        designScene::attach(*engine, nullptr);
        times::bind(app.clock(), app.timers());
        filesPath::setRoots({.resources = KESTRELLE_RESOURCES_DIR, .documents = KESTRELLE_TEST_OUTPUT_DIR});
        sounds.bind(&audio);
        sounds.initSounds();
        DebugVideo = false;
        designEmitter::_emitterData.clear();
        designSpine::_spineSkeletons.clear();
        utils::clearPrintedLines();
        root = engine::Group::create();
        engine->stage().insert(root);
    }
    void TearDown() override {
        root->removeSelf();
        sounds.bind(nullptr);
        designScene::detach();
        times::unbind();
        DebugVideo = false;
    }

    double now() const { return app.nowMs(); }
    void advance(double ms) { app.advance(ms); }
    // One raw touch through the engine's input queue, delivered on the next frame.
    void touch(engine::InputPhase phase, double x, double y, int64_t id = 1) {
        app.postInput(
            engine::InputEvent::touch(phase, id, static_cast<float>(x), static_cast<float>(y), now()));
        app.stepFrame(false);
    }
    // Down and up 50 ms apart, as the driver's tap.
    void tap(double x, double y) {
        touch(engine::InputPhase::Began, x, y);
        advance(50);
        touch(engine::InputPhase::Ended, x, y);
    }
    int played(const std::string& key) const {
        const auto& p = audio.played();
        return static_cast<int>(std::count(p.begin(), p.end(), key));
    }
    bool printed(const std::string& line) const {
        const auto& lines = utils::printedLines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    // Writes the current frame under the test-output folder; the path written.
    std::string screenshot(const std::string& name) {
        const auto path =
            (std::filesystem::path(KESTRELLE_TEST_OUTPUT_DIR) / "toolkit" / (name + ".png")).string();
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        const auto result = app.screenshot(path);
        EXPECT_TRUE(result.ok) << result.error;
        return path;
    }
};
