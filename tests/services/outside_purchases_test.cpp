#include "outside_support.h"

using namespace outside_test;

namespace {

class PurchasesTest : public OutsideTest {
protected:
    std::vector<IapEntry> catalogue = ServiceConfigs()._iaps; // prices filled in per test
    std::vector<PurchasesNotice> notices;
    std::map<std::string, int64_t> granted;
    int continuations = 0;

    void SetUp() override {
        OutsideTest::SetUp();
        useBuild({.store = "google", .platform = "android"});
        makeServices();
        // Passed by pointer: prices from the store are written into this vector, which is why
        // tests can read them back through entry(). It has to outlive its use by purchases.
        purchases.setCatalogue(&catalogue);
        // The checks matter in turn: a notice may come without purchaseData, a failure or refund
        // has activate false, and an unknown product has no purchaseIap. Currency is added only
        // when the three hold.
        purchases.setLinks({.performPurchases = [this](const PurchasesNotice& n) {
            notices.push_back(n);
            // What the game model does with a completed purchase.
            if (n.purchaseData && n.purchaseData->activate && n.purchaseData->purchaseIap)
                for (const auto& [id, amount] : n.purchaseData->purchaseIap->products_economy)
                    granted[id] += amount;
        }});
        // Attribution receives purchase reports, with consent.
        analytics.setLinks({.consent = [](const std::string&) { return true; }});
    }
    void init() {
        // Analytics goes first so that attribution is already running when a purchase is reported;
        // an event sent before its start would be lost.
        analytics.initAnalytics({});
        purchases.initPurchases({.onComplete = [this] { ++continuations; }});
    }
    // Throws on an unknown key, so a typing error ends the test instead of buying nothing.
    const IapEntry& entry(const std::string& key) {
        for (auto& e : catalogue)
            if (e.key == key) return e;
        throw std::runtime_error(key);
    }
    std::optional<TransactionResult> buy(const std::string& key) {
        std::optional<TransactionResult> result;
        purchases.doPurchase(
            {.iap = &entry(key), .callback = [&result](const TransactionResult& r) { result = r; }});
        return result;
    }
    // Gives a JSON null when the product has no record, which differs from 0: a refunded product
    // keeps its record with quantity 0, a failed purchase never creates one.
    Json count(const std::string& productId) {
        const Json& t = purchases._purchasesTable;
        return t.contains(productId) ? t[productId].value("quantity", Json()) : Json();
    }
};

// Two purchases of the same pack: the quantity goes 1, 2, the currency 10, 20, and firstPurchase
// is true only while no earlier purchase is recorded.
TEST_F(PurchasesTest, FirstPurchaseAndCount) {
    init();
    auto first = buy("hints_10");
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->activate);
    EXPECT_TRUE(first->firstPurchase);
    EXPECT_EQ(granted["loupe"], 10);
    EXPECT_EQ(count("iap.hints_10"), 1);
    auto second = buy("hints_10");
    EXPECT_TRUE(second->activate);
    EXPECT_FALSE(second->firstPurchase);
    EXPECT_EQ(count("iap.hints_10"), 2);
    EXPECT_EQ(granted["loupe"], 20);
    // A screen purchase writes the record; consumables are consumed at the Google store.
    EXPECT_EQ(filesData::loadData({.fileName = "iapdata.json"}), purchases._purchasesTable);
    EXPECT_EQ(services->store.consumed().size(), 2u);
    EXPECT_FALSE(standins::recordingStage().activityIndicator());
    // The attribution report carries the store's price, not the fallback text.
    auto lines = analyticsLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back()["service"], "attribution");
    EXPECT_EQ(lines.back()["t"], "purchase");
    EXPECT_EQ(lines.back()["params"]["price"], "1.99");
    EXPECT_EQ(lines.back()["params"]["currency"], "EUR");
    EXPECT_EQ(lines.back()["params"]["signature"], "[redacted]") << "no purchase token in a log";
    EXPECT_EQ(lines.back()["params"]["purchaseData"], "[redacted]");
    // The receipt reaches the attribution service in full, while the log line has it redacted; the
    // search of the whole log file below makes sure that no receipt slipped in through another
    // field.
    EXPECT_EQ(services->analytics.attribution.receipts().back(), "receipt-2") << "the service itself gets it";
    EXPECT_EQ(readText(root / "documents" / "analytics.jsonl").find("receipt-"), std::string::npos);
}

