// The settings overlay: the sound and music rows switch the effects and the music apart, the motion
// row turns the screens' decorative motion off, each saved at once; the mail
// and rate rows go through the platform's links, and the back key closes like the close button.
#include "screens_menu_support.h"

#include "GameModel/Locales.h"
#include "GameModel/Preferences.h"
#include "GameModel/ServiceConfigs.h"
#include "GameViews/SettingsOverlay.h"
#include "GameViews/menu.h"

#include <fstream>

namespace {

using menu_test::MenuFixture;

// The box's title is lettered art of the interface's language: its file name, once it has loaded.
std::string titleImage(const SettingsOverlay& box) {
    // A cast from a null pointer gives null, so a box with no title, a title that is not an image
    // and an image not yet loaded all end in the same placeholder. A test then fails on a readable
    // string instead of crashing on the path.
    const auto* image = dynamic_cast<const engine::Image*>(box.title.get());
    if (!image || !image->isLoaded()) return "(no title image)";
    return std::filesystem::path(image->path()).filename().string();
}

// Puts recorders in place of the platform's links for the length of one test, so a tap on the mail
// or rate row leaves a trace in `opened` or `reviews` and nothing leaves the process. Each test
// starts on the menu with the box still closed and calls openSettings() itself.
class SettingsFixture : public MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        // A fatal assertion in the base SetUp leaves just that function, so without this check the
        // rest would run against a game that did not start.
        if (HasFatalFailure()) return;
        savedLinks = serviceConfigs.platformLinks();
        // The lambdas capture the fixture and read `canOpen` when they are called, so a test can
        // change the answer between two taps. They must not outlive the fixture, which is why
        // TearDown puts the saved links back.
        serviceConfigs.setPlatformLinks({.canOpenUrl = [this](const std::string&) { return canOpen; },
                                         .openUrl = [this](const std::string& url) { opened.push_back(url); },
                                         .initReview = {},
                                         .showReview = [this] { ++reviews; }});
        // The review state belongs to the shared serviceConfigs, not to the fixture: the rate test
        // flips `ready`, and TearDown undoes that for the next test.
        readyBefore = serviceConfigs.review().ready;
        openMenu();
    }
    void TearDown() override {
        serviceConfigs.setPlatformLinks(savedLinks);
        serviceConfigs.review().ready = readyBefore;
        MenuFixture::TearDown();
    }
    // Opens the box straight from the current scene rather than through the panel, which lets the
    // test pass its own parent callback and count the closes. The count starts again at each
    // opening, so a test that opens the box twice can expect 1 each time. An assertion that fails
    // in here ends this helper, not the test that called it.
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
    // A switch row as shown: its name, then its state.
    std::string rowText(size_t i) {
        // Rows are counted from 0: sound, music, reduced motion, language. at() throws on a
        // missing row instead of reading past the end.
        const auto& row = scene<SettingsOverlay>("overlay")->rows.at(i);
        return row.caption->text() + " " + textOf(row.title);
    }
    // Whether a switch row shows its state on the green pill (on) rather than the cream one (off).
    bool greenPill(size_t i) {
        // The first image among the row's value children decides, and children that are not images
        // are passed over. A row without any image also gives false, so false by itself does not
        // prove that the cream pill is there.
        const auto& row = scene<SettingsOverlay>("overlay")->rows.at(i);
        for (const auto& c : row.value->children())
            if (const auto* image = dynamic_cast<const engine::Image*>(c.get()))
                return std::filesystem::path(image->path()).filename() == "button_green_mini.png";
        return false;
    }
    // Reads the file rather than the `preferences` object, so a test sees what has reached the
    // disk. A missing or broken file gives a discarded value instead of a parse exception; calling
    // value() on that throws, which fails the test.
    Json savedPreferences() const {
        std::ifstream in(documents / "preferencesdata.json");
        return Json::parse(in, nullptr, false);
    }

    PlatformLinks savedLinks;
    bool readyBefore = false;
    bool canOpen = true;
    // Gathers the addresses in the order they were opened and, unlike `closeCount`, is not cleared
    // by openSettings().
    std::vector<std::string> opened;
    int reviews = 0;
    int closeCount = 0;
};

