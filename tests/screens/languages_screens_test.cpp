// Every language through the game binary on the 750 x 1334 screen: the tutorial, the menu, the
// settings and their language list, the shop, the daily, bonus and play screens with their
// results, the set completion and the duel, screenshotted under test-output/languages/ for a
// person to look at. On every screen each text shown fits its box at 70 % of its design size or
// more and renders at 24 canvas units or more, and every control takes taps over 88 × 88; each
// text's shrink factor is written to test-output/languages/<language>_fit.txt.
// A sanitizer build plays three of the languages (one of each kind of font), which exercise the
// same code as the others.
#include "game_session.h"
#include "screen_audit.h"

#include "GameModel/ServiceConfigs.h"
#include "engine/utf8.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>

namespace {

using Json = nlohmann::json;
namespace fs = std::filesystem;

constexpr double kSmallestShare = 0.7;

// The configured languages (checked below; the test list is made before any global is).
const std::vector<std::string> kLanguages = {"en", "es", "pt", "fr", "de", "it", "nl",
                                             "pl", "tr", "ru", "id", "ja", "ko", "zh-Hans"};

std::vector<std::string> languagesToPlay() {
#if defined(__SANITIZE_ADDRESS__)
    return {"de", "ru", "ja"};
#else
    return kLanguages;
#endif
}

TEST(LanguageList, TheToursPlayEveryConfiguredLanguage) {
    std::vector<std::string> configured;
    for (const auto& l : serviceConfigs.locales().language.languages)
        configured.push_back(l.code);
    EXPECT_EQ(configured, kLanguages);
}

// The device's locale, as the binary is given it, picks the language of the first screen.
TEST(LanguageDetection, TheDevicesLocaleChoosesTheLanguageTheGameSpeaks) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"de_DE.UTF-8", "de"}, {"pt-BR", "pt"}, {"zh-Hans-CN", "zh-Hans"},
        {"zh_CN", "zh-Hans"},  {"ja_JP", "ja"}, {"sv_SE", "en"}};
    for (const auto& [locale, language] : cases) {
        SCOPED_TRACE(locale);
        const auto dir = GameSession::freshFolder("languages-docs", "-" + language);
        GameSession game(dir, {.extra = {"--locale", locale}});
        ASSERT_TRUE(game.started());
        ASSERT_TRUE(game.waitScene("GameScene", 8000)); // the tutorial's first picture
        // The picture's title: "LEVEL 1" in the language's words.
        std::string title = Json::parse(std::ifstream(fs::path(KESTRELLE_RESOURCES_DIR) /
                                                      ("interface_" + language + ".json")))
                                .value("level", "");
        ASSERT_FALSE(title.empty());
        const auto n = title.find("{n}");
        title = engine::utf8::upper(n == std::string::npos ? title + " 1" : title.replace(n, 3, "1"));
        const Json texts = game.send("service texts")["texts"];
        EXPECT_TRUE(
            std::any_of(texts.begin(), texts.end(), [&](const Json& t) { return t["text"] == title; }))
            << title << " in " << texts.dump();
        EXPECT_EQ(game.quit(), 0);
        EXPECT_EQ(Json::parse(std::ifstream(dir / "preferencesdata.json"), nullptr, false)["languageid"],
                  language);
    }
}

// A tour of the screens in one language, checking the texts of each.
class Tour {
public:
    Tour(GameSession& game, std::string language) : game_(game), language_(std::move(language)) {}
    ~Tour() {
        std::ofstream out(fs::path(KESTRELLE_TEST_OUTPUT_DIR) / "languages" / (language_ + "_fit.txt"),
                          std::ios::app);
        for (const auto& line : lines_)
            out << line << "\n";
    }

