/*
 * Checks how the economy manager picks its starting balances, applies prices to them and writes
 * them back. Loading takes the cloud copy if it holds a usable balance, else the local file, and
 * fills gaps with defaults. Spending and saving then work on those loaded balances, so a manager
 * has to be loaded before either. The tests put files in the documents folder or pass a cloud
 * object, load a fresh manager, and compare its balances, its saved document and the lines it
 * printed.
 */
#include "business_support.h"

#include "BusinessLayer/Managers/EconomyManager.h"

using namespace modeltest;

namespace {

// A map sorts by id, so comparisons made through it ignore the manager's own order; tests that
// care about order look at the list directly.
std::map<std::string, int64_t> balances(const EconomyManager& m) {
    std::map<std::string, int64_t> out;
    for (const auto& e : m.economyObjects())
        out[e.id()] = e.valueCurrent();
    return out;
}

using Balances = std::map<std::string, int64_t>;

} // namespace

using EconomyTest = ModelTest;

// Each block needs a new manager because a second load on the same one does nothing. The documents
// folder is shared by the blocks, so a file written in one is still there in the next.
TEST_F(EconomyTest, BalancesComeFromTheCloudElseTheFileElseTheDefaults) {
    {
        EconomyManager m;
        m.loadEconomyObjects();
        EXPECT_EQ(balances(m), (Balances{{"coin", 10}, {"loupe", 6}, {"key", 2}}));
        EXPECT_EQ(m.economyObjects()[0].id(), "coin");
    }
    writeDoc("economyobjects.json", R"([{"id": "coin", "v": 250}])");
    {
        EconomyManager m;
        m.loadEconomyObjects();
        EXPECT_EQ(balances(m), (Balances{{"coin", 250}, {"loupe", 6}, {"key", 2}}));
        writeDoc("economyobjects.json", R"([{"id": "coin", "v": 1}])");
        m.loadEconomyObjects(); // once only
        EXPECT_EQ(m.getEconomy("coin")->valueCurrent(), 250);
    }
    {
        // The file still says coin 1 at this point, yet coin is expected at its default of 10: a
        // usable cloud copy replaces the file as a whole, and its gaps are filled from the
        // defaults. The loupe's 0 is a real balance and not a gap.
        const Json cloud = {
            {"economyobjects.json", {{{"id", "key"}, {"v", 40}}, {{"id", "loupe"}, {"v", 0}}}}};
        EconomyManager m;
        m.loadEconomyObjects({.serverObjects = &cloud});
        EXPECT_EQ(balances(m), (Balances{{"coin", 10}, {"loupe", 0}, {"key", 40}}));
    }
    // Entries are judged one by one: the bad ones fall back to their defaults while the valid key
    // balance of 7 is kept.
    copyToDocs(fixture("malformed/economyobjects_bad.json"), "economyobjects.json");
    {
        EconomyManager m;
        m.loadEconomyObjects();
        // "lots" and 2.5 are not whole numbers; "gem" is no currency of the game.
        EXPECT_EQ(balances(m), (Balances{{"coin", 10}, {"loupe", 6}, {"key", 7}}));
        EXPECT_FALSE(m.getEconomy("gem"));
    }
    writeDoc("economyobjects.json", "{");
    {
        EconomyManager m;
        m.loadEconomyObjects();
        EXPECT_EQ(balances(m), (Balances{{"coin", 10}, {"loupe", 6}, {"key", 2}}));
    }
}

// In a price, negative amounts are spent and positive ones granted. The price passes or fails as a
// whole: with 2 keys, a price of -3 keys and +5 coins would leave -1 keys, so the coins are not
// granted either.
TEST_F(EconomyTest, SpendRuleNeverTakesABalanceBelowZero) {
    struct Case {
        const char* what;
        Balances start;
        EconomyPrice price;
        bool ok;
        std::optional<std::string> key;
        Balances after;
    };
    const Case cases[] = {
        {"down to exactly 0", {{"loupe", 1}}, {{"loupe", -1}}, true, std::nullopt, {{"loupe", 0}}},
        {"short", {{"loupe", 0}}, {{"loupe", -1}}, false, "loupe", {{"loupe", 0}}},
        {"short key blocks the coin grant",
         {{"key", 2}, {"coin", 10}},
         {{"key", -3}, {"coin", 5}},
         false,
         "key",
         {{"key", 2}, {"coin", 10}}},
        {"several currencies at once",
         {{"key", 5}, {"coin", 100}, {"loupe", 0}},
         {{"key", -5}, {"coin", -40}, {"loupe", 3}},
         true,
         std::nullopt,
         {{"key", 0}, {"coin", 60}, {"loupe", 3}}},
        {"a grant always passes", {{"coin", 0}}, {{"coin", 6}}, true, std::nullopt, {{"coin", 6}}},
        {"zero is no spend", {{"coin", 0}}, {{"coin", 0}}, true, std::nullopt, {{"coin", 0}}},
        {"a currency the game lacks cannot be paid",
         {{"coin", 10}},
         {{"gem", -1}, {"coin", -1}},
         false,
         "gem",
         {{"coin", 10}}},
    };
    for (const auto& c : cases) {
        // The starting balances go in as a cloud copy, so no file has to be written for each case.
        Json saved = Json::array();
        for (const auto& [id, v] : c.start)
            saved.push_back({{"id", id}, {"v", v}});
        const Json cloud = {{"economyobjects.json", saved}};
        EconomyManager m;
        m.loadEconomyObjects({.serverObjects = &cloud});

        // The check must not change anything itself: if it already took the price, the spend after
        // it would miss the balances expected below.
        const auto check = m.checkCanSpend(c.price);
        EXPECT_EQ(check.result, c.ok) << c.what;
        const auto result = m.spend(c.price);
        EXPECT_EQ(result.result, c.ok) << c.what;
        EXPECT_EQ(result.key, c.key) << c.what;
        if (c.ok) {
            EXPECT_EQ(result.price, c.price) << c.what;
        }
        // Only currencies the game has may be listed in the expected balances, as the lookup
        // result is used without a check; that is why "gem" is missing there.
        for (const auto& [id, v] : c.after)
            EXPECT_EQ(m.getEconomy(id)->valueCurrent(), v) << c.what << " " << id;
    }
}

