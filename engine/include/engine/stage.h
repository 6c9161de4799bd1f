// stage.h — the root of the display tree: drawing into a DrawList, per-object frame updates, hit
// testing, touch focus and the dirty flag.
//
// Notes: hit testing goes from the topmost object down. An object is a candidate when it and every
// ancestor is visible (isVisible) with alpha above 0 — or, for each one at alpha 0, marked
// hit-testable — and the point lies inside every clipping container above it. A group is hit when one of its
// children is, and comes right after that child in the order, so a listener on a group hears touches on any
// of its children that did not consume them. A touch area's margin (DisplayObject::reachAt) yields to
// another object's frame under the point, so a grown button never takes a tap from its neighbour.
#pragma once

#include "engine/display.h"

#include <map>
#include <vector>

namespace engine {

class Stage : public Group {
public:
    static std::shared_ptr<Stage> create();

    // Emits every visible object in drawing order, with the clip rectangles of their containers.
    void draw(DrawList& list, double nowMs = 0);
    bool isDrawing() const { return drawing_ > 0; }

    // Calls onFrame() of every shown object that asks for frames, on a snapshot: an object removed
    // by an earlier call in the same pass is not called.
    void updateFrame(double nowMs);
    // Whether an object asking for frames was animating after the last updateFrame.
    bool hasAnimatingObjects() const { return animating_; }

    // The candidates under a canvas point, topmost first.
    void hitTest(double x, double y, std::vector<DisplayObjectPtr>& out) const;
    // The topmost object under the point with a listener of that kind, or null.
    DisplayObjectPtr topmostTouchable(double x, double y) const;

    // Touch focus: every later event of touch `id` goes to `object` only, until the touch ends or
    // focus is given up (null). Focus on an object that is removed lapses.
    void setFocus(const DisplayObjectPtr& object, int64_t id);
    DisplayObjectPtr focus(int64_t id) const;
    void clearFocus(int64_t id) { setFocus(nullptr, id); }

    // The dirty flag: set by any visible change, read (and cleared) by the frame loop.
    bool isDirty() const { return dirty_; }
    bool consumeDirty() {
        const bool d = dirty_;
        dirty_ = false;
        return d;
    }
    void setDirty() { dirty_ = true; }

protected:
    Stage();

private:
    std::map<int64_t, std::weak_ptr<DisplayObject>> focus_;
    std::vector<std::weak_ptr<DisplayObject>> frameSnapshot_; // kept between frames: no allocation
    double lastFrameMs_ = -1;
    int drawing_ = 0;
    bool updating_ = false;
    bool animating_ = false;
    bool dirty_ = true;
};

// True when an object on this stage is shown: it and its ancestors are visible (alpha ignored).
bool isShownOnStage(const DisplayObject& o);

} // namespace engine
