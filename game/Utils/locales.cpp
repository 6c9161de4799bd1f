/*
 * Splits a locale string into language and region, and loads the interface texts for a language
 * code. The two halves share no state. loadTexts has textFileName check the code before it reads
 * from the shipped resources, so a refused code never reaches the file layer.
 */
#include "Utils/locales.h"

#include "Utils/files.h"

namespace localesDevice {

DeviceLanguageStrings FixedDeviceLanguage::fromLocale(const std::string& locale) {
    const auto sep = locale.find_first_of("-_");
    const std::string language = locale.substr(0, sep);
    // Without a separator the region stays empty: "de" gives language "de" and country "", while
    // "de_DE.UTF-8" ends as "de" and "DE".
    std::string country = sep == std::string::npos ? "" : locale.substr(sep + 1);
    // "sr_RS@latin", "de_DE.UTF-8": the region ends at the first modifier.
    country = country.substr(0, country.find_first_of(".@"));
    return {.languageSetting = locale,
            .localeLanguage = language,
            .localeIdentifier = locale,
            .localeCountry = country};
}

} // namespace localesDevice

namespace localesFiles {

std::optional<std::string> textFileName(const std::string& languageCode) {
    if (languageCode.empty() || languageCode.size() > 12) return std::nullopt;
    bool afterDash = true; // a subtag starts here: no leading, trailing or doubled dash
    for (char c : languageCode) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (c == '-' && !afterDash) {
            afterDash = true;
            continue;
        }
        if (!letter) return std::nullopt;
        afterDash = false;
    }
    // Still set after the last character means a trailing dash: "de-" is refused, "zh-Hans"
    // passes.
    if (afterDash) return std::nullopt;
    return "interface_" + languageCode + ".json";
}

std::optional<Json> loadTexts(const std::string& languageCode) {
    const auto name = textFileName(languageCode);
    if (!name) return std::nullopt;
    auto texts = filesData::loadData({.fileName = *name, .bundle = true});
    if (!texts || !texts->is_object()) return std::nullopt;
    return texts;
}

} // namespace localesFiles
