// The tutorial's overlay objects as the StudyManager makes them through the screens' host: one
// text moved by later requests, one full-screen button, a zoom hint that loops until stopped.
#include "screens_menu_support.h"

#include "GameViews/StudyOverlayView.h"
#include "GameViews/TopPanel.h"
#include "Utils/Design/designAnimation.h"

namespace {

using menu_test::MenuFixture;

// Adds the real overlay host to the menu fixture, so that what the study manager is asked for
// turns up on the stage, where the tests look for it.
class StudyFixture : public MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function. Without this check
        // the next line could use a model that was never made.
        if (HasFatalFailure()) return;
        model->_studyManager.setOverlayHost(&studyOverlay::host());
    }
    void TearDown() override {
        // Must come before the base TearDown, while the model is still there to be asked.
        model->_studyManager.clearCurrentDisplay();
        MenuFixture::TearDown();
    }
    // The index of a stage child, to check what lies above what.
    size_t stageIndex(const engine::DisplayObject* o) {
        // An object that is not a direct child of the stage gets the largest size_t, which ranks
        // above every real index.
        return eng->stage().indexOf(o).value_or(static_cast<size_t>(-1));
    }
    StudyManager& study() { return model->_studyManager; }
};

TEST_F(StudyFixture, TextIsMadeOnceAndLaterRequestsMoveItAboveThePanel) {
    auto first = study().getText({.text = "study.yourturn", .x = 375, .y = 400});
    auto second = study().getText({.text = "another.key", .x = 300, .y = 500});
    ASSERT_TRUE(first);
    EXPECT_EQ(first, second);
    auto* text =
        dynamic_cast<designText::OutlineText*>(eng->stage().child(eng->stage().numChildren() - 1).get());
    ASSERT_TRUE(text) << "the text lies on top of the stage";
    // The words still come from the first request, while the position checked below, 300 and 500,
    // comes from the second.
    EXPECT_EQ(text->mainDesignText()->text(), "Your turn!");
    EXPECT_DOUBLE_EQ(text->mainDesignText()->fontSize(), 100);
    EXPECT_DOUBLE_EQ(text->x(), 300);
    EXPECT_DOUBLE_EQ(text->y(), 500);
    EXPECT_GT(stageIndex(text), stageIndex(topPanel::get()->view().get()));
    study().clearCurrentDisplay();
    EXPECT_FALSE(text->isVisible());
}

TEST_F(StudyFixture, FullScreenButtonCoversTheScreenAndCallsTheLatestHandlerSilently) {
    std::vector<std::string> heard;
    auto a = study().getFullButton(
        {.onTap = [&](const StudyManager::TapEvent& e) { heard.push_back("a:" + e.event); }});
    // The second request returns the same button but replaces its handler, so one tap must leave
    // just the entry of b in the list.
    auto b = study().getFullButton(
        {.onTap = [&](const StudyManager::TapEvent& e) { heard.push_back("b:" + e.event); }});
    EXPECT_EQ(a, b);
    const auto found = find("study.fullbtn");
    ASSERT_TRUE(found);
    EXPECT_GE(found->width, designDisplay::screenFW);
    EXPECT_GE(found->height, designDisplay::screenFH);
    // Only sounds played after the mark are counted, which keeps those of the menu's opening out
    // of the check.
    markSounds();
    tap(100, 1200); // anywhere
    app->advance(400);
    EXPECT_EQ(heard, std::vector<std::string>{"b:fullbtn"});
    EXPECT_EQ(playedSinceMark("clickTap"), 0);
    study().clearCurrentDisplay();
    EXPECT_FALSE(find("study.fullbtn"));
}

TEST_F(StudyFixture, ZoomHintLoopsWithAPauseUntilStoppedThenLeavesTheStage) {
    // Counted before the hint is made, so that the stop can be shown to leave nothing behind.
    const size_t before = eng->stage().numChildren();
    auto zoom = study().getZoomEffect({.x = 375, .y = 700});
    ASSERT_TRUE(zoom);
    EXPECT_TRUE(zoom->isRunning());
    auto* gif = dynamic_cast<designAnimation::Gif*>(eng->stage().child(eng->stage().numChildren() - 1).get());
    ASSERT_TRUE(gif);
    EXPECT_EQ(gif->frames.size(), 3u);
    EXPECT_NEAR(gif->x(), 375, 1e-9);
    // Three frames of 100 ms, then 300 ms with the last frame up, then from frame 1 again.
    std::vector<int> framesSeen;
    for (int i = 0; i < 60; ++i) { // 1 s
        // Steps of about 16.7 ms are much shorter than a frame's 100 ms, so no frame slips by
        // between two looks.
        app->advance(1000.0 / 60);
        // Only changes are kept. A cycle lasts 3 × 100 + 300 = 600 ms, so one second gives 1, 2, 3
        // and then 1 again at about 600 ms.
        if (framesSeen.empty() || framesSeen.back() != gif->currentFrame())
            framesSeen.push_back(gif->currentFrame());
    }
    // Fatal, because the next line takes four elements from the start of the list.
    ASSERT_GE(framesSeen.size(), 4u);
    EXPECT_EQ(std::vector<int>(framesSeen.begin(), framesSeen.begin() + 4), (std::vector<int>{1, 2, 3, 1}));
    zoom->stop();
    EXPECT_FALSE(zoom->isRunning());
    EXPECT_EQ(eng->stage().numChildren(), before);
    // A second is longer than the 600 ms cycle, so a restart still pending would show up by now.
    app->advance(1000); // no restart after the stop
    EXPECT_EQ(eng->stage().numChildren(), before);
}

} // namespace
