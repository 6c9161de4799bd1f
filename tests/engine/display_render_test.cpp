// The display tree's shapes as the real renderer draws them, headless: rounded corners, circles,
// strokes, gradients, clipping, alpha and texts, checked by pixels.
#include "engine/app.h"
#include "engine/display_objects.h"
#include "engine/scenegraph.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace engine;
namespace fs = std::filesystem;

namespace {

class DisplayRender : public ::testing::Test {
protected:
    void SetUp() override {
        app = std::make_unique<App>(
            AppConfig{.options = {.headless = true}, .resourceRoot = KESTRELLE_TEST_OUTPUT_DIR});
        ASSERT_TRUE(app->open()) << app->error();
        app->setClient(&sg);
        ASSERT_EQ(app->renderer().viewport().scale, 1.0f); // one pixel per canvas unit
    }
    void TearDown() override {
        sg.stage().removeAll(); // textures go back before the renderer does
        app->setClient(nullptr);
    }
    std::array<int, 4> px(int x, int y) {
        const auto p = app->renderer().readPixel(x, y);
        return {p[0], p[1], p[2], p[3]};
    }
    void shot(const std::string& name) {
        fs::create_directories(fs::path(KESTRELLE_TEST_OUTPUT_DIR) / "display");
        app->screenshot((fs::path(KESTRELLE_TEST_OUTPUT_DIR) / "display" / name).string());
    }

    SceneGraph sg;
    std::unique_ptr<App> app;
};

bool near(const std::array<int, 4>& p, int r, int g, int b, int tol = 6) {
    return std::abs(p[0] - r) <= tol && std::abs(p[1] - g) <= tol && std::abs(p[2] - b) <= tol;
}

TEST_F(DisplayRender, ShapesStrokesGradientsAndClips) {
    auto rr = RoundedRect::create(200, 100, 40);
    rr->setPosition(200, 200); // spans 100..300, 150..250
    rr->setFillColor(1, 0, 0);
    auto circle = Circle::create(50);
    circle->setPosition(500, 200);
    circle->setFillColor(0, 1, 0);
    circle->setStroke(Stroke{{0, 0, 1, 1}, 6});
    auto grad = Rect::create(100, 200);
    grad->setPosition(200, 500); // spans 150..250, 400..600
    grad->setGradient(Gradient{{1, 0, 0, 1}, {0, 0, 1, 1}});
    auto box = Container::create(100, 100);
    box->setPosition(500, 500); // shows 450..550
    auto big = Rect::create(400, 40);
    big->setFillColor(1, 1, 0);
    box->insert(big);
    auto half = Rect::create(100, 100);
    half->setPosition(200, 800);
    half->setFillColor(1, 1, 1);
    half->setAlpha(0.5);
    for (DisplayObjectPtr o : std::vector<DisplayObjectPtr>{rr, circle, grad, box, half})
        sg.stage().insert(o);

    const FrameInfo f = app->drawNow();
    EXPECT_GT(f.drawCalls, 0);
    shot("shapes.png");

    EXPECT_TRUE(near(px(200, 200), 255, 0, 0));     // rounded rectangle body
    EXPECT_TRUE(near(px(103, 153), 0, 0, 0));       // its rounded-off corner
    EXPECT_TRUE(near(px(110, 200), 255, 0, 0));     // its straight edge
    EXPECT_TRUE(near(px(500, 200), 0, 255, 0));     // circle centre
    EXPECT_TRUE(near(px(500, 153), 0, 0, 255));     // its stroke, inside the edge
    EXPECT_TRUE(near(px(455, 155), 0, 0, 0));       // outside the circle, inside its box
    EXPECT_TRUE(near(px(200, 402), 255, 0, 0, 12)); // gradient: red at the top
    EXPECT_TRUE(near(px(200, 598), 0, 0, 255, 12)); // blue at the bottom
    EXPECT_TRUE(near(px(200, 500), 128, 0, 128, 12));
    EXPECT_TRUE(near(px(500, 500), 255, 255, 0));      // clipped child inside its container
    EXPECT_TRUE(near(px(600, 500), 0, 0, 0));          // and cut off outside it
    EXPECT_TRUE(near(px(200, 800), 128, 128, 128, 8)); // half-transparent white over black
}

TEST_F(DisplayRender, TextsDrawInsideTheirBoxInTheirColour) {
    auto t = Text::create(app->resources(), {.text = "Kestrelle ÄÖ", .fontSize = 60});
    t->setPosition(375, 300);
    t->setFillColor(1, 1, 0);
    sg.stage().insert(t);
    app->drawNow();
    shot("text.png");
    ASSERT_GT(t->width(), 100);
    // Some yellow inside the text's box, nothing outside it.
    const Bounds b = t->contentBounds();
    int lit = 0;
    for (int y = static_cast<int>(b.yMin); y < static_cast<int>(b.yMax); y += 2)
        for (int x = static_cast<int>(b.xMin); x < static_cast<int>(b.xMax); x += 2) {
            const auto p = px(x, y);
            if (p[0] > 128 && p[1] > 128 && p[2] < 64) ++lit;
        }
    EXPECT_GT(lit, 50);
    EXPECT_TRUE(near(px(static_cast<int>(b.xMin) - 5, 300), 0, 0, 0));
    EXPECT_TRUE(near(px(375, static_cast<int>(b.yMax) + 5), 0, 0, 0));
}

} // namespace
