// The settings overlay: the sound row switches all audio and saves the setting at once, the mail
// and rate rows go through the platform's links, and the back key closes like the close button.
#include "screens_menu_support.h"

#include "GameModel/Preferences.h"
#include "GameModel/ServiceConfigs.h"
#include "GameViews/SettingsOverlay.h"

#include <fstream>

namespace {

using menu_test::MenuFixture;

class SettingsFixture : public MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        if (HasFatalFailure()) return;
        savedLinks = serviceConfigs.platformLinks();
        serviceConfigs.setPlatformLinks({.canOpenUrl = [this](const std::string&) { return canOpen; },
                                         .openUrl = [this](const std::string& url) { opened.push_back(url); },
                                         .initReview = {},
                                         .showReview = [this] { ++reviews; }});
        readyBefore = serviceConfigs.review().ready;
        openMenu();
    }
    void TearDown() override {
        serviceConfigs.setPlatformLinks(savedLinks);
        serviceConfigs.review().ready = readyBefore;
        MenuFixture::TearDown();
    }
    void openSettings() {
        closeCount = 0;
        ASSERT_TRUE(scene<DesignScene>()->openScene(
            {.name = "SettingsOverlay",
             .isModal = true,
             .params =
                 designScene::SceneCreateParams{.parentCallback = [this](const designScene::ParentEvent& e) {
                     if (e.event == "onClose") ++closeCount;
                 }}}));
        app->advance(700);
        ASSERT_EQ(overlay(), "SettingsOverlay");
    }
    std::string soundRowTitle() { return textOf(scene<SettingsOverlay>("overlay")->rows.at(0).title); }
    Json savedPreferences() const {
        std::ifstream in(documents / "preferencesdata.json");
        return Json::parse(in, nullptr, false);
    }

    PlatformLinks savedLinks;
    bool readyBefore = false;
    bool canOpen = true;
    std::vector<std::string> opened;
    int reviews = 0;
    int closeCount = 0;
};

TEST_F(SettingsFixture, SoundRowSwitchesAllAudioAndSavesAtOnce) {
    ASSERT_TRUE(preferences.soundOn());
    openSettings();
    screenshot("settings.png");
    std::string title;
    if (auto* arched = dynamic_cast<designText::ArchedText*>(scene<SettingsOverlay>("overlay")->title.get()))
        for (const auto& letter : arched->letters)
            title += textOf(letter);
    EXPECT_EQ(title, "Settings");
    EXPECT_EQ(soundRowTitle(), "Sound on");

    ASSERT_TRUE(tapOn("settings.sound", 400));
    EXPECT_EQ(soundRowTitle(), "Sound off");
    EXPECT_FALSE(preferences.soundOn());
    EXPECT_EQ(savedPreferences().value("soundon", true), false);
    EXPECT_DOUBLE_EQ(audio.masterVolume(), 0);
    EXPECT_DOUBLE_EQ(audio.volume(Sounds::musicChannel), 0);

    ASSERT_TRUE(tapOn("settings.sound", 400));
    EXPECT_EQ(soundRowTitle(), "Sound on");
    EXPECT_EQ(savedPreferences().value("soundon", false), true);
    EXPECT_DOUBLE_EQ(audio.masterVolume(), 1);
    EXPECT_DOUBLE_EQ(audio.volume(Sounds::musicChannel), 0.25);
}

TEST_F(SettingsFixture, MailRowOpensTheSupportLinkOnlyWhenTheDeviceCan) {
    openSettings();
    canOpen = false;
    ASSERT_TRUE(tapOn("settings.mail", 400));
    EXPECT_TRUE(opened.empty());
    canOpen = true;
    ASSERT_TRUE(tapOn("settings.mail", 400));
    EXPECT_EQ(opened, std::vector<std::string>{serviceConfigs.urls().mail});
    EXPECT_EQ(overlay(), "SettingsOverlay");
}

TEST_F(SettingsFixture, RateRowShowsTheReviewPromptWhenReadyElseTheStorePage) {
    openSettings();
    serviceConfigs.review().ready = false;
    ASSERT_TRUE(tapOn("settings.rate", 400));
    EXPECT_EQ(opened, std::vector<std::string>{serviceConfigs.urls().applink});
    EXPECT_EQ(reviews, 0);
    serviceConfigs.review().ready = true;
    ASSERT_TRUE(tapOn("settings.rate", 400));
    EXPECT_EQ(reviews, 1);
    EXPECT_EQ(opened.size(), 1u);
}

TEST_F(SettingsFixture, BackKeyAndCloseButtonCloseWithTheCloseSoundAndTellTheOpenerOnce) {
    for (const bool byBackKey : {true, false}) {
        openSettings();
        markSounds();
        if (byBackKey) {
            backKey();
            backKey(); // a second press while it shrinks must not close twice
        } else {
            ASSERT_TRUE(tapOn("settings.close", 0));
        }
        app->advance(400);
        EXPECT_EQ(overlay(), "") << byBackKey;
        EXPECT_EQ(currentScene(), "menu") << "the back key closes the overlay, not the app";
        EXPECT_FALSE(app->native().exitRequested());
        EXPECT_EQ(playedSinceMark("closeTap"), 1) << byBackKey;
        EXPECT_EQ(playedSinceMark("clickTap"), 0) << byBackKey;
        EXPECT_EQ(closeCount, 1) << byBackKey;
    }
}

} // namespace
