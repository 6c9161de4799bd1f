/*
 * Runs one picture of a single-player game from creation to the result scene or the way back to
 * the menu. A tap judged by the picture view goes to the game scene model, and its answer drives
 * the rest: a flying star for a right tap, a penalty or loupe prompt for a wrong one. A finished
 * star flight updates the row, moves the tutorial on and, after the last zone, opens the result.
 * The pause flags are shared by the flights, penalties, offers and tutorial, and the play timer
 * reads them on each tick. Delayed callbacks that may outlive the scene hold it weakly and give up
 * once it is gone.
 */
#include "GameViews/GameScene.h"

#include "GameModel/Sounds.h"
#include "GameViews/GameResultScene.h"
#include "GameViews/TopPanel.h"
#include "Utils/Design/designAnimation.h"
#include "Utils/Design/designDisplay.h"
#include "Utils/Utils.h"

// Releasing first keeps a restart, such as the one at the end of the tutorial, from leaving two
// timers counting into the same fields. The callback holds a plain `this`, which the destructor's
// release() makes possible.
void GamePlayTimer::startQuestion() {
    release();
    timeAnswer_ = 0;
    timeTotal_ = 0;
    timer_ = times::newTimer(
        {.delay = 1000, .iterations = -1, .onComplete = [this](const times::TimerEvent&) { tick(); }});
}

// Can be called repeatedly: the zero handle marks a stopped timer. The counts are kept, so they
// can still be read after the stop.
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
    // Counted apart from the idle time: ten ticks of which three fall into a star's flight give
    // timeAnswer 7 but timeTotal 10. The hook below runs after both counts, because it may open an
    // offer and so reset the idle time through performTap().
    if (!(hooks_.showOfferPause && hooks_.showOfferPause())) ++timeTotal_;
    if (hooks_.gameTimerComplete) hooks_.gameTimerComplete(reached ? "timeAnswer" : "tick");
}

// The order of the tests matters. Zero errors must leave first, since 0 % 3 is 0 and would bring a
// penalty; the multiple of three comes before the loupe, so 6 is a penalty although it is above 3.
// With a loupe available, errors 1 to 6 give none, none, penalty, loupePrompt, loupePrompt,
// penalty.
WrongTapReaction wrongTapReaction(int errors, bool completed, bool canPerformLoupe) {
    if (completed || errors <= 0) return WrongTapReaction::none;
    if (errors % 3 == 0) return WrongTapReaction::penalty;
    if (errors > 3 && canPerformLoupe) return WrongTapReaction::loupePrompt;
    return WrongTapReaction::none;
}

// ---------------------------------------------------------------------------------------------

namespace playScene {

engine::DisplayObjectPtr newPauseButton() {
    auto blocker = engine::newTouchBlocker(designDisplay::centerX, designDisplay::centerY,
                                           designDisplay::screenFW, designDisplay::screenFH);
    blocker->setVisible(false);
    return blocker;
}

void setPanelType(const std::string& type, std::function<void(const std::string&)> callback) {
    if (auto* panel = topPanel::get()) panel->updatePanelType({.t = type, .callback = std::move(callback)});
}

void playSound(const std::string& key) {
    sounds.playSound({.key = key});
}

void flyStar(const engine::GroupPtr& group, engine::Point from, engine::Point to, const std::string& image,
             std::function<void()> onLanded) {
    auto star = designAnimation::flyingObject(
        {.group = group, .start = {from.x, from.y}, .finish = {to.x, to.y}, .image = image});
    star->start({.onComplete = std::move(onLanded)});
}

void openResult(DesignScene& from, const AnswerResult& answer, engine::Point firstSlot,
                engine::Point lastSlot) {
    // The row's line: halfway between its first and last slot.
    const engine::Point row{(firstSlot.x + lastSlot.x) / 2, (firstSlot.y + lastSlot.y) / 2};
    from.openScene(
        {.name = "GameResultScene",
         .params = designScene::SceneCreateParams{
             .parent = from.weak_from_this(),
             .viewData = ResultViewData{
                 .gameQuestion = answer.gameQuestion, .starsPositions = row, .winner = answer.winner}}});
}

} // namespace playScene

