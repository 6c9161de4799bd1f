/*
 * Asks the consent service for the player's answers, keeps them by service key and hands them to
 * the start-up callback. initPrivacy loads the table of template ids first, since the answers
 * can't be mapped without it.
 */
#include "GameModel/Privacy.h"

#include "GameModel/ServiceConfigs.h"
#include "Utils/files.h"

void Privacy::initPrivacy(std::function<void(const InitResult&)> callback) {
    const PrivacyConfig config = serviceConfigs.privacy();
    templateIds_ = config.templateIds;
    callback_ = std::move(callback);
    if (!config.rulesetId) {
        // Consent is not asked here (the simulator): every service counts as consented.
        for (const auto& [id, key] : templateIds_)
            _consents[key] = true;
        answer();
        return;
    }
    if (!service_) {
        // Takes the same path as a failure of the service: each configured key is refused and
        // start-up still gets its answer.
        onNotification({.isInit = true, .error = "no consent service"});
        return;
    }
    service_->start(*config.rulesetId, [this](const standins::ConsentNotification& n) { onNotification(n); });
}

void Privacy::onNotification(const standins::ConsentNotification& n) {
    processEventTable(n.toJson(), "privacy");
    if (n.isInit && n.error) {
        for (const auto& [id, key] : templateIds_)
            _consents[key] = false;
    } else if (n.isInit && n.consentData) {
        auto data = filesData::decodeJson(*n.consentData);
        if (data && data->is_array()) {
            for (const auto& entry : *data) {
                if (!entry.is_object()) continue;
                auto id = entry.find("templateId");
                auto status = entry.find("status");
                if (id == entry.end() || !id->is_string() || status == entry.end() || !status->is_boolean())
                    continue;
                auto mapped = templateIds_.find(id->get<std::string>());
                // An id outside the configured table is ignored, and a key the service doesn't
                // mention keeps its earlier value.
                if (mapped != templateIds_.end()) _consents[mapped->second] = status->get<bool>();
            }
        }
    }
    answer();
}

void Privacy::answer() {
    if (!callback_) return;
    // Moved out before the call, so a callback that runs initPrivacy again doesn't lose the new
    // one.
    auto callback = std::move(callback_);
    callback_ = nullptr; // exactly once, whatever arrives later
    callback({.privacyConsents = _consents});
}

// An unknown key, or one not answered yet, counts as refused.
bool Privacy::getProviderConsentsStatus(const std::string& serviceKey) const {
    auto it = _consents.find(serviceKey);
    return it != _consents.end() && it->second;
}
