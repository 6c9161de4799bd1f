// On a screen of another aspect ratio the canvas is letterboxed into it, and what lies outside the
// canvas (negative canvas units, past its far edges) is drawn into the extra space, not cut off.
#include "engine/app.h"
#include "engine/display_objects.h"
#include "engine/scenegraph.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

bool near(const std::array<uint8_t, 4>& p, int r, int g, int b) {
    return std::abs(p[0] - r) <= 6 && std::abs(p[1] - g) <= 6 && std::abs(p[2] - b) <= 6;
}

TEST(RenderLetterbox, DrawingOutsideTheCanvasFillsTheExtraSpaceOfATallScreen) {
    SceneGraph sg;
    App app(AppConfig{.options = {.headless = true, .screenWidth = 1125, .screenHeight = 2436},
                      .resourceRoot = KESTRELLE_TEST_OUTPUT_DIR});
    ASSERT_TRUE(app.open()) << app.error();
    app.setClient(&sg);
    const Viewport vp = app.renderer().viewport();
    ASSERT_FLOAT_EQ(vp.scale, 1.5f);
    ASSERT_GT(vp.y, 100); // bars above and below the canvas

    auto above = Rect::create(750, 100);
    above->setPosition(375, -50); // entirely above the canvas
    above->setFillColor(1, 0, 0);
    auto inside = Rect::create(100, 100);
    inside->setPosition(375, 667);
    inside->setFillColor(0, 0, 1);
    auto below = Rect::create(750, 100);
    below->setPosition(375, 1334 + 50);
    below->setFillColor(0, 1, 0);
    auto clip = Container::create(200, 100);
    clip->setPosition(100, -50);
    auto wide = Rect::create(600, 100);
    wide->setFillColor(1, 1, 0);
    clip->insert(wide);
    for (auto& o : std::vector<DisplayObjectPtr>{above, inside, below, clip})
        sg.stage().insert(o);
    app.drawNow();

    const auto at = [&](double cx, double cy) {
        return app.renderer().readPixel(vp.x + static_cast<int>(cx * vp.scale),
                                        vp.y + static_cast<int>(cy * vp.scale));
    };
    EXPECT_TRUE(near(at(600, -50), 255, 0, 0));
    EXPECT_TRUE(near(at(375, 667), 0, 0, 255));
    EXPECT_TRUE(near(at(375, 1334 + 50), 0, 255, 0));
    EXPECT_TRUE(near(at(100, -50), 255, 255, 0)) << "a clip above the canvas still shows its inside";
    EXPECT_TRUE(near(at(300, -50), 255, 0, 0)) << "and cuts what lies past it";
    sg.stage().removeAll();
    app.setClient(nullptr);
}

// The canvas sits exactly in the middle: a rectangle over the visible area (laid out, as the game
// does, around the canvas centre) covers the first and last rows and columns, where a canvas offset
// rounded to whole pixels left one row bare.
TEST(RenderLetterbox, TheVisibleAreaAroundTheCanvasCentreReachesEveryEdge) {
    for (const auto& [w, h] : {std::pair{1080, 2400}, std::pair{1125, 2436}, std::pair{1440, 1080}}) {
        SceneGraph sg;
        App app(AppConfig{.options = {.headless = true, .screenWidth = w, .screenHeight = h},
                          .resourceRoot = KESTRELLE_TEST_OUTPUT_DIR});
        ASSERT_TRUE(app.open()) << app.error();
        app.setClient(&sg);
        const Viewport vp = app.renderer().viewport();
        auto visible = Rect::create(w / vp.scale, h / vp.scale);
        visible->setPosition(375, 667);
        visible->setFillColor(0, 1, 0);
        sg.stage().insert(visible);
        app.drawNow();
        for (const auto& [x, y] : {std::pair{0, 0}, std::pair{w - 1, h - 1}, std::pair{0, h - 1},
                                   std::pair{w - 1, 0}, std::pair{w / 2, h - 1}, std::pair{w - 1, h / 2}})
            EXPECT_TRUE(near(app.renderer().readPixel(x, y), 0, 255, 0))
                << w << "x" << h << " at " << x << "," << y;
        sg.stage().removeAll();
        app.setClient(nullptr);
    }
}

} // namespace