namespace {

// The play scene whose fields the driver's play state shows.
std::weak_ptr<GameScene> g_stateOwner;

// An absent key or a value that is not a boolean counts as false. So does a step that is no JSON
// object, as find() then returns end().
bool stepFlag(const Json& step, const char* key) {
    const auto it = step.find(key);
    return it != step.end() && it->is_boolean() && it->get<bool>();
}

} // namespace

// Needs an existing model, since the pointer is not tested here. onCreate and onHide ask
// designScene::model() themselves because they handle its absence.
GameModel& GameScene::playModel() {
    return *designScene::model();
}

// Builds the views and the timer, asks the model for a picture, and only then starts the views,
// the clock and the tutorial. Without a model it stops before any view exists, which is why later
// methods test the view pointers; without a picture the views exist but the timer never starts.
void GameScene::onCreate(const CreateEvent&) {
    GameModel* model = designScene::model();
    if (!model) {
        utils::printLine("GameScene: no game model");
        return;
    }
    playScene::playSound("nextstart");

    const auto field = designScene::gameFieldSizeAndBorders().fieldSize;
    // Two fields, one above the other, with a gap of 10. A field height of 300 gives a pair 610
    // high whose top lies 275 above the screen's centre, as the pair is shifted down by 30. The
    // other views are placed from these two values.
    pairHeight_ = 2 * field.height + 10;
    pairTop_ = designDisplay::centerY - pairHeight_ / 2 + 30;

    gameView = GameView::newGame({.gameScene = this});
    gameView->view()->setPosition(designDisplay::centerX, pairTop_);
    starsView = GameStarsView::newGame({.gameScene = this});
    starsView->view()->setPosition(designDisplay::centerX, pairTop_ - 45);
    loupeView = GameLoupeView::newGame({.gameScene = this});
    loupeView->view()->setPosition(designDisplay::centerX, pairTop_ + pairHeight_ + 72);
    waitView = GameWaitView::newGame({.gameScene = this});
    waitView->view()->setPosition(designDisplay::centerX, designDisplay::centerY);
    // The hooks can hold a plain `this` because the scene owns the timer, and destroying the timer
    // cancels its ticks.
    gameTimer = std::make_unique<GamePlayTimer>(
        GamePlayTimer::Hooks{// An open offer pauses the game too, whatever else unpaused it meanwhile.
                             .isPaused = [this] { return isPaused || showOfferPause; },
                             .showOfferPause = [this] { return showOfferPause; },
                             .gameTimerComplete = [this](const std::string& e) { gameTimerComplete(e); }});
    pauseButton = playScene::newPauseButton();
    view()->insert(pauseButton);
    // Comes after the blocker is made, so that the flag and the blocker's visibility start out in
    // agreement.
    pauseGame(false);

    question_ = model->_gameSceneModel.startQuestion();
    if (!question_.gameQuestion) {
        utils::printLine("GameScene: no picture to play");
        // The back button still leads out.
        playScene::setPanelType("game", [weak = weak_from_this()](const std::string& tap) {
            if (auto self = weak.lock()) self->topPanelTap(tap);
        });
        return;
    }
    gameView->startQuestion({.gameQuestion = question_.gameQuestion});
    starsView->startQuestion({.gameQuestion = question_.gameQuestion, .players = question_.players});
    gameTimer->startQuestion();

    // Registered only once a picture is in play. The owner is a weak pointer, so the hook, which
    // outlasts the scene, does not keep it alive.
    g_stateOwner = std::static_pointer_cast<GameScene>(shared_from_this());
    designScene::setPlayStateHook([](Json& play) {
        // The hook stays once set: outside a play scene the driver shows no picture in play.
        if (auto scene = g_stateOwner.lock())
            scene->extendPlayState(play);
        else
            play = nullptr;
    });

    // Asks whether the tutorial has a step for the start of this picture; the answer picks the
    // panel type and whether the clock runs.
    const bool study = model->_studyManager.performStudy(studyStep("_started")).value;
    // A tap other than back hides the prompt and pauses before the panel's action runs. If the
    // action leads to showSceneOffer, that method ends the pause, either at once when another
    // overlay is open or when the offer closes.
    auto callback = [weak = weak_from_this()](const std::string& tap) {
        auto self = std::static_pointer_cast<GameScene>(weak.lock());
        if (!self) return;
        if (tap != "back") {
            self->loupeView->performHint(false);
            self->pauseGame(true);
        }
        self->topPanelTap(tap);
    };
    if (study) {
        playScene::setPanelType("gamestudy", callback);
        // The clock stands still during the tutorial, so no idle prompt interrupts it. It restarts
        // from zero when the closing button is tapped. The first hint goes through loupeViewTap,
        // so it is charged like a player's own.
        gameTimer->release();
        loupeViewTap();
    } else {
        playScene::setPanelType("game", callback);
    }
}

