/*
 * Builds and runs the main menu: a drifting background, the daily and bonus cards side by side, a
 * duel card on ropes, an animated logo and the start button. onCreate lays everything out with the
 * duel card and start button hidden, and the finished show phase plays the opening that reveals
 * them in turn. Taps set up a game of the matching type in the model and then open its scene.
 * Model events rebuild the texts on a language change, adapt the motion, and hand out a finished
 * daily present with its alert. Timers, tweens and button callbacks hold the scene weakly, so a
 * late one finds nothing to do once the scene is gone.
 */
#include "GameViews/menu.h"

#include "GameModel/GameDesign/headerImage.h"
#include "GameModel/Locales.h"
#include "GameModel/Preferences.h"
#include "GameModel/Sounds.h"
#include "GameViews/AlertOverlay.h"
#include "GameViews/TopPanel.h"
#include "Standins/serviceStandins.h"
#include "Utils/Design/designColor.h"
#include "Utils/Design/designDisplay.h"
#include "Utils/Design/designFont.h"
#include "Utils/Design/designImage.h"
#include "Utils/Design/designText.h"
#include "Utils/Utils.h"
#include "Utils/times.h"

#include "engine/easing.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// Card layout, canvas units.
constexpr double startFromBottom = 174; // the start button's centre above the visible bottom edge
// Measured between centres, so without a bottom inset the cards' centres lie 174 + 230 = 404 above
// the visible bottom edge.
constexpr double cardsAboveStart = 230;
// Used only to place the logo. The drawn height of a card comes from its artwork in createCard, so
// a change here moves the logo and leaves the cards as they are.
constexpr double cardH = 164;
constexpr double cardW = 360;    // each of the two cards side by side
// Dividing cardW by this gives the cards' scale, 360 / 550 or about 0.65. The cards come out 360
// wide only while the artwork really has this width.
constexpr double cardArtW = 550; // "popupbonus.png"
constexpr double duelArtW = 560, duelArtH = 300, ropesArtH = 220;
constexpr double duelScale = 0.8;
constexpr double startW = 358, startH = 110;
constexpr double sunbeamRadius = 330;

// The start button and the cards keep to the bottom edge and the duel card to the top edge of the
// visible area; the logo sits half way between, so a taller screen spreads the menu out evenly.
double startY() {
    return designDisplay::maxH - designDisplay::getSafeAreaInsets().bottomInset - startFromBottom;
}
double cardsY() {
    return startY() - cardsAboveStart;
}

// The duel card's centre once it has dropped in: below the top panel's row, hanging from the top
// edge of the visible area.
double duelRestY() {
    // The scaled card is 300 * 0.8 = 240 high, so its top edge rests 80 below the safe inset and
    // its centre 80 + 120 = 200 below it.
    return designDisplay::minH + designDisplay::getSafeAreaInsets().topInset + 80 + duelArtH * duelScale / 2;
}

// Null while no engine is attached. Callers must check it and either skip the animation or set the
// end state directly.
engine::Transitions* tweens() {
    return designScene::isAttached() ? &designScene::boundEngine().transitions() : nullptr;
}
} // namespace

// Midpoint between the duel card's bottom edge and the cards' top edge. With a visible area from 0
// to 1136 and no insets, the duel card ends at 320 and the cards, centred at 732, begin at 650, so
// the logo sits at 485.
engine::Point MenuScene::logoCentre() {
    const double duelBottom = duelRestY() + duelArtH * duelScale / 2;
    return {designDisplay::centerX, (duelBottom + cardsY() - cardH / 2) / 2};
}

// ---- model facts ----

