// Shared set-up of the progression-model tests: a fresh documents folder per test, the level-data
// fixture as resources, a virtual clock and a recorder of delivered analytics events.
#pragma once

#include "fresh_folder.h"

#include "BusinessLayer/SavedRecords.h"
#include "Utils/Utils.h"
#include "Utils/analytics.h"
#include "Utils/files.h"
#include "Utils/times.h"

#include "engine/clock.h"
#include "engine/timers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace modeltest {

namespace fs = std::filesystem;

// The folder comes from a macro that the build has to define. The name may include a subfolder, as
// in malformed/gameobjects_cut.json.
inline fs::path fixture(const std::string& name) {
    return fs::path(KESTRELLE_FIXTURES_DIR) / name;
}

// Holds copies, so an event can still be inspected after the delivery callback has returned.
struct DeliveredEvent {
    std::string service;
    analytics::Event event;
};

// Sets up the process-wide state that the model reads (file roots, clock, analytics delivery,
// debug flags) before each test and releases it afterwards. GoogleTest creates a new fixture
// object for each test, so the clock and the event list start afresh.
class ModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Has to come first, because useResources passes docs on as the documents root.
        docs = testfolders::freshDocuments("model");
        useResources(fixture("model"));
        times::bind(clock, scheduler);
        // The callback captures this, so TearDown must replace it before the fixture object is
        // destroyed. Returning true reports the event as delivered.
        analytics::setDelivery([this](const std::string& service, const analytics::Event& e) {
            events.push_back({service, e});
            return true;
        });
        utils::clearPrintedLines();
        DebugMode = DebugService = DebugVideo = false;
    }
    void TearDown() override {
        analytics::setDelivery({});
        times::unbind();
        // Reset here as well as in SetUp, so a flag turned on by a test does not reach tests that
        // do not use this fixture.
        DebugMode = DebugService = DebugVideo = false;
    }

    // Sets both roots at once, so a test can switch its resources midway and keep its documents
    // folder.
    void useResources(const fs::path& resources) {
        filesPath::setRoots({.resources = resources.string(), .documents = docs.string()});
    }
    void writeDoc(const std::string& name, const std::string& text) const {
        // The temporary stream closes at the end of the statement, so the text can be read back at
        // once. Binary mode keeps line endings as given.
        std::ofstream(docs / name, std::ios::binary) << text;
    }
    void copyToDocs(const fs::path& from, const std::string& name) const {
        fs::copy_file(from, docs / name, fs::copy_options::overwrite_existing);
    }
    std::optional<std::string> readDoc(const std::string& name) const {
        std::ifstream in(docs / name, std::ios::binary);
        // A missing file gives an empty optional and an empty file gives "", a difference some
        // tests depend on.
        if (!in) return std::nullopt;
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::optional<Json> readDocJson(const std::string& name) const {
        return filesData::decodeJson(readDoc(name));
    }

    // Matches a whole line, not a part of one.
    static bool printed(const std::string& line) {
        const auto& lines = utils::printedLines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    fs::path docs;
    engine::VirtualClock clock;
    engine::TimerScheduler scheduler;
    std::vector<DeliveredEvent> events;
};

// A level-data value with `mainCount` main pictures and `dayCount` daily pictures (six zones
// each) and the given duel pictures (id → position `i`).
inline Json makeLevelData(int mainCount, int dayCount = 0,
                          const std::vector<std::pair<std::string, int>>& duels = {}) {
    // The seed fixes the positions, with x between -300 and 299: seed 1 and k = 1 give x = (37 +
    // 91) % 600 - 300 = -172 and y = 47 - 180 = -133. No radius is written, so the default
    // applies.
    auto picture = [](int seed) {
        Json z = Json::array();
        for (int k = 0; k < 6; ++k)
            z.push_back({{"x", (seed * 37 + k * 91) % 600 - 300}, {"y", (k * 47) % 360 - 180}});
        return Json{{"z", z}};
    };
    // The parts are present as empty objects even when a count is 0, since level data lacking a
    // required part is refused.
    Json data = {{"questions", Json::object()},
                 {"questionsday", Json::object()},
                 {"questionsonline", Json::object()},
                 {"players", {{"me", {{"1", Json::object()}}}, {"other", Json::array()}}},
                 {"study", Json::object()}};
    for (int i = 1; i <= mainCount; ++i)
        data["questions"][std::to_string(i)] = picture(i);
    // Adding 1000 for daily and 2000 for duel pictures gives them other seeds than main pictures
    // with the same number.
    for (int i = 1; i <= dayCount; ++i)
        data["questionsday"][std::to_string(i)] = picture(1000 + i);
    for (const auto& [id, i] : duels) {
        Json rec = picture(2000 + i);
        rec["i"] = i;
        data["questionsonline"][id] = rec;
    }
    return data;
}

// Takes the value by copy or move and shares it as const, so managers given the same level data
// cannot change it for each other.
inline LevelData shared(Json data) {
    return std::make_shared<const Json>(std::move(data));
}

} // namespace modeltest
