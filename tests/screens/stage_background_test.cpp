// The stage background through the game binary: loaded when the first screen that shows it opens,
// not for the preload scene, the menu or an overlay over the menu (the menu's own background hides
// it); kept from then on, and left out of the menu's frames by the renderer; on a tall screen it
// reaches every edge.
#include "game_session.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

namespace {

using Json = nlohmann::json;

std::filesystem::path startedPlayer(const std::string& suffix = "") {
    const auto dir = GameSession::freshFolder("stage-background", suffix);
    std::ofstream(dir / "gameobjects.json")
        << R"({"studyManager":{"completed":true},"questionManager":{"quiestionIndex":2}})";
    return dir;
}

// The drawn frame's command of the stage background, or null.
Json backgroundCommand(GameSession& game, const std::filesystem::path& dir) {
    EXPECT_TRUE(game.ok("draw"));
    const auto file = dir / "frame.json";
    EXPECT_TRUE(game.ok("service render frame " + file.string()));
    std::ifstream in(file);
    const Json frame = Json::parse(in, nullptr, false);
    for (const auto& t : frame["textures"])
        if (t.value("file", "").ends_with("interface/backgroundGame.jpg"))
            for (const auto& c : frame["commands"])
                if (c["texture"] == t["id"]) return c;
    return nullptr;
}

TEST(StageBackground, LoadedByTheFirstScreenThatShowsItAndHiddenUnderTheMenu) {
    const auto dir = startedPlayer();
    GameSession game(dir);
    ASSERT_TRUE(game.waitScene("menu", 8000));
    ASSERT_TRUE(game.waitOverlay("AlertOverlay")); // the daily present
    EXPECT_TRUE(game.send("find stage.background")["objects"].empty()) << "not for the menu and its alert";
    EXPECT_TRUE(backgroundCommand(game, dir).is_null());

    ASSERT_TRUE(game.tapon("alert.ok"));
    ASSERT_TRUE(game.waitScene("GameEverydaysScene"));
    const Json found = game.send("find stage.background")["objects"];
    ASSERT_EQ(found.size(), 1u);
    EXPECT_TRUE(found[0]["visible"]);
    const Json shown = backgroundCommand(game, dir);
    ASSERT_FALSE(shown.is_null());
    EXPECT_FALSE(shown.value("hidden", false)) << "the list shows it";

    ASSERT_TRUE(game.tapon("panel.back"));
    ASSERT_TRUE(game.waitScene("menu"));
    EXPECT_EQ(game.send("find stage.background")["objects"].size(), 1u) << "kept until the end";
    const Json beneath = backgroundCommand(game, dir);
    ASSERT_FALSE(beneath.is_null());
    EXPECT_TRUE(beneath.value("hidden", false)) << "the menu's opaque background covers it";
    EXPECT_EQ(game.quit(), 0);
}

// 1080 × 2400 letterboxes the canvas with a fraction of a pixel to spare on each side: the cover-
// fitted background must still reach the last row.
TEST(StageBackground, ReachesEveryEdgeOfATallScreen) {
    const auto dir = startedPlayer("-tall");
    GameSession game(dir, GameSession::Options{.extra = {"--screen", "1080x2400"}});
    ASSERT_TRUE(game.waitScene("menu", 8000));
    ASSERT_TRUE(game.waitOverlay("AlertOverlay"));
    ASSERT_TRUE(game.tapon("alert.ok"));
    ASSERT_TRUE(game.waitScene("GameEverydaysScene"));
    ASSERT_TRUE(game.tapon("panel.back"));
    ASSERT_TRUE(game.waitScene("menu"));
    ASSERT_TRUE(game.tapon("menu.start"));
    ASSERT_TRUE(game.waitScene("GameScene"));
    game.advance(1000);
    const auto shot = dir / "play.png";
    ASSERT_TRUE(game.ok("screenshot " + shot.string()));
    SDL_Surface* raw = IMG_Load(shot.string().c_str());
    ASSERT_NE(raw, nullptr);
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(raw);
    ASSERT_EQ(s->w, 1080);
    ASSERT_EQ(s->h, 2400);
    const auto black = [&](int x, int y) {
        const auto* p = static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 4;
        return p[0] < 8 && p[1] < 8 && p[2] < 8;
    };
    int blackEdge = 0;
    for (int x = 0; x < s->w; ++x)
        blackEdge += black(x, 0) + black(x, s->h - 1);
    for (int y = 0; y < s->h; ++y)
        blackEdge += black(0, y) + black(s->w - 1, y);
    EXPECT_EQ(blackEdge, 0) << "black pixels on the screen's edges";
    SDL_FreeSurface(s);
    EXPECT_EQ(game.quit(), 0);
}

} // namespace
