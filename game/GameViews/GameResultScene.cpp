/*
 * Lays out the screen shown after a picture is finished and settles its reward: title, six stars,
 * the picture with its circles, a progress bar and the buttons. The kind of game, a replay and a
 * bot's win are first reduced to one variant, which later steps consult instead of testing the
 * game type again. Creation builds everything, then the star tween runs, and its end pays the
 * coins, shows a button or offers a video. In the variant with the progress bar, the main button
 * waits for the bar instead. Input handlers ignore taps while pause is set, and callbacks hold the
 * scene weakly, so it may go away under them.
 */
#include "GameViews/GameResultScene.h"

#include "GameModel/Ads.h"
#include "GameModel/Locales.h"
#include "GameViews/GameCompleteScene.h"
#include "GameViews/GameScene.h"
#include "GameViews/TopPanel.h"
#include "Utils/Design/designButton.h"
#include "Utils/Design/designDisplay.h"
#include "Utils/Design/designImage.h"
#include "Utils/Design/designText.h"
#include "Utils/Utils.h"

#include <algorithm>
#include <cmath>

// Maps the kind of game, a replay and the winner to what the screen shows, pays and does next.
// Order matters: online is settled first, so the replay flag has no effect there, and botWon is
// read nowhere else. For example, a repeated "days" picture gives replayOffer with the menu
// action, while a first "days" picture gives payStarsThenButton.
ResultVariant resultVariant(const std::string& gameType, bool replay, bool botWon) {
    using A = ResultVariant::AfterStars;
    using M = ResultVariant::MainAction;
    if (gameType == "online") {
        if (botWon) return {.afterStars = A::buttonOnly, .mainAction = M::menu, .defeat = true};
        return {.afterStars = A::payStarsThenButton, .mainAction = M::menu};
    }
    const M action = gameType == "days" ? M::menu : M::nextPicture;
    // Only these two types withhold the coins on a replay. A repeated picture of another offline
    // type falls through to the last return and pays as usual.
    if (replay && (gameType == "days" || gameType == "bonus"))
        return {.afterStars = A::replayOffer, .mainAction = action};
    if (gameType == "days") return {.afterStars = A::payStarsThenButton, .mainAction = action};
    // Here the stars only pay. The main button is brought in by the end of the progress animation
    // in onShow, so showProgress and payStars belong together: without the bar nothing would
    // reveal the button.
    return {.showProgress = true, .afterStars = A::payStars, .mainButtonPulses = true, .mainAction = action};
}

// ---------------------------------------------------------------------------------------------

namespace {

constexpr double buttonW = 357.5, buttonH = 110;
constexpr double starsLineY = 100; // the victory stars' line below the title's centre
constexpr double progressW = 327.5, progressH = 17.5;

// Gives null once the scene is gone, so callers must test the result. The static cast holds
// because the weak pointers passed in come from this scene's own weak_from_this().
std::shared_ptr<GameResultScene> lockScene(const std::weak_ptr<DesignScene>& weak) {
    return std::static_pointer_cast<GameResultScene>(weak.lock());
}

std::shared_ptr<engine::Image> interfaceImage(const engine::GroupPtr& group, const std::string& file,
                                              double w, double h, double x = 0, double y = 0) {
    return designImage::newImage(
        {.group = group, .image = designImage::interfacePath(file), .width = w, .height = h, .x = x, .y = y});
}

} // namespace