// Walks the two switches through on/on, off/on, off/off and on/off. The master volume is 1 while
// at least one of them is on and 0 when both are off; in between, the silent half is muted by its
// own channel volume.
TEST_F(SettingsFixture, SoundAndMusicRowsSwitchEffectsAndMusicApartAndSaveAtOnce) {
    ASSERT_TRUE(preferences.soundOn());
    openSettings();
    screenshot("settings.png");
    EXPECT_EQ(titleImage(*scene<SettingsOverlay>("overlay")), "header_settings.png");
    EXPECT_EQ(rowText(0), "Sound on");
    EXPECT_EQ(rowText(1), "Music on");
    EXPECT_TRUE(greenPill(0) && greenPill(1));
    EXPECT_FALSE(greenPill(2)) << "reduced motion starts off";
    // The channel right after the music's stands for the effects.
    const int effects = Sounds::musicChannel + 1;

    ASSERT_TRUE(tapOn("settings.sound", 400));
    EXPECT_EQ(rowText(0), "Sound off");
    EXPECT_EQ(rowText(1), "Music on") << "the music keeps playing";
    EXPECT_FALSE(greenPill(0));
    EXPECT_TRUE(greenPill(1));
    // The default passed to value() is the opposite of what is expected, here and in the checks
    // like it, so a key missing from the file fails the test instead of passing by its default.
    EXPECT_EQ(savedPreferences().value("soundon", true), false);
    EXPECT_EQ(savedPreferences().value("musicon", false), true);
    // The master has to stay at 1 or the music would fall silent too; the effects channel alone
    // drops to 0 while the music keeps its 0.25.
    EXPECT_DOUBLE_EQ(audio.masterVolume(), 1);
    EXPECT_DOUBLE_EQ(audio.volume(effects), 0);
    EXPECT_DOUBLE_EQ(audio.volume(Sounds::musicChannel), 0.25);
    screenshot("settings_sound_off.png");

    ASSERT_TRUE(tapOn("settings.music", 400));
    EXPECT_EQ(rowText(1), "Music off");
    EXPECT_EQ(savedPreferences().value("musicon", true), false);
    EXPECT_DOUBLE_EQ(audio.masterVolume(), 0) << "both off: all silent";

    ASSERT_TRUE(tapOn("settings.sound", 400));
    EXPECT_EQ(rowText(0), "Sound on");
    EXPECT_EQ(rowText(1), "Music off");
    // The master comes back for the effects, so the music must now be held at 0 on its own
    // channel, or it would return although its row says off.
    EXPECT_DOUBLE_EQ(audio.masterVolume(), 1);
    EXPECT_DOUBLE_EQ(audio.volume(effects), 1);
    EXPECT_DOUBLE_EQ(audio.volume(Sounds::musicChannel), 0);
}

// Needs no game: each record goes into a fresh Preferences, so nothing carries over between cases.
// With {"soundon": false} alone the music is off as well, but an explicit "musicon": true wins
// over it. A value of the wrong type counts as unset: "yes" leaves the music following the sound,
// which is on by default, and the number 1 does not turn reduced motion on.
TEST(MusicPreference, AnUnsetMusicSwitchFollowsTheSoundSwitchOfAnOlderSave) {
    struct Case {
        Json record;
        bool music, motion;
    };
    for (const auto& c : std::vector<Case>{{Json::object(), true, false},
                                           {{{"soundon", false}}, false, false},
                                           {{{"soundon", false}, {"musicon", true}}, true, false},
                                           {{{"musicon", "yes"}, {"reducemotion", 1}}, true, false},
                                           {{{"reducemotion", true}}, true, true}}) {
        Preferences prefs;
        prefs.setPreferences(c.record, true);
        EXPECT_EQ(prefs.musicOn(), c.music) << c.record.dump();
        EXPECT_EQ(prefs.reducedMotion(), c.motion) << c.record.dump();
    }
}

