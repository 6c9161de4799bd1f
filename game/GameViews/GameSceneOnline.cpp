/*
 * Drives a duel from two sources of finds, the player's taps and a one-second clock that also
 * holds the bot's schedule. Either find takes the same path: the picture view marks the zone, the
 * scene model judges it, the schedule moves on, and a flying star lights its slot on landing and
 * opens the result if the duel is complete. completed_ closes the duel to answers as soon as the
 * model reports completion, before that star lands. left_ lets the scene be left once, either for
 * the result or for the menu.
 */
#include "GameViews/GameSceneOnline.h"

#include "GameViews/GameResultScene.h"
#include "GameViews/GameScene.h"
#include "GameViews/TopPanel.h"
#include "Standins/serviceStandins.h"
#include "Utils/Design/designDisplay.h"
#include "Utils/Utils.h"

void GameDuelTimer::start() {
    release();
    // Waits in seconds, each counted from the latest find. If the player finds nothing, the bot
    // finds at seconds 5, 10, 18, 30, 45 and 65.
    timesEnemy_ = {5, 5, 8, 12, 15, 20};
    timeEnemy_ = timesEnemy_.front();
    timeGame_ = gameTime;
    timeTotal_ = 0;
    timer_ = times::newTimer(
        {.delay = 1000, .iterations = -1, .onComplete = [this](const times::TimerEvent&) { tick(); }});
}

// Drops the wait in progress even if it has not run out. A player's find at second 3 discards the
// 2 seconds left of the first wait and loads the second one, 5, so the bot's find moves to second
// 8. The call that empties the queue leaves -1, and later calls keep it.
void GameDuelTimer::performRightAnswer() {
    if (!timesEnemy_.empty()) timesEnemy_.pop_front();
    timeEnemy_ = timesEnemy_.empty() ? -1 : timesEnemy_.front();
}

// Clearing the handle makes a second call do nothing, so start(), the scene's onHide() and the
// destructor can each call this.
void GameDuelTimer::release() {
    if (timer_) times::cancelTimer(timer_);
    timer_ = 0;
}

void GameDuelTimer::tick() {
    ++timeTotal_;
    // The clock ends nothing; it stops at 00:00 rather than showing a negative time.
    if (timeGame_ > 0) --timeGame_;
    bool enemyAnswer = false;
    // True once per wait, on the step from 1 to 0. Both 0 and -1 fail the test, so the bot stays
    // quiet until performRightAnswer() loads another wait.
    if (timeEnemy_ > 0) enemyAnswer = --timeEnemy_ == 0;
    // Comes last because the callback may call performRightAnswer(), which replaces timeEnemy_;
    // the counters must be up to date by then.
    if (complete_) complete_(enemyAnswer ? "enemyAnswer" : "tick");
}

// ---------------------------------------------------------------------------------------------

namespace {

// The duel that the play-state hook describes. It is weak so that the hook, which outlasts the
// scene, does not keep it alive.
std::weak_ptr<GameSceneOnline> g_stateOwner;

// The cast is unchecked, so pass only pointers to this scene class; a scene already gone gives
// null.
std::shared_ptr<GameSceneOnline> lockScene(const std::weak_ptr<DesignScene>& weak) {
    return std::static_pointer_cast<GameSceneOnline>(weak.lock());
}

} // namespace