// Acts once, before the scene goes. The zoom hint is stopped ahead of gameView's release because
// stopping it also takes its listener off that view.
void GameScene::onHide(const PhaseEvent& event) {
    if (event.phase != engine::ScenePhase::Will) return;
    // Cleared only by its owner: if another play scene has registered meanwhile, its entry must
    // survive.
    if (g_stateOwner.lock().get() == this) g_stateOwner.reset();
    stopZoomGif();
    if (GameModel* model = designScene::model()) model->_studyManager.clearCurrentDisplay();
    if (gameView) gameView->release();
    if (starsView) starsView->release();
    if (loupeView) loupeView->release();
    if (waitView) waitView->release();
    if (gameTimer) gameTimer->release();
}

void GameScene::onEnterFrame(const FrameRecord&) {
    if (gameView) gameView->onEnterFrame();
    if (loupeView) loupeView->onEnterFrame();
}

// Builds the key of a tutorial step: type "default", index 3 and the tail "_tapanswer_2" give
// "question_default_3_tapanswer_2". The step table has to use exactly this form.
std::string GameScene::studyStep(const std::string& tail) const {
    const auto* type = designScene::model()->_gameSceneModel.gameType();
    return "question_" + (type ? type->name : std::string()) + "_" + std::to_string(question_.questionIndex) +
           tail;
}

// Lets the model judge first, since the star's slot, the penalty and the end of the picture all
// come from its answer. The first player is the one tapping; these game types have no opponent.
void GameScene::gameViewTapAnswer(const GameViewTapAnswerArgs& args) {
    GameModel& model = playModel();
    if (!question_.gameQuestion || question_.players.empty()) return;
    const auto& player = question_.players.front();
    std::optional<AnswerTarget> target;
    if (args.isRight && args.rightObject) target = AnswerTarget{.id = args.rightObject->id};
    const AnswerResult answer = model._gameSceneModel.performAnswer(
        {.isRight = args.isRight, .player = player, .target = target, .timeTotal = gameTimer->timeTotal()});

    loupeView->performHint(false);
    gameTimer->performTap();
    gameView->performAnswer({.isRight = args.isRight, .rightObject = args.rightObject, .player = player});

    // Kept before the star takes off, so that leaving during the flight still finds the completed
    // picture in deviceBackButtonCallback.
    if (answer.completed) completed_ = answer;
    if (args.isRight && args.rightObject) {
        playScene::playSound("tapright");
        // The blocker takes further taps until onStarLanded lifts the pause, so zones are answered
        // one flight at a time. The star aims at the slot numbered by the zones found so far: the
        // third zone flies to slot 3. The lambda copies the answer because this call has ended by
        // the time the star lands.
        pauseGame(true);
        auto weak = weak_from_this();
        playScene::flyStar(view(), args.rightObject->getPosition(), starsView->starOnPosition(answer.rights),
                           player->starImage(), [weak, answer] {
                               if (auto self = std::static_pointer_cast<GameScene>(weak.lock()))
                                   self->onStarLanded(answer);
                           });
        return;
    }
    playScene::playSound("taperror");
    // The picture view is asked for a possible loupe only where the reply matters: at 4, 5, 7 or 8
    // errors, but not at 3 or 6, which lead to a penalty anyway.
    const bool canLoupe = answer.errors > 3 && answer.errors % 3 != 0 && gameView->canPerformLoupe().value;
    switch (wrongTapReaction(answer.errors, answer.completed, canLoupe)) {
    case WrongTapReaction::penalty: {
        pauseGame(true);
        auto weak = weak_from_this();
        waitView->start({.onComplete = [weak] {
            if (auto self = std::static_pointer_cast<GameScene>(weak.lock())) self->pauseGame(false);
        }});
        break;
    }
    case WrongTapReaction::loupePrompt:
        loupeView->performHint(true);
        break;
    case WrongTapReaction::none:
        break;
    }
}

