// The button control and the scroll view, driven through the real input path.
#include "engine/input.h"
#include "engine/stage.h"
#include "engine/widgets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

namespace {

struct WidgetFixture : ::testing::Test {
    std::shared_ptr<Stage> stage = Stage::create();
    Runtime runtime;
    Input input{*stage, runtime};
    std::vector<std::string> log;
    double now = 0;

    void send(TouchPhase p, double x, double y, int64_t id = 1) {
        input.dispatch({.phase = p, .id = id, .x = x, .y = y, .timeMs = now});
    }
    // A drag in steps of one frame, as a finger reports it.
    void drag(double x0, double y0, double x1, double y1, int frames, bool release = true) {
        send(TouchPhase::Began, x0, y0);
        for (int i = 1; i <= frames; ++i) {
            now += 1000.0 / 60;
            send(TouchPhase::Moved, x0 + (x1 - x0) * i / frames, y0 + (y1 - y0) * i / frames);
        }
        if (release) send(TouchPhase::Ended, x1, y1);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            now += 1000.0 / 60;
            stage->updateFrame(now);
        }
    }
    std::shared_ptr<Button> button(double x, double y, ButtonParams p = {}) {
        if (!p.onRelease && !p.onEvent)
            p.onRelease = [this](const TouchEvent&) {
                log.push_back("release");
                return true;
            };
        if (!p.onPress && !p.onEvent)
            p.onPress = [this](const TouchEvent&) {
                log.push_back("press");
                return true;
            };
        auto b = Button::create(std::move(p));
        b->setPosition(x, y);
        stage->insert(b);
        return b;
    }
};

TEST_F(WidgetFixture, ButtonClicksOnReleaseInsideAndShowsItsPressedFace) {
    auto up = Rect::create(100, 50), down = Rect::create(100, 50);
    auto b = button(200, 200, {.width = 100, .height = 50, .defaultFace = up, .overFace = down});
    send(TouchPhase::Began, 210, 205);
    EXPECT_TRUE(b->isPressed());
    EXPECT_TRUE(down->isVisible());
    EXPECT_FALSE(up->isVisible());
    send(TouchPhase::Ended, 212, 205);
    EXPECT_EQ(log, (std::vector<std::string>{"press", "release"}));
    EXPECT_TRUE(up->isVisible());
    EXPECT_FALSE(down->isVisible());
}

TEST_F(WidgetFixture, PressDragAwayReleaseDoesNotClick) {
    auto face = Rect::create(100, 50);
    auto over = Rect::create(100, 50);
    auto b = button(200, 200, {.width = 100, .height = 50, .defaultFace = face, .overFace = over});
    drag(200, 200, 400, 400, 5, false);
    EXPECT_FALSE(over->isVisible()); // the face follows the finger out
    send(TouchPhase::Ended, 400, 400);
    EXPECT_EQ(log, (std::vector<std::string>{"press"}));
    // Away and back in again: a release inside still clicks, as a player expects.
    log.clear();
    send(TouchPhase::Began, 200, 200);
    send(TouchPhase::Moved, 400, 200);
    send(TouchPhase::Moved, 205, 200);
    EXPECT_TRUE(over->isVisible());
    send(TouchPhase::Ended, 205, 200);
    EXPECT_EQ(log, (std::vector<std::string>{"press", "release"}));
}

