// The shop overlay over a list scene: its three lists, store purchases through the store stand-in,
// rewarded videos through the ad stand-in, coin exchanges, rebuilds and the close.
#include "lists_support.h"

#include "GameViews/GameEverydaysScene.h"
#include "GameViews/OfferOverlay.h"

namespace {

using lists_test::GameFixture;
using Kind = OfferOverlay::Row::Kind;

class ShopOverlay : public GameFixture {
protected:
    // The shop on `list`, opened from the daily list with a parent callback that counts.
    std::shared_ptr<OfferOverlay> openShop(const std::string& list) {
        // A second call in the same test finds the list already showing and opens the shop over it
        // without entering the scene again.
        if (currentScene() != "GameEverydaysScene") open("GameEverydaysScene", "days");
        scene<GameEverydaysScene>()->showOfferOverlay(
            {.name = list,
             .parentCallback = [this](const designScene::ParentEvent& e) { closes.push_back(e.event); }});
        app->advance(700);
        return scene<OfferOverlay>("overlay");
    }
    // Takes the name of each event the shop sends, not just the close, so comparing the whole list
    // also catches a stray one. It is not cleared between openings.
    std::vector<std::string> closes;
};

// Opens the three lists in turn and compares each row with a table. Purchase rows carry the
// store's price text, exchange rows a plain number of coins, and video rows no price at all.
TEST_F(ShopOverlay, ThreeListsWithTheirRowsStorePricesAndSaleMark) {
    struct Row {
        Kind kind;
        std::string grant, price;
        bool sale;
    };
    struct Case {
        std::string list;
        std::vector<Row> rows;
    };
    const std::vector<Case> cases = {
        {"hints",
         {{Kind::purchase, "+100", "14,99 €", true},
          {Kind::purchase, "+10", "1,99 €", false},
          {Kind::video, "+1", "", false}}},
        {"shop",
         {{Kind::purchase, "+100", "19,99 €", false},
          {Kind::purchase, "+600", "4,99 €", false},
          {Kind::exchange, "+1", "100", false},
          {Kind::video, "+1", "", false}}},
        {"keys",
         {{Kind::purchase, "+10", "8,99 €", false},
          {Kind::exchange, "+5", "450", false},
          {Kind::exchange, "+1", "100", false},
          {Kind::purchase, "+600", "4,99 €", false}}},
    };
    // More than the dearest exchange, 450 coins, so that each row can be expected to be enabled.
    // Nothing is bought here, so the balance holds for all three lists.
    setBalance("coin", 1000);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        auto shop = openShop(c.list);
        ASSERT_TRUE(shop);
        EXPECT_EQ(shop->listName(), c.list);
        // Fatal because the loop below indexes rowStates() by the expected number of rows and
        // would read past the end of a shorter list.
        ASSERT_EQ(shop->rowStates().size(), c.rows.size());
        for (size_t i = 0; i < c.rows.size(); ++i) {
            SCOPED_TRACE(i + 1);
            const auto& row = shop->rowStates()[i];
            EXPECT_EQ(row.kind, c.rows[i].kind);
            EXPECT_EQ(row.grantText, c.rows[i].grant);
            EXPECT_EQ(row.priceText, c.rows[i].price);
            EXPECT_EQ(row.sale, c.rows[i].sale);
            EXPECT_TRUE(row.enabled);
            // Tap names count from 1 while rowStates() counts from 0: "shop.row.3" is
            // rowStates()[2].
            EXPECT_TRUE(find("shop.row." + std::to_string(i + 1)));
        }
        screenshot("shop_" + c.list + ".png");
        ASSERT_TRUE(tapOn("shop.close"));
        EXPECT_EQ(overlay(), "");
    }
    EXPECT_EQ(closes, (std::vector<std::string>{"onClose", "onClose", "onClose"}));
}

TEST_F(ShopOverlay, ExchangeRowsFollowTheCoinBalance) {
    struct Case {
        int64_t coins;
        bool fiveKeys, oneKey; // rows 2 and 3 of "keys"
    };
    // The balances sit on the edges of the two prices, 100 and 450 coins. 99 misses both, 100 pays
    // for one key exactly, and 450 pays for five keys exactly, so having just the price must be
    // enough.
    for (const Case c : {Case{99, false, false}, Case{100, false, true}, Case{450, true, true}}) {
        SCOPED_TRACE(c.coins);
        setBalance("coin", c.coins);
        auto shop = openShop("keys");
        ASSERT_TRUE(shop);
        EXPECT_EQ(shop->rowStates()[1].enabled, c.fiveKeys);
        EXPECT_EQ(shop->rowStates()[1].affordable, c.fiveKeys);
        EXPECT_EQ(shop->rowStates()[2].enabled, c.oneKey);
        if (c.coins == 99) {
            screenshot("shop_keys_99_coins.png");
            const int64_t keys = balance("key");
            ASSERT_TRUE(tapOn("shop.row.3")); // disabled: nothing happens
            EXPECT_EQ(balance("coin"), 99);
            EXPECT_EQ(balance("key"), keys);
        }
        // Takes the overlay away directly, since the close is not what is tested; the next round
        // then opens a new shop that sees the new balance.
        eng->scenes().hideOverlay();
        app->advance(200);
    }
}

