// outside_support.h — what the outside-service tests share: virtual time bound to the game's
// timers, a scratch folder with documents and cloud, the platform descriptors of one build, and a
// fresh set of stand-ins wired into fresh service layers.
#pragma once

#include "fresh_folder.h"

#include "GameModel/OutsideServices.h"
#include "Utils/Utils.h"
#include "Utils/files.h"
#include "Utils/times.h"
#include "engine/clock.h"
#include "engine/timers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace outside_test {

// The defaults describe an Apple device. A test names only the fields that differ, so {.store =
// "google", .platform = "android"} still runs as a device and not as a simulator.
struct Build {
    std::string store = TargetAppStoreDescriptor::apple;
    std::string environment = EnvironmentDescriptor::device;
    std::string platform = PlatformDescriptor::ios;
};

class OutsideTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Time is bound before anything else is made, so timers started during the set-up already
        // run on this test's clock.
        times::bind(clock, scheduler);
        root = testfolders::freshFolder("outside");
        std::filesystem::create_directories(root / "documents");
        filesPath::setRoots({.resources = KESTRELLE_FIXTURES_DIR "/services", .documents = documents()});
        utils::clearPrintedLines();
        // The recording stage is shared by the whole process; a new one keeps alerts of an earlier
        // test out of this one.
        standins::recordingStage() = standins::RecordingStage();
        // These globals are read before useBuild changes them, and TearDown puts them back for the
        // next test.
        saved_ = {platform.this_, targetAppStore.this_, environment.this_, DebugMode, DebugService};
        useBuild({});
    }
    void TearDown() override {
        services.reset();
        times::unbind();
        platform.this_ = saved_.platform;
        targetAppStore.this_ = saved_.store;
        environment.this_ = saved_.environment;
        DebugMode = saved_.debugMode;
        DebugService = saved_.debugService;
    }

    void useBuild(const Build& b) {
        targetAppStore.this_ = b.store;
        environment.this_ = b.environment;
        platform.this_ = b.platform;
    }
    std::string documents() const { return (root / "documents").string(); }
    std::string cloudFolder() const { return (root / "cloud").string(); }

    // Fresh stand-ins attached to this test's own layers.
    OutsideServices& makeServices(OutsideServicesOptions options = {}) {
        // A caller may choose another documents folder; only an empty one is filled in.
        if (options.documents.empty()) options.documents = documents();
        services = std::make_unique<OutsideServices>(options);
        services->attach({.server = &server,
                          .purchases = &purchases,
                          .ads = &ads,
                          .analytics = &analytics,
                          .privacy = &privacy,
                          .gamecenter = &gamecenter});
        return *services;
    }

    // Moves time in frames so that timers fire in between, as in the running game. The last frame
    // is cut to what remains: advance(250) runs frames of 100, 100 and 50 ms, and advance(0) runs
    // none.
    void advance(double ms, double frameMs = 100) {
        for (double done = 0; done < ms; done += frameMs) {
            clock.advanceMs(std::min(frameMs, ms - done));
            scheduler.update(clock.frameMs());
        }
    }
    static void writeText(const std::filesystem::path& p, const std::string& text) {
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }
    static std::string readText(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Every line of analytics.jsonl, parsed.
    std::vector<Json> analyticsLines() const {
        // A missing file gives an empty list, while a line that is not valid JSON throws and fails
        // the test.
        std::vector<Json> out;
        std::ifstream in(root / "documents" / "analytics.jsonl");
        for (std::string line; std::getline(in, line);)
            out.push_back(Json::parse(line));
        return out;
    }
    // Matches a whole line, not a part of one, among those printed since the last
    // clearPrintedLines.
    bool printed(const std::string& line) const {
        for (const auto& l : utils::printedLines())
            if (l == line) return true;
        return false;
    }

    engine::VirtualClock clock;
    engine::TimerScheduler scheduler;
    std::filesystem::path root;
    GameServer server;
    Purchases purchases;
    Ads ads;
    AnalyticsService analytics;
    Privacy privacy;
    GameCenter gamecenter;
    // Declared after the layers it is attached to, so it is also destroyed before them.
    std::unique_ptr<OutsideServices> services;

private:
    // The field order matters: SetUp fills this by position, with platform before store.
    struct Saved {
        std::string platform, store, environment;
        bool debugMode = false, debugService = false;
    } saved_;
};

} // namespace outside_test
