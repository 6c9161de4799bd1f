/*
 * Checks the date, timer and notification helpers against a clock the tests move by hand, so
 * results do not depend on the real time or the machine's zone. A fixture test calls bind() before
 * anything that asks for the current time, and useZone() picks the zone in which local date
 * records are read. Timers are driven frame by frame through runMs(), while dates and
 * notifications follow the clock's epoch, which tests set or shift directly.
 */
#include "Utils/Utils.h"
#include "Utils/notifications.h"
#include "Utils/times.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {

// Binds a virtual clock in a fixed time zone for each test.
class TimesTest : public ::testing::Test {
protected:
    void SetUp() override { useZone("UTC0"); }
    // The clock and scheduler are members, destroyed only after TearDown, so unbinding here
    // happens while both still exist. The zone belongs to the whole process and would otherwise
    // carry over into a later test.
    void TearDown() override {
        times::unbind();
        useZone("UTC0");
    }
    void useZone(const char* tz) {
        setenv("TZ", tz, 1);
        // Changing TZ is not enough by itself: tzset makes the C library read it again.
        tzset();
    }
    void runMs(double ms) {
        // Stops at the first frame at or past the end, so it can overshoot by part of a frame: 980
        // ms takes 59 frames, about 983.3 ms.
        for (double end = clock.frameMs() + ms; clock.frameMs() < end;) {
            clock.advanceMs(1000.0 / 60.0);
            scheduler.update(clock.frameMs());
        }
    }
    engine::VirtualClock clock{1767268800}; // 2026-01-01 12:00:00 UTC
    engine::TimerScheduler scheduler;
    void bind() { times::bind(clock, scheduler); }
};

// Fields are not range-checked, so a test can pass day 60 to exercise normalisation.
times::DateRecord at(int y, int mo, int d, int h, int mi, int s) {
    return {.year = y, .month = mo, .day = d, .hour = h, .min = mi, .sec = s};
}

} // namespace

TEST(Times, SecondsToTime) {
    // Minutes do not roll over into hours: 6000 s reads as 100:00.
    const std::pair<int64_t, const char*> cases[] = {
        {125, "02:05"}, {0, "00:00"}, {59, "00:59"}, {6000, "100:00"}};
    for (auto [s, text] : cases)
        EXPECT_EQ(times::secondsToTime(s), text) << s;
}

TEST_F(TimesTest, DaysRelativeCountsWholeDaysFromTheStartOfToday) {
    bind();
    // POSIX zone strings count westward, so JST-9 is nine hours ahead of UTC. The clock's noon is
    // 12:00, 07:00 and 21:00 in these zones, still 1 January in each.
    for (const char* zone : {"UTC0", "EST5EDT", "JST-9"}) {
        useZone(zone);
        const auto today = times::currentDate();
        auto moved = [&](int days, int h, int m) {
            auto d = today;
            d.day += days;
            d.hour = h;
            d.min = m;
            d.sec = 0;
            return d;
        };
        EXPECT_EQ(times::daysBetweenDatesRelative(moved(0, 23, 59)), 0) << zone;
        EXPECT_EQ(times::daysBetweenDatesRelative(moved(0, 0, 0)), 0) << zone;
        EXPECT_EQ(times::daysBetweenDatesRelative(moved(1, 0, 0)), 1) << zone;
        // In UTC this is only about 12 hours before now, yet it counts as a day back. The day
        // field becomes 1 - 1 = 0, which has to be understood as 31 December.
        EXPECT_EQ(times::daysBetweenDatesRelative(moved(-1, 23, 59)), -1) << zone;
        EXPECT_LT(times::daysBetweenDatesRelative(times::currentDate(0)), -20000) << zone;
    }
}

