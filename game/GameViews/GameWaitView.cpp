/*
 * Runs the penalty countdown as a chain of timed steps: a start delay, then for each count a grow
 * and a shrink, each begun by the end of the one before. start puts everything back to idle, shows
 * the blocker and arms the delay; step animates one count and calls itself for the next; finish
 * hides the parts and reports to the caller. Each callback holds the view weakly and carries the
 * number of its run, so those left from a restarted or released countdown do nothing. The snow is
 * optional, and its absence does not change the timing.
 */
#include "GameViews/GameWaitView.h"

#include "GameModel/Locales.h"
#include "GameModel/Preferences.h"
#include "GameModel/Sounds.h"
#include "Utils/Design/designAnimation.h"
#include "Utils/Design/designColor.h"
#include "Utils/Design/designDisplay.h"
#include "Utils/Design/designEmitter.h"
#include "Utils/Design/designImage.h"
#include "Utils/Design/designScene.h"
#include "Utils/Design/designText.h"
#include "Utils/times.h"

#include "engine/display_objects.h"
#include "engine/scene.h"

#include <algorithm>

namespace {

constexpr int counts = 3;
constexpr double imageSize = 400, idleScale = 0.5;
constexpr double titleSize = 100;
constexpr double titleY = -214; // above the counts, the plate clear of the disc
constexpr double platePadX = 40, platePadY = 2, plateHeight = 116;
constexpr engine::Rgba plateColor{0.16f, 0.10f, 0.14f, 1};

} // namespace

std::shared_ptr<GameWaitView> GameWaitView::newGame(const GameWaitViewNewGameArgs& args) {
    std::shared_ptr<GameWaitView> v(new GameWaitView());
    v->gameScene_ = args.gameScene;
    v->view_ = newPlayGroup(v->gameScene_);

    // The view sits at the screen's centre; the blocker covers the whole visible area around it.
    v->fonButton_ = engine::newTouchBlocker(0, 0, designDisplay::screenFW * 2, designDisplay::screenFH * 2);
    // The blocker exists from the beginning but takes no part until start shows it.
    v->fonButton_->setVisible(false);
    v->view_->insert(v->fonButton_);

    // With reduced motion no emitter is made, which is why its later uses check both the wrapper
    // and the emitter inside.
    if (!preferences.reducedMotion()) v->emitter_ = designEmitter::loadSnowEmitter({.group = v->view_});
    if (v->emitter_ && v->emitter_->emitter) v->emitter_->emitter->stop();

    for (int n = 1; n <= counts; ++n) {
        auto image =
            designImage::newImage({.group = v->view_,
                                   .image = designImage::interfacePath("wait_" + std::to_string(n) + ".png"),
                                   .width = imageSize,
                                   .height = imageSize});
        // Half size and transparent is the idle state of a count; step grows it from here and
        // returns it here.
        image->setScale(idleScale, idleScale);
        image->setAlpha(0);
        v->images_.push_back(image);
    }

    v->title_ =
        designText::newOutlineText({.group = v->view_,
                                    .text = locales.text("penalty"),
                                    .y = titleY,
                                    .font = designFont::titleFont,
                                    .fontSize = titleSize,
                                    .align = engine::TextAlign::Center,
                                    .fillColor = designColor::red,
                                    .glow = designText::Glow{.size = 3, .fillColor = designColor::white}});
    // A solid dark plate behind the title keeps it readable over busy pictures; as a child of the
    // title it shows, hides and pulses with it.
    const auto* text = v->title_->mainDesignText();
    // Without a text to measure, the plate is sized for an assumed width of 100 * 4 = 400.
    const double textWidth = text ? text->width() : titleSize * 4;
    const double height = std::max(plateHeight, text ? text->height() + platePadY * 2 : 0);
    // The plate is 40 wider than the text on each side and at least 116 high: a text 120 high
    // gives 120 + 2 * 2 = 124. A radius of half the height makes the ends round. The shift below
    // lifts it by a tenth of the text's height, here 12.
    auto plate = engine::RoundedRect::create(textWidth + platePadX * 2, height, height / 2);
    // Centred on the letters: the text's box holds the descenders the word does not use.
    if (text) plate->setPosition(text->x(), text->y() - text->height() * 0.1);
    plate->setFillColor(plateColor.r, plateColor.g, plateColor.b, 1);
    plate->setStroke(engine::Stroke{.color = designColor::white, .width = 4});
    plate->setName("wait.plate");
    // Index 0 puts the plate behind the letters already in the group.
    v->title_->insert(0, plate);
    v->titlePlate_ = plate;
    v->title_->setVisible(false);
    v->titlePulse_ = designAnimation::scaleLoop(v->title_, {.scaleMin = 0.96,
                                                            .scaleMax = 1,
                                                            .time = 250,
                                                            .transitionToMin = engine::easing::linear,
                                                            .transitionToMax = engine::easing::linear});
    return v;
}

