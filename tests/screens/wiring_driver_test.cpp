// What the game binary connects to its platform, seen through the driver: the settings' mail
// link and review prompt, the daily reminder in the engine's notification store and its badge,
// the country from the device's locale, the placement of ad impressions, the simulator's shop
// prices and purchases, the tracking answer kept across starts, the delivered analytics events,
// and the protocol's own answers (disabled buttons, blank and comment lines, debug switches).
#include "fresh_folder.h"
#include "game_session.h"

#include "engine/device.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The clock every session made by start() begins with, in seconds. Being fixed, it lets a test
// work out due times, such as a day later at kEpoch + 86400.
constexpr int64_t kEpoch = 1800000000;

// Each test writes the save files it needs, starts the game on them, drives it by the names of its
// controls and then reads the driver's JSON state or the files the game left behind.
class WiringDriver : public ::testing::Test {
protected:
    // A folder of the test's own holding the documents and everything kept beside them (the
    // preference store, the caches, the cloud account).
    void SetUp() override { root = testfolders::freshFolder("wiring"); }
    // Another name gives a separate folder under the same root, so a test can start several
    // players who share no saved progress. The default name is for tests that want one player, or
    // the same player twice.
    fs::path documents(const std::string& name = "documents") const { return root / name; }

    // A player past the tutorial at picture 3 with `coins`.
    void pastTheTutorial(const fs::path& docs, int coins = 0) {
        // An output stream does not create missing folders, so this comes first. Both files have
        // to be complete before start(), since the game is to find them when it opens.
        fs::create_directories(docs);
        std::ofstream(docs / "gameobjects.json") << json{
            {"studyManager", {{"completed", true}}},
            {"questionManager",
             {{"quiestionIndex", 3}}}}.dump();
        // The whole purse is written, not just the coins: 5 loupes and no keys, so balances start
        // from known values.
        std::ofstream(docs / "economyobjects.json")
            << json::array(
                   {{{"id", "coin"}, {"v", coins}}, {{"id", "loupe"}, {"v", 5}}, {{"id", "key"}, {"v", 0}}})
                   .dump();
    }
    // The start is checked with EXPECT because gtest's ASSERT cannot be used in a function that
    // returns a value. The session is handed back even when the check fails.
    std::unique_ptr<GameSession> start(const fs::path& docs, std::vector<std::string> extra = {}) {
        auto game = std::make_unique<GameSession>(
            docs, GameSession::Options{.extra = std::move(extra), .epoch = kEpoch});
        EXPECT_TRUE(game->started());
        return game;
    }
    // From the start through the daily present's alert and its list back to the menu.
    static void toMenu(GameSession& game) {
        // A player past the tutorial is met by this alert on the first visit to the menu. Its
        // button leads to the list of days, and only the way back from there gives a menu with
        // nothing lying over it.
        ASSERT_TRUE(game.waitOverlay("AlertOverlay", 5000));
        ASSERT_TRUE(game.tapon("alert.ok"));
        ASSERT_TRUE(game.waitScene("GameEverydaysScene"));
        ASSERT_TRUE(game.tapon("panel.back"));
        ASSERT_TRUE(game.waitScene("menu"));
    }
    static void openShop(GameSession& game) {
        ASSERT_TRUE(game.tapon("panel.coin"));
        ASSERT_TRUE(game.waitOverlay("OfferOverlay"));
    }
    static json savedPreferences(const fs::path& docs) {
        // With exceptions switched off, a missing or broken file parses to a discarded value
        // instead of throwing here.
        return json::parse(std::ifstream(docs / "preferencesdata.json"), nullptr, false);
    }

    fs::path root;
};

