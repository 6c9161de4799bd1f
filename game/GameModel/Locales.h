// Locales.h — the interface language, the player's country and the interface texts by key.
//
// The language and country are stored in the preferences; at the first start they are detected
// from the device (the configured language its settings name, the configured country its region
// names), else the default language "en" and its code in capitals ("EN") as the country. The
// country code names the player's flag file, so only two letters are ever accepted as one.
#pragma once

#include "GameModel/Preferences.h"
#include "GameModel/ServiceConfigs.h"
#include "Utils/locales.h"

#include <functional>
#include <optional>
#include <string>

class Locales {
public:
    explicit Locales(Preferences& prefs) : prefs_(prefs) {}

    // The device the language and country are detected from; nothing detects nothing.
    void setDevice(const localesDevice::DeviceLanguage* device) { device_ = device; }
    // Told after reloadLocalesWithLanguage (GameModel::performLocalesChange).
    void setOnLocalesChanged(std::function<void()> callback) { onChanged_ = std::move(callback); }

    // Settles the language and the country (detected values are stored with the writing deferred)
    // and loads the texts of the language.
    void loadLocales();

    // The text of a key: empty for no key; the key itself, with the printed line
    // "localizeText: " + key, when the texts hold no such key. A key whose value is a record
    // (a localised header image) gives the key; read it with value().
    std::string text(const std::string& key) const;
    // The loaded value of a key (a text or a record), or the key as a text when missing (printed).
    Json value(const std::string& key) const;
    bool hasText(const std::string& key) const { return texts_.contains(key); }

    // Stores the language (written at once), loads its texts and tells the front scene.
    void reloadLocalesWithLanguage(const std::string& languageCode);

    void setLanguageId(const std::string& code, bool deferWrite = false);
    // Refused, with a printed line, unless the code is two letters.
    void setCountryId(const std::string& code, bool deferWrite = false);
    std::string getLanguageId() const;
    // The stored country when it is two letters, else the fallback of an undetected country.
    std::string getCountryId() const;

    std::optional<std::string> getAppLanguage(const LocalesConfig::Language& language) const;
    std::optional<std::string> getAppCountry(const LocalesConfig::Country& country) const;

    // Two ASCII letters, as every flag file is named.
    static bool isCountryCode(const std::string& code);

private:
    std::string countryFallback() const;
    void loadTexts(const std::string& languageCode);

    Preferences& prefs_;
    const localesDevice::DeviceLanguage* device_ = nullptr;
    std::function<void()> onChanged_;
    Json texts_ = Json::object();
};

inline Locales locales{preferences};
