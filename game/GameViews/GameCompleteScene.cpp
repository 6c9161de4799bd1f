/*
 * Celebrates a finished set in a fixed chain of animations. onCreate builds the parts, most of
 * them hidden or tiny, and pays the reward. Once the scene has appeared, onShow fades the
 * thumbnails in; the last one calls startBar, the full bar calls onBarFull, and the grown buttons
 * set buttonsReady_. Until then the two buttons do nothing, while the back key works throughout.
 * leaving_ keeps a second tap from starting another exit, and onHide stops whatever part of the
 * chain is still running.
 */
#include "GameViews/GameCompleteScene.h"

#include "GameModel/Ads.h"
#include "GameModel/Locales.h"
#include "GameModel/Preferences.h"
#include "GameViews/GameResultScene.h"
#include "GameViews/GameScene.h"
#include "Utils/Design/designButton.h"
#include "Utils/Design/designDisplay.h"
#include "Utils/Design/designImage.h"
#include "Utils/Design/designText.h"
#include "Utils/Utils.h"

#include <algorithm>
#include <cmath>

// Takes the index of the next picture, not of the one just finished. An index of 7 gives pictures
// 1 to 6, and 13 gives 7 to 12. It does not check that the index really follows a full set of six.
CompleteRange completeRange(int questionIndexNow) {
    const int current = questionIndexNow - 1;
    return {.previous = current - 5, .current = current};
}

// ---------------------------------------------------------------------------------------------

namespace {

constexpr double buttonW = 357.5, buttonH = 110;
constexpr double barW = 425, barH = 17.5;
constexpr double thumbW = 245; // (743 − 8) ÷ 3, rounded
// With thumbnails 245 wide, a pitch of 247 leaves a gap of 2 units between columns.
constexpr double thumbPitchX = 247, thumbPitchY = 148;
constexpr double rangeY = 98;     // below the title's centre
constexpr double thumbsTop = 140; // below the title's centre

// The cast is unchecked, so pass only a weak pointer taken from a GameCompleteScene. The result is
// null once the scene has been destroyed, and callers must test for that.
std::shared_ptr<GameCompleteScene> lockScene(const std::weak_ptr<DesignScene>& weak) {
    return std::static_pointer_cast<GameCompleteScene>(weak.lock());
}

// Holds only the end state. The parts start from the tiny scale and zero alpha their build methods
// gave them, and outBack overshoots full size a little before settling.
engine::TweenParams growIn() {
    return {.time = 250, .transition = engine::easing::outBack, .xScale = 1, .yScale = 1, .alpha = 1};
}

} // namespace

// Compares against the type registered as "bonus". Without a model it answers false, which sends
// the player on to the next picture.
bool GameCompleteScene::isBonus() const {
    const GameModel* model = designScene::model();
    return model && model->_gameSceneModel.gameType() == model->_gameSceneModel.gameTypeByName("bonus");
}

void GameCompleteScene::onCreate(const CreateEvent& event) {
    GameModel* model = designScene::model();
    // Leaving here builds nothing, so the members stay null. onShow recognises this by the missing
    // victoryGroup, and the frame and hide handlers check their pointers for the same reason.
    if (!model || !model->_gameSceneModel.gameQuestionManager()) {
        utils::printLine("GameCompleteScene: no game in progress");
        return;
    }
    // The cast gives null when the scene was opened with other view data or none; the title then
    // stands at the horizontal centre, at y = 260.
    const auto* data = std::any_cast<CompleteViewData>(&event.params.viewData);
    const engine::Point at = data ? data->victoryPositions : engine::Point{designDisplay::centerX, 260};
    range = completeRange(model->_gameSceneModel.gameQuestionManager()->getQuiestionIndex());

    buildVictory(at);
    const double top = at.y + thumbsTop;
    buildQuestions(top);
    // The bar and the buttons move down into what the screen has to spare under them, so a tall
    // screen (or the classic one) is not left empty in its lower part.
    const double buttonsY = top + 2 * thumbPitchY + 210;
    const double contentBottom = buttonsY + 150 + buttonH / 2 + 45; // the shop line under the buttons
    // With the title at 260, top is 400, buttonsY 906 and contentBottom 1156. If the safe area
    // ends at 1296, the margin of 40 leaves 100 to spare: the bar moves from 776 to 816 and the
    // buttons from 906 to 991. On a short screen spare is 0, so nothing is pulled up.
    const double spare = std::max(0.0, designDisplay::safeOriginY + designDisplay::safeActualContentHeight -
                                           40 - contentBottom);
    buildProgress(top + 2 * thumbPitchY + 80 + spare * 0.4);
    buildButtons(buttonsY + spare * 0.85);

    // The set's reward, at once: the top panel shows it before anything moves.
    model->performEconomy({.price = {{"loupe", 1}}});

    auto weak = weak_from_this();
    playScene::setPanelType("game", [weak](const std::string& tap) {
        if (auto self = lockScene(weak)) self->topPanelTap(tap);
    });
}

