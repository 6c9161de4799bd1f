// GameSceneOnline.h — the duel: the local player and a bot search the same picture pair at once.
// The bot finds on a fixed schedule of delays, each counted afresh from the latest find of either
// side; its finds look like the player's, in red. The duel panel shows both players and a clock.
//
// GameDuelTimer is the duel's clock and the bot's schedule on their own, tested without a screen.
#pragma once

#include "GameViews/GameSceneModel.h"
#include "GameViews/GameStarsViewOnline.h"
#include "GameViews/GameView.h"
#include "GameViews/GameWaitView.h"
#include "Utils/Design/designScene.h"
#include "Utils/times.h"

#include <nlohmann/json.hpp>

#include <deque>
#include <functional>
#include <memory>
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

class GameSceneOnline final : public DesignScene, public GamePlayScene {
public:
    void onCreate(const CreateEvent& event) override;
    void onHide(const PhaseEvent& event) override;
    void onEnterFrame(const FrameRecord& frame) override;
    bool hasDeviceBackButtonCallback() const override { return true; }
    // Straight to the menu: the duel is abandoned, nothing is saved and no "Fail" is sent. A duel
    // already completed (its last star still flying) is kept as its result would keep it, and saved.
    void deviceBackButtonCallback() override;

    // GamePlayScene
    engine::GroupPtr playView() override { return view(); }
    void gameViewTapAnswer(const GameViewTapAnswerArgs& args) override;

    void gameTimerComplete(const std::string& event);
    void enemyTapAnswer();
    void pauseGame(bool paused);

    std::shared_ptr<GameView> gameView;
    std::shared_ptr<GameStarsViewOnline> starsView;
    std::shared_ptr<GameWaitView> waitView;
    std::unique_ptr<GameDuelTimer> gameTimer;
    engine::DisplayObjectPtr pauseButton;
    bool isPaused = false;

    void extendPlayState(nlohmann::json& play) const;

private:
    void openResult(const AnswerResult& answer);

    StartQuestionResult question_;
    std::optional<AnswerResult> completed_; // from the answer that completed the duel on, answers are ignored
    int suspendListener_ = 0;
    bool left_ = false; // the menu was asked for; later finds open nothing
};
