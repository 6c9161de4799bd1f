// input.h — touch and tap dispatch over the display tree, and the runtime's own listeners
// (enter-frame, touch and tap fallbacks, the back key).
//
// The platform layer and the test driver feed plain TouchInput records (canvas units, frame time)
// into Input::dispatch; everything after that is the same path for a finger, a mouse and a test.
//
// Notes:
// - A touch goes to the object holding its focus (Stage::setFocus), else from the topmost object
//   under the finger down until a listener consumes it, else to the runtime's touch listeners.
//   Focus is given up by itself when the touch ends or is cancelled.
// - Taps are their own dispatch: TapRecognizer turns a touch that stays within
//   TapThresholds::maxDistance of where it began and ends within maxDurationMs into a tap, which is
//   hit-tested on its own — so a tap reaches tap listeners even when a touch listener consumed the
//   touch or held its focus. A touch that wandered farther and came back is no tap.
#pragma once

#include "engine/display.h"
#include "engine/input_events.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace engine {

class Stage;

struct TouchInput {
    TouchPhase phase = TouchPhase::Began;
    int64_t id = 0;      // finger; the mouse is finger 1
    double x = 0, y = 0; // canvas units
    double timeMs = 0;   // frame clock
};

struct TapThresholds {
    double maxDistance = 10;    // canvas units from where the finger went down, at every moment
    double maxDurationMs = 750; // from down to up
};

// The tap state machine, per finger: Idle → Down (began) → Strayed (moved too far) → Idle.
class TapRecognizer {
public:
    explicit TapRecognizer(TapThresholds t = {}) : thresholds_(t) {}

    // Feeds one event; the tap it completes, if any (target unset).
    std::optional<TapEvent> feed(const TouchInput& e);
    void reset() { downs_.clear(); }
    const TapThresholds& thresholds() const { return thresholds_; }

private:
    struct Down {
        double x, y, timeMs;
        bool strayed = false;
    };
    TapThresholds thresholds_;
    std::map<int64_t, Down> downs_;
};

struct FrameEvent {
    double time = 0;    // frame time, ms
    double deltaMs = 0; // since the previous frame (0 on the first)
    uint64_t frame = 0; // frames since start
};

using EnterFrameListener = std::function<void(const FrameEvent&)>;
using BackKeyListener = std::function<bool()>; // true: handled, the system does nothing more

// The runtime's listeners. Any listener may add or remove listeners while being called; one added
// during a dispatch hears the next one.
class Runtime {
public:
    ListenerId addEnterFrameListener(EnterFrameListener fn);
    void removeEnterFrameListener(ListenerId id);
    // Touches and taps that no display object consumed.
    ListenerId addTouchListener(TouchListener fn);
    void removeTouchListener(ListenerId id);
    ListenerId addTapListener(TapListener fn);
    void removeTapListener(ListenerId id);
    // The back key (Android back, Escape on desktop): the newest listener first, until one handles it.
    ListenerId addBackKeyListener(BackKeyListener fn);
    void removeBackKeyListener(ListenerId id);

    void enterFrame(double nowMs);
    bool dispatchTouch(const TouchEvent& e);
    bool dispatchTap(const TapEvent& e);
    bool backKey(); // true when a listener handled it

    size_t enterFrameListeners() const;

private:
    template <class F> struct Entry {
        ListenerId id;
        std::shared_ptr<F> fn; // shared, so a call in progress survives the vector growing, unallocated
        bool removed = false;
    };
    template <class F> static void remove(std::vector<Entry<F>>& list, ListenerId id, int depth);
    template <class F> static void compact(std::vector<Entry<F>>& list, int depth);
    template <class F, class E> bool offer(std::vector<Entry<F>>& list, const E& e);

    std::vector<Entry<EnterFrameListener>> frame_;
    std::vector<Entry<TouchListener>> touch_;
    std::vector<Entry<TapListener>> tap_;
    std::vector<Entry<BackKeyListener>> back_;
    ListenerId next_ = 1;
    int depth_ = 0;
    uint64_t frames_ = 0;
    double lastFrameMs_ = -1;
};

class Input {
public:
    Input(Stage& stage, Runtime& runtime, TapThresholds thresholds = {});

    // One touch event from the platform or the driver.
    void dispatch(const TouchInput& in);
    // Delivers `cancelled` for every finger that is down, to whoever holds it (the app was suspended).
    void cancelAll(double timeMs);

    // With multitouch off only the first finger down is followed; others are ignored until it lifts.
    void setMultitouch(bool on) { multitouch_ = on; }
    bool multitouch() const { return multitouch_; }
    size_t fingersDown() const { return fingers_.size(); }

private:
    struct Finger {
        double xStart, yStart, x, y;
    };
    bool deliverTouch(const TouchEvent& e);
    void deliverTap(TapEvent e);

    Stage& stage_;
    Runtime& runtime_;
    TapRecognizer taps_;
    std::map<int64_t, Finger> fingers_;
    std::vector<DisplayObjectPtr> hits_; // reused between events
    bool multitouch_ = true;
};

} // namespace engine