void GameCompleteScene::buildVictory(engine::Point at) {
    victoryGroup = engine::Group::create();
    victoryGroup->setPosition(at.x, at.y);
    view()->insert(victoryGroup);
    designImage::newImage({.group = victoryGroup,
                           .image = designImage::interfacePath("victorytitle.png"),
                           .width = 547.5,
                           .height = 140});
    resultScene::headerImage(victoryGroup, "setcomplImage");
    // "1 - 6": the first part white, the last number light green, centred as one line, just under
    // the ribbon so the header image over it stays readable.
    auto first = designText::defaultText(
        {.group = victoryGroup, .text = std::to_string(range.previous) + " - ", .y = rangeY, .fontSize = 56});
    auto last = designText::defaultText({.group = victoryGroup,
                                         .text = std::to_string(range.current),
                                         .y = rangeY,
                                         .fontSize = 56,
                                         .fillColor = designColor::lightGreen});
    // Outlined texts are groups placed by their centre.
    const double w1 = first->width(), w2 = last->width();
    first->setX(-(w1 + w2) / 2 + w1 / 2);
    last->setX(-(w1 + w2) / 2 + w1 + w2 / 2);
}

void GameCompleteScene::buildQuestions(double top) {
    GameModel* model = designScene::model();
    questionsGroup = engine::Group::create();
    questionsGroup->setPosition(designDisplay::centerX, top);
    view()->insert(questionsGroup);
    const auto field = designScene::gameFieldSizeAndBorders().fieldSize;
    // Each picture is built at the size of the game field and then shrunk by k. A field of 735 by
    // 441 gives k = 3 and thumbnails of 245 by 147.
    const double k = field.width / thumbW;
    const double thumbH = std::round(field.height / k);
    const auto questions =
        model->_gameSceneModel.gameQuestionManager()->getQuiestionsByIndexes(range.previous, range.current);
    // The grid has room for two rows of three. A shorter list just leaves cells empty.
    for (size_t i = 0; i < questions.size() && i < 6; ++i) {
        const GameQuestion question(questions[i]);
        auto thumb = resultScene::completedPicture(question, {});
        thumb->setScale(1 / k, 1 / k);
        // The column is converted to double before 1 is subtracted, because size_t would wrap
        // around in column 0. Columns land at -247, 0 and 247. The row uses integer division, so i
        // = 4 is the middle of the second row.
        thumb->setPosition((static_cast<double>(i % 3) - 1) * thumbPitchX,
                           thumbH / 2 + static_cast<double>(i / 3) * thumbPitchY);
        // Invisible until onShow fades it in. The order in thumbnails is also the order of
        // appearance.
        thumb->setAlpha(0);
        questionsGroup->insert(thumb);
        thumbnails.push_back(thumb);
    }
}

