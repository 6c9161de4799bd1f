// Launch options, device facts, storage folders and the native stand-ins.
#include "engine/device.h"
#include "engine/native.h"
#include "engine/storage.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace engine;

// One full command line is parsed and then turned into device facts, so the parser and the
// derivation are checked together. The second half feeds in bad input, one fault at a time.
TEST(LaunchOptions, ParsesTheGamesOptionsAndReportsBadOnes) {
    const auto p = parseLaunchOptions(
        {"--headless", "--driver",   "--documents", "/tmp/d",        "--time",      "1700000000", "--seed",
         "7",          "--platform", "ios",         "--environment", "device",      "--store",    "none",
         "--screen",   "1080x1920",  "--locale",    "de_DE",         "--safe-area", "44,0,34,0"});
    EXPECT_TRUE(p.errors.empty());
    const auto& o = p.options;
    EXPECT_TRUE(o.headless && o.driver);
    EXPECT_EQ(*o.documents, "/tmp/d");
    EXPECT_EQ(*o.time, 1700000000);
    EXPECT_EQ(*o.seed, 7u);
    EXPECT_EQ(o.platform, Platform::Ios);
    EXPECT_EQ(o.environment, Environment::Device);
    EXPECT_EQ(*o.store, StoreKind::None);
    EXPECT_EQ(o.screenWidth, 1080);
    // The safe area is given with the top first, so "44,0,34,0" puts 44 at the top; the status bar
    // height below is derived from that same value.
    EXPECT_FLOAT_EQ(o.safeArea.top, 44);

    const auto d = makeDeviceInfo(o);
    EXPECT_EQ(d.platformName(), "ios");
    EXPECT_EQ(d.environmentName(), "device");
    // The locale "de_DE" is split here into a lower-case language and an upper-case country.
    EXPECT_EQ(d.language, "de");
    EXPECT_EQ(d.country, "DE");
    EXPECT_FLOAT_EQ(d.statusBarHeight, 44);

    const auto defaults = makeDeviceInfo(parseLaunchOptions(std::vector<std::string>{}).options);
    EXPECT_EQ(defaults.platformName(), "android");
    EXPECT_EQ(defaults.environmentName(), "simulator");
    EXPECT_EQ(defaults.storeName(), "google");

    // Each entry holds a single fault: an unknown word, a malformed or zero size, too few numbers,
    // or a missing value.
    for (std::vector<std::string> bad : std::vector<std::vector<std::string>>{{"--platform", "windows"},
                                                                              {"--screen", "100"},
                                                                              {"--screen", "0x5"},
                                                                              {"--time", "soon"},
                                                                              {"--safe-area", "1,2,3"},
                                                                              {"--locale", "x"},
                                                                              {"--bogus"},
                                                                              {"--documents"},
                                                                              {"--debug", "loud"},
                                                                              {"--debug", "mode"}}) {
        // A debug build accepts this switch, so the entry is no fault there. The order of the
        // conditions matters: entries such as "--bogus" have one element, and the second is read
        // only once the first is known to be "--debug".
        if (bad[0] == "--debug" && bad[1] == "mode" && debugSwitchesBuilt()) continue;
        const auto r = parseLaunchOptions(bad);
        // A bad value is used up together with its option, so "windows" is not reported again as a
        // stray argument. The options keep their defaults, here Android and a width of 750.
        EXPECT_EQ(r.errors.size(), 1u) << bad[0];
        EXPECT_EQ(r.options.platform, Platform::Android);
        EXPECT_EQ(r.options.screenWidth, 750);
    }
}

TEST(LaunchOptions, DebugSwitchesExistInDebugBuildsOnly) {
    const auto p = parseLaunchOptions({"--debug", "mode,video"});
    if (debugSwitchesBuilt()) {
        EXPECT_TRUE(p.errors.empty());
        EXPECT_TRUE(p.options.debug.mode && p.options.debug.video && !p.options.debug.service);
    } else {
        // Outside debug builds the option is refused as a whole: one error for two switches, and
        // none of them set.
        ASSERT_EQ(p.errors.size(), 1u);
        EXPECT_NE(p.errors[0].find("debug builds only"), std::string::npos) << p.errors[0];
        EXPECT_FALSE(p.options.debug.mode || p.options.debug.video || p.options.debug.service);
    }
}

TEST(LaunchOptions, TheAppsOwnOptionsAreKeptAndStillCheckedForValues) {
    // Names listed with a value take the next argument, while flags stand alone. Values are kept
    // as text under the option's full name, dashes included.
    const ExtraOptions extra{.withValue = {"--resources", "--run-ms"}, .flags = {"--verbose"}};
    const auto p = parseLaunchOptions({"--resources", "/r", "--verbose", "--store", "amazon"}, extra);
    EXPECT_TRUE(p.errors.empty());
    EXPECT_EQ(p.options.extra.at("--resources"), "/r");
    EXPECT_TRUE(p.options.extra.count("--verbose"));
    EXPECT_EQ(makeDeviceInfo(p.options).storeName(), "amazon");
    // Naming an option here does not excuse a missing value, which remains an error.
    EXPECT_EQ(parseLaunchOptions({"--run-ms"}, extra).errors.size(), 1u);
    EXPECT_FALSE(parseLaunchOptions({"--resources", "/r"}).errors.empty())
        << "unknown unless the app names it";
}