namespace resultScene {

// Adds a title image whose file and size come from the locale record, so it can differ by
// language. Stored sizes and offset are halved: a "w" of 400 is drawn 200 wide. A key that holds
// no object, or an object without "image", adds nothing.
void headerImage(const engine::GroupPtr& group, const std::string& key) {
    const Json record = locales.value(key);
    if (!record.is_object() || !record.contains("image")) return;
    const double w = record.value("w", 0.0) / 2, h = record.value("h", 0.0) / 2;
    interfaceImage(group, record.value("image", std::string()) + ".png", w, h, 0, record.value("y", 0.0) / 2);
}

// Builds the picture with a circle on each zone, whether or not anybody found it. The group is
// returned without a parent, centred on its own origin, so the caller has to place and insert it.
engine::GroupPtr completedPicture(const GameQuestion& question,
                                  const std::vector<std::shared_ptr<GamePlayer>>& players) {
    const auto field = designScene::gameFieldSizeAndBorders().fieldSize;
    auto group = engine::Group::create();
    designImage::newImage({.group = group,
                           .image = question.questionImageFile(true),
                           .width = field.width,
                           .height = field.height});
    // The circles go into a container of the field's size, so one near the border is cut off at
    // the picture's edge.
    auto clip = engine::Container::create(field.width, field.height);
    group->insert(clip);
    for (const auto& zone : question.questionZones()) {
        // The plain circle is the default. Only a bot that found the zone replaces it with its
        // own, and null players are skipped.
        std::string circle = "circle.png";
        for (const auto& p : players)
            if (p && p->isBot() && p->isRightId(zone.id)) circle = p->circleImage();
        interfaceImage(clip, circle, 2 * zone.r, 2 * zone.r, zone.x, zone.y);
    }
    return group;
}

// Settles a finished picture without building the scene: it marks the picture completed and pays
// the coins in one go where the variant pays. It follows the same variant rules as the scene, so a
// lost duel or a repeated "days" or "bonus" picture pays nothing. It does not save the game, and a
// null winner counts as not being a bot.
void keepCompletedPicture(GameModel& model, const GameQuestion& question,
                          const std::shared_ptr<GamePlayer>& winner) {
    auto& sceneModel = model._gameSceneModel;
    auto* manager = sceneModel.gameQuestionManager();
    const auto* type = sceneModel.gameType();
    if (!manager || !question.question()) return;
    // Must be read before setQuestionCompleted below, so that the answer describes the state
    // before this play.
    const bool replay = manager->isQuestionRepeated(*question.question());
    const auto variant = resultVariant(type ? type->name : "", replay, winner && winner->isBot());
    manager->setQuestionCompleted(*question.question());
    using A = ResultVariant::AfterStars;
    if (variant.afterStars == A::payStars || variant.afterStars == A::payStarsThenButton)
        model.performEconomy({.price = {{"coin", starsPaid}}});
}

} // namespace resultScene

void GameResultScene::onCreate(const CreateEvent& event) {
    GameModel* model = designScene::model();
    // The pointer form of any_cast gives null when the params hold another type, instead of
    // throwing, so the check below covers that case too.
    const auto* data = std::any_cast<ResultViewData>(&event.params.viewData);
    if (!model || !data || !data->gameQuestion) {
        utils::printLine("GameResultScene: no completed picture");
        // With nothing built, no animation will ever clear pause, so it is cleared here.
        // data_.gameQuestion stays empty, which is what makes onShow return early.
        pause = false;
        return;
    }
    // Copied before anything else uses it: the question reference below points into data_, and
    // later callbacks read the winner and the question from it.
    data_ = *data;
    auto& sceneModel = model->_gameSceneModel;
    auto* manager = sceneModel.gameQuestionManager();
    const auto* type = sceneModel.gameType();
    const auto& question = *data_.gameQuestion->question();
    // Both are read before the picture is marked completed.
    setPosition_ = manager ? manager->questionIndexByGroup().value_or(0) : 0;
    replay_ = manager && manager->isQuestionRepeated(question);
    const bool botWon = data_.winner && data_.winner->isBot();
    variant_ = resultVariant(type ? type->name : "", replay_, botWon);

    const double rowY = data_.starsPositions.y;
    // Built even for a defeat, because the layout below is measured from victoryGroup and the star
    // tween that leads to the button runs on its stars. buildDefeat only hides it, so it has to
    // come second.
    buildVictory(rowY);
    if (variant_.defeat) buildDefeat(rowY);
    // The picture's top edge sits 40 below the stars' line. With rowY 100 and a field 442 high,
    // the title is at 155, the stars at 255 and the picture's centre at 155 + 100 + 40 + 221 =
    // 516, so its lower edge is at 737.
    const double pictureY =
        victoryGroup->y() + starsLineY + 40 + designScene::gameFieldSizeAndBorders().fieldSize.height / 2;
    buildPicture(pictureY);
    const double below = pictureY + designScene::gameFieldSizeAndBorders().fieldSize.height / 2;
    // The bar and the buttons move down into what the screen has to spare under them.
    const double buttonsY = below + (variant_.showProgress ? 170 : 120);
    // The 140 repeats the distance between the two buttons in buildButtons, so the two must change
    // together. Room for the video button is reserved even when it is never shown.
    const double contentBottom = buttonsY + 140 + buttonH / 2; // the video button under the next one
    // Never negative, so a short screen leaves the layout at its base position instead of pulling
    // it up over the picture. With 100 to spare, the bar moves down by 40 and the buttons by 80.
    const double spare = std::max(0.0, designDisplay::safeOriginY + designDisplay::safeActualContentHeight -
                                           60 - contentBottom);
    buildProgress(below + 45 + spare * 0.4);
    buildButtons(buttonsY + spare * 0.8);

    if (manager) manager->setQuestionCompleted(*data_.gameQuestion->question());

    auto weak = weak_from_this();
    playScene::setPanelType("game", [weak](const std::string& tap) {
        auto self = lockScene(weak);
        if (self && !self->pause) self->topPanelTap(tap);
    });
    // Started last, because the end of this tween uses the button groups built above.
    runStars();
}

