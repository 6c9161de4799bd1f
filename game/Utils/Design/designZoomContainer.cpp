/*
 * Turns touches into a target offset, the aim, and eases a scaled holder group toward it. onTouch
 * moves the aim for one finger and calls moveTo for a pinch; endGesture closes the gesture and
 * brings the aim back inside the borders. The aim has its own units, converted to and from content
 * offsets with speed_ and coeff_, so updateMetrics has to follow a change of scale or content
 * before they are used again. A one-finger drag changes only the aim and becomes visible when
 * onEnterFrame runs.
 */
#include "Utils/Design/designZoomContainer.h"

#include "Utils/Utils.h"
#include "engine/display_objects.h"
#include "engine/stage.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace designScroll {

namespace {

constexpr double kEase = 0.1;        // of the remaining distance, per frame
constexpr double kRubberPower = 0.6; // past a border the aim moves excess^0.6
constexpr double kSettled = 0.01;    // canvas units: closer than this the content is there
// Scales closer than this count as equal, which spares a setScale and a metrics pass.
constexpr double kSameScale = 1e-12;

// The tracker of one touch event over the touches held so far.
struct TouchTracker {
    int numTotalTouches = 0;
    std::optional<engine::Point> delta; // from this touch to another tracked one

    // The event's own touch counts once, tracked or not: with one finger held, a second finger
    // gives 1 + 1 - 0 = 2, while a move of the held finger gives 1 + 1 - 1 = 1 and leaves delta
    // empty.
    TouchTracker(const std::map<int64_t, engine::TouchEvent>& touches, const engine::TouchEvent& e) {
        // incNumTotalTouches
        numTotalTouches = 1 + static_cast<int>(touches.size()) - (touches.count(e.id) ? 1 : 0);
        // calculateDeltaTouches
        if (numTotalTouches < 2) return;
        for (const auto& [id, other] : touches) {
            if (id == e.id) continue;
            delta = engine::Point{other.x - e.x, other.y - e.y};
            break;
        }
    }
    double distance() const { return delta ? std::hypot(delta->x, delta->y) : 0; }
};

// Works on the magnitude and restores the sign, so both borders behave alike. With border 500, a
// candidate of 532 has excess 32, and 32^0.6 = 8 gives 508; -532 gives -508.
double rubberBand(double candidate, double border) {
    const double excess = std::fabs(candidate) - border;
    if (excess <= 0) return candidate;
    return std::copysign(border + std::pow(excess, kRubberPower), candidate);
}

} // namespace

std::string_view zoomEventName(ZoomEventType t) {
    switch (t) {
    case ZoomEventType::began:
        return "began";
    case ZoomEventType::scaleBegan:
        return "scaleBegan";
    case ZoomEventType::scaleMoved:
        return "scaleMoved";
    case ZoomEventType::ended:
        return "ended";
    case ZoomEventType::scaleEnded:
        return "scaleEnded";
    case ZoomEventType::moved:
        return "moved";
    }
    return "";
}

std::shared_ptr<ZoomContainer> ZoomContainer::create(const ZoomContainerOptions& options) {
    auto z = engine::makeDisplayObject<ZoomContainer>();
    z->width_ = std::max(0.0, options.width);
    z->height_ = std::max(0.0, options.height);
    z->scaleMin_ = options.scaleMin;
    // Keeps the limits ordered, as std::clamp in moveTo requires: a minimum of 2 with a maximum of
    // 1 becomes 2 and 2.
    z->scaleMax_ = std::max(options.scaleMin, options.scaleMax);
    z->callback_ = options.callback;
    z->setPosition(options.x, options.y);
    // The whole viewport takes touches, also where the content does not reach.
    auto area = engine::Rect::create(z->width_, z->height_);
    area->setAlpha(0);
    area->setHitTestable(true);
    z->touchArea_ = area;
    z->Group::insert(SIZE_MAX, area);
    // The listener belongs to the container itself, so a shared pointer captured here would form a
    // cycle and keep it alive.
    std::weak_ptr<ZoomContainer> weak = z;
    z->addTouchListener([weak](const engine::TouchEvent& e) {
        auto self = weak.lock();
        return self ? self->onTouch(e) : false;
    });
    z->updateMetrics();
    return z;
}

std::shared_ptr<ZoomContainer> newZoomContainer(const ZoomContainerOptions& options) {
    auto z = ZoomContainer::create(options);
    if (options.group) options.group->insert(z);
    return z;
}

