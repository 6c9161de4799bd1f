// The scene contract on a headless engine: lifecycle, frames, modal overlays, back key and top
// panel routing, model events to the front scene, the play field.
#include "GameModel/GameModel.h"
#include "Utils/Design/designDisplay.h"
#include "Utils/Design/designScene.h"
#include "Utils/Utils.h"
#include "Utils/analytics.h"
#include "Utils/times.h"

#include "engine/engine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Drives scenes, overlays, the back key, panel taps and model events through designScene on a
// headless app, and checks what happened and in which order. The test scenes append a line to this
// shared log from their callbacks, and tests compare the whole log or its last line. SetUp opens
// the app and binds clock, panel factory and analytics before starting it; TearDown undoes those
// bindings because they live outside the fixture. Tests move time with app.advance, so a check on
// a transition depends on how far it was advanced before.
std::vector<std::string> g_log; // what the test scenes did, in order

// Common base of the logging scenes. Entries start with shortName(), so two scenes can share this
// code and still be told apart. Frame times go into the object's own vector, which keeps frames
// out of the exact log comparisons.
struct Recording : DesignScene {
    int marker = 0; // set by a test on one visit; a fresh object starts at 0
    std::vector<double> deltas;
    bool hasBack = true;
    void onCreate(const CreateEvent& e) override {
        // The suffix makes an exact log comparison fail if a scene is ever created without a
        // parentCallback.
        g_log.push_back(shortName() + ".create" + (e.params.parentCallback ? "" : " without callback"));
    }
    void onShow(const PhaseEvent& e) override {
        g_log.push_back(shortName() + ".show." + (e.phase == engine::ScenePhase::Will ? "will" : "did"));
    }
    void onHide(const PhaseEvent& e) override {
        g_log.push_back(shortName() + ".hide." + (e.phase == engine::ScenePhase::Will ? "will" : "did"));
    }
    void onEnterFrame(const FrameRecord& f) override { deltas.push_back(f.deltaTime); }
    void modelCallback(const ModelEvent& e) override {
        if (std::holds_alternative<modelEvents::LocalesChanged>(e))
            g_log.push_back(shortName() + ".localesChanged");
    }
    bool hasDeviceBackButtonCallback() const override { return hasBack; }
    void deviceBackButtonCallback() override { g_log.push_back(shortName() + ".back"); }
    void showCoins() override { g_log.push_back(shortName() + ".showCoins"); }
    void showKeys() override { g_log.push_back(shortName() + ".showKeys"); }
};

// Two separate types, so that the cast in current() can tell which scene is in front.
struct SceneA final : Recording {};
struct SceneB final : Recording {};
struct PlainScene final : DesignScene { // no back operation, framework defaults only
    void onCreate(const CreateEvent&) override {}
};

// A modal overlay as the screens build one: its opening animation first thing, back closes it.
struct TestOverlay final : DesignScene {
    void onCreate(const CreateEvent&) override {
        onShowModal();
        g_log.push_back("overlay.create");
    }
    bool hasDeviceBackButtonCallback() const override { return true; }
    void deviceBackButtonCallback() override {
        g_log.push_back("overlay.back");
        // The callback runs when the closing animation is over, so its place in the log shows what
        // came before it.
        onHideModal([] { g_log.push_back("overlay.callback"); });
    }
    void modelCallback(const ModelEvent&) override { g_log.push_back("overlay.modelEvent"); }
};

// Registered under the full name, while gotoScene and openScene are given the part after
// "GameViews."; getSceneName answers with the full name.
DESIGN_SCENE_REGISTER(SceneA, "GameViews.TestSceneA");
DESIGN_SCENE_REGISTER(SceneB, "GameViews.TestSceneB");
DESIGN_SCENE_REGISTER(PlainScene, "GameViews.TestPlain");
DESIGN_SCENE_REGISTER(TestOverlay, "GameViews.TestOverlay");

struct TestPanel final : DesignTopPanel {
    // Made once with the panel, so view() returns the same object each time and tests can follow
    // it from parent to parent.
    engine::GroupPtr group = engine::Group::create();
    void newPanel() override {}
    engine::GroupPtr view() const override { return group; }
    std::string panelType() const override { return "test"; }
};