void GameCompleteScene::buildProgress(double y) {
    progressGroup = engine::Group::create();
    progressGroup->setPosition(designDisplay::centerX, y);
    view()->insert(progressGroup);
    // The loupe sits 10 units inside the bar's left end, at -202.5. The sunbeam shares this x and
    // the "+1" is placed from it, so the three move together.
    const double loupeX = -barW / 2 + 10;
    sunbeam = designAnimation::shaderSunbeam({.group = progressGroup, .radius = 150});
    sunbeam->setPosition(loupeX, 0);
    // The scale loop grows the whole sunbeam from its tiny start; its circle, made at a quarter
    // for the menu's own growth, shows at its full radius here.
    if (sunbeam->circle) {
        sunbeam->circle->setScale(1, 1);
        sunbeam->circle->setName("complete.sunbeam");
    }
    sunbeam->setScale(0.01, 0.01);
    // Set while the sunbeam is being built, before startBar starts it.
    sunbeam->still = preferences.reducedMotion();
    progressBar =
        designProgress::gameProgress({.group = progressGroup,
                                      .width = barW,
                                      .height = barH,
                                      .backgroundImage = designImage::interfacePath("backprogress.png"),
                                      .fillImage = designImage::interfacePath("fillprogress.png"),
                                      .progressItem = designImage::interfacePath("pritem.png")});
    // The bar may come without a loupe, so each use of it is guarded. Tiny and transparent here,
    // it is grown by startBar.
    if (progressBar->loupe) {
        progressBar->loupe->setX(loupeX);
        progressBar->loupe->setScale(0.01, 0.01);
        progressBar->loupe->setAlpha(0);
        progressBar->loupe->toFront();
    }
    plusOne =
        designText::newOutlineText({.group = progressGroup,
                                    .text = "+1",
                                    // Left of the loupe, clear of it and of the bar.
                                    .x = loupeX - 85,
                                    .y = -2,
                                    .font = designFont::titleFont,
                                    .fontSize = 76,
                                    .glow = designText::Glow{.size = 3, .fillColor = designColor::outline}});
    plusOne->setScale(0.01, 0.01);
    plusOne->setAlpha(0);
    worm = designAnimation::gif(
        {.group = progressGroup, .name = "worm-progress-", .count = 5, .width = 125, .height = 125});
    // Waits hidden at the right end of the bar, where the fill arrives; onBarFull shows it.
    worm->setPosition(barW / 2, -20);
    worm->setVisible(false);
}

void GameCompleteScene::buildButtons(double y) {
    auto weak = weak_from_this();
    const auto* type = designScene::model()->_gameSceneModel.gameType();
    startButtonGroup = engine::Group::create();
    startButtonGroup->setPosition(designDisplay::centerX, y);
    view()->insert(startButtonGroup);
    // The main button gets a group of its own because two animations change scale: the pulse works
    // on this inner group, while the entrance grows startButtonGroup around it. On one shared
    // object they would overwrite each other, and the shop button would pulse too.
    auto main = engine::Group::create();
    startButtonGroup->insert(main);
    designButton::gameButton(
        {.group = main,
         .width = buttonW,
         .height = buttonH,
         .image = designImage::interfacePath("button_green.png"),
         .label = designButton::LabelParams{.text = locales.text(type ? type->btnComplete : "next"),
                                            .fontSize = 60,
                                            .font = designFont::titleFont},
         .onRelease =
             [weak](DesignButton&) {
                 if (auto self = lockScene(weak)) self->onTapNext();
             },
         .name = "complete.next"});
    designButton::gameButton({.group = startButtonGroup,
                              .y = 150,
                              .width = buttonW,
                              .height = buttonH,
                              // Yellow: a side way, not the next step.
                              .image = designImage::interfacePath("button_yel.png"),
                              .label = designButton::LabelParams{.text = locales.text("shopandhelp"),
                                                                 .fontSize = 52,
                                                                 .font = designFont::titleFont,
                                                                 .glowFillColor = designColor::brown},
                              .onRelease =
                                  [weak](DesignButton&) {
                                      auto self = lockScene(weak);
                                      // The guard stands here because showCoins is called
                                      // directly; the main button has the same check inside
                                      // onTapNext.
                                      if (self && self->buttonsReady_ && !self->leaving_) self->showCoins();
                                  },
                              .name = "complete.shop"});
    designText::newText({.group = startButtonGroup,
                         .text = locales.text("getmorehints"),
                         .y = 150 + buttonH / 2 + 22,
                         .font = designFont::titleFont,
                         .fontSize = 26,
                         .align = engine::TextAlign::Center,
                         .fillColor = designColor::green});
    startButtonGroup->setScale(0.01, 0.01);
    startButtonGroup->setAlpha(0);
    // Only prepared here. It starts in onBarFull, when the buttons have finished growing.
    pulse_ = designAnimation::scaleLoop(main, {.scaleMin = 0.98,
                                               .transitionToMin = engine::easing::linear,
                                               .transitionToMax = engine::easing::linear});
}

