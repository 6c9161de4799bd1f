#include "Utils/times.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace times {

namespace {
// Used until the engine binds its own: a virtual clock that stands still, so nothing depends on
// the machine's time by accident.
engine::VirtualClock g_defaultClock;
engine::TimerScheduler g_defaultScheduler;
engine::Clock* g_clock = &g_defaultClock;
engine::TimerScheduler* g_scheduler = &g_defaultScheduler;

DateRecord fromTm(const std::tm& t) {
    return DateRecord{.year = t.tm_year + 1900,
                      .month = t.tm_mon + 1,
                      .day = t.tm_mday,
                      .hour = t.tm_hour,
                      .min = t.tm_min,
                      .sec = t.tm_sec,
                      .wday = t.tm_wday + 1,
                      .yday = t.tm_yday + 1,
                      .isdst = t.tm_isdst > 0};
}
} // namespace

void bind(engine::Clock& clock, engine::TimerScheduler& scheduler) {
    g_clock = &clock;
    g_scheduler = &scheduler;
}

void unbind() {
    g_clock = &g_defaultClock;
    g_scheduler = &g_defaultScheduler;
}

engine::Clock& clock() {
    return *g_clock;
}
engine::TimerScheduler& scheduler() {
    return *g_scheduler;
}

TimerHandle newTimer(NewTimerArgs args) {
    return g_scheduler->add(engine::TimerSpec{.delayMs = args.delay,
                                              .iterations = args.iterations,
                                              .tag = std::move(args.tag),
                                              .onComplete = std::move(args.onComplete)});
}

void cancelTimer(std::optional<TimerHandle> handle) {
    if (handle) g_scheduler->cancel(*handle);
}
void pauseTimer(std::optional<TimerHandle> handle) {
    if (handle) g_scheduler->pause(*handle);
}
void resumeTimer(std::optional<TimerHandle> handle) {
    if (handle) g_scheduler->resume(*handle);
}

int64_t osTime() {
    return g_clock->epochSeconds();
}

int64_t osTime(const DateRecord& d) {
    std::tm t{};
    t.tm_year = d.year - 1900;
    t.tm_mon = d.month - 1;
    t.tm_mday = d.day;
    t.tm_hour = d.hour;
    t.tm_min = d.min;
    t.tm_sec = d.sec;
    t.tm_isdst = -1; // let the calendar decide, as for any local date
    return static_cast<int64_t>(std::mktime(&t));
}

DateRecord currentDate() {
    return currentDate(osTime());
}

DateRecord currentDate(int64_t moment) {
    const std::time_t tt = static_cast<std::time_t>(moment);
    std::tm t{};
    localtime_r(&tt, &t);
    return fromTm(t);
}

namespace {
// Days since 1970-01-01 of a calendar date (proleptic Gregorian), whatever the time zone.
int64_t civilDay(const DateRecord& d) {
    const int64_t y = d.year - (d.month <= 2 ? 1 : 0);
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (d.month + (d.month > 2 ? -3 : 9)) + 2) / 5 + d.day - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}
int secondOfDay(const DateRecord& d) {
    return d.hour * 3600 + d.min * 60 + d.sec;
}
} // namespace

int daysBetweenDates(const DateRecord& a, const DateRecord& b) {
    // Whole calendar days, not units of 86400 s: the day the clocks go forward has 23 hours, and its
    // midnight-to-midnight must still count as one day (else tomorrow's picture reads "today").
    const DateRecord from = currentDate(osTime(a)), to = currentDate(osTime(b)); // normalised
    int64_t days = civilDay(to) - civilDay(from);
    if (secondOfDay(to) < secondOfDay(from)) --days; // not yet a whole day past the last midnight
    return static_cast<int>(std::clamp<int64_t>(days, INT32_MIN, INT32_MAX));
}

int daysBetweenDatesRelative(const DateRecord& b) {
    DateRecord today = currentDate();
    today.hour = 0;
    today.min = 0;
    today.sec = 0;
    return daysBetweenDates(today, b);
}

std::string secondsToTime(int64_t seconds) {
    if (seconds < 0) seconds = 0;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02lld:%02lld", static_cast<long long>(seconds / 60),
                  static_cast<long long>(seconds % 60));
    return buf;
}

double frameMs() {
    return g_clock->frameMs();
}

} // namespace times
