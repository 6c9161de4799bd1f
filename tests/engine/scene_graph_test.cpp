// The frame client: the loop's input, tween, frame and draw steps, the back key and the driver's find.
#include "engine/display_objects.h"
#include "engine/scenegraph.h"
#include "engine/widgets.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// Plays the part of the main loop on a SceneGraph: it feeds in input, tween times and frame times
// by hand and needs no window or renderer. Times are absolute milliseconds on a clock that starts
// at 0, so a tween or transition begun before the first updateTweens counts from 0. Objects reach
// the graph through stage(), scene changes through scenes(), and the outcome is read back from
// animating(), needsRedraw() and find(). Several tests check animating() because it decides
// whether the loop may sleep.
TEST(SceneGraph, LoopStepsDriveInputTweensFramesAndDrawing) {
    SceneGraph sg;
    int clicks = 0;
    auto b = Button::create(
        {.width = 100, .height = 100, .onRelease = [&](const TouchEvent&) { return ++clicks > 0; }});
    b->setPosition(100, 100);
    sg.stage().insert(b);
    sg.input(InputEvent::touch(InputPhase::Began, 1, 100, 100, 0));
    sg.input(InputEvent::touch(InputPhase::Ended, 1, 100, 100, 50));
    EXPECT_EQ(clicks, 1);

    DrawList list;
    // Clears the redraw flag left by the insert, so that when the flag is set again below, the
    // tween must have set it.
    sg.draw(list, 0);
    EXPECT_FALSE(sg.needsRedraw()); // drawing clears the flag
    EXPECT_FALSE(sg.animating());
    sg.transitions().to(b, {.time = 100, .x = 200});
    EXPECT_TRUE(sg.animating());
    sg.updateTweens(50);
    EXPECT_TRUE(sg.needsRedraw());
    sg.updateTweens(100);
    EXPECT_DOUBLE_EQ(b->x(), 200);
    EXPECT_FALSE(sg.animating());

    int frames = 0;
    double lastDelta = -1;
    sg.runtime().addEnterFrameListener([&](const FrameEvent& e) {
        ++frames;
        lastDelta = e.deltaMs;
    });
    // The first frame has no earlier one to measure from, so only the second delta is checked: 132
    // - 116 = 16.
    sg.enterFrame(116);
    sg.enterFrame(132);
    EXPECT_EQ(frames, 2);
    EXPECT_DOUBLE_EQ(lastDelta, 16);
}

// Scenes that go straight on from their "did show": A to B to C to D. The last step waits for an update,
// and the loop must not fall asleep before it (a still screen sleeps until the next event).
TEST(SceneGraph, AQueuedSceneChangeKeepsTheLoopRunningUntilItRuns) {
    class Relay final : public Scene {
    public:
        Relay(SceneManager& m, std::string next) : manager_(m), next_(std::move(next)) {}
        void show(const SceneEvent& e) override {
            // The request is made inside a scene event, so it is queued instead of running nested
            // in the change that is still under way.
            if (e.phase == ScenePhase::Did && !next_.empty()) manager_.gotoScene(next_);
        }

    private:
        SceneManager& manager_;
        std::string next_;
    };
    SceneGraph sg;
    for (auto [name, next] : {std::pair{"A", "B"}, {"B", "C"}, {"C", "D"}, {"D", ""}})
        sg.scenes().registerScene(
            name, [&sg, next = std::string(next)] { return std::make_shared<Relay>(sg.scenes(), next); });
    sg.scenes().gotoScene("A");
    double now = 0;
    // Ten frames is only a ceiling. The loop also stops once animating() is false, so D is reached
    // only if a queued change counts as animating.
    for (int frame = 0; frame < 10 && sg.animating(); ++frame)
        sg.updateTweens(now += 16);
    EXPECT_EQ(sg.scenes().sceneName(SceneSlot::Current), "D");
    EXPECT_FALSE(sg.animating());
}

TEST(SceneGraph, BackKeyGoesToTheNewestListenerThatHandlesIt) {
    SceneGraph sg;
    std::vector<std::string> log;
    sg.runtime().addBackKeyListener([&] {
        log.push_back("old");
        return true;
    });
    const auto id = sg.runtime().addBackKeyListener([&] {
        log.push_back("new");
        // False passes the key on to the next older listener; true from "old" would end the
        // search.
        return false;
    });
    sg.input(InputEvent::backKey());
    EXPECT_EQ(log, (std::vector<std::string>{"new", "old"}));
    sg.runtime().removeBackKeyListener(id);
    log.clear();
    EXPECT_TRUE(sg.backKey());
    EXPECT_EQ(log, (std::vector<std::string>{"old"}));
}

TEST(SceneGraph, FindReportsCentreSizeVisibilityAndWhetherATapWouldReachIt) {
    SceneGraph sg;
    auto g = Group::create();
    g->setPosition(100, 200);
    g->setScale(2, 2);
    sg.stage().insert(g);
    auto start = Button::create({.width = 50, .height = 20});
    start->setName("menu.start");
    start->setPosition(10, 0);
    g->insert(start);
    auto logo = Rect::create(40, 40);
    logo->setName("menu.logo");
    sg.stage().insert(logo);

    auto found = sg.find("menu.start");
    ASSERT_EQ(found.size(), 1u);
    // The group's scale applies to the child's offset and size: x = 100 + 10 * 2 = 120, width = 50
    // * 2 = 100, height = 20 * 2 = 40.
    EXPECT_FLOAT_EQ(found[0].x, 120);
    EXPECT_FLOAT_EQ(found[0].y, 200);
    EXPECT_FLOAT_EQ(found[0].width, 100);
    EXPECT_FLOAT_EQ(found[0].height, 40);
    EXPECT_TRUE(found[0].visible);
    EXPECT_TRUE(found[0].takesTaps);
    EXPECT_FALSE(sg.find("menu.logo")[0].takesTaps); // no listener
    EXPECT_TRUE(sg.find("nothing").empty());

    // Covered by a modal overlay's blocker: still found, but a tap would not reach it.
    sg.stage().insert(newTouchBlocker(375, 667, 2000, 2000));
    EXPECT_FALSE(sg.find("menu.start")[0].takesTaps);
    // Only the group's alpha changes, yet the button in it counts as invisible: visibility depends
    // on the ancestors too.
    g->setAlpha(0);
    EXPECT_FALSE(sg.find("menu.start")[0].visible);
}

TEST(SceneGraph, ScenesLiveInTheirLayerBeneathWhatTheGameAddsOnTop) {
    SceneGraph sg;
    struct Empty : Scene {};
    sg.scenes().registerScene("GameViews.menu", [] { return std::make_shared<Empty>(); });
    auto panel = Group::create();
    sg.stage().insert(panel);
    sg.scenes().gotoScene("GameViews.menu", {.effect = SceneEffect::Fade, .time = 250});
    // The panel was inserted before any scene was shown, and the scene layer is still the bottom
    // child.
    EXPECT_EQ(sg.stage().child(0), sg.scenes().layer());
    EXPECT_EQ(sg.scenes().scene(SceneSlot::Current)->view()->parent(), sg.scenes().layer().get());
    EXPECT_TRUE(sg.animating());
    sg.updateTweens(250);
    EXPECT_FALSE(sg.animating());
    EXPECT_EQ(sg.scenes().sceneName(SceneSlot::Current), "GameViews.menu");
}

} // namespace
