/*
 * Shows the player's loupe balance on a button that passes its taps to the play scene, with an
 * animated prompt beside it. The economy manager owns the real balance; this view keeps only the
 * number on display and moves it closer each frame, so onEnterFrame must be called regularly for a
 * change to appear. The prompt fades in and out, and its sound channel, where 0 means nothing is
 * playing, ties the fade callbacks to the later stop. Release ends the prompt for good, while the
 * button and counter stay until destruction.
 */
#include "GameViews/GameLoupeView.h"

#include "GameModel/GameModel.h"
#include "GameModel/Sounds.h"
#include "Utils/Design/designAnimation.h"
#include "Utils/Design/designButton.h"
#include "Utils/Design/designImage.h"
#include "Utils/Design/designScene.h"
#include "Utils/Design/designSpine.h"
#include "Utils/Design/designText.h"

#include <cmath>

namespace {

constexpr double buttonWidth = 280, buttonHeight = 107;
constexpr double panelWidth = 155, panelHeight = 47.5, panelX = 40;
constexpr double iconSize = 107, iconX = -70;
constexpr double counterWidth = 88, counterFontSize = 34, counterX = 50; // in the panel, right of the icon
constexpr double counterStep = 0.033; // of the remaining difference per frame, at least 1
constexpr double fadeMs = 250;

} // namespace

std::shared_ptr<GameLoupeView> GameLoupeView::newGame(const GameLoupeViewNewGameArgs& args) {
    // The constructor is private, which rules out make_shared. The object must be owned by a
    // shared_ptr, since performHint relies on weak_from_this.
    std::shared_ptr<GameLoupeView> v(new GameLoupeView());
    v->gameScene_ = args.gameScene;
    v->view_ = newPlayGroup(v->gameScene_);

    v->loupeButtonGroup_ = engine::Group::create();
    v->view_->insert(v->loupeButtonGroup_);
    // The button's handler keeps this raw pointer, so the scene must outlive the button.
    GamePlayScene* scene = v->gameScene_;
    v->button_ = designButton::gameNullButton({.group = v->loupeButtonGroup_,
                                               .width = buttonWidth,
                                               .height = buttonHeight,
                                               .onRelease =
                                                   [scene](DesignButton&) {
                                                       if (scene) scene->loupeViewTap();
                                                   },
                                               .name = "game.loupe"});
    designImage::newImage({.group = v->loupeButtonGroup_,
                           .image = designImage::interfacePath("e_panel_text.png"),
                           .width = panelWidth,
                           .height = panelHeight,
                           .x = panelX});
    // Without a model or a loupe entry the button still appears, with the stock icon and a balance
    // of 0.
    const Economy* loupe =
        designScene::model() ? designScene::model()->_economyManager.getEconomy("loupe") : nullptr;
    designImage::newImage({.group = v->loupeButtonGroup_,
                           .image = loupe ? loupe->imageFile() : designImage::interfacePath("e_loupe.png"),
                           .width = iconSize,
                           .height = iconSize,
                           .x = iconX});
    // Starting at the real balance keeps the counter from rolling up from 0 whenever the view is
    // created.
    v->valueCurrent_ = v->balance();
    v->counter_ = designText::newText({.group = v->loupeButtonGroup_,
                                       .text = designText::numberText(static_cast<double>(v->valueCurrent_)),
                                       .x = counterX,
                                       .width = counterWidth,
                                       .font = designFont::titleFont,
                                       .fontSize = counterFontSize,
                                       .align = engine::TextAlign::Right,
                                       .maxWidth = counterWidth});
    v->scaleAnimation_ =
        designAnimation::scaleLoop(v->loupeButtonGroup_, {.scaleMin = 0.98,
                                                          .scaleMax = 1,
                                                          .time = 250,
                                                          .transitionToMin = engine::easing::linear,
                                                          .transitionToMax = engine::easing::linear});

    v->hintView_ =
        designSpine::loadSpine({.name = "cursor", .group = v->view_, .x = -40, .y = 20, .scale = 0.5});
    if (v->hintView_) {
        v->hintView_->setAnimation("animation", true);
        v->hintView_->setVisible(false);
        v->hintView_->setAlpha(0);
    }
    return v;
}

GameLoupeView::~GameLoupeView() {
    // The prompt hangs in view_, so it is released before the view leaves the display.
    release();
    if (view_) view_->removeSelf();
}

int64_t GameLoupeView::balance() const {
    GameModel* model = designScene::model();
    const Economy* loupe = model ? model->_economyManager.getEconomy("loupe") : nullptr;
    return loupe ? loupe->valueCurrent() : 0;
}

void GameLoupeView::onEnterFrame() {
    const int64_t target = balance();
    if (target == valueCurrent_) return;
    const double raw = static_cast<double>(target - valueCurrent_) * counterStep;
    // Rounding away from zero makes every step at least 1, so the counter cannot stall near the
    // target. From 0 to 100 the first step is 3.3 rounded up to 4; from 10 down to 0 it is -0.33
    // rounded to -1. A step is never larger than the difference, so the counter lands exactly on
    // the balance.
    const int64_t step = static_cast<int64_t>(raw > 0 ? std::ceil(raw) : std::floor(raw));
    valueCurrent_ += step;
    if (counter_) counter_->setText(valueCurrent_);
}

void GameLoupeView::performHint(bool show) {
    if (!hintView_) return;
    hintShowing_ = show;
    // The fade can outlast this view, so its callbacks hold the view weakly.
    std::weak_ptr<GameLoupeView> weak = weak_from_this();
    if (show) {
        hintView_->setVisible(true);
        designAnimation::transitionTo(hintView_, {.time = fadeMs, .alpha = 1, .onComplete = [weak] {
                                                      auto self = weak.lock();
                                                      // The sound starts only once the prompt is fully
                                                      // faded in. A channel already in use means an
                                                      // earlier show started it, so a repeated show does
                                                      // not add a second sound.
                                                      if (!self || self->soundChannel_ != 0) return;
                                                      if (auto played = sounds.playSound({.key = "hintshow"}))
                                                          self->soundChannel_ = played->channel;
                                                  }});
        return;
    }
    if (soundChannel_ != 0) sounds.stop(soundChannel_);
    // Clearing the channel lets the next show play the sound again. The sound stops at once, while
    // the cursor stays visible until its fade ends.
    soundChannel_ = 0;
    designAnimation::transitionTo(hintView_, {.time = fadeMs, .alpha = 0, .onComplete = [weak] {
                                                  if (auto self = weak.lock())
                                                      if (self->hintView_) self->hintView_->setVisible(false);
                                              }});
}

void GameLoupeView::startScaleAnimation(bool on) {
    if (!scaleAnimation_) return;
    if (on && !scaleAnimation_->isRunning()) scaleAnimation_->start();
    if (!on && scaleAnimation_->isRunning()) scaleAnimation_->stop();
}

bool GameLoupeView::isPulsing() const {
    return scaleAnimation_ && scaleAnimation_->isRunning();
}

// Can be called more than once, and the destructor relies on that: the channel is zeroed and the
// prompt pointer dropped, so a second pass finds nothing to stop. Afterwards performHint returns
// at once, because only newGame loads the prompt.
void GameLoupeView::release() {
    if (soundChannel_ != 0) sounds.stop(soundChannel_);
    soundChannel_ = 0;
    hintShowing_ = false;
    startScaleAnimation(false);
    if (hintView_) hintView_->release();
    hintView_.reset();
}