// Without a model nothing is built, which is why other methods test the views for null. Without a
// picture or a second player the views exist, but the clock is not started and the play-state hook
// is not claimed.
void GameSceneOnline::onCreate(const CreateEvent&) {
    GameModel* model = designScene::model();
    if (!model) {
        utils::printLine("GameSceneOnline: no game model");
        return;
    }
    // panelY is the panel's centre, hence the half height added below the top row; the pictures
    // begin 8 points under the panel's lower edge.
    const double panelY = designDisplay::safeOriginY + TopPanel::rowHeight + GameStarsViewOnline::height / 2;
    const double pairTop = panelY + GameStarsViewOnline::height / 2 + 8;

    gameView = GameView::newGame({.gameScene = this});
    gameView->view()->setPosition(designDisplay::centerX, pairTop);
    starsView = GameStarsViewOnline::newGame(view(), designDisplay::centerX, panelY);
    waitView = GameWaitView::newGame({.gameScene = this});
    waitView->view()->setPosition(designDisplay::centerX, designDisplay::centerY);
    gameTimer = std::make_unique<GameDuelTimer>([this](const std::string& e) { gameTimerComplete(e); });
    pauseButton = playScene::newPauseButton();
    view()->insert(pauseButton);
    // Also hides the pause button just made, since its visibility follows the flag.
    pauseGame(false);

    playScene::setPanelType("gameonline", [weak = weak_from_this()](const std::string& tap) {
        if (auto self = lockScene(weak)) self->topPanelTap(tap);
    });
    question_ = model->_gameSceneModel.startQuestion();
    if (!question_.gameQuestion || question_.players.size() < 2) {
        utils::printLine("GameSceneOnline: no picture or no opponent");
        return;
    }
    gameView->startQuestion({.gameQuestion = question_.gameQuestion});
    gameTimer->start();
    starsView->startQuestion({.gameQuestion = question_.gameQuestion,
                              .players = question_.players,
                              .gameTime = GameDuelTimer::gameTime});

    auto weak = weak_from_this();
    g_stateOwner = lockScene(weak);
    designScene::setPlayStateHook([](Json& play) {
        // The hook stays once set: outside a play scene the driver shows no picture in play.
        if (auto scene = g_stateOwner.lock())
            scene->extendPlayState(play);
        else
            play = nullptr;
    });
    // With no engine attached, suspendListener_ stays 0 and onHide() has nothing to remove.
    if (designScene::isAttached()) {
        auto& app = designScene::boundEngine().app();
        suspendListener_ = app.onSystemEvent([weak](engine::SystemEvent e) {
            if (e != engine::SystemEvent::Suspend) return;
            auto self = lockScene(weak);
            if (!self) return;
            // The game's own indicator (a store or ad request in progress) and the platform's.
            standins::stage().setActivityIndicator(false);
            designScene::boundEngine().app().native().setActivityIndicator(false);
            // Suspending the app ends the duel just as the back button does, including the saving
            // of a completed one.
            self->deviceBackButtonCallback();
        });
    }
}

void GameSceneOnline::onHide(const PhaseEvent& event) {
    if (event.phase != engine::ScenePhase::Will) return;
    // Gives up only this scene's own claim; one already made by another duel stays.
    if (g_stateOwner.lock().get() == this) g_stateOwner.reset();
    if (suspendListener_ && designScene::isAttached())
        designScene::boundEngine().app().removeSystemListener(suspendListener_);
    suspendListener_ = 0;
    if (gameView) gameView->release();
    if (starsView) starsView->release();
    if (waitView) waitView->release();
    // The tick callback holds a bare this, so the timer must not outlive the scene.
    if (gameTimer) gameTimer->release();
}

void GameSceneOnline::onEnterFrame(const FrameRecord&) {
    if (gameView) gameView->onEnterFrame();
}

void GameSceneOnline::gameTimerComplete(const std::string& event) {
    if (starsView) starsView->timerTick(gameTimer->timeGame());
    if (event == "enemyAnswer") enemyTapAnswer();
}

// Does not look at isPaused: the bot may find a zone while the player's star is flying or the
// penalty is running.
void GameSceneOnline::enemyTapAnswer() {
    if (left_ || completed_ || !gameView || question_.players.size() < 2) return;
    const auto zone = gameView->getFreeObject();
    // Returning here loads no new wait, so timeEnemy_ stays 0 and the bot is idle until the
    // player's next find.
    if (!zone) return;
    // Moves the schedule on at the find, not when the star lands, so the flight time does not
    // lengthen the bot's wait.
    gameTimer->performRightAnswer();
    // Index 0 is the local player and index 1 the bot.
    const auto& bot = question_.players[1];
    gameView->performAnswer({.isRight = true, .rightObject = zone, .player = bot});
    const AnswerResult answer =
        designScene::model()->_gameSceneModel.performAnswer({.isRight = true,
                                                             .player = bot,
                                                             .target = AnswerTarget{.id = zone->id},
                                                             .timeTotal = gameTimer->timeTotal()});
    // Set before the star takes off, so that taps and ticks during the flight are ignored.
    if (answer.completed) completed_ = answer;
    auto weak = weak_from_this();
    playScene::flyStar(view(), zone->getPosition(), starsView->starOnPosition(answer.rights),
                       bot->starImage(), [weak, answer, bot] {
                           auto self = lockScene(weak);
                           if (!self) return;
                           // Two stars can be in the air at once. Each carries its own copy of the
                           // answer, so it lights the slot numbered at its own find whichever
                           // lands first.
                           self->starsView->performAnswer(
                               {.isRight = true, .rights = answer.rights, .player = bot});
                           if (answer.completed) self->openResult(answer);
                       });
}