int MenuScene::dailyDayNumber(const GameModel& model) {
    // The day shown is the next daily question's id less one, kept within 1 and the number of
    // questions. Id "5" gives day 4, id "1" is lifted from 0 to 1, and an id that is not a number
    // parses as 0 and also ends at 1. Without a next question the day is 1.
    const auto& days = model._questionDayManager;
    const auto next = days.getQuestionForDailyPresent();
    if (!next) return 1;
    const long id = std::strtol(next->id().c_str(), nullptr, 10);
    // At least 1, because std::clamp needs its upper bound not to lie below the lower one, which
    // an empty question list would cause.
    const long count = static_cast<long>(std::max<size_t>(days.count(), 1));
    return static_cast<int>(std::clamp(id - 1, 1L, count));
}

// Group 1 may be absent, which counts as not open.
bool MenuScene::isFirstBonusGroupOpen(const GameModel& model) {
    const auto first = model._questionBonusManager.group(1);
    return first && first->isOpen();
}

// Either condition is enough. checkBonusAlert relies on the difference between them: available
// while the first group is still closed is the state it announces.
bool MenuScene::isBonusAvailable(const GameModel& model) {
    return model.isOpenBonusIndex() || isFirstBonusGroupOpen(model);
}

std::string MenuScene::bonusCountLabel(const GameModel& model) {
    const auto& bonus = model._questionBonusManager;
    return std::to_string(bonus.completedCount()) + "/" + std::to_string(bonus.count());
}

// ---- helpers ----

std::weak_ptr<MenuScene> MenuScene::weakSelf() {
    // shared_from_this needs a scene already owned by a shared_ptr, so this must not be called
    // from a constructor.
    return std::static_pointer_cast<MenuScene>(shared_from_this());
}

// Parameters for opening another scene from the menu, with the menu as parent. An empty callback
// is not copied in, so the default of the parameters stays in place.
designScene::SceneCreateParams MenuScene::params(designScene::ParentCallback callback) {
    designScene::SceneCreateParams p;
    if (callback) p.parentCallback = std::move(callback);
    p.parent = weak_from_this();
    return p;
}

// The new game is set up before the scene opens, so the model is ready when that scene is created.
// Without a model, or with a type the model does not list, the scene opens with no new game set
// up.
void MenuScene::openGame(const std::string& gameType, const std::string& sceneName) {
    if (GameModel* model = designScene::model()) {
        const auto& types = model->_gameSceneModel.gameTypes();
        if (const auto it = types.find(gameType); it != types.end())
            model->_gameSceneModel.newGame({.gameType = &it->second});
    }
    openScene({.name = sceneName, .effect = designScene::Effect::ZoomInOutFade, .params = params()});
}

// ---- building ----

void MenuScene::onCreate(const CreateEvent&) {
    createBackground();
    // The centres lie 360 / 2 + 5 = 185 to either side of the middle, which leaves a gap of 10
    // between the two cards.
    createCard(dailyCard, designDisplay::centerX - cardW / 2 - 5, cardsY(), cardW / cardArtW,
               "popupbonus.png");
    createCard(bonusCard, designDisplay::centerX + cardW / 2 + 5, cardsY(), cardW / cardArtW,
               "popupbonus.png");
    createDuelCard();
    createLogo();
    createStartButton();

    auto weak = weakSelf();
    dailyCard.cardButton->setName("menu.daily");
    bonusCard.cardButton->setName("menu.bonus");
    // The content comes after the card frames because it is inserted into their groups and sized
    // by their widths. The same functions run again on a language change.
    refreshDailyCard();
    refreshBonusCard();
    refreshDuelCard();

    // The panel outlives the menu, so its callback must not keep the scene alive.
    if (auto* panel = topPanel::get())
        panel->updatePanelType({.t = "menu", .callback = [weak](const std::string& tap) {
                                    if (auto s = weak.lock()) s->topPanelTap(tap);
                                }});
}

void MenuScene::createBackground() {
    background = designImage::backgrounImage({.group = view(), .image = "background", .k = 1.04});
    // The rest position, which drift starts from and returns to and which applyMotion restores.
    backgroundX_ = background->x();
    backgroundY_ = background->y();
}

