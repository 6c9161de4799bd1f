// PreloadScene.h — the first scene: the background and the logo's first frame show from the first
// drawn frame while the model loads and the screen metrics settle; once both are done the game
// starts, once, and leads into the tutorial (the first main picture) or the main menu. No controls,
// no texts.
#pragma once

#include "Utils/Design/designScene.h"

#include "engine/display_objects.h"

#include <cstdint>

class PreloadScene final : public DesignScene {
public:
    static constexpr double titleHoldMs = 500; // the start frame shows at least this long
    ~PreloadScene() override;

    void onCreate(const CreateEvent& event) override;
    bool coversStageBackground() const override { return true; }
    void onHide(const PhaseEvent& event) override;

    // A "started" step that names a currency raises that balance to at least its default (set
    // directly, not through performEconomy).
    static void raiseDefaultEconomy(GameModel& model, const Json& step);

    // The two marks; the start runs when both are set, then both are cleared.
    bool startupDone = false; // GameModel::applicationStart has called back
    bool sceneLoaded = false; // the screen's metrics have settled and the start frame is laid out
    bool started() const { return started_; }

private:
    void showStartFrame();
    void checkStart();
    void start();

    std::shared_ptr<engine::Image> background_;
    engine::DisplayObjectPtr logo_;
    uint64_t holdTimer_ = 0;
    bool started_ = false;
};
