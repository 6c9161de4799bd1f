/*
 * Holds the game's fixed tables and turns them, with the target store and run environment, into
 * settings records for the other services. The constructor fills the purchase catalogue and the
 * analytics names once; the record functions build a new value at each call, so they pick up
 * deployment settings loaded in the meantime. Texts that a deployment may change go through one
 * lookup, which prefers the loaded settings file and falls back to built-in placeholders. Links
 * and the review prompt reach the platform through installed callbacks, so those callbacks must be
 * set before initConfigs runs.
 */
#include "GameModel/ServiceConfigs.h"

#include "Utils/files.h"
#include "config.h"
#include "engine/files.h"

namespace {

bool isApple() {
    return targetAppStore.this_ == TargetAppStoreDescriptor::apple;
}
bool isGoogle() {
    return targetAppStore.this_ == TargetAppStoreDescriptor::google;
}
bool isSimulator() {
    return environment.this_ == EnvironmentDescriptor::simulator;
}

// Placeholders of the documented forms; a deployment replaces them from its settings file.
const Json& placeholders() {
    // Built on the first call and kept afterwards. The dots are part of flat key names, not a path
    // into nested objects, so a settings file has to use the same flat keys to override an entry.
    static const Json p = {
        {"google.gameStats.gameKey", "0123456789abcdef0123456789abcdef"},
        {"google.gameStats.gameSecret", "0123456789abcdef0123456789abcdef01234567"},
        {"apple.gameStats.gameKey", "fedcba9876543210fedcba9876543210"},
        {"apple.gameStats.gameSecret", "fedcba9876543210fedcba9876543210fedcba98"},
        {"attribution.devKey", "Kestrel1eDevKey0000000"},
        {"apple.appId", "1000000000"},
        {"google.adUnitIds.rewardedVideo", "0123456789abcdef"},
        {"google.adUnitIds.interstitial", "fedcba9876543210"},
        {"apple.adUnitIds.rewardedVideo", "00112233445566ff"},
        {"apple.adUnitIds.interstitial", "ffeeddccbbaa9988"},
        {"privacy.rulesetId", "Ks-Ruleset-001"},
        {"privacy.templates.appStats", "tmpl-apps"},
        {"privacy.templates.adMediation", "tmpl-ads_0001"},
        {"privacy.templates.attribution", "tmpl-attr"},
        {"privacy.templates.gameStats", "tmpl-game_0001"},
        {"urls.home", "https://kestrelle.example.org"},
        {"urls.mail", "mailto:support@kestrelle.example.org"},
        {"urls.googleStore", "https://play.example.com/store/apps/details"},
        {"urls.appleStore", "https://apps.example.com"},
    };
    return p;
}

// rfind with start position 0 can match only at the very beginning, so this is a prefix test. It
// is case-sensitive: "HTTPS:" is refused.
bool hasAllowedScheme(const std::string& url) {
    return url.rfind("https:", 0) == 0 || url.rfind("mailto:", 0) == 0;
}

} // namespace

// Entries leave consumable at its default, true, and the two price report fields empty until the
// store delivers its products. The two hints_100 entries grant the same 100 loupes and differ in
// product identifier and price.
ServiceConfigs::ServiceConfigs() {
    _iaps = {
        {.key = "hints_100_sale",
         .productIdentifier = "iap.hints_100_sale",
         .localizedPrice = "$14.99",
         .products_economy = {{"loupe", 100}}},
        {.key = "hints_100",
         .productIdentifier = "iap.hints_100",
         .localizedPrice = "$19.99",
         .products_economy = {{"loupe", 100}}},
        {.key = "hints_10",
         .productIdentifier = "iap.hints_10",
         .localizedPrice = "$1.99",
         .products_economy = {{"loupe", 10}}},
        {.key = "keys_10",
         .productIdentifier = "iap.keys_10",
         .localizedPrice = "$8.99",
         .products_economy = {{"key", 10}}},
        {.key = "coins_600",
         .productIdentifier = "iap.coins_600",
         .localizedPrice = "$4.99",
         .products_economy = {{"coin", 600}}},
    };
    _anal.tutor = {
        {"started", "Tutor:Started"},
        {"question_default_1_started", "Tutor:Q1:Started"},
        {"question_default_1_tapanswer_1", "Tutor:Q1:A1"},
        {"question_default_1_tapanswer_2", "Tutor:Q1:A2"},
        {"question_default_1_tapanswer_3", "Tutor:Q1:A3"},
        {"completed", "Tutor:Completed"},
    };
    _anal.game = {
        {"default", "GameDefault:Level"},
        {"days", "GameDays:Level"},
        {"bonus", "GameBonus:Level"},
        {"online", "GameOnline:Level"},
    };
}