double ZoomContainer::scale() const {
    return view_ ? view_->xScale() : 1;
}

engine::Point ZoomContainer::viewSize() const {
    const double s = scale();
    return {contentSize_.x * s, contentSize_.y * s};
}

void ZoomContainer::setView(const engine::GroupPtr& content) {
    if (view_) {
        content_->removeSelf(); // its tweens and deferred callbacks stop too
        view_->removeSelf();
    }
    view_.reset();
    content_.reset();
    contentSize_ = {};
    if (content) {
        // The holder takes the group's place and scale; the group moves inside it so that its
        // content's centre is the holder's origin, the pivot of zooming.
        const engine::Bounds b = content->localBounds();
        view_ = engine::Group::create();
        view_->setPosition(content->x(), content->y());
        // The group's x scale serves both axes, since zooming is uniform; its own y scale is not
        // carried over.
        view_->setScale(content->xScale(), content->xScale());
        content->setScale(1, 1);
        content->setPosition(-b.centerX(), -b.centerY());
        view_->insert(content);
        Group::insert(SIZE_MAX, view_);
        content_ = content;
        contentSize_ = {b.width(), b.height()};
    }
    // The aim is left alone, so the following frames ease the new content from its own place
    // toward the old aim.
    updateMetrics();
}

// Content 1000 wide in a viewport of 600 has spare 400, speed 2.5, coeff 0.4 and borders of ±500.
// The extreme aim 500 then means an offset of 200, where the content's edge meets the viewport's
// edge. Content smaller than the viewport makes both factors negative, and their product is still
// 1. With equal sizes speed is 0, which avoids the division and stops panning on that axis.
void ZoomContainer::updateMetrics() {
    const engine::Point v = viewSize();
    const auto axis = [](double w, double c, double& speed, double& coeff) {
        const double spare = w - c;
        speed = std::fabs(spare) < 1e-9 ? 0 : w / spare;
        coeff = w > 0 ? spare / w : 0;
    };
    axis(v.x, width_, speed_.x, coeff_.x);
    axis(v.y, height_, speed_.y, coeff_.y);
    borders_ = {.left = -v.x / 2, .right = v.x / 2, .bot = -v.y / 2, .top = v.y / 2};
}

void ZoomContainer::clampAim() {
    aimX_ = std::clamp(aimX_, borders_.left, borders_.right);
    aimY_ = std::clamp(aimY_, borders_.bot, borders_.top);
}

// While a view exists, every event type carries its scale and offset; otherwise the defaults 1, 0,
// 0 go out.
void ZoomContainer::report(ZoomEventType t) {
    if (!callback_) return;
    ZoomEvent e{.t = t};
    if (view_) e = {.t = t, .scale = view_->xScale(), .x = view_->x(), .y = view_->y()};
    callback_(e);
}

void ZoomContainer::moveTo(const ZoomMoveParams& params) {
    if (!view_) return;
    // The scale goes first and takes effect at once, even when animated, because the conversions
    // below need the metrics of the new scale.
    if (params.scale) {
        const double s = std::clamp(*params.scale, scaleMin_, scaleMax_);
        if (std::fabs(s - scale()) > kSameScale) {
            view_->setScale(s, s);
            updateMetrics();
        }
    }
    if (params.animated) {
        if (params.x) aimX_ = *params.x;
        if (params.y) aimY_ = *params.y;
        clampAim();
        return;
    }
    // With speed 2.5, coeff 0.4 and border 500, an offset of 250 becomes aim 625, is clamped to
    // 500 and places the content at 200.
    if (params.x) aimX_ = *params.x * speed_.x;
    if (params.y) aimY_ = *params.y * speed_.y;
    clampAim();
    view_->setPosition(aimX_ * coeff_.x, aimY_ * coeff_.y);
}

void ZoomContainer::setViewParams(const ZoomViewParams& params) {
    if (!view_) return;
    view_->setPosition(params.x, params.y);
    if (params.scale && std::fabs(*params.scale - scale()) > kSameScale) {
        view_->setScale(*params.scale, *params.scale);
        updateMetrics();
    }
    // Derived after the scale change so that aim × coeff gives back the same offset, and the next
    // frame does not pull the content away.
    aimX_ = params.x * speed_.x;
    aimY_ = params.y * speed_.y;
}

