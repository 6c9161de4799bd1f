/*
 * Shows one picture in a zoomable container, with a tap target over each zone and one over the
 * whole picture for misses. Construction makes the container, and setScrollView then fills it with
 * the picture and zones, so it has to come before any answer or hint. Taps are only reported
 * through onTapAnswer, with the zone or with null for a miss; a zone becomes found when
 * setRightAnswer is called from outside. Zone coordinates are measured from the picture's centre
 * and scale with the zoom, which the hint cursor cancels out every frame.
 */
#include "GameViews/GamePictureView.h"
#include "GameModel/Preferences.h"

#include "GameViews/GamePlayer.h"
#include "Utils/Design/designAnimation.h"
#include "Utils/Design/designEmitter.h"
#include "Utils/Design/designImage.h"
#include "Utils/Design/designScene.h"
#include "Utils/Design/designSpine.h"
#include "Utils/Design/designZoomContainer.h"

#include "engine/display_objects.h"

#include <algorithm>

namespace {

constexpr double hintOffset = 20;    // the cursor stands this far from the zone toward the centre
constexpr double hintScale = 0.5;    // the cursor skeleton's own scale
constexpr double ringRadius = 0.9;   // the tap ring's radius, of r
constexpr double ringDelayMs = 1000; // the ring's life; the circle shows at half of it

// A transparent rectangle that draws nothing and, when asked, answers taps at alpha 0.
engine::DisplayObjectPtr transparentRect(double width, double height, bool takesTaps) {
    auto rect = engine::Rect::create(width, height);
    rect->setAlpha(0);
    // Alpha 0 alone must not decide whether taps arrive, so each rectangle states it: the tap
    // areas say yes, while circleTemp says no and cannot block the tap area.
    rect->setHitTestable(takesTaps);
    return rect;
}

} // namespace

engine::Point GameZoneObject::getPosition() const {
    if (!group) return {};
    // The group's origin is the zone's centre, so this is where the zone is on the canvas right
    // now, with pan and zoom applied. A stored result goes stale once the picture moves.
    return group->localToContent(0, 0);
}

GamePictureView::GamePictureView(GamePictureViewArgs args) : args_(std::move(args)) {
    // The handlers capture this directly, so each also carries a weak copy of alive_ and checks it
    // first; once the view is destroyed the check fails and they do nothing. New handlers need the
    // same guard.
    std::weak_ptr<bool> alive = alive_;
    scrollView_ = designScroll::newZoomContainer({
        .group = args_.group,
        .width = args_.width,
        .height = args_.height,
        .x = args_.x,
        .y = args_.y,
        .callback =
            [this, alive](const designScroll::ZoomEvent& e) {
                if (alive.expired() || !args_.callback) return;
                args_.callback(*this, {.t = std::string(designScroll::zoomEventName(e.t)),
                                       .scale = e.scale,
                                       .x = e.x,
                                       .y = e.y});
            },
    });
    scrollView_->setName(args_.name);
}

GamePictureView::~GamePictureView() {
    release();
    if (scrollView_) scrollView_->removeSelf();
}

