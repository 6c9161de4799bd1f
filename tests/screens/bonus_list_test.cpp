// The bonus groups list: the first visit opens group 1 with a flying key, locked groups are bought
// with keys and played at once, short keys open the key shop and its close rebuilds the list.
#include "lists_support.h"

#include "GameViews/GameBonusLevelsScene.h"
#include "GameViews/OfferOverlay.h"

namespace {

using lists_test::GameFixture;

// Reaches the bonus groups through the model and gets the first visit out of the way for tests
// that need a settled list.
class BonusList : public GameFixture {
protected:
    // Groups are numbered from 1 but tiles() from 0, so group 2 is tiles()[1].
    std::shared_ptr<QuestionBonusGroup> group(int n) { return model->_questionBonusManager.group(n); }
    // The first visit, with its key flight over.
    std::shared_ptr<GameBonusLevelsScene> visitAfterFlight() {
        open("GameBonusLevelsScene", "bonus");
        app->advance(1500);
        auto list = scene<GameBonusLevelsScene>();
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(list && !list->isKeyFlying());
        return list;
    }
};

TEST_F(BonusList, FirstVisitFliesAKeyOntoGroupOneAndTakesOneKeyIfThereIsOne) {
    struct Case {
        int64_t keys, after;
    };
    // One key is taken when there is one, 5 to 4; with none the balance stays at 0 and the group
    // opens all the same.
    for (const Case c : {Case{0, 0}, Case{5, 4}}) {
        SCOPED_TRACE(c.keys);
        // Closing the group again makes the second round a first visit too.
        group(1)->setOpen(false);
        setBalance("key", c.keys);
        open("GameBonusLevelsScene", "bonus");
        auto list = scene<GameBonusLevelsScene>();
        ASSERT_TRUE(list);
        EXPECT_TRUE(group(1)->isOpen()); // at once, before the key lands
        EXPECT_TRUE(list->isKeyFlying());
        EXPECT_FALSE(list->tiles()[0].open); // tile 1 still shows its lock and price
        if (c.keys == 0) screenshot("bonus_key_flight.png");
        // Read during the flight, so the landing has to account for exactly one more rebuild, the
        // one that shows tile 1 open.
        const int builds = list->rebuilds();
        app->advance(1500);
        EXPECT_FALSE(list->isKeyFlying());
        EXPECT_EQ(balance("key"), c.after);
        EXPECT_EQ(list->rebuilds(), builds + 1);
        EXPECT_TRUE(list->tiles()[0].open);
        EXPECT_EQ(designScene::topPanel()->panelType(), "bonusscene");
    }
    screenshot("bonus_list.png");

    // A later visit flies nothing.
    open("GameBonusLevelsScene", "bonus");
    EXPECT_FALSE(scene<GameBonusLevelsScene>()->isKeyFlying());
    // Still the 4 left by the second case: with group 1 open no further key is taken.
    EXPECT_EQ(balance("key"), 4);
}

// The group opens when the list does but the key is paid on landing, so leaving in between keeps
// all 5.
TEST_F(BonusList, LeavingBeforeTheKeyLandsKeepsGroupOneOpenAndTheKeys) {
    group(1)->setOpen(false);
    setBalance("key", 5);
    open("GameBonusLevelsScene", "bonus");
    auto list = scene<GameBonusLevelsScene>();
    ASSERT_TRUE(list && list->isKeyFlying());
    designScene::gotoScene({.name = "ListsTestBlank", .effect = designScene::Effect::Fade});
    // Longer than the flight, so a landing that outlived its scene would have taken the key by
    // now.
    app->advance(2000);
    EXPECT_TRUE(group(1)->isOpen());
    EXPECT_EQ(balance("key"), 5);
}

TEST_F(BonusList, GroupPricedAtTheWholeBalanceOpensAndPlaysItsFirstPicture) {
    // Uses up the first visit, so that no flight takes a key from the balance set below.
    visitAfterFlight();
    // openPrice holds the change to the balance, a negative number, so it is negated to get the
    // price.
    const int64_t price = -group(2)->openPrice().at("key");
    ASSERT_GT(price, 1);
    // Exactly the price is the edge case: it must still be enough and leave 0.
    setBalance("key", price);
    // Opened again so that the tiles are made with the new balance.
    open("GameBonusLevelsScene", "bonus");
    auto list = scene<GameBonusLevelsScene>();
    EXPECT_TRUE(list->tiles()[1].canPay);
    EXPECT_EQ(list->tiles()[1].price, price);

    ASSERT_TRUE(tapOn("bonus.tile.2", 1200));
    EXPECT_EQ(currentScene(), "GameScene");
    EXPECT_EQ(balance("key"), 0);
    EXPECT_TRUE(group(2)->isOpen());
    EXPECT_EQ(model->_questionBonusManager.currentGroup(), group(2));
    // Picture numbers run on from group to group, so the first picture of group 2 is not number 1.
    EXPECT_EQ(model->_questionBonusManager.getQuiestionIndex(), group(2)->gameQuestionIndex());
    EXPECT_EQ(model->_questionBonusManager.getQuiestionIndex(), 7); // its first picture
}

TEST_F(BonusList, ShortOfKeysOpensTheKeyShopAndItsCloseRebuildsTheList) {
    auto list = visitAfterFlight();
    setBalance("key", 1);
    open("GameBonusLevelsScene", "bonus");
    // Opening made a new scene, so the pointer from the first visit must be replaced before its
    // tiles are read.
    list = scene<GameBonusLevelsScene>();
    EXPECT_FALSE(list->tiles()[1].canPay); // drawn red
    ASSERT_TRUE(tapOn("bonus.tile.2"));
    EXPECT_EQ(currentScene(), "GameBonusLevelsScene");
    ASSERT_EQ(overlay(), "OfferOverlay");
    EXPECT_EQ(scene<OfferOverlay>("overlay")->listName(), "keys");
    EXPECT_FALSE(group(2)->isOpen());
    EXPECT_EQ(balance("key"), 1);

    // Ten keys from the store, then the shop closes.
    ASSERT_TRUE(steer("store", {"next", "purchased"})["ok"].get<bool>());
    ASSERT_TRUE(tapOn("shop.row.1", 1500));
    // The one key left plus the ten bought.
    EXPECT_EQ(balance("key"), 11);
    // Read after the purchase, so the difference below belongs to the close alone.
    const int builds = list->rebuilds();
    ASSERT_TRUE(tapOn("shop.close"));
    EXPECT_EQ(overlay(), "");
    EXPECT_EQ(list->rebuilds(), builds + 1);
    EXPECT_TRUE(list->tiles()[1].canPay); // brown now

    ASSERT_TRUE(tapOn("bonus.tile.2", 1200));
    EXPECT_EQ(currentScene(), "GameScene");
    // The price is negative, so adding it takes the keys away.
    EXPECT_EQ(balance("key"), 11 + group(2)->openPrice().at("key"));
}

TEST_F(BonusList, PanelCountersOpenTheirShopsAndOnlyTheKeyShopRebuildsOnClose) {
    struct Case {
        std::string control, list;
        int rebuilds;
    };
    auto list = visitAfterFlight();
    for (const auto& c : {Case{"panel.coin", "shop", 0}, Case{"panel.key", "keys", 1}}) {
        SCOPED_TRACE(c.control);
        // Read anew for each shop, since the close of the key shop raises the count.
        const int builds = list->rebuilds();
        ASSERT_TRUE(tapOn(c.control));
        ASSERT_EQ(overlay(), "OfferOverlay");
        EXPECT_EQ(scene<OfferOverlay>("overlay")->listName(), c.list);
        ASSERT_TRUE(tapOn("shop.close"));
        EXPECT_EQ(overlay(), "");
        EXPECT_EQ(list->rebuilds(), builds + c.rebuilds);
    }
}

// Cells count from 0 in two columns, so right-hand cells are odd. Five groups fill cells 0 to 4
// and leave 5 free beside the last; six fill 0 to 5, so the tile goes to 7 in the next row. With
// no groups it still takes the right cell, 1.
TEST(BonusListLayout, ComingSoonTakesTheRightColumnOfTheRowAfterTheLastGroup) {
    struct Case {
        int groups, cell;
    };
    for (const Case c : {Case{0, 1}, Case{1, 1}, Case{5, 5}, Case{6, 7}}) {
        SCOPED_TRACE(c.groups);
        EXPECT_EQ(gameListTile::rightCellAfter(c.groups), c.cell);
    }
}

} // namespace
