// Touch and tap dispatch: hit testing, consumption, focus, several fingers and the tap recogniser.
#include "engine/display_objects.h"
#include "engine/input.h"
#include "engine/stage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

namespace {

// Feeds raw touches into an Input over a bare stage and records who heard them, in order, in one
// shared log that the tests compare whole. The Input is built from the stage and the runtime, so
// both must stay declared before it. Listeners capture the fixture, and each test gets a fresh
// one.
struct InputFixture : ::testing::Test {
    std::shared_ptr<Stage> stage = Stage::create();
    Runtime runtime;
    Input input{*stage, runtime};
    std::vector<std::string> log;

    // A 100 × 100 square centred at (x, y) that logs touches (and taps) and consumes them or not.
    std::shared_ptr<Rect> square(const std::string& name, double x, double y, bool consume,
                                 const GroupPtr& into = nullptr) {
        // The touch listener is added before the tap listener, and one test removes the tap
        // listener by its number, so this order matters. Each listener logs before it returns, so
        // events that are passed on show up in the log too.
        auto r = Rect::create(100, 100);
        r->setPosition(x, y);
        r->setName(name);
        r->addTouchListener([this, name, consume](const TouchEvent& e) {
            log.push_back(name + ":" + std::string(phaseName(e.phase)));
            return consume;
        });
        r->addTapListener([this, name, consume](const TapEvent&) {
            log.push_back(name + ":tap");
            return consume;
        });
        (into ? into : std::static_pointer_cast<Group>(stage))->insert(r);
        return r;
    }
    void touch(TouchPhase p, double x, double y, double t = 0, int64_t id = 1) {
        input.dispatch({.phase = p, .id = id, .x = x, .y = y, .timeMs = t});
    }
    void tap(double x, double y, double t = 0, int64_t id = 1) {
        touch(TouchPhase::Began, x, y, t, id);
        // The finger lifts 50 ms later at the same point, well inside the recogniser's limits, so
        // this pair yields a tap as well as two touches.
        touch(TouchPhase::Ended, x, y, t + 50, id);
    }
};

// Later inserts lie on top, so the touch passes from "top" down through the two that return false.
// The bottom square is the only one that consumes.
TEST_F(InputFixture, TopmostFirstUntilConsumed) {
    square("below", 50, 50, true);
    square("middle", 50, 50, false);
    square("top", 50, 50, false);
    touch(TouchPhase::Began, 50, 50);
    EXPECT_EQ(log, (std::vector<std::string>{"top:began", "middle:began", "below:began"}));
}

// Three squares that would consume the touch lie over "bottom" at (50, 50), each out of play for a
// different reason: hidden, fully transparent, or inside a hidden group. If one of them still took
// hits, "bottom" would be missing from the log.
TEST_F(InputFixture, InvisibleTransparentAndClippedObjectsTakeNoHits) {
    auto hidden = square("hidden", 50, 50, true);
    hidden->setVisible(false);
    auto clear = square("clear", 50, 50, true);
    clear->setAlpha(0);
    auto box = Container::create(20, 20);
    box->setPosition(200, 200);
    stage->insert(box);
    square("clipped", 40, 0, true, box); // spans 190..290 but the box shows 190..210 only
    auto hiddenGroup = Group::create();
    stage->insert(hiddenGroup);
    square("inHiddenGroup", 50, 50, true, hiddenGroup);
    hiddenGroup->setVisible(false);
    square("bottom", 50, 50, true)->toBack();

    touch(TouchPhase::Began, 50, 50);
    touch(TouchPhase::Ended, 50, 50);
    touch(TouchPhase::Began, 250, 200, 0, 2); // inside the square, outside its container
    touch(TouchPhase::Ended, 250, 200, 0, 2);
    // At x = 205 the point is inside both the square and its container, which shows that the
    // silence at 250 came from the clip and not from a misplaced square.
    touch(TouchPhase::Began, 205, 200, 0, 3);
    EXPECT_EQ(log, (std::vector<std::string>{"bottom:began", "bottom:ended", "bottom:tap", "clipped:began"}));
}

TEST_F(InputFixture, HitTestableObjectsTakeHitsWhileTransparent) {
    auto area = square("area", 50, 50, true);
    area->setAlpha(0);
    area->setHitTestable(true);
    tap(50, 50);
    EXPECT_EQ(log, (std::vector<std::string>{"area:began", "area:ended", "area:tap"}));
    // Hidden, it is out of play even though it is hit-testable (a found zone's square).
    log.clear();
    area->setVisible(false);
    tap(50, 50);
    EXPECT_TRUE(log.empty());
}

TEST_F(InputFixture, GroupListenersHearTheirChildrensTouchesAfterThem) {
    auto g = Group::create();
    stage->insert(g);
    // The child returns false, so its touch goes on to the parent. A group has no area of its own:
    // the second finger hits no child, and the group hears nothing.
    g->addTouchListener([this](const TouchEvent& e) {
        log.push_back("group:" + std::string(phaseName(e.phase)));
        return true;
    });
    square("child", 50, 50, false, g);
    touch(TouchPhase::Began, 50, 50);
    touch(TouchPhase::Began, 500, 500, 0, 2); // empty space: not the group
    EXPECT_EQ(log, (std::vector<std::string>{"child:began", "group:began"}));
}

TEST_F(InputFixture, FocusSendsEveryLaterEventToTheHolderUntilTheTouchEnds) {
    auto holder = square("holder", 50, 50, true);
    square("other", 300, 300, true);
    // The square's first listener already returned true, yet this second one still runs. Consuming
    // stops an event from reaching other objects, not the other listeners of the same object.
    holder->addTouchListener([this](const TouchEvent& e) {
        // Focus is kept per finger, so the event's id goes along with the target; another finger
        // would be dispatched by its own position.
        if (e.phase == TouchPhase::Began) stage->setFocus(e.target->shared_from_this(), e.id);
        return true;
    });
    touch(TouchPhase::Began, 50, 50);
    touch(TouchPhase::Moved, 300, 300); // over "other", but focus holds
    // No tap is logged for the holder, because the finger ended 250 units away on each axis, far
    // beyond the tap distance.
    touch(TouchPhase::Ended, 300, 300);
    EXPECT_EQ(stage->focus(1), nullptr); // given up with the touch's end
    touch(TouchPhase::Began, 300, 300, 100);
    EXPECT_EQ(log, (std::vector<std::string>{"holder:began", "holder:moved", "holder:ended", "other:began"}));
}

TEST_F(InputFixture, FocusOnARemovedObjectLapses) {
    auto holder = square("holder", 50, 50, true);
    square("under", 50, 50, true)->toBack();
    stage->setFocus(holder, 1);
    touch(TouchPhase::Began, 50, 50);
    // With its holder gone in mid-touch, the finger falls back to hit testing. "under" therefore
    // gets the end and the tap although it never heard the beginning.
    holder->removeSelf();
    touch(TouchPhase::Ended, 50, 50);
    EXPECT_EQ(log, (std::vector<std::string>{"holder:began", "under:ended", "under:tap"}));
}

TEST_F(InputFixture, AFingerDownAgainWithoutAnEndClosesItsOldTouch) {
    auto holder = square("holder", 50, 50, true);
    holder->addTouchListener([this](const TouchEvent& e) {
        if (e.phase == TouchPhase::Began) stage->setFocus(e.target->shared_from_this(), e.id);
        return true;
    });
    square("other", 300, 300, true);
    touch(TouchPhase::Began, 50, 50);
    // The finger id is the same, so the old touch must be closed first: its focus holder hears a
    // cancel, and only then is the new touch hit tested. A cancelled touch gives no tap.
    touch(TouchPhase::Began, 300, 300, 100); // the platform lost the end of the first
    EXPECT_EQ(log, (std::vector<std::string>{"holder:began", "holder:cancelled", "other:began"}));
}

// Each finger has its own tap recognition, so the overlapping touches (0 to 30 ms and 10 to 20 ms)
// both end in a tap, each straight after its own end.
TEST_F(InputFixture, SeveralFingersAreFollowedApart) {
    square("left", 50, 50, true);
    square("right", 300, 50, true);
    touch(TouchPhase::Began, 50, 50, 0, 1);
    touch(TouchPhase::Began, 300, 50, 10, 2);
    EXPECT_EQ(input.fingersDown(), 2u);
    touch(TouchPhase::Ended, 300, 50, 20, 2);
    touch(TouchPhase::Ended, 50, 50, 30, 1);
    EXPECT_EQ(log, (std::vector<std::string>{"left:began", "right:began", "right:ended", "right:tap",
                                             "left:ended", "left:tap"}));
    log.clear();
    // With multitouch off, the second finger is dropped for its whole life, so its end must not
    // reach "right" either.
    input.setMultitouch(false);
    touch(TouchPhase::Began, 50, 50, 100, 1);
    touch(TouchPhase::Began, 300, 50, 110, 2); // ignored: the first finger is down
    touch(TouchPhase::Ended, 300, 50, 120, 2);
    EXPECT_EQ(log, (std::vector<std::string>{"left:began"}));
}

TEST_F(InputFixture, ATapReachesATapListenerBeneathAnObjectThatConsumedTheTouch) {
    auto picture = square("picture", 50, 50, true); // pans on touches, takes focus
    picture->addTouchListener([this](const TouchEvent& e) {
        if (e.phase == TouchPhase::Began) stage->setFocus(e.target->shared_from_this(), e.id);
        return true;
    });
    // The 2 is the number of the listener that the square helper registered second, its tap
    // listener. If it stayed, the picture would consume the tap before the zone could hear it.
    picture->removeTapListener(2); // the picture itself takes no taps
    auto zone = Rect::create(20, 20);
    zone->setPosition(50, 50);
    zone->setAlpha(0);
    // Zero alpha alone would take the zone out of hit testing; this flag keeps it in.
    zone->setHitTestable(true);
    zone->addTapListener([this](const TapEvent& e) {
        // The position logged is that of the finger, 52, not the zone's centre of 50. The zone
        // spans 40 to 60, so the point lies inside it.
        log.push_back("zone:tap@" + std::to_string(static_cast<int>(e.x)));
        return true;
    });
    stage->insert(0, zone); // beneath the picture
    // The picture holds focus and consumes both touches, so the zone hears neither. The tap is
    // dispatched separately and passes over objects without a tap listener.
    tap(52, 50);
    EXPECT_EQ(log, (std::vector<std::string>{"picture:began", "picture:ended", "zone:tap@52"}));
}

TEST_F(InputFixture, UnconsumedEventsGoToTheRuntime) {
    square("passive", 50, 50, false);
    runtime.addTouchListener([this](const TouchEvent& e) {
        log.push_back("runtime:" + std::string(phaseName(e.phase)));
        return true;
    });
    runtime.addTapListener([this](const TapEvent&) {
        log.push_back("runtime:tap");
        return true;
    });
    tap(50, 50);
    // The runtime comes last for each event, and the tap follows only after the end has gone the
    // whole way.
    EXPECT_EQ(log, (std::vector<std::string>{"passive:began", "runtime:began", "passive:ended",
                                             "runtime:ended", "passive:tap", "runtime:tap"}));
}

TEST_F(InputFixture, AListenerThatRemovesTheObjectBeneathStopsItHearingTheEvent) {
    auto below = square("below", 50, 50, true);
    auto top = Rect::create(100, 100);
    top->setPosition(50, 50);
    // The listener must reach its object through the event, because the local pointer is reset
    // before the touch is sent. It returns false, so "below" would be next in line had it not just
    // been removed.
    top->addTouchListener([&](const TouchEvent& e) {
        below->removeSelf();
        e.target->removeSelf();
        log.push_back("top");
        return false;
    });
    stage->insert(top);
    std::weak_ptr<Rect> weakTop = top;
    // After this the stage holds the object, so the final check proves that dispatch lets go of it
    // once the event is over, although it was removed inside its own listener.
    top.reset();
    touch(TouchPhase::Began, 50, 50);
    EXPECT_EQ(log, (std::vector<std::string>{"top"}));
    EXPECT_TRUE(weakTop.expired());
}

// The tap recogniser from tables of event sequences.
struct TapCase {
    const char* what;
    // Each row gives phase, finger id, x, y and time in milliseconds.
    std::vector<TouchInput> events;
    bool taps;
};

// Cases are named by what they show, so test names stay the same from build to build.
void PrintTo(const TapCase& c, std::ostream* os) {
    *os << c.what;
}

class TapRecognizerTest : public ::testing::TestWithParam<TapCase> {};

TEST_P(TapRecognizerTest, DecidesFromTheSequence) {
    TapRecognizer r;
    std::optional<TapEvent> last;
    // A tap at any point of the sequence counts, not just one on the final event.
    for (const auto& e : GetParam().events)
        if (auto t = r.feed(e)) last = t;
    EXPECT_EQ(last.has_value(), GetParam().taps) << GetParam().what;
}

constexpr auto B = TouchPhase::Began, M = TouchPhase::Moved, E = TouchPhase::Ended, C = TouchPhase::Cancelled;

// Both limits are inclusive: 10 units and 750 ms still tap, 751 ms does not. The wobble moves by
// (6, 8), which is exactly 10 units. The farthest point decides rather than the last one: the
// finger dragged away and back ends 1 unit from its start but had strayed 70, so it gives no tap.
INSTANTIATE_TEST_SUITE_P(
    Sequences, TapRecognizerTest,
    ::testing::Values(
        TapCase{"down and up in place", {{B, 1, 10, 10, 0}, {E, 1, 10, 10, 50}}, true},
        TapCase{"a small wobble", {{B, 1, 10, 10, 0}, {M, 1, 16, 18, 20}, {E, 1, 17, 17, 60}}, true},
        TapCase{"exactly at the distance limit", {{B, 1, 0, 0, 0}, {E, 1, 10, 0, 50}}, true},
        TapCase{"a drag", {{B, 1, 10, 10, 0}, {M, 1, 60, 10, 20}, {E, 1, 60, 10, 60}}, false},
        TapCase{"dragged away and back",
                {{B, 1, 10, 10, 0}, {M, 1, 80, 10, 20}, {M, 1, 11, 10, 40}, {E, 1, 11, 10, 60}},
                false},
        TapCase{"held too long", {{B, 1, 10, 10, 0}, {E, 1, 10, 10, 751}}, false},
        TapCase{"held just long enough", {{B, 1, 10, 10, 0}, {E, 1, 10, 10, 750}}, true},
        TapCase{"cancelled", {{B, 1, 10, 10, 0}, {C, 1, 10, 10, 30}}, false},
        TapCase{"an end without a beginning", {{E, 1, 10, 10, 30}}, false},
        TapCase{"another finger's drag does not spoil it",
                {{B, 1, 10, 10, 0}, {B, 2, 100, 100, 5}, {M, 2, 300, 100, 20}, {E, 1, 10, 10, 40}},
                true}));

} // namespace