void GamePictureView::setScrollView(const std::string& imagePath, const std::vector<QuestionZone>& zones) {
    const double w = args_.width, h = args_.height;
    std::weak_ptr<bool> alive = alive_;
    mainView_ = engine::Group::create();
    designImage::newImage({.group = mainView_, .image = imagePath, .width = w, .height = h});
    // Hit-testable at alpha 0: it takes the wrong taps and draws nothing over the picture.
    errorButton_ = transparentRect(w, h, true);
    errorButton_->addTapListener([this, alive](const engine::TapEvent& e) {
        designImage::runHandler([this, alive, e] {
            // The check sits inside the handler passed on, so it is made at the moment errorTapped
            // would run, not when the tap arrived.
            if (!alive.expired()) errorTapped(e.x, e.y);
        });
        return true;
    });
    mainView_->insert(errorButton_);
    auto clip = engine::Container::create(w, h);
    zonesClip_ = clip;
    // Inserted after the miss button, so the zones lie above it and a tap inside one meets the
    // zone first. In the other order, correct taps would count as misses.
    mainView_->insert(clip);

    rightObjects_.clear();
    hintView_.reset();
    hintCursor_.reset();
    int position = 0;
    for (const QuestionZone& z : zones) {
        ++position;
        // Entries without an id are numbered by their place in the list, from 1: the third entry
        // gets 3 if its id is 0 but keeps 7 if its id is 7. Ids must be unique within a picture,
        // as the map holds one zone for each.
        const int id = z.id > 0 ? z.id : position; // a skipped broken entry keeps the others' ids
        auto zone = std::make_shared<GameZoneObject>();
        zone->id = id;
        zone->x = z.x;
        zone->y = z.y;
        zone->r = z.r;
        zone->picture = args_.picture;
        zone->group = engine::Group::create();
        zone->group->setPosition(z.x, z.y);
        zone->circleTemp = transparentRect(2 * z.r, 2 * z.r, false);
        // The tap area is a square around the zone's circle: with r 30 it is 60 by 60, so a tap in
        // a corner, up to about 42 units from the centre, still counts.
        zone->tap = transparentRect(2 * z.r, 2 * z.r, true);
        zone->tap->addTapListener([this, alive, id](const engine::TapEvent&) {
            if (!alive.expired()) zoneTapped(id);
            return true;
        });
        zone->group->insert(zone->circleTemp);
        zone->group->insert(zone->tap);
        clip->insert(zone->group);
        rightObjects_[id] = zone;
    }
    scrollView_->setView(mainView_);
}

void GamePictureView::zoneTapped(int zoneId) {
    auto zone = rightObject(zoneId);
    // A found zone is not reported again, so one difference cannot be answered twice.
    if (!zone || zone->isFound()) return;
    if (args_.onTapAnswer) args_.onTapAnswer(*this, zone);
}

void GamePictureView::errorTapped(double canvasX, double canvasY) {
    // While this is set, a wrong tap leaves no mark and is not reported.
    if (cancelTap) return;
    // On the stage above everything, where the finger was: it does not follow later pans.
    engine::Stage& stage = designScene::boundEngine().stage();
    auto mark = designImage::newImage({.image = designImage::interfacePath("error.png"),
                                       .width = errorMarkWidth,
                                       .height = errorMarkHeight,
                                       .x = canvasX,
                                       .y = canvasY});
    mark->setName("game.error");
    stage.insert(mark);
    // The stage owns the mark; the weak pointer lets the callback remove it without keeping it
    // alive, and does nothing if it has already gone.
    std::weak_ptr<engine::DisplayObject> weakMark = mark;
    designAnimation::shake(mark, {.onComplete =
                                      [weakMark] {
                                          if (auto m = weakMark.lock()) m->removeSelf();
                                      },
                                  .fade = preferences.reducedMotion()});
    if (args_.onTapAnswer) args_.onTapAnswer(*this, nullptr);
}

GameZoneObjectPtr GamePictureView::rightObject(int id) const {
    const auto it = rightObjects_.find(id);
    return it == rightObjects_.end() ? nullptr : it->second;
}

std::vector<GameZoneObjectPtr> GamePictureView::getAnswered(bool answered) const {
    std::vector<GameZoneObjectPtr> out;
    for (const auto& [id, zone] : rightObjects_)
        if (zone->isFound() == answered) out.push_back(zone);
    return out;
}

void GamePictureView::setRightAnswer(int zoneId, const GamePlayer& player) {
    auto zone = rightObject(zoneId);
    if (!zone || zone->isFound()) return;
    zone->tap->setVisible(false);
    // Recorded at once, before the ring starts and the circle appears, so the answer does not wait
    // for the animation.
    zone->foundBy = player.isBot() ? "bot" : "player";
    std::weak_ptr<GameZoneObject> weakZone = zone;
    // Copied out now because the circle is drawn later, when the player reference may no longer be
    // valid.
    const std::string circleImage = player.circleImage();
    const double side = 2 * zone->r;
    designEmitter::loadTapRingEmitter({
        .group = zone->group,
        .onStart =
            [weakZone, circleImage, side] {
                auto z = weakZone.lock();
                // By the time the ring starts, the zone may have been dropped or taken off the
                // display, or may already have its circle; in each case nothing is drawn.
                if (!z || !z->group || z->group->isRemoved() || z->circle) return;
                z->circle = designImage::newImage({.group = z->group,
                                                   .image = designImage::interfacePath(circleImage),
                                                   .width = side,
                                                   .height = side});
            },
        .onCompleteDelay = ringDelayMs,
        .radius = ringRadius * zone->r,
        .color = player.tapRingColor(),
    });
}

