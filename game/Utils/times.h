// times.h — timers and the date arithmetic of the daily pictures.
//
// Every timed behaviour of the game goes through newTimer. Timers run on the engine's frame clock
// and the dates on its wall clock; both come from the engine::Clock bound here, so tests and the
// headless driver run on virtual time. Nothing in the game reads the system clock directly.
#pragma once

#include "engine/clock.h"
#include "engine/timers.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace times {

// The local calendar breakdown of a moment (moments are whole seconds since the epoch).
struct DateRecord {
    int year = 1970;
    int month = 1; // 1..12
    int day = 1;   // 1..31
    int hour = 0;
    int min = 0;
    int sec = 0;
    int wday = 1; // 1 = Sunday
    int yday = 1; // 1 = 1 January
    bool isdst = false;
};

using TimerHandle = engine::TimerHandle;
using TimerEvent = engine::TimerEvent;

struct NewTimerArgs {
    double delay = 1000; // ms
    int iterations = 1;  // -1 repeats until cancelled
    std::string tag = "timesDefaultTimerTag";
    std::function<void(const TimerEvent&)> onComplete;
};

// Binds the clock and scheduler every call below uses; the engine binds its own at start.
void bind(engine::Clock& clock, engine::TimerScheduler& scheduler);
void unbind();
engine::Clock& clock();
engine::TimerScheduler& scheduler();

TimerHandle newTimer(NewTimerArgs args);
void cancelTimer(std::optional<TimerHandle> handle = std::nullopt); // nothing happens for nothing
void pauseTimer(std::optional<TimerHandle> handle = std::nullopt);
void resumeTimer(std::optional<TimerHandle> handle = std::nullopt);

int64_t osTime();                       // now
int64_t osTime(const DateRecord& date); // that local date; out-of-range fields are normalised
DateRecord currentDate();               // now
DateRecord currentDate(int64_t moment);
// Whole calendar days from a to b: floor((b - a) / 86400) on days of 24 hours, and on the days the
// clocks change too (a day of 23 or 25 hours still counts as one).
int daysBetweenDates(const DateRecord& a, const DateRecord& b);
int daysBetweenDatesRelative(const DateRecord& b); // from today 00:00:00 local to b
std::string secondsToTime(int64_t seconds);        // "%02d:%02d", minutes not capped
double frameMs();                                  // the frame clock, ms since start

} // namespace times
