/*
 * Pins down the small global helpers for rounding, tables, random numbers, start-up and debug
 * printing. Most cases are a plain call and a compare, but the random seed, the store, the debug
 * flags and the printed lines are shared state that outlives a call. Tests that touch them
 * therefore seed, boot or clear first, and read the result afterwards.
 */
#include "Utils/Utils.h"

#include <gtest/gtest.h>

TEST(Utils, MathRoundTakesHalvesAwayFromZero) {
    // The negative halves matter: floor(x + 0.5) would turn -2.5 into -2 instead of -3.
    const std::pair<double, double> cases[] = {{2.5, 3}, {-2.5, -3}, {2.49, 2}, {-2.49, -2},
                                               {0.5, 1}, {-0.5, -1}, {0, 0},    {7, 7}};
    for (auto [in, out] : cases) EXPECT_EQ(mathRound(in), out) << in;
}

TEST(Utils, ReverseTableCopiesLastFirstAndLeavesTheInput) {
    const std::vector<int> list{1, 2, 3};
    EXPECT_EQ(reverseTable(list), (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(list, (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(reverseTable(std::vector<int>{}).empty());
    EXPECT_EQ(reverseTable(Json{"a", 2, nullptr}), (Json{nullptr, 2, "a"}));
    // An empty object comes back as an empty array, so the result's type can differ from the
    // input's.
    EXPECT_EQ(reverseTable(Json::object()), Json::array());
}

TEST(Utils, SortTableOrdersByFieldAndLeavesRecordsWithoutItInPlace) {
    Json list = Json::array({{{"i", 3}}, {{"i", 1}}, {{"i", 2}}});
    sortTable(list, "i");
    EXPECT_EQ(list, (Json::array({{{"i", 1}}, {{"i", 2}}, {{"i", 3}}})));
    Json mixed = Json::array({{{"x", 1}}, {{"x", 0}}, 5});
    sortTable(mixed, "x"); // must not crash; the record without the field compares as not less
    // Only the size is checked, so the order of a list mixing records and plain values is not
    // fixed by this test.
    EXPECT_EQ(mixed.size(), 3u);
}

TEST(Utils, SmallHelpers) {
    EXPECT_EQ(divisionByZero(6, 0), 0);
    EXPECT_EQ(divisionByZero(6, 3), 2);
    // The exact distance is the root of 9 + 19.36, about 5.33, so the helper returns a whole
    // number.
    EXPECT_EQ(distanceBetweenPoints({.start = {0, 0}, .finish = {3, 4.4}}), 5);
    EXPECT_TRUE(isDuplicatesInArray(std::vector<int>{1, 2, 1}));
    EXPECT_FALSE(isDuplicatesInArray(std::vector<int>{1, 2, 3}));
    EXPECT_EQ(findDuplicates(std::vector<std::string>{"a", "b", "a", "b", "c"}),
              (std::set<std::string>{"a", "b"}));
    EXPECT_EQ(countTable(Json{{"a", 1}, {"b", 2}}), 2u);
    EXPECT_EQ(clamp(5, 0, 3), 3);
}

TEST(Utils, ShuffleIsAPermutationAndRepeatableFromTheSeed) {
    std::vector<int> a(20), b;
    for (int i = 0; i < 20; ++i) a[i] = i;
    b = a;
    utils::seedRandom(42);
    shuffleTable(a);
    // Seeding again restarts the sequence; without it the second shuffle would continue where the
    // first stopped.
    utils::seedRandom(42);
    shuffleTable(b);
    EXPECT_EQ(a, b);
    std::vector<int> sorted = a;
    // Sorting back to 0..19 proves that no element was lost or doubled.
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < 20; ++i) EXPECT_EQ(sorted[i], i);
    for (int i = 0; i < 200; ++i) {
        const auto r = mathRandom(3, 5);
        // Both bounds are allowed results.
        ASSERT_TRUE(r >= 3 && r <= 5);
    }
}

TEST(Utils, BootForcesTheSimulatorStoreFromItsHostAndPrintsTheDebugLine) {
    struct Case {
        const char* platform;
        const char* environment;
        const char* reported;
        const char* expected;
    };
    const Case cases[] = {
        {"android", "simulator", "none", "google"},
        {"ios", "simulator", "none", "apple"},
        {"ios", "device", "google", "google"},
        {"android", "device", "amazon", "amazon"},
    };
    for (const auto& c : cases) {
        utils::boot({.platform = c.platform, .targetAppStore = c.reported, .environment = c.environment});
        // In the simulator the platform decides the store and the reported "none" is ignored; on a
        // device the reported store stands, even google on ios.
        EXPECT_EQ(targetAppStore.this_, c.expected) << c.platform << " " << c.environment;
    }
    utils::clearPrintedLines();
    utils::boot({.debugMode = true});
    EXPECT_TRUE(DebugMode);
    ASSERT_FALSE(utils::printedLines().empty());
    EXPECT_EQ(utils::printedLines().back(), "!!!!!! DebugMode ACTIVE!!!");
    // A boot without debugMode switches the flag off again, so it does not stay set for later
    // tests.
    utils::boot({});
    EXPECT_FALSE(DebugMode);
}

TEST(Utils, DebugPrintsOnlyWithDebugService) {
    utils::clearPrintedLines();
    DebugService = false;
    print_("hidden");
    processEventTable(Json{{"phase", "began"}}, "touch");
    EXPECT_TRUE(utils::printedLines().empty());
    DebugService = true;
    print_("shown");
    processEventTable(Json{{"phase", "began"}, {"path", "a\\b"}}, "touch");
    // Switched off before the assertions, because a failing ASSERT leaves the test at once and
    // would leave the flag on.
    DebugService = false;
    ASSERT_EQ(utils::printedLines().size(), 2u);
    EXPECT_EQ(utils::printedLines()[0], "shown");
    const std::string& ev = utils::printedLines()[1];
    // rfind from position 0 matching at 0 is a starts-with test.
    EXPECT_EQ(ev.rfind("touch : Process Event Table \nPHASE: began - - - - - - - - - - - -\n", 0), 0u);
    EXPECT_EQ(ev.find('\\'), std::string::npos);
}
