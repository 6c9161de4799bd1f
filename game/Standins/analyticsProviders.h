// analyticsProviders.h — the three outside analytics services, as our own stand-ins.
//
// Each provider takes the calls its real service takes (design and progression events, purchase
// and ad-revenue reports, screen views, custom events) and delivers every event by appending one
// JSON line {"service", "t", "params"} to "analytics.jsonl" in the documents folder; the most
// recent 50 are also kept for the driver's state. A purchase's receipt and signature reach the
// provider but are never written to the log.
// Steering ("analytics"): state.
#pragma once

#include "Standins/serviceStandins.h"

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace standins {

class AnalyticsDelivery {
public:
    static constexpr const char* fileName = "analytics.jsonl";
    static constexpr size_t keep = 50;
    void deliver(const std::string& service, const std::string& t, const Json& params);
    const std::deque<Json>& recent() const { return recent_; }
    Json recentJson() const;

private:
    std::deque<Json> recent_;
};

class GameStatsProvider {
public:
    explicit GameStatsProvider(AnalyticsDelivery& delivery) : delivery_(delivery) {}
    void configureBuild(const std::string& build) { build_ = build; }
    void setEnabledInfoLog(bool on) { infoLog_ = on; }
    void initialize(const std::string& gameKey, const std::string& gameSecret);
    void addDesignEvent(const std::string& eventId, std::optional<double> value);
    void addProgressionEvent(const std::string& status, const std::string& p1, const std::string& p2,
                             std::optional<double> score);
    void addImpressionEvent(const std::string& version, const Json& data);
    bool initialized() const { return initialized_; }
    bool infoLog() const { return infoLog_; }
    const std::string& build() const { return build_; }

private:
    AnalyticsDelivery& delivery_;
    std::string build_;
    bool infoLog_ = false;
    bool initialized_ = false;
};

class AttributionProvider {
public:
    explicit AttributionProvider(AnalyticsDelivery& delivery) : delivery_(delivery) {}
    // Answers with an "initialised" notification.
    void start(const std::string& appId, const std::string& devKey, bool debugLog,
               const std::function<void(const Json& notification)>& listener);
    void setHasUserConsent(bool consent) { consent_ = consent; }
    void logPurchase(const Json& fields);
    void logAdRevenue(const Json& fields);
    void logEvent(const std::string& name, const Json& fields);
    std::optional<bool> consent() const { return consent_; }
    bool debugLog() const { return debugLog_; }
    const std::vector<Json>& receipts() const { return receipts_; } // as the service received them
    bool started() const { return started_; }

private:
    AnalyticsDelivery& delivery_;
    std::vector<Json> receipts_;
    std::optional<bool> consent_;
    bool debugLog_ = false;
    bool started_ = false;
};

class AppStatsProvider {
public:
    explicit AppStatsProvider(AnalyticsDelivery& delivery) : delivery_(delivery) {}
    void start() { started_ = true; }
    void logScreenView(const std::string& name);
    void logEvent(const std::string& name, const Json& fields);
    bool started() const { return started_; }

private:
    AnalyticsDelivery& delivery_;
    bool started_ = false;
};

// The three providers over one delivery.
struct AnalyticsProviders {
    AnalyticsDelivery delivery;
    GameStatsProvider gameStats{delivery};
    AttributionProvider attribution{delivery};
    AppStatsProvider appStats{delivery};
    Json steer(const Args& args) const;
};

} // namespace standins