void MenuScene::createCard(Card& card, double x, double y, double scale, const std::string& artwork) {
    card.group = engine::Group::create();
    card.group->setPosition(x, y);
    view()->insert(card.group);
    card.image = designImage::newImage({.group = card.group, .image = designImage::interfacePath(artwork)});
    // The size follows the loaded picture, so its proportions are kept. A picture reporting no
    // size falls back to 360 by 180, which keeps the card visible to layout and tappable.
    card.width = card.image->width() > 0 ? card.image->width() * scale : cardW;
    card.height = card.image->height() > 0 ? card.image->height() * scale : cardW / 2;
    card.image->setSize(card.width, card.height);
    // The card is recognised by its address, so callers must pass the member itself and not a
    // copy. The lambda keeps only this flag and no reference to the card.
    const bool daily = &card == &dailyCard;
    auto weak = weakSelf();
    card.cardButton = designButton::gameNullButton({.group = card.group,
                                                    .width = card.width,
                                                    .height = card.height,
                                                    .onRelease = [weak, daily](DesignButton&) {
                                                        auto s = weak.lock();
                                                        if (!s) return;
                                                        daily ? s->startDaily() : s->startBonus();
                                                    }});
}

void MenuScene::createDuelCard() {
    Card& card = duelCard;
    const double w = duelArtW * duelScale, h = duelArtH * duelScale;
    const double topInset = designDisplay::getSafeAreaInsets().topInset;
    // Below the top panel's row, hanging from the top edge of the visible area.
    duelRestY_ = duelRestY();
    card.group = engine::Group::create();
    view()->insert(card.group);
    // The ropes run up past the top edge however deep the safe inset is.
    const double ropesH = ropesArtH * duelScale + topInset + 40;
    // The ropes come before the card picture and reach 20 into it, so no gap shows at the joint.
    // Without an inset they are 176 + 40 = 216 high and centred at -120 - 108 + 20 = -208,
    // spanning -316 to -100 around the card's centre. At rest, 200 below the visible top, they
    // begin 116 above it, and a deeper inset lengthens them by the same amount.
    designImage::newImage({.group = card.group,
                           .image = designImage::interfacePath("ropes-online.png"),
                           .width = w,
                           .height = ropesH,
                           .y = -h / 2 - ropesH / 2 + 20});
    card.image = designImage::newImage({.group = card.group,
                                        .image = designImage::interfacePath("popuponline.png"),
                                        .width = w,
                                        .height = h});
    card.width = w;
    card.height = h;
    auto weak = weakSelf();
    card.cardButton = designButton::gameNullButton({.group = card.group,
                                                    .width = w,
                                                    .height = h,
                                                    .onRelease =
                                                        [weak](DesignButton&) {
                                                            if (auto s = weak.lock()) s->startDuel();
                                                        },
                                                    .name = "menu.duel"});
    // Made hidden and lifted by its own height; it drops in when the menu has appeared.
    card.group->setPosition(designDisplay::centerX, duelRestY_ - card.group->height());
    card.group->setVisible(false);
}

void MenuScene::createLogo() {
    logoGroup = engine::Group::create();
    logoGroup->setPosition(logoCentre().x, logoCentre().y);
    view()->insert(logoGroup);
    sunbeam = designAnimation::shaderSunbeam({.group = logoGroup, .radius = sunbeamRadius});
    sunbeam->still = preferences.reducedMotion();
    // The frames lie on top of each other at one size and are switched by alpha. The first one is
    // visible from the start, so a logo shows even if the opening does not play.
    for (size_t i = 0; i < logoFrames.size(); ++i) {
        logoFrames[i] = designImage::newImage(
            {.group = logoGroup,
             .image = designImage::interfacePath("logo-" + std::to_string(i + 1) + ".png"),
             .width = logoButtonW,
             .height = logoButtonH});
        logoFrames[i]->setAlpha(i == 0 ? 1 : 0);
    }
    auto weak = weakSelf();
    logoButton = designButton::gameNullButton({.group = logoGroup,
                                               .width = logoButtonW,
                                               .height = logoButtonH,
                                               .onRelease =
                                                   [weak](DesignButton&) {
                                                       if (auto s = weak.lock()) s->startMain();
                                                   },
                                               .mute = true,
                                               .name = "menu.logo"});
    logoButton->setVisible(false); // tappable once the sunbeam has grown
}

