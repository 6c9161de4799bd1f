// The loupe button: the counter rolling toward the balance, taps to the play scene, the prompt's
// looping sound played once and silenced by a hide or by leaving, and the pulsing.
#include "play_views_fixture.h"

#include "GameModel/GameModel.h"
#include "GameViews/GameLoupeView.h"
#include "Utils/Design/designSpine.h"
#include "Utils/Design/designText.h"

#include "engine/scenegraph.h"

using namespace playviews;

namespace {

class LoupeView : public PlayViewsFixture {
protected:
    void SetUp() override {
        PlayViewsFixture::SetUp();
        model = std::make_unique<GameModel>();
        model->_economyManager.loadEconomyObjects();
        designScene::attach(*eng, model.get());
        scene.group->setPosition(375, 1200);
        // Set before the view is made, so the counter starts at 5 instead of rolling there.
        setBalance(5);
        lv = GameLoupeView::newGame({.gameScene = &scene});
        frameListener = eng->runtime().addEnterFrameListener([this](const engine::FrameEvent&) {
            if (lv) lv->onEnterFrame();
        });
    }
    void TearDown() override {
        // The listener goes first, since it captures the fixture and calls the view. The model
        // goes last, as it was attached to the design scene the view was built on.
        eng->runtime().removeEnterFrameListener(frameListener);
        lv.reset();
        PlayViewsFixture::TearDown();
        model.reset();
    }
    void setBalance(int64_t v) { model->_economyManager.getEconomy("loupe")->setValue(v); }
    int hintSounds() const {
        int n = 0;
        for (const auto& s : played())
            n += s == "hintshow";
        return n;
    }

    std::unique_ptr<GameModel> model;
    std::shared_ptr<GameLoupeView> lv;
    engine::ListenerId frameListener = 0;
};

TEST_F(LoupeView, CounterRollsToTheBalanceWithoutOvershooting) {
    EXPECT_EQ(lv->valueCurrent(), 5);
    setBalance(4);
    advance(17); // one frame
    EXPECT_EQ(lv->valueCurrent(), 4);
    EXPECT_EQ(lv->counter()->text(), "4");

    setBalance(0);
    advance(1000);
    ASSERT_EQ(lv->valueCurrent(), 0);
    setBalance(100);
    int frames = 0;
    int64_t last = 0;
    // Frames are stepped singly so that going back or past 100 is seen in the frame where it
    // happens; the cap of 200 ends the loop if the counter stalls.
    while (lv->valueCurrent() != 100 && frames < 200) {
        app->stepFrame(false);
        ++frames;
        EXPECT_GE(lv->valueCurrent(), last);
        EXPECT_LE(lv->valueCurrent(), 100);
        last = lv->valueCurrent();
    }
    // An exact count ties down the rolling speed, which the end value alone would not show.
    EXPECT_EQ(frames, 57); // about a second
    EXPECT_EQ(lv->counter()->text(), "100");
}

TEST_F(LoupeView, ReleasingTheButtonAsksTheSceneForALoupe) {
    const auto found = eng->graph().find("game.loupe");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_TRUE(found[0].takesTaps);
    EXPECT_NEAR(found[0].width, 280, 0.5);
    tap(found[0].x, found[0].y);
    advance(400);
    EXPECT_EQ(scene.loupeTaps, 1);
}

TEST_F(LoupeView, PromptPlaysOneLoopingSoundThatAHideSilences) {
    lv->performHint(true);
    advance(100);
    lv->performHint(true); // shown again during the fade
    advance(400);
    EXPECT_EQ(hintSounds(), 1);
    const int channel = lv->soundChannel();
    ASSERT_NE(channel, 0);
    EXPECT_TRUE(audio.isPlaying(channel));
    lv->performHint(true);
    advance(400);
    EXPECT_EQ(hintSounds(), 1) << "a second show while the sound plays";
    EXPECT_TRUE(lv->hintView()->isVisible());
    EXPECT_NEAR(lv->hintView()->alpha(), 1, 1e-9);
    shot("loupe_view_prompt.png");

    // The sound has to stop at the call itself, before any time passes, while the view may take up
    // to 300 ms to disappear.
    lv->performHint(false);
    EXPECT_FALSE(audio.isPlaying(channel));
    advance(300);
    EXPECT_FALSE(lv->hintView()->isVisible());

    // Hidden before its fade-in ends: the sound never starts.
    lv->performHint(true);
    advance(100);
    lv->performHint(false);
    // Long enough for a sound still waiting on the cancelled fade-in to have started, so the
    // unchanged count shows that the hide dropped it.
    advance(500);
    EXPECT_EQ(hintSounds(), 1);
    EXPECT_FALSE(lv->hintView()->isVisible());
}

TEST_F(LoupeView, LeavingWhileThePromptShowsLeavesNoSoundPlaying) {
    lv->performHint(true);
    advance(400);
    const int channel = lv->soundChannel();
    ASSERT_TRUE(audio.isPlaying(channel));
    lv->startScaleAnimation(true);
    lv->release();
    EXPECT_FALSE(audio.isPlaying(channel));
    EXPECT_FALSE(lv->isPulsing());
    // A second more shows that no delayed start outlives the release.
    advance(1000);
    EXPECT_EQ(hintSounds(), 1);
}

TEST_F(LoupeView, PulsingStartsAndStopsOnRequest) {
    EXPECT_FALSE(lv->isPulsing());
    lv->startScaleAnimation(true);
    advance(125);
    auto group = lv->button()->parent();
    ASSERT_NE(group, nullptr);
    EXPECT_LT(group->xScale(), 1);
    EXPECT_GE(group->xScale(), 0.98);
    lv->startScaleAnimation(false);
    advance(500);
    EXPECT_FALSE(lv->isPulsing());
    // The scale has to return to exactly 1: a pulse stopped halfway would leave the group slightly
    // shrunk, between 0.98 and 1.
    EXPECT_DOUBLE_EQ(group->xScale(), 1);
}

} // namespace