void GameResultScene::buildVictory(double rowY) {
    victoryGroup = engine::Group::create();
    victoryGroup->setName("result.victory");
    victoryGroup->setPosition(designDisplay::centerX, rowY + 55);
    view()->insert(victoryGroup);
    interfaceImage(victoryGroup, "victorytitle.png", 547.5, 140);
    resultScene::headerImage(victoryGroup, "victoryImage");
    // Centres six stars around the title's x at steps of 53, from -132.5 to 132.5.
    for (int i = 0; i < 6; ++i)
        victoryStars.push_back(
            interfaceImage(victoryGroup, "star-on.png", 48, 45, (i - 2.5) * 53, starsLineY));
}

void GameResultScene::buildDefeat(double rowY) {
    victoryGroup->setVisible(false);
    defeatGroup = engine::Group::create();
    defeatGroup->setName("result.defeat");
    defeatGroup->setPosition(designDisplay::centerX, rowY + 53);
    view()->insert(defeatGroup);
    interfaceImage(defeatGroup, "losetitle.png", 547.5, 170);
    const auto& players = designScene::model()->_gameSceneModel.players();
    // Equal counts mean that the bot won by time and not by zones, so the extra line explains the
    // defeat. Otherwise fasterText stays null.
    if (players.size() > 1 && players[0]->rightIds().size() == players[1]->rightIds().size())
        fasterText = designText::defaultText({.group = defeatGroup,
                                              .text = locales.text("oppenentfaster"),
                                              .y = -85 - 20,
                                              .fontSize = 32,
                                              .maxWidth = 520}); // within the defeat title's plate
    if (fasterText) fasterText->setName("result.faster");
}

void GameResultScene::buildPicture(double y) {
    pictureGroup =
        resultScene::completedPicture(*data_.gameQuestion, designScene::model()->_gameSceneModel.players());
    pictureGroup->setPosition(designDisplay::centerX, y);
    view()->insert(pictureGroup);
}

void GameResultScene::buildProgress(double y) {
    progressGroup = engine::Group::create();
    progressGroup->setPosition(designDisplay::centerX, y);
    view()->insert(progressGroup);
    designText::defaultText({.group = progressGroup,
                             .text = std::to_string(setPosition_),
                             .x = -progressW / 2 - 45,
                             .fontSize = 40});
    designText::defaultText({.group = progressGroup, .text = "6", .x = progressW / 2 + 65, .fontSize = 40});
    progressBar =
        designProgress::gameProgress({.group = progressGroup,
                                      .width = progressW,
                                      .height = progressH,
                                      .backgroundImage = designImage::interfacePath("backprogress.png"),
                                      .fillImage = designImage::interfacePath("fillprogress.png"),
                                      .progressItem = designImage::interfacePath("pritem.png")});
    // The bar starts one step short of the picture just finished, and onShow animates the last
    // step. Position 3 starts at 33.3 percent and goes to 50. Position 0, used when no index is
    // known, is treated as 1 here so that the start is not negative.
    const int n = setPosition_ > 0 ? setPosition_ : 1;
    progressBar->updateProgress({.percent = (n - 1) * 100.0 / 6});
    progressGroup->setVisible(variant_.showProgress);
}