// None of the three failures leaves a record, hence the null counts. Only code 5 shows an alert; a
// cancel and code 1 end silently, but the screen callback still runs with activate false.
TEST_F(PurchasesTest, CancelErrorsAndRefunds) {
    init();
    struct Case {
        std::vector<std::string> steer;
        bool alert;
        Json countAfter;
    } cases[] = {
        {{"next", "cancelled"}, false, Json()},
        {{"next", "error", "1"}, false, Json()},
        {{"next", "error", "5", "Payment declined"}, true, Json()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.steer[1] + (c.steer.size() > 2 ? " " + c.steer[2] : ""));
        // A new stage for each row makes the alert count belong to that row alone. The last row's
        // stage is kept, and its alert text is checked after the loop.
        standins::recordingStage() = standins::RecordingStage();
        // The steering applies to the next purchase, so it has to come before buy().
        services->store.steer(c.steer);
        auto result = buy("coins_600");
        ASSERT_TRUE(result) << "the screen hears the end of the flow";
        EXPECT_FALSE(result->activate);
        EXPECT_EQ(granted["coin"], 0);
        EXPECT_FALSE(standins::recordingStage().activityIndicator());
        EXPECT_EQ(standins::recordingStage().alerts().size(), c.alert ? 1u : 0u);
        EXPECT_EQ(count("iap.coins_600"), c.countAfter);
    }
    EXPECT_EQ(standins::recordingStage().alerts()[0].title, "In App Purchase Error!");
    EXPECT_EQ(standins::recordingStage().alerts()[0].message, "Type: 5\nPayment declined");
    EXPECT_EQ(services->store.consumed().size(), 3u) << "failed transactions are finished too";

    // A refund made at the store lowers the count and takes no currency back.
    buy("coins_600");
    EXPECT_EQ(granted["coin"], 600);
    // The count goes from 1 to 0. The refund arrives as a notice with activate false, so the link
    // grants nothing, and the 600 coins already given stay.
    services->store.steer({"refund", "iap.coins_600"});
    EXPECT_EQ(count("iap.coins_600"), 0);
    EXPECT_EQ(granted["coin"], 600);
    ASSERT_TRUE(notices.back().purchaseData);
    EXPECT_FALSE(notices.back().purchaseData->activate);
}

// The timeline in asks: start-up is the first, the purchase the second, the shared retry at 5000
// ms the third. The store comes back just after that, so the list arrives with the fourth ask at
// 10000 ms, and only then does start-up go on.
TEST_F(PurchasesTest, OfflineStartRetriesEvery5sThenSetsPricesAndStartsAds) {
    services->store.setOffline(true);
    init();
    EXPECT_EQ(entry("hints_10").localizedPrice, "$1.99");
    EXPECT_EQ(continuations, 0);
    // A purchase meanwhile asks again, fails to get a list and switches the indicator off.
    bool called = false;
    // The purchase is not kept for later: no request reaches the store and the callback stays
    // uncalled even after the products load.
    purchases.doPurchase({.iap = &entry("hints_10"), .callback = [&called](const auto&) { called = true; }});
    EXPECT_FALSE(standins::recordingStage().activityIndicator());
    EXPECT_EQ(services->store.purchaseRequests(), 0);
    EXPECT_EQ(services->store.asks(), 2);
    advance(5000);
    EXPECT_EQ(services->store.asks(), 3) << "one pending retry, not one per failed request";
    services->store.setOffline(false);
    // Stops 100 ms short of the retry, to show that coming back online does not by itself trigger
    // an ask.
    advance(4900);
    EXPECT_EQ(continuations, 0);
    advance(100);
    EXPECT_EQ(continuations, 1);
    EXPECT_EQ(entry("hints_10").localizedPrice, "1,99 €");
    EXPECT_EQ(entry("hints_10").priceAmount, "1.99");
    advance(20000);
    EXPECT_EQ(services->store.asks(), 4) << "no retries once loaded";
    // Returning to the app must not run the start-up continuation a second time.
    purchases.onResume();
    EXPECT_EQ(continuations, 1) << "the continuation runs once";
    EXPECT_FALSE(called);
}

TEST_F(PurchasesTest, LateProductAnswerAndMicroUnits) {
    // Held before init(), so start-up is left waiting until the test releases the answer by
    // steering.
    services->store.productLatency().setHeld();
    init();
    EXPECT_EQ(continuations, 0);
    services->store.steer({"products", "answer"});
    EXPECT_EQ(continuations, 1);
    // A store that gives only micro-units and a price locale.
    std::vector<standins::StoreProduct> products = {
        {.productIdentifier = "iap.keys_10",
         .localizedPrice = "9,49 zł",
         .priceLocale = "pl_PL",
         .priceAmountMicros = 9490000},
        {.productIdentifier = "iap.unknown", .localizedPrice = "1"}};
    standins::StoreStandin store(products);
    // A separate object with its own catalogue and store, so the prices loaded here do not touch
    // the fixture's.
    Purchases other;
    std::vector<IapEntry> cat = ServiceConfigs()._iaps;
    other.setCatalogue(&cat);
    other.setStore(&store);
    other.initPurchases({});
    const IapEntry* keys = other.getIap("iap.keys_10");
    EXPECT_EQ(keys->localizedPrice, "9,49 zł");
    EXPECT_EQ(keys->priceCurrencyCode, "pl_PL");
    EXPECT_EQ(keys->priceAmount, "9.49");
    EXPECT_EQ(other.getIap("iap.hints_10")->localizedPrice, "$1.99") << "not listed: the fallback stays";
}

