#include "outside_support.h"

using namespace outside_test;

namespace {

class AnalyticsConsentTest : public OutsideTest {
protected:
    void SetUp() override {
        OutsideTest::SetUp();
        makeServices();
    }
    // Start-up from the consent answer to analytics, as the start-up chain runs them.
    void startUp() {
        // initAnalytics() runs inside the consent callback, so a late answer delays analytics as
        // well. The callback's argument is ignored here.
        privacy.initPrivacy([this](const Privacy::InitResult&) { analytics.initAnalytics({}); });
    }
    // Each event type is one its service accepts, so a missing line means that the service did not
    // start. The sending order is also the order the tests expect in the log.
    void sendOneOfEach() {
        analytics::logGameStats({.t = "design", .params = {{"eventId", "App:Started"}}});
        analytics::logAttribution({.t = "levelComplete", .params = {{"level", "6"}}});
        analytics::logAppStats({.t = "screenName", .params = {{"name", "GameViews.menu"}}});
    }
    // Keeps the log order and any repeats, so comparing the whole vector also catches a doubled or
    // misplaced event.
    std::vector<std::string> servicesSeen() {
        std::vector<std::string> out;
        for (const auto& line : analyticsLines())
            out.push_back(line["service"]);
        return out;
    }
};

// An error counts as a refusal for the four keys. Attribution is the exception to the gating: it
// starts anyway and is handed consent false, so of the three events sent only its own reaches the
// log.
TEST_F(AnalyticsConsentTest, ConsentErrorStartsOnlyAttributionWithoutConsent) {
    services->consent.setError(true);
    startUp();
    for (const char* key : {"appStats", "adMediation", "attribution", "gameStats"})
        EXPECT_FALSE(privacy.getProviderConsentsStatus(key)) << key;
    EXPECT_TRUE(analytics.isStarted("attribution"));
    EXPECT_FALSE(analytics.isStarted("gameStats"));
    EXPECT_FALSE(analytics.isStarted("appStats"));
    EXPECT_EQ(services->analytics.attribution.consent(), false) << "told that the user did not consent";
    sendOneOfEach();
    EXPECT_EQ(servicesSeen(), std::vector<std::string>{"attribution"});
    // Only a started service gets an entry in the record.
    EXPECT_EQ(analytics._analyticsTable, (Json{{"attribution", Json::object()}}));
}

TEST_F(AnalyticsConsentTest, FullConsentDeliversEveryServiceAsJsonLines) {
    startUp();
    sendOneOfEach();
    EXPECT_EQ(servicesSeen(), (std::vector<std::string>{"gameStats", "attribution", "appStats"}));
    const auto lines = analyticsLines();
    EXPECT_EQ(lines[0],
              (Json{{"service", "gameStats"}, {"t", "design"}, {"params", {{"eventId", "App:Started"}}}}));
    EXPECT_EQ(lines[2]["params"], (Json{{"name", "GameViews.menu"}}));
    EXPECT_EQ(
        analytics._analyticsTable,
        (Json{{"gameStats", Json::object()}, {"attribution", Json::object()}, {"appStats", Json::object()}}));
    EXPECT_EQ(analytics.savedAnalytics()->fileName, "analdata.json");
    // A type the game analytics service does not handle is not sent to it.
    EXPECT_FALSE(analytics::logGameStats({.t = "screenName", .params = {{"name", "x"}}}));
    // The log is read again here, because lines is a copy taken before the rejected event. The
    // total staying at 3 shows that nothing was written besides the false return.
    EXPECT_EQ(analyticsLines().size(), 3u);
}

TEST_F(AnalyticsConsentTest, PerTemplateAnswersAndUnknownTemplatesIgnored) {
    const auto templates = serviceConfigs.privacy().templateIds;
    for (const auto& [id, key] : templates)
        if (key == "appStats") services->consent.setAnswer(id, false);
    services->consent.setAnswer("tmpl-stranger", true);
    startUp();
    EXPECT_FALSE(privacy.getProviderConsentsStatus("appStats"));
    EXPECT_TRUE(privacy.getProviderConsentsStatus("gameStats"));
    EXPECT_EQ(privacy._consents.size(), 4u) << "the stranger's template maps to no service";
    // A key without a stored consent reads as false, so an unknown name is never taken as agreed.
    EXPECT_FALSE(privacy.getProviderConsentsStatus("tmpl-stranger"));
    EXPECT_FALSE(analytics.isStarted("appStats"));
}

// The first answer, consent given, arrives at 300 ms and runs the callback. The second, a refusal,
// is set for 1000 ms; the clock reaches 1300 ms in total, which covers it even if it is counted
// from the first. It changes the stored consent without running the callback again.
TEST_F(AnalyticsConsentTest, LateSecondNotificationChangesConsentButNotStartUp) {
    services->consent.latency().setLate(300);
    services->consent.setSecond(1000, false);
    int callbacks = 0;
    privacy.initPrivacy([&callbacks](const Privacy::InitResult& r) {
        ++callbacks;
        EXPECT_TRUE(r.privacyConsents.at("adMediation"));
    });
    EXPECT_EQ(callbacks, 0) << "start-up waits for the consent service";
    advance(300);
    EXPECT_EQ(callbacks, 1);
    advance(1000);
    EXPECT_EQ(callbacks, 1);
    EXPECT_FALSE(privacy.getProviderConsentsStatus("adMediation")) << "what a later service reads";
}

// The callback runs inside initPrivacy(), without advance(), and the zero notifications show that
// the consent service took no part.
TEST_F(AnalyticsConsentTest, SimulatorConsentsToAllAtOnce) {
    useBuild({.store = "google", .environment = "simulator", .platform = "android"});
    bool called = false;
    privacy.initPrivacy([&called](const Privacy::InitResult&) { called = true; });
    EXPECT_TRUE(called);
    EXPECT_EQ(services->consent.notificationsSent(), 0);
    for (const char* key : {"appStats", "adMediation", "attribution", "gameStats"})
        EXPECT_TRUE(privacy.getProviderConsentsStatus(key)) << key;
}

// With this store no service is created at all, so the events have no receiver, whatever the
// consent says.
TEST_F(AnalyticsConsentTest, OtherStoreStartsNothingAndDropsEvents) {
    useBuild({.store = "none", .platform = "android"});
    startUp();
    EXPECT_TRUE(analytics._services.empty());
    sendOneOfEach();
    EXPECT_TRUE(analyticsLines().empty());
}

TEST_F(AnalyticsConsentTest, RecordFromCloudThenLocalAndDebugLogs) {
    DebugService = true;
    // Saved before start-up: initAnalytics({}) is given no cloud record, so it falls back to this
    // file and gameStats starts with {"k": 1}.
    filesData::saveData({.fileName = "analdata.json", .fileData = Json{{"gameStats", {{"k", 1}}}}});
    startUp();
    EXPECT_EQ(analytics._analyticsTable["gameStats"], (Json{{"k", 1}}));
    EXPECT_TRUE(services->analytics.gameStats.infoLog());
    EXPECT_TRUE(services->analytics.attribution.debugLog());
    // The cloud record holds only appStats. It replaces the local record as a whole, so gameStats
    // goes from {"k": 1} to an empty object instead of being merged in.
    analytics.loadAnalytics({{"analdata.json", {{"appStats", {{"c", 2}}}}}});
    EXPECT_EQ(analytics._analyticsTable["appStats"], (Json{{"c", 2}}));
    EXPECT_EQ(analytics._analyticsTable["gameStats"], Json::object()) << "whole record from the cloud";
    analytics.restartAnalytics();
    EXPECT_FALSE(filesFile::fileExists({.fileName = "analdata.json"}));
}

// The early event returns false and is not queued: start-up afterwards leaves the log empty.
TEST_F(AnalyticsConsentTest, EventsBeforeStartAreLost) {
    EXPECT_FALSE(analytics::logAttribution({.t = "purchase"}));
    startUp();
    EXPECT_TRUE(analyticsLines().empty());
}

} // namespace
