// The scene system: phase order, transitions, overlays (refusal, modality), blocking and removal.
#include "engine/display_objects.h"
#include "engine/input.h"
#include "engine/scene.h"
#include "engine/stage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

namespace {

// Checks SceneManager mainly by the exact order of the events its scenes write to one shared log.
// The fixture registers five names whose factories make LogScene objects; each event is logged and
// then handed to the fixture's current hook, through which a test can navigate or remove scenes
// from inside an event. Setup steps log too, so tests clear the log just before the step they
// check. Time moves only through update(), in absolute milliseconds from 0, while a change without
// an effect normally completes inside the call that asks for it. Touches go through Input to the
// stage, which shows which scene can hear them.
struct SceneFixture;

// Logs every event as "name.event[.phase]" and can run an action on one of them.
class LogScene : public Scene {
public:
    // The log is held by reference and must outlive the scene; the hook is the scene's own copy.
    LogScene(std::vector<std::string>& log, std::function<void(LogScene&, const std::string&)> hook)
        : log_(log), hook_(std::move(hook)) {}
    void create(const SceneEvent&) override {
        note("create");
        // A full-canvas button-like square that logs its touches.
        auto r = Rect::create(750, 1334);
        r->setPosition(375, 667);
        r->addTouchListener([this](const TouchEvent& e) {
            note("touch." + std::string(phaseName(e.phase)));
            return true;
        });
        // Being inserted first makes the square child(0) of the view, which the modal overlay test
        // relies on to hide it.
        view()->insert(r);
    }
    void show(const SceneEvent& e) override {
        note(std::string("show.") + (e.phase == ScenePhase::Will ? "will" : "did"));
    }
    void hide(const SceneEvent& e) override {
        note(std::string("hide.") + (e.phase == ScenePhase::Will ? "will" : "did"));
    }
    void destroy(const SceneEvent&) override { note("destroy"); }
    int visits = 0; // set by tests to see whether the object survived

private:
    // The entry is written before the hook runs, so whatever a navigation in the hook logs comes
    // after the event that caused it.
    void note(const std::string& what) {
        log_.push_back(sceneName() + "." + what);
        if (hook_) hook_(*this, what);
    }
    std::vector<std::string>& log_;
    std::function<void(LogScene&, const std::string&)> hook_;
};

// Member order matters: scenes is built from layer, and input from stage and runtime, so those
// must be declared, and thereby constructed, first.
struct SceneFixture : ::testing::Test {
    std::shared_ptr<Stage> stage = Stage::create();
    GroupPtr layer = Group::create();
    SceneManager scenes{layer};
    Runtime runtime;
    Input input{*stage, runtime};
    std::vector<std::string> log;
    std::function<void(LogScene&, const std::string&)> hook;

