// The top panel: which controls each type shows, the counters' roll towards the balances, the
// positions coins and keys fly to, and where its taps lead.
#include "screens_menu_support.h"

#include "GameViews/TopPanel.h"

#include <cmath>
#include <vector>

namespace {

using menu_test::MenuFixture;

// The cases fix both the share and its rounding. A gap of 600 gives a step of 20, a thirtieth,
// while a gap of 10 gives 1 where plain truncation would give 0 and stall the roll just short of
// its target. Only a gap of zero gives a step of zero.
TEST(TopPanelRoll, StepIsAShareOfTheGapRoundedAwayFromZero) {
    struct Case {
        int64_t shown, target, step;
    };
    for (const Case c : {Case{10, 610, 20}, Case{600, 610, 1}, Case{10, 9, -1}, Case{610, 10, -20},
                         Case{5, 5, 0}, Case{0, 1, 1}, Case{-3, 0, 1}})
        EXPECT_EQ(TopPanel::rollStep(c.shown, c.target), c.step) << c.shown << " -> " << c.target;
}

TEST(TopPanelRoll, RollEndsExactlyOnTheTargetWithoutPassingIt) {
    for (const auto& [from, to] :
         std::vector<std::pair<int64_t, int64_t>>{{10, 610}, {610, 10}, {0, 100000}, {7, 6}}) {
        int64_t shown = from;
        int frames = 0;
        // The frame limit bounds a roll that creeps too slowly; the loop then ends off the target
        // and the equality check below it fails.
        while (shown != to && frames < 100000) {
            const int64_t next = shown + TopPanel::rollStep(shown, to);
            // The strict side rejects a step of zero or one in the wrong direction, the inclusive
            // side rejects an overshoot. From 610 to 10 the first step is -20, so next is 590,
            // which is below 610 and still at least 10.
            ASSERT_TRUE(from < to ? next > shown && next <= to : next < shown && next >= to)
                << from << "->" << to;
            shown = next;
            ++frames;
        }
        EXPECT_EQ(shown, to);
    }
}

class PanelFixture : public MenuFixture {
protected:
    TopPanel& panel() { return *topPanel::get(); }
    // Switches the panel's type and its tap receiver together. The callback captures the fixture
    // and appends to taps, which is not cleared between switches.
    void setType(const std::string& t) {
        panel().updatePanelType(
            {.t = t, .callback = [this](const std::string& tap) { taps.push_back(tap); }});
    }
    // What shows after the animations: back, settings, coin, key.
    std::vector<bool> shown() {
        // The order must match the vectors in the tests. A control that is still fading out counts
        // as shown, so callers advance past the animation first when they want the settled set.
        return {panel().backButtonGroup.group->isVisible(), panel().settingsButtonGroup.group->isVisible(),
                panel().coinPanelObject.group->isVisible(), panel().keyPanelObject.group->isVisible()};
    }
    std::vector<std::string> taps;
};

TEST_F(PanelFixture, EachTypeShowsItsControlsAndGradient) {
    ASSERT_TRUE(topPanel::get());
    struct Case {
        const char* type;
        std::vector<bool> shown; // back, settings, coin, key
        double gradient;
    };
    // All cases run on one panel, so each row also tests the change from the row before it. The
    // second menu row follows gamestudy, where all four are hidden, and proves that settings and
    // coin come back.
    const std::vector<Case> cases = {
        {"menu", {false, true, true, false}, 0},        {"game", {true, false, true, false}, 0},
        {"bonusscene", {true, false, true, true}, 1},   {"everydaysscene", {true, false, true, false}, 1},
        {"gameonline", {true, false, false, false}, 0}, {"gamestudy", {false, false, false, false}, 0},
        {"menu", {false, true, true, false}, 0},        {"preload", {false, false, false, false}, 0},
    };
    for (const auto& c : cases) {
        setType(c.type);
        app->advance(600);
        EXPECT_EQ(shown(), c.shown) << c.type;
        EXPECT_EQ(panel().panelType(), c.type);
        EXPECT_DOUBLE_EQ(panel().gradient->alpha(), c.gradient) << c.type;
    }
    nlohmann::json state;
    designScene::fillDriverState(state);
    EXPECT_EQ(state["panel"], "preload");
}

TEST_F(PanelFixture, MenuToGameTurnsTheSettingsIconAwayAndTheBackIconIn) {
    setType("menu");
    app->advance(600);
    // The angles are taken as a baseline because a turn adds to the current rotation instead of
    // starting again from zero.
    const double settingsTurn = panel().settingsButtonGroup.icon->rotation();
    const double backTurn = panel().backButtonGroup.icon->rotation();
    setType("game");
    app->advance(100); // mid-animation: both still visible, the counters untouched
    EXPECT_EQ(shown(), (std::vector<bool>{true, true, true, false}));
    EXPECT_DOUBLE_EQ(panel().coinPanelObject.group->alpha(), 1);
    app->advance(300);
    EXPECT_EQ(shown(), (std::vector<bool>{true, false, true, false}));
    EXPECT_DOUBLE_EQ(panel().settingsButtonGroup.icon->rotation(), settingsTurn + 360);
    EXPECT_DOUBLE_EQ(panel().backButtonGroup.icon->rotation(), backTurn + 360);
}

TEST_F(PanelFixture, QuickSwitchBackBringsAControlBackInsteadOfLosingIt) {
    setType("menu");
    app->advance(600);
    setType("game");
    app->advance(100); // settings is half way through hiding
    setType("menu");
    app->advance(600);
    EXPECT_EQ(shown(), (std::vector<bool>{false, true, true, false}));
    EXPECT_DOUBLE_EQ(panel().settingsButtonGroup.group->alpha(), 1);
    const double turn = panel().settingsButtonGroup.icon->rotation();
    // Subtracting the nearest multiple of 360 accepts any number of whole turns: 720 leaves 0,
    // while 540 would leave -180 and fail.
    EXPECT_NEAR(turn - 360 * std::round(turn / 360), 0, 1e-9) << "the icon ends upright";
}

TEST_F(PanelFixture, BonusSceneFadesTheKeyCounterAndGradientInAndGameFadesThemOut) {
    setType("game");
    app->advance(600);
    setType("bonusscene");
    app->advance(100);
    EXPECT_GT(panel().keyPanelObject.group->alpha(), 0);
    EXPECT_LT(panel().keyPanelObject.group->alpha(), 1);
    app->advance(500);
    EXPECT_DOUBLE_EQ(panel().keyPanelObject.group->alpha(), 1);
    EXPECT_DOUBLE_EQ(panel().gradient->alpha(), 1);
    setType("game");
    app->advance(600);
    EXPECT_FALSE(panel().keyPanelObject.group->isVisible());
    EXPECT_DOUBLE_EQ(panel().gradient->alpha(), 0);
}

TEST_F(PanelFixture, CoinCounterRollsUpAfterABalanceChangeAndStopsOnIt) {
    auto& coin = panel().coinPanelObject;
    app->advance(100);
    const int64_t before = balance("coin");
    ASSERT_EQ(coin.valueCurrent, before);
    model->performEconomy({.price = {{"coin", 600}}});
    // _valueCurrent takes the new balance at once, while valueCurrent is the number still rolling
    // towards it.
    EXPECT_EQ(coin._valueCurrent, before + 600);
    std::vector<int64_t> seen;
    for (int i = 0; i < 400 && coin.valueCurrent != before + 600; ++i) {
        // One frame per pass, so each recorded value is the result of a single step and the first
        // must be 20 for a gap of 600.
        app->advance(1000.0 / 60);
        seen.push_back(coin.valueCurrent);
    }
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen.front() - before, 20);
    EXPECT_EQ(seen.back(), before + 600);
    EXPECT_EQ(textOf(coin.text), std::to_string(before + 600));
    app->advance(500);
    EXPECT_EQ(coin.valueCurrent, before + 600);

