// text_jobs.cpp — the interface texts (interface_<language>.json at the resources' top): every
// value a text, or a header image record whose image the interface art draws.
#include "core/output.h"
#include "job.h"

#include <nlohmann/json.hpp>

namespace assetgen {

namespace {

constexpr const char* kTextsVersion = "texts-1";
const char* const kLanguages[] = {"en"};

// Empty when every entry is usable, else the first problem.
std::string checkTexts(const nlohmann::json& texts) {
    if (!texts.is_object()) return "not a JSON object";
    for (const auto& [key, value] : texts.items()) {
        if (value.is_string()) {
            if (value.get<std::string>().empty()) return "empty text for " + key;
            continue;
        }
        if (!value.is_object() || !value.contains("image") || !value["image"].is_string() ||
            !value.contains("w") || !value["w"].is_number() || !value.contains("h") ||
            !value["h"].is_number())
            return "entry " + key + " is neither a text nor an image record {image, w, h}";
    }
    return {};
}

std::vector<Job> makeTextJobs(const Context& ctx) {
    std::vector<Job> jobs;
    for (const char* language : kLanguages) {
        std::string file = "interface_" + std::string(language) + ".json";
        auto source = ctx.sourceRoot / "assets" / "texts" / file;
        std::string text = readBytes(source).value_or("");
        jobs.push_back({.name = file,
                        .outputs = {file},
                        .key = std::string(kTextsVersion) + " " + hashHex(text),
                        .run = [source, text, file](const Context& c) -> JobResult {
                            auto texts = nlohmann::json::parse(text, nullptr, false);
                            std::string problem = text.empty() ? "cannot read the file" : checkTexts(texts);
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
