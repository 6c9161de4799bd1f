/*
 * Checks the global serviceConfigs object for different platforms, stores and environments.
 * useStore boots the program with one combination, after which accessors such as ads(),
 * analytics() and urls() answer for it until the next boot. The object is shared by all the tests
 * here, so platform links and the review flag have to be put back after use, and a test that
 * depends on the store boots first. The later tests cover opening links, the review prompt and
 * settings loaded from a file.
 */
#include "GameModel/ServiceConfigs.h"
#include "config.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// Notes what the platform hooks are asked to do. The functions from links() capture this, so the
// recorder must outlive their use; the tests install empty links before it goes out of scope.
struct LinkRecorder {
    std::vector<std::string> opened;
    // Read at each call, so a test can change the answer after the links are installed.
    bool canOpen = true;
    std::function<void(const std::string&)> reviewCallback;
    int reviews = 0;
    PlatformLinks links() {
        return {.canOpenUrl = [this](const std::string&) { return canOpen; },
                .openUrl = [this](const std::string& u) { opened.push_back(u); },
                .initReview = [this](std::function<void(const std::string&)> cb) { reviewCallback = cb; },
                .showReview = [this] { ++reviews; }};
    }
};

// Can be called several times in one test, each boot replacing the one before. The store stays
// "none" for the simulator cases, which name no store.
void useStore(const char* platformName, const char* env, const char* store = "none") {
    utils::boot({.platform = platformName, .targetAppStore = store, .environment = env});
}

} // namespace

TEST(ServiceConfigs, SimulatorHasNoCloudAndNoConsentRulesetOnEitherHost) {
    // The simulator decides here whatever the host is: no cloud and no consent ruleset, while the
    // four consent templates are still listed.
    for (const char* host : {"ios", "android"}) {
        useStore(host, "simulator");
        EXPECT_FALSE(serviceConfigs.gameserver().cloud) << host;
        EXPECT_FALSE(serviceConfigs.privacy().rulesetId) << host;
        EXPECT_EQ(serviceConfigs.privacy().templateIds.size(), 4u);
    }
    useStore("ios", "device", "apple");
    EXPECT_TRUE(serviceConfigs.gameserver().cloud);
    EXPECT_TRUE(serviceConfigs.privacy().rulesetId);
    useStore("android", "device", "google");
    EXPECT_FALSE(serviceConfigs.gameserver().cloud);
}

TEST(ServiceConfigs, PerStoreSettingsHaveTheirForms) {
    useStore("ios", "device", "apple");
    auto ads = serviceConfigs.ads();
    // The setting is an optional flag, so having a value and being true are two checks. On Android
    // it has no value at all.
    ASSERT_TRUE(ads.att);
    EXPECT_TRUE(*ads.att);
    ASSERT_TRUE(ads.adMediation);
    EXPECT_EQ(ads.adMediation->adUnitIds.rewardedVideo.size(), 16u);
    auto an = serviceConfigs.analytics();
    // Stops the test here if one is absent, since the lines below dereference them.
    ASSERT_TRUE(an.gameStats && an.attribution && an.appStats);
    // Just the lengths of the keys are checked, so other keys of the same form would pass as well.
    EXPECT_EQ(an.gameStats->gameKey.size(), 32u);
    EXPECT_EQ(an.gameStats->gameSecret.size(), 40u);
    EXPECT_EQ(an.gameStats->build, "1.0.5");
    EXPECT_EQ(an.attribution->appId.size(), 10u);
    EXPECT_EQ(an.attribution->devKey.size(), 22u);
    EXPECT_NE(serviceConfigs.urls().applink.find("/app/id"), std::string::npos);

    useStore("android", "device", "google");
    EXPECT_FALSE(serviceConfigs.ads().att);
    EXPECT_EQ(serviceConfigs.analytics().attribution->appId, "org.quellor.kestrelle");
    EXPECT_NE(serviceConfigs.urls().applink.find("?id=org.quellor.kestrelle"), std::string::npos);

    useStore("android", "device", "amazon");
    EXPECT_FALSE(serviceConfigs.analytics().gameStats);
    EXPECT_FALSE(serviceConfigs.ads().adMediation);
    EXPECT_EQ(serviceConfigs.ads().adTypes.size(), 2u);
    // For this store the link is the privacy address cut off before "/menu", not a store page.
    EXPECT_EQ(serviceConfigs.urls().applink, serviceConfigs.urls().privacy.substr(0, serviceConfigs.urls().privacy.find("/menu")));
}

