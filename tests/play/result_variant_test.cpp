// The result scene's seven cases, and the set range the completion scene shows.
#include "GameViews/GameCompleteScene.h"
#include "GameViews/GameResultScene.h"

#include <gtest/gtest.h>

namespace {

// Feeds each row's type and two flags to resultVariant and compares all five returned fields, so a
// changed rule needs its row changed too. Replay is tried only with bonus and days, botWon only
// with online.
TEST(ResultVariant, SevenCasesOfTheTable) {
    using A = ResultVariant::AfterStars;
    using M = ResultVariant::MainAction;
    // The rows fill these members by position, so the order here must match the table's columns.
    struct Case {
        const char* type;
        bool replay, botWon;
        bool progress;
        A after;
        bool pulses;
        M action;
        bool defeat;
    };
    const Case cases[] = {
        {"default", false, false, true, A::payStars, true, M::nextPicture, false},
        {"bonus", false, false, true, A::payStars, true, M::nextPicture, false},
        {"bonus", true, false, false, A::replayOffer, false, M::nextPicture, false},
        {"days", false, false, false, A::payStarsThenButton, false, M::menu, false},
        {"days", true, false, false, A::replayOffer, false, M::menu, false},
        {"online", false, false, false, A::payStarsThenButton, false, M::menu, false},
        {"online", false, true, false, A::buttonOnly, false, M::menu, true},
    };
    for (const auto& c : cases) {
        const auto v = resultVariant(c.type, c.replay, c.botWon);
        // All rows share the same EXPECT lines; the trace tells which one failed, such as "bonus
        // replay" or "online lost".
        SCOPED_TRACE(std::string(c.type) + (c.replay ? " replay" : "") + (c.botWon ? " lost" : ""));
        EXPECT_EQ(v.showProgress, c.progress);
        EXPECT_EQ(v.afterStars, c.after);
        EXPECT_EQ(v.mainButtonPulses, c.pulses);
        EXPECT_EQ(v.mainAction, c.action);
        EXPECT_EQ(v.defeat, c.defeat);
    }
}

// The index passed in is already one past the set: 7 gives 7 - 6 = 1 and 7 - 1 = 6.
TEST(CompleteRange, NamesTheSetJustFinished) {
    // The result scene has moved the index on past the sixth picture.
    EXPECT_EQ(completeRange(7).previous, 1);
    EXPECT_EQ(completeRange(7).current, 6);
    // The second set starts right after the first, with no gap or overlap.
    EXPECT_EQ(completeRange(13).previous, 7);
    EXPECT_EQ(completeRange(13).current, 12);
}

} // namespace
