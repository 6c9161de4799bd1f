// analytics.h — the game's analytics calls.
//
// Every event goes to one outside service by its service key ("gameStats", "attribution",
// "appStats"); an event for a service that has not started is dropped. The analytics layer
// (GameModel/Analytics.h) installs the delivery when it starts, after the consent answer.
#pragma once

#include "Utils/Utils.h"

#include <functional>
#include <string>

namespace analytics {

struct Event {
    std::string t; // event type: "design", "progression", "purchase", "screenName", "levelComplete", …
    Json params = Json::object();
};

// Where delivered events go; the analytics layer installs the real delivery at start-up.
using Delivery = std::function<bool(const std::string& serviceKey, const Event& event)>;
void setDelivery(Delivery delivery);

bool logAnalytics(const std::string& serviceKey, const Event& event); // false when not started
bool logGameStats(const Event& event);
bool logAttribution(const Event& event);
bool logAppStats(const Event& event);

} // namespace analytics
