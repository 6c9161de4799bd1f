// Preferences, interface texts and sounds: where the settings come from and when they are written,
// how the language and country are settled (and a bad stored country is refused), the missing-text
// and missing-sound rules, the volumes and the two music tracks alternating.
#include "progression_support.h"

#include "GameModel/Locales.h"
#include "GameModel/Sounds.h"

#include <fstream>

using progression_test::RecordingAudio;
using progression_test::VirtualTime;

namespace {

class Settings : public VirtualTime {
protected:
    // Tells three states apart: null when there is no file, a discarded value when the text cannot
    // be parsed, and otherwise the record. A null result in the tests below therefore means that
    // nothing was written.
    Json fileRecord() const {
        std::ifstream in(documents / "preferencesdata.json");
        if (!in) return nullptr;
        return Json::parse(in, nullptr, false);
    }
    void writeFile(const std::string& text) const {
        std::ofstream(documents / "preferencesdata.json") << text;
    }

    Preferences prefs;
    // Works on the preferences above, which must be declared first so that they are made earlier
    // and destroyed later.
    Locales loc{prefs};
    localesDevice::FixedDeviceLanguage device;
};

TEST_F(Settings, PreferencesComeFromTheCloudElseTheFileElseDefaults) {
    prefs.initPreferences();
    EXPECT_EQ(prefs.record(), (Json{{"soundon", true}, {"advertisinggame", false}}));

    writeFile(R"({"soundon": false, "countryid": "FR"})");
    prefs.initPreferences();
    EXPECT_EQ(prefs.getPreference("soundon"), Json(false));
    EXPECT_EQ(prefs.getPreference("advertisinggame"), Json(false))
        << "defaults stay under the file's entries";

    // The cloud data is keyed by file name, the same name as the local file. The file on disk
    // still says that the sound is off and the country is FR.
    const Json cloud = {{"preferencesdata.json", {{"countryid", "DE"}}}};
    prefs.initPreferences({.serverObjects = &cloud});
    EXPECT_EQ(prefs.getPreference("countryid"), Json("DE"));
    // The value is true because the default fills the gap: the cloud record has no "soundon", and
    // the false in the file is not looked at.
    EXPECT_EQ(prefs.getPreference("soundon"), Json(true))
        << "the cloud record replaces the file, not merges with it";

    // Cut JSON, JSON that is not an object and an empty file must all count as no file. Each load
    // starts afresh, so the DE from the cloud record does not linger either.
    for (const char* bad : {R"({"soundon": fal)", "[1,2]", ""}) {
        writeFile(bad);
        prefs.initPreferences();
        EXPECT_EQ(prefs.record(), (Json{{"soundon", true}, {"advertisinggame", false}})) << bad;
    }
    EXPECT_FALSE(prefs.getPreference("missing"));
}

TEST_F(Settings, WritesUnlessDeferredAndAtSuspend) {
    writeFile(R"({"soundon": false})");
    // Nothing is loaded yet, so writing now would replace the player's settings with defaults and
    // turn the sound back on.
    prefs.onSuspend();
    EXPECT_EQ(fileRecord()["soundon"], false) << "a suspend before loading keeps the player's file";
    // The file is removed so that the next check can tell a deferred write from a finished one by
    // whether the file exists.
    std::filesystem::remove(documents / "preferencesdata.json");
    prefs.initPreferences();
    // The second argument defers the write: the value changes in memory and reaches the disk at
    // the next suspend or at the next write that is not deferred.
    prefs.setPreferences(Json{{"soundon", false}}, true);
    EXPECT_TRUE(fileRecord().is_null()) << "deferred";
    prefs.onSuspend();
    EXPECT_EQ(fileRecord()["soundon"], false);
    prefs.setPreferences(Json{{"languageid", "en"}});
    EXPECT_EQ(fileRecord()["languageid"], "en");
    const auto bundle = prefs.savedPreferences();
    EXPECT_EQ(bundle.fileName, "preferencesdata.json");
    EXPECT_EQ(bundle.contents, prefs.record());
}

TEST_F(Settings, LanguageAndCountryAreDetectedOnceAndWrittenLater) {
    using localesDevice::FixedDeviceLanguage;
    // Each case pairs what the device reports with the language and country that must come out.
    // The languages are tried in order until one that the game has is found. A region that names
    // no known country leaves the choice to the language: pt_ZZ gives PT and es-419 gives ES. With
    // nothing usable at all, the result is "en" and "EN".
    struct Case {
        localesDevice::DeviceLanguageStrings device;
        std::string language, country;
    } cases[] = {
        {FixedDeviceLanguage::fromLocale("en_GB"), "en", "GB"},
        {FixedDeviceLanguage::fromLocale("de-DE"), "de", "DE"},
        {{.languageSetting = "English", .localeCountry = "BR"}, "en", "BR"},
        {{.languageSetting = "Deutsch (Österreich)"}, "de", "DE"}, // no region: the language's country
        {FixedDeviceLanguage::fromLocale("pt_BR"), "pt", "BR"},
        {FixedDeviceLanguage::fromLocale("pt_ZZ"), "pt", "PT"},
        {FixedDeviceLanguage::fromLocale("es-419"), "es", "ES"},
        {FixedDeviceLanguage::fromLocale("nl_BE.UTF-8"), "nl", "BE"},
        {FixedDeviceLanguage::fromLocale("in_ID"), "id", "ID"}, // Android's old code for Indonesian
        {FixedDeviceLanguage::fromLocale("ja_JP"), "ja", "JP"},
        {FixedDeviceLanguage::fromLocale("ko"), "ko", "EN"}, // "KO" names no country
        {FixedDeviceLanguage::fromLocale("zh_CN"), "zh-Hans", "CN"},
        {FixedDeviceLanguage::fromLocale("zh_SG"), "zh-Hans", "SG"},
        {{.preferredLanguages = {"zh-Hans-CN"}}, "zh-Hans", "EN"},
        {{.preferredLanguages = {"ZH-hans"}}, "zh-Hans", "EN"},
        // Traditional Chinese is not taken for Simplified: the next language the player reads.
        {FixedDeviceLanguage::fromLocale("zh_TW"), "en", "EN"},
        {{.preferredLanguages = {"zh-Hant-TW", "ja-JP"}, .localeCountry = "JP"}, "ja", "JP"},
        {{.preferredLanguages = {"zh-HK"}, .localeLanguage = "zh"}, "en", "EN"},
        // The player's order decides, the interface setting before the locale.
        {{.preferredLanguages = {"fr-CA", "en-US"}, .localeCountry = "CA"}, "fr", "CA"},
        {{.preferredLanguages = {"sv-SE", "en-US", "de-DE"}, .localeCountry = "SE"}, "en", "EN"},
        {{.languageSetting = "ru",
          .localeLanguage = "en",
          .localeIdentifier = "en_RU",
          .localeCountry = "RU"},
         "ru",
         "RU"},
        // Whole subtags only: "it" is not in "Latin", "pt" not in "ptx".
        {{.languageSetting = "Latin", .localeIdentifier = "ptx_XX"}, "en", "EN"},
        {FixedDeviceLanguage::fromLocale("sr_RS"), "en", "RS"},
        {{}, "en", "EN"},
    };
    // The device is passed by pointer and refilled for each case, so one registration serves the
    // whole table.
    loc.setDevice(&device);
    for (const auto& c : cases) {
        // Without a file and with freshly loaded preferences, no stored choice from the case
        // before can win over the device.
        std::filesystem::remove(documents / "preferencesdata.json");
        device.set(c.device);
        prefs.initPreferences();
        loc.loadLocales();
        const std::string what = c.device.preferredLanguages.empty() ? c.device.languageSetting
                                                                     : c.device.preferredLanguages.front();
        EXPECT_EQ(loc.getLanguageId(), c.language) << what;
        EXPECT_EQ(loc.getCountryId(), c.country) << what;
        // A null record means that there is no file, so the detection has set its values with the
        // write deferred.
        EXPECT_TRUE(fileRecord().is_null()) << "detected values wait for the next write";
    }
    // The suspend writes what the last case, an empty device, has settled on; the check after it
    // uses that file as the stored choice.
    prefs.onSuspend();
    EXPECT_EQ(fileRecord()["countryid"], "EN");

    // A stored choice wins over the device.
    device.set(localesDevice::FixedDeviceLanguage::fromLocale("fr_FR"));
    // The preferences are loaded again from the file just written, so EN stays although the device
    // now reports France.
    prefs.initPreferences();
    loc.loadLocales();
    EXPECT_EQ(loc.getCountryId(), "EN");
    // A stored language the game does not ship is detected again.
    writeFile(R"({"languageid": "xx", "countryid": "FR"})");
    device.set(FixedDeviceLanguage::fromLocale("it_IT"));
    prefs.initPreferences();
    loc.loadLocales();
    EXPECT_EQ(loc.getLanguageId(), "it");
    // Language and country are settled separately: the unknown "xx" is replaced by "it" from the
    // device, while the valid stored FR stays and does not become IT.
    EXPECT_EQ(loc.getCountryId(), "FR");
}

TEST_F(Settings, StoredCountryMustBeTwoLetters) {
    // English in Italy is chosen so that the two sources can be told apart: a detected country
    // gives IT, while the fallback from the language would give EN.
    device.set(localesDevice::FixedDeviceLanguage::fromLocale("en_IT"));
    loc.setDevice(&device);
    for (const char* bad : {"../../etc/passwd", "U", "USA", "1A", ""}) {
        writeFile(Json{{"countryid", bad}}.dump());
        prefs.initPreferences();
        loc.loadLocales();
        EXPECT_EQ(loc.getCountryId(), "IT") << bad << " is detected again";
    }
    // A stored number is not a country code either. With the device taken away as well, only the
    // language is left to supply the country.
    writeFile(R"({"countryid": 42})");
    prefs.initPreferences();
    loc.setDevice(nullptr);
    loc.loadLocales();
    EXPECT_EQ(loc.getCountryId(), "EN") << "and with nothing detected falls back to the language";

    // A refused code is reported and changes nothing, so the country before it stays in force.
    loc.setCountryId("x/");
    EXPECT_TRUE(printed("setCountryId: not a country code x/"));
    EXPECT_EQ(loc.getCountryId(), "EN");
    loc.setCountryId("nz");
    // Two letters in lower case are accepted and kept as given, so readers of the country must not
    // count on capitals.
    EXPECT_EQ(loc.getCountryId(), "nz");
}

TEST_F(Settings, TextsByKeyAndTheMissingKeyRule) {
    prefs.initPreferences();
    loc.loadLocales();
    EXPECT_EQ(loc.text("dailyalert"), "A new daily picture is waiting!");
    EXPECT_EQ(loc.text(""), "");
    EXPECT_EQ(loc.value("everydayImage")["w"], 420) << "a record value";
    utils::clearPrintedLines();
    // An unknown key comes back as its own text, so a gap shows on the screen, and one line is
    // printed for it. The empty key above simply gives an empty text.
    EXPECT_EQ(loc.text("menu.unknown"), "menu.unknown");
    EXPECT_EQ(utils::printedLines(), (std::vector<std::string>{"localizeText: menu.unknown"}));

    // A language whose file is cut or missing shows the default language, not bare keys.
    int changed = 0;
    loc.setOnLocalesChanged([&] { ++changed; });
    // The choice and the texts can differ: "de" is stored as the player's language even though the
    // texts shown fall back to English. Code that depends on the texts, such as the choice of a
    // font, has to ask loadedLanguage.
    loc.reloadLocalesWithLanguage("de");
    EXPECT_EQ(loc.getLanguageId(), "de");
    EXPECT_EQ(fileRecord()["languageid"], "de");
    EXPECT_EQ(loc.text("dailyalert"), "A new daily picture is waiting!");
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(loc.loadedLanguage(), "en") << "the texts shown, and so their fonts, are English";
    // Malformed or unknown languages are ignored altogether: the language stays, and the count of
    // 1 below shows that the listener is not called.
    for (const char* bad : {"../x", "xx", "zh-", "zh--Hans"}) {
        loc.reloadLocalesWithLanguage(bad);
        EXPECT_EQ(loc.getLanguageId(), "de") << bad;
    }
    EXPECT_EQ(changed, 1);

    // A number goes where the text marks it, else after the text.
    loc.reloadLocalesWithLanguage("ja");
    EXPECT_EQ(loc.loadedLanguage(), "ja");
    // The Japanese text for "day" marks the place of the number, so the separator in the third
    // argument has no effect there. "level" has no mark, so the number follows the text, after a
    // space by default or directly when the separator is empty.
    EXPECT_EQ(loc.textWithNumber("day", 3), "3日目");
    EXPECT_EQ(loc.textWithNumber("day", 3, ""), "3日目");
    EXPECT_EQ(loc.textWithNumber("level", 12), "レベル 12");
    EXPECT_EQ(loc.textWithNumber("level", 12, ""), "レベル12");
}

class SoundRules : public VirtualTime {
protected:
    void SetUp() override {
        VirtualTime::SetUp();
        // The order follows what each step needs: the settings are loaded first because the sound
        // setting decides the volumes, then the audio is bound and the sound table is made.
        prefs.initPreferences();
        snd.bind(&audio);
        snd.initSounds();
    }
    RecordingAudio audio;
    Preferences prefs;
    Sounds snd{prefs};
};

TEST_F(SoundRules, PlaysByKeyWithConfiguredLoops) {
    const auto tap = snd.playSound({.key = "tapright"});
    ASSERT_TRUE(tap);
    // Channel 0 stands for a known sound that could not play, so a real play must be above it.
    EXPECT_GT(tap->channel, 0);
    EXPECT_TRUE(audio.pathOf(audio.plays.back().sound).ends_with("GameResources/audio/tapright.wav"));
    // A loop count of 0 plays once and -1 repeats without end. The count comes from the sound's
    // own configuration unless the caller gives one, as the 2 further down does.
    EXPECT_EQ(audio.plays.back().options.loops, 0);
    EXPECT_EQ(audio.plays.back().options.label, "tapright");

    snd.playSound({.key = "hintshow"});
    EXPECT_EQ(audio.plays.back().options.loops, -1) << "the hint sound repeats until stopped";
    snd.playSound({.key = "hintshow", .channel = 5, .loops = 2, .duration = 400, .fadein = 50});
    const auto& p = audio.plays.back();
    EXPECT_EQ(p.channel, 5);
    EXPECT_EQ(p.options.loops, 2);
    EXPECT_EQ(p.options.durationMs, 400);
    EXPECT_EQ(p.options.fadeInMs, 50);

    const size_t before = audio.plays.size();
    // An unknown key gives an empty result, prints a line and plays nothing; this differs from a
    // known key whose file is missing.
    EXPECT_FALSE(snd.playSound({.key = "boing"}));
    EXPECT_TRUE(printed("NO playSound: boing"));
    EXPECT_EQ(audio.plays.size(), before);
}

// The table is made at start but a file is read only when it first plays, and only once.
TEST_F(SoundRules, EachFileLoadsOnItsFirstPlay) {
    EXPECT_TRUE(audio.loads.empty()) << "nothing read at start";
    snd.playSound({.key = "tapright"});
    snd.playSound({.key = "tapright"});
    // Two plays cause one load, so the loaded sound is kept and used again.
    ASSERT_EQ(audio.loads.size(), 1u);
    EXPECT_TRUE(audio.loads[0].ends_with("tapright.wav"));
    snd.playBackgroundMusic();
    ASSERT_EQ(audio.loads.size(), 2u);
    EXPECT_TRUE(audio.loads[1].ends_with("music_1.mp3")) << "the second track waits for its turn";
    EXPECT_EQ(audio.labelOn(1), "music_1");

    RecordingAudio broken;
    // The failure has to be remembered like a success, or each play of a missing sound would go to
    // the disk again. Binding other audio forgets both kinds, because loaded sounds belong to the
    // audio that loaded them.
    broken.missing = {"logo.wav"};
    snd.bind(&broken);
    snd.playSound({.key = "logo"});
    snd.playSound({.key = "logo"});
    EXPECT_EQ(broken.loads.size(), 1u) << "a file that failed is not read again at every play";
    snd.playSound({.key = "tapright"});
    EXPECT_EQ(broken.loads.size(), 2u) << "sounds load again on newly bound audio";
    // The local audio ends with this test body while the fixture's sounds live on, so they are
    // bound back to audio that outlives them.
    snd.bind(&audio);
}

TEST_F(SoundRules, SoundSettingSetsBothVolumes) {
    EXPECT_EQ(audio.masterVolume(), 1);
    // Channel 1 carries the music at a quarter of the full volume, while the master volume covers
    // everything.
    EXPECT_EQ(audio.volume(1), 0.25);
    snd.playBackgroundMusic();
    prefs.setPreferences(Json{{"soundon", false}});
    // Changing the preference only stores the setting; this call carries it over to the volumes.
    // It turns them to 0 and leaves the music running, so it goes on from its current position
    // when the sound returns.
    snd.updateWithPreferences();
    EXPECT_EQ(audio.masterVolume(), 0);
    EXPECT_EQ(audio.volume(1), 0);
    EXPECT_TRUE(audio.isPlaying(1)) << "music keeps playing silently";
    prefs.setPreferences(Json{{"soundon", true}});
    snd.updateWithPreferences();
    EXPECT_EQ(audio.masterVolume(), 1);
    EXPECT_EQ(audio.volume(1), 0.25);
}

TEST_F(SoundRules, MusicTracksAlternateOnTheReservedChannel) {
    snd.playBackgroundMusic();
    // The music channel is reserved so that effects asking for a free channel cannot take it and
    // cut the music.
    EXPECT_EQ(audio.reservedChannels(), 1);
    EXPECT_EQ(audio.labelOn(1), "music_1");
    EXPECT_GT(audio.plays.back().options.fadeInMs, 0);
    const auto effect = snd.playSound({.key = "clickTap"});
    EXPECT_NE(effect->channel, 1) << "effects never take the music channel";

    std::vector<std::string> order;
    for (int i = 0; i < 4; ++i) {
        // Acts out the natural end of a track on channel 1, which must start the other one. From
        // music_1, four endings give 2, 1, 2, 1.
        audio.finish(1);
        order.push_back(audio.labelOn(1));
        EXPECT_EQ(audio.plays.back().options.fadeInMs, 0) << "a track change joins without a fade";
    }
    EXPECT_EQ(order, (std::vector<std::string>{"music_2", "music_1", "music_2", "music_1"}));
    EXPECT_TRUE(audio.pathOf(audio.plays.back().sound).ends_with("music_1.mp3"));

    snd.pauseBackgroundMusic();
    EXPECT_TRUE(audio.isPaused(1));
    snd.resumeBackgroundMusic();
    EXPECT_FALSE(audio.isPaused(1));

    // Stopping the channel ends the loop instead of starting the other track.
    audio.stop(1);
    // A stop also ends the playing track, so the code has to tell it from a natural end, or the
    // music could not be turned off.
    EXPECT_FALSE(audio.isPlaying(1));
    // Starting again begins with music_1, and the replaced track does not move the new loop on.
    snd.playBackgroundMusic();
    // The second start replaces a track that is still playing. If the end of that track counted as
    // a natural one, the index would move to 2 and the new loop would begin with the wrong track.
    snd.playBackgroundMusic();
    EXPECT_EQ(audio.labelOn(1), "music_1");
    EXPECT_EQ(snd.musicIndex(), 1);
}

TEST_F(SoundRules, MissingFileKeepsTheKeyPlayable) {
    RecordingAudio broken;
    broken.missing = {"logo.wav"};
    Sounds other{prefs};
    other.bind(&broken);
    other.initSounds();
    utils::clearPrintedLines();
    const auto r = other.playSound({.key = "logo"});
    // A caller can tell the two failures apart: an unknown key gives no result, while a missing
    // file gives a result with channel 0 and no "NO playSound" line.
    ASSERT_TRUE(r) << "the key is known, its file is not";
    EXPECT_EQ(r->channel, 0);
    EXPECT_FALSE(printed("NO playSound: logo"));

    Sounds unbound{prefs};
    unbound.initSounds();
    EXPECT_EQ(unbound.playSound({.key = "logo"})->channel, 0) << "no audio device: silently nothing";
    // Starting the music without any audio must pass quietly, just as a single sound does.
    unbound.playBackgroundMusic();

    // Audio bound after the start loads the sounds then.
    RecordingAudio late;
    // Binding after initSounds has to catch up on what was missed: the key plays on a real channel
    // and the music volume is set on the new audio.
    unbound.bind(&late);
    EXPECT_GT(unbound.playSound({.key = "logo"})->channel, 0);
    EXPECT_EQ(late.volume(1), 0.25);
}

} // namespace
