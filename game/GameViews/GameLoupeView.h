// GameLoupeView.h — the loupe button under the pictures: the loupe balance on a counter that rolls
// toward the balance, taps passed to the play scene, an optional pulsing, and the loupe prompt (a
// pointing hand with a looping sound).
#pragma once

#include "GameViews/GamePlayScene.h"

#include <cstdint>
#include <memory>

namespace designText {
class DesignText;
}
namespace designAnimation {
class ScaleLoop;
}
class DesignSpine;

struct GameLoupeViewNewGameArgs {
    GamePlayScene* gameScene = nullptr;
};

class GameLoupeView : public std::enable_shared_from_this<GameLoupeView> {
public:
    static std::shared_ptr<GameLoupeView> newGame(const GameLoupeViewNewGameArgs& args);
    ~GameLoupeView();

    // Every frame: the counter steps toward the balance.
    void onEnterFrame();
    // Shows or hides the prompt; its sound plays once however often it is shown.
    void performHint(bool show);
    void startScaleAnimation(bool on);
    // Stops the prompt's sound and the pulsing and drops the prompt.
    void release();

    const engine::GroupPtr& view() const { return view_; }
    int64_t valueCurrent() const { return valueCurrent_; }
    bool isHintShowing() const { return hintShowing_; }
    int soundChannel() const { return soundChannel_; }
    bool isPulsing() const;
    const std::shared_ptr<DesignSpine>& hintView() const { return hintView_; }
    const std::shared_ptr<designText::DesignText>& counter() const { return counter_; }
    engine::DisplayObjectPtr button() const { return button_; } // named "game.loupe"

private:
    GameLoupeView() = default;
    int64_t balance() const;

    GamePlayScene* gameScene_ = nullptr;
    engine::GroupPtr view_;
    engine::DisplayObjectPtr button_;
    engine::GroupPtr loupeButtonGroup_;
    std::shared_ptr<designText::DesignText> counter_;
    std::shared_ptr<DesignSpine> hintView_;
    std::shared_ptr<designAnimation::ScaleLoop> scaleAnimation_;
    int64_t valueCurrent_ = 0;
    int soundChannel_ = 0;
    bool hintShowing_ = false;
};
