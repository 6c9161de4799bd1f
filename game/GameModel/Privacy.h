// Privacy.h — the player's consent for the outside services (`privacy`).
//
// The consent-management service shows its own dialog from the configured ruleset; its answers
// are mapped from template ids to the game's service keys. Start-up goes on with the first
// notification of the service, whatever it carries; a later notification can still change what a
// service that starts later reads, but never restarts one.
#pragma once

#include "Standins/privacyConsent.h"
#include "Utils/Utils.h"

#include <functional>
#include <map>
#include <string>

class Privacy {
public:
    struct InitResult {
        std::map<std::string, bool> privacyConsents;
    };

    // The consent-management service; without one a configured ruleset counts as an error.
    void setConsentService(standins::ConsentStandin* service) { service_ = service; }
    void initPrivacy(std::function<void(const InitResult&)> callback);
    bool getProviderConsentsStatus(const std::string& serviceKey) const;

    std::map<std::string, bool> _consents;

private:
    void onNotification(const standins::ConsentNotification& n);
    void answer();

    standins::ConsentStandin* service_ = nullptr;
    std::map<std::string, std::string> templateIds_; // template id -> service key
    std::function<void(const InitResult&)> callback_;
};

inline Privacy privacy;
