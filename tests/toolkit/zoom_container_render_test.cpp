// The zoom container as the real renderer draws it headless: zoomed content stays cut to the
// viewport and a content point lands where localToContent says.
#include "Utils/Design/designZoomContainer.h"

#include "engine/app.h"
#include "engine/display_objects.h"
#include "engine/scenegraph.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

std::array<int, 4> pixel(engine::App& app, double x, double y) {
    const auto p = app.renderer().readPixel(static_cast<int>(x), static_cast<int>(y));
    return {p[0], p[1], p[2], p[3]};
}

TEST(ZoomRender, ZoomedContentIsClippedToTheViewport) {
    engine::SceneGraph sg;
    auto app = std::make_unique<engine::App>(
        engine::AppConfig{.options = {.headless = true}, .resourceRoot = KESTRELLE_RESOURCES_DIR});
    ASSERT_TRUE(app->open()) << app->error();
    app->setClient(&sg);

    auto bg = engine::Rect::create(750, 1334);
    bg->setPosition(375, 667);
    bg->setFillColor(0.1f, 0.1f, 0.2f);
    sg.stage().insert(bg);
    auto zoom = designScroll::newZoomContainer(
        {.group = sg.stagePtr(), .width = 400, .height = 240, .x = 375, .y = 500});
    // A 400 × 240 checkerboard of 40-unit squares, with a red marker square at content (100, 40).
    auto content = engine::Group::create();
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 10; ++c) {
            auto sq = engine::Rect::create(40, 40);
            sq->setPosition(-180 + c * 40, -100 + r * 40);
            const float v = (r + c) % 2 ? 0.9f : 0.6f;
            sq->setFillColor(v, v, v);
            content->insert(sq);
        }
    auto marker = engine::Rect::create(20, 20);
    marker->setPosition(100, 40);
    marker->setFillColor(1, 0, 0);
    content->insert(marker);
    zoom->setView(content);
    zoom->moveTo({.x = -150, .y = -80, .scale = 2.5});

    fs::create_directories(fs::path(KESTRELLE_TEST_OUTPUT_DIR) / "toolkit");
    app->drawNow();
    ASSERT_TRUE(app->screenshot((fs::path(KESTRELLE_TEST_OUTPUT_DIR) / "toolkit" / "zoom.png").string()).ok);

    const engine::Point m = content->localToContent(100, 40);
    EXPECT_EQ(pixel(*app, m.x, m.y), (std::array<int, 4>{255, 0, 0, 255}));
    // Just outside each edge of the viewport the background shows, not the zoomed checkerboard.
    for (const auto& [x, y] :
         {std::pair{170.0, 500.0}, std::pair{580.0, 500.0}, std::pair{375.0, 375.0}, std::pair{375.0, 625.0}})
        EXPECT_EQ(pixel(*app, x, y), (std::array<int, 4>{26, 26, 51, 255})) << x << "," << y;

    sg.stage().removeAll();
    app->setClient(nullptr);
}

} // namespace
