// The daily pictures list: passed days open when the list is built, locked tiles tell when they
// open, taps start a picture or show the lock text, and a drag scrolls instead of tapping.
#include "lists_support.h"

#include "GameViews/AlertOverlay.h"
#include "GameViews/GameEverydaysScene.h"

#include <fstream>

namespace {

using lists_test::GameFixture;

constexpr int64_t hour = 3600, day = 24 * hour;

// Each test first sets the open times in the model with schedule(), then opens the scene, because
// passed days are opened while the list is being built. The checks compare the tiles with the same
// model objects afterwards.
class DaysList : public GameFixture {
protected:
    // Today's midnight, local time.
    static int64_t midnight() {
        // Only the clock fields are cleared, so the date stays the one the game's fixed time falls
        // on, and osTime turns it back into that day's start.
        auto d = times::currentDate(lists_test::noonEpoch());
        d.hour = d.min = d.sec = 0;
        return times::osTime(d);
    }
    // The number goes to the manager unchanged and the result is dereferenced at once, so n must
    // name an existing picture.
    QuestionDay& picture(int n) { return *model->_questionDayManager.day(static_cast<size_t>(n)); }
    // Every picture locked far ahead, then the given open times.
    void schedule(const std::vector<std::pair<int, int64_t>>& times) {
        // The flag is cleared along with the time, so a picture found open later was opened by
        // building the list and not left open beforehand. Pictures a test does not name stay
        // locked for 30 days.
        for (const auto& q : model->_questionDayManager.getQuestions()) {
            q->setOpen(false);
            q->setOpenTime(midnight() + 30 * day);
        }
        for (const auto& [n, t] : times)
            picture(n).setOpenTime(t);
    }
};

TEST_F(DaysList, BuildingOpensPassedDaysAndTellsWhenTheOthersOpen) {
    struct Case {
        int day;
        int64_t openTime;
        bool open;
        std::string text;
    };
    // The texts follow calendar days, not elapsed hours: midnight() + 2 * day - 1 is 23:59:59
    // tomorrow and still reads tomorrow, while 3 * day + 5 * hour falls on the third date after
    // today.
    const std::vector<Case> cases = {
        {1, 0, true, ""},                                  // never scheduled
        {2, midnight() - 60, true, ""},                    // yesterday 23:59
        {3, midnight() + 20 * hour, false, "Opens today"}, // later today
        {4, midnight() + day + 60, false, "Opens tomorrow"},
        {5, midnight() + 2 * day - 1, false, "Opens tomorrow"}, // the last second of tomorrow
        {6, midnight() + 3 * day + 5 * hour, false, "Opens in 3 days"},
    };
    std::vector<std::pair<int, int64_t>> times;
    for (const auto& c : cases)
        times.emplace_back(c.day, c.openTime);
    schedule(times);

    open("GameEverydaysScene", "days");
    ASSERT_EQ(currentScene(), "GameEverydaysScene");
    auto list = scene<GameEverydaysScene>();
    ASSERT_TRUE(list);
    // This stops the test before the loop indexes the tiles; day numbers start at 1, so day 6 sits
    // at index 5.
    ASSERT_EQ(list->tiles().size(), model->_questionDayManager.count());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.day);
        const auto& tile = list->tiles()[static_cast<size_t>(c.day - 1)];
        EXPECT_EQ(tile.day, c.day);
        EXPECT_EQ(tile.open, c.open);
        EXPECT_EQ(tile.lockText, c.text);
        EXPECT_EQ(picture(c.day).isOpen(), c.open); // opened in the model, so it is saved
        EXPECT_TRUE(find("days.tile." + std::to_string(c.day)));
    }
    EXPECT_EQ(eng->graph().find("days.tile." + std::to_string(model->_questionDayManager.count() + 1)).size(),
              0u);
    EXPECT_EQ(designScene::topPanel()->panelType(), "everydaysscene");
    screenshot("days_list.png");

    // The open flag reaches the saved game record.
    model->saveGame();
    // With exceptions off, a missing or broken file parses to a discarded value, whose dump lacks
    // the flag, so the expectation fails instead of the parse throwing.
    const Json saved = Json::parse(std::ifstream(documents / "gameobjects.json"), nullptr, false);
    EXPECT_NE(saved.dump().find("\"o\":true"), std::string::npos);
}

TEST_F(DaysList, OpenTilePlaysItsPictureAndLockedTileShowsItsLockText) {
    // Picture 1 has a passed time and opens with the list; picture 2 opens at 01:00 tomorrow and
    // stays locked.
    schedule({{1, 0}, {2, midnight() + day + hour}});
    open("GameEverydaysScene", "days");

    ASSERT_TRUE(tapOn("days.tile.2"));
    EXPECT_EQ(overlay(), "AlertOverlay");
    EXPECT_EQ(currentScene(), "GameEverydaysScene");
    screenshot("days_locked_alert.png");
    auto alert = scene<AlertOverlay>("overlay");
    ASSERT_TRUE(alert);
    // The pointer form of any_cast gives null for another type instead of throwing, which the
    // assertion below turns into a plain failure.
    const auto* data = std::any_cast<AlertViewData>(&alert->sceneCreateParams.viewData);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->name, "daysclosealert");
    EXPECT_EQ(data->text, "Opens tomorrow");
    eng->scenes().hideOverlay();
    app->advance(300);

    // Starting from 7 makes the later check for 1 prove that the tap chose the picture.
    model->_questionDayManager.setQuestionIndex(7);
    ASSERT_TRUE(tapOn("days.tile.1", 1200));
    EXPECT_EQ(currentScene(), "GameScene");
    EXPECT_EQ(model->_questionDayManager.getQuiestionIndex(), 1);
    EXPECT_EQ(model->_gameSceneModel.gameType(), model->_gameSceneModel.gameTypeByName("days"));
}

TEST_F(DaysList, AVerticalMoveOfMoreThanTenScrollsAndStartsNothing) {
    schedule({{1, 0}, {2, 0}, {3, 0}, {4, 0}});
    struct Case {
        double dy;
        bool plays;
    };
    // -11 and -9 lie on either side of the limit of ten. The list is opened anew for each case,
    // and the one that leaves for the game comes last.
    for (const Case c : {Case{-40, false}, Case{-11, false}, Case{-9, true}}) {
        SCOPED_TRACE(c.dy);
        open("GameEverydaysScene", "days");
        auto list = scene<GameEverydaysScene>();
        ASSERT_TRUE(list);
        ASSERT_TRUE(dragOn("days.tile.3", c.dy));
        app->advance(800);
        EXPECT_EQ(currentScene(), c.plays ? "GameScene" : "GameEverydaysScene");
        // Only the long drag has its scroll offset checked; for -11 it is enough that no picture
        // starts.
        if (c.dy < -20) {
            EXPECT_LT(list->list().scrollView->scrollY(), 0); // the list moved with the finger
        }
        if (c.plays) {
            EXPECT_EQ(model->_questionDayManager.getQuiestionIndex(), 3);
        }
    }
}

TEST_F(DaysList, BackLeadsToTheMenu) {
    if (!designScene::sceneFactories().count("GameViews.menu")) GTEST_SKIP() << "no menu scene in this build";
    open("GameEverydaysScene", "days");
    // The device's back button is called directly, so this does not depend on any control on the
    // panel.
    scene<GameEverydaysScene>()->deviceBackButtonCallback();
    app->advance(800);
    EXPECT_EQ(currentScene(), "menu");
}

} // namespace