void GameResultScene::buildButtons(double y) {
    // The button handlers are owned by objects inside the scene's own view, so a strong pointer in
    // them would keep the scene alive through itself.
    auto weak = weak_from_this();
    const auto* type = designScene::model()->_gameSceneModel.gameType();
    startButtonGroup = engine::Group::create();
    startButtonGroup->setPosition(designDisplay::centerX, y);
    view()->insert(startButtonGroup);
    designButton::gameButton(
        {.group = startButtonGroup,
         .width = buttonW,
         .height = buttonH,
         .image = designImage::interfacePath("button_green.png"),
         .label = designButton::LabelParams{.text = locales.text(type ? type->btnResult : "next"),
                                            .fontSize = 60,
                                            .font = designFont::titleFont},
         .onRelease =
             [weak](DesignButton&) {
                 if (auto self = lockScene(weak)) self->onTapNext();
             },
         .name = "result.next"});
    // Hidden by scale and alpha until showButton grows it to full size. onTapNext also refuses
    // taps while pause is set.
    startButtonGroup->setScale(0.01, 0.01);
    startButtonGroup->setAlpha(0);

    videoButtonGroup = engine::Group::create();
    videoButtonGroup->setPosition(designDisplay::centerX, y + 140);
    view()->insert(videoButtonGroup);
    designButton::gameButton({.group = videoButtonGroup,
                              .width = buttonW,
                              .height = buttonH,
                              .image = designImage::interfacePath("button_green.png"),
                              .onRelease =
                                  [weak](DesignButton&) {
                                      if (auto self = lockScene(weak)) self->onTapVideo();
                                  },
                              .name = "result.video"});
    // Both lines shrink to the room between the button's rounded end and the coin.
    constexpr double videoTextRoom = 150;
    designText::defaultText({.group = videoButtonGroup,
                             .text = locales.text("watch"),
                             .x = -70,
                             .y = -18,
                             .fontSize = 50,
                             .maxWidth = videoTextRoom});
    designText::defaultText({.group = videoButtonGroup,
                             .text = locales.text("thevideo"),
                             .x = -70,
                             .y = 26,
                             .fontSize = 32,
                             .maxWidth = videoTextRoom});
    interfaceImage(videoButtonGroup, "e_coin.png", 60, 60, 55, 0);
    designText::defaultText({.group = videoButtonGroup, .text = "+6", .x = 120, .fontSize = 60});
    // Unlike the main button, this one is also made invisible, so showButton alone does not reveal
    // it: the caller has to call setVisible(true) first, as the replay offer does.
    videoButtonGroup->setVisible(false);
    videoButtonGroup->setScale(0.01, 0.01);
    videoButtonGroup->setAlpha(0);
}

void GameResultScene::runStars() {
    auto weak = weak_from_this();
    for (size_t i = 0; i < victoryStars.size(); ++i) {
        // Bends the row into a shallow arch. The outer stars (i = 0 and 5) get +9 and end at y
        // 109, the middle two get about -0.5 and end near 99.5, which is higher on the screen as y
        // grows downwards.
        const double arch = -10 * std::sin(M_PI * static_cast<double>(i) / 5) + 9;
        engine::TweenParams p{.delay = starsDelayMs, .y = starsLineY + arch};
        // All the stars share one delay, and only the last carries the callback, so
        // onCompleteStars runs once and not six times.
        if (i + 1 == victoryStars.size())
            p.onComplete = [weak] {
                if (auto self = lockScene(weak)) self->onCompleteStars();
            };
        designAnimation::transitionTo(victoryStars[i], std::move(p));
    }
}

