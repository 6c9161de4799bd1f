// The main menu in-process: its cards read from the model, where each tap leads, the duel's wait,
// the daily and bonus alerts and the back key.
#include "screens_menu_support.h"

#include "GameViews/AlertOverlay.h"
#include "GameViews/menu.h"

#include <cmath>
#include <set>
#include <vector>

namespace {

using menu_test::MenuFixture;

// The fixture's fresh model stands for the new player: nothing is opened or played before the menu
// is read.
TEST_F(MenuFixture, NewPlayerSeesTheBonusCardLockedAndItsTapsDoNothing) {
    openMenu();
    auto menu = scene<MenuScene>();
    ASSERT_TRUE(menu);
    EXPECT_EQ(textOf(menu->bonusCard.description), "Opens at level 30");
    EXPECT_EQ(textOf(menu->bonusCard.button->textLabel),
              "0/" + std::to_string(model->_questionBonusManager.count()));
    // Stops the test here when there is no effect, since the next line reads through the pointer.
    ASSERT_TRUE(menu->bonusCard.button->buttonImage->fillEffect());
    EXPECT_EQ(menu->bonusCard.button->buttonImage->fillEffect()->name, "greyscale");
    EXPECT_EQ(textOf(menu->dailyCard.button->textLabel), "Day 1");
    EXPECT_EQ(textOf(menu->startButton->textLabel), "Level 1");
    screenshot("menu.png");

    markSounds();
    // tapOn() returns true once it finds a visible object of that name, whether or not the tap did
    // anything. These two lines prove that the targets exist; the unchanged scene and the absent
    // click sound prove that the taps were ignored.
    ASSERT_TRUE(tapOn("menu.bonus.button"));
    ASSERT_TRUE(tapOn("menu.bonus"));
    EXPECT_EQ(currentScene(), "menu");
    EXPECT_EQ(playedSinceMark("clickTap"), 0);
}

TEST_F(MenuFixture, DayNumberIsTheDayBeforeTheFirstClosedDailyPicture) {
    auto& days = model->_questionDayManager;
    const int count = static_cast<int>(days.count());
    ASSERT_GE(count, 3);
    struct Case {
        int openDays; // pictures 1..openDays open, the rest closed
        int expected;
    };
    // With 2 pictures open the first closed one is 3, giving day 2. With all but the last open,
    // the last is the first closed, giving count - 1. With every picture open there is no closed
    // one, and the number falls back to 1.
    for (const Case c : {Case{1, 1}, Case{2, 2}, Case{count - 1, count - 1}, Case{count, 1}}) {
        // Sets every picture, not just the newly opened ones, so no case depends on what the one
        // before it left.
        for (int i = 1; i <= count; ++i)
            days.day(static_cast<size_t>(i))->setOpen(i <= c.openDays);
        EXPECT_EQ(MenuScene::dailyDayNumber(*model), c.expected) << c.openDays << " open";
    }
}

TEST_F(MenuFixture, StartButtonComesInAfterTheLogoAndStartsTheMainSequence) {
    // Goes to the scene directly and advances the clock in two parts, so the menu can be examined
    // before its opening animation has finished.
    ASSERT_TRUE(designScene::gotoScene({.name = "menu"}));
    app->advance(600); // the logo is still opening
    EXPECT_FALSE(find("menu.logo"));
    EXPECT_FALSE(find("menu.start"));
    app->advance(1000);
    ASSERT_TRUE(find("menu.logo"));
    ASSERT_TRUE(find("menu.start"));
    // Being visible is not enough: the button must also accept taps by now, or the tap below would
    // prove nothing.
    EXPECT_TRUE(find("menu.start")->takesTaps);

    markSounds();
    ASSERT_TRUE(tapOn("menu.start", 1000));
    EXPECT_EQ(currentScene(), "GameScene");
    EXPECT_EQ(model->_gameSceneModel.gameType(), model->_gameSceneModel.gameTypeByName("default"));
    EXPECT_EQ(playedSinceMark("clickTap"), 0) << "the start button is mute";
}

TEST_F(MenuFixture, LogoOpeningEndsOnTheLastFrameWithOneLogoSoundAndTheBackgroundDrifts) {
    // Marked before the scene change so that a logo sound at any point of the opening is counted:
    // none by 700 ms, exactly one by 1700 ms.
    markSounds();
    ASSERT_TRUE(designScene::gotoScene({.name = "menu"}));
    app->advance(700);
    auto menu = scene<MenuScene>();
    ASSERT_TRUE(menu);
    EXPECT_DOUBLE_EQ(menu->logoFrames[0]->alpha(), 1) << "frame 1 shows from the start";
    EXPECT_EQ(playedSinceMark("logo"), 0);
    app->advance(1000);
    EXPECT_EQ(playedSinceMark("logo"), 1);
    EXPECT_TRUE(menu->fallenStars);
    // Only the third frame may remain visible; a leftover alpha on either earlier frame would show
    // through the finished logo.
    EXPECT_EQ((std::vector<double>{menu->logoFrames[0]->alpha(), menu->logoFrames[1]->alpha(),
                                   menu->logoFrames[2]->alpha()}),
              (std::vector<double>{0, 0, 1}));
    EXPECT_NEAR(menu->sunbeam->circle->xScale(), 1, 0.11); // grown, now pulsing 0.9 to 1

    const double x0 = designDisplay::centerX, y0 = designDisplay::centerY; // where it rests
    bool moved = false;
    // 80 steps of 100 ms watch 8 seconds of virtual time, checking the limits at every step rather
    // than only at the end.
    for (int i = 0; i < 80; ++i) { // two drift cycles
        app->advance(100);
        const auto& bg = *menu->background;
        // The drift may reach 5 units either way from the resting point and the scale 2 percent
        // either way from 1; the tiny extras absorb floating-point rounding.
        EXPECT_LE(std::abs(bg.x() - x0), 5.0001);
        EXPECT_LE(std::abs(bg.y() - y0), 5.0001);
        EXPECT_GE(bg.xScale(), 0.98 - 1e-9);
        EXPECT_LE(bg.xScale(), 1.02 + 1e-9);
        moved = moved || bg.x() != x0 || bg.y() != y0 || bg.xScale() != 1;
    }
    // A background that never moved would pass all the limits above, so at least one change of
    // position or scale is required.
    EXPECT_TRUE(moved);
}

TEST_F(MenuFixture, LanguageChangeRemakesTheCardsAndTheStartButton) {
    openMenu();
    // Changed after the menu was built, so the "Level 5" label below can only come from a button
    // that read the model again.
    model->_questionManager.setQuestionIndex(5);
    auto menu = scene<MenuScene>();
    // The old button and description are held here so they can be compared and asked about their
    // removal after the menu has replaced them.
    const auto oldButton = menu->startButton;
    const auto oldDescription = menu->dailyCard.description;
    menu->modelCallback(modelEvents::LocalesChanged{});
    app->advance(100);
    EXPECT_NE(menu->startButton, oldButton);
    EXPECT_TRUE(oldButton->isRemoved());
    EXPECT_TRUE(oldDescription->isRemoved());
    EXPECT_EQ(textOf(menu->startButton->textLabel), "Level 5");
    ASSERT_TRUE(find("menu.start"));
    // Asks the graph itself because it also returns hidden objects, which the fixture's find()
    // leaves out; a hidden leftover button would be counted.
    EXPECT_EQ(eng->graph().find("menu.daily.button").size(), 1u) << "no second button left behind";
}

TEST_F(MenuFixture, SettingsAndCoinControlsOfThePanelOpenTheirOverlays) {
    openMenu();
    ASSERT_TRUE(tapOn("panel.coin", 800));
    EXPECT_EQ(overlay(), "OfferOverlay");
    backKey();
    app->advance(600);
    // The first overlay must be gone before the settings are tapped, otherwise the second half
    // would test a covered panel.
    ASSERT_EQ(overlay(), "");
    ASSERT_TRUE(tapOn("panel.settings", 800));
    EXPECT_EQ(overlay(), "SettingsOverlay");
}

TEST_F(MenuFixture, CardsAndTheirButtonsOpenTheirLists) {
    model->_questionBonusManager.group(1)->setOpen(true); // bonus groups available, no alert
    struct Case {
        const char* name;
        const char* scene;
        const char* gameType;
    };
    for (const Case c : {Case{"menu.daily", "GameEverydaysScene", "days"},
                         Case{"menu.daily.button", "GameEverydaysScene", "days"},
                         Case{"menu.bonus", "GameBonusLevelsScene", "bonus"},
                         Case{"menu.bonus.button", "GameBonusLevelsScene", "bonus"}}) {
        // Each successful tap leaves the menu, so every case has to start by opening it again.
        openMenu();
        ASSERT_TRUE(tapOn(c.name, 1000)) << c.name;
        EXPECT_EQ(currentScene(), c.scene) << c.name;
        EXPECT_EQ(model->_gameSceneModel.gameType(), model->_gameSceneModel.gameTypeByName(c.gameType))
            << c.name;
    }
}

TEST_F(MenuFixture, TwoTapsOnTheDuelCardStartOneDuelOneToThreeSecondsLater) {
    openMenu();
    const auto duel = find("menu.duel");
    ASSERT_TRUE(duel);
    tap(duel->x, duel->y);
    // Read after tap() returns, and tap() itself advances the clock by about 83 ms (two frames and
    // a 50 ms hold), so the wait is measured from the finger's lift.
    const double firstTap = app->nowMs();
    app->advance(400);
    // The indicator must already be up 400 ms after the tap, well before the shortest wait ends.
    EXPECT_TRUE(standins::recordingStage().activityIndicator());
    // The indicator holds back later touches; a second start asked for directly must not run.
    scene<MenuScene>()->startDuel();
    EXPECT_TRUE(scene<MenuScene>()->duelStarting());

    std::set<std::string> seen;
    double changedAt = -1;
    while (app->nowMs() - firstTap < 3500) {
        app->advance(50);
        // Keeps only the first moment a transition is seen. The clock is sampled every 50 ms, so a
        // change can be noticed up to one step late.
        if (changedAt < 0 && eng->scenes().isTransitioning()) changedAt = app->nowMs() - firstTap;
        seen.insert(currentScene());
    }
    EXPECT_GE(changedAt, 1000);
    EXPECT_LE(changedAt, 3050); // the wait, plus the frame that starts the change
    EXPECT_EQ(currentScene(), "GameSceneOnline");
    // Shows that the menu leads straight to the duel, with no third scene in between.
    EXPECT_EQ(seen, (std::set<std::string>{"menu", "GameSceneOnline"}));
    EXPECT_FALSE(standins::recordingStage().activityIndicator());
}

TEST_F(MenuFixture, BonusAlertOpensOnceAtTheOpeningLevelUntilTheFirstGroupIsOpen) {
    // Marked before the menu opens, because the alert and its sound come during openMenu().
    model->_questionManager.setQuestionIndex(model->openBonusIndex());
    markSounds();
    openMenu();
    EXPECT_EQ(overlay(), "AlertOverlay");
    EXPECT_EQ(playedSinceMark("dailyalert"), 1);
    screenshot("menu_bonus_alert.png");
    ASSERT_TRUE(tapOn("alert.ok", 1200));
    EXPECT_EQ(overlay(), "");
    EXPECT_EQ(currentScene(), "GameBonusLevelsScene");

    // The level index still stands at the opening level, so the open group is the one thing that
    // changed and the one thing that can hold the alert back.
    model->_questionBonusManager.group(1)->setOpen(true);
    openMenu();
    EXPECT_EQ(currentScene(), "menu");
    EXPECT_NE(overlay(), "AlertOverlay");
    EXPECT_EQ(textOf(scene<MenuScene>()->bonusCard.description), "Open new sets with keys");
}

TEST_F(MenuFixture, FinishedDailyPresentOpensOneDayAndTheAlertLeadsToTheDailyList) {
    // Counted before the present is armed, so the checks below measure a gain of exactly one day
    // whatever number was open at first.
    const int before = openDailyPictures();
    armPresent();
    markSounds();
    openMenu(2500); // the start-up present finishes within a second or two
    ASSERT_EQ(overlay(), "AlertOverlay");
    EXPECT_EQ(openDailyPictures(), before + 1);
    EXPECT_EQ(playedSinceMark("dailyalert"), 1);
    app->advance(3000); // later ticks while the alert is open change nothing
    EXPECT_EQ(openDailyPictures(), before + 1);

    markSounds();
    // Closing the alert with the back key leads to the daily list just as its button would, with
    // the close sound.
    backKey();
    app->advance(1200);
    EXPECT_EQ(playedSinceMark("closeTap"), 1);
    EXPECT_EQ(overlay(), "");
    EXPECT_EQ(currentScene(), "GameEverydaysScene");
}

// The same finished report is delivered three times. The first, under the settings, opens the day
// but leaves the present unchecked; the second changes nothing; the third, with the settings
// closed, shows the alert and checks the present, still with one day gained.
TEST_F(MenuFixture, APresentWhoseAlertWasRefusedOpensNoSecondDayWhenItComesAgain) {
    openMenu();
    armPresent();
    app->advance(1100); // in the running list now
    const auto presents = model->_timeEventManager.timeEventsByCategory(model->_presentManager.category());
    ASSERT_EQ(presents.size(), 1u);
    auto menu = scene<MenuScene>();
    // The report reaches the menu just as another overlay has opened (the race the ticker can hit).
    ASSERT_TRUE(menu->openScene({.name = "SettingsOverlay", .isModal = true}));
    app->advance(600);
    const int before = openDailyPictures();
    const modelEvents::TimeEventMessage finished{.timeEvent = presents[0],
                                                 .options = {.event = presents[0], .isFinished = true}};
    menu->modelCallback(finished);
    EXPECT_EQ(openDailyPictures(), before + 1);
    EXPECT_FALSE(presents[0]->checked()) << "not announced: it stays unhandled";
    menu->modelCallback(finished); // a second later
    EXPECT_EQ(openDailyPictures(), before + 1) << "one present opens one day";

    ASSERT_TRUE(tapOn("settings.close", 600));
    menu->modelCallback(finished);
    EXPECT_EQ(overlay(), "AlertOverlay");
    EXPECT_TRUE(presents[0]->checked());
    EXPECT_EQ(openDailyPictures(), before + 1);
}

// Giving the present and announcing it are separate steps: the day opens at once, while the alert
// is held back and the present stays unchecked.
TEST_F(MenuFixture, APresentFinishingWhileTheDuelIsBeingPreparedWaitsForTheMenu) {
    openMenu();
    armPresent();
    app->advance(1100);
    const auto presents = model->_timeEventManager.timeEventsByCategory(model->_presentManager.category());
    ASSERT_EQ(presents.size(), 1u);
    auto menu = scene<MenuScene>();
    // Started directly rather than by a tap, so the report arrives while the wait is certainly
    // still running.
    menu->startDuel();
    const int before = openDailyPictures();
    menu->modelCallback(modelEvents::TimeEventMessage{.timeEvent = presents[0],
                                                      .options = {.event = presents[0], .isFinished = true}});
    EXPECT_EQ(overlay(), "") << "no alert the duel would close unread";
    EXPECT_FALSE(presents[0]->checked());
    EXPECT_EQ(openDailyPictures(), before + 1) << "the present itself is given";
    // Covers the longest wait of about 3 seconds plus the start of the scene change, and shows
    // that the report did not stop the duel.
    app->advance(3500);
    EXPECT_EQ(currentScene(), "GameSceneOnline");
}

TEST_F(MenuFixture, PresentFinishingUnderTheSettingsIsAnnouncedOnceTheyClose) {
    armPresent();
    ASSERT_TRUE(designScene::gotoScene({.name = "menu"}));
    app->advance(300);
    // Tapped early in the menu's opening, so that the settings are already up when the present
    // finishes.
    ASSERT_TRUE(tapOn("panel.settings", 300)) << "the panel shows settings in the menu";
    ASSERT_EQ(overlay(), "SettingsOverlay");
    app->advance(3000);
    EXPECT_EQ(overlay(), "SettingsOverlay");
    ASSERT_TRUE(tapOn("settings.close", 400));
    EXPECT_EQ(overlay(), "");
    // No alert appears at the moment of closing; a little over a second is allowed for the next
    // report to reach the menu.
    app->advance(1100);
    EXPECT_EQ(overlay(), "AlertOverlay");
}

// The same key has two outcomes: with the alert open it closes the alert and requests no exit, and
// on the bare menu it requests the exit.
TEST_F(MenuFixture, BackKeyEndsTheAppUnlessAnOverlayIsOpen) {
    armPresent();
    openMenu(2500);
    ASSERT_EQ(overlay(), "AlertOverlay"); // the start-up present's alert
    backKey();
    app->advance(600);
    EXPECT_EQ(overlay(), "");
    EXPECT_FALSE(app->native().exitRequested());

    openMenu(); // the alert's close led to the daily list; come back
    // An overlay here would take the back key for itself and the exit check would fail for the
    // wrong reason.
    ASSERT_EQ(overlay(), "");
    backKey();
    EXPECT_TRUE(app->native().exitRequested());
}

} // namespace