TEST_F(SettingsFixture, ReduceMotionRowStillsTheMenusBackgroundStarsAndSunbeam) {
    ASSERT_TRUE(tapOn("panel.settings", 700)); // as the player opens it, over the menu
    ASSERT_EQ(overlay(), "SettingsOverlay");
    EXPECT_EQ(rowText(2), "Reduce motion off");
    ASSERT_TRUE(tapOn("settings.motion", 400));
    EXPECT_EQ(rowText(2), "Reduce motion on");
    EXPECT_EQ(savedPreferences().value("reducemotion", false), true);
    screenshot("settings_motion_on.png");

    // The menu beneath comes to rest at once: nothing drifts, falls or turns.
    auto menu = scene<MenuScene>();
    // Checked fatally because the next lines read through these pointers.
    ASSERT_TRUE(menu && menu->background && menu->sunbeam);
    const double x = menu->background->x(), y = menu->background->y(), scale = menu->background->xScale();
    const double seed = menu->sunbeam->seed, beamScale = menu->sunbeam->xScale();
    // Six looks half a second apart, 3 seconds in all: a drift that swings out and comes back to
    // its start could slip past a single look at the end.
    for (int i = 0; i < 6; ++i) {
        app->advance(500);
        EXPECT_DOUBLE_EQ(menu->background->x(), x) << i;
        EXPECT_DOUBLE_EQ(menu->background->y(), y) << i;
        EXPECT_DOUBLE_EQ(menu->background->xScale(), scale) << i;
        EXPECT_DOUBLE_EQ(menu->sunbeam->seed, seed) << i;
        EXPECT_DOUBLE_EQ(menu->sunbeam->xScale(), beamScale) << i;
    }
    EXPECT_DOUBLE_EQ(beamScale, 1) << "the beam shows at its full size";
    // The falling stars are gone altogether, not merely standing still.
    EXPECT_EQ(menu->fallenStars, nullptr);
    EXPECT_TRUE(find("menu.start"));
    ASSERT_TRUE(tapOn("settings.close", 600));
    screenshot("menu_reduced_motion.png");

    // And as the menu opens again.
    ASSERT_TRUE(designScene::gotoScene({.name = "ListsTestBlank"}));
    app->advance(800);
    openMenu(1800);
    // Fetched again so that the checks look at the menu now showing and not at the one held from
    // before the scene change.
    menu = scene<MenuScene>();
    ASSERT_TRUE(menu && menu->sunbeam);
    const double seedAgain = menu->sunbeam->seed, xAgain = menu->background->x();
    app->advance(1500);
    EXPECT_DOUBLE_EQ(menu->sunbeam->seed, seedAgain);
    EXPECT_DOUBLE_EQ(menu->background->x(), xAgain);
    EXPECT_DOUBLE_EQ(menu->sunbeam->xScale(), 1);
    EXPECT_EQ(menu->fallenStars, nullptr);
}

TEST_F(SettingsFixture, MailRowOpensTheSupportLinkOnlyWhenTheDeviceCan) {
    openSettings();
    canOpen = false;
    ASSERT_TRUE(tapOn("settings.mail", 400));
    EXPECT_TRUE(opened.empty());
    canOpen = true;
    ASSERT_TRUE(tapOn("settings.mail", 400));
    // Comparing the whole list shows two things at once: the address is the right one, and the
    // earlier tap, made while the device could not open it, added nothing.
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
    // Still the one address from the first tap: the review prompt takes the place of the store
    // page and does not come on top of it.
    EXPECT_EQ(opened.size(), 1u);
}

