// Screen metrics: letterboxing of the design canvas, safe area, cover and width fits, and the
// delayed measurement on Android.
#include "Utils/Design/designDisplay.h"
#include "Utils/Design/designImage.h"
#include "Utils/Design/designScene.h"
#include "Utils/Utils.h"
#include "Utils/times.h"

#include "engine/clock.h"
#include "engine/timers.h"

#include <gtest/gtest.h>

namespace {

// The metrics and the screen source are globals shared by the whole test program. The fixture puts
// them back after each test, so that a tall phone or a source capturing a test's locals does not
// carry over into the next one.
class Metrics : public ::testing::Test {
protected:
    void TearDown() override {
        designDisplay::reset();
        designDisplay::setScreenSource(nullptr);
        designDisplay::updateSizes();
        DebugVideo = false;
    }
    // Stands in for the device. The facts are captured by value because the source outlives this
    // call, and updateSizes must follow, as setting a source alone is not relied on to recompute
    // the metrics.
    void screen(designDisplay::ScreenFacts f) {
        designDisplay::setScreenSource([f] { return f; });
        designDisplay::updateSizes();
    }
};

// The canvas is scaled by the smaller ratio and centred, so the surplus shows as a negative
// origin. For 1125 x 2436 the scale is 1.5, the visible height 2436 / 1.5 = 1624, and (1624 -
// 1334) / 2 = 145 lies above and below. For 1536 x 2048 the visible width is 1000.5, which leaves
// 125.25 on each side.
TEST_F(Metrics, VisibleAreaAroundTheCanvasForDevicesOfOtherShapes) {
    const struct {
        double pw, ph;
        double originX, originY;
    } cases[] = {
        {750, 1334, 0, 0},        // the canvas itself
        {1125, 2436, 0, -145},    // a tall phone: more shows above and below
        {1536, 2048, -125.25, 0}, // a tablet: more shows left and right
        {375, 667, 0, 0},         // half size, same shape
    };
    for (const auto& c : cases) {
        screen({.pixelWidth = c.pw, .pixelHeight = c.ph});
        EXPECT_NEAR(designDisplay::originX, c.originX, 1e-3) << c.pw << "x" << c.ph;
        EXPECT_NEAR(designDisplay::originY, c.originY, 1e-3) << c.pw << "x" << c.ph;
        EXPECT_NEAR(designDisplay::screenFW, 750 - 2 * c.originX, 1e-3);
        EXPECT_NEAR(designDisplay::screenFH, 1334 - 2 * c.originY, 1e-3);
        EXPECT_NEAR(designDisplay::maxW, 750 - c.originX, 1e-3);
        EXPECT_NEAR(designDisplay::maxH, 1334 - c.originY, 1e-3);
        EXPECT_EQ(designDisplay::minH, designDisplay::originY);
        EXPECT_EQ(designDisplay::centerX, 375);
        EXPECT_EQ(designDisplay::centerY, 667);
    }
}

TEST_F(Metrics, SafeAreaAndStatusBar) {
    // The insets are already in canvas units: 44 is added to the origin as it is, not divided by
    // the scale of 1.5. The safe top is thus -101 and the safe height 1546.
    screen({.pixelWidth = 1125,
            .pixelHeight = 2436,
            .safeTop = 44,
            .safeLeft = 0,
            .safeBottom = 34,
            .safeRight = 0,
            .statusBarHeight = 44});
    EXPECT_DOUBLE_EQ(designDisplay::safeOriginY, -145 + 44);
    EXPECT_DOUBLE_EQ(designDisplay::safeOriginX, 0);
    EXPECT_DOUBLE_EQ(designDisplay::safeActualContentHeight, 1624 - 44 - 34);
    EXPECT_DOUBLE_EQ(designDisplay::safeActualContentWidth, 750);
    EXPECT_DOUBLE_EQ(designDisplay::topStatusBarHeight, 44);
    const auto insets = designDisplay::getSafeAreaInsets();
    EXPECT_EQ(insets.topInset, 44);
    EXPECT_EQ(insets.bottomInset, 34);
}

TEST_F(Metrics, PromoVideoModeMovesTheTopEdgeDown) {
    // Must be set before the screen, because updateSizes takes the mode into account when it
    // computes the origin.
    DebugVideo = true;
    screen({});
    EXPECT_DOUBLE_EQ(designDisplay::originY, 30);
}

TEST_F(Metrics, CoverAndWidthFits) {
    screen({});
    // Compares 750 / 1440 = 0.5208 with 1334 / 2564 = 0.5203 and takes the larger, so the height
    // comes to about 1335.4 and no gap is left.
    const auto tall = designDisplay::fullScreenSize({.width = 1440, .height = 2564});
    EXPECT_DOUBLE_EQ(tall.factor, 750.0 / 1440); // relatively taller: fit the width
    EXPECT_DOUBLE_EQ(tall.width, 750);
    EXPECT_GT(tall.height, 1334);
    const auto wide = designDisplay::fullScreenSize({.width = 1000, .height = 1000});
    EXPECT_DOUBLE_EQ(wide.factor, 1.334); // fit the height, the width overflows
    EXPECT_DOUBLE_EQ(wide.width, 1334);

    // Fits the width alone and gives whole numbers: 742.5 becomes 743, and 848 * 742.5 / 1424 =
    // 442.2 becomes 442.
    const auto field = designDisplay::optimalScreenSize({.width = 1424, .height = 848, .maxWidth = 742.5});
    EXPECT_EQ(field.width, 743);
    EXPECT_EQ(field.height, 442);
    // A bad size gives a usable answer, not a division by zero.
    EXPECT_EQ(designDisplay::fullScreenSize({.width = 0, .height = 10}).factor, 1);
    EXPECT_EQ(designDisplay::optimalScreenSize({.width = 0, .height = 10, .maxWidth = 100}).width, 100);
}

TEST_F(Metrics, BackgroundImageCoversTheVisibleAreaAtTheCentre) {
    engine::FakeResources fake;
    designScene::setResources(&fake);
    const struct {
        designDisplay::ScreenFacts screen;
        double k, width, height;
    } cases[] = {
        {{}, 1, 750, 2564 * 750.0 / 1440}, // the canvas: fit the width
        {{.pixelWidth = 1536, .pixelHeight = 2048}, 1, 1000.5, 2564 * 1000.5 / 1440}, // a tablet
        {{.pixelWidth = 1125, .pixelHeight = 2436}, 1.04, 1624 * 1440 / 2564.0 * 1.04, 1624 * 1.04}, // tall
    };
    for (const auto& c : cases) {
        screen(c.screen);
        auto image = designImage::backgrounImage({.group = nullptr, .image = "background", .k = c.k});
        EXPECT_NEAR(image->width(), c.width, 1e-6);
        EXPECT_NEAR(image->height(), c.height, 1e-6);
        EXPECT_EQ(image->x(), 375);
        EXPECT_EQ(image->y(), 667);
    }
    // The fake is a local variable, so the global pointer to it has to be cleared before the test
    // returns.
    designScene::setResources(nullptr);
}

TEST_F(Metrics, AndroidMeasuresAfter700msAndEveryResizeRestartsA100msWait) {
    engine::VirtualClock clock(0);
    engine::TimerScheduler timers;
    times::bind(clock, timers);
    // Steps time in frames of 10 ms, the clock first and then the timers, which are given the new
    // frame's time.
    auto run = [&](double ms) {
        for (double t = 0; t < ms; t += 10) {
            clock.advanceMs(10);
            timers.update(clock.frameMs());
        }
    };
    designDisplay::ScreenFacts facts{.pixelWidth = 750, .pixelHeight = 1334, .android = true};
    // Captured by reference, unlike in screen(), so that changing facts below acts like a device
    // whose window changes by itself.
    designDisplay::setScreenSource([&] { return facts; });
    int calls = 0;
    designDisplay::applicationStart([&] { ++calls; });
    run(650);
    facts.pixelHeight = 1500; // the system bars went away
    designDisplay::onResize();
    // 710 ms in total: the first wait would have ended at 700, the restarted one at 750. The next
    // resize moves the end to 810, so 800 is still silent and 820 is not.
    run(60);
    EXPECT_EQ(calls, 0) << "the 700 ms wait was replaced by a wait of 100 ms from the resize";
    designDisplay::onResize();
    run(90);
    EXPECT_EQ(calls, 0);
    run(20);
    EXPECT_EQ(calls, 1);
    // The new height is measured, not the one at the start: (1500 - 1334) / 2 = 83.
    EXPECT_NEAR(designDisplay::originY, -83, 1e-9);
    facts.pixelHeight = 1334; // later resizes keep the metrics current, the callback stays single
    designDisplay::onResize();
    run(200);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(designDisplay::originY, 0);

    // Elsewhere the callback runs at once.
    facts.android = false;
    designDisplay::applicationStart([&] { ++calls; });
    EXPECT_EQ(calls, 2);
    // Done while the clock and timers are still bound; both are locals, so they have to be unbound
    // before the test returns.
    designDisplay::reset();
    times::unbind();
}

} // namespace
