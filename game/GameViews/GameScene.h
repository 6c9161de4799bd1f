// GameScene.h — the play scene of the single-player game types (main sequence, daily and bonus
// pictures): the picture pair, the star row, the loupe button and the penalty countdown around the
// play timer; every judged tap goes to the game scene model, and the last found difference opens
// the result scene.
//
// GamePlayTimer and wrongTapReaction are the scene's rules on their own, so they are tested
// without a screen.
#pragma once

#include "GameViews/GameLoupeView.h"
#include "GameViews/GameSceneModel.h"
#include "GameViews/GameStarsView.h"
#include "GameViews/GameView.h"
#include "GameViews/GameWaitView.h"
#include "Utils/Design/designScene.h"
#include "Utils/times.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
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

// Helpers both play scenes share.
namespace playScene {
// A full-screen transparent object that swallows every tap and touch, hidden until shown.
engine::DisplayObjectPtr newPauseButton();
// Sets the top panel's type and its tap receiver; nothing before the panel exists.
void setPanelType(const std::string& type, std::function<void(const std::string&)> callback);
// Plays a sound of the sound table by key.
void playSound(const std::string& key);
// A star flying from a zone to a slot of a star row; `onLanded` runs when it arrives (never when the
// scene went first).
void flyStar(const engine::GroupPtr& group, engine::Point from, engine::Point to, const std::string& image,
             std::function<void()> onLanded);
// Opens the result scene for a completed picture; the victory stars take the star row's place.
void openResult(DesignScene& from, const AnswerResult& answer, engine::Point firstSlot,
                engine::Point lastSlot);
} // namespace playScene

class GameScene final : public DesignScene, public GamePlayScene {
public:
    void onCreate(const CreateEvent& event) override;
    void onHide(const PhaseEvent& event) override;
    void onEnterFrame(const FrameRecord& frame) override;
    bool hasDeviceBackButtonCallback() const override { return true; }
    void deviceBackButtonCallback() override;
    void showCoins() override;

    // GamePlayScene
    GameModel& playModel();
    engine::GroupPtr playView() override { return view(); }
    void gameViewTapAnswer(const GameViewTapAnswerArgs& args) override;
    void loupeViewTap() override;

    void gameTimerComplete(const std::string& event);
    void pauseGame(bool paused);
    void showSceneOffer(const std::string& name);

    std::shared_ptr<GameView> gameView;
    std::shared_ptr<GameStarsView> starsView;
    std::shared_ptr<GameLoupeView> loupeView;
    std::shared_ptr<GameWaitView> waitView;
    std::unique_ptr<GamePlayTimer> gameTimer;
    engine::DisplayObjectPtr pauseButton;
    bool isPaused = false;
    bool showOfferPause = false;
    std::shared_ptr<StudyManager::ZoomEffect> zoomGif;

    // The scene's fields of the driver's play state: paused, loupePrompt, timeAnswer, timeTotal.
    void extendPlayState(nlohmann::json& play) const;

private:
    void onStarLanded(const AnswerResult& answer);
    void studyTapAnswer(int rights);
    void stopZoomGif();
    bool canSpendLoupe();
    std::string studyStep(const std::string& tail) const;
    void openResult(const AnswerResult& answer);

    StartQuestionResult question_;
    std::optional<AnswerResult> completed_; // the answer that completed the picture, while its star flies
    double pairTop_ = 0;                    // canvas y of the picture pair's top edge
    double pairHeight_ = 0;
};
