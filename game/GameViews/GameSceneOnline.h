// GameSceneOnline.h — the duel: the local player and a bot search the same picture pair at once.
// The bot finds on a fixed schedule of delays, each counted afresh from the latest find of either
// side; its finds look like the player's, in red. The duel panel shows both players and a clock.
//
// GameDuelTimer is the duel's clock and the bot's schedule on their own, tested without a screen.
#pragma once

#include "Utils/times.h"

#include <deque>
#include <functional>
#include <string>

class GameDuelTimer {
public:
    static constexpr int gameTime = 120; // the clock shown to the players starts at 02:00

    // "enemyAnswer" on the tick at which the bot's wait has just run out, "tick" on every other.
    using Complete = std::function<void(const std::string& event)>;

    explicit GameDuelTimer(Complete gameTimerComplete) : complete_(std::move(gameTimerComplete)) {}
    ~GameDuelTimer() { release(); }
    GameDuelTimer(const GameDuelTimer&) = delete;
    GameDuelTimer& operator=(const GameDuelTimer&) = delete;

    // A fresh schedule and clock, ticking every 1000 ms.
    void start();
    // A find by either side: the bot waits the next interval of its schedule, or finds no more.
    void performRightAnswer();
    void release();

    const std::deque<int>& timesEnemy() const { return timesEnemy_; }
    int timeEnemy() const { return timeEnemy_; } // seconds to the bot's next find; -1: none
    int timeGame() const { return timeGame_; }
    int timeTotal() const { return timeTotal_; }
    bool isRunning() const { return timer_ != 0; }

private:
    void tick();

    Complete complete_;
    times::TimerHandle timer_ = 0;
    std::deque<int> timesEnemy_;
    int timeEnemy_ = -1;
    int timeGame_ = gameTime;
    int timeTotal_ = 0;
};
