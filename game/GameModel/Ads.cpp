/*
 * Runs ad requests from the permission question through loading and showing to the caller's
 * callback. initAds prepares the ad types and starts the mediation service, whose events then
 * drive everything: they mark it ready, track what is on screen, record rewards and end requests.
 * showType stores one callback, and each way a request can end goes through processAdCompleted,
 * which resumes the music and hands over the result. Impression events are also passed on to three
 * analytics channels.
 */
#include "GameModel/Ads.h"

#include "Standins/serviceStandins.h"
#include "Utils/analytics.h"

#include <algorithm>
#include <cctype>

namespace {
constexpr const char* mediationKey = "adMediation";

std::string lower(std::string s) {
    // The unsigned char parameter matters, because tolower is undefined for negative char values.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}
} // namespace

Ads::~Ads() {
    // A pending simulated ad holds a pointer to this object, so its timer must not fire after
    // destruction.
    for (auto t : simulatedTimers_)
        times::cancelTimer(t);
}

void Ads::initAds(const InitArgs& args) {
    config_ = serviceConfigs.ads();
    // The types are registered before the service starts, because its events and showType look
    // them up here.
    for (const auto& type : config_.adTypes)
        adTypes[type] = AdTypeState{.id = type};
    attLoaded_ = config_.att.value_or(false) && att_;
    const bool activate = args.activate;
    // The flag is captured by value, since the permission answer may arrive after initAds has
    // returned and args is gone.
    checkATTStatus([this, activate] {
        if (activate && config_.adMediation)
            initAdMediation(*config_.adMediation, links_.consent && links_.consent(mediationKey));
    });
}

// Calls onComplete at once unless the permission is still undecided; then the call waits for the
// player's answer.
void Ads::checkATTStatus(const std::function<void()>& onComplete) {
    if (attLoaded_ && att_->status() == "notDetermined") {
        // The answer is not used: the mediation service reads the permission itself.
        att_->request([onComplete](const std::string&) {
            if (onComplete) onComplete();
        });
        return;
    }
    if (onComplete) onComplete();
}

void Ads::initAdMediation(const AdsConfig::AdMediation& config, bool consent) {
    if (!mediation_) return;
    auto* m = mediation_;
    Backend b{.key = mediationKey,
              .adUnitIds = {{"rewardedVideo", config.adUnitIds.rewardedVideo},
                            {"interstitial", config.adUnitIds.interstitial}}};
    b.load = [this, m](const std::string& type) {
        // The entry is looked up at each call because b is moved into the table below, and
        // isInited is set on that stored copy.
        auto& backend = _services[mediationKey];
        if (!backend.isInited) return;
        auto unit = backend.adUnitIds.find(type);
        // A type without a configured unit id is still requested, with an empty id.
        m->load(type, unit != backend.adUnitIds.end() ? unit->second : "", "banner");
    };
    b.isLoaded = [this, m](const std::string& type) {
        auto& backend = _services[mediationKey];
        if (!backend.isInited) return false;
        if (m->isLoaded(type)) return true;
        // Asking for an ad that is not ready also starts loading it, so a later request may
        // succeed.
        backend.load(type);
        return false;
    };
    b.show = [m](const std::string& type) { m->show(type, "bottom"); };
    b.hide = [m](const std::string& type) { m->hide(type); };
    // The backend must be in the table before start, as onMediationEvent looks it up and sets its
    // state.
    _services[mediationKey] = std::move(b);
    // Kept until the service reports that it is initialised, when it is passed on.
    consent_ = consent;
    m->start(DebugService, DebugService, [this](const standins::AdEvent& e) { onMediationEvent(e); });
}

void Ads::onMediationEvent(const standins::AdEvent& e) {
    processEventTable(e.toJson(), mediationKey);
    auto& backend = _services[mediationKey];
    if (e.name == "initialised") {
        // Set before the loads below, which return without effect while it is false.
        backend.isInited = true;
        // The consent is handed over before the first ad is requested.
        if (mediation_) mediation_->setHasUserConsent(consent_);
        for (const auto& type : config_.adTypes)
            backend.load(type);
    } else if (auto it = adTypes.find(e.adType); it != adTypes.end()) {
        auto& state = it->second;
        if (e.name == "shown" || e.name == "began" || e.name == "declined") {
            state.displayed = true;
            // A reward left from an earlier showing must not count for this one.
            state.rewardedSuccess = false;
        } else if (e.name == "hidden" || e.name == "ended") {
            state.displayed = false;
            // The next ad is requested before the caller is told that this one has ended.
            backend.load(e.adType);
            // Reads the reward flag, so the reward event has to arrive before the closing one to
            // count.
            adCompleted(e.adType);
        } else if (e.name == "reward") {
            state.rewardedSuccess = true;
        }
    }
    processAdLife(e, backend);
}

// Pauses the music and stores the callback before anything can fail, so that an unknown type or an
// ad that is not ready still resumes the music and answers the caller.
void Ads::showType(const std::string& adType, const ShowArgs& args) {
    if (links_.pauseMusic) links_.pauseMusic();
    _adCallback = args.callback;
    if (!adTypes.count(adType)) {
        processAdCompleted({.reward = false});
        return;
    }
    if (environment.this_ == EnvironmentDescriptor::simulator) {
        standins::stage().setActivityIndicator(true);
        const int text =
            standins::stage().showText({.text = adType == "rewardedVideo" ? "VIDEO AD" : "INTERSTIT"});
        simulatedTimers_.push_back(
            times::newTimer({.delay = 2000, .tag = "simulatedAd", .onComplete = [this, text](const auto& ev) {
                                 // The fired timer removes its own handle, leaving only pending
                                 // ones for the destructor to cancel.
                                 std::erase(simulatedTimers_, ev.handle);
                                 standins::stage().removeText(text);
                                 standins::stage().setActivityIndicator(false);
                                 // A simulated ad grants the reward after its 2000 ms, whatever
                                 // its type.
                                 processAdCompleted({.reward = true});
                             }}));
        return;
    }
    showAd(adType);
}

void Ads::showAd(const std::string& adType) {
    auto it = adTypes.find(adType);
    // A type already on screen is not shown twice; the request goes straight to adCompleted below.
    if (it != adTypes.end() && !it->second.displayed) {
        for (auto& [key, backend] : _services) {
            // The first backend with a loaded ad wins. Those asked before it may start loading as
            // a side effect of the question.
            if (backend.isLoaded && backend.isLoaded(adType)) {
                backend.show(adType);
                return; // the backend's events finish the request
            }
        }
    }
    adCompleted(adType);
}

void Ads::hideAd(const std::string& adType) {
    for (auto& [key, backend] : _services)
        if (backend.hide) backend.hide(adType);
}

bool Ads::isAdLoaded(const std::string& adType) const {
    for (const auto& [key, backend] : _services)
        if (backend.isLoaded && backend.isLoaded(adType)) return true;
    return false;
}

// The simulator needs no loaded ad, because showType plays a timed placeholder there.
bool Ads::isRewardedVideoLoaded() const {
    return environment.this_ == EnvironmentDescriptor::simulator || isAdLoaded("rewardedVideo");
}

// Ends a request with the reward recorded for its type, then clears it so that it is not paid
// again. An unknown type gives no reward.
void Ads::adCompleted(const std::string& adType) {
    auto it = adTypes.find(adType);
    const bool reward = it != adTypes.end() && it->second.rewardedSuccess;
    processAdCompleted({.reward = reward});
    if (it != adTypes.end()) it->second.rewardedSuccess = false;
}

void Ads::processAdCompleted(const AdResult& result) {
    // Runs even when no callback is waiting, for example after a banner closes.
    if (links_.resumeMusic) links_.resumeMusic();
    if (!_adCallback) return;
    auto callback = std::move(_adCallback);
    // Cleared before the call, so the callback can request another ad and have its new callback
    // kept. A second completion of the same request finds none and does nothing.
    _adCallback = nullptr;
    callback(result);
}

// Shows a banner as soon as it has loaded, if banners are configured, and reports impressions.
// Other events pass through without effect.
void Ads::processAdLife(const standins::AdEvent& event, const Backend& backend) {
    if (event.name == "loaded" && event.adType == "banner" && adTypes.count("banner")) showAd("banner");
    if (event.name != "impression" || backend.key != mediationKey || !event.impression.is_object()) return;
    const Json& r = event.impression;
    const std::string network = r.value("network", "");
    const std::string source = r.value("adSource", "");
    const std::string format = r.value("adFormat", "");
    const std::string country = r.value("countryCode", "");
    // A missing or non-numeric revenue is reported as 0.
    const double revenue =
        r.contains("revenue") && r["revenue"].is_number() ? r["revenue"].get<double>() : 0.0;
    const std::string screen = links_.currentScreen ? links_.currentScreen() : "";
    // The configured unit id of the report's ad format.
    std::string unitId;
    // Maps the reported format to a key of the unit table: "REWARDED" gives rewardedVideo and
    // "INTER" gives interstitial. Reward is tested first, so a format naming both counts as
    // rewarded. "BANNER" stays as it is, has no entry in the table and leaves the unit id empty.
    const std::string type = format == "REWARDED" || lower(format).find("reward") != std::string::npos
                                 ? "rewardedVideo"
                             : lower(format).find("inter") != std::string::npos ? "interstitial"
                                                                                : format;
    if (auto u = backend.adUnitIds.find(type); u != backend.adUnitIds.end()) unitId = u->second;
    const std::string& t = serviceConfigs._anal.app.ad_impression;
    // The three reports share one event name and the same revenue, but each channel takes its own
    // field names and selection.
    analytics::logAppStats({.t = t,
                            .params = {{"adPlatform", network},
                                       {"data",
                                        {{"adSource", source},
                                         {"adFormat", format},
                                         {"adUnitName", r.value("adUnitName", "")},
                                         {"currency", "USD"},
                                         {"value", revenue}}}}});
    analytics::logGameStats({.t = t,
                             .params = {{"version", "12.5.0"},
                                        {"data",
                                         {{"country", country},
                                          {"network_name", source},
                                          {"adunit_id", r.value("impressionId", "")},
                                          {"adunit_format", format},
                                          {"placement", screen},
                                          {"creative_id", unitId},
                                          {"revenue", revenue}}}}});
    // This channel gets the network name in lower case, while the first report sends it unchanged.
    analytics::logAttribution({.t = t,
                               .params = {{"monetizationNetwork", source},
                                          {"mediationNetwork", lower(network)},
                                          {"currency", "USD"},
                                          {"revenue", revenue},
                                          {"country", country},
                                          {"ad_unit", unitId},
                                          {"ad_type", format},
                                          {"placement", screen}}});
}