// Each row: the local "now", a day's open time, and the calendar days between them.
TEST_F(TimesTest, DaysAreCalendarDaysAlsoWhenTheClocksChange) {
    struct Case {
        const char* what;
        times::DateRecord now, open;
        int days;
    } cases[] = {
        {"spring forward: tomorrow's midnight is 23 hours away", at(2026, 3, 29, 1, 0, 0),
         at(2026, 3, 30, 0, 0, 0), 1},
        {"spring forward: later the same day", at(2026, 3, 29, 1, 0, 0), at(2026, 3, 29, 23, 30, 0), 0},
        {"fall back: tomorrow's midnight is 25 hours away", at(2026, 10, 25, 1, 0, 0),
         at(2026, 10, 26, 0, 0, 0), 1},
        {"fall back: the day after tomorrow", at(2026, 10, 25, 12, 0, 0), at(2026, 10, 27, 0, 0, 0), 2},
        {"yesterday, across the change", at(2026, 3, 30, 9, 0, 0), at(2026, 3, 29, 0, 0, 0), -1},
    };
    bind();
    useZone("Europe/Berlin");
    for (const auto& c : cases) {
        // The record is read as local time, so the zone must already be Berlin here.
        clock.setEpoch(times::osTime(c.now));
        EXPECT_EQ(times::daysBetweenDatesRelative(times::currentDate(times::osTime(c.open))), c.days)
            << c.what;
    }
    // Across a month and a year end, and out-of-range fields normalised first.
    EXPECT_EQ(times::daysBetweenDates(at(2026, 12, 31, 0, 0, 0), at(2027, 1, 1, 0, 0, 0)), 1);
    // January has 31 days and February 2026 has 28, so day 60 of January is 1 March, one day after
    // 28 February.
    EXPECT_EQ(times::daysBetweenDates(at(2026, 2, 28, 0, 0, 0), at(2026, 1, 60, 0, 0, 0)), 1);
}

TEST_F(TimesTest, DatesRoundTripAndNormaliseOutOfRangeFields) {
    bind();
    const int64_t t = times::osTime(at(2026, 2, 28, 10, 0, 0));
    EXPECT_EQ(times::osTime(at(2026, 1, 59, 10, 0, 0)), t);
    const auto d = times::currentDate(t);
    EXPECT_EQ(d.year, 2026);
    EXPECT_EQ(d.month, 2);
    EXPECT_EQ(d.day, 28);
    EXPECT_EQ(d.wday, 7); // Saturday
    EXPECT_EQ(d.yday, 59);
    // Without the relative form, the time of day counts: 86399 s is not yet a day and gives 0,
    // while one hour backwards gives -1, so the result rounds down, not towards zero.
    EXPECT_EQ(times::daysBetweenDates(at(2026, 1, 1, 12, 0, 0), at(2026, 1, 2, 11, 59, 59)), 0);
    EXPECT_EQ(times::daysBetweenDates(at(2026, 1, 2, 0, 0, 0), at(2026, 1, 1, 23, 0, 0)), -1);
    EXPECT_EQ(times::osTime(), 1767268800);
    clock.setEpoch(1767355200);
    EXPECT_EQ(times::osTime(), 1767355200);
}

TEST_F(TimesTest, ADefaultTimerFiresOnceAfterASecondAndNothingCancelsNothing) {
    bind();
    int fired = 0;
    auto h = times::newTimer({.onComplete = [&](const times::TimerEvent&) { ++fired; }});
    times::cancelTimer();
    times::pauseTimer();
    runMs(980);
    EXPECT_EQ(fired, 0);
    // Three more frames bring the total to about 1033 ms, just past the default one-second delay.
    runMs(40);
    EXPECT_EQ(fired, 1);
    runMs(3000);
    EXPECT_EQ(fired, 1);
    times::cancelTimer(h); // already done: harmless
}

TEST_F(TimesTest, NotificationsKeepOneScheduledAndTheBadge) {
    bind();
    notifications::reset();
    notifications::newNotification({.alert = "A new picture is waiting", .time = 3600});
    notifications::cancelNotification();
    notifications::newNotification({.alert = "A new picture is waiting", .time = 3600});
    // The cancel removed the first request, so one is left; asserting the size also protects the
    // indexing below.
    ASSERT_EQ(notifications::scheduled().size(), 1u);
    EXPECT_EQ(notifications::scheduled()[0].fireAt, times::osTime() + 3600);
    EXPECT_EQ(notifications::scheduled()[0].badge, 1);
    notifications::newNotification({});
    EXPECT_EQ(notifications::scheduled().back().alert, "Hello");
    EXPECT_EQ(notifications::scheduled().back().fireAt, times::osTime() + 60);

    // The default notification is due exactly now, which counts as due; the one at 3600 s stays
    // scheduled.
    clock.moveEpoch(60);
    notifications::deliverDue();
    EXPECT_EQ(notifications::badge(), 1);
    EXPECT_EQ(notifications::scheduled().size(), 1u);
    platform.this_ = PlatformDescriptor::android;
    notifications::onSuspend();
    EXPECT_EQ(notifications::badge(), 1);
    platform.this_ = PlatformDescriptor::ios;
    notifications::onSuspend();
    EXPECT_EQ(notifications::badge(), 0);
    // The platform is global, so it is put back to android after the ios case.
    platform.this_ = PlatformDescriptor::android;
}
