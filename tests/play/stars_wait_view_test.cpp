// The star row (title, six slots lit in order, slot positions for the flying stars) and the
// penalty countdown (blocker, title, snow, the counts 3, 2, 1, its sounds and its end).
#include "play_views_fixture.h"

#include "GameModel/GameModel.h"
#include "GameViews/GameStarsView.h"
#include "GameViews/GameWaitView.h"
#include "Utils/Design/designText.h"

#include "engine/display_objects.h"

using namespace playviews;

namespace {

// Gives each test a fresh GameModel whose scene model knows all four question managers, so a test
// can switch the game type and read the title the star row makes of it.
class StarsView : public PlayViewsFixture {
protected:
    void SetUp() override {
        PlayViewsFixture::SetUp();
        model = std::make_unique<GameModel>();
        // The scene model gets pointers to managers that are members of the same GameModel, so
        // they stay valid exactly as long as the model does.
        model->_gameSceneModel.loadModel({.default_ = &model->_questionManager,
                                          .days = &model->_questionDayManager,
                                          .bonus = &model->_questionBonusManager,
                                          .online = &model->_questionOnlineManager});
        designScene::attach(*eng, model.get());
        // The row is centred on this point; the slot positions expected below are measured from
        // it.
        scene.group->setPosition(375, 100);
    }
    // The base goes down first, while the model still exists, because attach was handed a raw
    // pointer to it.
    void TearDown() override {
        PlayViewsFixture::TearDown();
        model.reset();
    }
    std::unique_ptr<GameModel> model;
};

TEST_F(StarsView, TitleNamesTheGameTypeAndThePictureIndex) {
    struct Case {
        const char* type;
        QuestionManagerBase* manager;
        int index;
        std::string title;
    } cases[] = {
        {"default", &model->_questionManager, 12, "LEVEL 12"},
        {"days", &model->_questionDayManager, 4, "DAY 4"},
        {"bonus", &model->_questionBonusManager, 31, "BONUS 31"},
        {"online", &model->_questionOnlineManager, 3, ""}, // the duel has no title
    };
    for (const Case& c : cases) {
        // The index is set before the game and the view are made, so the title has to pick it up
        // from the manager of the chosen type.
        c.manager->setQuestionIndex(c.index);
        ASSERT_TRUE(
            model->_gameSceneModel.newGame({.gameType = model->_gameSceneModel.gameTypeByName(c.type)}));
        auto stars = GameStarsView::newGame({.gameScene = &scene});
        stars->startQuestion({});
        EXPECT_EQ(stars->titleText(), c.title) << c.type;
    }
}

TEST_F(StarsView, SixSlotsLightInOrderAndGiveTheirScreenPositions) {
    auto stars = GameStarsView::newGame({.gameScene = &scene});
    for (int slot = 1; slot <= 6; ++slot) {
        const engine::Point p = stars->starOnPosition(slot);
        // Slots stand 53 apart around the group's x: slot 1 at 375 - 2.5 * 53 = 242.5, slot 6 at
        // 507.5.
        EXPECT_NEAR(p.x, 375 + (slot - 3.5) * 53, 1e-9);
        EXPECT_NEAR(p.y, 100, 1e-9);
        EXPECT_FALSE(stars->isLit(slot));
    }
    for (int rights = 1; rights <= 6; ++rights) {
        stars->performAnswer({.isRight = true, .rights = rights});
        // After each answer the whole row is checked, so a slot lit too early fails as well as one
        // that went dark again.
        for (int slot = 1; slot <= 6; ++slot)
            EXPECT_EQ(stars->isLit(slot), slot <= rights) << rights << " found, slot " << slot;
    }
    shot("stars_view_all_lit.png");
    stars->performAnswer({.isRight = true, .rights = 7}); // out of the row: nothing
    // A wrong answer carrying 0 rights must not darken the row; slot 6 stays lit.
    stars->performAnswer({.isRight = false, .rights = 0});
    EXPECT_TRUE(stars->isLit(6));
    stars->release();
    EXPECT_EQ(stars->title(), nullptr);
}

// Puts a countdown over a full-screen rectangle that counts what reaches it, so a test can tell
// whether the blocker holds input back.
class WaitView : public PlayViewsFixture {
protected:
    void SetUp() override {
        PlayViewsFixture::SetUp();
        scene.group->setPosition(375, 667);
        // A tappable object beneath the countdown, standing in for the pictures.
        auto under = engine::Rect::create(750, 1334);
        under->setAlpha(0);
        // With alpha 0 the rectangle stays out of the screenshots, yet it has to take hits, or the
        // zero counts would prove nothing.
        under->setHitTestable(true);
        under->addTapListener([this](const engine::TapEvent&) {
            ++tapsUnder;
            return true;
        });
        under->addTouchListener([this](const engine::TouchEvent&) {
            ++touchesUnder;
            return true;
        });
        scene.group->insert(under);
        // Made after the rectangle is inserted, so that the countdown lies above it.
        wv = GameWaitView::newGame({.gameScene = &scene});
    }
    void TearDown() override {
        // The view goes before the base takes down the scene it was made with.
        wv.reset();
        PlayViewsFixture::TearDown();
    }
    int countSounds(const std::string& key) const {
        // Counts over the sounds of the whole test, so a second countdown adds to the first: 3
        // ticks become 6.
        int n = 0;
        for (const auto& s : played())
            n += s == key;
        return n;
    }
    // Which count image shows (alpha above 0), 0 for none.
    int shownCount() const {
        // images()[0] is the count 1, hence the + 1. If two images overlap, the lower count is
        // reported; one faded to 0.01 or less counts as hidden.
        for (size_t i = 0; i < wv->images().size(); ++i)
            if (wv->images()[i]->isVisible() && wv->images()[i]->alpha() > 0.01)
                return static_cast<int>(i) + 1;
        return 0;
    }
    // What a player sees at moments of a countdown that started at t = 0.
    std::vector<std::string> timeline(int& completions) {
        std::vector<std::string> seen;
        double t = 0;
        // These are absolute times while advance takes a step, so the clock moves by 250, 625,
        // 1000, 1000, 525 and 150 ms.
        for (double at : {250.0, 875.0, 1875.0, 2875.0, 3400.0, 3550.0}) {
            advance(at - t);
            t = at;
            // Joins everything visible into one line, such as "3 title snow blocked done 0". The
            // completions are read after the step because the callback raises them while time
            // advances.
            seen.push_back(std::to_string(shownCount()) + (wv->title()->isVisible() ? " title" : "") +
                           (wv->isSnowing() ? " snow" : "") +
                           (wv->fonButton()->isVisible() ? " blocked" : "") + " done " +
                           std::to_string(completions));
        }
        return seen;
    }
    std::shared_ptr<GameWaitView> wv;
    int tapsUnder = 0, touchesUnder = 0;
};

TEST_F(WaitView, CountsThreeTwoOneOverThreeAndAHalfSecondsAndRunsAgainTheSame) {
    EXPECT_FALSE(wv->fonButton()->isVisible());
    EXPECT_FALSE(wv->title()->isVisible());
    EXPECT_FALSE(wv->isSnowing());
    int completions = 0;
    // At 250 ms only the blocker is up: input is held back before the title, the snow or a count
    // appears.
    const std::vector<std::string> expected = {"0 blocked done 0",
                                               "3 title snow blocked done 0",
                                               "2 title snow blocked done 0",
                                               "1 title snow blocked done 0",
                                               "1 title snow blocked done 0",
                                               "0 done 1"}; // 1 shrinks away until 3500
    wv->start({.onComplete = [&] { ++completions; }});
    EXPECT_EQ(timeline(completions), expected);
    EXPECT_EQ(countSounds("countdown_1"), 3);
    EXPECT_EQ(countSounds("countdown_f"), 1);

    // The same view starts again with no reset between. The completions run on, so the last entry,
    // at 3550 ms, reads "done 2".
    wv->start({.onComplete = [&] { ++completions; }});
    EXPECT_EQ(timeline(completions)[5], "0 done 2");
    EXPECT_EQ(countSounds("countdown_1"), 6);
    EXPECT_EQ(countSounds("countdown_f"), 2);
}

TEST_F(WaitView, NothingBeneathHearsTapsWhileItRuns) {
    wv->start({});
    advance(1000);
    shot("wait_view_count3.png");
    tap(375, 400);
    tap(100, 1200);
    EXPECT_EQ(tapsUnder, 0);
    EXPECT_EQ(touchesUnder, 0);
    // Brings the clock to 4000 ms, past the end at 3500.
    advance(3000);
    // The same point as the first tap now gets through, which shows that the blocker, not a missed
    // target, kept the earlier count at 0.
    tap(375, 400);
    EXPECT_EQ(tapsUnder, 1);
}

TEST_F(WaitView, ReleasedWhileRunningItEndsWithoutItsCallback) {
    bool completed = false;
    wv->start({.onComplete = [&] { completed = true; }});
    // At 1200 ms the first count has sounded and the second has not, so exactly one tick is
    // expected.
    advance(1200);
    wv->release();
    // Runs well past the 3500 ms end, so a timer or transition that survived the release would
    // show up as a sound or a callback.
    advance(4000);
    EXPECT_FALSE(completed);
    EXPECT_EQ(countSounds("countdown_f"), 0);
    EXPECT_EQ(countSounds("countdown_1"), 1);
    // The test still holds the view object, but its display group must have left the scene.
    EXPECT_EQ(wv->view()->parent(), nullptr);
}

} // namespace
