// The zoom container driven by real touch events through the engine's input path: panning with the
// rubber band, pinch limits, the reports, easing and the zone print of developer mode.
#include "Utils/Design/designZoomContainer.h"

#include "Utils/Utils.h"
#include "engine/display_objects.h"
#include "engine/input.h"
#include "engine/stage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace designScroll;
using engine::TouchPhase;

namespace {

// A 200 × 100 viewport centred at (300, 300) over content of the same size at scale 1.
struct ZoomFixture : ::testing::Test {
    std::shared_ptr<engine::Stage> stage = engine::Stage::create();
    engine::Runtime runtime;
    engine::Input input{*stage, runtime};
    std::vector<std::string> events;
    std::shared_ptr<ZoomContainer> zoom;
    double now = 0;

    void SetUp() override {
        zoom = newZoomContainer({.group = stage,
                                 .width = 200,
                                 .height = 100,
                                 .x = 300,
                                 .y = 300,
                                 .callback = [this](const ZoomEvent& e) {
                                     if (e.t != ZoomEventType::moved) events.emplace_back(zoomEventName(e.t));
                                 }});
    }
    void TearDown() override { DebugMode = false; }

    static engine::GroupPtr content(double w = 200, double h = 100) {
        auto g = engine::Group::create();
        g->insert(engine::Rect::create(w, h));
        return g;
    }
    void send(TouchPhase p, double x, double y, int64_t id = 1) {
        now += 1000.0 / 60;
        input.dispatch({.phase = p, .id = id, .x = x, .y = y, .timeMs = now});
    }
    void drag(double x0, double y0, double x1, double y1, bool release = true) {
        send(TouchPhase::Began, x0, y0);
        for (int i = 1; i <= 5; ++i)
            send(TouchPhase::Moved, x0 + (x1 - x0) * i / 5, y0 + (y1 - y0) * i / 5);
        if (release) send(TouchPhase::Ended, x1, y1);
    }
    // Two fingers on a horizontal line through (cx, cy), the second moving from distance d0 to d1.
    void pinch(double cx, double cy, double d0, double d1, bool release = true) {
        const double x1 = cx - d0 / 2;
        send(TouchPhase::Began, x1, cy, 1);
        send(TouchPhase::Began, x1 + d0, cy, 2);
        for (int i = 1; i <= 5; ++i)
            send(TouchPhase::Moved, x1 + d0 + (d1 - d0) * i / 5, cy, 2);
        if (release) {
            send(TouchPhase::Ended, x1 + d1, cy, 2);
            send(TouchPhase::Ended, cx - d0 / 2, cy, 1);
        }
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            zoom->onEnterFrame();
    }
};

TEST_F(ZoomFixture, ContentOfTheViewportSizeAtScaleOneCannotBePanned) {
    zoom->setView(content());
    EXPECT_EQ(zoom->speed().x, 0);
    EXPECT_EQ(zoom->coeff().y, 0);
    drag(300, 300, 380, 340, false);
    frames(30);
    EXPECT_EQ(zoom->view()->x(), 0);
    EXPECT_EQ(zoom->view()->y(), 0);
    send(TouchPhase::Ended, 380, 340);
    frames(30);
    EXPECT_EQ(zoom->view()->x(), 0);
    EXPECT_EQ(zoom->view()->y(), 0);
}

TEST_F(ZoomFixture, PinchZoomsBetweenTheLimitsAndReportsItsPhases) {
    zoom->setView(content());
    pinch(300, 300, 20, 100); // five times the start distance
    EXPECT_DOUBLE_EQ(zoom->scale(), 3);
    EXPECT_EQ(events,
              (std::vector<std::string>{"began", "began", "scaleBegan", "scaleMoved", "scaleMoved",
                                        "scaleMoved", "scaleMoved", "scaleMoved", "ended", "scaleEnded"}));
    EXPECT_FALSE(zoom->isPinching());
    EXPECT_FALSE(zoom->hasFocus());

    pinch(300, 300, 90, 2);
    EXPECT_DOUBLE_EQ(zoom->scale(), 1);
    // The metrics follow the scale: back at the viewport's size nothing can pan.
    EXPECT_EQ(zoom->speed().x, 0);
}

TEST_F(ZoomFixture, PinchScalesFromTheScaleAtItsStartAndKeepsTheOffsetWithinTheNewBounds) {
    zoom->setView(content());
    zoom->moveTo({.x = 150, .y = 0, .scale = 2}); // offset 150 is past the edge: clamped to 100
    EXPECT_DOUBLE_EQ(zoom->view()->x(), 100);
    pinch(300, 300, 40, 30); // ratio 0.75: scale 1.5, bound (300 − 200) / 2 = 50
    EXPECT_DOUBLE_EQ(zoom->scale(), 1.5);
    EXPECT_NEAR(zoom->view()->x(), 50, 1e-9);
    EXPECT_NEAR(zoom->aim().x, 150, 1e-9); // the border of a 300-wide view
}

TEST_F(ZoomFixture, BothFingersSpreadingAboutACentreZoomByTheirDistanceRatio) {
    // As the driver's pinch and the mouse wheel send it: each step moves one finger, then the other.
    zoom->setView(content());
    for (int step = 0; step <= 6; ++step) {
        const double half = (60 + (120 - 60) * step / 6.0) / 2;
        const TouchPhase p = step == 0 ? TouchPhase::Began : TouchPhase::Moved;
        send(p, 300 - half, 300, 1);
        send(p, 300 + half, 300, 2);
    }
    EXPECT_DOUBLE_EQ(zoom->scale(), 2);
    send(TouchPhase::Ended, 240, 300, 1);
    send(TouchPhase::Ended, 360, 300, 2);
    EXPECT_DOUBLE_EQ(zoom->scale(), 2);
    EXPECT_DOUBLE_EQ(zoom->view()->x(), 0); // zoomed about the content's centre
}

TEST_F(ZoomFixture, TwoFingersAtOnePointStartNoPinch) {
    zoom->setView(content());
    send(TouchPhase::Began, 300, 300, 1);
    send(TouchPhase::Began, 300, 300, 2);
    EXPECT_FALSE(zoom->isPinching());
    send(TouchPhase::Moved, 360, 300, 2);
    EXPECT_DOUBLE_EQ(zoom->scale(), 1);
    send(TouchPhase::Ended, 360, 300, 2);
    EXPECT_EQ(events, (std::vector<std::string>{"began", "began", "ended"}));
}

TEST_F(ZoomFixture, TheFirstFingerToLiftEndsTheGestureAndTheOthersAreIgnored) {
    zoom->setView(content());
    pinch(300, 300, 20, 40, false); // scale 2
    send(TouchPhase::Ended, 290, 300, 1);
    EXPECT_EQ(events.back(), "scaleEnded");
    const auto before = events.size();
    send(TouchPhase::Moved, 340, 300, 2); // still down, no longer part of a gesture
    send(TouchPhase::Ended, 340, 300, 2);
    EXPECT_DOUBLE_EQ(zoom->scale(), 2);
    EXPECT_EQ(events.size(), before);
    EXPECT_EQ(zoom->trackedTouches(), 0u);
}

TEST_F(ZoomFixture, SwitchingTouchesOffMidPinchEndsTheGesture) {
    zoom->setView(content());
    pinch(300, 300, 20, 40, false);
    zoom->enableTouchIteraction(false); // e.g. the play scene pauses with both fingers down
    EXPECT_EQ(events.back(), "scaleEnded");
    EXPECT_FALSE(zoom->hasFocus());
    send(TouchPhase::Ended, 290, 300, 1);
    send(TouchPhase::Ended, 330, 300, 2);
    zoom->enableTouchIteraction(true);
    events.clear();
    // A new finger starts a new pan, not the second finger of a stale pinch.
    drag(300, 300, 320, 300);
    EXPECT_EQ(events, (std::vector<std::string>{"began", "ended"}));
    EXPECT_DOUBLE_EQ(zoom->scale(), 2);
    EXPECT_DOUBLE_EQ(zoom->aim().x, 40);
}

// At scale 2 the view is 400 × 200 in a 200 × 100 viewport: speed 2, coeff 0.5, borders ±200, ±100.
struct RubberCase {
    double dx, dy;     // finger displacement
    double aimX, aimY; // aim while held
};
class ZoomRubberBand : public ZoomFixture, public ::testing::WithParamInterface<RubberCase> {};

TEST_P(ZoomRubberBand, DragPastABorderStretchesThenEasesBackToTheEdge) {
    const RubberCase c = GetParam();
    zoom->setView(content());
    zoom->moveTo({.scale = 2});
    ASSERT_DOUBLE_EQ(zoom->speed().x, 2);
    ASSERT_DOUBLE_EQ(zoom->coeff().x, 0.5);
    drag(300, 300, 300 + c.dx, 300 + c.dy, false);
    EXPECT_NEAR(zoom->aim().x, c.aimX, 0.01);
    EXPECT_NEAR(zoom->aim().y, c.aimY, 0.01);
    frames(400);
    EXPECT_NEAR(zoom->view()->x(), c.aimX * 0.5, 0.02); // 15.85 × coeff past the edge on screen
    EXPECT_NEAR(zoom->view()->y(), c.aimY * 0.5, 0.02);

    send(TouchPhase::Ended, 300 + c.dx, 300 + c.dy);
    const double edgeX = std::clamp(c.aimX, -200.0, 200.0) * 0.5;
    const double edgeY = std::clamp(c.aimY, -100.0, 100.0) * 0.5;
    const double x0 = zoom->view()->x(), y0 = zoom->view()->y();
    frames(1); // one tenth of the remaining distance per frame
    EXPECT_NEAR(zoom->view()->x(), x0 + (edgeX - x0) * 0.1, 1e-9);
    EXPECT_NEAR(zoom->view()->y(), y0 + (edgeY - y0) * 0.1, 1e-9);
    frames(400);
    EXPECT_DOUBLE_EQ(zoom->view()->x(), edgeX);
    EXPECT_DOUBLE_EQ(zoom->view()->y(), edgeY);
}

const double kStretch = 200 + std::pow(100.0, 0.6); // 100 past the border: 215.85

INSTANTIATE_TEST_SUITE_P(Borders, ZoomRubberBand,
                         ::testing::Values(RubberCase{150, 0, kStretch, 0},       // right
                                           RubberCase{-150, 0, -kStretch, 0},     // left
                                           RubberCase{0, 100, 0, kStretch - 100}, // bottom edge of y
                                           RubberCase{0, -100, 0, 100 - kStretch},
                                           RubberCase{40, -20, 80, -40})); // inside: no band

TEST_F(ZoomFixture, AFingerThatLeavesTheViewportKeepsPanning) {
    zoom->setView(content());
    zoom->moveTo({.scale = 3});
    drag(300, 300, 250, 300, false);
    send(TouchPhase::Moved, 100, 300); // far left of the viewport
    EXPECT_NEAR(zoom->aim().x, -200 * 1.5, 1e-9);
    EXPECT_TRUE(zoom->hasFocus());
}

TEST_F(ZoomFixture, MoveToTakesAimUnitsWhenAnimatedAndOffsetsOtherwise) {
    zoom->setView(content());
    zoom->moveTo({.x = 50, .y = 20, .scale = 2, .animated = true});
    EXPECT_EQ(zoom->view()->x(), 0); // eased, not placed
    frames(400);
    EXPECT_DOUBLE_EQ(zoom->view()->x(), 25);
    EXPECT_DOUBLE_EQ(zoom->view()->y(), 10);

    zoom->moveTo({.x = 50, .y = 20});
    EXPECT_DOUBLE_EQ(zoom->view()->x(), 50); // placed at once
    EXPECT_DOUBLE_EQ(zoom->view()->y(), 20);
    EXPECT_DOUBLE_EQ(zoom->aim().x, 100);

    zoom->moveTo({.scale = 7});
    EXPECT_DOUBLE_EQ(zoom->scale(), 3);
    zoom->moveTo({.scale = 0.2});
    EXPECT_DOUBLE_EQ(zoom->scale(), 1);
}

TEST_F(ZoomFixture, AFollowerCopiesTheLeadersReportedState) {
    // The picture pair view keeps its two pictures in step this way.
    auto follower = newZoomContainer({.group = stage, .width = 200, .height = 100, .x = 300, .y = 600});
    follower->setView(content());
    auto leader = newZoomContainer({.width = 200, .height = 100, .callback = [&](const ZoomEvent& e) {
                                        if (e.t == ZoomEventType::moved)
                                            follower->setViewParams({.x = e.x, .y = e.y, .scale = e.scale});
                                    }});
    leader->setView(content());
    leader->moveTo({.x = 80, .y = -30, .scale = 2.5});
    leader->onEnterFrame();
    EXPECT_DOUBLE_EQ(follower->scale(), 2.5);
    EXPECT_DOUBLE_EQ(follower->view()->x(), leader->view()->x());
    EXPECT_DOUBLE_EQ(follower->view()->y(), leader->view()->y());
    EXPECT_DOUBLE_EQ(follower->aim().x, leader->aim().x);
    EXPECT_DOUBLE_EQ(follower->aim().y, leader->aim().y);
}

TEST_F(ZoomFixture, WithoutAViewTouchesAreSwallowedAndFramesDoNothing) {
    int beneath = 0;
    auto under = engine::Rect::create(400, 400);
    under->setPosition(300, 300);
    under->addTouchListener([&](const engine::TouchEvent&) {
        ++beneath;
        return true;
    });
    stage->insert(0, under);
    drag(300, 300, 350, 300);
    frames(3);
    EXPECT_EQ(beneath, 0);
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(zoom->hasFocus());

    // Switched off, the container lets touches through.
    zoom->setView(content());
    zoom->enableTouchIteraction(false);
    drag(300, 300, 350, 300);
    EXPECT_GT(beneath, 0);
    EXPECT_TRUE(events.empty());
}

TEST_F(ZoomFixture, SetViewReplacesTheOldViewAndPivotsOnTheContentsCentre) {
    auto first = content();
    zoom->setView(first);
    // Content drawn off its own origin: 400 × 200 spanning (0, 0)..(400, 200).
    auto second = engine::Group::create();
    auto r = engine::Rect::create(400, 200);
    r->setPosition(200, 100);
    second->insert(r);
    zoom->setView(second);
    EXPECT_TRUE(first->isRemoved());
    EXPECT_DOUBLE_EQ(zoom->viewSize().x, 400);
    EXPECT_DOUBLE_EQ(zoom->speed().x, 2);
    // The content's centre sits at the viewport's centre.
    const engine::Point c = second->localToContent(200, 100);
    EXPECT_DOUBLE_EQ(c.x, 300);
    EXPECT_DOUBLE_EQ(c.y, 300);
}

TEST_F(ZoomFixture, DeveloperModePrintsTheReleasePointInContentCoordinates) {
    zoom->setView(content());
    zoom->moveTo({.x = 20, .y = 0, .scale = 2});
    DebugMode = true;
    utils::clearPrintedLines();
    // Canvas 265 is content (265 − 300 − 20) / 2 = −27.5: rounded away from zero.
    send(TouchPhase::Began, 265, 311);
    send(TouchPhase::Ended, 265, 311);
    ASSERT_FALSE(utils::printedLines().empty());
    EXPECT_EQ(utils::printedLines().back(), "select zone x:-28 y:6");
}

} // namespace