// Runs at creation and again on a language change, so it first clears away an earlier button. The
// new one is tiny and transparent until showStartButton or modelCallback brings it to full size.
void MenuScene::createStartButton() {
    // The loop works on the old button, so it stops before that button is removed.
    if (startLoop) startLoop->stop();
    if (startButton) startButton->removeSelf();
    GameModel* model = designScene::model();
    const int level = model ? model->_questionManager.getQuiestionIndex() : 1;
    auto weak = weakSelf();
    startButton = designButton::gameButton(
        {.group = view(),
         .x = designDisplay::centerX,
         .y = startY(),
         .width = startW,
         .height = startH,
         .image = designImage::interfacePath("button_green.png"),
         .label = designButton::LabelParams{.text = locales.textWithNumber("level", level),
                                            .fontSize = 60,
                                            .font = designFont::titleFont},
         .onRelease =
             [weak](DesignButton&) {
                 if (auto s = weak.lock()) s->startMain();
             },
         .mute = true,
         .name = "menu.start"});
    startButton->setScale(0.01, 0.01);
    startButton->setAlpha(0);
    // Only prepared here. It is started once the button has reached full size, since the growing
    // and the pulse both drive the scale.
    startLoop = designAnimation::scaleLoop(startButton, {.scaleMin = 0.98,
                                                         .scaleMax = 1,
                                                         .time = 250,
                                                         .transitionToMin = engine::easing::linear,
                                                         .transitionToMax = engine::easing::linear});
}

// Removes what the refresh functions create: title, description and small button. The artwork and
// the card-wide button stay, so a refresh keeps the card's size and its tap area.
void MenuScene::clearCardContent(Card& card) {
    for (auto* o : {&card.title, &card.description})
        if (*o) {
            (*o)->removeSelf();
            // Emptying the pointer lets the next clear skip an object that has already been
            // removed.
            o->reset();
        }
    if (card.button) {
        card.button->removeSelf();
        card.button.reset();
    }
}

// Expects clearCardContent to have run, because it overwrites the pointer without removing an
// earlier text. The text leaves 15 free on each side of the card, and the font's platform offset
// is added to the given y.
void MenuScene::setCardDescription(Card& card, const std::string& text, double fontSize, double y,
                                   int maxLines) {
    card.description = designText::newText({.group = card.group,
                                            .text = text,
                                            .y = y + designFont::titleFont.platformSpec().y,
                                            .width = card.width - 30,
                                            .font = designFont::titleFont,
                                            .fontSize = fontSize,
                                            .align = engine::TextAlign::Center,
                                            .fillColor = designColor::brown,
                                            .maxWidth = card.width - 30,
                                            .maxLines = maxLines});
}

// The action is a pointer to a member function, copied into the callback because the parameters
// are gone by the time of a tap. Like the description, the button replaces the pointer only, so
// the card must have been cleared before.
void MenuScene::setCardButton(Card& card, const CardButtonParams& params) {
    auto weak = weakSelf();
    card.button = designButton::gameButton({.group = card.group,
                                            .y = params.y,
                                            .width = params.width,
                                            .height = params.height,
                                            .image = designImage::interfacePath(params.image),
                                            .label = designButton::LabelParams{.text = params.label,
                                                                               .fontSize = params.fontSize,
                                                                               .font = designFont::titleFont},
                                            .onRelease =
                                                [weak, action = params.action](DesignButton&) {
                                                    if (auto s = weak.lock()) ((*s).*action)();
                                                },
                                            .name = params.name});
}