TEST_F(SettingsFixture, BackKeyAndCloseButtonCloseWithTheCloseSoundAndTellTheOpenerOnce) {
    for (const bool byBackKey : {true, false}) {
        openSettings();
        markSounds();
        if (byBackKey) {
            backKey();
            // backKey() advances one frame, so this press comes about 17 ms after the first.
            backKey(); // a second press while it shrinks must not close twice
        } else {
            // No settling time here, so that both ways of closing share the wait below.
            ASSERT_TRUE(tapOn("settings.close", 0));
        }
        app->advance(400);
        EXPECT_EQ(overlay(), "") << byBackKey;
        EXPECT_EQ(currentScene(), "menu") << "the back key closes the overlay, not the app";
        EXPECT_FALSE(app->native().exitRequested());
        EXPECT_EQ(playedSinceMark("closeTap"), 1) << byBackKey;
        // The close sound replaces the ordinary tap sound; the two must not play together.
        EXPECT_EQ(playedSinceMark("clickTap"), 0) << byBackKey;
        EXPECT_EQ(closeCount, 1) << byBackKey;
    }
}

} // namespace

namespace {

using Json = nlohmann::json;

// Starts each test with the box already open, reached through the panel as a player would. It does
// not build on SettingsFixture, so the platform's links are not replaced and closes are not
// counted here.
class SettingsLanguages : public menu_test::MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        if (HasFatalFailure()) return;
        openMenu();
        ASSERT_TRUE(tapOn("panel.settings", 700));
        ASSERT_EQ(overlay(), "SettingsOverlay");
    }
    std::shared_ptr<SettingsOverlay> settings() const { return scene<SettingsOverlay>("overlay"); }
    // The texts shown on the whole stage, by their string.
    std::vector<std::string> shownTexts() const {
        std::vector<std::string> out;
        // The report covers the whole stage, so the texts of the menu beneath count as shown too.
        // The language tests rely on that to see the menu change behind the box.
        for (const auto& t : designText::textReport(eng->stage()))
            out.push_back(t["text"]);
        return out;
    }
    bool shows(const std::string& text) const {
        const auto all = shownTexts();
        return std::find(all.begin(), all.end(), text) != all.end();
    }
    std::string titleText() const { return titleImage(*settings()); }
    // The reference points into the overlay's own rows, so read it at once and ask again after a
    // tap that may rebuild them.
    const SettingsOverlay::Row& languageRow() const { return settings()->rows.at(3); }
};

TEST_F(SettingsLanguages, TheRowNamesTheLanguageAndOpensTheListOfEveryLanguageInItsOwnName) {
    EXPECT_EQ(textOf(languageRow().title), "English");
    EXPECT_EQ(languageRow().caption->text(), "Language");
    ASSERT_TRUE(tapOn("settings.language", 400));
    EXPECT_TRUE(settings()->languagesShown());
    EXPECT_EQ(titleText(), "header_language.png");
    EXPECT_FALSE(find("settings.sound")) << "the rows make way for the list";
    // Goes by the configured languages, so one added there is checked without a change here.
    for (const auto& l : serviceConfigs.locales().language.languages) {
        EXPECT_TRUE(find("settings.language." + l.code)) << l.code;
        EXPECT_TRUE(shows(l.name)) << l.name;
    }
    screenshot("settings_languages.png");

    // Back (the key, or the close button) returns to the rows, still in English.
    markSounds();
    backKey();
    app->advance(300);
    EXPECT_FALSE(settings()->languagesShown());
    EXPECT_EQ(overlay(), "SettingsOverlay");
    EXPECT_EQ(playedSinceMark("closeTap"), 1);
    EXPECT_TRUE(find("settings.sound"));
    EXPECT_EQ(titleText(), "header_settings.png");
    ASSERT_TRUE(tapOn("settings.language", 400));
    ASSERT_TRUE(tapOn("settings.close", 400));
    EXPECT_EQ(overlay(), "SettingsOverlay") << "the close button leaves the list, not the box";
    // Looking through the list and leaving it twice without a choice must not change the language.
    EXPECT_EQ(locales.loadedLanguage(), "en");
}