TEST_F(WiringDriver, SettingsWriteToUsOpensTheMailLinkAndRateTheGameTheReviewOrTheStorePage) {
    // The extra arguments of a start, then the number of review prompts and the links it must lead
    // to, in the order they are opened.
    struct Case {
        std::vector<std::string> build;
        int reviews;
        std::vector<std::string> urls;
    };
    const std::string mail = "mailto:support@kestrelle.example.org";
    // With a store, rating asks for a review and opens no link. The last case has none, so the
    // count stays 0 and the game's web page follows the mail link.
    const std::vector<Case> cases = {
        {{}, 1, {mail}}, // the simulator, on its host's Google store
        {{"--platform", "ios", "--environment", "device"}, 1, {mail}},
        {{"--environment", "device", "--store", "none"}, 0, {mail, "https://kestrelle.example.org"}},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(json(c.build).dump());
        // A new folder for each case, so that no player inherits what an earlier one has already
        // done.
        const auto docs = documents("documents" + std::to_string(n++));
        pastTheTutorial(docs);
        auto game = start(docs, c.build);
        toMenu(*game);
        ASSERT_TRUE(game->tapon("panel.settings"));
        ASSERT_TRUE(game->waitOverlay("SettingsOverlay"));
        // Mail goes before rating because the list of links is compared in order.
        ASSERT_TRUE(game->tapon("settings.mail"));
        ASSERT_TRUE(game->tapon("settings.rate"));
        game->advance(300); // a button acts once its release has played
        const json native = game->state()["native"];
        EXPECT_EQ(native["reviewRequests"], c.reviews);
        EXPECT_EQ(native["urls"], json(c.urls));
    }
}

TEST_F(WiringDriver, TheDailyReminderIsThePlatformsAndSetsTheBadgeWhileTheAppIsAway) {
    pastTheTutorial(documents());
    auto game = start(documents(), {"--platform", "ios"});
    toMenu(*game);
    json s = game->state()["notifications"];
    ASSERT_EQ(s["scheduled"].size(), 1u) << s.dump();
    EXPECT_FALSE(s["scheduled"][0]["alert"].get<std::string>().empty());
    const int64_t due = s["scheduled"][0]["time"];
    // The reminder is due one day after the start. The 30 seconds leave room for the time that
    // passes on the way to the menu before it is scheduled.
    EXPECT_NEAR(due, kEpoch + 86400, 30);
    EXPECT_EQ(s["badge"], 0);

    // The phone delivers it while the app is in the background, and clears the badge on iOS at
    // the next time the app is left.
    ASSERT_TRUE(game->ok("suspend"));
    // The clock jumps only after the suspend, so the due time passes while the app is away. A
    // minute beyond it leaves no doubt that the reminder is due.
    ASSERT_TRUE(game->ok("clock " + std::to_string(due + 60)));
    game->advance(100);
    s = game->state()["notifications"];
    EXPECT_TRUE(s["scheduled"].empty()) << s.dump();
    EXPECT_EQ(s["badge"], 1);
    ASSERT_TRUE(game->ok("resume"));
    // Coming back does not clear the badge; it is still 1 here and drops to 0 only with the second
    // suspend.
    EXPECT_EQ(game->state()["notifications"]["badge"], 1);
    ASSERT_TRUE(game->ok("suspend"));
    EXPECT_EQ(game->state()["notifications"]["badge"], 0);
}

TEST_F(WiringDriver, TheCountryIsDetectedFromTheDevicesLocale) {
    // The last two are the edge cases: an encoding after the region must be ignored, and a region
    // that is not accepted, QQ, ends as EN.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"de_DE", "DE"}, {"en_GB", "GB"}, {"fr_FR.UTF-8", "FR"}, {"sv_QQ", "EN"}};
    int n = 0;
    for (const auto& [locale, country] : cases) {
        SCOPED_TRACE(locale);
        // Each locale needs a player with no saved country, or an earlier answer could be read in
        // place of a new detection.
        const auto docs = documents("documents" + std::to_string(n++));
        auto game = start(docs, {"--locale", locale});
        game->advance(3000);
        // The preferences are read only after the game has ended, when it has no more to write.
        EXPECT_EQ(game->quit(), 0);
        EXPECT_EQ(savedPreferences(docs)["countryid"], country);
    }
}

