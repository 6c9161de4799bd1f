// A text wrapped in a box measures as wide as its box at any content scale, so a text shrunk to
// fit that box keeps its size on a screen that is not the canvas's size.
#include "engine/app.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace engine;

TEST(RenderTextBox, AWrappedTextIsAsWideAsItsBoxAtEveryScale) {
    const std::string font = "/usr/share/fonts/truetype/crosextra/Carlito-Bold.ttf";
    if (!std::filesystem::exists(font)) GTEST_SKIP() << "Carlito is not installed";
    App app(AppConfig{.options = {.headless = true, .screenWidth = 1080, .screenHeight = 2400},
                      .resourceRoot = KESTRELLE_TEST_OUTPUT_DIR});
    ASSERT_TRUE(app.open()) << app.error();
    for (const float scale : {1.0f, 1.44f, 1.5f, 2.0f, 3.0f}) {
        app.renderer().setContentScale(scale);
        for (const float box : {285.0f, 290.5f, 400.0f}) {
            const auto m = app.resources().measureText(
                {.font = font, .size = 24, .text = "A new picture every day", .width = box});
            EXPECT_FLOAT_EQ(m.width, box) << "scale " << scale << ", box " << box;
            const auto t = app.resources().acquireText(
                {.font = font, .size = 24, .text = "A new picture every day", .width = box});
            EXPECT_FLOAT_EQ(t.metrics.width, box) << "drawn at scale " << scale << ", box " << box;
            app.resources().release(t.texture);
        }
    }
}