void GamePictureView::createHintView(const GameZoneObjectPtr& zone) {
    if (!zone || !zone->group) return;
    if (!hintView_) {
        hintView_ = engine::Group::create();
        hintView_->setName("game.hint"); // found on both pictures by the driver
        hintCursor_ = designSpine::loadSpine({.name = "cursor", .group = hintView_, .scale = hintScale});
        if (hintCursor_) hintCursor_->setAnimation("animation", true);
    }
    // One hint group serves all zones: inserting it here takes it out of the zone it was in
    // before. Bringing the zone to the front keeps its neighbours from covering the cursor.
    zone->group->insert(hintView_);
    zone->group->toFront();
    if (hintCursor_) {
        // Mirrored so the finger points at the zone from the picture's centre side.
        hintCursor_->setScale(zone->x > 0 ? -hintScale : hintScale, zone->y > 0 ? -hintScale : hintScale);
    }
    hintView_->setPosition(zone->x > 0 ? -hintOffset : hintOffset, zone->y > 0 ? -hintOffset : hintOffset);
    const double s = scale();
    // Cancels the zoom so the cursor keeps its size on screen; at scale 2 the group is drawn at
    // one half.
    hintView_->setScale(1 / s, 1 / s);
    hintView_->setVisible(true);
    // Pans the zone toward the middle of the view. For a zone at (120, -80) and scale 2 the aim is
    // (-240, 160), with the hint standing at (-20, 20) from the zone.
    moveTo(-zone->x * s, -zone->y * s);
}

void GamePictureView::hideHint() {
    if (hintView_) hintView_->setVisible(false);
}

bool GamePictureView::isHintShowing() const {
    return hintView_ && hintView_->isVisible();
}

// Drops only the hint; the picture and its zones stay. It can be repeated, and a later
// createHintView builds the hint again.
void GamePictureView::release() {
    if (hintCursor_) hintCursor_->release();
    hintCursor_.reset();
    if (hintView_) hintView_->removeSelf();
    hintView_.reset();
}

void GamePictureView::onEnterFrame() {
    // The container goes first, so the hint below is corrected with this frame's scale and not the
    // previous one.
    if (scrollView_) scrollView_->onEnterFrame();
    if (hintView_) {
        const double s = scale();
        hintView_->setScale(1 / s, 1 / s);
    }
}

void GamePictureView::setViewParams(double x, double y, double s) {
    if (scrollView_) scrollView_->setViewParams({.x = x, .y = y, .scale = s});
}

void GamePictureView::moveTo(double aimX, double aimY) {
    if (scrollView_) scrollView_->moveTo({.x = aimX, .y = aimY, .animated = true});
}

void GamePictureView::enableTouchIteraction(bool on) {
    // Hiding the miss button along with the container's own touch keeps taps on the picture from
    // counting as misses while interaction is off.
    if (errorButton_) errorButton_->setVisible(on);
    if (scrollView_) scrollView_->enableTouchIteraction(on);
}

double GamePictureView::scale() const {
    const double s = scrollView_ ? scrollView_->scale() : 1;
    // Always above 0, because the hint code divides by it.
    return s > 0 ? s : 1;
}

engine::Point GamePictureView::offset() const {
    if (!scrollView_ || !scrollView_->view()) return {};
    return {scrollView_->view()->x(), scrollView_->view()->y()};
}

engine::Point GamePictureView::contentToCanvas(double x, double y) const {
    // Takes a point measured from the picture's centre, as zones are. Before setScrollView there
    // is no picture and the result is (0, 0).
    if (mainView_) return mainView_->localToContent(x, y);
    return {};
}
