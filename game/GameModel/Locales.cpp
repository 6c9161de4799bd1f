/*
 * Chooses the interface language and country, loads that language's texts and answers lookups by
 * key. loadLocales takes the stored codes if they are valid, otherwise detects them from the
 * device or falls back, and stores the result in the preferences. Lookups read texts_, which
 * loadTexts replaces as a whole, so a text fetched before a language change has to be fetched
 * again.
 */
#include "GameModel/Locales.h"

#include <algorithm>
#include <cctype>

namespace {
std::optional<std::string> storedText(const Preferences& prefs, const std::string& key) {
    const auto v = prefs.getPreference(key);
    if (!v || !v->is_string()) return std::nullopt;
    return v->get<std::string>();
}

std::string upper(std::string s) {
    // std::toupper is undefined for negative values, which a plain char can hold, hence the cast.
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// A language the game ships: a stored code of any other (an old or hand-edited file) is detected
// again rather than shown as the default language's texts under a foreign code.
bool isLanguageCode(const std::string& code) {
    // Both are required: a text file known for the code and an entry in the configured languages.
    return localesFiles::textFileName(code).has_value() && serviceConfigs.locales().language.find(code);
}
} // namespace

bool Locales::isCountryCode(const std::string& code) {
    const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    return code.size() == 2 && letter(code[0]) && letter(code[1]);
}

void Locales::loadLocales() {
    const LocalesConfig config = serviceConfigs.locales();

    auto language = storedText(prefs_, "languageid");
    // The language is settled before the country, because countryFallback() derives its code from
    // the language.
    if (!language || !isLanguageCode(*language)) {
        language = getAppLanguage(config.language);
        if (!language) language = config.language.default_;
        setLanguageId(*language, true);
    }

    const auto country = storedText(prefs_, "countryid");
    if (!country || !isCountryCode(*country)) {
        auto detected = getAppCountry(config.country);
        setCountryId(detected ? *detected : countryFallback(), true);
    }

    loadTexts(*language);
}

void Locales::loadTexts(const std::string& languageCode) {
    auto texts = localesFiles::loadTexts(languageCode);
    const std::string fallback = serviceConfigs.locales().language.default_;
    // Names the language whose texts are shown, not the one asked for. If the fallback has no file
    // either, texts_ ends up empty and lookups return their keys.
    loaded_ = texts ? languageCode : fallback;
    if (!texts && languageCode != fallback) {
        // A language without its text file shows the default language rather than bare keys.
        utils::printLine("loadLocales: no texts for " + languageCode + ", using " + fallback);
        texts = localesFiles::loadTexts(fallback);
    }
    if (!texts) utils::printLine("loadLocales: no texts for " + fallback);
    texts_ = texts ? std::move(*texts) : Json::object();
}

Json Locales::value(const std::string& key) const {
    if (key.empty()) return "";
    const auto it = texts_.find(key);
    // A null entry counts as missing: the key is printed and returned, so a gap shows on screen as
    // its key.
    if (it != texts_.end() && !it->is_null()) return *it;
    utils::printLine("localizeText: " + key);
    return key;
}

std::string Locales::text(const std::string& key) const {
    const Json v = value(key);
    return v.is_string() ? v.get<std::string>() : key;
}

std::string Locales::textWithNumber(const std::string& key, long long number,
                                    const std::string& separator) const {
    std::string t = text(key);
    const std::string n = std::to_string(number);
    // Only the first "{n}" is replaced: with 5, "Level {n}" becomes "Level 5". A text without the
    // mark gets the separator and the number at its end.
    if (const auto at = t.find("{n}"); at != std::string::npos) return t.replace(at, 3, n);
    return t + separator + n;
}

void Locales::reloadLocalesWithLanguage(const std::string& languageCode) {
    if (!isLanguageCode(languageCode)) {
        utils::printLine("reloadLocalesWithLanguage: not a configured language " + languageCode);
        return;
    }
    // The listener runs last, so the screens it wakes already read the new code and texts.
    setLanguageId(languageCode);
    loadTexts(languageCode);
    if (onChanged_) onChanged_();
}

void Locales::setLanguageId(const std::string& code, bool deferWrite) {
    prefs_.setPreferences(Json{{"languageid", code}}, deferWrite);
}

void Locales::setCountryId(const std::string& code, bool deferWrite) {
    if (!isCountryCode(code)) {
        utils::printLine("setCountryId: not a country code " + code);
        return;
    }
    prefs_.setPreferences(Json{{"countryid", code}}, deferWrite);
}

std::string Locales::getLanguageId() const {
    auto language = storedText(prefs_, "languageid");
    if (language && isLanguageCode(*language)) return *language;
    return serviceConfigs.locales().language.default_;
}

std::string Locales::getCountryId() const {
    auto country = storedText(prefs_, "countryid");
    if (country && isCountryCode(*country)) return *country;
    return countryFallback();
}

std::string Locales::countryFallback() const {
    // "JA" or "KO" would name no flag: only a configured country's code stands in.
    const std::string code = upper(getLanguageId());
    // A language code such as "de" stands in as "DE" only if the configured countries contain it;
    // otherwise "EN" is used.
    const auto countries = serviceConfigs.locales().country.countries;
    const bool configured = std::find(countries.begin(), countries.end(), code) != countries.end();
    return configured && isCountryCode(code) ? code : "EN";
}

// Tests whether the device string begins with the match, ignoring case, and ends there or at a
// separator. "en" names "en-US" and "EN_gb" but not "eng"; an empty match names nothing.
bool Locales::namesLanguage(const std::string& deviceString, const std::string& match) {
    if (match.empty() || deviceString.size() < match.size()) return false;
    for (size_t i = 0; i < match.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(deviceString[i])) !=
            std::tolower(static_cast<unsigned char>(match[i])))
            return false;
    if (deviceString.size() == match.size()) return true;
    // The match ends where a subtag, an encoding, a modifier or a note in brackets begins.
    const char next = deviceString[match.size()];
    return next == '-' || next == '_' || next == '.' || next == '@' || next == ' ' || next == '(';
}

std::optional<std::string> Locales::getAppLanguage(const LocalesConfig::Language& language) const {
    if (!device_) return std::nullopt;
    const auto s = device_->strings();
    // The preferred languages are tried first, then the three single settings in the order listed.
    // An empty setting is shorter than any usable match and is passed over.
    std::vector<std::string> deviceStrings = s.preferredLanguages;
    for (const auto* d : {&s.languageSetting, &s.localeLanguage, &s.localeIdentifier})
        deviceStrings.push_back(*d);
    // The player's order decides: an English phone in Germany keeps English.
    for (const auto& d : deviceStrings)
        for (const auto& entry : language.languages)
            for (const auto& match : entry.matches)
                if (namesLanguage(d, match)) return entry.code;
    return std::nullopt;
}

std::optional<std::string> Locales::getAppCountry(const LocalesConfig::Country& country) const {
    if (!device_) return std::nullopt;
    const std::string region = device_->strings().localeCountry;
    if (region.empty()) return std::nullopt;
    // The code may stand anywhere in the region string, in the same case; the first configured
    // country found wins.
    for (const auto& code : country.countries)
        if (region.find(code) != std::string::npos) return code;
    return std::nullopt;
}
