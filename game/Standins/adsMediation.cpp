/*
 * Simulates an ad service and the tracking permission prompt, answering through a listener and
 * through JSON replies to steering commands. An ad type goes from load, which marks it ready, to
 * show, which uses that readiness up and starts a timer, to finish, which the timer calls to send
 * the closing events; hide cuts this path short. Nothing loads before start, and show needs a
 * successful load. The tracking half holds one status, prompts only while it is undetermined, and
 * passes changes on to the preference store if it has one.
 */
#include "Standins/adsMediation.h"

#include "Utils/times.h"

namespace standins {

Json AdEvent::toJson() const {
    Json out = {{"name", name}, {"adType", adType}};
    if (!impression.is_null()) out["impression"] = impression;
    return out;
}

// The timer callbacks hold a bare this, so a timer left running would call finish on a destroyed
// object.
AdMediationStandin::~AdMediationStandin() {
    for (const auto& [type, timer] : playing_)
        times::cancelTimer(timer);
}

// The listener runs inside the call, so callers update their own state before they emit. Without a
// listener the event is dropped.
void AdMediationStandin::emit(AdEvent event) {
    if (listener_) listener_(event);
}

void AdMediationStandin::start(bool verboseLogging, bool testMode, Listener listener) {
    verbose_ = verboseLogging;
    testMode_ = testMode;
    listener_ = std::move(listener);
    // Set before the notification, so a listener may already call load while handling
    // "initialised".
    started_ = true;
    emit({.name = "initialised"});
}

void AdMediationStandin::load(const std::string& adType, const std::string& adUnitId, const std::string&) {
    if (!started_) return;
    ++loads_;
    // Kept even when there is no fill; finish puts the latest unit id into the impression report.
    units_[adType] = adUnitId;
    if (!options_.fill) {
        // A failed load also discards an ad of this type that was ready before.
        loaded_[adType] = false;
        emit({.name = "loadFailed", .adType = adType});
        return;
    }
    // Loading a ready ad again counts as a load but sends no second event: two filled loads in a
    // row give loads_ 2 and one "loaded".
    const bool was = loaded_[adType];
    loaded_[adType] = true;
    if (!was) emit({.name = "loaded", .adType = adType});
}

bool AdMediationStandin::isLoaded(const std::string& adType) const {
    // Looked up with find, because operator[] would add every type asked about to the map that the
    // state answer lists.
    auto it = loaded_.find(adType);
    return it != loaded_.end() && it->second;
}

void AdMediationStandin::show(const std::string& adType, const std::string&) {
    // A type that is not ready or is still playing is ignored without an event; different types
    // may play at once.
    if (!isLoaded(adType) || playing_.count(adType)) return;
    ++shows_;
    // Cleared before the events go out, so that a load made by the listener during "shown" is not
    // overwritten.
    loaded_[adType] = false;
    emit({.name = "shown", .adType = adType});
    emit({.name = "began", .adType = adType});
    // Read once and captured by the timer, so steering during playback affects the next ad only.
    // With playMs at 2000, an early close comes after 1000 ms.
    const bool early = options_.closeEarly;
    const double ms = early ? options_.playMs / 2 : options_.playMs;
    playing_[adType] =
        times::newTimer({.delay = ms, .tag = "adPlayback", .onComplete = [this, adType, early](const auto&) {
                             finish(adType, early);
                         }});
}

void AdMediationStandin::finish(const std::string& adType, bool early) {
    // Removed before any event, so a listener may show the same type again from "hidden" without
    // being turned away as still playing.
    playing_.erase(adType);
    ++impressions_;
    // Every type other than "rewardedVideo" is reported as "INTER".
    const std::string format = adType == "rewardedVideo" ? "REWARDED" : "INTER";
    emit({.name = "impression",
          .adType = adType,
          .impression = {{"network", "KestrelleMediation"},
                         {"adSource", "StandinNetwork"},
                         {"adFormat", format},
                         {"adUnitName", adType},
                         {"adUnitId", units_[adType]},
                         {"impressionId", "impression-" + std::to_string(impressions_)},
                         {"countryCode", "US"},
                         {"revenue", 0.0125}}});
    if (early) {
        emit({.name = "hidden", .adType = adType});
        return;
    }
    // The reward comes before "ended" and "hidden", so a listener that settles up on "hidden"
    // already knows of it.
    if (adType == "rewardedVideo" && options_.reward) emit({.name = "reward", .adType = adType});
    emit({.name = "ended", .adType = adType});
    emit({.name = "hidden", .adType = adType});
}

// Stops a playing ad with "hidden" alone: cancelling the timer means no impression, reward or
// "ended" follows.
void AdMediationStandin::hide(const std::string& adType) {
    auto it = playing_.find(adType);
    if (it == playing_.end()) return;
    times::cancelTimer(it->second);
    playing_.erase(it);
    emit({.name = "hidden", .adType = adType});
}

Json AdMediationStandin::steer(const Args& args) {
    if (args.empty() || args[0] == "state") {
        Json loaded = Json::object();
        for (const auto& [type, is] : loaded_)
            loaded[type] = is;
        return ok({{"started", started_},
                   {"fill", options_.fill},
                   {"reward", options_.reward},
                   {"closeEarly", options_.closeEarly},
                   {"playMs", options_.playMs},
                   {"loaded", loaded},
                   {"playing", playing_.size()},
                   {"consent", consent_ ? Json(*consent_) : Json()}});
    }
    // The inner choice yields a reference to one of the two options, so a single assignment serves
    // both commands.
    if (args.size() == 2 && (args[0] == "fill" || args[0] == "reward") &&
        (args[1] == "on" || args[1] == "off")) {
        (args[0] == "fill" ? options_.fill : options_.reward) = args[1] == "on";
        return ok();
    }
    if (args.size() == 2 && args[0] == "close" && (args[1] == "early" || args[1] == "normal")) {
        options_.closeEarly = args[1] == "early";
        return ok();
    }
    if (args.size() == 2 && args[0] == "play") {
        auto ms = number(args[1]);
        // Zero is allowed. The new length applies from the next show, as a running timer keeps its
        // own.
        if (!ms || *ms < 0) return fail("play needs a duration in ms");
        options_.playMs = *ms;
        return ok();
    }
    return fail("ads: fill on|off, reward on|off, close early|normal, play MS, state");
}

namespace {
constexpr const char* trackingCategory = "tracking";
constexpr const char* trackingKey = "status";
// A status may be undetermined but a prepared answer may not, or request would prompt again on
// each call.
bool isTrackingStatus(const std::string& s, bool undetermined) {
    return s == "authorized" || s == "denied" || (undetermined && s == "notDetermined");
}
} // namespace

TrackingAuthorisationStandin::TrackingAuthorisationStandin(AppPreferenceStore* kept) : kept_(kept) {
    // Without a store the status lives in memory only. The pointer is kept for later writes, so
    // the store must outlive this object.
    if (!kept_) return;
    const auto stored = kept_->get(trackingCategory, trackingKey);
    // Any other stored value is ignored and the status stays "notDetermined".
    if (stored && stored->is_string() && isTrackingStatus(stored->get<std::string>(), true))
        status_ = stored->get<std::string>();
}

void TrackingAuthorisationStandin::setStatus(std::string status) {
    status_ = std::move(status);
    if (kept_) kept_->set(trackingCategory, trackingKey, status_);
}

void TrackingAuthorisationStandin::request(const std::function<void(const std::string&)>& answer) {
    // Only an undetermined status counts a prompt and takes the prepared answer; later requests
    // repeat the settled status.
    if (status_ == "notDetermined") {
        ++prompts_;
        setStatus(answer_);
    }
    if (answer) answer(status_);
}

Json TrackingAuthorisationStandin::steer(const Args& args) {
    if (args.empty() || args[0] == "state")
        return ok({{"status", status_}, {"answer", answer_}, {"prompts", prompts_}});
    // Counts no prompt. Setting "notDetermined" lets the next request prompt again.
    if (args.size() == 2 && args[0] == "status" && isTrackingStatus(args[1], true))
        return setStatus(args[1]), ok();
    if (args.size() == 2 && args[0] == "answer" && isTrackingStatus(args[1], false))
        return answer_ = args[1], ok();
    return fail("att: status notDetermined|authorized|denied, answer authorized|denied, state");
}

} // namespace standins