// The first value is 2^64 - 1, too large for a signed 64-bit balance. It is first held to
// 9223372036854775807, the number the message shows, and then to the top of the allowed range.
// Both limits themselves, 0 and 999999999, load without a message.
TEST_F(EconomyTest, BalancesOutOfRangeAreBroughtInsideWithOneLineEach) {
    struct Case {
        std::string saved;
        int64_t coin;
        std::string line; // "" for none
    } cases[] = {
        {"18446744073709551615", EconomyManager::maxBalance,
         "loadEconomyObjects: the coin balance 9223372036854775807 is out of range, kept as 999999999"},
        {"-5", 0, "loadEconomyObjects: the coin balance -5 is out of range, kept as 0"},
        {"999999999", 999999999, ""},
        {"0", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.saved);
        // Lines from the previous case would otherwise be counted in this one.
        utils::clearPrintedLines();
        writeDoc("economyobjects.json", R"([{"id": "coin", "v": )" + c.saved + "}]");
        EconomyManager m;
        m.loadEconomyObjects();
        EXPECT_EQ(m.getEconomy("coin")->valueCurrent(), c.coin);
        EXPECT_EQ(utils::printedLines().size(), c.line.empty() ? 0u : 1u);
        if (!c.line.empty()) {
            EXPECT_TRUE(printed(c.line));
        }
        // A grant stops at the top instead of running past it (or wrapping round).
        m.spend({{"coin", INT64_MAX}});
        EXPECT_EQ(m.getEconomy("coin")->valueCurrent(), EconomyManager::maxBalance);
        // The coin is first in the saved list, so index 0 is its entry.
        EXPECT_EQ(m.saveEconomyObjects()->contents[0]["v"], EconomyManager::maxBalance);
    }
}

TEST_F(EconomyTest, ACloudCopyWithoutBalancesLeavesTheLocalOnes) {
    writeDoc("economyobjects.json", R"([{"id": "coin", "v": 480}, {"id": "key", "v": 9}])");
    // An empty list, a list with only an unknown currency, and two values that are not lists all
    // count as holding no balance. The file then supplies coin and key, and the loupe gets its
    // default of 6.
    for (const Json& list :
         {Json::array(), Json::array({{{"id", "gem"}, {"v", 5}}}), Json("coins"), Json(7)}) {
        SCOPED_TRACE(list.dump());
        utils::clearPrintedLines();
        const Json cloud = {{"economyobjects.json", list}};
        EconomyManager m;
        m.loadEconomyObjects({.serverObjects = &cloud});
        EXPECT_EQ(balances(m), (Balances{{"coin", 480}, {"loupe", 6}, {"key", 9}}));
        EXPECT_TRUE(printed("loadEconomyObjects: the cloud copy holds no balance, the local balances stay"));
    }
}

TEST_F(EconomyTest, SaveWritesTheListOfBalances) {
    EconomyManager m;
    // A save before loading must leave no file behind, as it would have no loaded balances to put
    // in it.
    EXPECT_FALSE(m.saveEconomyObjects()); // not loaded: nothing to write
    EXPECT_FALSE(readDoc("economyobjects.json"));
    m.loadEconomyObjects();
    // The lookup gives access to the manager's own entry, so this change reaches the save: 10 + 5
    // = 15.
    m.getEconomy("coin")->incValue(5);
    const auto saved = m.saveEconomyObjects();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->fileName, "economyobjects.json");
    // JSON arrays compare in order, so this also fixes the sequence coin, loupe, key in the file.
    const Json expected = {
        {{"id", "coin"}, {"v", 15}}, {{"id", "loupe"}, {"v", 6}}, {{"id", "key"}, {"v", 2}}};
    EXPECT_EQ(saved->contents, expected);
    EXPECT_EQ(readDocJson("economyobjects.json"), expected);
}

// The plural key is used for the coin counts 2 and 600, while no count, 1, and the key's count of
// 0 give the singular. The title passes the chosen key to the given lookup function, here one that
// just wraps it in brackets.
TEST(Economy, IconAndTitleKeys) {
    const Economy coin = Economy::createNewEconomy("coin", 3);
    EXPECT_EQ(coin.imageFile(), "GameResources/interface/e_coin.png");
    EXPECT_EQ(coin.titleKey(), "e_coin");
    EXPECT_EQ(coin.titleKey(1), "e_coin");
    EXPECT_EQ(coin.titleKey(600), "e_coins");
    EXPECT_EQ(coin.title(2, [](const std::string& key) { return "<" + key + ">"; }), "<e_coins>");
    EXPECT_EQ(Economy::createNewEconomy("key", 0).titleKey(0), "e_key");
}