    SceneFixture() {
        stage->insert(layer);
        for (const char* n : {"A", "B", "C", "O", "P"})
            scenes.registerScene(n, [this] {
                // The scene gets a small forwarding lambda instead of a copy of hook. The member
                // is looked up at each event, so a test can set, replace or clear it after scenes
                // were registered or created; the check is needed because calling an empty
                // std::function throws.
                return std::make_shared<LogScene>(log, [this](LogScene& s, const std::string& w) {
                    if (hook) hook(s, w);
                });
            });
    }
    void touch(TouchPhase p, double t = 0) {
        // The point is the centre of the square every LogScene creates, so whichever scene is on
        // top and open to input logs it. The fixed id makes Began and Ended one touch.
        input.dispatch({.phase = p, .id = 1, .x = 375, .y = 667, .timeMs = t});
    }
};

TEST_F(SceneFixture, PhasesRunInOrderAcrossATransition) {
    scenes.gotoScene("A");
    log.clear();
    // Moves the clock to 1000 first, so the 250 ms transition below runs from 1000 to 1250.
    scenes.update(1000);
    ASSERT_TRUE(scenes.gotoScene("B", {.effect = SceneEffect::CrossFade, .time = 250}));
    // Creation and both "will" phases happen inside gotoScene itself; the "did" phases wait for
    // the end of the transition.
    EXPECT_EQ(log, (std::vector<std::string>{"B.create", "A.hide.will", "B.show.will"}));
    EXPECT_TRUE(scenes.isTransitioning());
    // Halfway: (1125 - 1000) / 250 = 0.5, which is also the new view's alpha. B is already the
    // current scene at this point.
    scenes.update(1125);
    EXPECT_NEAR(scenes.scene(SceneSlot::Current)->view()->alpha(), 0.5, 1e-9);
    EXPECT_EQ(scenes.sceneName(SceneSlot::Current), "B");
    scenes.update(1250);
    EXPECT_EQ(log, (std::vector<std::string>{"B.create", "A.hide.will", "B.show.will", "A.hide.did",
                                             "B.show.did"}));
    EXPECT_FALSE(scenes.isTransitioning());
    EXPECT_EQ(scenes.sceneName(SceneSlot::Previous), "A");
    EXPECT_FALSE(scenes.scene(SceneSlot::Previous)->view()->isVisible());
}

TEST_F(SceneFixture, RemovingThePreviousSceneAtHideDidBuildsItAfreshNextTime) {
    // What the game's scene wrapper does: every regular scene is destroyed once it has been left.
    hook = [this](LogScene& s, const std::string& what) {
        // Removal happens while the manager is still in the middle of the change, between A's
        // hide.did and B's show.did.
        if (what == "hide.did") scenes.removeScene(s.sceneName());
    };
    scenes.gotoScene("A");
    // Marks this very object. A rebuilt scene starts with visits at 0, which tells it from one
    // that was kept.
    std::static_pointer_cast<LogScene>(scenes.scene(SceneSlot::Current))->visits = 7;
    scenes.gotoScene("B", {.effect = SceneEffect::Fade, .time = 100});
    scenes.update(200);
    EXPECT_FALSE(scenes.isLoaded("A"));
    EXPECT_EQ(layer->numChildren(), 1u); // only B's view is left
    scenes.gotoScene("A");
    EXPECT_EQ(std::static_pointer_cast<LogScene>(scenes.scene(SceneSlot::Current))->visits, 0);
    EXPECT_EQ(std::count(log.begin(), log.end(), "A.create"), 2);
    EXPECT_EQ(std::count(log.begin(), log.end(), "A.destroy"), 1);
}

TEST_F(SceneFixture, ANavigationFromInsideASceneEventRunsAfterTheCurrentOne) {
    hook = [this](LogScene& s, const std::string& what) {
        if (s.sceneName() == "A" && what == "show.did") scenes.gotoScene("B");
    };
    scenes.gotoScene("A");
    // B.create comes only after A.show.did. As neither change has an effect, the queued one also
    // runs before the outer gotoScene returns.
    EXPECT_EQ(log, (std::vector<std::string>{"A.create", "A.show.will", "A.show.did", "B.create",
                                             "A.hide.will", "B.show.will", "A.hide.did", "B.show.did"}));
    EXPECT_EQ(scenes.sceneName(SceneSlot::Current), "B");
}

TEST_F(SceneFixture, ScenesThatSendEachOtherOnForeverDoNotExhaustTheStack) {
    hook = [this](LogScene& s, const std::string& what) {
        if (what == "show.did") scenes.gotoScene(s.sceneName() == "A" ? "B" : "A");
    };
    scenes.gotoScene("A"); // returns: the ping-pong goes on a step or two per update
    EXPECT_TRUE(scenes.hasPendingRequests()) << "the next step waits for an update, which the loop must run";
    const auto shown = std::count(log.begin(), log.end(), "A.show.did");
    scenes.update(16);
    scenes.update(32);
    EXPECT_GT(std::count(log.begin(), log.end(), "A.show.did"), shown);
    // Ends the chain: the change still queued can run in the next update, but its show.did asks
    // for no other.
    hook = nullptr;
    scenes.update(48);
}

TEST_F(SceneFixture, ANavigationDuringATransitionFinishesItFirst) {
    scenes.gotoScene("A");
    scenes.gotoScene("B", {.effect = SceneEffect::ZoomInOutFade, .time = 250});
    // Stops the zoom at 100 of its 250 ms, when the views may be scaled, moved and faded.
    scenes.update(100);
    log.clear();
    scenes.gotoScene("C");
    // Both overdue "did" phases come before C.create, so no scene misses the end of a change that
    // was cut short.
    EXPECT_EQ(log, (std::vector<std::string>{"A.hide.did", "B.show.did", "C.create", "B.hide.will",
                                             "C.show.will", "B.hide.did", "C.show.did"}));
    // The interrupted zoom left no view shrunk or faded.
    auto b = scenes.scene(SceneSlot::Previous)->view();
    EXPECT_DOUBLE_EQ(b->xScale(), 1);
    EXPECT_DOUBLE_EQ(b->x(), 0);
}

TEST_F(SceneFixture, InputIsBlockedWhileATransitionRuns) {
    scenes.gotoScene("A");
    scenes.gotoScene("B", {.effect = SceneEffect::CrossFade, .time = 250});
    log.clear();
    touch(TouchPhase::Began, 10);
    touch(TouchPhase::Ended, 20);
    EXPECT_TRUE(log.empty());
    // The transition began with the clock at 0, so 250 is exactly its end. The log is cleared
    // again to drop the "did" phases this update writes.
    scenes.update(250);
    log.clear();
    touch(TouchPhase::Began, 300);
    EXPECT_EQ(log, (std::vector<std::string>{"B.touch.began"}));
}

TEST_F(SceneFixture, AModalOverlayTakesEveryTouchAndASecondOneIsRefused) {
    scenes.gotoScene("A");
    ASSERT_TRUE(scenes.showOverlay("O"));
    EXPECT_EQ(scenes.sceneName(SceneSlot::Overlay), "O");
    EXPECT_EQ(scenes.sceneName(SceneSlot::Current), "A");
    log.clear();
    EXPECT_FALSE(scenes.showOverlay("P")); // refused: nothing changes
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(scenes.sceneName(SceneSlot::Overlay), "O");
    EXPECT_FALSE(scenes.isLoaded("P"));

    // The overlay's own content takes touches; where it has none, the modal blocker does.
    scenes.scene(SceneSlot::Overlay)->view()->child(0)->setVisible(false);
    touch(TouchPhase::Began);
    touch(TouchPhase::Ended);
    EXPECT_TRUE(log.empty()); // A heard nothing
    scenes.scene(SceneSlot::Overlay)->view()->child(0)->setVisible(true);
    touch(TouchPhase::Began);
    EXPECT_EQ(log, (std::vector<std::string>{"O.touch.began"}));
    // Ends the touch, so that the Began sent with the same id after the overlay has gone starts a
    // new one.
    touch(TouchPhase::Ended);

    log.clear();
    scenes.hideOverlay({.recycleOnly = true});
    EXPECT_EQ(log, (std::vector<std::string>{"O.hide.will", "O.hide.did", "O.destroy"}));
    EXPECT_TRUE(scenes.isLoaded("O")); // recycled: the object stays, its view went
    EXPECT_FALSE(scenes.hasOverlay());
    log.clear();
    touch(TouchPhase::Began, 100);
    EXPECT_EQ(log, (std::vector<std::string>{"A.touch.began"}));
    // The same request that was refused above succeeds once the overlay slot is free.
    EXPECT_TRUE(scenes.showOverlay("P"));
}

TEST_F(SceneFixture, OverlayEventsNameTheSceneBeneath) {
    struct Probe : Scene {
        Scene* parentAtShow = nullptr;
        void show(const SceneEvent& e) override { parentAtShow = e.parent; }
    };
    auto probe = std::make_shared<Probe>();
    // The factory hands out the object the test already holds, so the test can read what show()
    // stored in it.
    scenes.registerScene("probe", [probe] { return probe; });
    scenes.gotoScene("A");
    scenes.showOverlay("probe", {.kind = OverlayKind::NonModal});
    EXPECT_EQ(probe->parentAtShow, scenes.scene(SceneSlot::Current).get());
}

TEST_F(SceneFixture, AGotoHidesAnOpenOverlayAndUnknownNamesAreRefused) {
    scenes.gotoScene("A");
    scenes.showOverlay("O");
    EXPECT_TRUE(scenes.gotoScene("B"));
    EXPECT_FALSE(scenes.hasOverlay());
    EXPECT_FALSE(scenes.gotoScene("nowhere"));
    EXPECT_FALSE(scenes.gotoScene("B"));   // already current
    EXPECT_FALSE(scenes.removeScene("B")); // showing
    EXPECT_EQ(scenes.sceneName(SceneSlot::Current), "B");
}

TEST(SceneEffects, NamesMapToEffects) {
    EXPECT_EQ(sceneEffectByName("crossFade"), SceneEffect::CrossFade);
    EXPECT_EQ(sceneEffectByName("fade"), SceneEffect::Fade);
    EXPECT_EQ(sceneEffectByName("zoomInOutFade"), SceneEffect::ZoomInOutFade);
    EXPECT_EQ(sceneEffectByName(""), SceneEffect::None);
}

} // namespace