// Two small buttons closer than the least touch size, the right one on top, in a group at half
// scale: each takes taps over 88 canvas units around its centre, the margin never takes a tap that
// lands on the neighbour's own frame, and the art's bounds stay what they were.
TEST_F(WidgetFixture, AGrownTouchAreaReachesPastTheArtButNotOverItsNeighbour) {
    auto row = Group::create();
    row->setPosition(0, 0);
    row->setScale(0.5, 0.5);
    stage->insert(row);
    std::vector<std::string> hits;
    const auto make = [&](const std::string& name, double x) {
        auto b = Button::create(
            {.width = 80, .height = 60, .minTouchSize = 88, .onRelease = [&hits, name](const TouchEvent&) {
                 hits.push_back(name);
                 return true;
             }});
        b->setPosition(x, 200); // canvas: a 40 × 30 frame at (x / 2, 100)
        row->insert(b);
        return b;
    };
    auto left = make("left", 200), right = make("right", 300); // canvas centres 100 and 150
    const Bounds area = left->touchBounds();
    EXPECT_DOUBLE_EQ(area.width(), 88);
    EXPECT_DOUBLE_EQ(area.height(), 88);
    EXPECT_DOUBLE_EQ(area.centerX(), 100);
    const Bounds art = left->contentBounds();
    EXPECT_DOUBLE_EQ(art.width(), 40) << "the margin adds nothing to the bounds";

    struct Case {
        double x, y;
        const char* expect; // "" for none
    } cases[] = {
        {100, 100, "left"},  {150, 100, "right"}, // the centres
        {62, 140, "left"},                        // the margin only: past the art's corner
        {118, 100, "left"},                       // the left frame, under the right one's margin
        {132, 100, "right"},                      // the right frame, under the left one's margin
        {125, 135, "right"},                      // both margins: the one on top
        {150, 146, ""},                           // just past the area
    };
    for (const Case& c : cases) {
        hits.clear();
        send(TouchPhase::Began, c.x, c.y);
        send(TouchPhase::Ended, c.x, c.y);
        EXPECT_EQ(hits, c.expect[0] ? std::vector<std::string>{c.expect} : std::vector<std::string>{})
            << c.x << "," << c.y;
    }
    // A press on the art, dragged out past the margin and released there, is no click.
    hits.clear();
    drag(100, 100, 100, 150, 4);
    EXPECT_TRUE(hits.empty());
}

TEST_F(WidgetFixture, AFingerSlidingOntoAButtonDoesNotClickIt) {
    button(200, 200, {.width = 100, .height = 50});
    auto floor = Rect::create(750, 1334);
    floor->setPosition(375, 667);
    floor->addTouchListener([](const TouchEvent&) { return true; });
    stage->insert(0, floor);
    send(TouchPhase::Began, 500, 500);
    send(TouchPhase::Moved, 200, 200);
    send(TouchPhase::Ended, 200, 200);
    EXPECT_TRUE(log.empty());
}

TEST_F(WidgetFixture, DisabledButtonsSwallowTouchesAndDoNothing) {
    auto b = button(200, 200, {.width = 100, .height = 50});
    bool beneath = false;
    auto under = Rect::create(100, 50);
    under->setPosition(200, 200);
    under->addTouchListener([&](const TouchEvent&) { return beneath = true; });
    stage->insert(0, under);
    b->setEnabled(false);
    send(TouchPhase::Began, 200, 200);
    send(TouchPhase::Ended, 200, 200);
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(beneath);
}

TEST_F(WidgetFixture, RawTouchHandlerHearsEveryPhase) {
    auto b = button(200, 200, {.width = 100, .height = 50, .onEvent = [this](const TouchEvent& e) {
                                   log.push_back(std::string(phaseName(e.phase)));
                                   return true;
                               }});
    drag(200, 200, 210, 205, 2);
    EXPECT_EQ(log, (std::vector<std::string>{"began", "moved", "moved", "ended"}));
    log.clear();
    drag(200, 200, 300, 300, 2); // released outside
    EXPECT_EQ(log, (std::vector<std::string>{"began", "moved", "moved", "cancelled"}));
}

struct ListFixture : WidgetFixture {
    std::shared_ptr<ScrollView> list;
    std::shared_ptr<Button> card;

    void build(bool bounce) {
        list = ScrollView::create({.width = 400, .height = 600, .isBounceEnabled = bounce});
        list->setPosition(375, 667); // spans y 367..967
        stage->insert(list);
        for (int i = 0; i < 10; ++i) {
            auto row = Rect::create(400, 150);
            row->setAnchor(0, 0);
            row->setPosition(0, i * 150);
            list->insert(row);
        }
        // A card button in the list that hands a vertical drag over to the list, as list screens do.
        card = Button::create({.width = 400, .height = 150, .onEvent = [this](const TouchEvent& e) {
                                   log.push_back("card:" + std::string(phaseName(e.phase)));
                                   if (e.phase == TouchPhase::Moved && std::abs(e.y - e.yStart) > 10)
                                       list->takeFocus(e);
                                   if (e.phase == TouchPhase::Ended) log.push_back("card:action");
                                   return true;
                               }});
        card->setPosition(200, 75);
        list->insert(card);
    }
};

