/*
 * Two touch widgets built on Group. Button follows a finger from press to release, swaps its faces
 * and calls its handlers. ScrollView moves an inner content group by one offset, scrollY_, which
 * is 0 at the top and negative further down. Touches set that offset directly, and onFrame()
 * carries it on after release through a timed glide, momentum, or a pull back from past an end.
 * Both claim the touch on the stage by its id, and takeFocus() lets a scroll view take over a
 * touch that another object, such as a button, already holds.
 */
#include "engine/widgets.h"
#include "engine/easing.h"
#include "engine/stage.h"

#include <algorithm>
#include <cmath>

namespace engine {

// --- Button ------------------------------------------------------------------------------------

std::shared_ptr<Button> Button::create(ButtonParams params) {
    auto b = makeDisplayObject<Button>();
    auto area = Rect::create(std::max(0.0, params.width), std::max(0.0, params.height));
    // The area can't be seen but still catches touches, and its rectangle, not the faces, sets the
    // button's frame.
    area->setAlpha(0);
    area->setHitTestable(true);
    b->area_ = area;
    b->Group::insert(SIZE_MAX, area);
    if (params.defaultFace) b->Group::insert(SIZE_MAX, params.defaultFace);
    if (params.overFace) {
        b->Group::insert(SIZE_MAX, params.overFace);
        params.overFace->setVisible(false);
    }
    // Moved only here, since the lines above still read the faces from `params`.
    b->params_ = std::move(params);
    // The button stores this listener, so a strong pointer in it would keep the button alive for
    // good.
    std::weak_ptr<Button> weak = b;
    b->addTouchListener([weak](const TouchEvent& e) {
        auto self = weak.lock();
        return self ? self->onTouch(e) : false;
    });
    return b;
}

Bounds Button::frameLocal() const {
    return area_->localBounds().transformed(area_->localTransform());
}

Bounds Button::touchLocal() const {
    const Bounds f = frameLocal();
    if (params_.minTouchSize <= 0) return f;
    // The scales above the button, so that the least size holds on the canvas.
    const Affine m = contentTransform();
    const double sx = std::hypot(m.a, m.b), sy = std::hypot(m.c, m.d);
    // The least size is divided by the scale: 44 at a scale of 0.5 needs 88 local units, so halfW
    // is 44. A wider frame keeps its own width, and a scale of 0 skips the division.
    const double halfW = sx > 0 ? std::max(f.width(), params_.minTouchSize / sx) / 2 : f.width() / 2;
    const double halfH = sy > 0 ? std::max(f.height(), params_.minTouchSize / sy) / 2 : f.height() / 2;
    const double cx = f.centerX(), cy = f.centerY();
    return {cx - halfW, cy - halfH, cx + halfW, cy + halfH};
}

Bounds Button::touchBounds() const {
    return touchLocal().transformed(contentTransform());
}

bool Button::containsContentPoint(double x, double y) const {
    const Point p = contentToLocal(x, y);
    return touchLocal().contains(p.x, p.y);
}

bool Button::hitLocal(double lx, double ly) const {
    // Without a least touch size the button claims nothing itself, and its invisible area catches
    // the touches.
    return params_.minTouchSize > 0 && touchLocal().contains(lx, ly);
}

// Tells a hit on the button proper from one in the added margin around it.
DisplayObject::Reach Button::reachAt(double x, double y) const {
    const Point p = contentToLocal(x, y);
    if (frameLocal().contains(p.x, p.y)) return Reach::Frame;
    return touchLocal().contains(p.x, p.y) ? Reach::Margin : Reach::None;
}

void Button::showPressed(bool pressed) {
    // Without an over face the default face stays visible while pressed.
    if (params_.overFace) {
        params_.overFace->setVisible(pressed);
        if (params_.defaultFace) params_.defaultFace->setVisible(!pressed);
    }
}

bool Button::onTouch(const TouchEvent& e) {
    if (!enabled_) return true;
    Stage* st = stage();
    // Also keeps the button alive until this method returns, even if a handler drops the last
    // other reference to it.
    const auto self = std::static_pointer_cast<Button>(shared_from_this());
    const auto call = [&](const ButtonHandler& h) {
        if (!h) return;
        TouchEvent copy = e;
        copy.target = this;
        h(copy);
    };
    switch (e.phase) {
    case TouchPhase::Began:
        if (st) st->setFocus(self, e.id);
        pressed_ = true;
        showPressed(true);
        // onEvent takes the place of onPress and onRelease: when it is set, neither of them is
        // called.
        call(params_.onEvent ? params_.onEvent : params_.onPress);
        break;
    case TouchPhase::Moved:
        if (!pressed_) break;
        // Dragging off the button shows it released and dragging back shows it pressed again;
        // pressed_ stays true meanwhile.
        showPressed(containsContentPoint(e.x, e.y));
        call(params_.onEvent);
        break;
    case TouchPhase::Ended: {
        const bool was = pressed_;
        // State, faces and focus are settled before a handler runs, so the handler finds the
        // button at rest.
        pressed_ = false;
        showPressed(false);
        if (st) st->clearFocus(e.id);
        if (!was) break; // the finger came here from elsewhere: no click
        const bool inside = containsContentPoint(e.x, e.y);
        if (params_.onEvent) {
            // A release outside reaches a raw handler as `cancelled`, so no handler can mistake
            // "press, drag away, release" for a click.
            TouchEvent out = e;
            if (!inside) out.phase = TouchPhase::Cancelled;
            out.target = this;
            params_.onEvent(out);
        } else if (inside) {
            call(params_.onRelease);
        }
        break;
    }
    case TouchPhase::Cancelled: {
        const bool was = pressed_;
        pressed_ = false;
        showPressed(false);
        if (st) st->clearFocus(e.id);
        // onRelease is not called here, so a press taken away by a scroll view never becomes a
        // click.
        if (was) call(params_.onEvent);
        break;
    }
    }
    return true;
}

// --- ScrollView ----------------------------------------------------------------------------------

namespace {
constexpr double kFrameMs = 1000.0 / 60.0;
constexpr double kStopSpeed = 0.005; // canvas units per ms below which momentum ends
constexpr double kStaleMoveMs = 100; // a release this long after the last move throws nothing
constexpr double kRubber = 0.5;      // how much of a drag past an end the content follows
} // namespace

std::shared_ptr<ScrollView> ScrollView::create(ScrollViewParams params) {
    auto v = makeDisplayObject<ScrollView>();
    v->width_ = std::max(0.0, params.width);
    v->height_ = std::max(0.0, params.height);
    v->background_ = Rect::create(v->width_, v->height_);
    v->background_->setFillColor(params.backgroundColor);
    v->background_->setHitTestable(true);
    if (params.hideBackground) v->background_->setAlpha(0);
    v->Group::insert(SIZE_MAX, v->background_);
    v->content_ = Group::create();
    v->content_->setAnchor(0, 0);
    // Has to be Group::insert: content_ is already set, so the view's own insert() would put the
    // content group into itself.
    v->Group::insert(SIZE_MAX, v->content_);
    v->params_ = std::move(params);
    v->setWantsFrames(true);
    std::weak_ptr<ScrollView> weak = v;
    v->addTouchListener([weak](const TouchEvent& e) {
        auto self = weak.lock();
        return self ? self->onTouch(e) : false;
    });
    // Comes after params_ is filled, because the position depends on the top padding.
    v->setScroll(0);
    return v;
}

bool ScrollView::insert(size_t index, const DisplayObjectPtr& child) {
    // Until the content group exists, children go into the view itself; after that they go into
    // the content and scroll with it.
    if (!content_) return Group::insert(index, child);
    return content_->insert(index, child);
}

double ScrollView::contentHeight() const {
    if (params_.scrollHeight) return *params_.scrollHeight;
    // Measured from 0 to the lowest edge, so empty space above the first child counts. A fixed
    // scrollHeight overrides it.
    return content_->numChildren() ? std::max(0.0, content_->localBounds().yMax) : 0.0;
}

double ScrollView::minScrollY() const {
    // A view 400 high with 980 of content and paddings of 10 and 10 gives 400 - 1000 = -600.
    // Content that fits gives 0, so there is nothing to scroll.
    return std::min(0.0, height_ - (params_.topPadding + contentHeight() + params_.bottomPadding));
}

void ScrollView::setScrollHeight(std::optional<double> h) {
    params_.scrollHeight = h;
    // Less content may leave the old offset past the new end, so it is clamped again.
    setScroll(std::clamp(scrollY_, minScrollY(), 0.0));
}

// Doesn't clamp, since a drag or a bounce may go past an end; callers that must stay in range
// clamp first.
void ScrollView::setScroll(double y) {
    scrollY_ = y;
    const Bounds r = anchoredRect(width_, height_);
    background_->setPosition(r.centerX(), r.centerY());
    content_->setPosition(r.xMin, r.yMin + params_.topPadding + scrollY_);
}

void ScrollView::scrollToY(double y, double timeMs) {
    // Stops momentum and settling first, so that they can't pull against the new target.
    velocity_ = 0;
    settling_ = false;
    glide_.reset();
    y = std::clamp(y, minScrollY(), 0.0);
    if (timeMs > 0 && y != scrollY_)
        glide_ = Glide{scrollY_, y, timeMs};
    else
        setScroll(y);
}

void ScrollView::begin(const TouchEvent& e) {
    tracking_ = true;
    settling_ = false;
    glide_.reset(); // a finger stops any scrolling in progress
    touchId_ = e.id;
    touchStartY_ = lastY_ = e.y;
    lastTime_ = e.time;
    // Moves are measured from this offset and the finger's start, so the content doesn't jump when
    // the touch is taken over.
    scrollStartY_ = scrollY_;
    velocity_ = 0;
}

void ScrollView::takeFocus(const TouchEvent& e) {
    Stage* st = stage();
    if (!st) return;
    const auto self = shared_from_this();
    if (auto holder = st->focus(e.id); holder && holder != self) {
        TouchEvent c = e;
        // The old holder is told its touch is cancelled before the focus moves. A button clears
        // the focus when it hears this, so setting the new focus first would lose it.
        c.phase = TouchPhase::Cancelled;
        holder->dispatchTouch(c);
    }
    st->setFocus(self, e.id);
    if (!params_.isLocked && !params_.verticalScrollDisabled) begin(e);
}

bool ScrollView::onTouch(const TouchEvent& e) {
    if (params_.listener) {
        // The listener hears every touch handled here, even when scrolling is locked.
        TouchEvent copy = e;
        copy.target = this;
        params_.listener(copy);
    }
    if (params_.isLocked || params_.verticalScrollDisabled) return true;
    Stage* st = stage();
    switch (e.phase) {
    case TouchPhase::Began:
        if (st) st->setFocus(shared_from_this(), e.id);
        begin(e);
        break;
    case TouchPhase::Moved: {
        if (!tracking_ || e.id != touchId_) break;
        // Worked out from the start of the drag, not step by step, so the damping below applies
        // once to the whole overshoot.
        double y = scrollStartY_ + (e.y - touchStartY_);
        const double lo = minScrollY();
        if (params_.isBounceEnabled) {
            if (y > 0)
                y *= kRubber;
            else if (y < lo)
                y = lo + (y - lo) * kRubber;
        } else {
            y = std::clamp(y, lo, 0.0);
        }
        const double dt = e.time - lastTime_;
        // Mostly the newest speed, with a little of the old to smooth out jitter: 16 units in 16
        // ms from rest gives 0.8. Two events at the same time would divide by zero, so they leave
        // the speed alone.
        if (dt > 0) velocity_ = 0.8 * ((e.y - lastY_) / dt) + 0.2 * velocity_;
        lastY_ = e.y;
        lastTime_ = e.time;
        setScroll(y);
        break;
    }
    case TouchPhase::Ended:
    case TouchPhase::Cancelled:
        if (!tracking_ || e.id != touchId_) break;
        tracking_ = false;
        if (st) st->clearFocus(e.id);
        // A finger that rested before lifting sends no moves, so its last speed is out of date.
        if (e.phase == TouchPhase::Cancelled || e.time - lastTime_ > kStaleMoveMs) velocity_ = 0;
        if (std::fabs(velocity_) < kStopSpeed) velocity_ = 0;
        // Released past an end: no throw, and onFrame() draws the content back.
        if (scrollY_ > 0 || scrollY_ < minScrollY()) {
            velocity_ = 0;
            settling_ = true;
        }
        break;
    }
    return true;
}

void ScrollView::onFrame(const FrameContext& frame) {
    if (tracking_) return;
    // A long gap between frames counts as 100 ms at most, so the content doesn't leap.
    const double dt = std::min(frame.deltaMs, 100.0);
    if (dt <= 0) return;
    const double lo = minScrollY();
    if (glide_) {
        glide_->elapsedMs += dt;
        const double t = std::min(1.0, glide_->elapsedMs / glide_->timeMs);
        setScroll(glide_->from + (glide_->to - glide_->from) * easing::outQuad(t));
        if (t >= 1) glide_.reset();
        return;
    }
    if (velocity_ != 0) {
        double y = scrollY_ + velocity_ * dt;
        // Friction is given per 60 Hz frame. Raising it to the number of such frames in dt gives
        // the same slowdown at other frame rates.
        velocity_ *= std::pow(params_.friction, dt / kFrameMs);
        if (y > 0 || y < lo) {
            if (!params_.isBounceEnabled) {
                y = std::clamp(y, lo, 0.0);
                velocity_ = 0;
            } else {
                velocity_ *= std::pow(0.6, dt / kFrameMs); // past an end the content brakes hard
            }
        }
        if (std::fabs(velocity_) < kStopSpeed) {
            velocity_ = 0;
            // Momentum that dies past an end hands over to settling, which starts on the next
            // frame.
            settling_ = y > 0 || y < lo;
        }
        setScroll(y);
        return;
    }
    if (settling_) {
        const double target = std::clamp(scrollY_, lo, 0.0);
        // Covers a quarter of the remaining way per 60 Hz frame; a frame twice as long covers 1 -
        // 0.75^2, about 44 %.
        double y = scrollY_ + (target - scrollY_) * (1 - std::pow(0.75, dt / kFrameMs));
        // The steps shrink without ever arriving, so the last half unit is jumped.
        if (std::fabs(target - y) < 0.5) {
            y = target;
            settling_ = false;
        }
        setScroll(y);
    }
}

} // namespace engine
