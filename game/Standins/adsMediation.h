// adsMediation.h — the ad-mediation service and the tracking-authorisation request, as our own
// stand-ins.
//
// The mediation stand-in starts with an "initialised" notification, loads ads per type (or finds
// no fill), and "plays" a shown ad for 2 s on the game's timers: shown, playback began, then at
// the end an impression report, the reward (rewarded videos), playback ended and hidden. A player
// who closes early gets hidden without the reward.
// Steering ("ads"): fill on|off, reward on|off, close early|normal, play MS, state.
// Tracking authorisation ("att"): status notDetermined|authorized|denied, answer authorized|denied;
// the answer is kept across starts in the app's preference store.
#pragma once

#include "Standins/cloudStandin.h"
#include "Standins/serviceStandins.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace standins {

// Notification names: "initialised", "loaded", "loadFailed", "shown", "began", "declined",
// "hidden", "ended", "reward", "impression".
struct AdEvent {
    std::string name;
    std::string adType; // empty for "initialised"
    Json impression; // for "impression": network, adSource, adFormat, adUnitName, impressionId, countryCode,
                     // revenue
    Json toJson() const;
};

struct AdMediationOptions {
    bool fill = true;   // ads load
    bool reward = true; // rewarded videos grant their reward at the end
    bool closeEarly = false;
    double playMs = 2000; // how long an ad plays
};

class AdMediationStandin {
public:
    using Listener = std::function<void(const AdEvent&)>;
    explicit AdMediationStandin(AdMediationOptions options = {}) : options_(options) {}
    ~AdMediationStandin();

    void start(bool verboseLogging, bool testMode, Listener listener);
    void setHasUserConsent(bool consent) { consent_ = consent; }
    void load(const std::string& adType, const std::string& adUnitId, const std::string& bannerSize);
    bool isLoaded(const std::string& adType) const;
    void show(const std::string& adType, const std::string& position);
    void hide(const std::string& adType);

    Json steer(const Args& args);
    AdMediationOptions& options() { return options_; }
    bool started() const { return started_; }
    bool verbose() const { return verbose_; }
    bool testMode() const { return testMode_; }
    std::optional<bool> consent() const { return consent_; }
    int loads() const { return loads_; }
    int shows() const { return shows_; }

private:
    void emit(AdEvent event);
    void finish(const std::string& adType, bool early);

    AdMediationOptions options_;
    Listener listener_;
    std::map<std::string, bool> loaded_;
    std::map<std::string, std::string> units_;
    std::map<std::string, uint64_t> playing_; // type -> the timer ending it
    std::optional<bool> consent_;
    bool started_ = false;
    bool verbose_ = false;
    bool testMode_ = false;
    int loads_ = 0;
    int shows_ = 0;
    int impressions_ = 0;
};

// The system keeps the player's answer for the app: with a preference store it survives a
// restart (category "tracking", key "status"), as it does on a phone until the app is removed.
class TrackingAuthorisationStandin {
public:
    explicit TrackingAuthorisationStandin(AppPreferenceStore* kept = nullptr);
    std::string status() const { return status_; } // "notDetermined", "authorized", "denied"
    void request(const std::function<void(const std::string& status)>& answer);
    Json steer(const Args& args);
    int prompts() const { return prompts_; }
    void setStatus(std::string status);
    void setAnswer(std::string answer) { answer_ = std::move(answer); }

private:
    AppPreferenceStore* kept_ = nullptr;
    std::string status_ = "notDetermined";
    std::string answer_ = "authorized";
    int prompts_ = 0;
};

} // namespace standins
