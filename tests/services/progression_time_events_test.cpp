// The time events and their 1-second ticker: how an event advances, catches up after a suspend,
// survives a clock turned back, and when reports and removals take effect.
#include "progression_support.h"

#include "BusinessLayer/Managers/TimeEventManager.h"

using progression_test::VirtualTime;

namespace {

// Runs a time event manager on the virtual clock, so a test decides when each one-second tick
// happens. Setup starts the manager from an empty game record, and its listener stores every
// report before handing it to the test's own handler. A test creates events, moves time with
// `advance` or `suspendFor`, then compares the stored reports with the events' own times. An event
// joins the running list on one tick and first advances on the next, which is why many expected
// counts are one lower than the seconds passed.
class TimeEvents : public VirtualTime {
protected:
    void SetUp() override {
        // The base setup binds the clock and scheduler, so it has to run before the manager starts
        // its ticker.
        VirtualTime::SetUp();
        manager.setListener([this](const TimeEventReport& r) {
            reports.push_back(r);
            if (onReport) onReport(r);
        });
        manager.startGame(gameRecord);
    }
    // Reports of the last tick for one event.
    std::vector<TimeEventReport> reportsOf(const std::shared_ptr<TimeEvent>& e) const {
        std::vector<TimeEventReport> out;
        for (const auto& r : reports)
            if (r.event == e) out.push_back(r);
        return out;
    }

