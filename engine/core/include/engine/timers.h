// timers.h — the timer scheduler behind every delayed or repeating action.
//
// Timers run on the frame clock: the frame loop calls update(now) once a frame, and every timer
// whose due time has come fires then (at most once per update, like a phone engine's timers).
// A timer's callback may create, cancel or pause any timer, itself included.
// Tests drive update() by hand.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct TimerEvent {
    int count = 0;       // how many times this timer has fired, this firing included
    double timeMs = 0;   // frame time of the firing
    uint64_t handle = 0; // the firing timer, so a callback can cancel itself
};

// A timer handle: 0 is "no timer"; cancelling or pausing it does nothing.
using TimerHandle = uint64_t;

struct TimerSpec {
    double delayMs = 1000;
    int iterations = 1; // -1 repeats until cancelled; 0 is treated as 1
    std::string tag;
    std::function<void(const TimerEvent&)> onComplete;
};

class TimerScheduler {
public:
    explicit TimerScheduler(double nowMs = 0) : nowMs_(nowMs) {}

    TimerHandle add(TimerSpec params);
    bool cancel(TimerHandle h); // false when unknown or already done
    bool pause(TimerHandle h);
    bool resume(TimerHandle h);
    void cancelTag(const std::string& tag);
    void pauseTag(const std::string& tag);
    void resumeTag(const std::string& tag);
    void cancelAll();

    // Fire every due timer; `nowMs` must not go backwards.
    void update(double nowMs);

    // Suspend: the clock stops for timers, so no timer fires for the time the app spent away.
    void suspend();
    void resumeAll(double nowMs);

    bool isActive(TimerHandle h) const;
    size_t count() const;
    double nowMs() const { return nowMs_; }
    // The frame time of the earliest due running timer, or a negative value when there is none.
    double nextDueMs() const;

private:
    struct Entry {
        TimerHandle handle;
        TimerSpec params;
        double dueMs;
        double remainingMs = 0; // while paused
        int fired = 0;
        bool paused = false;
        bool cancelled = false;
    };
    Entry* find(TimerHandle h);
    const Entry* find(TimerHandle h) const;

    std::vector<Entry> entries_;
    TimerHandle next_ = 1;
    double nowMs_;
    bool suspended_ = false;
    double suspendedAt_ = 0;
};

} // namespace engine