void GameSceneOnline::gameViewTapAnswer(const GameViewTapAnswerArgs& args) {
    // Once the sixth zone is found the duel is decided: a tap while its star flies answers nothing
    // (and must not report the completion again).
    if (left_ || completed_ || !gameView || question_.players.empty()) return;
    const auto& player = question_.players.front();
    gameView->performAnswer({.isRight = args.isRight, .rightObject = args.rightObject, .player = player});
    std::optional<AnswerTarget> target;
    if (args.isRight && args.rightObject) target = AnswerTarget{.id = args.rightObject->id};
    const AnswerResult answer = designScene::model()->_gameSceneModel.performAnswer(
        {.isRight = args.isRight, .player = player, .target = target, .timeTotal = gameTimer->timeTotal()});
    if (answer.completed) completed_ = answer;

    if (args.isRight && args.rightObject) {
        gameTimer->performRightAnswer();
        playScene::playSound("tapright");
        // Lasts for the star's flight; the landing callback below lifts it.
        pauseGame(true);
        auto weak = weak_from_this();
        playScene::flyStar(view(), args.rightObject->getPosition(), starsView->starOnPosition(answer.rights),
                           player->starImage(), [weak, answer, player] {
                               auto self = lockScene(weak);
                               if (!self) return;
                               self->starsView->performAnswer(
                                   {.isRight = true, .rights = answer.rights, .player = player});
                               self->pauseGame(false);
                               if (answer.completed) self->openResult(answer);
                           });
        return;
    }
    // Beyond the sound, only the penalty reaction has an effect here: play stays paused until the
    // wait view reports that it is done.
    playScene::playSound("taperror");
    // The bot's clock runs on through the penalty.
    if (wrongTapReaction(answer.errors, answer.completed, false) == WrongTapReaction::penalty) {
        pauseGame(true);
        auto weak = weak_from_this();
        waitView->start({.onComplete = [weak] {
            if (auto self = lockScene(weak)) self->pauseGame(false);
        }});
    }
}

// If the player has already gone to the menu, left_ is set and a star landing late opens nothing.
void GameSceneOnline::openResult(const AnswerResult& answer) {
    if (left_) return;
    left_ = true;
    // The result's title takes the place of the duel panel as a whole (its centre), not of its row
    // of stars, which runs near the panel's bottom edge.
    const auto& panel = starsView->view();
    const engine::Point centre = panel ? panel->localToContent(0, 0) : starsView->starOnPosition(1);
    playScene::openResult(*this, answer, centre, centre);
}

// Sets the flag and shows or hides the button, but does not stop the duel clock, which ticks on.
void GameSceneOnline::pauseGame(bool paused) {
    isPaused = paused;
    if (pauseButton) pauseButton->setVisible(paused);
}

void GameSceneOnline::deviceBackButtonCallback() {
    if (left_) return;
    left_ = true;
    // The completing star may still be flying. With left_ now set, openResult() will do nothing
    // when it lands, so the completed picture has to be kept and saved here.
    if (completed_) {
        GameModel& model = *designScene::model();
        resultScene::keepCompletedPicture(model, *completed_->gameQuestion, completed_->winner);
        model.saveGame();
    }
    openScene({.name = "menu", .effect = designScene::Effect::Fade});
}

void GameSceneOnline::extendPlayState(Json& play) const {
    // The model's snapshot is null while no picture is in play, and then there is nothing to
    // extend.
    if (!play.is_object()) return;
    if (gameView) gameView->extendPlayState(play);
    play["paused"] = isPaused;
    play["timeTotal"] = gameTimer ? gameTimer->timeTotal() : 0;
    play["timeGame"] = gameTimer ? gameTimer->timeGame() : 0;
    play["timeEnemy"] = gameTimer ? gameTimer->timeEnemy() : -1;
}

DESIGN_SCENE_REGISTER(GameSceneOnline, "GameViews.GameSceneOnline");