// The pause is lifted before the tutorial step, because that step may pause again for its
// full-screen button; in the opposite order the new pause would be lost.
void GameScene::onStarLanded(const AnswerResult& answer) {
    starsView->performAnswer({.isRight = true, .rights = answer.rights});
    pauseGame(false);
    studyTapAnswer(answer.rights);
    if (answer.completed) openResult(answer);
}

// `answer` must not refer to completed_ itself, which is emptied before `answer` is read.
// onStarLanded passes the copy held by the flight.
void GameScene::openResult(const AnswerResult& answer) {
    completed_.reset(); // the result scene records it from here
    playScene::openResult(*this, answer, starsView->starOnPosition(1),
                          starsView->starOnPosition(GameStarsView::slots));
}

// Does nothing when no zoom hint is showing, so it can be called at any time. An empty listener
// replaces the hint's own.
void GameScene::stopZoomGif() {
    if (!zoomGif) return;
    if (gameView) gameView->addZoomListener({});
    zoomGif->stop();
    zoomGif.reset();
}

// Runs the tutorial step tied to the number of zones found; a picture without such a step returns
// at once. If a step sets several flags, only the first of hint, zoom and toCompleted counts.
void GameScene::studyTapAnswer(int rights) {
    GameModel& model = playModel();
    const auto result = model._studyManager.performStudy(studyStep("_tapanswer_" + std::to_string(rights)));
    if (!result.value) return;
    // A zone found while the zoom hint is up ends that hint without a pinch, and the loupe that
    // the pinch would have brought is shown now.
    if (zoomGif) {
        stopZoomGif();
        loupeViewTap();
    }
    const Json& step = result.params;
    if (stepFlag(step, "hint")) {
        loupeViewTap();
    } else if (stepFlag(step, "zoom")) {
        // A quarter of the pair's height is about the middle of the upper picture; the effect sits
        // 50 to the right of and 50 above that point.
        zoomGif = model._studyManager.getZoomEffect(
            {.x = designDisplay::centerX + 50, .y = pairTop_ + pairHeight_ / 4 - 50});
        auto weak = weak_from_this();
        // In the simulator, where a pinch is awkward, any touch on a picture counts; the reports
        // the containers send on every frame do not, or the hint would end before it is seen.
        const bool anyTouch = environment.this_ == EnvironmentDescriptor::simulator;
        gameView->addZoomListener([weak, anyTouch](const GameViewZoomEvent& e) {
            const bool touch = e.t == "began" || e.t == "ended" || e.t == "scaleBegan" || e.t == "scaleEnded";
            if (anyTouch ? !touch : e.t != "scaleEnded") return;
            auto self = std::static_pointer_cast<GameScene>(weak.lock());
            if (!self || !self->zoomGif) return;
            // Not from inside the view's own dispatch: the listener it is calling goes here.
            times::newTimer({.delay = 1, .onComplete = [weak](const times::TimerEvent&) {
                                 auto scene = std::static_pointer_cast<GameScene>(weak.lock());
                                 // Tested again after the delay: several touches can each start a
                                 // timer before the first fires, and the scene may hide in
                                 // between. The later ones find no zoom hint and stop, so only one
                                 // loupe is spent.
                                 if (!scene || !scene->zoomGif) return;
                                 scene->stopZoomGif();
                                 scene->loupeViewTap();
                             }});
        });
    } else if (stepFlag(step, "toCompleted")) {
        gameView->enableTouchIteraction(false);
        // The tutorial's button takes the touches; the pause button beneath it takes the taps, so
        // the tap on the button cannot also answer for a zone under it.
        pauseGame(true);
        auto weak = weak_from_this();
        model._studyManager.getFullButton({.onTap = [weak](const StudyManager::TapEvent&) {
            auto self = std::static_pointer_cast<GameScene>(weak.lock());
            if (!self) return;
            // Undoes the step's preparations: the blocker goes, the clock stopped in onCreate
            // starts from zero and the pictures take touches again. The time reported for this
            // picture therefore counts from this tap.
            self->pauseGame(false);
            self->gameTimer->startQuestion();
            self->loupeView->startScaleAnimation(true);
            self->gameView->enableTouchIteraction(true);
            self->playModel()._studyManager.performStudy("completed");
            // The tutorial is over: the panel gets its back button and coin counter back.
            playScene::setPanelType("game", [weak](const std::string& tap) {
                auto scene = std::static_pointer_cast<GameScene>(weak.lock());
                if (!scene) return;
                if (tap != "back") {
                    scene->loupeView->performHint(false);
                    scene->pauseGame(true);
                }
                scene->topPanelTap(tap);
            });
        }});
        // The type is checked before get(), which throws for a value that is not a string. The
        // text is placed 10 below the middle of the pair.
        const auto text = step.find("text");
        model._studyManager.getText(
            {.text = text != step.end() && text->is_string() ? text->get<std::string>() : "",
             .x = designDisplay::centerX,
             .y = pairTop_ + pairHeight_ / 2 + 10});
    }
}

