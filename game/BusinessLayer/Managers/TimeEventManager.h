// TimeEventManager.h — the running time events and the 1-second ticker that advances them.
//
// Live state is the sub-record "timeEventManager" of the saved game record: `objects` (the running
// events, in order) and `objectsTemp` (events created since the last tick, which join `objects` at
// the next tick and are advanced from the one after). Every tick reports each running event to
// the listener (GameModel::performTimeEventListener, which hands it to the front scene). The
// ticker is a timer on the frame clock, so it never runs while the app is suspended.
#pragma once

#include "BusinessLayer/SavedRecords.h"
#include "BusinessLayer/TimeEvent.h"
#include "Utils/times.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TimeEventManager final : public SavedRecordOwner {
public:
    static constexpr const char* recordKey = "timeEventManager";
    static constexpr const char* tickerTag = "timesTimeEventsTag";
    static constexpr double tickMs = 1000;

    using EventList = std::vector<std::shared_ptr<TimeEvent>>;
    using Listener = std::function<void(const TimeEventReport&)>;

    TimeEventManager() = default;
    TimeEventManager(const TimeEventManager&) = delete;
    TimeEventManager& operator=(const TimeEventManager&) = delete;
    ~TimeEventManager() override { stopTimers(); }

    void setListener(Listener listener) { listener_ = std::move(listener); }

    // Once: restores the saved events (objectsTemp joins objects) and starts the ticker.
    void startGame(Json& gameRecord);
    bool isStarted() const { return started_; }

    // Creates the event and queues it for the next tick (during a tick it joins the list being
    // built at once); returns it.
    std::shared_ptr<TimeEvent> newTimeEvent(const Json& record);
    // Removes it from the running list; false when it is not there.
    bool removeTimeEvent(const std::shared_ptr<TimeEvent>& event);
    void removeTimeEventsByCategory(const std::string& category);
    // A new list of the running events of the category (not those created since the last tick).
    EventList timeEventsByCategory(const std::string& category) const;
    void stopTimers();

    // One tick, as the ticker runs it every second.
    void tick();

    const EventList& objects() const { return objects_; }
    const EventList& objectsTemp() const { return objectsTemp_; }

    void writeSavedRecord(Json& gameRecord) const override;

private:
    EventList objects_;
    EventList objectsTemp_;
    EventList building_; // the next running list, while a tick runs
    bool ticking_ = false;
    bool started_ = false;
    times::TimerHandle ticker_ = 0;
    Listener listener_;
};