// The fork after the star tween, where the variant chosen in onCreate decides between paying,
// offering the video and only showing the button.
void GameResultScene::onCompleteStars() {
    using A = ResultVariant::AfterStars;
    auto weak = weak_from_this();
    switch (variant_.afterStars) {
    case A::payStars:
        // Passes an empty callback, since the button of this variant comes from the progress bar
        // in onShow.
        startStarsAnimation({});
        break;
    case A::payStarsThenButton:
        startStarsAnimation([weak] {
            if (auto self = lockScene(weak)) self->showButton(self->startButtonGroup, false);
        });
        break;
    case A::replayOffer:
        replayText = designText::newText({.group = view(),
                                          .text = locales.text("replayreward"),
                                          .x = designDisplay::centerX,
                                          .y = startButtonGroup->y() - 85,
                                          .font = designFont::titleFont,
                                          .fontSize = 32,
                                          .align = engine::TextAlign::Center,
                                          .fillColor = designColor::green,
                                          .maxWidth = designDisplay::screenW - 40});
        replayText->setAlpha(0);
        designAnimation::transitionTo(replayText, {.time = 250, .alpha = 1, .onComplete = [weak] {
                                                       auto self = lockScene(weak);
                                                       if (!self) return;
                                                       self->showButton(self->startButtonGroup, false);
                                                       self->videoButtonGroup->setVisible(true);
                                                       // Only the video button pulses, which puts the
                                                       // weight on the offer. Each of the two calls clears
                                                       // pause when its own tween ends.
                                                       self->showButton(self->videoButtonGroup, true);
                                                   }});
        break;
    case A::buttonOnly:
        showButton(startButtonGroup, false);
        break;
    }
}

// Turns each star into a coin that flies to the top panel and pays one coin on landing. onComplete
// runs after the coin of the last star and may be empty. When the payment has already begun, the
// call returns at once and onComplete is never run.
void GameResultScene::startStarsAnimation(std::function<void()> onComplete) {
    if (starsPaid_) return;
    // Set at the start of the flight and not at its end, so that leaving halfway does not make
    // deviceBackButtonCallback pay the same coins again.
    starsPaid_ = true;
    GameModel* model = designScene::model();
    const auto* panel = topPanel::get();
    const engine::Point target =
        panel ? panel->panelOnPosition("coin") : engine::Point{designDisplay::maxW - 100, 35};
    // The coins fly above every scene, so a player who leaves at once still sees them land and gets them.
    engine::GroupPtr layer = designScene::boundEngine().graph().stagePtr();
    auto weak = weak_from_this();
    // Shared, so that the landing callbacks of all the coins refer to one function instead of each
    // copying it.
    auto done = std::make_shared<std::function<void()>>(std::move(onComplete));
    for (size_t i = 0; i < victoryStars.size(); ++i) {
        const auto& star = victoryStars[i];
        // The coins are on the stage, not in victoryGroup, so the star's place has to be converted
        // from the group's coordinates to the canvas.
        const auto from = victoryGroup->localToContent(star->x(), star->y());
        auto coin = designAnimation::flyingObject({.group = layer,
                                                   .start = {from.x, from.y},
                                                   .finish = {target.x, target.y},
                                                   .image = "star-on.png"});
        const bool last = i + 1 == victoryStars.size();
        coin->startToTopPanel({.delay = coinFirstDelayMs + static_cast<double>(i) * coinStepMs,
                               .onComplete = [model, weak, done, last] {
                                   // The payment goes through the captured model and does not need
                                   // the scene. Only the scene's own counter depends on self.
                                   playScene::playSound("coinresult");
                                   if (model) model->performEconomy({.price = {{"coin", 1}}});
                                   auto self = lockScene(weak);
                                   if (self) ++self->coinsPaid_;
                                   // Saves once, after the last coin, if the scene is gone, has
                                   // been left or is paying the video reward. An earlier save in
                                   // deviceBackButtonCallback would have missed coins still in the
                                   // air. The save comes before done, which may open another
                                   // scene.
                                   if (last && model && (!self || self->left_ || self->videoReward_))
                                       model->saveGame();
                                   if (last && *done) (*done)();
                               }});
        star->setVisible(false);
    }
}

// Grows and fades in a button group, and unlocks input only when that tween is finished. With
// pulse set, a gentle endless scaling follows, started after the growth because both change the
// group's scale.
void GameResultScene::showButton(const engine::GroupPtr& group, bool pulse) {
    auto weak = weak_from_this();
    std::weak_ptr<engine::Group> weakGroup = group;
    designAnimation::transitionTo(group, {.time = 250,
                                          .transition = engine::easing::outBack,
                                          .xScale = 1,
                                          .yScale = 1,
                                          .alpha = 1,
                                          .onComplete = [weak, weakGroup, pulse] {
                                              auto self = lockScene(weak);
                                              auto g = weakGroup.lock();
                                              if (!self || !g) return;
                                              if (pulse) {
                                                  auto loop = designAnimation::scaleLoop(
                                                      g, {.scaleMin = 0.98,
                                                          .transitionToMin = engine::easing::linear,
                                                          .transitionToMax = engine::easing::linear});
                                                  loop->start();
                                                  // Kept so that onHide and the video reward can stop
                                                  // the loop.
                                                  self->pulses_.push_back(loop);
                                              }
                                              self->pause = false;
                                          }});
}

