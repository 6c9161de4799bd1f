#include "GameViews/GameScene.h"

void GamePlayTimer::startQuestion() {
    release();
    timeAnswer_ = 0;
    timeTotal_ = 0;
    timer_ = times::newTimer(
        {.delay = 1000, .iterations = -1, .onComplete = [this](const times::TimerEvent&) { tick(); }});
}

void GamePlayTimer::release() {
    if (timer_) times::cancelTimer(timer_);
    timer_ = 0;
}

void GamePlayTimer::tick() {
    bool reached = false;
    if (!(hooks_.isPaused && hooks_.isPaused())) {
        ++timeAnswer_;
        // Only the tick that counts up to the idle time fires it, so a pause at 61 does not
        // repeat the prompt on every later tick.
        reached = timeAnswer_ == idleSeconds;
    }
    if (!(hooks_.showOfferPause && hooks_.showOfferPause())) ++timeTotal_;
    if (hooks_.gameTimerComplete) hooks_.gameTimerComplete(reached ? "timeAnswer" : "tick");
}

WrongTapReaction wrongTapReaction(int errors, bool completed, bool canPerformLoupe) {
    if (completed || errors <= 0) return WrongTapReaction::none;
    if (errors % 3 == 0) return WrongTapReaction::penalty;
    if (errors > 3 && canPerformLoupe) return WrongTapReaction::loupePrompt;
    return WrongTapReaction::none;
}