void ZoomContainer::onEnterFrame() {
    if (!view_) return;
    const auto ease = [](double at, double target) {
        // From 0 toward 10 the steps land on 1, then 1.9, then 2.71.
        const double next = at + (target - at) * kEase;
        // Ten per cent a frame never quite arrives; stop once the rest is far below a pixel, so a
        // still picture costs no redraws.
        return std::fabs(target - next) < kSettled ? target : next;
    };
    view_->setPosition(ease(view_->x(), aimX_ * coeff_.x), ease(view_->y(), aimY_ * coeff_.y));
    report(ZoomEventType::moved);
}

bool ZoomContainer::onTouch(const engine::TouchEvent& e) {
    // False leaves the event unconsumed, whereas a missing view still consumes it.
    if (!listening_) return false;
    if (!view_) return true;
    const TouchTracker tracker(touches_, e);
    engine::Stage* st = stage();
    // Holds the container alive until this call returns, even if a callback drops the last outside
    // reference.
    const auto self = shared_from_this();

    switch (e.phase) {
    case engine::TouchPhase::Began:
        report(ZoomEventType::began);
        multiScaleOriginal_ = scale();
        if (!focused_) {
            focused_ = true;
            // A drag is measured from this mark by its total travel since touch-down, so the
            // rubber band does not build up from event to event.
            aimMarkX_ = aimX_;
            aimMarkY_ = aimY_;
            touches_.clear();
        } else if (!multiDistance_) {
            const double d = tracker.distance();
            // Two touches on one point start no pinch, because this distance later serves as the
            // divisor.
            if (d > 0) {
                report(ZoomEventType::scaleBegan);
                multiDistance_ = d;
            }
        }
        // Every finger of the gesture stays ours, also when it strays out of the viewport.
        if (st) st->setFocus(self, e.id);
        touches_[e.id] = e;
        break;

    case engine::TouchPhase::Moved: {
        // A finger that was down before this gesture began is no part of it.
        if (!focused_ || !touches_.count(e.id)) break;
        if (multiDistance_) {
            // Fingers 200 apart at the start and 300 now give 1.5, so a pinch begun at scale 1.2
            // asks for 1.8.
            const double ratio = tracker.distance() / *multiDistance_;
            if (ratio > 0) {
                report(ZoomEventType::scaleMoved);
                // Passing the current offset back keeps the content's centre in place, unless the
                // borders of the new scale force it inward.
                moveTo({.x = view_->x(), .y = view_->y(), .scale = multiScaleOriginal_ * ratio});
            }
        } else {
            // With speed 2.5, a drag of 40 adds 100 to the aim, which coeff 0.4 turns back into
            // 40, so inside the borders the content's target keeps up with the finger.
            aimX_ = rubberBand((e.x - e.xStart) * speed_.x + aimMarkX_, borders_.right);
            aimY_ = rubberBand((e.y - e.yStart) * speed_.y + aimMarkY_, borders_.top);
        }
        touches_[e.id] = e;
        break;
    }

    case engine::TouchPhase::Ended:
    case engine::TouchPhase::Cancelled:
        if (!focused_ || !touches_.count(e.id)) break;
        release(e);
        break;
    }
    return true;
}

void ZoomContainer::enableTouchIteraction(bool on) {
    if (!on && focused_) endGesture();
    listening_ = on;
}

void ZoomContainer::release(const engine::TouchEvent& e) {
    endGesture();
    if (DebugMode && content_) {
        // Difference zones are authored in the content's own coordinates.
        const engine::Point p = content_->contentToLocal(e.x, e.y);
        utils::printLine("select zone x:" + std::to_string(std::lround(p.x)) +
                         " y:" + std::to_string(std::lround(p.y)));
    }
}

void ZoomContainer::endGesture() {
    // Sent before any state changes, so the callback still sees hasFocus() as true.
    report(ZoomEventType::ended);
    focused_ = false;
    if (engine::Stage* st = stage()) {
        const auto self = shared_from_this();
        // Focus is cleared only where this container still holds it, leaving a touch since claimed
        // by another object alone.
        for (const auto& [id, t] : touches_)
            if (st->focus(id) == self) st->clearFocus(id);
    }
    clampAim();
    // Must come before the reset below, which erases the only record that this gesture was a
    // pinch.
    if (multiDistance_) report(ZoomEventType::scaleEnded);
    touches_.clear();
    multiDistance_.reset();
}

} // namespace designScroll
