// Analytics.h — the game-level analytics layer: starts the three services by consent, delivers
// events through them, and keeps the analytics record ("analdata.json").
//
// The calls the game makes (analytics::logGameStats, logAttribution, logAppStats, logAnalytics in
// Utils/analytics.h) reach the service that started last; before it starts, and for a service
// without consent, events are dropped, not queued.
#pragma once

#include "BusinessLayer/SavedRecords.h"
#include "GameModel/ServiceConfigs.h"
#include "Standins/analyticsProviders.h"
#include "Utils/analytics.h"

#include <functional>
#include <map>
#include <optional>
#include <string>

class AnalyticsService {
public:
    struct Links {
        std::function<bool(const std::string& serviceKey)> consent; // privacy.getProviderConsentsStatus
    };
    struct InitArgs {
        Json serverObjects = Json::object(); // cloud save records by file name
    };

    AnalyticsService() = default;
    AnalyticsService(const AnalyticsService&) = delete;
    AnalyticsService& operator=(const AnalyticsService&) = delete;
    ~AnalyticsService();

    void setProviders(standins::AnalyticsProviders* providers) { providers_ = providers; }
    void setLinks(Links links) { links_ = std::move(links); }

    void initAnalytics(const InitArgs& args);
    bool logAnalytics(const std::string& serviceKey, const analytics::Event& event) const;
    bool initGameStats(const GameStatsConfig& config, bool hasUserConsent);
    bool initAttribution(const AttributionConfig& config, bool hasUserConsent);
    bool initAppStats(const AppStatsConfig& config, bool hasUserConsent);
    void loadAnalytics(const Json& serverObjects);
    std::optional<SaveRecord> savedAnalytics() const;
    void saveAnaldata() const;
    void restartAnalytics();
    bool isStarted(const std::string& serviceKey) const { return _services.count(serviceKey) > 0; }

    Json _analyticsTable; // null until loaded
    // The started services by key; each delivers an event and answers whether it was sent.
    std::map<std::string, std::function<bool(const analytics::Event&)>> _services;

private:
    bool consentOf(const std::string& key) const { return links_.consent && links_.consent(key); }
    standins::AnalyticsProviders* providers_ = nullptr;
    Links links_;
    bool installed_ = false;
};

namespace analytics {
// The game's one analytics service.
AnalyticsService& service();
inline void initAnalytics(const AnalyticsService::InitArgs& args) {
    service().initAnalytics(args);
}
inline std::optional<SaveRecord> savedAnalytics() {
    return service().savedAnalytics();
}
} // namespace analytics