TEST_F(ShopOverlay, ExchangingTheLastHundredCoinsForAKeyDisablesEveryExchange) {
    setBalance("coin", 100);
    setBalance("key", 2);
    auto shop = openShop("keys");
    // The count is compared with its value before the tap, so builds made while opening do not
    // matter; the exchange must add exactly one.
    const int builds = shop->builds();
    ASSERT_TRUE(tapOn("shop.row.3"));
    EXPECT_EQ(balance("coin"), 0);
    EXPECT_EQ(balance("key"), 3);
    EXPECT_EQ(shop->builds(), builds + 1);
    // Both exchanges go grey, not just the one tapped: with 100 - 100 = 0 coins left, neither 450
    // nor 100 can be paid.
    EXPECT_FALSE(shop->rowStates()[1].enabled);
    EXPECT_FALSE(shop->rowStates()[2].enabled);
    EXPECT_EQ(overlay(), "OfferOverlay"); // the shop stays open
}

// One purchase for each answer the store can be told to give. Delivery takes the loupes from 5 to
// 15 and rebuilds the rows; a cancel changes nothing and stays silent; an error changes nothing
// either but raises an alert that carries the store's code and message.
TEST_F(ShopOverlay, StorePurchaseGrantsOnlyWhatTheStoreDelivers) {
    struct Case {
        std::vector<std::string> next;
        int64_t loupes; // after buying 10 loupes from 5
        bool rebuilt;
        bool alert;
    };
    const std::vector<Case> cases = {
        {{"next", "purchased"}, 15, true, false},
        {{"next", "cancelled"}, 5, false, false},
        {{"next", "error", "5", "Payment declined"}, 5, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.next[1]);
        // Set back for each case, so an earlier delivery does not show up in a later result.
        setBalance("loupe", 5);
        auto shop = openShop("hints");
        const int builds = shop->builds();
        // Has to come before the tap, because it decides how the next purchase ends.
        ASSERT_TRUE(steer("store", c.next)["ok"].get<bool>());
        ASSERT_TRUE(tapOn("shop.row.2", 1500));
        EXPECT_EQ(balance("loupe"), c.loupes);
        EXPECT_EQ(shop->builds(), builds + (c.rebuilt ? 1 : 0));
        // Must be gone after all three outcomes: while it shows, it holds back further taps.
        EXPECT_FALSE(app->native().activityIndicator());
        EXPECT_EQ(app->native().pendingAlerts().size(), c.alert ? 1u : 0u);
        if (c.alert) {
            EXPECT_EQ(app->native().pendingAlerts()[0].title, "In App Purchase Error!");
            EXPECT_EQ(app->native().pendingAlerts()[0].message, "Type: 5\nPayment declined");
            // Answered so that no alert stays pending.
            app->native().answerTopAlert(1);
        }
        eng->scenes().hideOverlay();
        app->advance(200);
    }
}

