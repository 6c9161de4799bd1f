/*
 * Keeps the time events and advances them once a second. New events wait in objectsTemp_; a tick
 * moves them into building_, adds the running events that survive, and makes the result the new
 * objects_. Until that swap objects_ stays the reference for what is still running, which is why
 * removal, saving and the tick itself look there. Listener calls may create or remove events in
 * mid-tick, and ticking_ tells those methods which lists to use.
 */
#include "BusinessLayer/Managers/TimeEventManager.h"

#include <algorithm>

namespace {
// A missing or non-array field gives an empty list, and entries that are not objects are dropped,
// so a damaged record costs only its own event.
TimeEventManager::EventList rebuild(const Json& sub, const char* field) {
    TimeEventManager::EventList list;
    const auto it = sub.find(field);
    if (it == sub.end() || !it->is_array()) return list;
    for (const auto& record : *it)
        if (record.is_object()) list.push_back(TimeEvent::createNewObject(record));
    return list;
}

// Compares pointers, not contents: two events made from equal records remain distinct.
bool eraseFrom(TimeEventManager::EventList& list, const std::shared_ptr<TimeEvent>& event) {
    const auto it = std::find(list.begin(), list.end(), event);
    if (it == list.end()) return false;
    list.erase(it);
    return true;
}
} // namespace

void TimeEventManager::startGame(Json& gameRecord) {
    if (started_) return;
    started_ = true;
    const Json& sub = savedRecords::takeSubRecord(gameRecord, recordKey);
    objects_ = rebuild(sub, "objects");
    // Saved new events go behind the running ones, [A, B] and [C] giving [A, B, C], and are
    // advanced from the first tick on.
    for (auto& e : rebuild(sub, "objectsTemp"))
        objects_.push_back(std::move(e));
    objectsTemp_.clear();
    writeSavedRecord(gameRecord);
    ticker_ = times::newTimer(
        {.delay = tickMs, .iterations = -1, .tag = tickerTag, .onComplete = [this](const auto&) { tick(); }});
}

std::shared_ptr<TimeEvent> TimeEventManager::newTimeEvent(const Json& record) {
    auto event = TimeEvent::createNewObject(record);
    (ticking_ ? building_ : objectsTemp_).push_back(event);
    return event;
}

bool TimeEventManager::removeTimeEvent(const std::shared_ptr<TimeEvent>& event) {
    if (!event || !eraseFrom(objects_, event)) return false;
    // During a tick the event may already sit in the list being built.
    if (ticking_) eraseFrom(building_, event);
    return true;
}

void TimeEventManager::removeTimeEventsByCategory(const std::string& category) {
    // The loop runs over a separate list, so erasing from objects_ does not disturb it.
    for (const auto& e : timeEventsByCategory(category))
        removeTimeEvent(e);
}

TimeEventManager::EventList TimeEventManager::timeEventsByCategory(const std::string& category) const {
    EventList list;
    for (const auto& e : objects_)
        if (e->category() == category) list.push_back(e);
    return list;
}

// The events stay in their lists and are still saved. startGame does not bring the ticker back,
// since started_ stays true.
void TimeEventManager::stopTimers() {
    times::cancelTimer(ticker_);
    ticker_ = 0;
}

void TimeEventManager::tick() {
    // A listener that calls tick() again would otherwise reset building_ halfway through.
    if (ticking_) return;
    // Read once, so all events of a tick are measured against the same moment.
    const int64_t now = times::osTime();
    ticking_ = true;
    // The waiting events go in first and are not in the walk below, so they are not advanced yet:
    // running [A, B] with C waiting becomes [C, A, B].
    building_ = std::move(objectsTemp_);
    objectsTemp_.clear();
    // Walk a copy: a handler may create or remove events while the tick runs.
    const EventList walking = objects_;
    for (const auto& event : walking) {
        if (std::find(objects_.begin(), objects_.end(), event) == objects_.end()) continue; // removed
        const auto report = event->performTime(now);
        if (!report) {
            building_.push_back(event);
            continue;
        }
        if (listener_) listener_(*report);
        // The event is not in building_ yet while its own report is handled, so a removal by the
        // listener shows only in objects_; without this second look it would be added back.
        if (std::find(objects_.begin(), objects_.end(), event) == objects_.end()) continue; // removed
        // A finished event leaves only once it is checked; until then it stays and is performed
        // again at the next tick.
        if (report->isFinished && event->checked()) continue;
        building_.push_back(event);
    }
    objects_ = std::move(building_);
    building_.clear();
    ticking_ = false;
}

void TimeEventManager::writeSavedRecord(Json& gameRecord) const {
    if (!started_) return;
    Json& sub = savedRecords::takeSubRecord(gameRecord, recordKey);
    Json objects = Json::array();
    for (const auto& e : objects_)
        objects.push_back(e->savedRecord());
    // Events created since the last tick are saved as new; mid-tick those are the ones of the
    // list being built that are not running yet.
    Json temp = Json::array();
    // For example, with A and B running, C new and A already handled, building_ is [C, A]: A is
    // saved under `objects`, so only C goes here.
    for (const auto& e : ticking_ ? building_ : objectsTemp_)
        if (!ticking_ || std::find(objects_.begin(), objects_.end(), e) == objects_.end())
            temp.push_back(e->savedRecord());
    sub["objects"] = std::move(objects);
    sub["objectsTemp"] = std::move(temp);
}
