// GameWaitView.h — the penalty countdown after every third wrong tap in a row: a full-screen
// blocker, a pulsing red "penalty" title, falling snow and the counts 3, 2, 1 over 3.5 s.
#pragma once

#include "GameViews/GamePlayScene.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace engine {
class Text;
}
namespace engine::effects {
class ParticleEmitterObject;
}

struct GameWaitViewNewGameArgs {
    GamePlayScene* gameScene = nullptr;
};
struct GameWaitViewStartArgs {
    std::function<void()> onComplete;
};

class GameWaitView {
public:
    static constexpr double startDelayMs = 500;
    static constexpr double growMs = 750, shrinkMs = 250;

    static std::shared_ptr<GameWaitView> newGame(const GameWaitViewNewGameArgs& args);
    ~GameWaitView();

    // Runs the countdown; onComplete at its end (3500 ms later).
    void start(const GameWaitViewStartArgs& args);
    // Ends a running countdown without onComplete and removes the view.
    void release();

    // The scene places it at the screen's centre.
    const engine::GroupPtr& view() const { return view_; }
    bool isRunning() const { return running_; }
    int count() const { return count_; }

private:
    GameWaitView() = default;
    void step();
    void finish();

    GamePlayScene* gameScene_ = nullptr;
    engine::Engine* engine_ = nullptr;
    engine::GroupPtr view_;
    engine::DisplayObjectPtr fonButton_;
    std::shared_ptr<engine::effects::ParticleEmitterObject> emitter_;
    std::vector<engine::DisplayObjectPtr> images_; // count n at index n - 1
    std::shared_ptr<engine::Text> title_;
    std::function<void()> onComplete_;
    uint64_t timer_ = 0;
    uint64_t titlePulse_ = 0;
    int count_ = 0;
    bool running_ = false;
    unsigned run_ = 0; // a released or restarted countdown ignores the steps of the old run
};
