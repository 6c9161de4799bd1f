// privacyConsent.h — the consent-management service, as our own stand-in.
//
// Started with a ruleset id and a listener, it "shows its dialog" and answers with one
// initialisation notification carrying the consent data (a JSON text: a list of
// {"templateId", "status"}) or an error. Optionally a second notification follows later, as the
// real service sends when the player changes an answer.
// Steering ("consent"): all yes|no, template ID yes|no, error on|off, second MS yes|no|off,
// now|late MS|held|answer, state.
#pragma once

#include "Standins/serviceStandins.h"

#include <functional>
#include <map>
#include <optional>
#include <string>

namespace standins {

struct ConsentNotification {
    bool isInit = false;
    std::optional<std::string> consentData; // JSON text
    std::optional<std::string> error;
    Json toJson() const;
};

class ConsentStandin {
public:
    using Listener = std::function<void(const ConsentNotification&)>;
    // The templates the ruleset holds, each with the player's answer.
    explicit ConsentStandin(std::map<std::string, bool> answers) : answers_(std::move(answers)) {}
    ~ConsentStandin();

    void start(const std::string& rulesetId, Listener listener);
    void setAnswer(const std::string& templateId, bool consent) { answers_[templateId] = consent; }
    void setAll(bool consent);
    void setError(bool error) { error_ = error; }
    // A second initialisation notification `ms` after the first (the player changed the answers),
    // carrying the given answer for every template.
    void setSecond(std::optional<double> ms, bool consent) { secondMs_ = ms, secondConsent_ = consent; }
    Latency& latency() { return latency_; }
    Json steer(const Args& args);
    const std::string& rulesetId() const { return rulesetId_; }
    int notificationsSent() const { return sent_; }

private:
    std::string consentData(std::optional<bool> all) const;
    void send(const ConsentNotification& n);

    std::map<std::string, bool> answers_;
    Listener listener_;
    Latency latency_;
    std::string rulesetId_;
    bool error_ = false;
    std::optional<double> secondMs_;
    bool secondConsent_ = false;
    uint64_t secondTimer_ = 0;
    int sent_ = 0;
};

} // namespace standins
