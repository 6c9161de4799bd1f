// The list scroller driven by real touches: header and footer room, no bounce, and a card that
// hands its touch over to the list once the finger moves.
#include "Utils/Design/designScroll.h"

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

// A 600 × 800 list centred at (375, 667): its content's top-left corner is at (75, 267).
struct ListFixture : ::testing::Test {
    std::shared_ptr<engine::Stage> stage = engine::Stage::create();
    engine::Runtime runtime;
    engine::Input input{*stage, runtime};
    double now = 0;

    List make(std::optional<double> header = std::nullopt) {
        return newScrollView(
            {.group = stage, .x = 375, .y = 667, .width = 600, .height = 800, .headerHeight = header});
    }
    void send(TouchPhase p, double x, double y) {
        input.dispatch({.phase = p, .id = 1, .x = x, .y = y, .timeMs = now});
    }
    void drag(double x, double y0, double y1, bool release = true) {
        send(TouchPhase::Began, x, y0);
        for (int i = 1; i <= 8; ++i) {
            now += 1000.0 / 60;
            send(TouchPhase::Moved, x, y0 + (y1 - y0) * i / 8);
        }
        if (release) {
            now += 1000.0 / 60;
            send(TouchPhase::Ended, x, y1);
        }
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            now += 1000.0 / 60;
            stage->updateFrame(now);
        }
    }
    static engine::DisplayObjectPtr row(const List& list, double top, double h = 200) {
        auto r = engine::Rect::create(560, h);
        r->setPosition(300, top + h / 2);
        list.scrollView->insert(r);
        return r;
    }
};

TEST_F(ListFixture, HeaderAndFooterReserveRoomInTheContent) {
    List list = make(150.0);
    ASSERT_TRUE(list.headerView);
    EXPECT_EQ(list.scrollView->parent(), stage.get());
    EXPECT_EQ(list.headerView->parent(), list.scrollView->content().get());
    EXPECT_DOUBLE_EQ(list.headerView->x(), 300);
    EXPECT_DOUBLE_EQ(list.headerView->y(), 75);
    const engine::Bounds h = list.headerView->contentBounds();
    EXPECT_DOUBLE_EQ(h.width(), 600);
    EXPECT_DOUBLE_EQ(h.height(), 150);
    EXPECT_DOUBLE_EQ(h.yMin, 267);
    EXPECT_EQ(list.headerView->child(0)->fillColor().a, 0); // a spacer, never seen

    for (int i = 0; i < 4; ++i)
        row(list, 150 + i * 220);
    const double lastRowEnd = 150 + 3 * 220 + 200; // 1010
    auto footer = list.addFooterView({.height = 300, .y = lastRowEnd});
    ASSERT_TRUE(footer);
    EXPECT_DOUBLE_EQ(footer->y(), lastRowEnd + 150);
    // The content reaches to the footer's end: the last row can scroll well clear of the bottom.
    EXPECT_DOUBLE_EQ(list.scrollView->minScrollY(), 800 - (lastRowEnd + 300));
    EXPECT_FALSE(make().headerView);
}

TEST_F(ListFixture, ShortContentDoesNotMoveWhenDragged) {
    List list = make();
    row(list, 0);
    drag(375, 600, 900, false);
    EXPECT_DOUBLE_EQ(list.scrollView->scrollY(), 0);
    drag(375, 900, 400);
    frames(30);
    EXPECT_DOUBLE_EQ(list.scrollView->scrollY(), 0);
}

TEST_F(ListFixture, LongContentScrollsWithTheFingerAndStopsAtItsEndsWithoutBounce) {
    List list = make();
    for (int i = 0; i < 10; ++i)
        row(list, i * 220); // 2180 tall
    drag(375, 900, 600, false);
    EXPECT_DOUBLE_EQ(list.scrollView->scrollY(), -300);
    send(TouchPhase::Moved, 375, -3000); // far past the end
    EXPECT_DOUBLE_EQ(list.scrollView->scrollY(), list.scrollView->minScrollY());
    send(TouchPhase::Moved, 375, 3000); // and past the top
    EXPECT_DOUBLE_EQ(list.scrollView->scrollY(), 0);
    send(TouchPhase::Ended, 375, 3000);
    // A fast throw stops at the end instead of overshooting.
    drag(375, 1000, 300);
    for (int i = 0; i < 300; ++i) {
        frames(1);
        ASSERT_GE(list.scrollView->scrollY(), list.scrollView->minScrollY());
        ASSERT_LE(list.scrollView->scrollY(), 0);
    }
}

TEST_F(ListFixture, ACardHandsAMovingTouchToTheListAndRunsOnlyOnAStillRelease) {
    List list = make();
    for (int i = 0; i < 10; ++i)
        row(list, i * 220);
    int actions = 0;
    auto scroller = list.scrollView;
    // As the list screens make their cards: a raw touch handler that gives a vertical move away.
    std::weak_ptr<engine::ScrollView> weak = scroller; // the list owns the card
    auto card = engine::Button::create(
        {.width = 560, .height = 200, .onEvent = [&actions, weak](const engine::TouchEvent& e) {
             auto list = weak.lock();
             if (list && e.phase == TouchPhase::Moved && std::fabs(e.y - e.yStart) > 10)
                 list->takeFocus(e);
             else if (e.phase == TouchPhase::Ended)
                 ++actions;
             return true;
         }});
    card->setPosition(300, 100); // canvas (375, 367)
    scroller->insert(card);

    drag(375, 367, 200); // moves up: the list takes over
    EXPECT_EQ(actions, 0);
    EXPECT_LT(scroller->scrollY(), -100);

    scroller->scrollToY(0);
    frames(1);
    send(TouchPhase::Began, 375, 367);
    send(TouchPhase::Moved, 378, 372); // a small wobble is still a press
    send(TouchPhase::Ended, 378, 372);
    EXPECT_EQ(actions, 1);
    EXPECT_DOUBLE_EQ(scroller->scrollY(), 0);
}

} // namespace
