#include "outside_support.h"

using namespace outside_test;

namespace {

class AdsTest : public OutsideTest {
protected:
    int pauses = 0;
    int resumes = 0;
    std::vector<AdResult> results;

    // The consent link agrees to whatever key it is asked about, so a test that needs a refusal
    // replaces it. The screen name given here is the one the impression test later expects as the
    // placement.
    void SetUp() override {
        OutsideTest::SetUp();
        makeServices();
        ads.setLinks({.pauseMusic = [this] { ++pauses; },
                      .resumeMusic = [this] { ++resumes; },
                      .consent = [](const std::string&) { return true; },
                      .currentScreen = [] { return std::string("GameViews.ResultScene"); }});
    }
    // Anything other than "rewardedVideo" goes to the interstitial call, so a misspelt type would
    // show an interstitial instead of failing.
    void show(const std::string& type) {
        auto cb = [this](const AdResult& r) { results.push_back(r); };
        if (type == "rewardedVideo")
            ads.showRewardedVideo({.callback = cb});
        else
            ads.showInterstitial({.callback = cb});
    }
    auto& mediation() { return services->mediation; }
};

// initAds() is left out on purpose. The request still makes one pause and one resume, so the music
// is not left stopped when no ad plays.
TEST_F(AdsTest, RequestBeforeStartCompletesAtOnceWithoutReward) {
    show("rewardedVideo");
    ASSERT_EQ(results.size(), 1u);
    EXPECT_FALSE(results[0].reward);
    EXPECT_EQ(pauses, 1);
    EXPECT_EQ(resumes, 1);
}

// Rows 1 and 2 differ only in closeEarly, and the reward goes from true to false. Row 4 leaves the
// reward option on, yet an interstitial reports none.
TEST_F(AdsTest, RewardCountsOnlyWhenItComesBeforeTheEnd) {
    struct Case {
        const char* type;
        bool closeEarly;
        bool rewardOn;
        bool expected;
    } cases[] = {{"rewardedVideo", false, true, true},
                 {"rewardedVideo", true, true, false},
                 {"rewardedVideo", false, false, false},
                 {"interstitial", false, true, false}};
    // One start serves the four rows, so a row can play only because the ad before it was followed
    // by a new load; the isLoaded() check at the end of the loop guards that.
    ads.initAds({.activate = true});
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + (c.closeEarly ? " closed early" : ""));
        results.clear();
        mediation().options().closeEarly = c.closeEarly;
        mediation().options().reward = c.rewardOn;
        show(c.type);
        EXPECT_TRUE(results.empty()) << "the ad is playing";
        EXPECT_TRUE(ads.adTypes[c.type].displayed);
        advance(2000);
        ASSERT_EQ(results.size(), 1u) << "ended and hidden call back once";
        EXPECT_EQ(results[0].reward, c.expected);
        EXPECT_FALSE(ads.adTypes[c.type].displayed);
        EXPECT_TRUE(mediation().isLoaded(c.type)) << "loaded again for the next request";
    }
    // Four rows give exactly four pauses. The resume total has only a lower bound, so an extra
    // resume for the same ad passes, while a total below four fails.
    EXPECT_EQ(pauses, 4);
    EXPECT_GE(resumes, 4);
}

TEST_F(AdsTest, NoFillCompletesAtOnceAndLoadsForTheNextRequest) {
    // Fill goes off before initAds(), so the loads made at start-up find nothing and the first
    // request has no ad ready.
    mediation().options().fill = false;
    ads.initAds({.activate = true});
    // Taken after the start, so that the loads made by initAds() are not counted as the one the
    // request triggers.
    const int loads = mediation().loads();
    show("rewardedVideo");
    ASSERT_EQ(results.size(), 1u);
    EXPECT_FALSE(results[0].reward);
    EXPECT_EQ(mediation().loads(), loads + 1);
    mediation().options().fill = true;
    // The ad filled during this request is not used for it: the request is answered without a
    // show, and only the third one plays. The size of 2 is the first answer plus this one.
    show("rewardedVideo");
    EXPECT_EQ(results.size(), 2u) << "the load just started answered, but nothing was ready to show";
    results.clear();
    show("rewardedVideo");
    EXPECT_TRUE(results.empty()) << "now it plays";
}

