// Ads.h — full-screen advertising (`ads`): rewarded videos and interstitials through the
// ad-mediation service, the reward flag for the requesting screen, the music paused meanwhile,
// and the impression reports turned into analytics events.
//
// One request is pending at a time; a new request replaces the callback of the earlier one. A
// rewarded video counts as rewarded only when the reward arrives before the ad is hidden or ends.
#pragma once

#include "GameModel/ServiceConfigs.h"
#include "Standins/adsMediation.h"
#include "Utils/times.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

struct AdResult {
    bool reward = false;
};

class Ads {
public:
    struct Links {
        std::function<void()> pauseMusic;
        std::function<void()> resumeMusic;
        std::function<bool(const std::string& serviceKey)> consent; // privacy.getProviderConsentsStatus
        std::function<std::string()> currentScreen;                 // "GameViews." + the front scene
    };
    struct InitArgs {
        bool activate = false;
    };
    struct ShowArgs {
        std::function<void(const AdResult&)> callback;
    };
    struct AdTypeState {
        std::string id;
        bool displayed = false;
        bool rewardedSuccess = false;
    };
    // A started backend: its service key, unit ids and operations.
    struct Backend {
        std::string key;
        std::map<std::string, std::string> adUnitIds;
        bool isInited = false;
        std::function<void(const std::string&)> load;
        std::function<bool(const std::string&)> isLoaded; // also starts a load when not loaded
        std::function<void(const std::string&)> show;
        std::function<void(const std::string&)> hide;
    };

    Ads() = default;
    Ads(const Ads&) = delete;
    Ads& operator=(const Ads&) = delete;
    ~Ads();

    void setPlatform(standins::AdMediationStandin* mediation, standins::TrackingAuthorisationStandin* att) {
        mediation_ = mediation, att_ = att;
    }
    void setLinks(Links links) { links_ = std::move(links); }
    const Links& links() const { return links_; }
    // The scene framework names the front scene for the impression reports.
    void setCurrentScreen(std::function<std::string()> currentScreen) {
        links_.currentScreen = std::move(currentScreen);
    }

    void initAds(const InitArgs& args);
    void showRewardedVideo(const ShowArgs& args) { showType("rewardedVideo", args); }
    void showInterstitial(const ShowArgs& args) { showType("interstitial", args); }
    bool isRewardedVideoLoaded() const;
    void showAd(const std::string& adType);
    void hideAd(const std::string& adType);
    bool isAdLoaded(const std::string& adType) const;
    void adCompleted(const std::string& adType);
    void processAdCompleted(const AdResult& result);
    void processAdLife(const standins::AdEvent& event, const Backend& backend);
    void checkATTStatus(const std::function<void()>& onComplete);

    std::map<std::string, AdTypeState> adTypes;
    std::map<std::string, Backend> _services;
    std::function<void(const AdResult&)> _adCallback;

private:
    void showType(const std::string& adType, const ShowArgs& args);
    void initAdMediation(const AdsConfig::AdMediation& config, bool consent);
    void onMediationEvent(const standins::AdEvent& event);

    standins::AdMediationStandin* mediation_ = nullptr;
    standins::TrackingAuthorisationStandin* att_ = nullptr;
    bool attLoaded_ = false;
    bool consent_ = false; // the player's consent for the mediation service, read when it starts
    Links links_;
    AdsConfig config_;
    std::vector<times::TimerHandle> simulatedTimers_;
};

// Never destroyed: its timers may outlive the static timer scheduler at exit.
inline Ads& ads = *new Ads();
