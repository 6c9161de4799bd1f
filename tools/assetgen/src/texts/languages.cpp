/*
 * Finds the interface languages by the file names in assets/texts, and tells which font draws a
 * language and which texts its file shows. scriptFont searches the script table and
 * letteringFamily builds on it, falling back to Carlito. A code that textLanguages cuts from a
 * file name turns back into that path in textsFile.
 */
#include "texts/languages.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace assetgen::texts {

const ScriptFont* scriptFont(std::string_view language) {
    for (const auto& f : kScriptFonts)
        if (language == f.language) return &f;
    return nullptr;
}

std::string letteringFamily(std::string_view language) {
    const ScriptFont* f = scriptFont(language);
    return f ? f->family : "Carlito";
}

std::vector<std::string> textLanguages(const Context& ctx) {
    std::vector<std::string> codes;
    std::error_code ec;
    constexpr std::string_view prefix = "interface_", suffix = ".json";
    for (const auto& entry : std::filesystem::directory_iterator(ctx.sourceRoot / "assets" / "texts", ec)) {
        const std::string name = entry.path().filename().string();
        // The strict size test keeps out a bare "interface_.json", whose code would be empty;
        // "interface_de.json" has 17 characters, 15 of them affixes, and gives "de".
        if (name.size() <= prefix.size() + suffix.size() || !name.starts_with(prefix) ||
            !name.ends_with(suffix))
            continue;
        codes.push_back(name.substr(prefix.size(), name.size() - prefix.size() - suffix.size()));
    }
    std::sort(codes.begin(), codes.end(), [](const std::string& a, const std::string& b) {
        if ((a == "en") != (b == "en")) return a == "en";
        return a < b;
    });
    return codes;
}

std::filesystem::path textsFile(const Context& ctx, const std::string& language) {
    return ctx.sourceRoot / "assets" / "texts" / ("interface_" + language + ".json");
}

std::vector<std::string> shownTexts(const std::string& interfaceTextsJson) {
    std::vector<std::string> shown;
    // With exceptions off, malformed JSON becomes a discarded value, which is not an object and so
    // ends in the empty list.
    const auto texts = nlohmann::json::parse(interfaceTextsJson, nullptr, false);
    if (!texts.is_object()) return shown;
    for (const auto& [key, value] : texts.items()) {
        if (value.is_string()) shown.push_back(value.get<std::string>());
        if (value.is_object() && value.contains("text") && value["text"].is_string())
            shown.push_back(value["text"].get<std::string>());
    }
    return shown;
}

} // namespace assetgen::texts