TEST_F(ShopOverlay, RewardedVideoPaysOneLoupeOnlyWhenWatched) {
    struct Case {
        std::vector<std::string> steer;
        int64_t loupes;
    };
    const std::vector<Case> cases = {
        {{"close", "normal"}, 1},
        {{"close", "early"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.steer[0] + " " + c.steer[1]);
        steer("ads", {"close", "normal"});
        ASSERT_TRUE(steer("ads", c.steer)["ok"].get<bool>());
        setBalance("loupe", 0);
        auto shop = openShop("shop");
        const int builds = shop->builds();
        ASSERT_TRUE(tapOn("shop.row.4", 4000)); // the ad plays for 2 s
        EXPECT_EQ(balance("loupe"), c.loupes);
        // The reward doubles as the expected number of rebuilds: one when a loupe is paid, none
        // when the video is closed early.
        EXPECT_EQ(shop->builds(), builds + static_cast<int>(c.loupes));
        eng->scenes().hideOverlay();
        app->advance(200);
    }
}

TEST_F(ShopOverlay, BackKeyClosesLikeTheButtonAndTheOpenerHearsOneClose) {
    auto shop = openShop("shop");
    // Called on the shop itself with no time passing in between, so the second press arrives
    // before the closing has moved at all.
    shop->deviceBackButtonCallback();
    shop->deviceBackButtonCallback(); // a second press while it shrinks
    app->advance(500);
    EXPECT_EQ(overlay(), "");
    EXPECT_EQ(closes, std::vector<std::string>{"onClose"});
    EXPECT_EQ(currentScene(), "GameEverydaysScene");
}

class ShopOffline : public ShopOverlay {
protected:
    void beforeStart() override { steer("store", {"offline"}); }
};

// The two sources of prices can be told apart by their form: the fallbacks are in dollars, such as
// "$14.99", and the store's own are in euros, such as "14,99 €". All three lists are read before
// the store has answered.
TEST_F(ShopOffline, FallbackPricesUntilTheStoreAnswersThenItsOwn) {
    auto shop = openShop("hints");
    EXPECT_EQ(shop->rowStates()[0].priceText, "$14.99");
    EXPECT_EQ(shop->rowStates()[1].priceText, "$1.99");
    tapOn("shop.close");
    shop = openShop("keys");
    EXPECT_EQ(shop->rowStates()[0].priceText, "$8.99");
    EXPECT_EQ(shop->rowStates()[3].priceText, "$4.99");
    tapOn("shop.close");
    shop = openShop("shop");
    EXPECT_EQ(shop->rowStates()[0].priceText, "$19.99");

    // A purchase meanwhile asks the store again and, still offline, buys nothing.
    setBalance("coin", 0);
    ASSERT_TRUE(tapOn("shop.row.2", 1500));
    EXPECT_EQ(balance("coin"), 0);
    EXPECT_FALSE(app->native().activityIndicator());
    tapOn("shop.close");

    steer("store", {"online"});
    app->advance(5500); // the retry
    // Opened afresh, so this shows the store's prices being used at opening; it says nothing about
    // a shop that was already open when they arrived.
    shop = openShop("shop");
    EXPECT_EQ(shop->rowStates()[0].priceText, "19,99 €");
}

class ShopWithoutAds : public ShopOverlay {
protected:
    void beforeStart() override { steer("ads", {"fill", "off"}); }
};

TEST_F(ShopWithoutAds, NoVideoReadyPaysNothingAtOnceAndLeavesTheRows) {
    setBalance("loupe", 0);
    auto shop = openShop("hints");
    const int builds = shop->builds();
    // A played ad gets 4 seconds in the rewarded video test; 300 ms is enough here because the
    // answer must come without a wait.
    ASSERT_TRUE(tapOn("shop.row.3", 300));
    EXPECT_EQ(balance("loupe"), 0);
    EXPECT_EQ(shop->builds(), builds);
    EXPECT_EQ(overlay(), "OfferOverlay");
}

class ShopSimulator : public ShopOverlay {
protected:
    std::string environmentName() const override { return EnvironmentDescriptor::simulator; }
};

// Taps twice, 300 ms apart, then waits 2 more seconds, about 2.6 seconds from the first tap. By
// then a second purchase begun at 300 ms would have finished too, so a balance of 600 rather than
// 1200 shows that the second tap was held back. The same goes for 1 loupe rather than 2 from the
// video.
TEST_F(ShopSimulator, SimulatedStoreAndVideoShowTheirStageTextForTwoSecondsThenPay) {
    struct Case {
        std::string row, text, currency;
        int64_t paid;
    };
    for (const Case& c :
         {Case{"shop.row.2", "TEST IAP", "coin", 600}, Case{"shop.row.4", "VIDEO AD", "loupe", 1}}) {
        SCOPED_TRACE(c.text);
        setBalance(c.currency, 0);
        auto shop = openShop("shop");
        ASSERT_TRUE(tapOn(c.row, 300));
        EXPECT_EQ(standins::recordingStage().textsShown(), std::vector<std::string>{c.text});
        EXPECT_TRUE(app->native().activityIndicator());
        if (c.currency == "coin") screenshot("shop_test_iap.png");
        // The indicator holds back a second tap, so the pack is not bought twice.
        ASSERT_TRUE(tapOn(c.row, 300));
        app->advance(2000);
        EXPECT_TRUE(standins::recordingStage().textsShown().empty());
        EXPECT_EQ(balance(c.currency), c.paid);
        EXPECT_FALSE(app->native().activityIndicator());
        eng->scenes().hideOverlay();
        app->advance(200);
    }
}

} // namespace
