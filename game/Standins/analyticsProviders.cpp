/*
 * Turns the calls of three analytics providers into JSON records of one shape and hands them to a
 * shared delivery, which remembers the latest and appends each to a log file. The providers only
 * name their service and shape the parameters. Starting or initialising one records a state that
 * steer reports; events are delivered whatever that state is.
 */
#include "Standins/analyticsProviders.h"

#include "Utils/files.h"

#include <fstream>

namespace standins {

void AnalyticsDelivery::deliver(const std::string& service, const std::string& t, const Json& params) {
    // Parameters that are not an object become an empty one, so readers can rely on the shape of
    // "params".
    Json line = {{"service", service}, {"t", t}, {"params", params.is_object() ? params : Json::object()}};
    // Remembered before the file is touched, so the recent list is filled even when the log cannot
    // be opened.
    recent_.push_back(line);
    // With keep at 50, the 51st record pushes out the oldest.
    while (recent_.size() > keep)
        recent_.pop_front();
    // A log is appended line by line; a crash can at worst cut the last line, which readers skip.
    if (auto path = filesPath::documentsPath(fileName)) {
        std::ofstream out(*path, std::ios::app | std::ios::binary);
        // Compact output escapes line breaks inside strings, which keeps one record to one line.
        // The replace handler substitutes invalid UTF-8, where the default would throw.
        out << line.dump(-1, ' ', false, Json::error_handler_t::replace) << '\n';
    }
}

Json AnalyticsDelivery::recentJson() const {
    // Oldest record first.
    return Json(std::vector<Json>(recent_.begin(), recent_.end()));
}

void GameStatsProvider::initialize(const std::string& gameKey, const std::string& gameSecret) {
    // The stand-in only checks that it was given credentials of the right form; they never leave it.
    initialized_ = gameKey.size() == 32 && gameSecret.size() == 40;
    if (!initialized_) utils::printLine("gameStats: game key or secret of the wrong form");
}

void GameStatsProvider::addDesignEvent(const std::string& eventId, std::optional<double> value) {
    Json params = {{"eventId", eventId}};
    // Left out when absent, so an event with value 0 differs from one without a value.
    if (value) params["value"] = *value;
    delivery_.deliver("gameStats", "design", params);
}

void GameStatsProvider::addProgressionEvent(const std::string& status, const std::string& p1,
                                            const std::string& p2, std::optional<double> score) {
    Json params = {{"progressionStatus", status}, {"progression01", p1}, {"progression02", p2}};
    if (score) params["score"] = *score;
    delivery_.deliver("gameStats", "progression", params);
}

void GameStatsProvider::addImpressionEvent(const std::string& version, const Json& data) {
    delivery_.deliver("gameStats", "ad_impression", {{"version", version}, {"data", data}});
}

void AttributionProvider::start(const std::string& appId, const std::string& devKey, bool debugLog,
                                const std::function<void(const Json&)>& listener) {
    (void)appId;
    (void)devKey;
    debugLog_ = debugLog;
    started_ = true;
    // Called before start returns, with started_ already set.
    if (listener) listener({{"name", "attribution"}, {"status", "initialised"}});
}

void AttributionProvider::logPurchase(const Json& fields) {
    // The receipt and its signature prove a purchase; the service gets them, the log only their mark.
    Json logged = fields.is_object() ? fields : Json::object();
    // Only fields that are present are masked, so the log still shows whether a purchase carried
    // them.
    for (const char* key : {"purchaseData", "signature"})
        if (logged.contains(key)) logged[key] = "[redacted]";
    // Taken from the unmasked fields. A purchase without a receipt adds null, so there is one
    // entry per call.
    receipts_.push_back(fields.is_object() ? fields.value("purchaseData", Json()) : Json());
    delivery_.deliver("attribution", "purchase", logged);
}

void AttributionProvider::logAdRevenue(const Json& fields) {
    // No check for an object is needed here, as deliver makes one.
    delivery_.deliver("attribution", "ad_impression", fields);
}

void AttributionProvider::logEvent(const std::string& name, const Json& fields) {
    delivery_.deliver("attribution", name, fields);
}

void AppStatsProvider::logScreenView(const std::string& name) {
    delivery_.deliver("appStats", "screenName", {{"name", name}});
}

void AppStatsProvider::logEvent(const std::string& name, const Json& fields) {
    delivery_.deliver("appStats", name, fields.is_object() ? fields : Json::object());
}

// Consent reads as null until it has been set, which keeps "not asked" apart from false.
Json AnalyticsProviders::steer(const Args& args) const {
    if (args.empty() || args[0] == "state")
        return ok({{"events", delivery.recentJson()},
                   {"gameStats", gameStats.initialized()},
                   {"attribution", attribution.started()},
                   {"attributionConsent", attribution.consent() ? Json(*attribution.consent()) : Json()},
                   {"appStats", appStats.started()}});
    return fail("analytics: state");
}

} // namespace standins