TEST(ServiceConfigs, FixedTables) {
    EXPECT_EQ(serviceConfigs._files.game, "gameobjects.json");
    ASSERT_EQ(serviceConfigs._iaps.size(), 5u);
    // The order of the table counts, as the first entry is checked by position.
    EXPECT_EQ(serviceConfigs._iaps.front().key, "hints_100_sale");
    // iap() looks up by key and returns null for an unknown one, while iapByProductIdentifier()
    // uses the store's name for the product, here "iap.keys_10" for the key "keys_10".
    EXPECT_EQ(serviceConfigs.iap("coins_600")->products_economy.at("coin"), 600);
    EXPECT_EQ(serviceConfigs.iapByProductIdentifier("iap.keys_10")->key, "keys_10");
    EXPECT_EQ(serviceConfigs.iap("nothing"), nullptr);
    EXPECT_EQ(serviceConfigs.audio().sounds.at("hintshow").loops, -1);
    EXPECT_FALSE(serviceConfigs.audio().sounds.at("clickTap").loops);
    EXPECT_EQ(serviceConfigs.locales().country.countries.size(), 65u);
    EXPECT_EQ(serviceConfigs.locales().country.countries.back(), "VN");
    EXPECT_EQ(serviceConfigs._anal.tutor.at("completed"), "Tutor:Completed");
    EXPECT_EQ(serviceConfigs.preferences(), (Json{{"soundon", true}, {"advertisinggame", false}}));
    EXPECT_EQ(config::application().content.width, 750);
    EXPECT_EQ(config::application().metadata.build, config::application().metadata.engineBuild);
}

TEST(ServiceConfigs, LinksOpenOnlyWhenThePlatformCanAndOnlySafeSchemes) {
    LinkRecorder rec;
    serviceConfigs.setPlatformLinks(rec.links());
    EXPECT_TRUE(serviceConfigs.openUrl("https://example.org/help"));
    EXPECT_TRUE(serviceConfigs.openUrl("mailto:support@example.org"));
    // The recorder would agree to open anything at this point, so it is the scheme alone that gets
    // these two refused.
    EXPECT_FALSE(serviceConfigs.openUrl("javascript:alert(1)"));
    EXPECT_FALSE(serviceConfigs.openUrl("file:///etc/passwd"));
    rec.canOpen = false;
    EXPECT_FALSE(serviceConfigs.openUrl("https://example.org/other"));
    // The three refused addresses must not have reached openUrl at all, which the exact list
    // shows.
    EXPECT_EQ(rec.opened, (std::vector<std::string>{"https://example.org/help", "mailto:support@example.org"}));
    serviceConfigs.setPlatformLinks({});
}

TEST(ServiceConfigs, ReviewOpensTheStoreLinkUntilThePromptIsReady) {
    useStore("android", "device", "google");
    LinkRecorder rec;
    serviceConfigs.setPlatformLinks(rec.links());
    // The flag lives in the shared object, so it is cleared before the start and again at the end,
    // whatever ran earlier.
    serviceConfigs._review.ready = false;
    // Hands the review callback to the platform; until it reports "ready", performReview opens the
    // store link instead.
    serviceConfigs.initConfigs();
    serviceConfigs.review().performReview();
    ASSERT_EQ(rec.opened.size(), 1u);
    EXPECT_EQ(rec.opened[0], serviceConfigs.urls().applink);
    EXPECT_EQ(rec.reviews, 0);
    // Calling an empty std::function would throw, so the test stops here if no callback was handed
    // over.
    ASSERT_TRUE(rec.reviewCallback);
    rec.reviewCallback("ready");
    serviceConfigs.review().performReview();
    EXPECT_EQ(rec.reviews, 1);
    // Still one link: once the prompt is ready it replaces the store link and is not shown in
    // addition to it.
    EXPECT_EQ(rec.opened.size(), 1u);
    serviceConfigs.setPlatformLinks({});
    serviceConfigs._review.ready = false;
}

TEST(ServiceConfigs, DeploymentSettingsReplacePlaceholdersAndABadFileKeepsThem) {
    const auto dir = std::filesystem::path(KESTRELLE_TEST_OUTPUT_DIR) / "settings";
    std::filesystem::create_directories(dir);
    useStore("android", "device", "google");
    // A copy of the text, so it keeps the earlier value for comparison after the loads below.
    const std::string placeholder = serviceConfigs.ads().adMediation->adUnitIds.interstitial;
    std::ofstream(dir / "bad.json") << "{ not json";
    // Unreadable JSON is reported as failure and changes no setting.
    EXPECT_FALSE(serviceConfigs.loadDeploymentSettings((dir / "bad.json").string()));
    EXPECT_EQ(serviceConfigs.ads().adMediation->adUnitIds.interstitial, placeholder);
    // The key starts with the store, followed by the path to the field inside its ad settings.
    std::ofstream(dir / "good.json") << R"({"google.adUnitIds.interstitial":"aaaabbbbccccdddd"})";
    EXPECT_TRUE(serviceConfigs.loadDeploymentSettings((dir / "good.json").string()));
    EXPECT_EQ(serviceConfigs.ads().adMediation->adUnitIds.interstitial, "aaaabbbbccccdddd");
    // A file that does not exist counts as success and keeps the value loaded before, without
    // going back to the placeholder. Only a file that is present but broken is an error.
    EXPECT_TRUE(serviceConfigs.loadDeploymentSettings((dir / "absent.json").string()));
    EXPECT_EQ(serviceConfigs.ads().adMediation->adUnitIds.interstitial, "aaaabbbbccccdddd");
}