    // Waits for the screen, lets it settle, screenshots it and checks its texts.
    void shot(const std::string& what, const std::string& scene, const std::string& overlay = "",
              int settleMs = 900) {
        ASSERT_TRUE(game_.waitScene(scene, 8000)) << what;
        ASSERT_TRUE(game_.waitOverlay(overlay)) << what;
        game_.advance(settleMs);
        EXPECT_TRUE(game_.screenshot("languages", language_ + "_" + what + ".png")) << what;
        checkTexts(what);
        // Shrunk to fit or not, every text still reads at 24 or more, and every control is large.
        auditScreen(game_, language_ + " " + what, {});
    }
    void checkTexts(const std::string& what) {
        const Json answer = game_.send("service texts");
        ASSERT_TRUE(answer.value("ok", false)) << answer.dump();
        for (const auto& t : answer["texts"]) {
            const std::string text = t["text"];
            const double size = t["fontSize"], design = t["designFontSize"],
                         share = design > 0 ? size / design : 1;
            char line[64];
            std::snprintf(line, sizeof line, "%5.1f %%  %-22s ", share * 100, what.c_str());
            lines_.push_back(line + text);
            EXPECT_GE(share, kSmallestShare)
                << language_ << " " << what << ": \"" << text << "\" at " << size << " of " << design;
            if (t.contains("maxWidth")) {
                EXPECT_LE(t["width"].get<double>(), t["maxWidth"].get<double>() + 0.5)
                    << language_ << " " << what << ": \"" << text << "\" is wider than its room";
            }
            // On the design screen every text lies on the canvas.
            const auto& b = t["bounds"];
            EXPECT_GE(b["left"].get<double>(), -1) << language_ << " " << what << ": \"" << text << "\"";
            EXPECT_LE(b["right"].get<double>(), 751) << language_ << " " << what << ": \"" << text << "\"";
        }
    }
    void tapon(const std::string& name) { ASSERT_TRUE(game_.tapon(name)) << language_ << " " << name; }

private:
    GameSession& game_;
    std::string language_;
    std::vector<std::string> lines_;
};

// Three wrong taps on the top picture, away from every zone.
void threeWrongTaps(GameSession& game) {
    const Json top = game.send("find game.top")["objects"][0];
    const double x = top["x"].get<double>() - top["width"].get<double>() * 0.45;
    double y = top["y"].get<double>() - top["height"].get<double>() * 0.4;
    for (const auto& z : game.zones())
        if (std::abs(z["a"]["x"].get<double>() - x) < z["r"].get<double>() + 15 &&
            std::abs(z["a"]["y"].get<double>() - y) < z["r"].get<double>() + 15)
            y = top["y"].get<double>() + top["height"].get<double>() * 0.4;
    for (int i = 0; i < 3; ++i) {
        game.tap(x, y);
        game.advance(300);
    }
}

fs::path documentsIn(const std::string& language, const std::string& what) {
    auto dir = GameSession::freshFolder("languages-docs", "-" + what);
    std::ofstream(dir / "preferencesdata.json") << Json{{"languageid", language}}.dump();
    return dir;
}

class LanguageScreens : public ::testing::TestWithParam<std::string> {
protected:
    static void SetUpTestSuite() {
        fs::create_directories(fs::path(KESTRELLE_TEST_OUTPUT_DIR) / "languages");
    }
    void SetUp() override {
        fs::remove(fs::path(KESTRELLE_TEST_OUTPUT_DIR) / "languages" / (GetParam() + "_fit.txt"));
    }
};

TEST_P(LanguageScreens, TheTutorialAndANewPlayersMenu) {
    const std::string language = GetParam();
    GameSession game(documentsIn(language, "tutorial"), {.extra = {"--screen", "750x1334"}});
    ASSERT_TRUE(game.started());
    Tour tour(game, language);
    ASSERT_TRUE(game.waitScene("GameScene", 8000));
    ASSERT_TRUE(game.playTutorialSteps([&](const std::string& step) {
        if (step == "hint") tour.shot("tutorial_hint", "GameScene", "", 0);
    }));
    ASSERT_TRUE(game.tappable("study.fullbtn")) << "the last step's full-screen button";
    tour.shot("tutorial_yourturn", "GameScene", "", 300);
    tour.tapon("study.fullbtn");
    game.advance(800);
    game.findRemaining();
    tour.shot("tutorial_result", "GameResultScene", "", 3500);
    tour.tapon("panel.back");
    ASSERT_TRUE(game.waitScene("menu"));
    game.advance(2000);
    if (game.state()["overlay"] == "AlertOverlay") { // today's daily picture, announced
        tour.shot("alert_new_player", "menu", "AlertOverlay", 300);
        tour.tapon("alert.ok");
        ASSERT_TRUE(game.waitScene("GameEverydaysScene"));
        game.advance(600);
        tour.tapon("panel.back");
    }
    tour.shot("menu_new_player", "menu", "", 2000);
    EXPECT_EQ(game.quit(), 0);
}

