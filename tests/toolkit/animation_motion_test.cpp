// Tweens through designAnimation on the engine's frame clock: transitionTo replacing a running
// tween, the scale loop, the shake, frame animations, sound waves, flying objects and the sunbeam.
#include "widgets_fixture.h"

#include "Utils/Design/designAnimation.h"

#include <cmath>

namespace {

using AnimationTest = WidgetsFixture;
namespace anim = designAnimation;

// Puts a 50 × 50 square at (100, 100) straight into root. Tests measure travel from that point, so
// a position of 100 means back at rest and a distance d reads as 100 + d.
std::shared_ptr<engine::Rect> box(const engine::GroupPtr& root) {
    auto r = engine::Rect::create(50, 50);
    r->setPosition(100, 100);
    root->insert(r);
    return r;
}

TEST_F(AnimationTest, TransitionToStopsTheRunningTweenWhereItIsAndItsOnCompleteNeverRuns) {
    auto r = box(root);
    bool firstDone = false, secondDone = false;
    // Linear from 100 to 1100 in 1000 ms is one unit per millisecond, so the reading after 500 ms
    // is about 600. The tolerance of 20 allows for roughly one frame of travel.
    anim::transitionTo(r, {.time = 1000, .x = 1100, .onComplete = [&] { firstDone = true; }});
    advance(500);
    const double mid = r->x();
    EXPECT_NEAR(mid, 600, 20);
    // This call names only y. An x tween left running would therefore have nothing to overwrite
    // it, and x would move on from mid.
    anim::transitionTo(r, {.time = 500, .y = 300, .onComplete = [&] { secondDone = true; }});
    // Brings the clock to 1100 ms, past the end of both tweens, so a surviving first tween would
    // have set firstDone by now.
    advance(600);
    EXPECT_FALSE(firstDone);
    EXPECT_TRUE(secondDone);
    EXPECT_DOUBLE_EQ(r->x(), mid); // the x tween was cancelled, not merely overridden
    EXPECT_DOUBLE_EQ(r->y(), 300);
    // Defaults: 500 ms, linear.
    anim::transitionTo(r, {.x = 200});
    // Half of the default 500 ms: x should be midway between mid and 200, about 400.
    advance(250);
    EXPECT_NEAR(r->x(), (mid + 200) / 2, 10);
    anim::cancelTransition(r);
    // A null object is accepted and ignored.
    anim::cancelTransition(nullptr);
    const double stopped = r->x();
    // Longer than the 250 ms the cancelled tween still had to run, so any leftover motion would
    // show.
    advance(300);
    EXPECT_DOUBLE_EQ(r->x(), stopped);
}

TEST_F(AnimationTest, ScaleLoopRunsUntilStoppedThenSettlesAtOneInAQuarterStep) {
    auto r = box(root);
    // The object starts at scale 1 and heads for the minimum first. Each leg lasts 200 ms, so the
    // ends fall at 200 ms (0.8) and 400 ms (1.2).
    auto loop = anim::scaleLoop(r, {.scaleMin = 0.8,
                                    .scaleMax = 1.2,
                                    .time = 200,
                                    .transitionToMin = engine::easing::linear,
                                    .transitionToMax = engine::easing::linear});
    loop->stop(); // never started: nothing
    advance(100);
    EXPECT_DOUBLE_EQ(r->xScale(), 1);
    // A stop that began its settling tween regardless would leave one counted here, even though
    // the scale already reads 1.
    EXPECT_EQ(engine->transitions().countFor(r.get()), 0u);

    loop->start();
    advance(200);
    EXPECT_NEAR(r->xScale(), 0.8, 0.01);
    advance(200);
    EXPECT_NEAR(r->xScale(), 1.2, 0.01);
    advance(1000); // still going, between its ends
    // After five more legs there is still a single tween: each leg takes the place of the one
    // before and they do not pile up.
    EXPECT_EQ(engine->transitions().countFor(r.get()), 1u);
    EXPECT_GE(r->yScale(), 0.8 - 1e-9);
    EXPECT_LE(r->yScale(), 1.2 + 1e-9);
    advance(100);
    loop->stop();
    advance(60); // a quarter of the 200 ms step, plus a frame
    EXPECT_DOUBLE_EQ(r->xScale(), 1);
    EXPECT_DOUBLE_EQ(r->yScale(), 1);
    // Two and a half legs. A loop that was merely paused or rescheduled would have moved the scale
    // by now.
    advance(500);
    EXPECT_DOUBLE_EQ(r->xScale(), 1); // ended for good
    loop->start();                    // and may start again
    advance(200);
    EXPECT_NEAR(r->xScale(), 0.8, 0.01);
}

// shakeOffset is checked first as plain arithmetic, then the running shake by sampling frames,
// since the offset on one given frame may happen to be small.
TEST_F(AnimationTest, ShakeJittersAboutTheRestPositionDyingAwayThenSettles) {
    // The offset k − r/2: about ±6 at the start, within ±0.5 at the end.
    EXPECT_DOUBLE_EQ(anim::shakeOffset(0, 1), 1 - 6.5);
    // With r = 13 at time 0, k from 1 to 13 gives offsets from -5.5 to 6.5.
    EXPECT_DOUBLE_EQ(anim::shakeOffset(0, 13), 13 - 6.5);
    // By 500 ms r has fallen to 1, so k = 1 gives 1 - 0.5 = 0.5.
    EXPECT_DOUBLE_EQ(anim::shakeOffset(500, 1), 0.5);
    auto r = box(root);
    bool done = false;
    anim::shake(r, {.onComplete = [&] { done = true; }});
    double early = 0, late = 0;
    for (int i = 0; i < 6; ++i) {
        advance(17);
        // Sums both axes, hence the limit of 13 below: 6.5 on each.
        early = std::max(early, std::abs(r->x() - 100) + std::abs(r->y() - 100));
    }
    advance(300);
    for (int i = 0; i < 4; ++i) {
        advance(17);
        // These samples fall between about 419 and 470 ms, near the end of the shake, where the
        // range has shrunk to a couple of units.
        late = std::max(late, std::abs(r->x() - 100));
    }
    EXPECT_GT(early, 1);
    EXPECT_LE(early, 13);
    EXPECT_LE(late, 2);
    advance(100);
    EXPECT_TRUE(done);
    // An exact return to 100 shows that the offsets are taken from the rest position. Offsets
    // added to the current position would leave the square adrift.
    EXPECT_DOUBLE_EQ(r->x(), 100);
    EXPECT_DOUBLE_EQ(r->y(), 100);
}

TEST_F(AnimationTest, FrameAnimationEndsOnItsLastFrameAfterCountMinusOneSteps) {
    int completed = 0;
    double completedAt = -1;
    // Image names count from 1 while the vector counts from 0, so frames[2] is the file ending in
    // 3. currentFrame() counts from 1 as well.
    auto worm = anim::gif({.group = root,
                           .name = "worm-progress-",
                           .count = 5,
                           .frameTime = 100,
                           .width = 125,
                           .height = 125,
                           .onComplete = [&] { ++completed, completedAt = now(); }});
    ASSERT_EQ(worm->frames.size(), 5u);
    EXPECT_EQ(worm->frames[2]->path(), "interface/worm-progress-3.png");
    for (const auto& f : worm->frames)
        EXPECT_FALSE(f->isVisible());
    const double started = now();
    worm->start();
    EXPECT_TRUE(worm->frames[0]->isVisible());
    advance(250);
    // Two steps of 100 ms have passed at 250 ms: frame 1 to 2 to 3.
    EXPECT_EQ(worm->currentFrame(), 3);
    EXPECT_EQ(std::count_if(worm->frames.begin(), worm->frames.end(), [](auto& f) { return f->isVisible(); }),
              1);
    advance(300);
    EXPECT_EQ(completed, 1);
    // Five frames take four steps, 4 × 100 = 400 ms; the last frame gets no 100 ms of its own
    // before the callback. The tolerance is one frame of the clock.
    EXPECT_NEAR(completedAt - started, 400, 17);
    EXPECT_TRUE(worm->frames[4]->isVisible()); // the last frame stays
    advance(500);
    EXPECT_EQ(completed, 1);
    worm->stop();
    // stop() hides the animation even after it has ended by itself and left its last frame
    // showing.
    EXPECT_FALSE(worm->frames[4]->isVisible());
    // Restarting begins at frame 1 again.
    worm->start();
    EXPECT_EQ(worm->currentFrame(), 1);
    worm->removeSelf();
    // The restarted run would have ended after 400 ms, so a timer that outlived the removal would
    // have raised the count.
    advance(500); // removed mid-run: no callback, no crash
    EXPECT_EQ(completed, 1);

    // One frame is also the last one: a caller waiting for the end is not left waiting.
    int single = 0;
    auto still = anim::gif({.group = root, .name = "zoom-", .count = 1, .onComplete = [&] { ++single; }});
    still->start();
    // No steps are needed, so the callback runs inside start(), before the clock moves at all.
    EXPECT_EQ(single, 1);
    EXPECT_TRUE(still->frames[0]->isVisible());
}

TEST_F(AnimationTest, SoundWavesShowPairTwoFirstThenCycle) {
    auto waves = anim::soundWaves({.group = root, .x = 375, .y = 600});
    // The two images of a pair sit 82.5 either side of the group's own origin, and the left one is
    // the same picture mirrored by a scale of -1. The 375 and 600 place the group, not the images.
    EXPECT_DOUBLE_EQ(waves->pairs[0][0]->x(), 82.5);
    EXPECT_DOUBLE_EQ(waves->pairs[0][1]->x(), -82.5);
    EXPECT_DOUBLE_EQ(waves->pairs[0][1]->xScale(), -1);
    waves->start();
    advance(210);
    // currentPair() counts from 1, so pair 2 is pairs[1].
    EXPECT_EQ(waves->currentPair(), 2);
    EXPECT_TRUE(waves->pairs[1][0]->isVisible() && waves->pairs[1][1]->isVisible());
    advance(400);
    EXPECT_EQ(waves->currentPair(), 1); // after pair 3 comes pair 1
    waves->stop();
    for (auto& pair : waves->pairs)
        for (auto& img : pair)
            EXPECT_FALSE(img->isVisible());
}

TEST_F(AnimationTest, FlyingObjectTimesFollowTheDistanceUpToTheCap) {
    struct Case {
        double distance, flight;
    };
    // Flight takes 2 ms per unit up to a cap of 600 ms: 100 gives 200, 250 gives 500, and 1000
    // would give 2000 but is held at 600.
    for (const Case c : {Case{100, 200}, Case{1000, 600}, Case{250, 500}}) {
        SCOPED_TRACE(c.distance);
        bool done = false;
        double doneAt = -1;
        // The 0.6 and 0.8 make a 3-4-5 triangle, so the straight-line distance comes out as
        // c.distance: for 100 the object moves (60, 80).
        auto f = anim::flyingObject(
            {.group = root, .start = {100, 100}, .finish = {100 + c.distance * 0.6, 100 + c.distance * 0.8}});
        EXPECT_DOUBLE_EQ(f->distance, c.distance);
        EXPECT_DOUBLE_EQ(f->flightTime(), c.flight);
        EXPECT_FALSE(f->isVisible());
        EXPECT_DOUBLE_EQ(f->xScale(), 0.01);
        EXPECT_EQ(f->image->path(), "interface/star-on.png");
        EXPECT_DOUBLE_EQ(f->image->width(), 48);
        const double started = now();
        f->start({.onComplete = [&] { done = true, doneAt = now(); }});
        EXPECT_TRUE(f->isVisible());
        advance(260);
        EXPECT_NEAR(f->xScale(), 1, 0.05); // grown, not yet far from the start
        // The clock is now at 240 ms plus the flight, 10 ms short of arrival, since growing takes
        // the first 250 ms.
        advance(c.flight - 20);
        EXPECT_FALSE(done);
        advance(40);
        EXPECT_DOUBLE_EQ(f->y(), 100 + c.distance * 0.8); // arrived; shrinking back
        advance(260);
        EXPECT_TRUE(done);
        // Three phases follow one another: 250 ms growing, the flight, 250 ms shrinking. The
        // tolerance of 35 is about two frames, because a phase can only end on a frame.
        EXPECT_NEAR(doneAt - started, 250 + c.flight + 250, 35);
        EXPECT_TRUE(f->isRemoved());
    }
}

TEST_F(AnimationTest, FlyingToTheTopPanelWaitsItsDelayAndStopRemovesAtOnce) {
    bool done = false;
    auto f =
        anim::flyingObject({.group = root, .start = {0, 0}, .finish = {300, 400}, .image = "e_coin.png"});
    f->startToTopPanel({.delay = 100, .onComplete = [&] { done = true; }});
    // Unlike start(), this way of flying has no growing phase: the object is at full size at once,
    // even during the delay.
    EXPECT_DOUBLE_EQ(f->xScale(), 1);
    advance(90);
    EXPECT_DOUBLE_EQ(f->x(), 0);
    advance(100 + 500 + 10 + 20);
    EXPECT_TRUE(done);
    EXPECT_TRUE(f->isRemoved());

    bool never = false;
    auto g = anim::flyingObject({.group = root, .start = {0, 0}, .finish = {300, 400}});
    g->start({.onComplete = [&] { never = true; }});
    advance(300);
    // At 300 ms the growing is over and the flight has begun, so stop() interrupts a move in
    // progress.
    g->stop();
    EXPECT_TRUE(g->isRemoved());
    // Outlasts the 600 ms flight and 250 ms shrink that were still due, so a callback left behind
    // would have run.
    advance(1500);
    EXPECT_FALSE(never);
}

TEST_F(AnimationTest, AScreenLeftMidFlightFreesItsFlyingObject) {
    auto screen = engine::makeDisplayObject<engine::Group>();
    root->insert(screen);
    // Weak pointers observe the objects without keeping them alive; the inner scope below drops
    // the test's own strong pointer to the star.
    std::weak_ptr<engine::Group> screenLeft = screen;
    std::weak_ptr<anim::FlyingObject> starLeft;
    {
        auto star = anim::flyingObject({.group = screen, .start = {0, 0}, .finish = {300, 400}});
        star->start();
        starLeft = star;
    }
    advance(300); // in flight
    // The screen goes and takes its tweens with it: the flight never ends.
    if (auto star = starLeft.lock()) engine->transitions().cancel(star.get());
    screen->removeSelf();
    screen.reset();
    advance(2000);
    // Both pointers must be dead. A stored callback holding its own object, or the screen, by a
    // strong pointer would keep them alive here.
    EXPECT_TRUE(screenLeft.expired());
    EXPECT_TRUE(starLeft.expired());
}

TEST_F(AnimationTest, SunbeamPulsesAndMovesItsRaysAtMostEvery50ms) {
    auto sun = anim::shaderSunbeam({.group = root, .radius = 300});
    ASSERT_TRUE(sun->circle->isVisible());
    ASSERT_NE(sun->circle->fillEffect(), nullptr);
    EXPECT_EQ(sun->circle->fillEffect()->name, "sunrays");
    // The circle is drawn at a quarter of its radius, 300 × 0.25 = 75, which is why the pixel
    // check further down looks 80 units from the centre.
    EXPECT_DOUBLE_EQ(sun->circle->xScale(), 0.25);
    sun->onEnterFrame(1000, 16);
    // The seed grows by 0.002 per millisecond of the frame's length: 16 × 0.002 = 0.032.
    EXPECT_NEAR(sun->seed, 0.032, 1e-12);
    sun->onEnterFrame(1030, 16); // within 50 ms of the last update
    EXPECT_NEAR(sun->seed, 0.032, 1e-12);
    sun->onEnterFrame(1051, 21);
    // 51 ms after the last update the rays move again, by this frame's 21 × 0.002 = 0.042 only.
    // The 16 ms of the skipped frame are not made up.
    EXPECT_NEAR(sun->seed, 0.032 + 0.042, 1e-12);
    EXPECT_NEAR(sun->circle->fillEffect()->find("seed")->value[0], 0.074f, 1e-6);
    sun->start();
    advance(260);
    EXPECT_NEAR(sun->xScale(), 0.9, 0.01);
    EXPECT_DOUBLE_EQ(sun->circle->xScale(), 0.25); // the loop scales the group, not the circle
    sun->stop();
    advance(100);
    EXPECT_DOUBLE_EQ(sun->xScale(), 1);
    // Drawn: warm rays around the centre, nothing beyond the quarter-size circle.
    sun->setPosition(375, 667);
    app.drawNow();
    screenshot("sunbeam");
    const auto centre = app.renderer().readPixel(375, 667);
    EXPECT_GT(centre[0], 200);
    EXPECT_GT(centre[0], centre[2]);
    const auto outside = app.renderer().readPixel(375 + 80, 667);
    // Nothing else is on the stage, so a pixel outside the circle is pure black.
    EXPECT_EQ(outside[0] + outside[1] + outside[2], 0);
}

TEST_F(AnimationTest, WithoutHighPrecisionShadersTheSunbeamIsHiddenAndTheRestWorks) {
    // This switch belongs to no object, so the last line turns it back on. Checks before it use
    // EXPECT, because a failed ASSERT would leave the function and skip the restoring.
    anim::setHighPrecisionShaders(false);
    auto target = box(root);
    EXPECT_FALSE(anim::shader({.target = target, .value = true, .name = "greyscale"}));
    EXPECT_EQ(target->fillEffect(), nullptr);
    auto sun = anim::shaderSunbeam({.group = root, .radius = 300});
    EXPECT_FALSE(sun->circle->isVisible());
    sun->onEnterFrame(1000, 16);
    EXPECT_DOUBLE_EQ(sun->seed, 0); // hidden: the rays do not move
    sun->start();
    advance(260);
    // Only the rays depend on the shader; the group's scale loop runs as usual.
    EXPECT_NEAR(sun->xScale(), 0.9, 0.01);
    anim::setHighPrecisionShaders(true);
}

TEST_F(AnimationTest, ShaderSetsTheEffectWithItsParamsAndClearsIt) {
    auto target = box(root);
    EXPECT_TRUE(
        anim::shader({.target = target, .value = true, .params = {{"size", {8}}}, .name = "pixelate"}));
    ASSERT_NE(target->fillEffect(), nullptr);
    EXPECT_EQ(target->fillEffect()->name, "pixelate");
    EXPECT_FLOAT_EQ(target->fillEffect()->find("size")->value[0], 8);
    EXPECT_TRUE(anim::shaderShine({.target = target, .value = true}));
    EXPECT_EQ(target->fillEffect()->name, "shine");
    EXPECT_FLOAT_EQ(target->fillEffect()->find("cycles")->value[0], 1); // the default
    EXPECT_EQ(target->fillEffect()->find("size"), nullptr);             // the old effect went
    // Clearing returns true as well: the result does not tell whether an effect is now set.
    EXPECT_TRUE(anim::shaderShine({.target = target, .value = false}));
    EXPECT_EQ(target->fillEffect(), nullptr);
}

} // namespace