class SceneFramework : public ::testing::Test {
protected:
    void SetUp() override {
        g_log.clear();
        platform.this_ = PlatformDescriptor::android;
        ASSERT_TRUE(app.open()) << app.error();
        times::bind(app.clock(), app.timers());
        // Keeps the factory that the game's own panel module registered. TearDown puts it back,
        // and the registry test further down relies on finding one.
        savedPanel = designScene::registeredTopPanelFactory();
        designScene::registerTopPanelFactory([] { return std::make_shared<TestPanel>(); });
        designScene::attach(engine, &model);
        // Stores each event as key, type and name, for example "appStats:screenName:TestSceneB",
        // and answers true as a delivery that worked.
        analytics::setDelivery([this](const std::string& key, const analytics::Event& e) {
            sent.push_back(key + ":" + e.t + ":" + e.params.value("name", ""));
            return true;
        });
        // Comes last, so that the clock, panel factory, scene engine and analytics delivery are in
        // place before the app runs.
        app.start();
    }
    void TearDown() override {
        // The delivery function captures this fixture, so it must be gone before the fixture is.
        analytics::setDelivery(nullptr);
        designScene::detach();
        designScene::registerTopPanelFactory(savedPanel);
        times::unbind();
        // One test switches the platform to iOS; without this the value would carry over into
        // tests that run later.
        platform.this_ = PlatformDescriptor::android;
    }
    template <class T> std::shared_ptr<T> current() {
        // Gives null when the current scene has another type, so a check on the result covers both
        // presence and type.
        return std::dynamic_pointer_cast<T>(designScene::getSceneReference("current"));
    }
    // The result tells whether the key was consumed, not whether a scene acted on it.
    bool back() { return engine.graph().backKey(); }

    engine::App app{
        {.options = {.headless = true, .documents = KESTRELLE_TEST_OUTPUT_DIR "/scene_framework"}}};
    // Built from app, so it must be declared after it; members are destroyed in reverse order,
    // which lets the engine go while app still exists.
    engine::Engine engine{app};
    GameModel model;
    designScene::TopPanelFactory savedPanel;
    // Holds the openScene reports; the gotoScene call that starts the first test leaves no entry
    // in the list expected there.
    std::vector<std::string> sent;
};

TEST_F(SceneFramework, LeavingASceneDestroysItAndTheNextVisitBuildsAFreshOne) {
    ASSERT_TRUE(designScene::gotoScene({.name = "TestSceneA"}));
    // Holding this pointer keeps the old object alive after its scene is left. Its address can't
    // be reused, so the later comparison with the second visit's object is reliable.
    auto first = current<SceneA>();
    ASSERT_TRUE(first);
    first->marker = 7;
    ASSERT_TRUE(first->sceneCreateParams.parentCallback); // supplied when none was given
    // mainView sits at the centre, beneath what the screen adds.
    ASSERT_TRUE(first->mainView);
    EXPECT_EQ(first->view()->child(0), first->mainView);
    EXPECT_DOUBLE_EQ(first->mainView->x(), 375);
    EXPECT_DOUBLE_EQ(first->mainView->y(), 667);

    ASSERT_TRUE(first->openScene({.name = "TestSceneB"})); // crossFade, 250 ms
    // Well past the 250 ms transition, so the hide and show "did" calls have been made.
    app.advance(400);
    EXPECT_EQ(designScene::getSceneName(), "GameViews.TestSceneB");
    EXPECT_EQ(designScene::getSceneName("previous"), "GameViews.TestSceneA");
    EXPECT_FALSE(first->view()) << "the left scene's display tree is gone";

    current<SceneB>()->openScene({.name = "TestSceneA", .effect = designScene::Effect::Fade});
    app.advance(400);
    auto second = current<SceneA>();
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->marker, 0);
    // Both effects give the same order: the new scene's create, the old one's hide.will, the new
    // one's show.will, the old one's hide.did, then the new one's show.did. The first visit has no
    // old scene and logs only its own three entries.
    const std::vector<std::string> expected = {
        "TestSceneA.create",    "TestSceneA.show.will", "TestSceneA.show.did",  "TestSceneB.create",
        "TestSceneA.hide.will", "TestSceneB.show.will", "TestSceneA.hide.did",  "TestSceneB.show.did",
        "TestSceneA.create",    "TestSceneB.hide.will", "TestSceneA.show.will", "TestSceneB.hide.did",
        "TestSceneA.show.did"};
    EXPECT_EQ(g_log, expected);
    // Every successful openScene reports the screen by its short name.
    EXPECT_EQ(sent,
              (std::vector<std::string>{"appStats:screenName:TestSceneB", "appStats:screenName:TestSceneA"}));
}