    model->performEconomy({.price = {{"coin", -1}}});
    app->advance(1000.0 / 60);
    // A gap of -1 gives a step of -1, so one frame is enough to arrive.
    EXPECT_EQ(coin.valueCurrent, before + 599);
}

TEST_F(PanelFixture, FlightTargetsAreTheCounterIcons) {
    const auto key = panel().panelOnPosition("key");
    const auto coin = panel().panelOnPosition("coin");
    const auto loupe = panel().panelOnPosition("loupe");
    const auto keyIcon = panel().keyPanelObject.icon->contentBounds();
    const auto coinIcon = panel().coinPanelObject.icon->contentBounds();
    EXPECT_NEAR(key.x, keyIcon.centerX(), 0.5);
    EXPECT_NEAR(key.y, keyIcon.centerY(), 0.5);
    EXPECT_NEAR(coin.x, coinIcon.centerX(), 0.5);
    // Loupes share the coin icon as their target.
    EXPECT_NEAR(loupe.x, coin.x, 1e-9);
    EXPECT_NEAR(loupe.y, coin.y, 1e-9);
    EXPECT_LT(coinIcon.xMax, designDisplay::maxW) << "the coin icon is not cut at the edge";
}

TEST_F(PanelFixture, TapsReachTheCurrentReceiverByName) {
    setType("bonusscene");
    app->advance(600);
    for (const char* name : {"panel.back", "panel.coin", "panel.key"})
        ASSERT_TRUE(tapOn(name, 400)) << name;
    // Comparing the whole list also catches a tap reported twice or out of order.
    EXPECT_EQ(taps, (std::vector<std::string>{"back", "coin", "key"}));
    setType("menu");
    app->advance(600);
    EXPECT_FALSE(find("panel.key"));
    ASSERT_TRUE(tapOn("panel.settings", 400));
    EXPECT_EQ(taps.back(), "settings");
}

} // namespace