void MenuScene::refreshDailyCard() {
    Card& card = dailyCard;
    clearCardContent(card);
    card.title =
        headerImage::newHeaderImage({.group = card.group, .key = "everydayImage", .y = -52, .scale = 0.5});
    setCardDescription(card, locales.text("everyday.d"), 24, -6, 1);
    GameModel* model = designScene::model();
    const int day = model ? dailyDayNumber(*model) : 1;
    setCardButton(card, {.y = 50,
                         .width = 150,
                         .height = 50,
                         .image = "button_green_mini.png",
                         .label = locales.textWithNumber("day", day),
                         .fontSize = 24,
                         .name = "menu.daily.button",
                         .action = &MenuScene::startDaily});
}

// While the bonus is locked, the description names the level that opens it and both tap areas are
// disabled. Without a model the card is locked too, showing level 30 and "0/0".
void MenuScene::refreshBonusCard() {
    Card& card = bonusCard;
    clearCardContent(card);
    GameModel* model = designScene::model();
    const bool available = model && isBonusAvailable(*model);
    card.title =
        headerImage::newHeaderImage({.group = card.group, .key = "bonusImage", .y = -52, .scale = 0.5});
    const int openingLevel = model ? model->openBonusIndex() : 30;
    // Kept in a member because extendDriverState reports the same label as the button shows.
    bonusLabel_ = model ? bonusCountLabel(*model) : "0/0";
    setCardDescription(
        card, available ? locales.text("bonus.d_ena") : locales.textWithNumber("bonus.d_dis", openingLevel),
        24, -6, 1);
    setCardButton(card, {.y = 50,
                         .width = 150,
                         .height = 50,
                         .image = "button_green_mini.png",
                         .label = bonusLabel_,
                         .fontSize = 24,
                         .name = "menu.bonus.button",
                         .action = &MenuScene::startBonus});
    // The small button and the card-wide one lead to the same action, so both must be switched
    // together or a tap beside the small button would still count.
    card.button->setEnabled(available);
    card.cardButton->setEnabled(available);
    // The grey look needs no way back: each refresh makes a new button, which starts in full
    // colour.
    if (!available) {
        // Greyed by look, not by the half transparency of a disabled button.
        if (card.button->buttonImage) card.button->buttonImage->setFillEffect("greyscale");
        // The label may be of another text type, and then the cast gives null and the colours
        // stay.
        if (auto* outline = dynamic_cast<designText::OutlineText*>(card.button->textLabel.get()))
            for (auto& glow : outline->glowTexts)
                glow->setFillColor(designColor::lightBlack);
    }
}

void MenuScene::refreshDuelCard() {
    Card& card = duelCard;
    clearCardContent(card);
    card.title =
        headerImage::newHeaderImage({.group = card.group, .key = "onlineImage", .y = -74, .scale = 0.25});
    setCardDescription(card, locales.text("onlineo.d"), 26, -18, 2);
    setCardButton(card, {.y = 62,
                         .width = 200,
                         .height = 62,
                         .image = "button_green.png",
                         .label = locales.text("play"),
                         .fontSize = 32,
                         .name = "menu.duel.button",
                         .action = &MenuScene::startDuel});
}

// ---- showing and hiding ----

void MenuScene::onShow(const PhaseEvent& event) {
    // The opening waits for the finished phase, so it does not play while the scene change is
    // still running.
    if (event.phase != engine::ScenePhase::Did) return;
    drift();
    dropDuelCard();
    playLogoOpening();
    checkBonusAlert();
}

