// tween.h — tweens: numeric display properties moved from their current values to targets over
// time along an easing curve.
//
// Notes: a tween holds its object weakly; once the object is destroyed or removed from the tree
// (isRemoved) the tween stops at once, never touches it again and does not call onComplete.
// Start values are taken when the tween starts: at once without a delay, else when the delay is over. Several
// tweens may move one object; when a starting tween moves a property that an older tween on the object moves,
// it takes that property over and the older one carries on with the rest. Tweens run on the frame clock: the
// frame loop calls update(now) once a frame; callbacks may start and cancel tweens freely.
#pragma once

#include "engine/display.h"
#include "engine/easing.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine {

struct TweenParams {
    double time = 500; // ms
    double delay = 0;  // ms before it starts
    Easing transition = easing::linear;
    // A curve in Penner's own form, used instead of `transition` when set: the value at `elapsedMs`
    // of `durationMs` for a property going from `start` by `delta` (e.g. a shake about its rest
    // value, where delta is 0). The last step always lands on the target.
    std::function<double(double elapsedMs, double durationMs, double start, double delta)> curve;
    std::optional<double> x, y, xScale, yScale, alpha, rotation, width, height;
    int iterations = 1; // -1 runs again and again, from the same start values, until cancelled
    std::string tag;
    std::function<void()> onStart;    // when the delay is over
    std::function<void()> onComplete; // after the last iteration, with the end values set
    std::function<void()> onCancel;   // when cancelled by a cancel call (not when the object goes)
};

// 0 is "no tween": cancelling it does nothing.
using TweenHandle = uint64_t;

class Transitions {
public:
    explicit Transitions(double nowMs = 0) : nowMs_(nowMs) {}

    // Starts a tween on `object`; 0 (and one printed line) when the object is null.
    TweenHandle to(const DisplayObjectPtr& object, TweenParams params);

    bool cancel(TweenHandle h);               // false when unknown or finished
    void cancel(const DisplayObject* object); // every tween on it
    void cancelTag(const std::string& tag);
    void cancelAll();
    bool pause(TweenHandle h);
    bool resume(TweenHandle h);
    void pause(const DisplayObject* object);
    void resume(const DisplayObject* object);

    // Advances every tween to `nowMs` (never backwards).
    void update(double nowMs);

    bool isActive(TweenHandle h) const;
    size_t count() const; // running or waiting tweens
    size_t countFor(const DisplayObject* object) const;
    double nowMs() const { return nowMs_; }

private:
    struct Channel {
        Property property;
        double to;
        double from = 0;
        bool active = true; // false once a newer tween took the property over
    };
    struct Entry {
        TweenHandle handle;
        std::weak_ptr<DisplayObject> object;
        const DisplayObject* raw;
        TweenParams params;
        std::vector<Channel> channels;
        double startMs;       // when the current iteration starts
        double pausedAt = -1; // frame time of the pause, or negative
        int iteration = 0;
        bool started = false;   // start values taken
        bool announced = false; // onStart called
        bool done = false;
    };
    Entry* find(TweenHandle h);
    const Entry* find(TweenHandle h) const;
    void start(Entry& e, DisplayObject& o);
    void finishCancel(Entry& e);

    std::vector<Entry> entries_;
    TweenHandle next_ = 1;
    double nowMs_;
    int updating_ = 0;
};

} // namespace engine