GameWaitView::~GameWaitView() {
    // This also runs after an explicit release, so release has to bear a second call.
    release();
}

bool GameWaitView::isSnowing() const {
    return emitter_ && emitter_->emitter && emitter_->emitter->emitter().isEmitting();
}

void GameWaitView::start(const GameWaitViewStartArgs& args) {
    if (!view_) return;
    // The new number makes callbacks of an earlier countdown stale, while the cancelling below
    // stops its timer and transitions. Both are needed for a restart in mid-count to begin cleanly
    // at 3.
    ++run_;
    times::cancelTimer(timer_);
    for (auto& image : images_) {
        designAnimation::cancelTransition(image);
        image->setScale(idleScale, idleScale);
        image->setAlpha(0);
    }
    // If an earlier countdown was still running, its callback is replaced here without being
    // called.
    onComplete_ = args.onComplete;
    running_ = true;
    count_ = counts;
    images_[counts - 1]->setAlpha(0);
    images_[counts - 1]->setVisible(true);
    // The blocker goes up at once, so taps are held off during the start delay too, before the
    // title and the snow appear.
    fonButton_->setVisible(true);
    std::weak_ptr<GameWaitView> weak = weak_from_this();
    const unsigned run = run_;
    // The whole run takes 500 + 3 * (750 + 250) = 3500 ms.
    timer_ = times::newTimer({.delay = startDelayMs, .onComplete = [weak, run](const times::TimerEvent&) {
                                  auto self = weak.lock();
                                  if (!self || self->run_ != run || !self->running_) return;
                                  self->timer_ = 0;
                                  if (self->title_) self->title_->setVisible(true);
                                  // Pulsing only while it shows: a hidden loop would redraw every frame.
                                  if (self->titlePulse_) self->titlePulse_->start();
                                  if (self->emitter_ && self->emitter_->emitter)
                                      self->emitter_->emitter->start();
                                  self->step();
                              }});
}

void GameWaitView::step() {
    sounds.playSound({.key = "countdown_1"});
    const auto& image = images_[static_cast<size_t>(count_ - 1)];
    std::weak_ptr<GameWaitView> weak = weak_from_this();
    // The completion callback belongs to a transition of this very image, so it holds the image
    // weakly and does not prolong its life.
    std::weak_ptr<engine::DisplayObject> weakImage = image;
    const unsigned run = run_;
    designAnimation::transitionTo(
        image, {.time = growMs,
                .transition = engine::easing::outBack,
                .xScale = 1,
                .yScale = 1,
                .alpha = 1,
                .onComplete = [weak, weakImage, run] {
                    auto self = weak.lock();
                    auto img = weakImage.lock();
                    if (!self || !img || self->run_ != run) return;
                    // The shrink ends at the idle scale and alpha, leaving the image ready for
                    // another countdown.
                    designAnimation::transitionTo(
                        img, {.time = shrinkMs,
                              .transition = engine::easing::inCirc,
                              .xScale = idleScale,
                              .yScale = idleScale,
                              .alpha = 0,
                              .onComplete = [weak, run] {
                                  auto s = weak.lock();
                                  if (!s || s->run_ != run) return;
                                  // The count falls only after its image has faded: 3 becomes 2,
                                  // then 1, and the 0 after the last image ends the run before it
                                  // could be used as an index.
                                  if (--s->count_ == 0) {
                                      s->finish();
                                      return;
                                  }
                                  s->images_[static_cast<size_t>(s->count_ - 1)]->setVisible(true);
                                  s->step();
                              }});
                }});
}

void GameWaitView::finish() {
    // The state is put back before the callback runs, so the caller sees a finished countdown and
    // may start another from inside it.
    running_ = false;
    fonButton_->setVisible(false);
    if (title_) title_->setVisible(false);
    if (titlePulse_) titlePulse_->stop();
    if (emitter_ && emitter_->emitter) emitter_->emitter->stop();
    sounds.playSound({.key = "countdown_f"});
    // The callback is moved out first: if it calls start, the new onComplete_ is neither
    // overwritten while in use nor cleared afterwards.
    auto done = std::move(onComplete_);
    onComplete_ = nullptr;
    if (done) done();
}

void GameWaitView::release() {
    ++run_; // pending steps of a running countdown do nothing now
    running_ = false;
    // Dropping the callback here is what makes a release silent for the caller.
    onComplete_ = nullptr;
    times::cancelTimer(timer_);
    timer_ = 0;
    if (titlePulse_) titlePulse_->stop();
    for (auto& image : images_)
        designAnimation::cancelTransition(image);
    if (emitter_) emitter_->removeEmitter();
    emitter_.reset();
    if (view_) view_->removeSelf();
}
