/*
 * Turns the game's general analytics events into calls on the provider objects and keeps the
 * analytics record. initAnalytics installs one delivery function, after which each init method
 * that goes ahead puts a closure into _services; an event is routed by its service key to that
 * closure, which picks the provider call by event type. The closures hold references into the
 * object given to setProviders, so it must outlive them. The record is loaded last, because
 * loading adds an empty section for every started service.
 */
#include "GameModel/Analytics.h"

#include "Utils/files.h"

namespace {
// A missing key and a value of another type both give nothing, so the string "5" is not converted
// to 5.
std::optional<double> numberField(const Json& params, const char* key) {
    auto it = params.find(key);
    if (it == params.end() || !it->is_number()) return std::nullopt;
    return it->get<double>();
}
// A value that is not a string is written as its JSON text, so the number 3 becomes "3"; a missing
// key gives an empty string.
std::string textField(const Json& params, const char* key) {
    auto it = params.find(key);
    if (it == params.end()) return "";
    return it->is_string() ? it->get<std::string>() : it->dump();
}
} // namespace

// The delivery function captures this object, so it must not stay installed afterwards. An
// instance that never ran initAnalytics leaves the current delivery alone.
AnalyticsService::~AnalyticsService() {
    if (installed_) analytics::setDelivery(nullptr);
}

// setProviders and setLinks must come first: without providers no service starts, and without a
// consent link every consent counts as refused. Consent is read once, during this call.
void AnalyticsService::initAnalytics(const InitArgs& args) {
    analytics::setDelivery(
        [this](const std::string& key, const analytics::Event& e) { return logAnalytics(key, e); });
    installed_ = true;
    const AnalyticsConfig config = serviceConfigs.analytics();
    if (config.gameStats) initGameStats(*config.gameStats, consentOf("gameStats"));
    if (config.attribution) initAttribution(*config.attribution, consentOf("attribution"));
    if (config.appStats) initAppStats(*config.appStats, consentOf("appStats"));
    loadAnalytics(args.serverObjects);
}

// False means either that no service is started under the key or that its closure does not handle
// this event type.
bool AnalyticsService::logAnalytics(const std::string& serviceKey, const analytics::Event& event) const {
    auto it = _services.find(serviceKey);
    return it != _services.end() && it->second(event);
}

bool AnalyticsService::initGameStats(const GameStatsConfig& config, bool hasUserConsent) {
    if (!hasUserConsent || !providers_) return false;
    auto& provider = providers_->gameStats;
    _services["gameStats"] = [&provider](const analytics::Event& e) {
        const Json& p = e.params;
        if (e.t == "design") {
            provider.addDesignEvent(textField(p, "eventId"), numberField(p, "value"));
            return true;
        }
        if (e.t == "progression") {
            provider.addProgressionEvent(textField(p, "progressionStatus"), textField(p, "progression01"),
                                         textField(p, "progression02"), numberField(p, "score"));
            return true;
        }
        if (e.t == "ad_impression") {
            provider.addImpressionEvent(textField(p, "version"), p.value("data", Json::object()));
            return true;
        }
        // Any type other than the three above is reported as not sent.
        return false;
    };
    provider.configureBuild(config.build.empty() ? "1" : config.build);
    provider.setEnabledInfoLog(DebugService);
    provider.initialize(config.gameKey, config.gameSecret);
    return true;
}

// Refused consent does not stop this service from starting; the answer is passed to the provider
// instead, once the provider reports that it is ready.
bool AnalyticsService::initAttribution(const AttributionConfig& config, bool hasUserConsent) {
    if (!providers_) return false;
    auto& provider = providers_->attribution;
    _services["attribution"] = [&provider](const analytics::Event& e) {
        const Json params = e.params.is_object() ? e.params : Json::object();
        if (e.t == "purchase")
            provider.logPurchase(params);
        else if (e.t == "ad_impression")
            provider.logAdRevenue(params);
        else
            provider.logEvent(e.t, params);
        return true;
    };
    provider.start(config.appId, config.devKey, DebugService, [&provider, hasUserConsent](const Json& n) {
        processEventTable(n, "attribution");
        if (n.value("status", "") == "initialised") provider.setHasUserConsent(hasUserConsent);
    });
    return true;
}

bool AnalyticsService::initAppStats(const AppStatsConfig&, bool hasUserConsent) {
    if (!hasUserConsent || !providers_) return false;
    auto& provider = providers_->appStats;
    _services["appStats"] = [&provider](const analytics::Event& e) {
        if (e.t == "screenName")
            provider.logScreenView(textField(e.params, "name"));
        else
            provider.logEvent(e.t, e.params.is_object() ? e.params : Json::object());
        return true;
    };
    provider.start();
    return true;
}

// Sources are tried in order: the server's record, the local file, then an empty object. A server
// entry that is not an object counts as missing.
void AnalyticsService::loadAnalytics(const Json& serverObjects) {
    const std::string& file = serviceConfigs._files.anal;
    std::optional<Json> record;
    if (serverObjects.is_object() && serverObjects.contains(file) && serverObjects[file].is_object())
        record = serverObjects[file];
    if (!record) {
        auto local = filesData::loadData({.fileName = file});
        if (local && local->is_object()) record = std::move(local);
    }
    _analyticsTable = record.value_or(Json::object());
    // Indexing with an absent key creates a null entry, which is then replaced by an empty object;
    // sections that are already objects keep their contents.
    for (const auto& [key, send] : _services)
        if (!_analyticsTable[key].is_object()) _analyticsTable[key] = Json::object();
}

std::optional<SaveRecord> AnalyticsService::savedAnalytics() const {
    if (!_analyticsTable.is_object()) return std::nullopt;
    return SaveRecord{.fileName = serviceConfigs._files.anal, .contents = _analyticsTable};
}

// The check keeps a call made before loading from overwriting the file with null.
void AnalyticsService::saveAnaldata() const {
    if (_analyticsTable.is_object())
        filesData::saveData({.fileName = serviceConfigs._files.anal, .fileData = _analyticsTable});
}

// The file has to go first: loadAnalytics falls back to it when the server gives nothing, and
// would bring the old record back.
void AnalyticsService::restartAnalytics() {
    filesFile::removeFile({.fileName = serviceConfigs._files.anal});
    loadAnalytics(Json::object());
}

namespace analytics {
AnalyticsService& service() {
    static AnalyticsService* s = new AnalyticsService; // lives to the end, past every static
    return *s;
}
} // namespace analytics