    Json gameRecord = Json::object();
    TimeEventManager manager;
    // Grows from tick to tick until a test clears it, so expected sizes are running totals.
    std::vector<TimeEventReport> reports;
    // Empty unless a test sets it. It runs after the report is stored, so a handler already finds
    // the current report in `reports`.
    std::function<void(const TimeEventReport&)> onReport;
};

TEST_F(TimeEvents, ThirtySecondEventFinishesAtTheThirtiethSecond) {
    const int64_t start = times::osTime();
    auto e = manager.newTimeEvent(Json{{"progressTime", 30}});
    EXPECT_EQ(e->category(), "timeEvent");
    EXPECT_EQ(e->finishTime(), start + 30);
    EXPECT_TRUE(manager.timeEventsByCategory("timeEvent").empty()) << "not running before the next tick";

    advance(1000); // first tick: joins the running list, not advanced
    EXPECT_EQ(manager.timeEventsByCategory("timeEvent").size(), 1u);
    EXPECT_TRUE(reportsOf(e).empty());

    // The second tick also makes up for the joining one, so 1 + 28 seconds puts the event at start
    // + 29, one short of its finish.
    advance(28000);
    ASSERT_FALSE(reportsOf(e).empty());
    EXPECT_FALSE(reportsOf(e).back().isFinished);
    EXPECT_EQ(e->currentTime(), start + 29);
    advance(1000);
    EXPECT_TRUE(reportsOf(e).back().isFinished);
    EXPECT_EQ(e->currentTime(), start + 30);
    EXPECT_DOUBLE_EQ(e->getPercent(), 1.0);
}

TEST_F(TimeEvents, SuspendCatchesUpInOneStepButNeverPastTheFinish) {
    const int64_t start = times::osTime();
    auto e = manager.newTimeEvent(Json{{"progressTime", 30}});
    advance(5000);
    EXPECT_FALSE(e->isFinished());
    suspendFor(9 * 60 + 55); // away until 12:10:00
    // Without the reports from before the suspend, a size of 1 shows that 595 seconds away give
    // one report, not one per missed second.
    reports.clear();
    advance(1000);
    ASSERT_EQ(reportsOf(e).size(), 1u);
    EXPECT_TRUE(reportsOf(e).front().isFinished);
    EXPECT_EQ(e->currentTime(), start + 30) << "catch-up stops at finishTime, not at the present";
}

TEST_F(TimeEvents, ClockTurnedBackStillAdvancesOneSecondPerTick) {
    auto e = manager.newTimeEvent(Json{{"progressTime", 100}});
    advance(3000);
    const int64_t before = e->currentTime();
    // The wall clock is now far behind the event's own time, so the difference between them can't
    // serve as the step. Five ticks add one second each: start + 3 becomes start + 8, with 92 of
    // 100 seconds left.
    clock.moveEpoch(-3600);
    advance(5000);
    EXPECT_EQ(e->currentTime(), before + 5);
    EXPECT_EQ(e->getTimeLeft(), e->finishTime() - e->currentTime());
}

TEST_F(TimeEvents, UncheckedFinishedEventIsReportedEveryTickUntilChecked) {
    auto e = manager.newTimeEvent(Json{{"progressTime", 1}});
    advance(2000); // joins, then advances and finishes: the second tick after creation
    ASSERT_EQ(reportsOf(e).size(), 1u);
    EXPECT_TRUE(reportsOf(e).back().isFinished);
    advance(3000);
    // The finishing tick gave one report and the three ticks since repeat it.
    EXPECT_EQ(reportsOf(e).size(), 4u);
    EXPECT_EQ(manager.objects().size(), 1u);

    onReport = [](const TimeEventReport& r) { r.event->setChecked(true); };
    advance(1000);
    EXPECT_EQ(reportsOf(e).size(), 5u) << "reported in the tick that checks it";
    EXPECT_TRUE(manager.objects().empty()) << "dropped at the end of that tick";
    advance(2000);
    EXPECT_EQ(reportsOf(e).size(), 5u);
}

TEST_F(TimeEvents, PausedEventMovesItsFinishAndIsNotReported) {
    auto e = manager.newTimeEvent(Json{{"progressTime", 10}, {"paused", true}});
    const int64_t finish = e->finishTime();
    advance(4000);
    EXPECT_TRUE(reportsOf(e).empty());
    EXPECT_EQ(e->getTimeLeft(), 10);
    // The first of the four ticks only joins the event; the other three push the finish on by a
    // second each, so the time left stays at 10.
    EXPECT_EQ(e->finishTime(), finish + 3);
    // Forcing the finish also lifts the pause; a paused event would get no report on the next
    // tick.
    e->forceFinish();
    EXPECT_FALSE(e->paused());
    advance(1000);
    ASSERT_EQ(reportsOf(e).size(), 1u);
    EXPECT_TRUE(reportsOf(e).front().isFinished);
}

TEST_F(TimeEvents, ActionCountsFollowThePeriodAndTheCatchUpStep) {
    auto e = manager.newTimeEvent(
        Json{{"progressTime", 600}, {"parameters", {{"actionTime", {{"incSecond", 5}}}}}});
    advance(1000);
    std::vector<int> counts;
    onReport = [&](const TimeEventReport& r) { counts.push_back(r.actionTimeCount); };
    advance(10000); // elapsed 2..11 after the catch-up of the first step
    const int due = static_cast<int>(std::count(counts.begin(), counts.end(), 1));
    EXPECT_EQ(due, 2) << "elapsed 5 and 10";
    counts.clear();
    // The event stands at 11 elapsed seconds here. The 62 away and the tick's own second make one
    // step of 63, and 63 / 5 = 12.6 is expected as 13, not cut to 12.
    suspendFor(62);
    advance(1000);
    ASSERT_EQ(counts.size(), 1u);
    EXPECT_EQ(counts[0], 13) << "63 seconds in one step at one action per 5 s";

    // A period of 0 asks for nothing and must not divide by zero.
    auto zero = TimeEvent::createNewObject(
        Json{{"progressTime", 9}, {"parameters", {{"actionTime", {{"incSecond", 0}}}}}});
    // Called on the event directly, with no manager or tick, to take a three-second step.
    EXPECT_EQ(zero->performTime(times::osTime() + 3)->actionTimeCount, 0);
}

TEST_F(TimeEvents, HandlersMayCreateAndRemoveEventsDuringATick) {
    auto a = manager.newTimeEvent(Json{{"progressTime", 1}, {"category", "a"}});
    auto b = manager.newTimeEvent(Json{{"progressTime", 50}, {"category", "b"}});
    advance(1000);
    std::shared_ptr<TimeEvent> created;
    onReport = [&](const TimeEventReport& r) {
        // `a` stays unchecked and would be reported again on later ticks, so `created` limits this
        // to one run.
        if (r.event == a && !created) {
            created = manager.newTimeEvent(Json{{"progressTime", 5}, {"category", "c"}});
            EXPECT_TRUE(manager.removeTimeEvent(b)) << "b is still running";
        }
    };
    advance(1000);
    EXPECT_TRUE(reportsOf(b).empty()) << "b was removed before its turn";
    ASSERT_TRUE(created);
    // An event made between ticks waits for the next tick to be listed; one made by a handler is
    // listed by the end of the same tick.
    EXPECT_EQ(manager.timeEventsByCategory("c").size(), 1u)
        << "an event made mid-tick runs from the next tick";
    EXPECT_TRUE(manager.timeEventsByCategory("b").empty());
    EXPECT_FALSE(manager.removeTimeEvent(b));
    // `a` has finished but was never checked, so it is still listed until removed here. That
    // leaves only `c`.
    manager.removeTimeEventsByCategory("a");
    EXPECT_TRUE(manager.timeEventsByCategory("a").empty());
    EXPECT_EQ(manager.objects().size(), 1u);
}

TEST_F(TimeEvents, SavedEventsComeBackWithDefaultsAndUnchecked) {
    const int64_t now = times::osTime();
    Json saved = {{"timeEventManager",
                   {{"objects", Json::array({Json{{"category", "study"},
                                                  {"progressTime", 20},
                                                  {"currentTime", now - 5},
                                                  {"finishTime", now + 10},
                                                  {"checked", true},
                                                  {"parameters", {{"id", "s1"}}}},
                                             Json{{"progressTime", "ten"}}, Json("not a record")})},
                    {"objectsTemp", Json::array({Json{{"category", "new"}}})}}}};
    TimeEventManager restored;
    restored.startGame(saved);
    // Two of the three saved entries survive, since the plain string is dropped, and the one from
    // `objectsTemp` makes three.
    ASSERT_EQ(restored.objects().size(), 3u) << "objectsTemp joins the running list at start";
    const auto& study = restored.objects()[0];
    EXPECT_FALSE(study->checked());
    // Counted from the saved times, (now + 10) - (now - 5) = 15, not from the present, which would
    // give 10.
    EXPECT_EQ(study->getTimeLeft(), 15);
    EXPECT_EQ(study->getCurrentTimeSeconds(), 5);
    EXPECT_EQ(study->parameterId(), "s1");
    EXPECT_EQ(restored.objects()[1]->progressTime(), 1) << "a bad field takes its default";
    EXPECT_EQ(restored.objects()[2]->category(), "new");

    // No tick follows, so this event stays in `objectsTemp` and is saved apart from the three
    // running ones.
    restored.newTimeEvent(Json{{"progressTime", 3}});
    Json out = Json::object();
    restored.writeSavedRecord(out);
    EXPECT_EQ(out["timeEventManager"]["objects"].size(), 3u);
    EXPECT_EQ(out["timeEventManager"]["objectsTemp"].size(), 1u);
    restored.startGame(saved); // a second start does nothing
    EXPECT_EQ(restored.objectsTemp().size(), 1u);
}

TEST_F(TimeEvents, StopTimersEndsTheTicker) {
    auto e = manager.newTimeEvent(Json{{"progressTime", 100}});
    advance(2000);
    const int64_t at = e->currentTime();
    manager.stopTimers();
    // The wall clock still moves five seconds, so an unchanged time shows that only the ticker
    // advances an event.
    advance(5000);
    EXPECT_EQ(e->currentTime(), at);
}

} // namespace