// An endless loop of round trips: one tween to a random spot near rest, one back, then drift calls
// itself with new random values. From rest at (320, 568), values 3, -4 and 101 lead to (323, 564)
// at scale 1.01. Start it only when no drift is running, or two loops would pull at the same
// background.
void MenuScene::drift() {
    auto* t = tweens();
    // Reduced motion: the background rests (a drift under way ends its way back to rest first).
    if (!t || !background || preferences.reducedMotion()) return;
    const double dx = static_cast<double>(mathRandom(-5, 5));
    const double dy = static_cast<double>(mathRandom(-5, 5));
    // Drawn as a whole percentage, so the scale lies between 0.98 and 1.02.
    const double scale = static_cast<double>(mathRandom(98, 102)) / 100;
    auto weak = weakSelf();
    t->to(background, {.time = driftMs,
                       .transition = engine::easing::inOutQuad,
                       .x = backgroundX_ + dx,
                       .y = backgroundY_ + dy,
                       .xScale = scale,
                       .yScale = scale,
                       .onComplete = [weak] {
                           auto s = weak.lock();
                           // Fetched anew, because the engine may have been detached during the
                           // first half of the trip.
                           auto* t = tweens();
                           if (!s || !t) return;
                           t->to(s->background, {.time = driftMs,
                                                 .transition = engine::easing::inOutQuad,
                                                 .x = s->backgroundX_,
                                                 .y = s->backgroundY_,
                                                 .xScale = 1.0,
                                                 .yScale = 1.0,
                                                 .onComplete = [weak] {
                                                     if (auto s = weak.lock()) s->drift();
                                                 }});
                       }});
}

void MenuScene::dropDuelCard() {
    auto* t = tweens();
    duelCard.group->setVisible(true);
    // Without tweens the card goes straight to its resting place and is not left above the screen.
    if (!t) {
        duelCard.group->setY(duelRestY_);
        return;
    }
    t->to(duelCard.group,
          {.time = 800, .delay = 200, .transition = engine::easing::outBack, .y = duelRestY_});
}

void MenuScene::playLogoOpening() {
    auto* t = tweens();
    if (!t) return;
    auto weak = weakSelf();
    for (size_t i = 0; i < logoFrames.size(); ++i) {
        // Frame 0 is due at 800 ms, frame 1 at 900 ms and so on. Each tween starts 1 ms early and
        // lasts 1 ms, which makes it a hard switch at the due time.
        const double at = 700 + 100 * static_cast<double>(i + 1);
        t->to(logoFrames[i], {.time = 1, .delay = at - 1, .alpha = 1.0, .onStart = [weak, i] {
                                  auto s = weak.lock();
                                  if (!s) return;
                                  // The first frame has no predecessor to hide, so its start
                                  // carries the falling stars and the sound. Reduced motion leaves
                                  // out the stars only.
                                  if (i == 0) {
                                      if (!preferences.reducedMotion())
                                          s->fallenStars =
                                              designEmitter::loadFallenStarEmitter({.group = s->logoGroup});
                                      sounds.playSound({.key = "logo"});
                                  } else {
                                      // The previous frame disappears as this one starts, so the
                                      // frames do not pile up.
                                      s->logoFrames[i - 1]->setAlpha(0);
                                  }
                              }});
    }
    // With no circle to grow, no completion would ever release the controls, so they are released
    // here at once.
    if (!sunbeam || !sunbeam->circle) {
        showStartButton();
        logoButton->setVisible(true);
        return;
    }
    // The circle grows from 800 to 1050 ms, alongside the first logo frames. Its end starts the
    // beams, brings in the start button and makes the logo tappable.
    t->to(sunbeam->circle, {.time = 250, .delay = 800, .xScale = 1.0, .yScale = 1.0, .onComplete = [weak] {
                                auto s = weak.lock();
                                if (!s) return;
                                s->sunbeam->start();
                                s->showStartButton();
                                s->logoButton->setVisible(true);
                            }});
}

void MenuScene::showStartButton() {
    auto* t = tweens();
    if (!t || !startButton) return;
    auto weak = weakSelf();
    t->to(startButton, {.time = 250,
                        .transition = engine::easing::outBack,
                        .xScale = 1.0,
                        .yScale = 1.0,
                        .alpha = 1.0,
                        .onComplete = [weak] {
                            // The pulse waits for the end of the growth, otherwise two animations
                            // would set the button's scale at the same time.
                            if (auto s = weak.lock(); s && s->startLoop) s->startLoop->start();
                        }});
}