// A deployment value counts only when it is a string; a number or a nested object under the key is
// passed over and the placeholder is used. Before a file is loaded deployment_ is null, so the
// lookup goes straight to the placeholders.
std::string ServiceConfigs::setting(const std::string& key) const {
    if (deployment_.is_object()) {
        auto it = deployment_.find(key);
        if (it != deployment_.end() && it->is_string()) return it->get<std::string>();
    }
    // A key in neither place gives an empty string instead of an exception.
    return placeholders().value(key, std::string());
}

bool ServiceConfigs::loadDeploymentSettings(const std::string& path) {
    if (!engine::files::exists(path)) return true; // nothing to override: placeholders stay
    auto value = filesData::decodeJson(engine::files::readFile(path));
    // An undecodable file and valid JSON that is not an object, such as a list, are treated alike.
    // Settings from an earlier successful load are left untouched.
    if (!value || !value->is_object()) {
        utils::printLine("settings: cannot read " + path + ", placeholders stay");
        return false;
    }
    // Replaces the whole object rather than merging: keys that only an earlier file had return to
    // their placeholders.
    deployment_ = std::move(*value);
    return true;
}

const IapEntry* ServiceConfigs::iap(const std::string& key) const {
    // The returned pointer refers to an element of _iaps, so it stays valid only while the vector
    // is not resized or reassigned.
    for (const auto& e : _iaps)
        if (e.key == key) return &e;
    return nullptr;
}

const IapEntry* ServiceConfigs::iapByProductIdentifier(const std::string& productIdentifier) const {
    for (const auto& e : _iaps)
        if (e.productIdentifier == productIdentifier) return &e;
    return nullptr;
}

AnalyticsConfig ServiceConfigs::analytics() const {
    AnalyticsConfig c;
    // Without a known store all three services stay absent, which is how a caller tells that none
    // is configured.
    if (!isApple() && !isGoogle()) return c;
    const std::string store = isApple() ? "apple" : "google";
    const std::string& version = config::application().metadata.appVersion;
    c.gameStats = GameStatsConfig{.gameKey = setting(store + ".gameStats.gameKey"),
                                  .gameSecret = setting(store + ".gameStats.gameSecret"),
                                  .build = version.empty() ? "1.0" : version};
    c.attribution = AttributionConfig{.appId = isApple() ? setting("apple.appId")
                                                         : config::application().metadata.appPackageId,
                                      .devKey = setting("attribution.devKey")};
    // The record has no fields; its presence alone marks the service as configured.
    c.appStats = AppStatsConfig{};
    return c;
}

// Compares the code exactly and ignores the matches list: "id" is found, while "in" gives null
// even though it is a match for Indonesian.
const LocalesConfig::LanguageEntry* LocalesConfig::Language::find(const std::string& code) const {
    for (const auto& l : languages)
        if (l.code == code) return &l;
    return nullptr;
}

LocalesConfig ServiceConfigs::locales() const {
    LocalesConfig c;
    // A match names the language as a whole tag or its first subtags ("pt" takes "pt-BR" and
    // "pt_PT"). Traditional Chinese (zh-Hant, zh-TW, zh-HK, zh-MO) is not taken for Simplified:
    // such a device goes on to its next language, else English, and can pick 简体中文 in settings.
    // Android reports Indonesian as "in".
    c.language.languages = {
        {"en", "English", {"en", "English"}},
        {"es", "Español", {"es", "Español"}},
        {"pt", "Português", {"pt", "Português"}},
        {"fr", "Français", {"fr", "Français"}},
        {"de", "Deutsch", {"de", "Deutsch"}},
        {"it", "Italiano", {"it", "Italiano"}},
        {"nl", "Nederlands", {"nl", "Nederlands"}},
        {"pl", "Polski", {"pl", "Polski"}},
        {"tr", "Türkçe", {"tr", "Türkçe"}},
        {"ru", "Русский", {"ru", "Русский"}},
        {"id", "Bahasa Indonesia", {"id", "in", "Bahasa Indonesia", "Indonesia"}},
        {"ja", "日本語", {"ja", "日本語"}},
        {"ko", "한국어", {"ko", "한국어"}},
        {"zh-Hans",
         "简体中文",
         {"zh-Hans", "zh_Hans", "zh-CN", "zh_CN", "zh-SG", "zh_SG", "zh-MY", "zh_MY", "简体中文"}},
    };
    c.country.countries = {"US", "RU", "UA", "AU", "CA", "GB", "FR", "ES", "IT", "DE", "NO", "FI", "PL",
                           "CZ", "SK", "LV", "BY", "RO", "RS", "AE", "AL", "AM", "AR", "AT", "AZ", "BA",
                           "BE", "BG", "BR", "CH", "CN", "CY", "DK", "EE", "EG", "GE", "GR", "HR", "HU",
                           "ID", "IE", "IL", "IN", "IS", "JO", "JP", "KG", "KR", "KZ", "LT", "LU", "MD",
                           "MK", "MT", "MX", "MY", "NL", "NZ", "PT", "SG", "SI", "TH", "TR", "UZ", "VN"};
    return c;
}