void GameCompleteScene::onShow(const PhaseEvent& event) {
    // Waits for the end of the transition, so the fades are not spent while the scene is still
    // coming in.
    if (event.phase != engine::ScenePhase::Did || !victoryGroup) return;
    playScene::playSound("setcomplete");
    auto weak = weak_from_this();
    for (size_t i = 0; i < thumbnails.size(); ++i) {
        // The delays rise by 150 ms: with six thumbnails the first starts at 150 and the last at
        // 900, finishing at 1100. Only the last one carries the callback, so the bar starts once,
        // after all of them.
        engine::TweenParams p{
            .time = thumbFadeMs, .delay = static_cast<double>(i + 1) * thumbStepMs, .alpha = 1};
        if (i + 1 == thumbnails.size())
            p.onComplete = [weak] {
                if (auto self = lockScene(weak)) self->startBar();
            };
        designAnimation::transitionTo(thumbnails[i], std::move(p));
    }
    // With no thumbnails there is no last fade to continue the chain, so the bar is started
    // directly.
    if (thumbnails.empty()) startBar();
}

void GameCompleteScene::startBar() {
    sunbeam->start();
    if (progressBar->loupe) designAnimation::transitionTo(progressBar->loupe, growIn());
    designAnimation::transitionTo(plusOne, growIn());
    auto weak = weak_from_this();
    // The fill waits 100 ms and runs for 600 ms while the loupe and "+1" are growing. Its
    // completion is the only way to onBarFull, and so to working buttons.
    progressBar->updateProgress(
        {.percent = 100, .animated = true, .time = 600, .delay = 100, .onComplete = [weak] {
             if (auto self = lockScene(weak)) self->onBarFull();
         }});
}

void GameCompleteScene::onBarFull() {
    // The item that rode the fill is hidden as the worm appears at the bar's end.
    if (progressBar->progressItem) progressBar->progressItem->setVisible(false);
    worm->setVisible(true);
    worm->start();
    auto weak = weak_from_this();
    auto p = growIn();
    p.onComplete = [weak] {
        auto self = lockScene(weak);
        if (!self) return;
        // Set only when the growth is complete, so a tap on a button that is still growing is
        // ignored.
        self->buttonsReady_ = true;
        self->pulse_->start();
    };
    designAnimation::transitionTo(startButtonGroup, std::move(p));
}

void GameCompleteScene::onEnterFrame(const FrameRecord& frame) {
    // Frames are passed on by hand because the sunbeam is driven from here; it is null when
    // onCreate stopped early.
    if (sunbeam) sunbeam->onEnterFrame(frame.event.time, frame.deltaTime);
}

void GameCompleteScene::onHide(const PhaseEvent& event) {
    // Stops everything as hiding begins, so no animation goes on during the transition out. The
    // pointers are checked because the scene may have been left empty.
    if (event.phase != engine::ScenePhase::Will) return;
    if (pulse_) pulse_->stop();
    if (progressBar) progressBar->stop();
    if (worm) worm->stop();
    if (sunbeam) sunbeam->stop();
    for (auto& thumb : thumbnails)
        designAnimation::cancelTransition(thumb);
    if (plusOne) designAnimation::cancelTransition(plusOne);
    if (startButtonGroup) designAnimation::cancelTransition(startButtonGroup);
}

void GameCompleteScene::onTapNext() {
    if (!buttonsReady_ || leaving_) return;
    // Set before the ad is requested, so a second tap cannot request another while the first is
    // pending.
    leaving_ = true;
    auto weak = weak_from_this();
    // The ad's result is ignored: the player moves on whatever it was. The scene is held weakly
    // because it may be gone by the time the ad closes.
    ads.showInterstitial({.callback = [weak](const AdResult&) {
        auto self = lockScene(weak);
        if (!self) return;
        if (self->isBonus())
            self->deviceBackButtonCallback();
        else
            self->openScene({.name = "GameScene", .effect = designScene::Effect::ZoomInOutFade});
    }});
}

void GameCompleteScene::deviceBackButtonCallback() {
    // Makes both buttons ignore further taps. After a bonus group onTapNext also comes through
    // here with the flag already set, so this method must not return early on it.
    leaving_ = true;
    // Saved before the menu is opened, so the reward paid in onCreate is part of the state being
    // saved.
    if (GameModel* model = designScene::model()) model->saveGame();
    openScene({.name = "menu", .effect = designScene::Effect::Fade});
}

DESIGN_SCENE_REGISTER(GameCompleteScene, "GameViews.GameCompleteScene");
