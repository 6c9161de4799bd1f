// The renderer reports the fragment stage's float precision once it has a context, and forgets it
// with the context.
#include "engine/app.h"
#include "engine/renderer.h"

#include <gtest/gtest.h>

namespace {

TEST(RenderPrecision, KnownOnlyWhileTheContextLives) {
    engine::Renderer bare({});
    EXPECT_FALSE(bare.highPrecisionFragments()); // no context yet

    engine::App app({.options = {.headless = true}});
    ASSERT_TRUE(app.open()) << app.error();
    EXPECT_TRUE(app.renderer().highPrecisionFragments()); // Mesa's software renderer has highp
    app.renderer().dropGLObjects(true);
    EXPECT_FALSE(app.renderer().highPrecisionFragments());
    ASSERT_TRUE(app.renderer().rebuildGLObjects());
    EXPECT_TRUE(app.renderer().highPrecisionFragments());
}

} // namespace