AudioConfig ServiceConfigs::audio() const {
    AudioConfig c;
    // An entry without a second value leaves loops unset, which Sounds::playSound treats as 0
    // unless the call gives its own count.
    c.sounds = {
        {"clickTap", {"click.wav"}},          {"closeTap", {"close.wav"}},
        {"coinresult", {"coinresult.wav"}},   {"countdown_1", {"countdown_1.wav"}},
        {"countdown_f", {"countdown_f.wav"}}, {"dailyalert", {"dailyalert.wav"}},
        {"taperror", {"taperror.wav"}},       {"levelcomplete", {"levelcomplete.wav"}},
        {"levellose", {"levellose.wav"}},     {"logo", {"logo.wav"}},
        {"nextstart", {"nextstart.wav"}},     {"setcomplete", {"setcomplete.wav"}},
        {"tapright", {"tapright.wav"}},       {"hintshow", {"hintshow.wav", -1}},
    };
    // Sounds::initSounds looks up exactly "music_1" and "music_2", so a track under another key
    // would not be played.
    c.music = {{"music_1", "music_1.mp3"}, {"music_2", "music_2.mp3"}};
    return c;
}

AdsConfig ServiceConfigs::ads() const {
    AdsConfig c;
    c.adTypes = {"rewardedVideo", "interstitial"};
    if (isGoogle()) {
        c.adMediation = AdsConfig::AdMediation{{.rewardedVideo = setting("google.adUnitIds.rewardedVideo"),
                                                .interstitial = setting("google.adUnitIds.interstitial")}};
    } else if (isApple()) {
        c.adMediation = AdsConfig::AdMediation{{.rewardedVideo = setting("apple.adUnitIds.rewardedVideo"),
                                                .interstitial = setting("apple.adUnitIds.interstitial")}};
        // Set for Apple only; elsewhere it stays empty rather than false.
        c.att = true;
    }
    return c;
}

Json ServiceConfigs::preferences() const {
    return Json{{"soundon", true}, {"advertisinggame", false}};
}

UrlsConfig ServiceConfigs::urls() const {
    const std::string home = setting("urls.home");
    // The paths are appended directly, so the home setting must not end in a slash. The home link
    // also serves as applink until a store below replaces it.
    UrlsConfig c{.privacy = home + "/menu/privacy",
                 .subscriptions = home + "/menu/subscriptions",
                 .mail = setting("urls.mail"),
                 .applink = home};
    if (isGoogle())
        c.applink = setting("urls.googleStore") + "?id=" + config::application().metadata.appPackageId;
    else if (isApple())
        c.applink = setting("urls.appleStore") + "/app/id" + setting("apple.appId");
    return c;
}

GameCenterConfig ServiceConfigs::gamecenter() const {
    return {.activate = true};
}

GameServerConfig ServiceConfigs::gameserver() const {
    // True only off the simulator and for a store other than Google, so an Apple build on a device
    // gets the cloud.
    return {.cloud = !isSimulator() && !isGoogle()};
}

PrivacyConfig ServiceConfigs::privacy() const {
    PrivacyConfig c;
    if (!isSimulator()) c.rulesetId = setting("privacy.rulesetId");
    // The map runs from template id to service, so the ids must differ: if two services shared
    // one, the later in this list would replace the earlier.
    for (const char* service : {"appStats", "adMediation", "attribution", "gameStats"})
        c.templateIds[setting(std::string("privacy.templates.") + service)] = service;
    return c;
}

bool ServiceConfigs::openUrl(const std::string& url) const {
    if (!hasAllowedScheme(url)) return false;
    // A missing canOpenUrl callback counts as a refusal, so no link opens before the platform
    // links are set.
    if (!links_.canOpenUrl || !links_.canOpenUrl(url)) return false;
    if (links_.openUrl) links_.openUrl(url);
    return true;
}

void ServiceConfigs::initConfigs() {
    _review.init();
}

void ReviewState::init() {
    const auto& links = serviceConfigs.platformLinks();
    // Without the callback ready stays false, and performReview goes to the store link.
    if (!links.initReview) return;
    // Each reported status overwrites ready, so a later status other than "ready" switches the
    // prompt off again.
    links.initReview([this](const std::string& status) { ready = status == "ready"; });
}

void ReviewState::performReview() {
    const auto& links = serviceConfigs.platformLinks();
    if (ready && links.showReview)
        links.showReview();
    else
        serviceConfigs.openUrl(serviceConfigs.urls().applink);
}
