// Locales.h — the interface language, the player's country and the interface texts by key.
//
// The language and country are stored in the preferences; at the first start they are detected
// from the device (the configured language its settings name, the configured country its region
// names), else the default language "en" and, as the country, the language's code in capitals
// when a configured country has it ("DE" for "de"), else "EN". The country code names the player's
// flag file, so only two letters are ever accepted as one.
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
    // The text of a key with a number in it: at "{n}" when the text has that mark ("第{n}关"),
    // else after the text and `separator` ("Level" " " "12").
    std::string textWithNumber(const std::string& key, long long number,
                               const std::string& separator = " ") const;
    bool hasText(const std::string& key) const { return texts_.contains(key); }
    // The language of the texts loaded now (the default one when its own file was missing).
    const std::string& loadedLanguage() const { return loaded_; }

    // Stores the language (written at once), loads its texts and tells the front scene.
    void reloadLocalesWithLanguage(const std::string& languageCode);

    void setLanguageId(const std::string& code, bool deferWrite = false);
    // Refused, with a printed line, unless the code is two letters.
    void setCountryId(const std::string& code, bool deferWrite = false);
    std::string getLanguageId() const;
    // The stored country when it is two letters, else the fallback of an undetected country.
    std::string getCountryId() const;

    // The first device string, most preferred first (the preferred languages, the interface
    // setting, the locale's language, the locale's identifier), that names a configured language:
    // a match text equal to the string or to its first subtags, in any case ("pt" names "pt_BR",
    // "zh-Hans" names "zh-Hans-CN", "English" names "English (UK)"; "pt" does not name "ptx").
    std::optional<std::string> getAppLanguage(const LocalesConfig::Language& language) const;
    std::optional<std::string> getAppCountry(const LocalesConfig::Country& country) const;

    // Two ASCII letters, as every flag file is named.
    static bool isCountryCode(const std::string& code);
    // Whether the device string names the language of the match text (see getAppLanguage).
    static bool namesLanguage(const std::string& deviceString, const std::string& match);

private:
    std::string countryFallback() const;
    void loadTexts(const std::string& languageCode);

    Preferences& prefs_;
    const localesDevice::DeviceLanguage* device_ = nullptr;
    std::function<void()> onChanged_;
    Json texts_ = Json::object();
    std::string loaded_ = "en";
};

inline Locales locales{preferences};
