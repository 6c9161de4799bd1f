// The services' stage messages on the real stage, headless: the simulated store's and ads' big
// texts, the activity indicator that holds back touches, and the native alert of a failed purchase.
#include "GameViews/StageMessagesView.h"

#include "engine/widgets.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Each test gets its own headless app, an engine on it and an installed view. Calls made through
// standins::stage() reach that view, and standins::recordingStage() tells what the services have
// put up so far.
class StageMessageView : public ::testing::Test {
protected:
    void SetUp() override {
        // The recording stage is reached through a global accessor and outlives a test. It starts
        // empty here because the tests compare its whole contents, such as exactly one alert.
        standins::recordingStage() = standins::RecordingStage();
        app = std::make_unique<engine::App>(
            engine::AppConfig{.options = {.headless = true}, .resourceRoot = KESTRELLE_RESOURCES_DIR});
        ASSERT_TRUE(app->open()) << app->error();
        eng = std::make_unique<engine::Engine>(*app);
        view = std::make_unique<StageMessagesView>(*eng);
        view->install();
    }
    void TearDown() override {
        // The view was built on the engine, so it goes first, while the engine and its stage still
        // exist. The app, on which the engine was built, is left to the fixture's destructor.
        view.reset();
        eng->stage().removeAll();
        eng.reset();
        standins::recordingStage() = standins::RecordingStage();
    }
    // Press and release carry the same touch id, 1, so they count as one finger. The time advanced
    // after each lets the app handle it before the test looks at the result.
    void tap(float x, float y) {
        app->postInput(engine::InputEvent::touch(engine::InputPhase::Began, 1, x, y));
        app->advance(50);
        app->postInput(engine::InputEvent::touch(engine::InputPhase::Ended, 1, x, y));
        app->advance(50);
    }

    // Declared in order of dependence: members are destroyed in reverse, so the app goes last.
    std::unique_ptr<engine::App> app;
    std::unique_ptr<engine::Engine> eng;
    std::unique_ptr<StageMessagesView> view;
};

TEST_F(StageMessageView, ServiceTextsStandAboveTheCentreAndFitTheirWidth) {
    struct Case {
        const char* text;
        bool shrinks;
    };
    // The two service texts must keep the full font size of 120, while the long one must drop
    // below it to stay within 650.
    for (const Case c : {Case{"TEST IAP", false}, Case{"VIDEO AD", false},
                         Case{"A MUCH LONGER STAGE MESSAGE THAN ANY SERVICE SENDS", true}}) {
        SCOPED_TRACE(c.text);
        const int h = standins::stage().showText({.text = c.text});
        auto t = view->textObject(h);
        ASSERT_TRUE(t);
        EXPECT_EQ(t->stage(), &eng->stage());
        // The text's own origin in canvas coordinates: x is half of 750, and y is 667 - 300 = 367,
        // with 667 half of the canvas height of 1334.
        const auto at = t->localToContent(0, 0);
        EXPECT_DOUBLE_EQ(at.x, 375);
        EXPECT_DOUBLE_EQ(at.y, 367); // 300 above the centre of the canvas
        EXPECT_LE(t->width(), 650);
        EXPECT_EQ(t->fontSize() < 120, c.shrinks);
        EXPECT_EQ(t->fillColor(), (engine::Rgba{1, 1, 1, 1}));
        EXPECT_EQ(standins::recordingStage().textsShown(), std::vector<std::string>{c.text});
        // Removal by handle must clear both the object on the stage and the entry in the
        // recording.
        standins::stage().removeText(h);
        EXPECT_EQ(t->stage(), nullptr);
        EXPECT_TRUE(standins::recordingStage().textsShown().empty());
    }
    standins::stage().removeText(12345); // an unknown handle changes nothing
}

TEST_F(StageMessageView, ActivityIndicatorHoldsBackTouchesUntilItGoes) {
    int taps = 0;
    auto button =
        engine::Button::create({.width = 300, .height = 120, .onRelease = [&](const engine::TouchEvent&) {
                                    ++taps;
                                    return true;
                                }});
    button->setPosition(375, 900);
    eng->stage().insert(button);

    standins::stage().setActivityIndicator(true);
    standins::stage().setActivityIndicator(true); // a second switch-on keeps one spinner
    EXPECT_TRUE(app->native().activityIndicator());
    EXPECT_TRUE(standins::recordingStage().activityIndicator());
    // The tap lands on the button, so a count of 0 means the indicator held it back. The same tap
    // after the switch-off gives 1, not 2: the held touch is dropped, not delivered late.
    tap(375, 900);
    EXPECT_EQ(taps, 0);

    // A service text shown meanwhile lies beneath the spinner.
    const int h = standins::stage().showText({.text = "VIDEO AD"});
    // The last child is drawn on top. The text was added after the spinner, so the view has to
    // keep the spinner last.
    EXPECT_EQ(eng->stage().children().back(), view->indicator());
    app->advance(250);
    fs::create_directories(fs::path(KESTRELLE_TEST_OUTPUT_DIR) / "screens");
    ASSERT_TRUE(app->screenshot(KESTRELLE_TEST_OUTPUT_DIR "/screens/stage_video_ad.png").ok);
    standins::stage().removeText(h);

    // One switch-off ends two switch-ons: the indicator is a state, not a count.
    standins::stage().setActivityIndicator(false);
    EXPECT_FALSE(app->native().activityIndicator());
    EXPECT_FALSE(view->indicator());
    tap(375, 900);
    EXPECT_EQ(taps, 1);
    standins::stage().setActivityIndicator(false); // off twice is harmless
}

TEST_F(StageMessageView, PurchaseErrorAlertIsANativeAlertWithOneOkButton) {
    standins::stage().showAlert(
        {.title = "In App Purchase Error!", .message = "Type: 5\nPayment declined", .buttons = {"OK"}});
    const auto pending = app->native().pendingAlerts();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].title, "In App Purchase Error!");
    EXPECT_EQ(pending[0].message, "Type: 5\nPayment declined");
    EXPECT_EQ(pending[0].buttons, std::vector<std::string>{"OK"});
    EXPECT_EQ(standins::recordingStage().alerts().size(), 1u);
    // The single button is answered as 1, so buttons count from 1 here.
    EXPECT_TRUE(app->native().answerTopAlert(1));
}

// Stands outside the fixture because the view has to be destroyed in mid-test, while the app and
// the engine live on.
TEST(StageMessageViewAlone, GoingAwayGivesTheServicesTheRecordingStageBack) {
    engine::App app(
        engine::AppConfig{.options = {.headless = true}, .resourceRoot = KESTRELLE_RESOURCES_DIR});
    ASSERT_TRUE(app.open());
    engine::Engine eng(app);
    {
        StageMessagesView view(eng);
        view.install();
        EXPECT_EQ(&standins::stage(), &view);
        // Left up on purpose, so the view's destructor has a text to take off the stage.
        standins::stage().showText({.text = "TEST IAP"});
    }
    EXPECT_EQ(&standins::stage(), &standins::recordingStage());
    EXPECT_EQ(eng.stage().numChildren(), 1u); // only the scene layer is left
    standins::recordingStage() = standins::RecordingStage();
}

} // namespace
