// Buttons through the engine's real input path: the press dip, the click, the action after the
// release animation, the short lock that swallows a double tap, cancellation, disabling, and the
// button kinds' sounds.
#include "widgets_fixture.h"

#include "Utils/Design/designButton.h"
#include "Utils/Design/designImage.h"
#include "Utils/Design/designText.h"

using engine::InputPhase;

namespace {

// Buttons made here are centred at (375, 600) and cover x 225 to 525 and y 550 to 650. Tests tap
// the centre, or y = 900 to miss.
struct ButtonTest : WidgetsFixture {
    int actions = 0;
    // Placement and size are overwritten whatever the caller passes, while the image and onRelease
    // are filled in only when left empty. A test that supplies its own onRelease therefore gets no
    // count in actions.
    DesignButtonPtr make(designButton::NewButtonParams p = {}) {
        p.group = root;
        p.x = 375;
        p.y = 600;
        p.width = 300;
        p.height = 100;
        if (p.image.empty()) p.image = "interface/button_green.png";
        if (!p.onRelease) p.onRelease = [this](DesignButton&) { ++actions; };
        return designButton::newButton(p);
    }
};

TEST_F(ButtonTest, TapDipsClicksThenRunsTheActionAfterTheReleaseAnimation) {
    auto b = make({.sound = "clickTap"});
    touch(InputPhase::Began, 380, 610);
    // Long enough for the press animation to reach its full depth before the scale is read.
    advance(100);
    EXPECT_DOUBLE_EQ(b->xScale(), designButton::pressScale);
    EXPECT_DOUBLE_EQ(b->yScale(), designButton::pressScale);
    touch(InputPhase::Ended, 380, 610);
    EXPECT_EQ(played("clickTap"), 1); // at the release, before the action
    EXPECT_EQ(actions, 0);
    // The lock is set at the release itself, before the action has run, so a quick second tap
    // already finds it.
    EXPECT_TRUE(b->onTapped);
    advance(60);
    EXPECT_EQ(actions, 1);
    EXPECT_DOUBLE_EQ(b->xScale(), 1);
    EXPECT_TRUE(b->onTapped); // still locked for 250 ms after the animation
    // 320 ms after the release, past the 50 ms animation and the 250 ms that follow it.
    advance(260);
    EXPECT_FALSE(b->onTapped);
}

TEST_F(ButtonTest, ASecondTapWithinTheLockIsIgnoredAndALaterOneRuns) {
    auto b = make({.sound = "clickTap"});
    tap(375, 600);
    advance(80); // press and release of the second tap both within 300 ms of the first release
    tap(375, 600);
    // Waits out the lock as well as any action the second tap might have queued, so the count of 1
    // is final.
    advance(400);
    EXPECT_EQ(actions, 1);
    EXPECT_EQ(played("clickTap"), 1);
    tap(375, 600);
    advance(100);
    EXPECT_EQ(actions, 2);
    EXPECT_EQ(played("clickTap"), 2);
}

TEST_F(ButtonTest, APressDuringTheLockEndingAfterItRunsTheActionWithoutTheDip) {
    auto b = make();
    tap(375, 600);
    advance(100);
    ASSERT_TRUE(b->onTapped);
    touch(InputPhase::Began, 375, 600); // ignored: no dip
    advance(300);
    EXPECT_FALSE(b->onTapped);
    EXPECT_DOUBLE_EQ(b->xScale(), 1);
    // Whether a release counts is decided by the lock at that moment, 400 ms after the first tap.
    // The press having been ignored does not matter.
    touch(InputPhase::Ended, 375, 600);
    advance(100);
    // One action from the opening tap and one from the late release.
    EXPECT_EQ(actions, 2);
}

TEST_F(ButtonTest, ACancelledTouchRunsNothingButStillLocks) {
    auto b = make({.sound = "clickTap"});
    touch(InputPhase::Began, 375, 600);
    // A cancelled touch goes through the same ending as a release, lock included, but without the
    // click or the action.
    touch(InputPhase::Cancelled, 375, 600);
    advance(100);
    EXPECT_EQ(actions, 0);
    EXPECT_EQ(played("clickTap"), 0);
    EXPECT_TRUE(b->onTapped);
    tap(375, 600); // within the lock
    advance(100);
    EXPECT_EQ(actions, 0);
    // 500 ms after the cancellation in all, so the lock is over whether or not the ignored tap
    // prolonged it.
    advance(300);
    tap(375, 600);
    advance(100);
    EXPECT_EQ(actions, 1);
}

TEST_F(ButtonTest, ReleaseAfterDraggingAwayIsNoClick) {
    auto b = make({.sound = "clickTap"});
    touch(InputPhase::Began, 375, 600);
    // 250 units below the button's lower edge at 650. The release there must still reach the
    // button, or it would stay in its pressed size.
    touch(InputPhase::Moved, 375, 900);
    touch(InputPhase::Ended, 375, 900);
    advance(100);
    EXPECT_EQ(actions, 0);
    EXPECT_EQ(played("clickTap"), 0);
    EXPECT_DOUBLE_EQ(b->xScale(), 1); // the dip is undone
}

TEST_F(ButtonTest, EveryTouchIsConsumedSoNothingBeneathHearsIt) {
    int beneath = 0, tapsBeneath = 0;
    // A full-screen sheet inserted before the button, so it lies beneath it and hears whatever the
    // button lets through.
    auto under = engine::Rect::create(750, 1334);
    under->setAnchor(0, 0);
    // The comma expression counts the event and returns true, which marks it as handled.
    under->addTouchListener([&](const engine::TouchEvent&) { return ++beneath, true; });
    under->addTapListener([&](const engine::TapEvent&) { return ++tapsBeneath, true; });
    root->insert(under);
    auto b = make();
    tap(375, 600);
    advance(100);
    tap(375, 600); // locked: consumed all the same
    b->setDisable(true);
    advance(400);
    tap(375, 600); // disabled: consumed too
    EXPECT_EQ(beneath, 0);
    EXPECT_EQ(tapsBeneath, 0); // the separate tap event stops at the button too
    // The control case: with the button out of the way the sheet does hear taps, so the zeros
    // above are not due to deaf listeners.
    tap(375, 900);             // beside the button
    // One tap brings several touch events, a press and a release, but a single tap event; hence
    // more than zero here and exactly one below.
    EXPECT_GT(beneath, 0);
    EXPECT_EQ(tapsBeneath, 1);
}

TEST_F(ButtonTest, SetDisableDimsAndDeafensAndSetEnabledKeepsTheLook) {
    auto b = make();
    b->setDisable(true);
    EXPECT_DOUBLE_EQ(b->alpha(), 0.5);
    tap(375, 600);
    // Far longer than the release animation, so an action that was merely late would have been
    // counted.
    advance(400);
    EXPECT_EQ(actions, 0);
    b->setDisable(false);
    EXPECT_DOUBLE_EQ(b->alpha(), 1);
    tap(375, 600);
    advance(400);
    EXPECT_EQ(actions, 1);

    // setEnabled(false) stops the taps just as setDisable(true) does but leaves alpha at 1, for
    // buttons that must not look switched off.
    b->setEnabled(false);
    EXPECT_DOUBLE_EQ(b->alpha(), 1);
    tap(375, 600);
    advance(400);
    EXPECT_EQ(actions, 1);
}

TEST_F(ButtonTest, ManuallyTapRunsAtOnceEvenWhenLockedOrDisabled) {
    auto b = make({.sound = "clickTap"});
    tap(375, 600);
    advance(60);
    ASSERT_TRUE(b->onTapped);
    // Runs the action directly, with no animation, sound or check of the lock, so the count is
    // read without advancing the clock.
    b->manuallyTap();
    EXPECT_EQ(actions, 2);
    b->setDisable(true);
    b->manuallyTap();
    EXPECT_EQ(actions, 3);
    EXPECT_EQ(played("clickTap"), 1); // only the real tap clicked
}

TEST_F(ButtonTest, SoundsOfTheButtonKinds) {
    // One row per kind: its maker, whether mute is passed, and how many clicks a single tap should
    // give. The makers share one signature, so a plain function pointer holds any of them.
    struct Case {
        const char* kind;
        DesignButtonPtr (*make)(designButton::NewButtonParams);
        bool mute;
        int clicks;
    };
    const Case cases[] = {
        {"gameButton", designButton::gameButton, false, 1},
        {"gameButton muted", designButton::gameButton, true, 0},
        {"gameNullButton", designButton::gameNullButton, false, 1},
        {"gameNullButton muted", designButton::gameNullButton, true, 0},
        {"nullButton", designButton::nullButton, false, 0},
        {"studyButton", designButton::studyButton, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        // played() keeps counting through the loop, so each row compares the difference.
        const int before = played("clickTap");
        int ran = 0;
        auto b = c.make({.group = root,
                         .x = 375,
                         .y = 600,
                         .width = 200,
                         .height = 80,
                         .image = "interface/button_green.png",
                         .onRelease = [&](DesignButton&) { ++ran; },
                         .mute = c.mute});
        tap(375, 600);
        advance(400);
        EXPECT_EQ(ran, 1);
        EXPECT_EQ(played("clickTap") - before, c.clicks);
        // The next row puts its button in the same place, so the old one goes first.
        b->removeSelf();
    }
    // A plain nullButton stays silent even when given a sound.
    auto quiet = designButton::nullButton({.group = root, .x = 375, .y = 600, .sound = "clickTap"});
    tap(375, 600);
    advance(400);
    // Still the two clicks from the table's unmuted gameButton and gameNullButton rows; the silent
    // button added none.
    EXPECT_EQ(played("clickTap"), 2);
}

TEST_F(ButtonTest, OwnHandlersReplaceTheStandardHandling) {
    std::vector<engine::TouchPhase> phases;
    // onEvent takes over completely: it receives the raw phases, and the button neither locks,
    // clicks nor calls onRelease, even though make() has filled that in.
    auto raw = make({.sound = "clickTap", .onEvent = [&](const engine::TouchEvent& e) {
                         phases.push_back(e.phase);
                         return true;
                     }});
    tap(375, 600);
    advance(400);
    EXPECT_EQ(phases, (std::vector{engine::TouchPhase::Began, engine::TouchPhase::Ended}));
    EXPECT_EQ(actions, 0);
    EXPECT_FALSE(raw->onTapped);
    raw->removeSelf();

    int released = 0;
    // onReleaseEnded replaces only what follows a release, yet that includes the sound, the lock
    // and onRelease.
    auto own = make(
        {.sound = "clickTap", .onReleaseEnded = [&](const engine::TouchEvent&) { return ++released, true; }});
    tap(375, 600);
    // No time passes between the two taps, so the standard lock would have swallowed the second.
    tap(375, 600); // no lock: both count
    EXPECT_EQ(released, 2);
    EXPECT_EQ(actions, 0);
    EXPECT_EQ(played("clickTap"), 0);
    EXPECT_DOUBLE_EQ(own->xScale(), 1);
}

TEST_F(ButtonTest, AButtonRemovedBeforeItsActionRunsNothing) {
    auto b = make();
    tap(375, 600);
    // The release has been accepted but the action is still waiting for the animation. Removing
    // the button now must drop it, and the reset below gives up the test's own pointer, so
    // whatever is pending cannot count on the button still existing.
    b->removeSelf();
    b.reset();
    advance(500);
    EXPECT_EQ(actions, 0);
}

TEST_F(ButtonTest, ActionsWaitHalfASecondWhileRecordingVideo) {
    DebugVideo = true;
    auto b = make();
    tap(375, 600);
    // Without the recording flag the action has run within 60 ms of the release, so 100 ms with no
    // action shows the longer wait.
    advance(100);
    EXPECT_EQ(actions, 0);
    // 600 ms since the release, past the half second.
    advance(500);
    EXPECT_EQ(actions, 1);
}

TEST_F(ButtonTest, LabelsShrinkToTheButtonAndSetTextReplacesThem) {
    auto b = make({.label = designButton::LabelParams{.text = "A rather long label for a small button",
                                                      .fontSize = 40}});
    // The label is stored as a general display object, and its real type depends on the button
    // kind: DesignText here, OutlineText for gameButton below. The raw pointer is borrowed from
    // the button.
    auto* text = dynamic_cast<designText::DesignText*>(b->textLabel.get());
    ASSERT_NE(text, nullptr);
    // The text may fill at most nine tenths of the face: 300 × 0.9 = 270.
    EXPECT_LE(text->width(), 300 * 0.9);
    EXPECT_EQ(text->fillColor(), designColor::black);
    b->setText("OK");
    // Read through the pointer taken before setText, so the same label object has changed its
    // text.
    EXPECT_EQ(text->text(), "OK");

    auto game =
        designButton::gameButton({.group = root,
                                  .x = 375,
                                  .y = 900,
                                  .width = 300,
                                  .height = 100,
                                  .image = "interface/button_green.png",
                                  .label = designButton::LabelParams{.text = "PLAY", .fontSize = 50}});
    auto* outline = dynamic_cast<designText::OutlineText*>(game->textLabel.get());
    ASSERT_NE(outline, nullptr);
    // The letters' middle on the face above the art's lip: 4.5 up, a fifth of the size down.
    EXPECT_DOUBLE_EQ(outline->y(), -4.5 + 10);
    EXPECT_EQ(outline->mainText->fillColor(), designColor::white);
    game->setText("GO");
    EXPECT_EQ(outline->mainDesignText()->text(), "GO");
}

TEST_F(ButtonTest, InvisibleButtonsOverArtworkAddNoDrawCalls) {
    designImage::newImage(
        {.group = root, .image = "interface/popup.png", .width = 700, .height = 900, .x = 375, .y = 600});
    // Draws a row of n stars with one shared texture. The test calls it before and after adding
    // the buttons, so that the buttons sit between two runs of the same artwork in drawing order.
    const auto stars = [&](int n) {
        for (int i = 0; i < n; ++i)
            designImage::newImage({.group = root,
                                   .image = "interface/star-on.png",
                                   .width = 48,
                                   .height = 45,
                                   .x = 200.0 + i * 80,
                                   .y = 700});
    };
    stars(5);
    app.drawNow();
    // The figure to match: the popup and the first five stars, no buttons yet.
    const int without = app.lastFrame().drawCalls;
    int ran = 0;
    for (int i = 0; i < 5; ++i)
        designButton::gameNullButton({.group = root,
                                      .x = 200.0 + i * 80,
                                      .y = 600,
                                      .width = 60,
                                      .height = 60,
                                      .onRelease = [&](DesignButton&) { ++ran; }});
    stars(5); // interleaved with more artwork of one texture
    app.drawNow();
    // Twice the stars for the same number of draw calls: the second row must join the first one's
    // batch, which a button that drew anything in between would split.
    EXPECT_EQ(app.lastFrame().drawCalls, without);
    // Hits the first button only: it covers x 170 to 230, and the next starts at 250.
    tap(200, 600); // and they still answer
    advance(100);
    EXPECT_EQ(ran, 1);
}

TEST_F(ButtonTest, ScreenshotOfTheButtonKinds) {
    auto bg = engine::Rect::create(750, 1334);
    bg->setAnchor(0, 0);
    bg->setFillColor(0.55f, 0.75f, 0.95f);
    root->insert(bg);
    designButton::gameButton({.group = root,
                              .x = 375,
                              .y = 300,
                              .width = 420,
                              .height = 130,
                              .image = "interface/button_green.png",
                              .label = designButton::LabelParams{.text = "PLAY", .fontSize = 60}});
    designButton::gameButton({.group = root,
                              .x = 375,
                              .y = 480,
                              .width = 420,
                              .height = 130,
                              .image = "interface/button_yel.png",
                              .label = designButton::LabelParams{.text = "Watch a video", .fontSize = 50}});
    designButton::newButton({.group = root,
                             .x = 375,
                             .y = 660,
                             .width = 420,
                             .height = 130,
                             .image = "interface/button_green_mini.png",
                             .label = designButton::LabelParams{.text = "Plain label", .fontSize = 44}});
    auto off =
        designButton::gameButton({.group = root,
                                  .x = 375,
                                  .y = 840,
                                  .width = 420,
                                  .height = 130,
                                  .image = "interface/button_green.png",
                                  .label = designButton::LabelParams{.text = "DISABLED", .fontSize = 56}});
    off->setDisable(true);
    designButton::shapeButton({.group = root,
                               .x = 375,
                               .y = 1020,
                               .width = 420,
                               .height = 110,
                               .label = designButton::LabelParams{.text = "Shape face", .fontSize = 44}});
    advance(400); // the label textures and the disabled fade in place
    const auto path = screenshot("buttons");
    // The green face shows at the first button's left edge; the shape button is white.
    const auto face = app.renderer().readPixel(200, 330);
    EXPECT_GT(face[1], face[0]);
    const auto shape = app.renderer().readPixel(200, 1020);
    // The background's red is 0.55, about 140 of 255, so a value above 240 can only come from the
    // button's white face.
    EXPECT_GT(shape[0], 240);
    EXPECT_GT(shape[2], 240);
}

} // namespace
