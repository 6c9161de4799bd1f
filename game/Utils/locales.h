// locales.h — the low-level half of languages and texts: what the device says about its language
// and region, and the interface text files of the shipped resources.
//
// The engine fills a DeviceLanguage from the system (or from --locale); tests give fixed strings.
// The game-level rules (which language and country, the missing-text rule) live in
// GameModel/Locales.h.
#pragma once

#include "Utils/Utils.h"

#include <optional>
#include <string>
#include <vector>

namespace localesDevice {

// The device's language and region as the platform reports them, e.g. "en-GB", "en", "en_GB", "GB".
struct DeviceLanguageStrings {
    // The player's languages, most preferred first, as the platform lists them: the system's
    // preferred languages, or a browser's navigator.languages ("de-DE", "en-US", "zh-Hans-CN").
    std::vector<std::string> preferredLanguages;
    std::string languageSetting;  // the interface language setting
    std::string localeLanguage;   // the language of the device's locale
    std::string localeIdentifier; // the locale's identifier
    std::string localeCountry;    // the country (region) of the device's locale
};

class DeviceLanguage {
public:
    virtual ~DeviceLanguage() = default;
    virtual DeviceLanguageStrings strings() const = 0;
};

// A device whose strings are given: the headless engine (from --locale) and tests.
class FixedDeviceLanguage final : public DeviceLanguage {
public:
    FixedDeviceLanguage() = default;
    explicit FixedDeviceLanguage(DeviceLanguageStrings s) : strings_(std::move(s)) {}
    // "de_DE" or "en-GB": the language before the separator, the region after it.
    static DeviceLanguageStrings fromLocale(const std::string& locale);
    DeviceLanguageStrings strings() const override { return strings_; }
    void set(DeviceLanguageStrings s) { strings_ = std::move(s); }

private:
    DeviceLanguageStrings strings_;
};

} // namespace localesDevice

namespace localesFiles {

// "interface_" + code + ".json"; nothing for a code that is not a language code (subtags of
// letters joined by "-", e.g. "de" or "zh-Hans", at most 12 characters), so a stored setting can
// never name another file.
std::optional<std::string> textFileName(const std::string& languageCode);
// The texts of a language from the shipped resources: a JSON object of text key -> value, or
// nothing when the file is missing, unreadable or not an object.
std::optional<Json> loadTexts(const std::string& languageCode);

} // namespace localesFiles
