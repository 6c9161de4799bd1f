// designZoomContainer.h — a clipping viewport that pans its content with one finger and zooms it
// with two (the picture pair view keeps one per picture).
//
// Use:
//   auto zoom = designScroll::newZoomContainer({.group = parent, .width = 743, .height = 442,
//                                               .callback = [](const designScroll::ZoomEvent& e) {…}});
//   zoom->setView(pictureGroup);   // the content: anything in a group, in its own coordinates
//   each frame: zoom->onEnterFrame();   // eases toward the target and reports "moved"
//
// Where the content is: the content group sits inside `view()`, a holder placed at the offset of the
// content's centre from the viewport's centre and scaled uniformly about that centre. So
//   - zoom / pan: view()->x(), view()->y() (content offset, canvas units) and scale();
//   - a point (px, py) in the content's own coordinates (field points for a picture) is on the
//     canvas at content()->localToContent(px, py), and a canvas point is in content coordinates at
//     content()->contentToLocal(x, y);
//   - a second container follows the first with setViewParams({x, y, scale}) from its "moved" report.
//
// Touch: every touch event on the container is consumed; with no view nothing else happens. The
// first finger pans (a target "aim" eased toward at one tenth of the distance per frame, a rubber
// band of excess^0.6 past an edge, clamped back on release), a second finger at a distance above 0
// turns the gesture into a pinch (scale clamped to [scaleMin, scaleMax], about the content's centre).
// The first finger to lift ends the whole gesture; fingers still down are ignored until a new touch.
// Taps are their own dispatch in the engine, so tap listeners inside the content (difference zones)
// still hear taps while the container pans on touches. A mouse wheel or Ctrl-drag arrives as a
// two-finger pinch from the engine.
#pragma once

#include "engine/display.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string_view>

namespace designScroll {

enum class ZoomEventType : uint8_t { began, scaleBegan, scaleMoved, ended, scaleEnded, moved };
std::string_view zoomEventName(ZoomEventType t); // "began", "scaleBegan", …, "moved"

struct ZoomEvent {
    ZoomEventType t = ZoomEventType::moved;
    // "moved" only: the content's scale and offset (view()->x(), view()->y()).
    double scale = 1, x = 0, y = 0;
};
using ZoomCallback = std::function<void(const ZoomEvent&)>;

struct ZoomContainerOptions {
    engine::GroupPtr group;           // parent; optional
    double width = 100, height = 100; // the viewport, canvas units
    double scaleMin = 1, scaleMax = 3;
    double x = 0, y = 0;   // the viewport's centre in the parent
    ZoomCallback callback; // every gesture phase and, each frame, "moved"
};

struct ZoomMoveParams {
    std::optional<double> x, y;  // animated: aim units; else content offsets (canvas units)
    std::optional<double> scale; // clamped to [scaleMin, scaleMax]
    bool animated = false;
};

struct ZoomViewParams {
    double x = 0, y = 0; // content offset, placed at once
    std::optional<double> scale;
};

class ZoomContainer : public engine::Container {
public:
    static std::shared_ptr<ZoomContainer> create(const ZoomContainerOptions& options);

    // Destroys the previous view, adopts `content` (its centre becomes the pivot), recomputes the
    // metrics. Aim and scale are kept. Null removes the view.
    void setView(const engine::GroupPtr& content);
    // The holder that moves and scales (null without a view) and the content group inside it.
    const engine::GroupPtr& view() const { return view_; }
    const engine::GroupPtr& content() const { return content_; }

    // Animated: the aim becomes (x, y) clamped into the borders and the easing carries the content
    // there. Otherwise x, y are content offsets: aim = (x·speed.x, y·speed.y) clamped, content placed
    // at aim × coeff at once. A missing x or y keeps the current aim on that axis.
    void moveTo(const ZoomMoveParams& params);
    // Copies another container's state: content at (x, y) at once, the scale, then the aim from the
    // position (not clamped).
    void setViewParams(const ZoomViewParams& params);
    // Once per frame (60 per second): content += (aim × coeff − content) × 0.1 per axis, then "moved".
    void onEnterFrame();
    // Listening to touches, on from creation. Switching off mid-gesture ends the gesture ("ended",
    // and "scaleEnded" after a pinch), so it cannot outlast the switch and wake as a stale pinch.
    void enableTouchIteraction(bool on);
    bool isTouchEnabled() const { return listening_; }

    // State and derived metrics.
    double scale() const;
    double scaleMin() const { return scaleMin_; }
    double scaleMax() const { return scaleMax_; }
    engine::Point containerSize() const { return {width_, height_}; }
    engine::Point viewSize() const; // content size × scale
    engine::Point aim() const { return {aimX_, aimY_}; }
    engine::Point aimMark() const { return {aimMarkX_, aimMarkY_}; }
    engine::Point speed() const { return speed_; }
    engine::Point coeff() const { return coeff_; }
    struct Borders {
        double left = 0, right = 0, bot = 0, top = 0;
    };
    const Borders& borders() const { return borders_; }
    bool hasFocus() const { return focused_; }
    bool isPinching() const { return multiDistance_.has_value(); }
    size_t trackedTouches() const { return touches_.size(); }

protected:
    ZoomContainer() = default;

private:
    bool onTouch(const engine::TouchEvent& e);
    void updateMetrics();
    void clampAim();
    void report(ZoomEventType t);
    void release(const engine::TouchEvent& e);
    void endGesture();

    double scaleMin_ = 1, scaleMax_ = 3;
    ZoomCallback callback_;
    engine::GroupPtr view_, content_;
    engine::DisplayObjectPtr touchArea_; // transparent, so the whole viewport takes touches
    engine::Point contentSize_;          // unscaled content size
    double aimX_ = 0, aimY_ = 0, aimMarkX_ = 0, aimMarkY_ = 0;
    engine::Point speed_, coeff_;
    Borders borders_;
    bool listening_ = true;
    bool focused_ = false;
    std::map<int64_t, engine::TouchEvent> touches_; // latest event of each tracked touch
    double multiScaleOriginal_ = 1;
    std::optional<double> multiDistance_;
};

// A zoom container, inserted into options.group when given.
std::shared_ptr<ZoomContainer> newZoomContainer(const ZoomContainerOptions& options);

} // namespace designScroll
