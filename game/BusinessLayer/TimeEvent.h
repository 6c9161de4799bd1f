// TimeEvent.h — a saved countdown in wall-clock seconds that survives restarts of the app.
//
// The time-event ticker advances every running event once a second (performTime). An event moves
// at least 1 second per step and catches up after a suspend in one step, but never beyond its
// finish; a clock turned back still moves it by 1 second per tick. The handler of a finished event
// sets `checked`, and the ticker then drops it.
#pragma once

#include "Utils/Utils.h"
#include "Utils/times.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class TimeEvent;

// What one step of the ticker reports for one event.
struct TimeEventReport {
    std::shared_ptr<TimeEvent> event;
    bool isFinished = false;
    int actionTimeCount = 0; // periodic actions due in this step (0 without parameters.actionTime)
};

class TimeEvent : public std::enable_shared_from_this<TimeEvent> {
public:
    // Fields of the record, each optional: category ("timeEvent"), parameters ({}), progressTime
    // (1, seconds), paused, currentTime (now), finishTime (currentTime + progressTime). `checked`
    // always starts false, also for a record rebuilt from a save.
    static std::shared_ptr<TimeEvent> createNewObject(const Json& record);

    const std::string& category() const { return category_; }
    const Json& parameters() const { return parameters_; }
    // Sets one entry of the creator's data; it is saved with the event.
    void setParameter(const std::string& key, Json value) { parameters_[key] = std::move(value); }
    int64_t progressTime() const { return progressTime_; }
    int64_t currentTime() const { return currentTime_; }
    int64_t finishTime() const { return finishTime_; }
    bool paused() const { return paused_.value_or(false); }
    void setPaused(bool paused);
    bool checked() const { return checked_; }
    void setChecked(bool checked) { checked_ = checked; }

    int64_t getTimeLeft() const { return finishTime_ - currentTime_; } // negative once past finish
    double getPercent() const;
    int64_t getCurrentTimeSeconds() const { return progressTime_ - getTimeLeft(); }
    bool isFinished() const { return currentTime_ >= finishTime_; }
    times::DateRecord finishDate() const { return times::currentDate(finishTime_); }
    void forceFinish();

    // Advances the event to `now` (whole seconds); nothing for a paused event, which moves its
    // finish on by 1 second instead.
    std::optional<TimeEventReport> performTime(int64_t now);

    // The parameters.id of a study event, if it has one.
    std::optional<std::string> parameterId() const;

    Json savedRecord() const;

private:
    std::string category_ = "timeEvent";
    Json parameters_ = Json::object();
    int64_t progressTime_ = 1;
    std::optional<bool> paused_;
    int64_t currentTime_ = 0;
    int64_t finishTime_ = 0;
    bool checked_ = false;
};
