/*
 * Passes events with a service key to one installed delivery function; the named calls just fix
 * the key.
 */
#include "Utils/analytics.h"

namespace analytics {

namespace {
Delivery g_delivery;
}

void setDelivery(Delivery delivery) { g_delivery = std::move(delivery); }

bool logAnalytics(const std::string& serviceKey, const Event& event) {
    // Calling an empty std::function would throw, so a missing delivery returns false.
    return g_delivery ? g_delivery(serviceKey, event) : false;
}

bool logGameStats(const Event& event) { return logAnalytics("gameStats", event); }
bool logAttribution(const Event& event) { return logAnalytics("attribution", event); }
bool logAppStats(const Event& event) { return logAnalytics("appStats", event); }

} // namespace analytics
