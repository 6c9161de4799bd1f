// text_jobs.cpp — the interface texts (interface_<language>.json at the resources' top), one per
// file of assets/texts: every value a text, or a header image record whose image the interface
// art draws. Every language has exactly the keys of English, of the same kinds, and names its
// header images after English's with its code ("header_bonus_de"), so no two languages share one.
#include "core/output.h"
#include "job.h"
#include "texts/languages.h"

#include <nlohmann/json.hpp>

namespace assetgen {

namespace {

constexpr const char* kTextsVersion = "texts-2";

bool isImageRecord(const nlohmann::json& v) {
    return v.is_object() && v.contains("image") && v["image"].is_string() && v.contains("w") &&
           v["w"].is_number() && v.contains("h") && v["h"].is_number() && v.contains("text") &&
           v["text"].is_string() && !v["text"].get<std::string>().empty();
}

// Empty when every entry is usable, else the first problem.
std::string checkTexts(const nlohmann::json& texts) {
    if (!texts.is_object()) return "not a JSON object";
    for (const auto& [key, value] : texts.items()) {
        if (value.is_string()) {
            if (value.get<std::string>().empty()) return "empty text for " + key;
            continue;
        }
        if (!isImageRecord(value))
            return "entry " + key + " is neither a text nor an image record {image, w, h, text}";
    }
    return {};
}

// Empty when `texts` of `language` has the keys of English, each of the same kind.
std::string checkAgainstEnglish(const nlohmann::json& texts, const nlohmann::json& english,
                                const std::string& language) {
    if (!english.is_object()) return "interface_en.json cannot be read";
    for (const auto& [key, value] : english.items()) {
        if (!texts.contains(key)) return "no entry " + key;
        const auto& v = texts[key];
        if (value.is_string() != v.is_string()) return "entry " + key + " is not of English's kind";
        if (value.is_object()) {
            const std::string want = value["image"].get<std::string>() + "_" + language;
            if (v["image"] != want)
                return "entry " + key + " names image " + v["image"].dump() + ", not \"" + want + "\"";
        }
    }
    for (const auto& [key, value] : texts.items())
        if (!english.contains(key)) return "entry " + key + " is not in interface_en.json";
    return {};
}

std::vector<Job> makeTextJobs(const Context& ctx) {
    std::vector<Job> jobs;
    const std::string englishText = readBytes(texts::textsFile(ctx, "en")).value_or("");
    for (const std::string& language : texts::textLanguages(ctx)) {
        std::string file = "interface_" + language + ".json";
        auto source = texts::textsFile(ctx, language);
        std::string text = readBytes(source).value_or("");
        std::string key = std::string(kTextsVersion) + " " + hashHex(text);
        if (language != "en") key += " en " + hashHex(englishText);
        jobs.push_back({.name = file,
                        .outputs = {file},
                        .key = key,
                        .run = [source, text, file, language, englishText](const Context& c) -> JobResult {
                            auto texts = nlohmann::json::parse(text, nullptr, false);
                            std::string problem = text.empty() ? "cannot read the file" : checkTexts(texts);
                            if (problem.empty() && language != "en")
                                problem = checkAgainstEnglish(
                                    texts, nlohmann::json::parse(englishText, nullptr, false), language);
                            if (!problem.empty())
                                return {.ok = false, .message = source.string() + ": " + problem};
                            if (!writeIfChanged(c.outputRoot / file, texts.dump(2) + "\n"))
                                return {.ok = false, .message = "cannot write " + file};
                            return {};
                        }});
    }
    return jobs;
}

const Registrar registrar("texts", &makeTextJobs);

} // namespace

} // namespace assetgen
