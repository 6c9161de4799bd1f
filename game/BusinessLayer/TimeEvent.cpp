/*
 * Keeps a countdown as a current and a finish moment, and moves the current one towards the finish
 * at each tick. Progress and time left are computed from these two and the total duration, so no
 * separate counter has to be kept in step. performTime also reports how many periodic actions fell
 * due, and savedRecord writes the fields that createNewObject reads back.
 */
#include "BusinessLayer/TimeEvent.h"

#include "BusinessLayer/SavedRecords.h"

#include <algorithm>
#include <cmath>

namespace {
// Saved moments and durations are kept within ±30000 years, so arithmetic on a hand-edited value
// can never overflow.
constexpr int64_t kLimit = 1'000'000'000'000;
int64_t seconds(const Json& r, const std::string& field, int64_t fallback) {
    return std::clamp(savedRecords::wholeNumber(r, field, fallback), -kLimit, kLimit);
}
} // namespace

std::shared_ptr<TimeEvent> TimeEvent::createNewObject(const Json& record) {
    static const Json none = Json::object();
    // A record that is not an object is treated as an empty one, so every field takes its default.
    const Json& r = record.is_object() ? record : none;
    auto e = std::make_shared<TimeEvent>();
    if (const auto it = r.find("category"); it != r.end() && it->is_string()) e->category_ = *it;
    if (const auto it = r.find("parameters"); it != r.end() && it->is_object()) e->parameters_ = *it;
    e->progressTime_ = seconds(r, "progressTime", 1);
    if (const auto it = r.find("paused"); it != r.end() && it->is_boolean()) e->paused_ = it->get<bool>();
    e->currentTime_ = seconds(r, "currentTime", times::osTime());
    // Must follow the two reads above, which supply its default: a current time of 1000 and a
    // duration of 60 give a finish of 1060.
    e->finishTime_ = seconds(r, "finishTime", e->currentTime_ + e->progressTime_);
    e->checked_ = false;
    return e;
}

void TimeEvent::setPaused(bool paused) {
    if (paused)
        paused_ = true;
    else
        paused_.reset();
}

// The elapsed share of the duration: 15 seconds left of 60 gives 0.75.
double TimeEvent::getPercent() const {
    return 1.0 - divisionByZero(static_cast<double>(getTimeLeft()), static_cast<double>(progressTime_));
}

void TimeEvent::forceFinish() {
    currentTime_ = finishTime_;
    paused_.reset();
}

std::optional<TimeEventReport> TimeEvent::performTime(int64_t now) {
    if (paused()) {
        // Both moments move together, so the time left stays the same during a pause.
        finishTime_ += 1;
        currentTime_ += 1;
        return std::nullopt;
    }
    int64_t step = now - currentTime_;
    step = std::min(step, finishTime_ - currentTime_);
    // Applied last so that it wins. With current 1000 and finish 1060, a now of 1300 gives 300,
    // cut to 60; a now of 990 gives -10, raised to 1. An event already at its finish also moves on
    // by 1.
    step = std::max<int64_t>(step, 1);
    currentTime_ += step;

    // shared_from_this needs an event owned by a shared_ptr, as createNewObject makes it.
    TimeEventReport report{.event = shared_from_this(), .isFinished = isFinished(), .actionTimeCount = 0};
    const auto action = parameters_.find("actionTime");
    if (action != parameters_.end() && action->is_object()) {
        const int64_t k = savedRecords::wholeNumber(*action, "incSecond", 0);
        // A period of 0 or less asks for nothing (and must not divide).
        if (k > 0) {
            // A one-second step is due when the elapsed time is a multiple of the period: with k =
            // 20, at 20, 40 and 60 seconds.
            if (getCurrentTimeSeconds() % k == 0) report.actionTimeCount = 1;
            // A longer step may pass several multiples, so the count comes from its length
            // instead: 60 seconds with k = 20 gives 3.
            if (step > 1)
                report.actionTimeCount =
                    static_cast<int>(mathRound(static_cast<double>(step) / static_cast<double>(k)));
        }
    }
    return report;
}

std::optional<std::string> TimeEvent::parameterId() const {
    const auto it = parameters_.find("id");
    if (it == parameters_.end()) return std::nullopt;
    if (it->is_string()) return it->get<std::string>();
    if (it->is_number_integer() || it->is_number_unsigned()) return std::to_string(it->get<int64_t>());
    return std::nullopt;
}

Json TimeEvent::savedRecord() const {
    Json r{{"category", category_},       {"parameters", parameters_}, {"progressTime", progressTime_},
           {"currentTime", currentTime_}, {"finishTime", finishTime_}, {"checked", checked_}};
    if (paused_) r["paused"] = *paused_;
    return r;
}
