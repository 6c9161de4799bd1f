// clock.h — the one source of time for the engine and the game.
//
// Two readings come from one object: the frame clock (milliseconds since start, advanced by the
// frame loop) and the wall clock (whole seconds since the epoch, for dates and time events).
// Nothing else reads the system clock, so tests and the headless driver run on virtual time.
#pragma once

#include <cstdint>

namespace engine {

class Clock {
public:
    virtual ~Clock() = default;
    virtual double frameMs() const = 0;       // ms since start, frame time
    virtual int64_t epochSeconds() const = 0; // wall clock, seconds since 1970-01-01 UTC
};

// Real time: frame time from a steady clock, wall time from the system clock.
class SystemClock final : public Clock {
public:
    SystemClock();
    double frameMs() const override;
    int64_t epochSeconds() const override;

private:
    int64_t startNs_;
};

// Virtual time: frames move only when told to; the wall clock follows the frames from a settable
// epoch, so one virtual minute of play is one minute on the calendar too.
class VirtualClock final : public Clock {
public:
    explicit VirtualClock(int64_t epoch = 1767225600 /* 2026-01-01 00:00:00 UTC */) : epochBase_(epoch) {}

    double frameMs() const override { return frameMs_; }
    int64_t epochSeconds() const override { return epochBase_ + static_cast<int64_t>(frameMs_ / 1000.0); }

    void advanceMs(double ms) { frameMs_ += ms; }
    void setEpoch(int64_t epoch) { epochBase_ = epoch - static_cast<int64_t>(frameMs_ / 1000.0); }
    void moveEpoch(int64_t seconds) { epochBase_ += seconds; }

private:
    double frameMs_ = 0;
    int64_t epochBase_;
};

} // namespace engine
