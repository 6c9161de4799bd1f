// GameScene.h — the play scene of the single-player game types (main sequence, daily and bonus
// pictures): the picture pair, the star row, the loupe button and the penalty countdown around the
// play timer; every judged tap goes to the game scene model, and the last found difference opens
// the result scene.
//
// GamePlayTimer and wrongTapReaction are the scene's rules on their own, so they are tested
// without a screen.
#pragma once

#include "Utils/times.h"

#include <functional>
#include <string>

// The play timer of one picture: seconds since the last tap (`timeAnswer`, only while unpaused)
// and seconds of play (`timeTotal`, also while paused, but not while the offer overlay is open).
class GamePlayTimer {
public:
    static constexpr int idleSeconds = 61; // the loupe prompt or the hints offer after this idle time

    struct Hooks {
        std::function<bool()> isPaused;
        std::function<bool()> showOfferPause;
        // "timeAnswer" on the tick that makes timeAnswer reach 61, "tick" on every other.
        std::function<void(const std::string& event)> gameTimerComplete;
    };

    explicit GamePlayTimer(Hooks hooks) : hooks_(std::move(hooks)) {}
    ~GamePlayTimer() { release(); }
    GamePlayTimer(const GamePlayTimer&) = delete;
    GamePlayTimer& operator=(const GamePlayTimer&) = delete;

    // Stops a running timer, sets both counts to 0 and starts ticking every 1000 ms.
    void startQuestion();
    void performTap() { timeAnswer_ = 0; }
    void release();

    int timeAnswer() const { return timeAnswer_; }
    int timeTotal() const { return timeTotal_; }
    bool isRunning() const { return timer_ != 0; }

private:
    void tick();

    Hooks hooks_;
    times::TimerHandle timer_ = 0;
    int timeAnswer_ = 0;
    int timeTotal_ = 0;
};

// What a wrong tap leads to in the single-player scene: every third one in a row a penalty, the
// others after the third the loupe prompt when a hint can be shown.
enum class WrongTapReaction { none, penalty, loupePrompt };
WrongTapReaction wrongTapReaction(int errors, bool completed, bool canPerformLoupe);
