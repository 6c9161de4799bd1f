// GameWaitView.h — the penalty countdown after every third wrong tap in a row: a full-screen
// blocker, a pulsing red "penalty" title on a dark plate, falling snow and the counts 3, 2, 1 over 3.5 s.
#pragma once

#include "GameViews/GamePlayScene.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace designText {
class OutlineText;
}
namespace designAnimation {
class ScaleLoop;
}
namespace designEmitter {
class Emitter;
}

struct GameWaitViewNewGameArgs {
    GamePlayScene* gameScene = nullptr;
};
struct GameWaitViewStartArgs {
    std::function<void()> onComplete;
};

class GameWaitView : public std::enable_shared_from_this<GameWaitView> {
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
    const engine::DisplayObjectPtr& fonButton() const { return fonButton_; }
    const std::shared_ptr<designText::OutlineText>& title() const { return title_; }
    const engine::DisplayObjectPtr& titlePlate() const { return titlePlate_; }
    const std::vector<engine::DisplayObjectPtr>& images() const { return images_; }
    bool isSnowing() const;
    bool isRunning() const { return running_; }
    int count() const { return count_; }

private:
    GameWaitView() = default;
    void step();
    void finish();

    GamePlayScene* gameScene_ = nullptr;
    engine::GroupPtr view_;
    engine::DisplayObjectPtr fonButton_;
    std::shared_ptr<designEmitter::Emitter> emitter_;
    std::vector<engine::DisplayObjectPtr> images_; // count n at index n - 1
    std::shared_ptr<designText::OutlineText> title_;
    engine::DisplayObjectPtr titlePlate_; // under the title's letters
    std::shared_ptr<designAnimation::ScaleLoop> titlePulse_;
    std::function<void()> onComplete_;
    uint64_t timer_ = 0;
    int count_ = 0;
    bool running_ = false;
    unsigned run_ = 0; // a released or restarted countdown ignores the steps of the old run
};
