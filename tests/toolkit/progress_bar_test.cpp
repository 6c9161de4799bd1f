// Progress bars: fill widths and the marker at the numbers the screens rely on, animated updates
// on the tween clock, stop, and the plain bar.
#include "Utils/Design/designProgress.h"

#include "Utils/Design/designScene.h"

#include "Utils/Utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace designProgress;

namespace {

// Sends percentages to progress bars through updateProgress and reads back the fill and marker
// geometry. Bars made by game() hang under one shared parent group and animate on the fixture's
// own transitions object, so a test moves time by passing update a clock reading in milliseconds,
// not a step. The image resources are set globally while a fixture object lives, and a test has to
// run inside one to build bars with images. Expected x values count from the bar's centre: a
// 425-wide bar runs from -212.5 to 212.5.
struct ProgressFixture : ::testing::Test {
    engine::FakeResources resources;
    engine::Transitions transitions;
    engine::GroupPtr parent = engine::Group::create();

    ProgressFixture() { designScene::setResources(&resources); }
    // The global pointer refers to a member of this fixture, so it has to be cleared before that
    // member is destroyed.
    ~ProgressFixture() override { designScene::setResources(nullptr); }

    std::shared_ptr<ProgressBar> game(double width = 425, double height = 30) {
        return gameProgress({.group = parent,
                             .x = 375,
                             .y = 600,
                             .width = width,
                             .height = height,
                             .backgroundImage = "interface/backprogress.png",
                             .fillImage = "interface/fillprogress.png",
                             .progressItem = "interface/worm-progress-1.png",
                             .transitions = &transitions});
    }
};

TEST_F(ProgressFixture, GameBarLayout) {
    auto bar = game();
    EXPECT_EQ(bar->parent(), parent.get());
    EXPECT_DOUBLE_EQ(bar->x(), 375);
    EXPECT_DOUBLE_EQ(bar->backgroundRect->x(), -212.5);
    EXPECT_DOUBLE_EQ(bar->backgroundRect->anchorX(), 0);
    EXPECT_DOUBLE_EQ(bar->fillRect->width(), 0); // empty
    EXPECT_DOUBLE_EQ(bar->loupe->x(), 212.5 - 15);
    EXPECT_DOUBLE_EQ(bar->loupe->y(), -12);
    EXPECT_DOUBLE_EQ(bar->loupe->width(), 70);
    EXPECT_DOUBLE_EQ(bar->progressItem->y(), -8);
    EXPECT_DOUBLE_EQ(bar->progressItem->width(), 74);
    EXPECT_DOUBLE_EQ(bar->progressItem->height(), 40);
    // The invisible sizer fixes the group's size whatever the fill shows.
    EXPECT_DOUBLE_EQ(bar->width(), 425 * 1.5);
    // The group reports 637.5 × 100 for a bar asked to be 425 × 30, so anything placed by the
    // group's size sees the sizer, not the bar.
    EXPECT_DOUBLE_EQ(bar->height(), 100);
}

struct Step {
    double percent;
    double fillWidth, fillX, markerX;
};

// Updates applied one after another to one 425-wide bar, at once.
TEST_F(ProgressFixture, GameBarFillAndMarkerFollowTheFiftyPercentRule) {
    auto bar = game();
    // At 40 % the fill is 0.4 × 421 = 168.4 and the marker sits at -210.5 + 168.4 = -42.1. At 100
    // % the marker is at -212.5 + 425 = 212.5 although the fill still starts at -210.5. Row order
    // matters: the first row is what moves the fill's left end for the later ones.
    const std::vector<Step> steps = {
        {40, 168.4, -210.5, -42.1}, // W taken as 421, the fill 2 units in
        {100, 425, -210.5, 212.5},  // full width; the left end stays where 40 % put it
        {0, 0, -210.5, -210.5},     {150, 425, -210.5, 212.5},         // clamped to 100
        {-5, 0, -210.5, -210.5},    {std::nan(""), 0, -210.5, -210.5}, // a broken count shows an empty bar
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.percent);
        bool done = false;
        bar->updateProgress({.percent = s.percent, .onComplete = [&] { done = true; }});
        EXPECT_TRUE(done);
        EXPECT_NEAR(bar->fillRect->width(), s.fillWidth, 1e-9);
        EXPECT_NEAR(bar->fillRect->x(), s.fillX, 1e-9);
        EXPECT_NEAR(bar->progressItem->x(), s.markerX, 1e-9);
    }
    // A bar that never showed less than half keeps its fill at the bar's left end.
    auto fresh = game();
    fresh->updateProgress({.percent = 100});
    EXPECT_DOUBLE_EQ(fresh->fillRect->x(), -212.5);
    EXPECT_DOUBLE_EQ(fresh->fillRect->width(), 425);
}