// Goes from English to German to Japanese and back without closing the box, so each switch has to
// replace the texts of the one before. List entries are tapped by language code, which works
// whatever language is showing.
TEST_F(SettingsLanguages, AChoiceSwitchesTheBoxAndTheMenuAtOnceAndIsSaved) {
    // Makes sure the English text is there to begin with; otherwise its absence after the switch
    // would prove nothing.
    ASSERT_TRUE(shows("Race a rival to spot them first"));
    ASSERT_TRUE(tapOn("settings.language", 400));
    ASSERT_TRUE(tapOn("settings.language.de", 400));
    EXPECT_EQ(locales.loadedLanguage(), "de");
    std::ifstream in(documents / "preferencesdata.json");
    EXPECT_EQ(Json::parse(in, nullptr, false).value("languageid", ""), "de") << "saved at once";
    EXPECT_FALSE(settings()->languagesShown()) << "back to the rows";
    EXPECT_EQ(titleText(), "header_settings_de.png");
    EXPECT_EQ(settings()->rows.at(0).caption->text(), "Ton");
    EXPECT_EQ(textOf(settings()->rows.at(0).title), "an");
    EXPECT_EQ(settings()->rows.at(1).caption->text(), "Musik");
    EXPECT_EQ(textOf(languageRow().title), "Deutsch");
    EXPECT_EQ(languageRow().caption->text(), "Sprache");
    // The menu beneath has redrawn its cards and button.
    EXPECT_TRUE(shows("Finde die Unterschiede vor deinem Gegner"));
    EXPECT_TRUE(shows("Jeden Tag ein neues Bild"));
    EXPECT_FALSE(shows("Race a rival to spot them first"));

    // Japanese: its own font draws it, digits and all; the list names Chinese in Chinese forms.
    ASSERT_TRUE(tapOn("settings.language", 400));
    ASSERT_TRUE(tapOn("settings.language.ja", 400));
    EXPECT_EQ(textOf(settings()->rows.at(0).title), "オン");
    EXPECT_EQ(titleText(), "header_settings_ja.png");
    // An outlined text is a group around the text that carries the font, so the inner one has to
    // be reached before its font can be read.
    auto* sound = dynamic_cast<designText::OutlineText*>(settings()->rows.at(0).title.get());
    ASSERT_TRUE(sound && sound->mainDesignText());
    EXPECT_EQ(sound->mainDesignText()->font(), "notosanscjk-jp-bold.otf");
    EXPECT_TRUE(shows("レベル 1")) << "the menu's button, a number after the text";
    ASSERT_TRUE(tapOn("settings.language", 400));
    screenshot("settings_languages_ja.png");
    bool chineseInChinese = false;
    // Held in a std::function because the lambda calls itself for the children of each group.
    // Chinese and Japanese share code points but not all letter shapes, so the Chinese name must
    // keep its own font while the interface is Japanese. If the name is not found the flag stays
    // false and the test fails; if it occurs more than once, the last one met decides.
    std::function<void(const engine::DisplayObject&)> walk = [&](const engine::DisplayObject& o) {
        if (const auto* t = dynamic_cast<const designText::DesignText*>(&o); t && t->text() == "简体中文")
            chineseInChinese = t->font() == "notosanscjk-sc-bold.otf";
        if (const auto* g = dynamic_cast<const engine::Group*>(&o))
            for (const auto& c : g->children())
                walk(*c);
    };
    walk(eng->stage());
    EXPECT_TRUE(chineseInChinese);
    ASSERT_TRUE(tapOn("settings.language.en", 400));
    EXPECT_TRUE(shows("Race a rival to spot them first"));
}

} // namespace
