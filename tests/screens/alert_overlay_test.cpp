// The alert overlay: the message for each view data, one close however it is closed, and no
// second overlay over an open one.
#include "screens_menu_support.h"

#include "GameViews/AlertOverlay.h"

namespace {

using menu_test::MenuFixture;

// Asks messageFor directly, with no overlay opened, so this covers only the choice of header and
// text.
TEST_F(MenuFixture, AlertHeaderAndTextFollowTheViewDataName) {
    struct Case {
        AlertViewData data;
        std::string header, text;
    };
    // The name decides whether the given text is used: "dailyalert" ignores it, "daysclosealert"
    // shows it as it is. An unknown name falls back to the everyday header with an empty text,
    // even though "x" was given.
    const std::vector<Case> cases = {
        {{.name = "dailyalert", .text = "ignored"}, "everydayImage", "New daily picture!"},
        {{.name = "bonusalert", .text = {}}, "bonusImage", "Bonus sets are open!"},
        {{.name = "daysclosealert", .text = "Opens in 3 days"}, "everydayImage", "Opens in 3 days"},
        {{.name = "something", .text = "x"}, "everydayImage", ""},
    };
    for (const auto& c : cases) { // texts of the shipped English file
        const auto m = AlertOverlay::messageFor(c.data);
        EXPECT_EQ(m.headerKey, c.header) << c.data.name;
        EXPECT_EQ(m.text, c.text) << c.data.name;
    }
}

// Opens alerts over the menu and counts the "onClose" events their opener receives.
class AlertFixture : public MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so this one has to
        // stop by itself before it uses a menu that may not be there.
        if (HasFatalFailure()) return;
        openMenu();
    }
    // Returns what openScene answers, which is false when the overlay is refused. The callback
    // writes to this fixture's counter and ignores other events.
    bool openAlert(AlertViewData data) {
        return scene<DesignScene>()->openScene(
            {.name = "AlertOverlay",
             .isModal = true,
             .params = designScene::SceneCreateParams{.parentCallback =
                                                          [this](const designScene::ParentEvent& e) {
                                                              if (e.event == "onClose") ++closes;
                                                          },
                                                      .viewData = std::move(data)}});
    }
    // Finds the message by elimination among the direct children: text of size 48 or less that is
    // not the OK label. The last match wins, and the result is empty when no alert is open.
    std::string shownText() {
        auto alert = scene<AlertOverlay>("overlay");
        std::string found;
        if (!alert) return found;
        for (const auto& child : alert->mainView->children())
            if (auto* t = dynamic_cast<engine::Text*>(child.get());
                t && t->fontSize() <= 48 && t->text() != "OK")
                found = t->text();
        return found;
    }
    int closes = 0;
};

TEST_F(AlertFixture, LockedDayAlertShowsTheGivenTextAndClosesOnOk) {
    ASSERT_TRUE(openAlert({.name = "daysclosealert", .text = "Opens tomorrow"}));
    app->advance(700);
    EXPECT_EQ(shownText(), "Opens tomorrow");
    screenshot("alert_daysclose.png");
    markSounds();
    ASSERT_TRUE(tapOn("alert.ok", 0));
    app->advance(100);
    EXPECT_EQ(closes, 0) << "the opener hears of the close after the box has shrunk";
    // 400 ms after the tap the overlay is gone and the opener has heard of it once.
    app->advance(300);
    EXPECT_EQ(overlay(), "");
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(playedSinceMark("clickTap"), 1);
    // OK has the ordinary click sound; the close sound belongs to the back key.
    EXPECT_EQ(playedSinceMark("closeTap"), 0);
}

TEST_F(AlertFixture, BackKeyClosesOnceWithTheCloseSound) {
    ASSERT_TRUE(openAlert({.name = "dailyalert", .text = {}}));
    app->advance(700);
    EXPECT_EQ(shownText(), "New daily picture!");
    markSounds();
    backKey();
    // The second press comes with no time between, while the alert is still closing. It must
    // neither report a second close nor fall through to the menu and ask the app to exit.
    backKey();
    app->advance(400);
    EXPECT_EQ(overlay(), "");
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(playedSinceMark("closeTap"), 1);
    EXPECT_FALSE(app->native().exitRequested());
}

TEST_F(AlertFixture, AnAlertOverAnOpenOverlayIsRefused) {
    ASSERT_TRUE(openAlert({.name = "bonusalert", .text = {}}));
    app->advance(700);
    EXPECT_FALSE(openAlert({.name = "dailyalert", .text = {}}));
    app->advance(100);
    EXPECT_EQ(overlay(), "AlertOverlay");
    // The name alone would match either alert, so the text proves that the first one is still
    // there.
    EXPECT_EQ(shownText(), "Bonus sets are open!");
}

} // namespace
