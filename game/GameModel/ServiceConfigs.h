// ServiceConfigs.h — the one global configuration record of the game.
//
// Fixed tables (saved file names, purchase catalogue, analytics vocabulary, time-event categories,
// currency ids) and per-store functions that build a fresh settings record at every call from the
// target store and the run environment. Keys, secrets, identifiers and links of outside services
// are deployment settings: placeholders of the right form unless an uncommitted settings file
// (see loadDeploymentSettings) gives the real ones.
#pragma once

#include "Utils/Utils.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

struct IapEntry {
    std::string key;               // catalogue key, e.g. "hints_10"
    std::string productIdentifier; // the store's product id
    std::string localizedPrice;    // shown until the store delivers its own prices
    bool consumable = true;
    std::map<std::string, int> products_economy; // what one purchase grants: currency id -> amount
    // Set when the store delivers its products (for the attribution service's purchase report).
    std::optional<std::string> priceCurrencyCode; // the store's currency code, else its price locale
    std::optional<std::string> priceAmount;       // the numeric price as text
};

struct GameStatsConfig {
    std::string gameKey;    // 32 hexadecimal digits
    std::string gameSecret; // 40 hexadecimal digits
    std::string build;      // the app's version text, or "1.0"
};
struct AttributionConfig {
    std::string appId;  // Google: package identifier; Apple: 10-digit store identifier
    std::string devKey; // 22 letters and digits
};
struct AppStatsConfig {};
struct AnalyticsConfig {
    std::optional<GameStatsConfig> gameStats;
    std::optional<AttributionConfig> attribution;
    std::optional<AppStatsConfig> appStats;
};

struct LocalesConfig {
    struct LanguageEntry {
        std::string code;                 // names the texts "interface_" + code + ".json": "de", "zh-Hans"
        std::string name;                 // the language's own name, as the settings list it
        std::vector<std::string> matches; // what the device's language settings call it ("de", "Deutsch")
    };
    struct Language {
        std::string default_ = "en";
        std::vector<LanguageEntry> languages; // in the order the settings list them
        const LanguageEntry* find(const std::string& code) const;
    } language;
    struct Country {
        std::vector<std::string> countries; // the configured country codes, in order
    } country;
};

struct SoundEntry {
    std::string file;
    std::optional<int> loops; // -1 repeats until stopped
};
struct AudioConfig {
    std::map<std::string, SoundEntry> sounds; // sound key -> file in the audio folder
    std::map<std::string, std::string> music; // "music_1" -> "music_1.mp3"
};

struct AdUnitIds {
    std::string rewardedVideo; // 16 hexadecimal digits
    std::string interstitial;
};
struct AdsConfig {
    std::vector<std::string> adTypes; // "rewardedVideo", "interstitial"
    struct AdMediation {
        AdUnitIds adUnitIds;
    };
    std::optional<AdMediation> adMediation;
    std::optional<bool> att; // Apple: ask for tracking permission before ads start
};

struct UrlsConfig {
    std::string privacy;
    std::string subscriptions;
    std::string mail;
    std::string applink;
};

struct GameCenterConfig {
    bool activate = true;
    std::optional<std::string> leaderBoardId;
};
struct GameServerConfig {
    bool cloud = false;
};
struct PrivacyConfig {
    std::optional<std::string> rulesetId;           // absent in the simulator
    std::map<std::string, std::string> templateIds; // template id -> service key
};

// The platform's link opening and store review prompt; the engine installs its own.
struct PlatformLinks {
    std::function<bool(const std::string& url)> canOpenUrl;
    std::function<void(const std::string& url)> openUrl;
    std::function<void(std::function<void(const std::string& status)>)> initReview;
    std::function<void()> showReview;
};

struct ReviewState {
    bool ready = false;
    void init();          // starts the review-prompt service; ready follows its "ready" status
    void performReview(); // the prompt when ready, else the store link
};

class ServiceConfigs {
public:
    struct Files {
        std::string preferences = "preferencesdata.json";
        std::string game = "gameobjects.json";
        std::string economy = "economyobjects.json";
        std::string iap = "iapdata.json";
        std::string anal = "analdata.json";
    } _files;

    std::vector<IapEntry> _iaps; // in catalogue order

    struct Anal {
        struct Types {
            std::string purchase = "purchase";
            std::string design = "design";
            std::string progression = "progression";
            std::string screenName = "screenName";
            std::string levelComplete = "levelComplete";
        } types;
        std::map<std::string, std::string> tutor; // tutorial step -> design event id
        struct App {
            std::string started = "App:Started";
            std::string ad_impression = "ad_impression";
        } app;
        std::map<std::string, std::string> game; // game type -> design event prefix
    } _anal;

    struct TimeEventCategories {
        std::string present_dailyquestion = "present_dailyquestion";
        std::string study = "study";
    } _timeEventCategories;

    struct Economy {
        std::string coin = "coin";
        std::string loupe = "loupe";
        std::string key = "key";
    } _economy;

    ReviewState _review;

    ServiceConfigs();

    const IapEntry* iap(const std::string& key) const;
    const IapEntry* iapByProductIdentifier(const std::string& productIdentifier) const;

    AnalyticsConfig analytics() const;
    LocalesConfig locales() const;
    AudioConfig audio() const;
    AdsConfig ads() const;
    Json preferences() const; // the preference defaults
    UrlsConfig urls() const;
    GameCenterConfig gamecenter() const;
    GameServerConfig gameserver() const;
    PrivacyConfig privacy() const;
    ReviewState& review() { return _review; }
    // Opens the link when the platform can; only https: and mailto: links are ever opened.
    bool openUrl(const std::string& url) const;
    void initConfigs();

    // Deployment values (keys, secrets, ids, links) from a JSON settings file that is not
    // committed; missing keys keep their placeholders. False, with one printed line, when the
    // file exists but cannot be read.
    bool loadDeploymentSettings(const std::string& path);
    const Json& deployment() const { return deployment_; }

    void setPlatformLinks(PlatformLinks links) { links_ = std::move(links); }
    const PlatformLinks& platformLinks() const { return links_; }

private:
    std::string setting(const std::string& key) const;
    Json deployment_;
    PlatformLinks links_;
};

inline ServiceConfigs serviceConfigs;