TEST_F(SceneFramework, FramesStartWithDeltaZeroRunDuringTheTransitionAndStopAtHideWill) {
    designScene::gotoScene({.name = "TestSceneA"});
    app.advance(100);
    auto a = current<SceneA>();
    // 100 ms at 60 frames a second is about six frames; asking for five leaves room for where the
    // first one falls.
    ASSERT_GE(a->deltas.size(), 5u);
    EXPECT_EQ(a->deltas.front(), 0);
    EXPECT_NEAR(a->deltas[1], 1000.0 / 60, 0.01);

    a->openScene({.name = "TestSceneB", .effect = designScene::Effect::CrossFade});
    // Counted right after openScene returns, with no time advanced, so the leaving scene must
    // already have stopped by then.
    const size_t aFrames = a->deltas.size();
    app.advance(100); // inside the 250 ms transition
    auto b = current<SceneB>();
    EXPECT_EQ(a->deltas.size(), aFrames) << "the leaving scene stops at hide(will)";
    ASSERT_FALSE(b->deltas.empty()) << "the incoming scene gets frames during its transition";
    EXPECT_EQ(b->deltas.front(), 0);
}

TEST_F(SceneFramework, ModalOverlayRefusesASecondOneAndReportsCloseBeforeItsOwnCallback) {
    designScene::gotoScene({.name = "TestSceneA"});
    designScene::newTopPanel();
    auto* panel = designScene::topPanel();
    ASSERT_TRUE(panel);
    auto a = current<SceneA>();
    int closes = 0;
    ASSERT_TRUE(a->openScene(
        {.name = "TestOverlay",
         .isModal = true,
         .params = designScene::SceneCreateParams{.parentCallback = [&](const designScene::ParentEvent& e) {
             ++closes;
             g_log.push_back("parent." + e.event);
         }}}));
    EXPECT_EQ(designScene::getSceneName(), "GameViews.TestOverlay");
    EXPECT_EQ(designScene::getSceneName("current"), "GameViews.TestSceneA");
    EXPECT_EQ(panel->view()->parent(), a->view().get()) << "the panel lies beneath the overlay";
    auto overlay = designScene::getSceneReference();
    ASSERT_TRUE(overlay && overlay->mainView);
    // The overlay's onCreate starts the opening animation, so before any frame the dialog is still
    // at its tiny starting scale.
    EXPECT_DOUBLE_EQ(overlay->mainView->xScale(), 0.01);
    app.advance(600);
    EXPECT_DOUBLE_EQ(overlay->mainView->xScale(), 1);
    EXPECT_DOUBLE_EQ(overlay->mainView->alpha(), 1);
    // The backdrop covers the visible screen in the overlay colour, behind the dialog.
    auto backdrop = overlay->view()->child(0);
    EXPECT_DOUBLE_EQ(backdrop->width(), designDisplay::screenFW);
    EXPECT_FLOAT_EQ(backdrop->fillColor().a, 0.5f);
    // The half transparency comes from the fill colour, so the object's own alpha must end at 1 or
    // the backdrop would be fainter than intended.
    EXPECT_DOUBLE_EQ(backdrop->alpha(), 1);

    // A second overlay: refused, nothing moves, nothing is reported.
    sent.clear();
    EXPECT_FALSE(a->openScene({.name = "TestSceneB", .isModal = true}));
    EXPECT_EQ(designScene::getSceneName("overlay"), "GameViews.TestOverlay");
    EXPECT_EQ(panel->view()->parent(), a->view().get());
    EXPECT_TRUE(sent.empty());

    // Model events go to the overlay, not to the scene beneath.
    model.performLocalesChange();
    EXPECT_EQ(g_log.back(), "overlay.modelEvent");

    // The back key closes the overlay, not the scene beneath; a second press while it shrinks
    // reports nothing twice.
    g_log.clear();
    EXPECT_TRUE(back());
    EXPECT_TRUE(back());
    // 150 ms is inside the 200 ms shrink, and the further 100 ms below make 250, just past its
    // end.
    app.advance(150);
    EXPECT_EQ(closes, 0) << "the opener hears of the close only after the 200 ms shrink";
    EXPECT_TRUE(designScene::isSceneHasOverlay());
    app.advance(100);
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(designScene::isSceneHasOverlay());
    // Both presses reach the overlay, yet the close is reported once and the second onHideModal
    // adds no second callback.
    EXPECT_EQ(g_log, (std::vector<std::string>{"overlay.back", "overlay.back", "parent.onClose",
                                               "overlay.callback"}));
    auto& stage = engine.stage();
    EXPECT_EQ(stage.child(stage.numChildren() - 1), panel->view()) << "the panel is back on top of the stage";

    // Reopened, the overlay builds its display tree again.
    g_log.clear();
    ASSERT_TRUE(a->openScene({.name = "TestOverlay", .isModal = true}));
    EXPECT_EQ(g_log, (std::vector<std::string>{"overlay.create"}));
}