void GameResultScene::onShow(const PhaseEvent& event) {
    if (event.phase != engine::ScenePhase::Did || !data_.gameQuestion) return;
    playScene::playSound(data_.winner && data_.winner->isBot() ? "levellose" : "levelcomplete");
    // Variants without the bar end here; onCompleteStars brings in their buttons.
    if (!variant_.showProgress || !progressBar) return;
    auto weak = weak_from_this();
    progressBar->updateProgress({.percent = setPosition_ * 100.0 / 6,
                                 .animated = true,
                                 .time = 600,
                                 .delay = 500,
                                 .onComplete = [weak] {
                                     if (auto self = lockScene(weak))
                                         self->showButton(self->startButtonGroup,
                                                          self->variant_.mainButtonPulses);
                                 }});
}

void GameResultScene::onHide(const PhaseEvent& event) {
    if (event.phase != engine::ScenePhase::Will) return;
    for (auto& loop : pulses_)
        loop->stop();
    pulses_.clear();
    if (progressBar) progressBar->stop();
}

// Handles the main button, and is also called when the video reward has been paid. The menu action
// shares the back button's path, so the game is saved on the way out.
void GameResultScene::onTapNext() {
    if (pause) return;
    if (variant_.mainAction == ResultVariant::MainAction::menu) {
        deviceBackButtonCallback();
        return;
    }
    pause = true; // one navigation per tap
    // The bar counts six pictures to a set. After the sixth, the completion scene opens and
    // receives the victory title's position; otherwise the next picture starts.
    if (setPosition_ == 6) {
        openScene(
            {.name = "GameCompleteScene",
             .params = designScene::SceneCreateParams{
                 .parent = weak_from_this(),
                 .viewData = CompleteViewData{.victoryPositions = {victoryGroup->x(), victoryGroup->y()}}}});
    } else {
        openScene({.name = "GameScene", .effect = designScene::Effect::ZoomInOutFade});
    }
}

void GameResultScene::onTapVideo() {
    if (pause) return;
    auto weak = weak_from_this();
    ads.showRewardedVideo({.callback = [weak](const AdResult& result) {
        auto self = lockScene(weak);
        // Without a reward nothing changes, so both buttons stay usable and the player can try
        // again or go on.
        if (!self || !result.reward) return;
        for (auto& loop : self->pulses_)
            loop->stop();
        self->videoButtonGroup->setVisible(false);
        // Blocks the main button during the flight, since the callback below moves on by itself.
        self->pause = true;
        // Makes the last coin save the game, although the scene is still there. The flight can
        // start because a replay offer has not set starsPaid_ before.
        self->videoReward_ = true;
        self->startStarsAnimation([weak] {
            auto scene = lockScene(weak);
            if (!scene) return;
            // onTapNext returns at once while pause is set, so it has to be cleared first.
            scene->pause = false;
            scene->onTapNext();
        });
    }});
}

void GameResultScene::deviceBackButtonCallback() {
    // Tells coins still in flight that the scene has been left, so the last one to land saves the
    // game again.
    left_ = true;
    GameModel* model = designScene::model();
    // Left before the stars began to pay: the coins are paid at once, not lost with the scene.
    using A = ResultVariant::AfterStars;
    // A replay offer and a lost duel owe nothing, so leaving early pays only in the two paying
    // variants. If the flight has already started, starsPaid_ is set and the flying coins do the
    // paying.
    const bool pays = variant_.afterStars == A::payStars || variant_.afterStars == A::payStarsThenButton;
    if (model && pays && !starsPaid_ && data_.gameQuestion) {
        starsPaid_ = true;
        model->performEconomy({.price = {{"coin", resultScene::starsPaid}}});
        coinsPaid_ = resultScene::starsPaid;
    }
    // Comes after the payment above, so that the saved game includes it.
    if (model) model->saveGame();
    openScene({.name = "menu", .effect = designScene::Effect::Fade});
}

DESIGN_SCENE_REGISTER(GameResultScene, "GameViews.GameResultScene");
