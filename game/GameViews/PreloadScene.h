// PreloadScene.h — the first scene: the background fades in while the model loads and the screen
// metrics settle; once both are done the game starts, once, and leads into the tutorial (the first
// main picture) or the main menu. No controls, no texts.
#pragma once

#include "Utils/Design/designScene.h"

#include "engine/display_objects.h"

class PreloadScene final : public DesignScene {
public:
    void onCreate(const CreateEvent& event) override;
    bool coversStageBackground() const override { return true; }
    void onHide(const PhaseEvent& event) override;

    // A "started" step that names a currency raises that balance to at least its default (set
    // directly, not through performEconomy).
    static void raiseDefaultEconomy(GameModel& model, const Json& step);

    // The two marks; the start runs when both are set, then both are cleared.
    bool startupDone = false; // GameModel::applicationStart has called back
    bool sceneLoaded = false; // the background has faded in
    bool started() const { return started_; }

private:
    void checkStart();
    void start();

    std::shared_ptr<engine::Image> background_;
    bool started_ = false;
};
