// Tweens: timing, end values, easing, several tweens on one object, cancelling, removed objects.
#include "engine/display_objects.h"
#include "engine/stage.h"
#include "engine/tween.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace engine;

namespace {

// Runs tweens on one rectangle by calling update() with chosen absolute times in milliseconds,
// then compares its properties with values worked out by hand. The clock starts at 0, and a
// tween's time counts from the last update before it was made. The rectangle must be on the stage,
// because a tween whose object is found off it is dropped. Callbacks mostly bump counters, which
// shows whether a tween completed, was cancelled or ended in silence.
struct TweenFixture : ::testing::Test {
    std::shared_ptr<Stage> stage = Stage::create();
    Transitions tweens;
    std::shared_ptr<Rect> r = Rect::create(10, 10);
    TweenFixture() { stage->insert(r); }
};

TEST_F(TweenFixture, DefaultsToHalfASecondLinearAndLandsExactlyOnTheTarget) {
    int done = 0;
    tweens.to(r, {.x = 100, .alpha = 0, .onComplete = [&] { ++done; }});
    // A quarter of the default 500 ms: x = 100 * 0.25 = 25, alpha = 1 - 0.25 = 0.75.
    tweens.update(125);
    EXPECT_DOUBLE_EQ(r->x(), 25);
    EXPECT_DOUBLE_EQ(r->alpha(), 0.75);
    tweens.update(499);
    EXPECT_EQ(done, 0);
    // 17 ms late, yet the values stop at the target instead of running past it.
    tweens.update(517); // the frame after the end
    EXPECT_DOUBLE_EQ(r->x(), 100);
    EXPECT_DOUBLE_EQ(r->alpha(), 0);
    EXPECT_EQ(done, 1);
    tweens.update(1000);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(tweens.count(), 0u);
}

TEST_F(TweenFixture, DelayStartsFromTheValueAtTheEndOfTheDelay) {
    tweens.to(r, {.time = 100, .delay = 200, .x = 100});
    r->setX(50); // moved while the tween waits
    tweens.update(100);
    EXPECT_DOUBLE_EQ(r->x(), 50);
    tweens.update(200);
    EXPECT_DOUBLE_EQ(r->x(), 50);
    // The start value 50 was read when the delay ended at 200, so halfway gives 50 + (100 - 50) *
    // 0.5 = 75. Read at creation, it would have been 0 and the result 50.
    tweens.update(250);
    EXPECT_DOUBLE_EQ(r->x(), 75);
    tweens.update(300);
    EXPECT_DOUBLE_EQ(r->x(), 100);
}

TEST_F(TweenFixture, EasingShapesTheWay) {
    tweens.to(r, {.time = 100, .transition = easing::inQuad, .x = 100});
    tweens.to(r, {.time = 100, .transition = easing::outBack, .y = 100});
    // inQuad squares the progress: 0.5 * 0.5 = 0.25, so x is 25.
    tweens.update(50);
    EXPECT_DOUBLE_EQ(r->x(), 25);
    tweens.update(80);
    EXPECT_GT(r->y(), 100); // back-out overshoots before it settles
    tweens.update(100);
    EXPECT_DOUBLE_EQ(r->y(), 100);
}

TEST_F(TweenFixture, TweensOnDifferentPropertiesRunSideBySideAndTheNewestOwnsAShared) {
    int firstDone = 0;
    tweens.to(r, {.time = 100, .x = 100, .y = 100, .onComplete = [&] { ++firstDone; }});
    tweens.update(50);
    // Starts at clock 50 and ends at 150. At 100 it is halfway from 50 to 0, hence x = 25 there.
    tweens.to(r, {.time = 100, .x = 0, .xScale = 2});
    tweens.update(100);
    // The first tween kept y to the end, the second took x over from where it was (50).
    EXPECT_DOUBLE_EQ(r->y(), 100);
    EXPECT_DOUBLE_EQ(r->x(), 25);
    // Losing x to the newer tween does not cancel the first one: it still completes on time with
    // y.
    EXPECT_EQ(firstDone, 1);
    tweens.update(150);
    EXPECT_DOUBLE_EQ(r->x(), 0);
    EXPECT_DOUBLE_EQ(r->xScale(), 2);
}

TEST_F(TweenFixture, CancelByHandleByObjectAndByTag) {
    int completed = 0, cancelled = 0;
    const auto h = tweens.to(
        r, {.time = 100, .x = 100, .onComplete = [&] { ++completed; }, .onCancel = [&] { ++cancelled; }});
    auto other = Rect::create(1, 1);
    stage->insert(other);
    tweens.to(other, {.time = 100, .x = 100, .tag = "loop"});
    tweens.to(other, {.time = 100, .y = 100});
    tweens.update(50);
    // A handle works once: the second cancel returns false and does not call onCancel again, which
    // the final count of 1 confirms.
    EXPECT_TRUE(tweens.cancel(h));
    EXPECT_FALSE(tweens.cancel(h));
    EXPECT_FALSE(tweens.cancel(TweenHandle{0}));
    // Takes only the tagged x tween; the y tween on the same object stays, hence the count of 1.
    tweens.cancelTag("loop");
    EXPECT_EQ(tweens.countFor(other.get()), 1u);
    tweens.cancel(other.get());
    tweens.update(200);
    EXPECT_DOUBLE_EQ(r->x(), 50); // stopped where it was
    EXPECT_DOUBLE_EQ(other->x(), 50);
    EXPECT_DOUBLE_EQ(other->y(), 50);
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(cancelled, 1);
}

TEST_F(TweenFixture, ATweenWhoseObjectWasRemovedStopsAndNeverTouchesIt) {
    int completed = 0;
    tweens.to(r, {.time = 100, .x = 100, .onComplete = [&] { ++completed; }});
    tweens.update(50);
    r->removeSelf();
    // The tween notices here that its object is off the stage and is dropped. Without an update
    // between removal and reinsertion, this test would not show that.
    tweens.update(60);
    EXPECT_DOUBLE_EQ(r->x(), 50);
    stage->insert(r); // back on the stage: the old tween is gone for good
    tweens.update(200);
    EXPECT_DOUBLE_EQ(r->x(), 50);
    EXPECT_EQ(completed, 0);
    // An object destroyed outright: the tween must not touch freed memory.
    auto gone = Rect::create(1, 1);
    stage->insert(gone);
    tweens.to(gone, {.time = 100, .x = 10, .onComplete = [&] { ++completed; }});
    gone->removeSelf();
    gone.reset();
    tweens.update(400);
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(tweens.count(), 0u);
}

TEST_F(TweenFixture, CallbacksMayStartAndCancelTweens) {
    // A scale loop of the kind the toolkit builds: down, up, down, … by chaining onComplete.
    int legs = 0;
    // The callback takes leg by reference, since it must call the variable itself, which therefore
    // has to outlive the tweens. It takes down by value, because that parameter is gone long
    // before the tween ends.
    std::function<void(bool)> leg = [&](bool down) {
        tweens.to(r, {.time = 100, .xScale = down ? 0.5 : 1.0, .onComplete = [&, down] {
                          ++legs;
                          leg(!down);
                      }});
    };
    leg(true);
    // Six frames of 1000 / 60 ms make 100 ms give or take rounding, so a leg lasts six or seven
    // frames. Sixty frames then hold 60 / 7, so 8 whole legs, up to 60 / 6 = 10.
    for (double t = 0; t <= 1000; t += 1000.0 / 60)
        tweens.update(t);
    EXPECT_GE(legs, 8); // each leg ends on the first frame at or after its 100 ms
    EXPECT_LE(legs, 10);
    // Cancelling does not run onComplete, so no further leg is started.
    tweens.cancel(r.get());
    const double s = r->xScale();
    tweens.update(2000);
    EXPECT_DOUBLE_EQ(r->xScale(), s);
}

TEST_F(TweenFixture, APennerCurveGivesTheValueItselfAndTheEndLandsOnTheTarget) {
    r->setX(100);
    // A shake: a jitter about the rest value that dies away (delta is 0).
    tweens.to(r, {.time = 500,
                  .curve = [](double t, double d, double start, double) { return start + 6 * (1 - t / d); },
                  .x = 100});
    tweens.update(250);
    EXPECT_DOUBLE_EQ(r->x(), 103);
    tweens.update(500);
    EXPECT_DOUBLE_EQ(r->x(), 100);
}

TEST_F(TweenFixture, IterationsRepeatFromTheSameStart) {
    tweens.to(r, {.time = 100, .x = 10, .iterations = 3});
    // 150 ms is halfway through the second run. Each run goes from 0 to 10 again; runs that added
    // up would give 15 here.
    tweens.update(150);
    EXPECT_DOUBLE_EQ(r->x(), 5);
    tweens.update(250);
    EXPECT_DOUBLE_EQ(r->x(), 5);
    tweens.update(300);
    EXPECT_DOUBLE_EQ(r->x(), 10);
    EXPECT_EQ(tweens.count(), 0u);
}

TEST_F(TweenFixture, PausedTimeDoesNotCount) {
    const auto h = tweens.to(r, {.time = 100, .x = 100});
    tweens.update(50);
    tweens.pause(h);
    tweens.update(500);
    EXPECT_DOUBLE_EQ(r->x(), 50);
    tweens.resume(h);
    // 50 ms were spent before the pause and 25 since the resume at clock 500, so progress is 0.75.
    tweens.update(525);
    EXPECT_DOUBLE_EQ(r->x(), 75);
}

TEST(Easing, EveryCurveStartsAtZeroAndEndsAtOne) {
    const char* names[] = {
        "linear",    "inQuad",      "outQuad",    "inOutQuad", "inCubic",    "outCubic",     "inOutCubic",
        "inQuart",   "outQuart",    "inOutQuart", "inQuint",   "outQuint",   "inSine",       "outSine",
        "inOutSine", "inExpo",      "outExpo",    "inOutExpo", "inCirc",     "outCirc",      "inOutCirc",
        "inBack",    "outBack",     "inOutBack",  "inElastic", "outElastic", "inOutElastic", "inBounce",
        "outBounce", "inOutBounce", "outInQuad",  "outInBack"};
    for (const char* n : names) {
        const Easing f = easing::byName(n);
        // Must be an ASSERT: the lines below call f, so an unknown name has to end the test here.
        ASSERT_NE(f, nullptr) << n;
        // Looser than the check at 1 because the usual exponential curve, 2^(10(t - 1)), starts at
        // about 0.00098 and not at 0.
        EXPECT_NEAR(f(0), 0, 1e-3) << n;
        EXPECT_NEAR(f(1), 1, 1e-9) << n;
    }
    EXPECT_EQ(easing::byName("nonsense"), nullptr);
    EXPECT_DOUBLE_EQ(easing::inOutQuad(0.5), 0.5);
    EXPECT_LT(easing::inBack(0.2), 0);  // pulls back first
    EXPECT_GT(easing::outBack(0.8), 1); // overshoots
    // Goes out and comes back, with its peak at the middle and 0 at the end, so it cannot be in
    // the list above.
    EXPECT_DOUBLE_EQ(easing::continuousLoop(0.5), 1);
    EXPECT_DOUBLE_EQ(easing::continuousLoop(1), 0);
}

} // namespace