TEST_F(ProgressFixture, ADelayAnimatesEvenWithoutAnimatedAndCompletesWithTheFill) {
    auto bar = game();
    int done = 0;
    // The tween waits until 100 and runs until 400, so the reading of 250 below is its midpoint.
    bar->updateProgress({.percent = 80, .time = 300, .delay = 100, .onComplete = [&] { ++done; }});
    transitions.update(100); // the delay is over, the tween starts from the empty bar
    EXPECT_DOUBLE_EQ(bar->fillRect->width(), 0);
    transitions.update(250);
    EXPECT_NEAR(bar->fillRect->width(), 170, 1e-9); // half of 0.8 × 425, linear
    EXPECT_NEAR(bar->progressItem->x(), -212.5 + 170, 1e-9);
    EXPECT_EQ(done, 0);
    transitions.update(400);
    EXPECT_DOUBLE_EQ(bar->fillRect->width(), 340);
    EXPECT_DOUBLE_EQ(bar->progressItem->x(), 127.5);
    // A counter rather than a flag, so a second completion call would show up too.
    EXPECT_EQ(done, 1);
}

TEST_F(ProgressFixture, StopLeavesTheFillPartWayAndNeverCompletes) {
    auto bar = game();
    bool done = false;
    bar->updateProgress({.percent = 100, .animated = true, .time = 300, .onComplete = [&] { done = true; }});
    transitions.update(150);
    bar->stop();
    // Taken half way through the 300 ms. The clock then jumps far past the tween's end, so a tween
    // still alive would change these values.
    const double w = bar->fillRect->width(), x = bar->progressItem->x();
    EXPECT_NEAR(w, 212.5, 1e-9);
    transitions.update(1000);
    EXPECT_DOUBLE_EQ(bar->fillRect->width(), w);
    EXPECT_DOUBLE_EQ(bar->progressItem->x(), x);
    EXPECT_FALSE(done);
    EXPECT_EQ(transitions.count(), 0u);
}

TEST_F(ProgressFixture, AnInstantUpdateOverridesARunningAnimation) {
    auto bar = game();
    bar->updateProgress({.percent = 100, .animated = true});
    transitions.update(100);
    // Has to end the running tween: left alive, it would go on writing widths at the next clock
    // reading and spoil the 0.6 × 425 = 255 expected here.
    bar->updateProgress({.percent = 60});
    transitions.update(1000);
    EXPECT_DOUBLE_EQ(bar->fillRect->width(), 255);
}

TEST_F(ProgressFixture, PlainBarHasNoFiftyPercentRuleAndUsesColoursWithoutImages) {
    auto bar = newProgress({.group = parent,
                            .width = 200,
                            .height = 12,
                            .backgroundColor = {0.2f, 0.2f, 0.2f, 1},
                            .fillColor = {0, 1, 0, 1},
                            .strokeColor = engine::Rgba{1, 0, 0, 1},
                            .transitions = &transitions});
    EXPECT_EQ(bar->mainGroup(), bar);
    EXPECT_EQ(bar->progressItem, nullptr);
    // The stroke is read through engine::Rect, and the cast gives null if the background is
    // another kind of object.
    auto* bg = dynamic_cast<engine::Rect*>(bar->backgroundRect.get());
    ASSERT_NE(bg, nullptr);
    ASSERT_TRUE(bg->stroke().has_value());
    EXPECT_EQ(bg->stroke()->color, (engine::Rgba{1, 0, 0, 1}));
    EXPECT_EQ(bar->fillRect->fillColor(), (engine::Rgba{0, 1, 0, 1}));
    bar->updateProgress({.percent = 40});
    EXPECT_DOUBLE_EQ(bar->fillRect->width(), 80);
    // The true left end of a 200-wide bar; under the game bar's rule 40 % would have shifted it.
    EXPECT_DOUBLE_EQ(bar->fillRect->x(), -100);
    bar->changefillColor({1, 1, 0, 1});
    EXPECT_EQ(bar->fillRect->fillColor(), (engine::Rgba{1, 1, 0, 1}));
}

TEST_F(ProgressFixture, WithoutTransitionsAnAnimatedUpdateIsShownAtOnce) {
    auto bar = newProgress({.width = 100});
    // Drops lines printed while the bar was built, so the count at the end covers the update
    // alone.
    utils::clearPrintedLines();
    bool done = false;
    bar->updateProgress({.percent = 50, .animated = true, .onComplete = [&] { done = true; }});
    EXPECT_DOUBLE_EQ(bar->fillRect->width(), 50);
    EXPECT_TRUE(done);
    EXPECT_EQ(utils::printedLines().size(), 1u);
}

} // namespace
