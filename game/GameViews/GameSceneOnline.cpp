#include "GameViews/GameSceneOnline.h"

void GameDuelTimer::start() {
    release();
    timesEnemy_ = {5, 5, 8, 12, 15, 20};
    timeEnemy_ = timesEnemy_.front();
    timeGame_ = gameTime;
    timeTotal_ = 0;
    timer_ = times::newTimer(
        {.delay = 1000, .iterations = -1, .onComplete = [this](const times::TimerEvent&) { tick(); }});
}

void GameDuelTimer::performRightAnswer() {
    if (!timesEnemy_.empty()) timesEnemy_.pop_front();
    timeEnemy_ = timesEnemy_.empty() ? -1 : timesEnemy_.front();
}

void GameDuelTimer::release() {
    if (timer_) times::cancelTimer(timer_);
    timer_ = 0;
}

void GameDuelTimer::tick() {
    ++timeTotal_;
    // The clock ends nothing; it stops at 00:00 rather than showing a negative time.
    if (timeGame_ > 0) --timeGame_;
    bool enemyAnswer = false;
    if (timeEnemy_ > 0) enemyAnswer = --timeEnemy_ == 0;
    if (complete_) complete_(enemyAnswer ? "enemyAnswer" : "tick");
}