TEST_F(SceneFramework, ASceneChangeUnderAnOpenOverlayKeepsTheTopPanelOnTheStage) {
    designScene::gotoScene({.name = "TestSceneA"});
    designScene::newTopPanel();
    auto panel = designScene::topPanel()->view();
    ASSERT_TRUE(current<SceneA>()->openScene({.name = "TestOverlay", .isModal = true}));
    // The panel now hangs in the current scene's tree, which the change below destroys, so it has
    // to be moved out before that tree is removed.
    ASSERT_NE(panel->parent(), &engine.stage());
    designScene::gotoScene({.name = "TestSceneB"}); // takes the overlay with it, at once
    app.advance(50);
    EXPECT_FALSE(designScene::isSceneHasOverlay());
    EXPECT_EQ(panel->parent(), &engine.stage());
    EXPECT_FALSE(panel->isRemoved());
}

TEST_F(SceneFramework, BackKeyIsConsumedOnAndroidAndGoesToTheFrontScene) {
    designScene::gotoScene({.name = "TestPlain"});
    EXPECT_TRUE(back()) << "a scene without a back operation still consumes the key";
    designScene::gotoScene({.name = "TestSceneA"});
    app.advance(50);
    EXPECT_TRUE(back());
    EXPECT_EQ(g_log.back(), "TestSceneA.back");

    // Changed while the scene is already in front, so the platform is looked up when the key
    // arrives.
    platform.this_ = PlatformDescriptor::ios; // no back key there: left to the system
    g_log.clear();
    EXPECT_FALSE(back());
    EXPECT_TRUE(g_log.empty());
}

TEST_F(SceneFramework, TopPanelTapsBecomeSceneOperations) {
    designScene::gotoScene({.name = "TestSceneA"});
    auto a = current<SceneA>();
    // Each case gives the tap, the operation name it maps to and what the scene logs. A tap can
    // have an operation and still do nothing: "settings" maps to showSettings, which Recording
    // does not override.
    const struct {
        const char* tap;
        const char* op;
        std::vector<std::string> log;
    } cases[] = {
        {"back", "deviceBackButtonCallback", {"TestSceneA.back"}},
        {"settings", "showSettings", {}}, // the scene has no settings
        {"coin", "showCoins", {"TestSceneA.showCoins"}},
        {"key", "showKeys", {"TestSceneA.showKeys"}},
        {"loupe", "", {}},
    };
    for (const auto& c : cases) {
        g_log.clear();
        EXPECT_EQ(designScene::topPanelTapFunctions(c.tap), c.op) << c.tap;
        a->topPanelTap(c.tap);
        EXPECT_EQ(g_log, c.log) << c.tap;
    }
    // The tap still maps to the back operation, but the scene now says it has none, so the
    // operation must not be called.
    a->hasBack = false;
    g_log.clear();
    a->topPanelTap("back");
    EXPECT_TRUE(g_log.empty());
}

