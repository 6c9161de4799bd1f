#include "Standins/serviceStandins.h"

#include "Utils/times.h"

#include <charconv>

namespace standins {

int RecordingStage::showText(const StageText& text) {
    // Handles count up and are not reused, so an old handle cannot remove a newer text, and the
    // map's key order is the order of showing.
    texts_[next_] = text;
    return next_++;
}

void RecordingStage::removeText(int handle) {
    texts_.erase(handle);
}

void RecordingStage::setActivityIndicator(bool on) {
    indicator_ = on;
}

void RecordingStage::showAlert(const NativeAlert& alert) {
    alerts_.push_back(alert);
}

std::vector<std::string> RecordingStage::textsShown() const {
    std::vector<std::string> out;
    for (const auto& [handle, text] : texts_)
        out.push_back(text.text);
    return out;
}

Json RecordingStage::toJson() const {
    Json alerts = Json::array();
    for (const auto& a : alerts_)
        alerts.push_back({{"title", a.title}, {"message", a.message}, {"buttons", a.buttons}});
    return {{"texts", textsShown()}, {"activityIndicator", indicator_}, {"alerts", alerts}};
}

namespace {
RecordingStage g_recording;
StageMessages* g_stage = &g_recording;
SteeringRegistry g_steering;
} // namespace

StageMessages& stage() {
    return *g_stage;
}
void setStage(StageMessages* s) {
    // The pointer is not owned: an installed stage must be replaced before it is destroyed.
    g_stage = s ? s : &g_recording;
}
RecordingStage& recordingStage() {
    return g_recording;
}

void SteeringRegistry::add(const std::string& name, SteeringHandler handler) {
    handlers_[name] = std::move(handler);
}

void SteeringRegistry::remove(const std::string& name) {
    handlers_.erase(name);
}

Json SteeringRegistry::steer(const std::string& name, const Args& args) const {
    auto it = handlers_.find(name);
    if (it == handlers_.end()) return fail("unknown service: " + name);
    return it->second(args);
}

std::vector<std::string> SteeringRegistry::names() const {
    std::vector<std::string> out;
    for (const auto& [name, handler] : handlers_)
        out.push_back(name);
    return out;
}

SteeringRegistry& steering() {
    return g_steering;
}

Latency::~Latency() {
    // Pending callbacks capture this, so they must be cancelled here.
    for (auto t : timers_)
        times::cancelTimer(t);
}

void Latency::deliver(std::function<void()> answer) {
    switch (mode_) {
    case Mode::now:
        answer();
        break;
    case Mode::late:
        timers_.push_back(times::newTimer({.delay = delayMs_,
                                           .tag = "standinLatency",
                                           .onComplete = [this, answer](const times::TimerEvent& e) {
                                               // Drops the fired handle first, leaving only pending
                                               // timers in the list if the answer calls deliver()
                                               // again.
                                               std::erase(timers_, e.handle);
                                               answer();
                                           }}));
        break;
    case Mode::held:
        held_.push_back(std::move(answer));
        break;
    }
}

void Latency::releaseHeld() {
    // Moved out first because an answer may call deliver() and add to held_ during the loop. Such
    // an addition waits for the next release.
    auto held = std::move(held_);
    held_.clear();
    for (auto& answer : held)
        answer();
}

bool Latency::steer(const Args& args, size_t from, Json& answer) {
    if (args.size() <= from) return false;
    const std::string& what = args[from];
    if (what == "now") {
        // The mode changes before the release, so an answer that delivers again is served at once
        // instead of being held.
        setNow();
        releaseHeld();
    } else if (what == "held") {
        setHeld();
    } else if (what == "late") {
        auto ms = args.size() > from + 1 ? number(args[from + 1]) : std::nullopt;
        // A bad delay leaves the mode unchanged and still returns true, as the word was recognised
        // and the reply is filled in.
        if (!ms || *ms < 0) {
            answer = fail("late needs a delay in ms");
            return true;
        }
        setLate(*ms);
    } else if (what == "answer") {
        // Counted before the release empties the list. The mode stays, so later answers can still
        // be held.
        const size_t n = held_.size();
        releaseHeld();
        answer = ok({{"answered", n}});
        return true;
    } else {
        return false;
    }
    answer = ok();
    return true;
}

Json ok(Json fields) {
    Json out = {{"ok", true}};
    // Merged over the default, so a field named "ok" would replace it.
    if (fields.is_object()) out.update(fields);
    return out;
}

Json fail(const std::string& error) {
    return {{"ok", false}, {"error", error}};
}

std::optional<double> number(const std::string& text) {
    double value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // from_chars stops at the first character that does not fit, so "12ms" leaves ptr short of end
    // and is refused. A fraction such as "1.5" passes.
    if (ec != std::errc() || ptr != end || text.empty()) return std::nullopt;
    return value;
}

Json numberJson(double value) {
    // Below 9e15 a whole double is exact and fits int64_t, so 3.0 becomes 3. Larger values and
    // fractions like 2.5 stay floating.
    if (std::floor(value) == value && std::fabs(value) < 9e15) return static_cast<int64_t>(value);
    return value;
}

} // namespace standins
