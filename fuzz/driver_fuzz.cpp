// The driver's command lines, one per input line, on a headless app with virtual time. Every line
// gets exactly one JSON object with "ok" (or nothing for a skipped line); see driver_lines.h for
// the lines left out.
#include "engine/app.h"
#include "engine/driver.h"
#include "support/driver_lines.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static engine::App* app = [] {
        auto* a = new engine::App(
            {.options = {.headless = true, .documents = "/tmp/kestrelle-fuzz-driver"}, .logLines = 3});
        return a;
    }();
    engine::Driver driver(*app);
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    int lines = 0;
    for (std::string line; std::getline(in, line) && lines < 64; ++lines) {
        const auto words = engine::splitWords(line);
        if (fuzzrun::skippedDriverLine(words)) continue;
        const std::string answer = driver.handle(line);
        if (answer.empty()) continue;
        const auto parsed = nlohmann::json::parse(answer, nullptr, false);
        if (parsed.is_discarded() || !parsed.is_object() || !parsed.contains("ok")) std::abort();
    }
    return 0;
}