TEST_F(SceneFramework, CoinAndKeyTapsOpenTheShopOnItsPage) {
    designScene::gotoScene({.name = "TestPlain"});
    // PlainScene overrides neither showCoins nor showKeys, so the taps run the framework's
    // defaults, which open the shop.
    auto plain = current<PlainScene>();
    for (const auto& [tap, page] : {std::pair{"coin", "shop"}, std::pair{"key", "keys"}}) {
        plain->topPanelTap(tap);
        ASSERT_EQ(designScene::getSceneName("overlay"), "GameViews.OfferOverlay") << tap;
        const auto overlay = designScene::getSceneReference("overlay");
        // Given a pointer, any_cast returns null for a wrong type instead of throwing, so the
        // assert below can report it.
        const auto* data = std::any_cast<designScene::OverlayViewData>(&overlay->sceneCreateParams.viewData);
        ASSERT_TRUE(data);
        EXPECT_EQ(data->name, page);
        EXPECT_EQ(overlay->sceneCreateParams.parent.lock(), plain);
        // Closes before the next turn of the loop, because a second overlay is refused while one
        // is open.
        overlay->closeOverlay();
        EXPECT_FALSE(designScene::isSceneHasOverlay());
    }
}

TEST_F(SceneFramework, DriverStateHasPanelModelFieldsAndThePlayHook) {
    nlohmann::json state;
    designScene::fillDriverState(state);
    EXPECT_TRUE(state["panel"].is_null());
    EXPECT_TRUE(state.contains("balances"));
    designScene::newTopPanel();
    designScene::setPlayStateHook([](nlohmann::json& play) { play["extra"] = 1; });
    // Fills the same object again, so the null panel entry from the first call has to be
    // overwritten.
    designScene::fillDriverState(state);
    EXPECT_EQ(state["panel"], "test");
    EXPECT_TRUE(state["play"].is_null()) << "the hook extends a picture in play only";
    // The hook is global and TearDown does not reset it.
    designScene::setPlayStateHook(nullptr);
}

TEST_F(SceneFramework, AWindowResizeRemeasuresTheScreen) {
    designDisplay::updateSizes();
    EXPECT_EQ(designDisplay::originX, 0);
    app.notifyResize(1536, 2048); // wider than the canvas: more shows left and right
    app.advance(150);             // Android waits 100 ms for the bars to settle
    // The height fits the canvas, so 1536 × 1334 / 2048 = 1000.5 units show across. That is 250.5
    // more than the canvas's 750, half of it on each side.
    EXPECT_DOUBLE_EQ(designDisplay::originX, -125.25);
    app.notifyResize(750, 1334);
    app.advance(150);
    EXPECT_EQ(designDisplay::originX, 0);
}

TEST(SceneRegistry, EveryScreenOfTheGameRegistersItself) {
    // Read without the fixture, so the screens must have registered themselves with no engine
    // attached.
    const auto& factories = designScene::sceneFactories();
    for (const char* name :
         {"PreloadScene", "menu", "GameScene", "GameSceneOnline", "GameResultScene", "GameCompleteScene",
          "GameEverydaysScene", "GameBonusLevelsScene", "AlertOverlay", "SettingsOverlay", "OfferOverlay"})
        EXPECT_EQ(factories.count(std::string(designScene::viewPrefix) + name), 1u) << name;
    EXPECT_TRUE(designScene::registeredTopPanelFactory()) << "the top panel module";
    EXPECT_EQ(designScene::withoutPrefix("GameViews.menu"), "menu");
    EXPECT_EQ(designScene::withoutPrefix("menu"), "menu");
}

TEST(SceneField, PlayFieldOnTheDesignCanvas) {
    designDisplay::updateSizes();
    // The borders lie one unit inside the field on each side: 743 / 2 = 371.5 against 370.5, and
    // 442 / 2 = 221 against 220.
    const auto f = designScene::gameFieldSizeAndBorders();
    EXPECT_EQ(f.fieldSize.width, 743);
    EXPECT_EQ(f.fieldSize.height, 442);
    EXPECT_EQ(f.borders.left, -370.5);
    EXPECT_EQ(f.borders.right, 370.5);
    EXPECT_EQ(f.borders.top, -220);
    EXPECT_EQ(f.borders.bottom, 220);
}

} // namespace
