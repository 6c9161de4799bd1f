// The duel's clock and the bot's schedule without a screen.
#include "GameViews/GameSceneOnline.h"

#include "play_scenes_support.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct DuelTimerFixture : ::testing::Test, VirtualSeconds {
    std::vector<int> finds; // timeTotal of each bot find
    bool botFinds = true;   // the scene advances the schedule on every find of the bot
    GameDuelTimer timer{[this](const std::string& e) {
        if (e != "enemyAnswer") return;
        finds.push_back(timer.timeTotal());
        if (botFinds) timer.performRightAnswer();
    }};

    void TearDown() override { timer.release(); }
};

TEST_F(DuelTimerFixture, IdlePlayerSeesTheBotFindAtItsSchedule) {
    timer.start();
    EXPECT_EQ(timer.timeEnemy(), 5);
    EXPECT_EQ(timer.timeGame(), 120);
    seconds(100);
    EXPECT_EQ(finds, (std::vector<int>{5, 10, 18, 30, 45, 65}));
    EXPECT_EQ(timer.timeEnemy(), -1);
    EXPECT_EQ(timer.timeGame(), 20);
    EXPECT_EQ(timer.timeTotal(), 100);
}

TEST_F(DuelTimerFixture, PlayerFindRestartsTheBotsWaitFromThatFind) {
    timer.start();
    seconds(3);
    timer.performRightAnswer(); // the player finds one at 3 s
    seconds(5);
    ASSERT_EQ(finds, std::vector<int>{8}) << "the fifth tick after the player's find";
    seconds(8);
    EXPECT_EQ(finds, (std::vector<int>{8, 16}));
}

TEST_F(DuelTimerFixture, ClockStopsAtZeroAndEndsNothing) {
    botFinds = false; // a bot with nothing left to find keeps its wait at 0
    timer.start();
    seconds(130);
    EXPECT_EQ(finds, std::vector<int>{5});
    EXPECT_EQ(timer.timeGame(), 0);
    EXPECT_EQ(timer.timeTotal(), 130);
    EXPECT_EQ(times::secondsToTime(timer.timeGame()), "00:00");
    EXPECT_EQ(times::secondsToTime(GameDuelTimer::gameTime), "02:00");
}

} // namespace
