// The player's and the bot's found rings in the duel, as a red-green colour-blind player sees them:
// the screenshots are passed through a deuteranopia filter, where the two colours come out nearly
// alike, and the rings must still differ by shape (a solid ring against a dashed one).
#include "game_session.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <iostream>
#include <numbers>

namespace {

using Json = nlohmann::json;

// Viénot, Brettel and Mollon's deuteranopia projection, on linear RGB.
std::array<double, 3> deutan(const uint8_t* p) {
    const auto lin = [](uint8_t c) {
        const double v = c / 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    const double r = lin(p[0]), g = lin(p[1]), b = lin(p[2]);
    return {0.29275 * r + 0.70725 * g, 0.29275 * r + 0.70725 * g, -0.02234 * r + 0.02234 * g + b};
}

struct Shot {
    SDL_Surface* s = nullptr;
    explicit Shot(const std::filesystem::path& file) {
        SDL_Surface* raw = IMG_Load(file.string().c_str());
        if (raw) s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ABGR8888, 0);
        SDL_FreeSurface(raw);
    }
    ~Shot() { SDL_FreeSurface(s); }
    Shot(const Shot&) = delete;
    Shot& operator=(const Shot&) = delete;
    uint8_t* at(int x, int y) const { return static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * 4; }
    // The image as a deuteranope sees it, written beside the screenshot.
    void simulate(const std::filesystem::path& file) {
        for (int y = 0; y < s->h; ++y)
            for (int x = 0; x < s->w; ++x) {
                uint8_t* p = at(x, y);
                const auto c = deutan(p);
                for (int i = 0; i < 3; ++i) {
                    const double v = std::clamp(c[static_cast<size_t>(i)], 0.0, 1.0);
                    p[i] = static_cast<uint8_t>(std::lround(
                        255 * (v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1 / 2.4) - 0.055)));
                }
            }
        IMG_SavePNG(s, file.string().c_str());
    }
};

// Of the points around a zone on its ring line, the share that the find changed.
double ringCover(const Shot& before, const Shot& after, const Json& zone) {
    const double cx = zone["a"]["x"], cy = zone["a"]["y"], r = zone["r"].get<double>() * 54 / 64;
    int changed = 0;
    constexpr int points = 180;
    for (int i = 0; i < points; ++i) {
        const double a = 2 * std::numbers::pi * i / points;
        const int x = static_cast<int>(std::lround(cx + r * std::cos(a)));
        const int y = static_cast<int>(std::lround(cy + r * std::sin(a)));
        const uint8_t *p = before.at(x, y), *q = after.at(x, y);
        changed += std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 60;
    }
    return static_cast<double>(changed) / points;
}

TEST(DuelRings, UnderARedGreenFilterThePlayersAndTheBotsRingsDifferByShape) {
    // The two ring colours come out nearly alike to a deuteranope: colour alone does not tell them.
    const uint8_t green[] = {0x3F, 0xBF, 0x2A}, red[] = {0xE3, 0x30, 0x3A};
    const auto g = deutan(green), rd = deutan(red);
    EXPECT_LT(std::abs(g[0] - rd[0]) + std::abs(g[2] - rd[2]), 0.25);

    const auto dir = GameSession::freshFolder("duel-rings");
    std::ofstream(dir / "gameobjects.json") << R"({"studyManager":{"completed":true}})";
    GameSession game(dir);
    ASSERT_TRUE(game.waitScene("menu", 8000));
    if (game.waitOverlay("AlertOverlay", 4000)) { // the daily present's alert leads to the days
        game.advance(600);
        ASSERT_TRUE(game.tapon("alert.ok"));
        game.advance(600);
        if (game.state()["scene"] != "menu") {
            ASSERT_TRUE(game.tapon("panel.back"));
            ASSERT_TRUE(game.waitScene("menu"));
        }
        game.advance(1500);
    }
    ASSERT_TRUE(game.tapon("menu.duel.button", 8000));
    ASSERT_TRUE(game.waitScene("GameSceneOnline", 4000));
    game.advance(1500);
    const auto out = std::filesystem::path(KESTRELLE_TEST_OUTPUT_DIR) / "polish" / "colour_blind";
    ASSERT_TRUE(game.screenshot("polish/colour_blind", "duel_before.png"));
    ASSERT_TRUE(game.tapZone(0));
    game.advance(6000); // the bot's first find comes five seconds after the player's
    ASSERT_TRUE(game.screenshot("polish/colour_blind", "duel_rings.png"));
    Json mine, bots;
    for (const auto& z : game.zones()) {
        if (z["by"] == "player" && mine.is_null()) mine = z;
        if (z["by"] == "bot" && bots.is_null()) bots = z;
    }
    ASSERT_FALSE(mine.is_null());
    ASSERT_FALSE(bots.is_null()) << "the bot has found one";

    Shot before(out / "duel_before.png"), after(out / "duel_rings.png");
    ASSERT_TRUE(before.s && after.s);
    ASSERT_EQ(after.s->w, 750);
    before.simulate(out / "duel_before_deutan.png");
    after.simulate(out / "duel_rings_deutan.png");
    const double solid = ringCover(before, after, mine), dashed = ringCover(before, after, bots);
    std::cout << "ring cover: player " << solid << ", bot " << dashed << "\n";
    EXPECT_GT(solid, 0.9) << "the player's ring runs all round";
    EXPECT_LT(dashed, 0.75) << "the bot's ring has gaps";
    EXPECT_GT(dashed, 0.35) << "and is still a ring";
    EXPECT_EQ(game.quit(), 0);
}

} // namespace
