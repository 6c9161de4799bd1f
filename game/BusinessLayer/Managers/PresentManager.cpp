/*
 * Releases daily pictures through a time event: start-up sets a short one if needed, and handling
 * a finished one opens a picture and, while another is closed, sets the next event and reminder.
 * The saved time events and the daily pictures must be loaded before startGame, because it decides
 * from both whether an event is due.
 */
#include "BusinessLayer/Managers/PresentManager.h"

#include "GameModel/ServiceConfigs.h"
#include "Utils/notifications.h"

const std::string& PresentManager::category() const {
    return serviceConfigs._timeEventCategories.present_dailyquestion;
}

void PresentManager::startGame(Json&) {
    if (timeEvents_.timeEventsByCategory(category()).empty() && days_.getQuestionForDailyPresent())
        timeEvents_.newTimeEvent(Json{{"progressTime", 1}, {"category", category()}});
}

int64_t PresentManager::nextLocalMidnight(int64_t moment) {
    // The next calendar day at 00:00:00, normalised by the calendar: on a day of 23 or 25 hours
    // (a clock change) "24 hours later" can land on the wrong day, the calendar never does.
    times::DateRecord d = times::currentDate(moment);
    // The day may run past the month: 31 January becomes day 32, which osTime turns into 1
    // February.
    d.day += 1;
    d.hour = 0;
    d.min = 0;
    d.sec = 0;
    return times::osTime(d);
}

std::shared_ptr<TimeEvent> PresentManager::newPresent() {
    const int64_t now = times::osTime();
    const int64_t progress = nextLocalMidnight(now) - now;
    auto event = timeEvents_.newTimeEvent(Json{{"progressTime", progress}, {"category", category()}});
    // The earlier reminder goes first, so that repeated presents do not pile up notifications.
    notifications::cancelNotification();
    notifications::newNotification(
        {.alert = text_ ? text_("dailyalert") : std::string("dailyalert"), .time = daySeconds});
    return event;
}

bool PresentManager::performPresentEvent(const PerformPresentArgs& args) {
    const auto q = days_.getQuestionForDailyPresent();
    if (!q) return false;
    q->setOpen(true);
    // The same question is asked again on purpose: the first picture is open by now, so this finds
    // the next closed one. After the last picture no new event is set, but onComplete still runs.
    if (const auto q2 = days_.getQuestionForDailyPresent()) {
        newPresent();
        const int64_t now = times::osTime();
        const auto list = days_.getQuestions();
        int64_t k = 1;
        // If the next closed picture is day 5, list[4] gets now + 86400 and list[5] now + 172800.
        // The lower bound of 1 keeps pos - 1 from wrapping below zero.
        for (size_t pos = static_cast<size_t>(std::max(q2->day(), 1)); pos <= list.size(); ++pos, ++k)
            list[pos - 1]->setOpenTime(now + daySeconds * k);
    }
    if (args.onComplete) args.onComplete();
    return true;
}

// A missing mark, or one that is not a boolean, counts as not performed.
bool PresentManager::isPerformed(const TimeEvent& event) {
    const auto it = event.parameters().find(performedKey);
    return it != event.parameters().end() && it->is_boolean() && it->get<bool>();
}