// Announces the bonus when it has become available but its first group is still closed. Once that
// group is open the alert no longer appears on later shows.
void MenuScene::checkBonusAlert() {
    GameModel* model = designScene::model();
    if (!model || !isBonusAvailable(*model) || isFirstBonusGroupOpen(*model)) return;
    auto weak = weakSelf();
    auto p = params([weak](const designScene::ParentEvent&) {
        if (auto s = weak.lock()) s->openGame("bonus", "GameBonusLevelsScene");
    });
    p.viewData = AlertViewData{.name = "bonusalert", .text = {}};
    // The sound belongs to the alert, so it plays only if the overlay really opened.
    if (openScene({.name = "AlertOverlay", .isModal = true, .params = p}))
        sounds.playSound({.key = "dailyalert"});
}

void MenuScene::onHide(const PhaseEvent& event) {
    if (event.phase != engine::ScenePhase::Will) return;
    // Cancelling the background ends the drift loop, and cancelling the frames keeps waiting ones
    // from starting the logo sound or stars after the menu has left.
    if (auto* t = tweens()) {
        if (background) t->cancel(background.get());
        for (auto& frame : logoFrames)
            if (frame) t->cancel(frame.get());
    }
    if (sunbeam) sunbeam->stop();
    // The next opening shows it again. Its visibility also tells applyMotion whether the sunbeam
    // has grown, so it must be hidden with every exit.
    if (logoButton) logoButton->setVisible(false);
    if (startLoop) startLoop->stop();
}

void MenuScene::onEnterFrame(const FrameRecord& frame) {
    if (sunbeam) sunbeam->onEnterFrame(frame.event.time, frame.deltaTime);
}

// ---- taps ----

void MenuScene::startMain() {
    openGame("default", "GameScene");
}

void MenuScene::startDaily() {
    openGame("days", "GameEverydaysScene");
}

void MenuScene::startBonus() {
    GameModel* model = designScene::model();
    // Checked again at the tap, because the card's enabled state dates from its last refresh.
    if (!model || !isBonusAvailable(*model)) return;
    openGame("bonus", "GameBonusLevelsScene");
}

void MenuScene::startDuel() {
    // A second tap during the wait would set a second timer and open the duel twice.
    // openDailyAlert reads the same flag to hold back its overlay.
    if (duelStarting_) return;
    duelStarting_ = true;
    standins::stage().setActivityIndicator(true);
    const double wait = static_cast<double>(
        mathRandom(static_cast<int64_t>(duelWaitMinMs), static_cast<int64_t>(duelWaitMaxMs)));
    auto weak = weakSelf();
    duelTimer_ =
        times::newTimer({.delay = wait, .tag = "menuDuel", .onComplete = [weak](const times::TimerEvent&) {
                             // The indicator belongs to the stage and not to the menu, so it is
                             // switched off before the check whether the scene still exists.
                             standins::stage().setActivityIndicator(false);
                             if (auto s = weak.lock()) s->openGame("online", "GameSceneOnline");
                         }});
}

void MenuScene::showSettings() {
    openScene({.name = "SettingsOverlay", .isModal = true, .params = params()});
}

void MenuScene::deviceBackButtonCallback() {
    if (designScene::isAttached()) designScene::boundEngine().app().native().requestExit();
}

// ---- model events ----

void MenuScene::applyMotion() {
    const bool reduced = preferences.reducedMotion();
    // The running drift is cancelled before the background is put back, or its tween would move it
    // away again. It also leaves no old loop beside the one started below.
    if (auto* t = tweens(); t && background) {
        t->cancel(background.get());
        background->setPosition(backgroundX_, backgroundY_);
        background->setScale(1, 1);
    }
    if (!reduced) drift();
    // The stars are only taken away here. Switching reduced motion off again does not bring them
    // back until the logo opening next plays.
    if (reduced && fallenStars) {
        fallenStars->removeEmitter();
        fallenStars.reset();
    }
    if (sunbeam) {
        sunbeam->still = reduced;
        // Only once the opening has grown it: the logo takes taps from then on.
        if (logoButton && logoButton->isVisible()) sunbeam->start();
    }
}

