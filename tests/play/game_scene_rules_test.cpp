// The play scene's rules without a screen: the play timer's two counts and its idle prompt, and
// what a wrong tap leads to.
#include "GameViews/GameScene.h"

#include "play_scenes_support.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Runs the play timer second by second with its two pause questions answered from plain flags, and
// records the total at which the idle prompt fires. The flags are read through callbacks, so a
// test changes them between calls of seconds() and the timer sees the new value at its next tick.
// The reaction to a wrong tap is a plain function of three values and is checked from a table,
// without the fixture.
struct TimerFixture : ::testing::Test, VirtualSeconds {
    bool paused = false;
    bool offer = false;
    std::vector<int> idleAt; // timeTotal at each "timeAnswer"
    int ticks = 0;
    // Declared last because its callbacks use the members above: they exist before the timer is
    // made and outlive it.
    GamePlayTimer timer{{.isPaused = [this] { return paused; },
                         .showOfferPause = [this] { return offer; },
                         .gameTimerComplete =
                             [this](const std::string& e) {
                                 if (e == "timeAnswer") idleAt.push_back(timer.timeTotal());
                                 if (e == "tick") ++ticks;
                             }}};

    void TearDown() override { timer.release(); }
};

TEST_F(TimerFixture, PauseStopsTheIdleCountAndTheOfferStopsThePlayTime) {
    timer.startQuestion();
    seconds(3);
    EXPECT_EQ(timer.timeAnswer(), 3);
    EXPECT_EQ(timer.timeTotal(), 3);
    paused = true; // a star flies or the penalty runs: play time goes on
    seconds(4);
    EXPECT_EQ(timer.timeAnswer(), 3);
    EXPECT_EQ(timer.timeTotal(), 7);
    offer = true; // the offer overlay is open
    seconds(5);
    EXPECT_EQ(timer.timeAnswer(), 3);
    EXPECT_EQ(timer.timeTotal(), 7);
    paused = offer = false;
    // The tap sets the idle count back to 0, so two seconds later it reads 2 and not 3 + 2 = 5;
    // the total goes on from 7 to 9.
    timer.performTap();
    seconds(2);
    EXPECT_EQ(timer.timeAnswer(), 2);
    EXPECT_EQ(timer.timeTotal(), 9);
}

TEST_F(TimerFixture, IdlePromptFiresOnceAfter61SecondsUntilTheNextTap) {
    timer.startQuestion();
    seconds(60);
    EXPECT_TRUE(idleAt.empty());
    seconds(1);
    EXPECT_EQ(idleAt, std::vector<int>{61});
    seconds(120);
    EXPECT_EQ(idleAt.size(), 1u) << "it does not repeat while the player stays idle";
    timer.performTap();
    seconds(61);
    EXPECT_EQ(idleAt, (std::vector<int>{61, 242}));
    // A second that fires the prompt sends "timeAnswer" in place of "tick", and that happened
    // twice, at 61 and at 61 + 120 + 61 = 242.
    EXPECT_EQ(ticks, 242 - 2);
}

TEST_F(TimerFixture, PausedSecondsDoNotCountTowardsTheIdlePrompt) {
    timer.startQuestion();
    seconds(60);
    paused = true;
    seconds(10); // the tick that would be the 61st comes while paused: no prompt, and none later
    EXPECT_TRUE(idleAt.empty());
    paused = false;
    seconds(1);
    // The ten paused seconds went into the total alone: it reads 60 + 10 + 1 = 71 when the idle
    // count reaches 61.
    EXPECT_EQ(idleAt, std::vector<int>{71});
}

TEST_F(TimerFixture, StartQuestionRestartsFromZeroAndReleaseStops) {
    timer.startQuestion();
    seconds(5);
    timer.startQuestion();
    EXPECT_EQ(timer.timeTotal(), 0);
    seconds(2);
    EXPECT_EQ(timer.timeTotal(), 2) << "one timer only, not two";
    timer.release();
    EXPECT_FALSE(timer.isRunning());
    seconds(3);
    EXPECT_EQ(timer.timeTotal(), 2);
}

TEST(WrongTapReaction, EveryThirdIsAPenaltyAndTheOthersAfterTheThirdPromptTheLoupe) {
    struct Case {
        int errors;
        bool completed, canLoupe;
        WrongTapReaction want;
    };
    using R = WrongTapReaction;
    // A completed picture gives none whatever the count. Otherwise a multiple of 3 is a penalty
    // even without a usable loupe, as in the row with 9, and the prompt needs both more than three
    // errors and a loupe.
    const Case cases[] = {
        {1, false, true, R::none},        {2, false, true, R::none},        {3, false, true, R::penalty},
        {4, false, true, R::loupePrompt}, {5, false, true, R::loupePrompt}, {6, false, true, R::penalty},
        {7, false, true, R::loupePrompt}, {9, false, false, R::penalty},    {4, false, false, R::none},
        {3, true, true, R::none},         {4, true, true, R::none},
    };
    for (const auto& c : cases)
        EXPECT_EQ(wrongTapReaction(c.errors, c.completed, c.canLoupe), c.want)
            << c.errors << " errors, completed " << c.completed << ", loupe " << c.canLoupe;
}

} // namespace