// Either separator works, an encoding suffix is dropped, and case is normalised, so "pt-br" gives
// "pt" and "BR". A four-letter script is skipped, so "zh-Hans-CN" keeps only "zh" and "CN". One
// malformed part, such as "Ha1s", refuses the whole text.
TEST(LaunchOptions, LocalesSplitInEveryCommonSpelling) {
    struct Case {
        const char* text;
        bool ok;
        const char* lang;
        const char* country;
    } cases[] = {
        {"en_US", true, "en", "US"},      {"pt-br", true, "pt", "BR"}, {"de_DE.UTF-8", true, "de", "DE"},
        {"fr", true, "fr", ""},           {"C", false, "", ""},        {"e1_US", false, "", ""},
        {"zh-Hans-CN", true, "zh", "CN"}, {"zh_Hans", true, "zh", ""}, {"zh-Ha1s-CN", false, "", ""}};
    for (const auto& c : cases) {
        std::string l, k;
        EXPECT_EQ(splitLocale(c.text, l, k), c.ok) << c.text;
        // The two outputs are compared only on success; nothing is promised about them after a
        // refusal.
        if (c.ok) {
            EXPECT_EQ(l, c.lang);
            EXPECT_EQ(k, c.country);
        }
    }
}

TEST(Storage, MakesTheFoldersAndKeepsNamesInsideThem) {
    const auto root = std::filesystem::path(KESTRELLE_TEST_OUTPUT_DIR) / "storage_docs";
    // Folders left by an earlier run would let the directory checks pass without anything being
    // created.
    std::filesystem::remove_all(root);
    const auto s = makeStorageFolders({.resourceRoot = "/res", .documents = root.string()});
    ASSERT_TRUE(s.ok) << s.error;
    EXPECT_TRUE(std::filesystem::is_directory(s.caches));
    EXPECT_TRUE(std::filesystem::is_directory(s.temporary));
    EXPECT_EQ(s.pathFor("save.json"), root.string() + "/save.json");
    EXPECT_EQ(s.pathFor("a.png", Folder::Resources), "/res/a.png");
    // An empty path is the refusal. It covers a step to the parent, a path that climbs out midway
    // ("a/../../b"), an absolute path and an empty name, so callers must check the result before
    // using it.
    for (const char* bad : {"../escape.json", "a/../../b", "/etc/passwd", ""})
        EXPECT_EQ(s.pathFor(bad), "") << bad;
    EXPECT_NE(s.pathFor("sub/..x/file"), "") << "a name that merely contains dots is fine";
}

TEST(Native, AlertsWaitForAnAnswerAndRunTheirCallbackOnce) {
    Native n(NativeMode::Recorded);
    int answered = -1, calls = 0;
    n.showAlert({.title = "T", .message = "M", .buttons = {"Yes", "No"}, .onComplete = [&](int i) {
                     answered = i;
                     ++calls;
                 }});
    ASSERT_EQ(n.pendingAlerts().size(), 1u);
    // A refused answer leaves the alert waiting, so the next one can still succeed. Once answered,
    // the alert is gone: the third call fails and the callback count stays at 1.
    EXPECT_FALSE(n.answerTopAlert(3)) << "no third button";
    EXPECT_TRUE(n.answerTopAlert(2));
    EXPECT_FALSE(n.answerTopAlert(1));
    EXPECT_EQ(answered, 2);
    EXPECT_EQ(calls, 1);
}

// An allowed scheme is not enough: a space or a line break in the link refuses it even under
// https.
TEST(Native, OnlyHttpsAndMailtoLinksOpen) {
    Native n(NativeMode::Recorded);
    struct Case {
        const char* url;
        bool opens;
    } cases[] = {{"https://example.org/app?id=1", true}, {"mailto:support@example.org?subject=Hi", true},
                 {"http://example.org", false},          {"file:///etc/passwd", false},
                 {"javascript:alert(1)", false},         {"https://x.org/a b", false},
                 {"https://x.org/\n--help", false},      {"--version", false}};
    for (const auto& c : cases)
        EXPECT_EQ(n.openUrl(c.url).opened, c.opens) << c.url;
    // The count equals the table's accepted rows, so refused links are not recorded. Adding an
    // accepted row means raising it.
    EXPECT_EQ(n.openedUrls().size(), 2u) << "headless links are recorded, not opened";
}

TEST(Native, NotificationsDeliverWhenDueAndSetTheBadge) {
    Native n(NativeMode::Recorded);
    const auto a = n.scheduleNotification("present", 1000, 1);
    n.scheduleNotification("later", 5000, 3);
    // One second early nothing is delivered; at exactly 1000 the first is, so the due time is
    // inclusive.
    n.deliverDue(999);
    EXPECT_EQ(n.notifications().size(), 2u);
    EXPECT_EQ(n.badge(), 0);
    n.deliverDue(1000);
    EXPECT_EQ(n.notifications().size(), 1u);
    // The badge takes the delivered notification's own number, 1; the 3 belongs to the one still
    // waiting.
    EXPECT_EQ(n.badge(), 1);
    // A delivered notification has left the list, so its id can no longer be cancelled. The next
    // call then clears the one due at 5000.
    EXPECT_FALSE(n.cancelNotification(a));
    n.cancelAllNotifications();
    EXPECT_TRUE(n.notifications().empty());
}
