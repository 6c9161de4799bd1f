// The toolkit gallery drawn headless: every widget kind on one screen, written as a screenshot
// (test-output/toolkit/gallery.png) to be looked at, with the checks a player's eye would make.
#include "Utils/Design/designDisplay.h"
#include "Utils/Design/designScene.h"
#include "Utils/Design/designText.h"
#include "Utils/files.h"
#include "Utils/times.h"

#include "engine/engine.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

TEST(Gallery, EveryWidgetKindOnOneScreenshot) {
    const auto out = fs::path(KESTRELLE_TEST_OUTPUT_DIR) / "toolkit";
    fs::create_directories(out);
    filesPath::setRoots({.resources = KESTRELLE_RESOURCES_DIR, .documents = (out / "docs").string()});
    engine::App app({.options = {.headless = true, .documents = (out / "docs").string()},
                     .resourceRoot = KESTRELLE_RESOURCES_DIR});
    ASSERT_TRUE(app.open()) << app.error();
    engine::Engine engine(app);
    times::bind(app.clock(), app.timers());
    designScene::attach(engine, nullptr);
    designDisplay::updateSizes();
    app.start();
    ASSERT_TRUE(designScene::gotoScene({.name = "DesignGallery"}));
    app.advance(1000);
    EXPECT_EQ(designScene::getSceneName(), "GameViews.DesignGallery");

    // The buttons take taps where they are drawn; the shrunk text fits its limit.
    for (const char* name : {"gallery.game", "gallery.plain", "gallery.shape", "gallery.text"}) {
        const auto found = engine.graph().find(name);
        ASSERT_EQ(found.size(), 1u) << name;
        EXPECT_TRUE(found[0].visible && found[0].takesTaps) << name;
    }
    const auto shrunk = engine.graph().find("gallery.shrunk");
    ASSERT_EQ(shrunk.size(), 1u);
    EXPECT_LE(shrunk[0].width, 220.5);
    const auto zoom = engine.graph().find("gallery.zoom");
    ASSERT_EQ(zoom.size(), 1u);
    EXPECT_EQ(zoom[0].width, 300);

    const auto shot = app.screenshot((out / "gallery.png").string());
    EXPECT_TRUE(shot.ok) << shot.error;
    EXPECT_TRUE(fs::exists(out / "gallery.png"));
    designScene::detach();
    times::unbind();
}

} // namespace
