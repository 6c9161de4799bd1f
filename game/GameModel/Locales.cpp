#include "GameModel/Locales.h"

#include <cctype>

namespace {
std::optional<std::string> storedText(const Preferences& prefs, const std::string& key) {
    const auto v = prefs.getPreference(key);
    if (!v || !v->is_string()) return std::nullopt;
    return v->get<std::string>();
}

std::string upper(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

bool isLanguageCode(const std::string& code) {
    return localesFiles::textFileName(code).has_value();
}
} // namespace

bool Locales::isCountryCode(const std::string& code) {
    const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    return code.size() == 2 && letter(code[0]) && letter(code[1]);
}

void Locales::loadLocales() {
    const LocalesConfig config = serviceConfigs.locales();

    auto language = storedText(prefs_, "languageid");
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
    if (it != texts_.end() && !it->is_null()) return *it;
    utils::printLine("localizeText: " + key);
    return key;
}

std::string Locales::text(const std::string& key) const {
    const Json v = value(key);
    return v.is_string() ? v.get<std::string>() : key;
}

void Locales::reloadLocalesWithLanguage(const std::string& languageCode) {
    if (!isLanguageCode(languageCode)) {
        utils::printLine("reloadLocalesWithLanguage: not a language code " + languageCode);
        return;
    }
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
    const std::string code = upper(getLanguageId());
    return isCountryCode(code) ? code : "EN";
}

std::optional<std::string> Locales::getAppLanguage(const LocalesConfig::Language& language) const {
    if (!device_) return std::nullopt;
    const auto s = device_->strings();
    const std::string deviceStrings[] = {s.languageSetting, s.localeLanguage, s.localeIdentifier};
    for (const auto& [code, matches] : language.languages)
        for (const auto& match : matches) {
            if (match.empty()) continue;
            for (const auto& d : deviceStrings)
                if (d.find(match) != std::string::npos) return code;
        }
    return std::nullopt;
}

std::optional<std::string> Locales::getAppCountry(const LocalesConfig::Country& country) const {
    if (!device_) return std::nullopt;
    const std::string region = device_->strings().localeCountry;
    if (region.empty()) return std::nullopt;
    for (const auto& code : country.countries)
        if (region.find(code) != std::string::npos) return code;
    return std::nullopt;
}