TEST_F(WiringDriver, AnAdImpressionNamesTheScreenItWasShownOn) {
    pastTheTutorial(documents());
    auto game = start(documents(), {"--environment", "device"});
    toMenu(*game);
    openShop(*game);
    ASSERT_TRUE(game->tapon("shop.row.4")); // a video for a loupe
    game->advance(3000);
    int impressions = 0;
    const json events = game->state()["analytics"];
    for (const auto& e : events) {
        if (e["t"] != "ad_impression") continue;
        ++impressions;
        const json& p = e["params"];
        // The placement lies in a different spot for each service: under data for gameStats,
        // directly in the parameters for attribution. An event of another service is given the
        // expected value itself, so it is only counted.
        const json placement = e["service"] == "gameStats"     ? p["data"]["placement"]
                               : e["service"] == "attribution" ? p["placement"]
                                                               : json("GameViews.OfferOverlay");
        EXPECT_EQ(placement, "GameViews.OfferOverlay") << e.dump();
    }
    EXPECT_EQ(impressions, 3) << "one report to each analytics service";
}

TEST_F(WiringDriver, TheSimulatorsShopShowsTheFallbackPricesAndItsPurchasesFollowTheStore) {
    pastTheTutorial(documents());
    auto game = start(documents());
    toMenu(*game);
    const json p = game->state()["purchases"];
    EXPECT_TRUE(p["simulated"].get<bool>());
    EXPECT_EQ(p["prices"]["iap.coins_600"], "$4.99");
    EXPECT_EQ(p["prices"]["iap.hints_100_sale"], "$14.99");
    // The prices above are therefore shown without a single product request having been made.
    EXPECT_EQ(game->send("service store state")["productRequests"], 0)
        << "the simulator asks the store nothing";

    openShop(*game);
    // Queues one outcome, which the next purchase uses up. The first tap is cancelled and leaves 0
    // coins; the second finds the queue empty and brings the balance to 600.
    ASSERT_TRUE(game->ok("service store next cancelled"));
    ASSERT_TRUE(game->tapon("shop.row.2")); // 600 coins
    game->advance(2500);
    EXPECT_EQ(game->balance("coin"), 0);
    ASSERT_TRUE(game->tapon("shop.row.2")); // nothing queued: bought
    game->advance(2500);
    EXPECT_EQ(game->balance("coin"), 600);
}

TEST_F(WiringDriver, AStoreErrorShowsAllOfItsText) {
    pastTheTutorial(documents());
    auto game = start(documents(), {"--environment", "device"});
    toMenu(*game);
    openShop(*game);
    // Everything after the number is the error's text, spaces included. The run of three spaces
    // comes out as one in the message, and the words behind it must not be cut off.
    ASSERT_TRUE(game->ok("service store next error 2 The card was   declined"));
    ASSERT_TRUE(game->tapon("shop.row.2"));
    game->advance(500);
    const json alerts = game->state()["native"]["alerts"];
    // Fatal, because the message is read from the first alert.
    ASSERT_EQ(alerts.size(), 1u) << alerts.dump();
    EXPECT_EQ(alerts[0]["message"], "Type: 2\nThe card was declined");
    // A failed purchase must not credit the coins.
    EXPECT_EQ(game->balance("coin"), 0);
}

TEST_F(WiringDriver, TheTrackingAnswerIsKeptAcrossStarts) {
    // The first start asks (the stand-in answers "authorized"); the player then changes it in
    // the phone's settings. The next start asks nothing and reads the changed answer.
    const std::vector<std::string> apple = {"--platform", "ios", "--environment", "device"};
    // Both runs use the same documents folder; what is kept there is all that links them, since
    // each run is a new session.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        auto game = start(documents(), apple);
        game->advance(3000);
        const json att = game->send("service att state");
        EXPECT_EQ(att["status"], run == 0 ? "authorized" : "denied");
        // Prompts are counted per start, so the second run shows 0, not the 1 of the first.
        EXPECT_EQ(att["prompts"], run == 0 ? 1 : 0) << "asked once, on the first start only";
        if (run == 0) {
            // Changed after the first run's checks and before it quits, so the second start can
            // only read "denied" if the change was kept.
            ASSERT_TRUE(game->ok("service att status denied"));
        }
        EXPECT_EQ(game->quit(), 0);
    }
}

