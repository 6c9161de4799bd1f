// The daily present: one time event to the next local midnight that opens one daily picture per
// handling, re-dates the later ones and keeps one reminder notification. The menu's handler is
// played here as the menu plays it: it handles finished present reports and checks the event.
#include "progression_support.h"

#include "BusinessLayer/Managers/PresentManager.h"

#include <cstdlib>

using progression_test::VirtualTime;

namespace {

LevelData daysData(int count) {
    Json days = Json::object();
    for (int i = 1; i <= count; ++i)
        days[std::to_string(i)] = Json{{"z", Json::array()}};
    return std::make_shared<const Json>(Json{{"questionsday", days}});
}

class Present : public VirtualTime {
protected:
    void start(int dayCount = 10, Json saved = Json::object()) {
        gameRecord = std::move(saved);
        days.loadBaseData(daysData(dayCount));
        present.setTextSource(
            [](const std::string& key) { return key == "dailyalert" ? "New picture!" : key; });
        timeEvents.setListener([this](const TimeEventReport& r) {
            if (!menuInFront || !r.isFinished || r.event->category() != present.category()) return;
            present.performPresentEvent({.onComplete = [this, r] {
                ++alerts;
                r.event->setChecked(true);
            }});
        });
        days.startGame(gameRecord);
        timeEvents.startGame(gameRecord);
        present.startGame(gameRecord);
    }
    int openDays() const {
        int n = 0;
        for (const auto& d : days.getQuestions())
            n += d->isOpen() ? 1 : 0;
        return n;
    }
    std::vector<std::shared_ptr<TimeEvent>> presents() const {
        return timeEvents.timeEventsByCategory(present.category());
    }
    // Local moment of today (the virtual date) at h:m:s.
    int64_t todayAt(int h, int m, int s) const {
        auto d = times::currentDate();
        d.hour = h;
        d.min = m;
        d.sec = s;
        return times::osTime(d);
    }

