// PresentManager.h — the daily present: one time event that runs until the next local midnight.
//
// When the main menu sees it finished it calls performPresentEvent: the next closed daily picture
// opens, the later ones are re-dated one day apart from now, and a new present event with a new
// local notification is set. After several days away one handling opens one day.
#pragma once

#include "BusinessLayer/Managers/QuestionDayManager.h"
#include "BusinessLayer/Managers/TimeEventManager.h"

#include <functional>
#include <string>

class PresentManager {
public:
    static constexpr int64_t daySeconds = 86400;

    PresentManager(TimeEventManager& timeEvents, QuestionDayManager& days)
        : timeEvents_(timeEvents), days_(days) {}

    // The localised texts (locales.text); the key itself until set.
    void setTextSource(std::function<std::string(const std::string&)> text) { text_ = std::move(text); }

    const std::string& category() const;

    // Creates a 1-second present event when none runs and a closed daily picture exists, so the
    // first daily picture opens at the first ticks with the menu in front. The record is not read.
    void startGame(Json& gameRecord);

    // A present event until the next local midnight, and the one reminder 24 hours from now.
    std::shared_ptr<TimeEvent> newPresent();

    struct PerformPresentArgs {
        std::function<void()> onComplete;
    };
    // Opens the first closed daily picture; when another stays closed, sets the next present and
    // re-dates the later pictures. With no closed picture nothing changes and onComplete is not
    // called. True when a picture opened.
    bool performPresentEvent(const PerformPresentArgs& args);
    bool performPresentEvent() { return performPresentEvent(PerformPresentArgs{}); }

    // A finished present whose picture has been opened but whose alert could not show yet (the duel
    // was being prepared) is marked, and the mark is saved with the event: a start in between must
    // announce it, not open a second picture and set a second present.
    static void markPerformed(TimeEvent& event) { event.setParameter(performedKey, true); }
    static bool isPerformed(const TimeEvent& event);

    // The start of the next local calendar day after `moment`.
    static int64_t nextLocalMidnight(int64_t moment);

private:
    static constexpr const char* performedKey = "performed";

    TimeEventManager& timeEvents_;
    QuestionDayManager& days_;
    std::function<std::string(const std::string&)> text_;
};