TEST_F(SceneFixture, RemoveAllDestroysEveryScene_IncludingTheShownOnes_AndDropsTheirObjects) {
    scenes.gotoScene("A");
    scenes.gotoScene("B");
    scenes.removeScene("A", true); // A's object stays loaded without a view
    // The overlay is left in mid-transition on purpose: removeAll has to drop a running transition
    // as well as the scenes.
    ASSERT_TRUE(
        scenes.showOverlay("O", {.kind = OverlayKind::Modal, .effect = SceneEffect::CrossFade, .time = 500}));
    // Weak pointers, because a shared_ptr held here would itself keep the scenes alive and
    // expired() could not show that the manager let go.
    std::weak_ptr<Scene> current = scenes.scene(SceneSlot::Current);
    std::weak_ptr<Scene> overlay = scenes.scene(SceneSlot::Overlay);
    hook = [this](LogScene&, const std::string& what) {
        if (what == "destroy") scenes.gotoScene("C"); // a scene navigating as it goes changes nothing
    };
    log.clear();
    scenes.removeAll();
    // No hide phases are sent, and the overlay goes before the scene beneath it. A is absent
    // because its view was already gone, though its object was still loaded.
    EXPECT_EQ(log, (std::vector<std::string>{"O.destroy", "B.destroy"}));
    EXPECT_TRUE(current.expired());
    EXPECT_TRUE(overlay.expired());
    EXPECT_FALSE(scenes.isLoaded("A"));
    EXPECT_FALSE(scenes.hasOverlay());
    EXPECT_FALSE(scenes.isTransitioning());
    EXPECT_EQ(layer->numChildren(), 0u);
    // A navigation left queued by the destroy hook would run in this update and make C the current
    // scene.
    scenes.update(2000);
    EXPECT_FALSE(scenes.sceneName(SceneSlot::Current));
}