void MenuScene::modelCallback(const ModelEvent& event) {
    if (std::holds_alternative<modelEvents::MotionChanged>(event)) {
        applyMotion();
        return;
    }
    if (std::holds_alternative<modelEvents::LocalesChanged>(event)) {
        // Texts are fixed when the objects are made, so a new language means building the contents
        // and the start button anew.
        refreshDuelCard();
        refreshDailyCard();
        refreshBonusCard();
        createStartButton();
        // The new button comes in at once: the opening that brought the first one is over.
        if (startButton) {
            startButton->setScale(1, 1);
            startButton->setAlpha(1);
            if (startLoop) startLoop->start();
        }
        return;
    }
    if (const auto* message = std::get_if<modelEvents::TimeEventMessage>(&event)) {
        // The event may come in the message itself or only in its options; the message's own takes
        // precedence.
        const auto timeEvent = message->timeEvent ? message->timeEvent : message->options.event;
        onTimeEvent(timeEvent, message->options.isFinished);
    }
}

// Returns whether the alert opened. Callers mark the present as checked only on true, so a refused
// alert stays due.
bool MenuScene::openDailyAlert() {
    // The duel is about to open and would take the alert away unread: the present stays unhandled
    // and is announced when the menu shows again.
    if (duelStarting_) {
        utils::printLine("menu: the daily alert waits until the menu shows again");
        return false;
    }
    auto weak = weakSelf();
    auto p = params([weak](const designScene::ParentEvent&) {
        if (auto s = weak.lock()) s->startDaily();
    });
    p.viewData = AlertViewData{.name = "dailyalert", .text = {}};
    const bool opened = openScene({.name = "AlertOverlay", .isModal = true, .params = p});
    if (opened) sounds.playSound({.key = "dailyalert"});
    return opened;
}

// Two marks drive this: performed means the present was carried out, checked means nothing is left
// to do. Normally a finished present is marked performed, carried out, announced and then checked.
// If the alert is refused, it stays performed but unchecked, and the next message for it takes the
// short branch that only retries the alert.
void MenuScene::onTimeEvent(const std::shared_ptr<TimeEvent>& event, bool isFinished) {
    GameModel* model = designScene::model();
    if (!model || !event || !isFinished || event->checked()) return;
    if (event->category() != serviceConfigs._timeEventCategories.present_dailyquestion) return;
    // A present performed already whose alert could not open comes back unhandled: only the alert
    // is tried again (also after a restart, the mark is saved), so one finished present never opens
    // two daily pictures.
    if (PresentManager::isPerformed(*event)) {
        if (openDailyAlert()) event->setChecked(true);
        return;
    }
    // Set before the present is carried out, so a message repeated in the meantime finds the mark
    // and cannot carry it out a second time.
    PresentManager::markPerformed(*event);
    auto weak = weakSelf();
    std::weak_ptr<TimeEvent> weakEvent = event;
    // The completion may outlast both scene and event, so it holds each weakly and does nothing
    // unless both are still there.
    const bool opened = model->_presentManager.performPresentEvent({.onComplete = [weak, weakEvent] {
        auto s = weak.lock();
        auto e = weakEvent.lock();
        if (s && e && s->openDailyAlert()) e->setChecked(true);
    }});
    // Nothing left to open: the finished present needs no more handling.
    if (!opened) event->setChecked(true);
}

// Reports the bonus label as last drawn, such as "3/20", and does not compute it anew from the
// model.
void MenuScene::extendDriverState(nlohmann::json& state) const {
    state["menu"] = {{"bonus", bonusLabel_}};
}

DESIGN_SCENE_REGISTER(MenuScene, "GameViews.menu");