TEST_P(LanguageScreens, EveryScreenOfAPlayerAtTheEndOfTheFirstSet) {
    const std::string language = GetParam();
    const auto dir = documentsIn(language, "screens");
    // The last picture of the first set, with bonus group 1 open.
    std::ofstream(dir / "gameobjects.json")
        << R"({"studyManager":{"completed":true},"questionManager":{"quiestionIndex":6},)"
           R"("questionBonusManager":{"groups":[{"id":"1","o":true,"qi":1}]}})";
    std::ofstream(dir / "economyobjects.json")
        << R"([{"id":"coin","v":250},{"id":"loupe","v":4},{"id":"key","v":1}])";
    GameSession game(dir, {.extra = {"--screen", "750x1334", "--environment", "device"}});
    ASSERT_TRUE(game.started());
    Tour tour(game, language);

    tour.shot("alert_daily", "menu", "AlertOverlay");
    tour.tapon("alert.ok");
    tour.shot("days", "GameEverydaysScene");
    tour.tapon("days.tile.1");
    ASSERT_TRUE(game.waitScene("GameScene"));
    game.advance(1000);
    threeWrongTaps(game);
    tour.shot("play_penalty", "GameScene", "", 600);
    game.advance(3600);
    game.findRemaining();
    tour.shot("result_daily", "GameResultScene", "", 3000);
    tour.tapon("result.next");
    ASSERT_TRUE(game.waitScene("menu"));
    game.advance(1500);
    tour.tapon("menu.daily.button");
    ASSERT_TRUE(game.waitScene("GameEverydaysScene"));
    game.advance(600);
    tour.tapon("days.tile.1"); // a picture played before: a video pays its coins
    ASSERT_TRUE(game.waitScene("GameScene"));
    game.advance(1000);
    game.findRemaining();
    tour.shot("result_replay", "GameResultScene", "", 3000);
    tour.tapon("result.next");

    tour.shot("menu", "menu", "", 2000);
    tour.tapon("panel.settings");
    tour.shot("settings", "menu", "SettingsOverlay");
    tour.tapon("settings.sound");
    tour.shot("settings_sound_off", "menu", "SettingsOverlay", 300);
    tour.tapon("settings.sound");
    tour.tapon("settings.language");
    tour.shot("settings_languages", "menu", "SettingsOverlay", 300);
    tour.tapon("settings.close"); // leaves the list
    game.advance(300);            // a button rests 250 ms after a release
    tour.tapon("settings.close");
    ASSERT_TRUE(game.waitOverlay(""));
    tour.tapon("panel.coin");
    tour.shot("shop", "menu", "OfferOverlay");
    tour.tapon("shop.close");
    ASSERT_TRUE(game.waitOverlay(""));

    tour.tapon("menu.bonus.button");
    tour.shot("bonus", "GameBonusLevelsScene");
    tour.tapon("panel.key");
    tour.shot("shop_keys", "GameBonusLevelsScene", "OfferOverlay");
    tour.tapon("shop.close");
    ASSERT_TRUE(game.waitOverlay(""));
    tour.tapon("panel.back");

    ASSERT_TRUE(game.waitScene("menu"));
    tour.tapon("menu.start");
    ASSERT_TRUE(game.waitScene("GameScene"));
    game.findOne();
    game.findOne();
    tour.shot("play", "GameScene");
    game.findRemaining();
    tour.shot("result", "GameResultScene", "", 2500);
    tour.tapon("result.next");
    tour.shot("complete", "GameCompleteScene", "", 3500);
    tour.tapon("complete.shop");
    tour.shot("shop_from_complete", "GameCompleteScene", "OfferOverlay");
    tour.tapon("shop.close");
    ASSERT_TRUE(game.waitOverlay(""));
    tour.tapon("panel.back");

    ASSERT_TRUE(game.waitScene("menu"));
    game.advance(1500);
    tour.tapon("menu.duel.button");
    ASSERT_TRUE(game.waitScene("GameSceneOnline", 4000));
    game.findOne();
    tour.shot("duel", "GameSceneOnline");
    EXPECT_EQ(game.quit(), 0);
}

INSTANTIATE_TEST_SUITE_P(Languages, LanguageScreens, ::testing::ValuesIn(languagesToPlay()),
                         [](const auto& info) {
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

} // namespace