TEST_F(ListFixture, TheListTakesOverADragFromACardWhichGetsCancelled) {
    build(false);
    send(TouchPhase::Began, 375, 440); // on the card (content y 73)
    now += 16;
    send(TouchPhase::Moved, 375, 445);
    now += 16;
    send(TouchPhase::Moved, 375, 400); // 40 up: the card hands over
    EXPECT_EQ(log, (std::vector<std::string>{"card:began", "card:moved", "card:moved", "card:cancelled"}));
    EXPECT_EQ(stage->focus(1), list);
    now += 16;
    send(TouchPhase::Moved, 375, 300);
    EXPECT_DOUBLE_EQ(list->scrollY(), -100); // follows the finger from the hand-over point
    now += 16;
    send(TouchPhase::Ended, 375, 300);
    EXPECT_EQ(std::count(log.begin(), log.end(), "card:action"), 0);
    EXPECT_FALSE(card->isPressed());
}

TEST_F(ListFixture, ATapOnACardStillRunsItsAction) {
    build(false);
    send(TouchPhase::Began, 375, 440);
    now += 50;
    send(TouchPhase::Ended, 376, 441);
    EXPECT_EQ(log, (std::vector<std::string>{"card:began", "card:ended", "card:action"}));
}

TEST_F(ListFixture, WithoutBounceTheContentNeverLeavesItsLimits) {
    build(false);
    drag(375, 900, 375, 100, 4); // fast flick up past the end
    EXPECT_GE(list->scrollY(), list->minScrollY());
    frames(120);
    EXPECT_DOUBLE_EQ(list->scrollY(), list->minScrollY()); // 600 − 1500 = −900
    EXPECT_DOUBLE_EQ(list->minScrollY(), -900);
    drag(375, 400, 375, 900, 4); // pulled down past the top
    EXPECT_LE(list->scrollY(), 0);
    frames(120);
    EXPECT_DOUBLE_EQ(list->scrollY(), 0);
}

TEST_F(ListFixture, AFlickKeepsMovingWithMomentumAndComesToRest) {
    build(true);
    drag(375, 900, 375, 700, 4);
    const double atRelease = list->scrollY();
    EXPECT_DOUBLE_EQ(atRelease, -200);
    frames(10);
    EXPECT_LT(list->scrollY(), atRelease - 50);
    frames(600);
    EXPECT_FALSE(list->isMoving());
    EXPECT_GE(list->scrollY(), list->minScrollY());
    EXPECT_LE(list->scrollY(), 0);
}

TEST_F(ListFixture, BouncePullsBackFromPastTheTop) {
    build(true);
    drag(375, 600, 375, 800, 10, false);    // below the card: the list has the touch from the start
    EXPECT_DOUBLE_EQ(list->scrollY(), 100); // half of the 200 pulled: rubber band
    now += 300;                             // held still before letting go: no throw
    send(TouchPhase::Ended, 375, 800);
    frames(120);
    EXPECT_DOUBLE_EQ(list->scrollY(), 0);
}

TEST_F(ListFixture, ContentShorterThanTheViewDoesNotScroll) {
    list = ScrollView::create({.width = 400, .height = 600, .isBounceEnabled = false});
    list->setPosition(375, 667);
    stage->insert(list);
    auto row = Rect::create(400, 100);
    row->setAnchor(0, 0);
    list->insert(row);
    drag(375, 500, 375, 300, 5);
    frames(60);
    EXPECT_DOUBLE_EQ(list->scrollY(), 0);
    EXPECT_EQ(row->parent(), list->content().get());
}

TEST_F(ListFixture, ScrollToGlidesThereAndAFingerStopsIt) {
    build(false);
    list->scrollToY(-5000, 300); // clamped to the end
    frames(9);
    EXPECT_LT(list->scrollY(), -300);
    EXPECT_GT(list->scrollY(), -900);
    frames(12);
    EXPECT_DOUBLE_EQ(list->scrollY(), -900);
    EXPECT_FALSE(list->isMoving());
    list->scrollToY(0, 300);
    frames(3);
    const double caught = list->scrollY();
    send(TouchPhase::Began, 375, 900);
    frames(30);
    EXPECT_DOUBLE_EQ(list->scrollY(), caught);
}

TEST_F(ListFixture, ContentIsClippedToTheView) {
    build(false);
    DrawList dl;
    stage->draw(dl);
    ASSERT_FALSE(dl.commands().empty());
    for (const auto& c : dl.commands()) {
        ASSERT_TRUE(c.state.clip);
        EXPECT_EQ(*c.state.clip, (ClipRect{175, 367, 400, 600}));
    }
}

} // namespace
