/*
 * Steps a timer scheduler through simulated time and counts its callbacks. The clock is a plain
 * number handed to `update`, so minutes pass at once and no test sleeps. Checks come in pairs,
 * shortly before and shortly after a timer is due.
 */
#include "engine/timers.h"

#include <gtest/gtest.h>

#include <vector>

using engine::TimerScheduler;

namespace {

// Drives the scheduler frame by frame, as the frame loop does.
void runFrames(TimerScheduler& s, double& now, double ms) {
    // Whole frames may overshoot the asked time by up to one frame. `now` is the caller's, so
    // later calls carry on from there.
    for (double end = now + ms; now < end;) {
        now += 1000.0 / 60.0;
        s.update(now);
    }
}

} // namespace

// No delay or repeat count is given, so this pins the defaults: about a second, and once.
TEST(Timers, DefaultTimerFiresOnceAfterItsDelay) {
    TimerScheduler s;
    double now = 0;
    int fired = 0;
    s.add({.onComplete = [&](const engine::TimerEvent&) { ++fired; }});
    runFrames(s, now, 990);
    EXPECT_EQ(fired, 0);
    runFrames(s, now, 30);
    EXPECT_EQ(fired, 1);
    runFrames(s, now, 5000);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(s.count(), 0u);
}

TEST(Timers, RepeatingTimerKeepsItsBeatAndCancelsItself) {
    TimerScheduler s;
    double now = 0;
    std::vector<int> counts;
    s.add({.delayMs = 1000, .iterations = -1, .onComplete = [&](const engine::TimerEvent& e) {
               counts.push_back(e.count);
               // Ten seconds leave room for more beats; cancelling from inside the callback ends
               // them at five.
               if (e.count == 5) s.cancel(e.handle);
           }});
    runFrames(s, now, 10'000);
    EXPECT_EQ(counts, (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST(Timers, PauseKeepsTheRemainingTimeAndTagsGroupTimers) {
    TimerScheduler s;
    double now = 0;
    int a = 0, b = 0;
    auto ha = s.add({.delayMs = 1000, .tag = "game", .onComplete = [&](const engine::TimerEvent&) { ++a; }});
    s.add({.delayMs = 1000, .tag = "other", .onComplete = [&](const engine::TimerEvent&) { ++b; }});
    runFrames(s, now, 400);
    s.pauseTag("game");
    runFrames(s, now, 2000);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
    // About 400 of 1000 ms had passed before the pause, so some 600 remain: 560 more are too few,
    // another 60 enough.
    EXPECT_TRUE(s.resume(ha));
    runFrames(s, now, 560);
    EXPECT_EQ(a, 0);
    runFrames(s, now, 60);
    EXPECT_EQ(a, 1);
    EXPECT_FALSE(s.cancel(0));
    EXPECT_FALSE(s.pause(12345));
}

TEST(Timers, NoTimerFiresWhileSuspended) {
    TimerScheduler s;
    double now = 0;
    int fired = 0;
    s.add({.delayMs = 1000, .onComplete = [&](const engine::TimerEvent&) { ++fired; }});
    runFrames(s, now, 500);
    s.suspend();
    runFrames(s, now, 60'000);
    EXPECT_EQ(fired, 0);
    // The minute spent suspended does not count, and about 500 ms are still to run.
    s.resumeAll(now);
    runFrames(s, now, 480);
    EXPECT_EQ(fired, 0);
    runFrames(s, now, 40);
    EXPECT_EQ(fired, 1);
}

TEST(Timers, CallbackMayAddAndCancelTimers) {
    TimerScheduler s;
    double now = 0;
    int chained = 0;
    engine::TimerHandle victim = s.add({.delayMs = 2000, .onComplete = [&](const engine::TimerEvent&) { FAIL(); }});
    s.add({.delayMs = 100, .onComplete = [&](const engine::TimerEvent&) {
               s.cancel(victim);
               s.add({.delayMs = 0, .onComplete = [&](const engine::TimerEvent&) { ++chained; }});
           }});
    runFrames(s, now, 3000);
    EXPECT_EQ(chained, 1);
    // With no timer left, -1 stands for no due time.
    EXPECT_EQ(s.nextDueMs(), -1);
}