// Only asks whether one loupe can be paid for. The actual payment is the same request without the
// type, made in loupeViewTap.
bool GameScene::canSpendLoupe() {
    return playModel().performEconomy({.price = {{"loupe", -1}}, .type = "checkCanSpend"}).result;
}

// Serves the loupe button as well as the tutorial's hints. A player who cannot pay gets the hints
// offer before the picture view is asked for anything.
void GameScene::loupeViewTap() {
    if (!gameView) return;
    loupeView->performHint(false);
    gameTimer->performTap();
    if (!canSpendLoupe()) {
        showSceneOffer("hints");
        return;
    }
    // Payment comes last and depends on performLoupe() succeeding, so a loupe that could not be
    // shown costs nothing.
    if (gameView->canPerformLoupe().value && gameView->performLoupe())
        playModel().performEconomy({.price = {{"loupe", -1}}});
}

// Reacts only to the tick that reaches the idle limit. A player who can pay sees the prompt,
// provided a loupe can be shown; one who cannot gets the offer.
void GameScene::gameTimerComplete(const std::string& event) {
    if (event != "timeAnswer" || !gameView) return;
    if (canSpendLoupe()) {
        if (gameView->canPerformLoupe().value) loupeView->performHint(true);
    } else {
        showSceneOffer("hints");
    }
}

// A plain flag, not a counter: one call with false ends the pause whoever began it. An open offer
// therefore has its own flag, which keeps the timer stopped even then.
void GameScene::pauseGame(bool paused) {
    isPaused = paused;
    if (pauseButton) pauseButton->setVisible(paused);
}

void GameScene::showSceneOffer(const std::string& name) {
    // With another overlay open the offer cannot open, and the game must not stay paused for it.
    if (designScene::isSceneHasOverlay()) {
        pauseGame(false);
        return;
    }
    // Resets the idle time, so after the offer closes a full idle period must pass before the next
    // prompt.
    gameTimer->performTap();
    pauseGame(true);
    showOfferPause = true;
    auto weak = weak_from_this();
    showOfferOverlay({.name = name, .parentCallback = [weak](const designScene::ParentEvent&) {
                          auto self = std::static_pointer_cast<GameScene>(weak.lock());
                          if (!self) return;
                          self->pauseGame(false);
                          self->showOfferPause = false;
                      }});
}

void GameScene::showCoins() {
    showSceneOffer("shop");
}

// A completed picture still waiting for its star is recorded, while an unfinished one is reported
// through exitGame(). Saving follows both, so the coins just paid are in the save before the menu
// opens.
void GameScene::deviceBackButtonCallback() {
    GameModel& model = playModel();
    if (completed_) {
        // Left while the last star flew: the picture is complete, so it is kept and paid for as the
        // result scene would, and no "Fail" follows its "Complete".
        resultScene::keepCompletedPicture(model, *completed_->gameQuestion, completed_->winner);
        completed_.reset();
    } else if (question_.gameQuestion) {
        model._gameSceneModel.exitGame();
    }
    model.saveGame();
    openScene({.name = "menu", .effect = designScene::Effect::Fade});
}

void GameScene::extendPlayState(Json& play) const {
    // Only an object can take the fields below; indexing a JSON value of another type by a string
    // key can throw.
    if (!play.is_object()) return;
    if (gameView) gameView->extendPlayState(play);
    play["paused"] = isPaused;
    play["loupePrompt"] = loupeView && loupeView->isHintShowing();
    play["timeAnswer"] = gameTimer ? gameTimer->timeAnswer() : 0;
    play["timeTotal"] = gameTimer ? gameTimer->timeTotal() : 0;
}

DESIGN_SCENE_REGISTER(GameScene, "GameViews.GameScene");