TEST_F(WiringDriver, StateListsTheAnalyticsEventsDelivered) {
    auto game = start(documents());
    game->advance(3000);
    const json events = game->state()["analytics"];
    std::vector<json> logged;
    std::ifstream in(documents() / "analytics.jsonl");
    for (std::string line; std::getline(in, line);)
        logged.push_back(json::parse(line));
    // Fatal, because the last element of the log is read below.
    ASSERT_FALSE(logged.empty());
    ASSERT_TRUE(events.is_array());
    // The state lists no more than 50 events while the log file holds them all: 70 logged would
    // give 50, and 12 logged would give 12.
    ASSERT_EQ(events.size(), std::min<size_t>(logged.size(), 50));
    // The newest event comes last in both, so a longer log loses its oldest entries from the
    // state, not its latest.
    EXPECT_EQ(events.back(), logged.back());
    for (const auto& e : events)
        EXPECT_TRUE(e.contains("service") && e.contains("t") && e.contains("params")) << e.dump();
}

TEST_F(WiringDriver, FindTellsADisabledButtonTakesNoTaps) {
    // The empty purse is the point: a row paid for in coins cannot be afforded, while one paid for
    // with money still can.
    pastTheTutorial(documents(), 0);
    auto game = start(documents());
    toMenu(*game);
    openShop(*game);
    game->advance(500);
    // Reads the first object found under the name, so the name must match something on the screen.
    const auto takesTaps = [&](const std::string& name) {
        return game->send("find " + name)["objects"][0]["takesTaps"].get<bool>();
    };
    EXPECT_TRUE(takesTaps("shop.row.2"));
    EXPECT_FALSE(takesTaps("shop.row.3")) << "100 coins for a loupe, with no coins";
}

TEST_F(WiringDriver, EveryLineGetsOneAnswerBlankAndCommentLinesToo) {
    const auto script = root / "script.txt", answers = root / "answers.txt";
    // Seven lines in all: a command, an empty line, one of spaces, a comment, a command, a
    // commented-out quit and the real one. The temporary stream closes at the end of the
    // statement, so the script is complete before the shell reads it.
    std::ofstream(script) << "advance 100\n\n   \n# a comment\nstate\n#quit\nquit\n";
    // Run through the shell rather than a GameSession, so that the raw lines go in and come out
    // untouched. The quotes hold paths with spaces together, and the error output is dropped so
    // that only answers reach the file.
    const std::string command = std::string("'") + KESTRELLE_BINARY_DIR +
                                "/game/kestrelle' --headless --driver --documents '" + documents().string() +
                                "' < '" + script.string() + "' > '" + answers.string() + "' 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::vector<json> out;
    std::ifstream in(answers);
    for (std::string line; std::getline(in, line);)
        out.push_back(json::parse(line, nullptr, false));
    // Fatal, because the answers are picked by index below. Had the commented-out quit run, the
    // answers would end at the sixth.
    ASSERT_EQ(out.size(), 7u);
    for (const auto& a : out)
        EXPECT_EQ(a.value("ok", false), true) << a.dump();
    EXPECT_EQ(out[1]["skipped"], "blank");
    EXPECT_EQ(out[2]["skipped"], "blank");
    EXPECT_EQ(out[3]["skipped"], "comment");
    EXPECT_TRUE(out[4].contains("state"));
    EXPECT_EQ(out[5]["skipped"], "comment") << "a commented-out command does not run";
}

TEST_F(WiringDriver, DebugSwitchesExistInDebugBuildsOnly) {
    auto game = start(documents(), {"--debug", "mode"});
    // The same test serves both kinds of build. Without the switches the game must refuse the
    // argument, so the command fails and the exit code is not 0.
    if (!engine::debugSwitchesBuilt()) {
        EXPECT_FALSE(game->ok("advance 100")) << "a build without the switches refuses to start";
        EXPECT_NE(game->finish(), 0);
        return;
    }
    game->advance(3000);
    bool open = false;
    const json log = game->state()["log"];
    // The line may stand anywhere in the log but must match in full.
    for (const auto& line : log)
        open = open || line == "bonus pictures open";
    EXPECT_TRUE(open) << "debug mode opens the bonus pictures of a new player";
}

} // namespace
