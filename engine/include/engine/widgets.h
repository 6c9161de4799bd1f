// widgets.h — the button control and the vertical scroll view.
//
// Button: a frame of width × height centred on the button's position, with a default face and
// an optional pressed ("over") face drawn over it. Its touch area is the frame, grown (centred) to
// at least minTouchSize on the canvas whatever the scales above the button; the margin it adds takes
// no touch that lands on another button's frame, and adds nothing to the button's bounds. A touch that begins
// on it takes the focus; the faces follow the finger in and out; release inside calls onRelease, release
// outside does not (press, drag away, release is no click); `cancelled` (e.g. a scroll view taking the touch
// over) calls nothing. With onEvent the standard handling is replaced: focus and faces still work, and
// onEvent hears every phase — a release outside the touch area as `cancelled`. Every touch on an enabled or
// disabled button is consumed.
//
// ScrollView: a clipping container with a content group that scrolls vertically with the finger and
// keeps moving with momentum after release; without bounce the content never leaves its limits.
// takeFocus hands a touch that a child (a button in a list) holds to the scroll view: the child gets
// `cancelled` and the list scrolls on from where the finger is.
#pragma once

#include "engine/display_objects.h"

#include <functional>
#include <optional>

namespace engine {

using ButtonHandler = std::function<bool(const TouchEvent&)>; // event.target is the button

struct ButtonParams {
    double width = 100, height = 50; // the frame, local units
    double minTouchSize = 0;         // the touch area's least width and height, canvas units
    DisplayObjectPtr defaultFace;    // optional; centred on the button
    DisplayObjectPtr overFace;       // optional; shown instead of defaultFace while pressed
    ButtonHandler onPress;           // began
    ButtonHandler onRelease;         // ended inside the touch area
    ButtonHandler onEvent;           // every phase, replacing onPress/onRelease
};

class Button : public Group {
public:
    static std::shared_ptr<Button> create(ButtonParams params);

    void setEnabled(bool on) { enabled_ = on; }
    bool isEnabled() const { return enabled_; }
    bool isPressed() const { return pressed_; }
    // Whether a canvas point lies inside the touch area.
    bool containsContentPoint(double x, double y) const;
    // The touch area on the canvas.
    Bounds touchBounds() const;
    // The frame: a transparent rectangle of width × height that takes hits.
    const DisplayObjectPtr& touchArea() const { return area_; }
    bool hitLocal(double lx, double ly) const override; // the margin around the frame
    Reach reachAt(double x, double y) const override;
    const DisplayObjectPtr& defaultFace() const { return params_.defaultFace; }
    const DisplayObjectPtr& overFace() const { return params_.overFace; }

protected:
    Button() = default;

private:
    bool onTouch(const TouchEvent& e);
    void showPressed(bool pressed);
    Bounds frameLocal() const;
    Bounds touchLocal() const; // the touch area in the button's own space

    ButtonParams params_;
    DisplayObjectPtr area_;
    bool enabled_ = true;
    bool pressed_ = false;
};

struct ScrollViewParams {
    double width = 100, height = 100;    // the viewport, canvas units
    bool isBounceEnabled = true;         // false: the content never goes past its ends
    bool isLocked = false;               // true: no scrolling (touches still reach the content)
    bool verticalScrollDisabled = false; // the same as isLocked for this vertical-only view
    bool hideBackground = false;
    Rgba backgroundColor{1, 1, 1, 1};
    double topPadding = 0, bottomPadding = 0;
    double friction = 0.972;            // momentum kept per 1/60 s
    std::optional<double> scrollHeight; // content height; default the content's bounds
    ButtonHandler listener;             // hears the scroll view's own touch phases
};

class ScrollView : public Container {
public:
    static std::shared_ptr<ScrollView> create(ScrollViewParams params);

    // Inserting into a scroll view inserts into its content, with (0, 0) its top-left corner.
    bool insert(size_t index, const DisplayObjectPtr& child) override;
    using Group::insert;
    const GroupPtr& content() const { return content_; }

    // Takes over the touch of `e` from whoever holds it (who then gets `cancelled`).
    void takeFocus(const TouchEvent& e);

    // The content's offset: 0 at the top, negative as it scrolls up.
    double scrollY() const { return scrollY_; }
    // Scrolls to offset `y` (clamped to the limits), at once or eased over `timeMs`; stops momentum.
    void scrollToY(double y, double timeMs = 0);
    double minScrollY() const;
    void setScrollHeight(std::optional<double> h);
    void setLocked(bool locked) { params_.isLocked = locked; }
    bool isTracking() const { return tracking_; }
    bool isMoving() const { return tracking_ || velocity_ != 0 || settling_ || glide_.has_value(); }

    void onFrame(const FrameContext& frame) override;
    bool isAnimating() const override { return isMoving(); }

protected:
    ScrollView() = default;

private:
    bool onTouch(const TouchEvent& e);
    void begin(const TouchEvent& e);
    void setScroll(double y);
    double contentHeight() const;

    ScrollViewParams params_;
    GroupPtr content_;
    std::shared_ptr<Rect> background_;
    bool tracking_ = false;
    bool settling_ = false; // springing back from past an end
    struct Glide {
        double from, to, timeMs, elapsedMs = 0;
    };
    std::optional<Glide> glide_; // a scrollToY with a time
    int64_t touchId_ = 0;
    double touchStartY_ = 0, scrollStartY_ = 0;
    double lastY_ = 0, lastTime_ = 0;
    double velocity_ = 0; // canvas units per ms
    double scrollY_ = 0;
};

} // namespace engine