    Json gameRecord;
    QuestionDayManager days;
    TimeEventManager timeEvents;
    PresentManager present{timeEvents, days};
    bool menuInFront = true;
    int alerts = 0;
};

TEST_F(Present, FirstStartOpensDayOneAndDatesTheRest) {
    start();
    EXPECT_TRUE(presents().empty()) << "the 1-second present waits for the first tick";
    advance(1000);
    ASSERT_EQ(presents().size(), 1u);
    EXPECT_EQ(presents()[0]->progressTime(), 1);
    EXPECT_EQ(openDays(), 0);
    advance(1000);
    EXPECT_EQ(openDays(), 1);
    EXPECT_TRUE(days.day(1)->isOpen());
    EXPECT_EQ(alerts, 1);

    const int64_t handledAt = times::osTime();
    for (int k = 1; k <= 9; ++k)
        EXPECT_EQ(days.day(static_cast<size_t>(k + 1))->openTime(), handledAt + 86400 * k);
    ASSERT_EQ(notifications::scheduled().size(), 1u);
    EXPECT_EQ(notifications::scheduled()[0].alert, "New picture!");
    EXPECT_EQ(notifications::scheduled()[0].fireAt, handledAt + 86400);

    advance(1000); // the new present joins; the finished one was dropped in its tick
    ASSERT_EQ(presents().size(), 1u);
    EXPECT_EQ(presents()[0]->finishTime(), PresentManager::nextLocalMidnight(handledAt));
    EXPECT_EQ(times::currentDate(presents()[0]->finishTime()).hour, 0);
}

TEST_F(Present, OneDayOpensPerHandlingAcrossSeveralDaysAndLongSuspends) {
    start();
    advance(3000);
    ASSERT_EQ(openDays(), 1);

    // Evening of the same day: nothing new.
    suspendFor(todayAt(20, 0, 0) - times::osTime());
    advance(5000);
    EXPECT_EQ(openDays(), 1);

    // Overnight in the background, back the next morning: day 2 at the first tick.
    suspendFor(todayAt(23, 59, 59) - times::osTime() + 8 * 3600);
    advance(1000);
    EXPECT_EQ(openDays(), 2);
    const int64_t secondAt = times::osTime();
    EXPECT_EQ(days.day(3)->openTime(), secondAt + 86400);
    EXPECT_EQ(days.day(10)->openTime(), secondAt + 8 * 86400);

    // Three days away: still one day per handling, and the present is then set to tonight.
    suspendFor(3 * 86400);
    advance(1000);
    EXPECT_EQ(openDays(), 3);
    advance(1000);
    ASSERT_EQ(presents().size(), 1u);
    EXPECT_GT(presents()[0]->getTimeLeft(), 0);
    EXPECT_LE(presents()[0]->getTimeLeft(), 86400);
    EXPECT_EQ(notifications::scheduled().size(), 1u) << "every new present replaces the reminder";

    // The menu is not in front: the finished present waits and is handled when it is.
    menuInFront = false;
    suspendFor(86400);
    advance(10000);
    EXPECT_EQ(openDays(), 3);
    menuInFront = true;
    advance(1000);
    EXPECT_EQ(openDays(), 4);
    EXPECT_EQ(alerts, 4);
}

TEST_F(Present, ClockTurnedBackStillLetsThePresentRunOut) {
    start();
    advance(3000);
    suspendFor(todayAt(23, 0, 0) - times::osTime());
    advance(1000);
    auto p = presents().at(0);
    const int64_t left = p->getTimeLeft();
    ASSERT_EQ(left, 3599);
    clock.moveEpoch(-3600); // 22:00 by the device
    advance(1000.0 * static_cast<double>(left - 1), 1000);
    EXPECT_EQ(openDays(), 1);
    EXPECT_EQ(p->getTimeLeft(), 1);
    advance(1000, 1000);
    EXPECT_EQ(openDays(), 2) << "the event moved 1 s per tick although the clock went back";
}

TEST_F(Present, PresentSetAtHalfAMinuteToMidnightLastsThirtySeconds) {
    clock.setEpoch(todayAt(23, 59, 30));
    start(3);
    const auto p = present.newPresent();
    EXPECT_EQ(p->progressTime(), 30);
    EXPECT_EQ(p->finishTime(), todayAt(23, 59, 30) + 30);
}

TEST_F(Present, NextMidnightFollowsTheCalendarOnClockChangeDays) {
    const char* old = std::getenv("TZ");
    const std::string saved = old ? old : "";
    setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    tzset();
    struct Case {
        times::DateRecord at;
        int64_t expected;
    } cases[] = {
        {{.year = 2026, .month = 3, .day = 28, .hour = 23, .min = 59, .sec = 30}, 30}, // before a 23-hour day
        {{.year = 2026, .month = 10, .day = 25, .hour = 0, .min = 30}, 24 * 3600 + 1800}, // a 25-hour day
        {{.year = 2026, .month = 6, .day = 1, .hour = 12}, 12 * 3600},
    };
    for (const auto& c : cases) {
        const int64_t at = times::osTime(c.at);
        EXPECT_EQ(PresentManager::nextLocalMidnight(at) - at, c.expected) << c.at.month << "/" << c.at.day;
    }
    if (old)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

TEST_F(Present, LastClosedDayOpensWithoutANewPresent) {
    Json saved = {{"questionDayManager", {{"objects", Json::array()}}}};
    for (int i = 1; i <= 9; ++i)
        saved["questionDayManager"]["objects"].push_back(Json{{"id", std::to_string(i)}, {"o", true}});
    start(10, saved);
    advance(2000);
    EXPECT_EQ(openDays(), 10);
    EXPECT_EQ(alerts, 1);
    EXPECT_TRUE(notifications::scheduled().empty());
    advance(1000);
    EXPECT_TRUE(presents().empty()) << "no present event once every day is open";

    // With every day open, handling changes nothing and does not call back.
    bool called = false;
    EXPECT_FALSE(present.performPresentEvent({.onComplete = [&] { called = true; }}));
    EXPECT_FALSE(called);
}

TEST_F(Present, RestartKeepsTheRunningPresent) {
    start();
    advance(3000);
    ASSERT_EQ(presents().size(), 1u);
    Json saved = gameRecord;
    timeEvents.writeSavedRecord(saved);
    days.writeSavedRecord(saved);

    QuestionDayManager days2;
    TimeEventManager events2;
    PresentManager present2{events2, days2};
    days2.loadBaseData(daysData(10));
    days2.startGame(saved);
    events2.startGame(saved);
    present2.startGame(saved);
    EXPECT_EQ(events2.timeEventsByCategory(present.category()).size(), 1u)
        << "no second present after a restart";
    EXPECT_TRUE(events2.objectsTemp().empty());
    EXPECT_TRUE(days2.day(1)->isOpen());
}

} // namespace
