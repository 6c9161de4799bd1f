// The driver's kept fuzz inputs and malformed command lines: each line one JSON answer with "ok",
// a bad line an error that says why, on one headless app.
#include "regress_files.h"
#include "support/driver_lines.h"

#include "engine/app.h"
#include "engine/driver.h"

#include <gtest/gtest.h>

#include <sstream>

TEST(FuzzRegress, DriverLinesGetOneAnswerEach) {
    engine::App app(
        {.options = {.headless = true, .documents = KESTRELLE_TEST_OUTPUT_DIR "/fuzz_regress/driver"},
         .logLines = 3});
    engine::Driver driver(app);
    const auto inputs = fuzzregress::inputsOf("driver");
    ASSERT_FALSE(inputs.empty());
    for (const auto& f : inputs) {
        std::istringstream in(f.bytes);
        for (std::string line; std::getline(in, line);) {
            SCOPED_TRACE(f.path.string() + ": " + line);
            if (fuzzrun::skippedDriverLine(engine::splitWords(line))) continue;
            const std::string answer = driver.handle(line);
            if (answer.empty()) continue;
            const auto parsed = nlohmann::json::parse(answer, nullptr, false);
            ASSERT_TRUE(parsed.is_object() && parsed.contains("ok")) << answer;
            if (parsed["ok"] == false) {
                EXPECT_TRUE(parsed["error"].is_string() && !parsed["error"].empty());
            }
        }
    }
}