TEST_F(PurchasesTest, UnknownProductChangesNothingButEndsTheScreenFlow) {
    init();
    std::optional<TransactionResult> result;
    // This entry is not in the catalogue. The screen callback still runs, so the flow ends, but
    // purchaseIap comes back null although the request carried an entry; nothing is granted,
    // recorded or reported.
    IapEntry stray{.key = "stray", .productIdentifier = "iap.stray"};
    purchases.doPurchase({.iap = &stray, .callback = [&result](const auto& r) { result = r; }});
    ASSERT_TRUE(result);
    EXPECT_EQ(result->purchaseIap, nullptr);
    EXPECT_TRUE(granted.empty());
    EXPECT_FALSE(purchases._purchasesTable.contains("iap.stray"));
    EXPECT_TRUE(analyticsLines().empty()) << readText(root / "documents" / "analytics.jsonl");
}

TEST_F(PurchasesTest, SimulatedFormShowsTestIapFor2sThenGrants) {
    useBuild({.store = "google", .environment = "simulator", .platform = "android"});
    init();
    EXPECT_EQ(continuations, 1) << "the simulated form starts at once";
    auto pending = buy("keys_10");
    EXPECT_FALSE(pending);
    EXPECT_EQ(standins::recordingStage().textsShown(), std::vector<std::string>{"TEST IAP"});
    EXPECT_TRUE(standins::recordingStage().activityIndicator());
    // Just under the 2 s of the form nothing is granted yet; the next 100 ms complete it. The
    // grant passes through the same link as a store purchase.
    advance(1900);
    EXPECT_EQ(granted["key"], 0);
    advance(100);
    EXPECT_EQ(granted["key"], 10);
    EXPECT_TRUE(standins::recordingStage().textsShown().empty());
    EXPECT_EQ(services->store.purchaseRequests(), 0) << "the store is not asked";
}

// The two sources hold different products, so the result shows which was used: the cloud record
// gives keys_10 with 1, and the local hints_10 with 4 does not appear beside it.
TEST_F(PurchasesTest, RecordComesFromCloudThenLocalFile) {
    filesData::saveData({.fileName = "iapdata.json", .fileData = Json{{"iap.hints_10", {{"quantity", 4}}}}});
    purchases.initPurchases({.serverObjects = {{"iapdata.json", {{"iap.keys_10", {{"quantity", 1}}}}}}});
    EXPECT_EQ(count("iap.keys_10"), 1);
    EXPECT_FALSE(purchases._purchasesTable.contains("iap.hints_10")) << "whole records, not merged";
    // A cloud record that is not an object counts as absent: the local file is read.
    for (const Json& cloud : {Json::object(), Json{{"iapdata.json", Json::array({1})}}}) {
        Purchases local;
        local.setCatalogue(&catalogue);
        local.initPurchases({.serverObjects = cloud});
        EXPECT_EQ(local._purchasesTable, (Json{{"iap.hints_10", {{"quantity", 4}}}}));
        EXPECT_EQ(local.savedPurchases().fileName, "iapdata.json");
    }
    // A cut local file reads as nothing: an empty record, and the file is left as it was.
    writeText(root / "documents" / "iapdata.json", "{\"iap.hints_10\": {\"quan");
    Purchases fresh;
    fresh.initPurchases({});
    EXPECT_EQ(fresh._purchasesTable, Json::object());
    EXPECT_EQ(readText(root / "documents" / "iapdata.json"), "{\"iap.hints_10\": {\"quan");
}

} // namespace

// The simulated start must not leave the products marked as loaded. If it did, the second init()
// would go on at once with the store offline; instead the count stays at 1 until the retry at 5000
// ms gets the list, and then the second continuation runs.
TEST_F(PurchasesTest, ASecondStartAfterASimulatorStartAsksTheStoreAgain) {
    useBuild({.store = "google", .environment = "simulator", .platform = "android"});
    init();
    EXPECT_EQ(continuations, 1) << "the simulated store answers at once";
    useBuild({.store = "google", .platform = "android"});
    services->store.setOffline(true);
    init();
    EXPECT_EQ(continuations, 1) << "no product list yet: the start-up waits for the store";
    services->store.setOffline(false);
    advance(5000);
    EXPECT_EQ(continuations, 2);
    EXPECT_EQ(entry("hints_10").localizedPrice, "1,99 €");
}
