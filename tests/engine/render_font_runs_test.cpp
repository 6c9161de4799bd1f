// A line in a chain of fonts: each character from the first font that has it, kept with the run
// before it when that font has it too; runs measured and drawn on one baseline; and the
// renderer's texts asking for fallbacks. Uses Debian's Carlito and Noto Sans CJK.
#include "render/font_runs.h"

#include "engine/app.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>
#include <gtest/gtest.h>

#include <filesystem>

using namespace engine;
namespace fs = std::filesystem;

namespace {

const char* const kLatin = "/usr/share/fonts/truetype/crosextra/Carlito-Bold.ttf";
const char* const kCjk = "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc"; // face 0: Japanese

class FontRuns : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(kLatin) || !fs::exists(kCjk))
            GTEST_SKIP() << "Carlito or Noto Sans CJK is not installed";
        ASSERT_EQ(TTF_Init(), 0);
        latin = TTF_OpenFont(kLatin, 40);
        cjk = TTF_OpenFontIndex(kCjk, 40, 0);
        ASSERT_TRUE(latin && cjk);
    }
    void TearDown() override {
        if (latin) TTF_CloseFont(latin);
        if (cjk) TTF_CloseFont(cjk);
    }
    std::vector<std::pair<TTF_Font*, std::string>> runs(std::string_view line) const {
        std::vector<std::pair<TTF_Font*, std::string>> out;
        for (const auto& r : render::splitRuns({latin, cjk}, line))
            out.emplace_back(r.font, r.text);
        return out;
    }
    // Rows [first, last] holding ink within columns [x0, x1).
    static std::pair<int, int> inkRows(SDL_Surface* s, int x0, int x1) {
        int first = -1, last = -1;
        for (int y = 0; y < s->h; ++y)
            for (int x = std::max(0, x0); x < std::min(s->w, x1); ++x) {
                const auto p = static_cast<const uint32_t*>(s->pixels)[y * s->pitch / 4 + x];
                if ((p >> 24) > 128) {
                    if (first < 0) first = y;
                    last = y;
                }
            }
        return {first, last};
    }
    TTF_Font* latin = nullptr;
    TTF_Font* cjk = nullptr;
};

TEST_F(FontRuns, EachCharacterComesFromTheFirstFontThatHasItAndStaysWithItsRun) {
    using Runs = std::vector<std::pair<TTF_Font*, std::string>>;
    EXPECT_EQ(runs("Level 12"), (Runs{{latin, "Level 12"}})) << "a Latin line is one run of the first font";
    EXPECT_EQ(runs("レベル 12"), (Runs{{cjk, "レベル 12"}})) << "the space and digits keep the Japanese font";
    EXPECT_EQ(runs("Day 3 日目!"), (Runs{{latin, "Day 3 "}, {cjk, "日目!"}}));
    EXPECT_EQ(runs(""), Runs{});
    // A broken byte is one character of the run: nothing is dropped.
    const auto broken = runs("a\xff日");
    std::string joined;
    for (const auto& [f, t] : broken)
        joined += t;
    EXPECT_EQ(joined, "a\xff日");
    EXPECT_TRUE(render::splitRuns({nullptr}, "x").empty()) << "no font opens: nothing to draw";
    EXPECT_EQ(render::splitRuns({nullptr, cjk}, "x").front().font, cjk) << "null entries are skipped";
}

TEST_F(FontRuns, RunsAreMeasuredAndDrawnOnOneBaseline) {
    const std::vector<TTF_Font*> chain{latin, cjk};
    int hw = 0, h = 0, cw = 0;
    TTF_SizeUTF8(latin, "H", &hw, &h);
    TTF_SizeUTF8(cjk, "日", &cw, &h);
    EXPECT_EQ(render::lineWidth(chain, "H日"), hw + cw);
    EXPECT_EQ(render::lineSkip(chain, "HH"), TTF_FontLineSkip(latin));
    EXPECT_EQ(render::lineSkip(chain, "H日"), std::max(TTF_FontLineSkip(latin), TTF_FontLineSkip(cjk)));

    SDL_Surface* s = render::renderLine(chain, "H日");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->w, hw + cw);
    const auto [hTop, hBottom] = inkRows(s, 0, hw);
    const auto [cTop, cBottom] = inkRows(s, hw, s->w);
    ASSERT_GE(hTop, 0);
    ASSERT_GE(cTop, 0) << "the Japanese character is drawn";
    // An ideograph reaches a little below the baseline a capital stands on; pasted at the top of
    // the line instead of on its baseline the two would stand half a line apart.
    EXPECT_NEAR(cBottom, hBottom, 40 * 0.2);
    EXPECT_GT(cTop, 0) << "not cut at the top";
    EXPECT_LT(cBottom, s->h - 1) << "not cut at the bottom";
    SDL_FreeSurface(s);
}

TEST(RenderFallbackFonts, ATextDrawsWhatItsFontLacksFromItsFallbacks) {
    if (!fs::exists(kLatin) || !fs::exists(kCjk)) GTEST_SKIP() << "Carlito or Noto Sans CJK is not installed";
    App app({.options = {.headless = true}, .resourceRoot = KESTRELLE_TEST_OUTPUT_DIR});
    ASSERT_TRUE(app.open()) << app.error();
    auto& res = app.resources();
    const TextRequest alone{.font = kLatin, .size = 40, .text = "日本"};
    TextRequest fallback = alone;
    fallback.fallbackFonts = {"no-such-font.ttf", kCjk};
    EXPECT_NEAR(res.measureText(fallback).width, 80, 1) << "two full-width characters of 40";
    EXPECT_LT(res.measureText(alone).width, 70) << "Carlito alone has only its missing-glyph box";
    const auto text = res.acquireText(fallback);
    ASSERT_TRUE(text.ok());
    res.release(text.texture);
    // A wrapped Japanese line breaks between characters, not only at spaces.
    fallback.text = "日本語の文章です";
    fallback.width = 130;
    EXPECT_EQ(res.measureText(fallback).lines, 3);
}

} // namespace