// The first video starts at 0 ms and the second request comes at 1000 ms, halfway through. That
// request takes over the callback and uses it up at once, so when the video ends at 2000 ms nobody
// is left to call and results stays at one entry.
TEST_F(AdsTest, SecondRequestReplacesThePendingCallback) {
    ads.initAds({.activate = true});
    bool firstCalled = false;
    ads.showRewardedVideo({.callback = [&firstCalled](const AdResult&) { firstCalled = true; }});
    advance(1000);
    // The video is on screen: a request for it completes at once, to the new requester only.
    show("rewardedVideo");
    ASSERT_EQ(results.size(), 1u);
    EXPECT_FALSE(results[0].reward);
    advance(1000);
    EXPECT_FALSE(firstCalled) << "the earlier requester is never called";
    EXPECT_EQ(results.size(), 1u);
}

// The build is switched before initAds(). Unlike the mediation path, an interstitial is rewarded
// here too, and the mediation show count of 0 proves that the placeholder replaces the real ad.
TEST_F(AdsTest, SimulatorShowsItsTextFor2sAndRewardsEveryType) {
    useBuild({.store = "apple", .environment = "simulator"});
    ads.initAds({.activate = true});
    for (const auto& [type, text] :
         {std::pair{"rewardedVideo", "VIDEO AD"}, std::pair{"interstitial", "INTERSTIT"}}) {
        results.clear();
        show(type);
        EXPECT_EQ(standins::recordingStage().textsShown(), std::vector<std::string>{text});
        EXPECT_TRUE(standins::recordingStage().activityIndicator());
        advance(2000);
        ASSERT_EQ(results.size(), 1u);
        EXPECT_TRUE(results[0].reward);
        EXPECT_TRUE(standins::recordingStage().textsShown().empty());
        EXPECT_FALSE(standins::recordingStage().activityIndicator());
    }
    EXPECT_EQ(mediation().shows(), 0);
}

TEST_F(AdsTest, TrackingPromptOnceBeforeMediationOnAppleOnly) {
    // A denied tracking answer does not lower the consent passed to the mediation: that value
    // follows the consent link, which returns true, and the mediation starts all the same.
    services->att.setAnswer("denied");
    ads.initAds({.activate = true});
    EXPECT_EQ(services->att.prompts(), 1);
    EXPECT_TRUE(mediation().started());
    EXPECT_EQ(mediation().consent(), true);

    // Answered before: no prompt.
    Ads again;
    again.setPlatform(&mediation(), &services->att);
    again.initAds({.activate = true});
    EXPECT_EQ(services->att.prompts(), 1);

    // Google build: no tracking request at all.
    useBuild({.store = "google", .platform = "android"});
    // The status is set back to undecided so that the missing prompt can only come from the Google
    // build, not from the answer given earlier.
    services->att.setStatus("notDetermined");
    Ads google;
    google.setPlatform(&mediation(), &services->att);
    google.initAds({.activate = true});
    EXPECT_EQ(services->att.prompts(), 1);
}

TEST_F(AdsTest, WithoutActivateOrConsentTheMediationIsToldSo) {
    ads.initAds({.activate = false});
    EXPECT_FALSE(mediation().started());
    // The link is changed before the second initAds(), which passes the refusal on even though
    // activate is true.
    ads.setLinks({.consent = [](const std::string&) { return false; }});
    ads.initAds({.activate = true});
    EXPECT_EQ(mediation().consent(), false);
}

TEST_F(AdsTest, ImpressionBecomesThreeAnalyticsEvents) {
    // Analytics has its own consent link and must be started before the ad is shown, because
    // events sent earlier are dropped.
    analytics.setLinks({.consent = [](const std::string&) { return true; }});
    analytics.initAnalytics({});
    ads.initAds({.activate = true});
    show("interstitial");
    advance(2000);
    // Keyed by service, so a second event for the same service would overwrite the first: a size
    // of 3 proves three different services, not one event for each.
    std::map<std::string, Json> by;
    for (const auto& line : analyticsLines())
        if (line["t"] == "ad_impression") by[line["service"]] = line["params"];
    ASSERT_EQ(by.size(), 3u);
    EXPECT_EQ(by["appStats"]["adPlatform"], "KestrelleMediation");
    EXPECT_EQ(by["appStats"]["data"]["currency"], "USD");
    EXPECT_EQ(by["gameStats"]["version"], "12.5.0");
    EXPECT_EQ(by["gameStats"]["data"]["placement"], "GameViews.ResultScene");
    EXPECT_EQ(by["gameStats"]["data"]["creative_id"],
              serviceConfigs.ads().adMediation->adUnitIds.interstitial);
    // The attribution parameters are flat and carry the network name in lower case, while the
    // other two services nest theirs under "data".
    EXPECT_EQ(by["attribution"]["mediationNetwork"], "kestrellemediation");
    EXPECT_EQ(by["attribution"]["ad_unit"], serviceConfigs.ads().adMediation->adUnitIds.interstitial);
    EXPECT_EQ(by["attribution"]["revenue"], 0.0125);
}

} // namespace
