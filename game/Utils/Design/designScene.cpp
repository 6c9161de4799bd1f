/*
 * Keeps one engine binding in a static record and routes what reaches a screen through it.
 * Factories collect at static start-up; attach hands them to the scene manager and installs the
 * listeners, and detach undoes this in a fixed order. Model events and the back key go to the
 * front scene (the open overlay, else the current scene), frames to the scenes listed as
 * receivers. DesignScene turns the manager's create, show, hide and destroy calls into the
 * screen's own hooks and moves the top panel between the stage and a scene's view around an
 * overlay.
 */
#include "Utils/Design/designScene.h"

#include "Utils/Design/designAnimation.h"
#include "Utils/Design/designColor.h"
#include "Utils/Design/designDisplay.h"
#include "Utils/Design/designImage.h"
#include "Utils/Utils.h"
#include "Utils/analytics.h"

#include "engine/display_objects.h"

#include <algorithm>
#include <vector>

namespace designScene {
namespace {

// The model's window on the screens: model events go to the front scene, balance changes to the
// top panel.
class FrontScreens final : public ModelScreens {
public:
    // The front scene is looked up anew for each event, so an open overlay gets it and the scene
    // beneath does not. The local shared pointer keeps the scene alive even if its handler
    // navigates away.
    void modelCallback(const ModelEvent& event) override {
        if (auto front = frontScene()) front->modelCallback(event);
    }
    void updatePanel() override {
        if (auto* panel = topPanel()) panel->updatePanel();
    }
};

// The toolkit's whole state apart from the factories. Receivers are weak so that the list never
// keeps a removed scene alive; frameSnapshot holds strong pointers, but only during one delivery.
struct Bound {
    engine::Engine* engine = nullptr;
    GameModel* model = nullptr;
    engine::Resources* resources = nullptr; // without an engine (tests)
    engine::ListenerId backKey = 0, frames = 0;
    int resize = 0;
    std::optional<std::pair<int, int>> drawable; // the window's size after its last resize
    std::shared_ptr<DesignTopPanel> panel;
    engine::DisplayObjectPtr background;
    std::vector<std::weak_ptr<DesignScene>> receivers; // scenes shown and taking frames
    std::vector<std::shared_ptr<DesignScene>> frameSnapshot;
    PlayStateHook playHook;
    FrontScreens screens;
};

// Built on first use: the static registrars already ask for the engine through
// registerSceneFactory before main, when a namespace-level object might not be constructed yet.
Bound& bound() {
    static Bound b;
    return b;
}

std::map<std::string, SceneFactory>& factories() {
    static std::map<std::string, SceneFactory> f; // filled at static start-up, before main
    return f;
}

TopPanelFactory& topPanelFactory() {
    static TopPanelFactory f;
    return f;
}

// rfind with start 0 can match only at the beginning, so this is a prefix test: "menu" becomes
// "GameViews.menu", and "GameViews.menu" stays as it is.
std::string moduleName(const std::string& name) {
    return name.rfind(viewPrefix, 0) == 0 ? name : std::string(viewPrefix) + name;
}

// Gives nothing both for an absent name and for an unknown one; callers look at `which` again to
// tell the two apart.
std::optional<engine::SceneSlot> slotOf(const std::optional<std::string>& which) {
    if (!which) return std::nullopt;
    if (*which == "current") return engine::SceneSlot::Current;
    if (*which == "previous") return engine::SceneSlot::Previous;
    if (*which == "overlay") return engine::SceneSlot::Overlay;
    return std::nullopt;
}

// The factory is captured by value, so a later replacement in the map does not change this entry;
// registerSceneFactory therefore registers again when an engine is attached.
void registerWithEngine(const std::string& name, const SceneFactory& factory) {
    bound().engine->scenes().registerScene(
        name, [factory]() -> std::shared_ptr<engine::Scene> { return factory ? factory() : nullptr; });
}

bool backKey() {
    // Only Android has a back key; the iOS back button of the top panel takes the same path.
    if (platform.this_ != PlatformDescriptor::android) return false;
    // Input waits while a scene change runs: the scene coming in is already current, and a second
    // back key during the fade to the menu would end the app from a menu not yet shown.
    if (auto* e = bound().engine; e && e->scenes().isTransitioning()) return true;
    if (auto front = frontScene(); front && front->hasDeviceBackButtonCallback())
        front->deviceBackButtonCallback();
    return true; // consumed either way: the system never acts on it
}

// Delivers from a snapshot because a frame handler may open or close scenes, which changes the
// receiver list and would invalidate the loop. A scene added during the pass gets its first frame
// in the next one.
void deliverFrames(const engine::FrameEvent& frame) {
    auto& b = bound();
    b.frameSnapshot.clear();
    for (const auto& w : b.receivers)
        if (auto s = w.lock()) b.frameSnapshot.push_back(std::move(s));
    // Checked just before the call: an earlier scene's handler may have hidden this one after the
    // snapshot was taken.
    for (const auto& s : b.frameSnapshot)
        if (s->receivesFrames()) s->deliverFrame(frame);
    // Drops the strong pointers now, so that a scene removed during the pass is not held until the
    // next frame.
    b.frameSnapshot.clear();
}

SceneCreateParams normalised(std::optional<SceneCreateParams> params) {
    SceneCreateParams p = params ? std::move(*params) : SceneCreateParams{};
    if (!p.parentCallback) p.parentCallback = [](const ParentEvent&) {};
    return p;
}

} // namespace

// Returns true so that the registration macro can initialise a static with it. The new factory
// replaces the old one in the map, and when an engine is attached it is passed on at once, since
// attach has already gone through the map.
bool registerSceneFactory(const std::string& name, SceneFactory factory) {
    auto& f = factories();
    if (f.count(name)) utils::printLine("designScene: " + name + " registered twice; the last one is kept");
    f[name] = factory;
    if (bound().engine) registerWithEngine(name, factory);
    return true;
}

const std::map<std::string, SceneFactory>& sceneFactories() {
    return factories();
}

bool registerTopPanelFactory(TopPanelFactory factory) {
    topPanelFactory() = std::move(factory);
    return true;
}

const TopPanelFactory& registeredTopPanelFactory() {
    return topPanelFactory();
}

std::string withoutPrefix(const std::string& sceneName) {
    const std::string prefix = viewPrefix;
    return sceneName.rfind(prefix, 0) == 0 ? sceneName.substr(prefix.size()) : sceneName;
}

// Attaching again first undoes the earlier binding. Factories registered up to now are handed over
// here, later ones by registerSceneFactory.
void attach(engine::Engine& engine, GameModel* model) {
    if (bound().engine) detach();
    auto& b = bound();
    b.engine = &engine;
    b.model = model;
    for (const auto& [name, factory] : factories())
        registerWithEngine(name, factory);
    b.backKey = engine.runtime().addBackKeyListener([] { return backKey(); });
    b.frames = engine.runtime().addEnterFrameListener([](const engine::FrameEvent& f) { deliverFrames(f); });
    engine.graph().touches().setMultitouch(true);
    designAnimation::registerShineFilter();
    engine::App& app = engine.app();
    // The new size is stored before the metrics are told, because the screen source below reads it
    // from there.
    b.resize = app.onResize([](int w, int h) {
        bound().drawable = std::pair(w, h);
        designDisplay::onResize();
    });
    designDisplay::setScreenSource([&app] {
        const auto& d = app.device();
        // Until the first resize the device's screen size counts. With a 1920 × 1080 device and a
        // window resized to 1280 × 720, the source reports 1280 × 720 from then on.
        const auto size = bound().drawable.value_or(std::pair(d.screenWidth, d.screenHeight));
        return designDisplay::ScreenFacts{.pixelWidth = static_cast<double>(size.first),
                                          .pixelHeight = static_cast<double>(size.second),
                                          .safeTop = d.safeArea.top,
                                          .safeLeft = d.safeArea.left,
                                          .safeBottom = d.safeArea.bottom,
                                          .safeRight = d.safeArea.right,
                                          .statusBarHeight = d.statusBarHeight,
                                          .android = d.platform == engine::Platform::Android};
    });
    designDisplay::updateSizes(); // usable metrics at once; the first scene measures again
    // The pointer leads into the static record. detach assigns a fresh record in place, so the
    // address stays the same, but the model is still disconnected there.
    if (model) model->setScreens(&b.screens);
}

// Does nothing when no engine is attached. The model is disconnected first, so that it cannot send
// events to scenes that are being removed. Scenes go before the panel because DesignScene::destroy
// may still have to move the panel back onto the stage.
void detach() {
    auto& b = bound();
    if (!b.engine) return;
    if (b.model) b.model->setScreens(nullptr);
    b.engine->runtime().removeBackKeyListener(b.backKey);
    b.engine->runtime().removeEnterFrameListener(b.frames);
    b.engine->app().removeResizeListener(b.resize);
    // Scenes go first, while the engine and the model they use still exist.
    b.engine->scenes().removeAll();
    b.receivers.clear();
    if (b.panel && b.panel->view()) b.panel->view()->removeSelf();
    b.panel.reset();
    if (b.background) b.background->removeSelf();
    designDisplay::reset();
    designDisplay::setScreenSource(nullptr);
    // The resources set for drawing without an engine outlive the binding; everything else, the
    // play hook included, is cleared with the record.
    auto* resources = b.resources;
    b = Bound{};
    b.resources = resources;
}

bool isAttached() {
    return bound().engine != nullptr;
}

engine::Engine& boundEngine() {
    return *bound().engine;
}

engine::Resources& resources() {
    auto& b = bound();
    if (b.engine) return b.engine->resources();
    if (!b.resources) {
        static engine::FakeResources none; // texts measure, nothing is drawn
        utils::printLine("designScene: no engine attached; texts and images are not drawn");
        b.resources = &none;
    }
    return *b.resources;
}

void setResources(engine::Resources* r) {
    bound().resources = r;
}

GameModel* model() {
    return bound().model;
}

// The overlay path passes no effect on, whatever the options say. Without an engine the result is
// false.
bool gotoScene(const NavigationOptions& options) {
    auto& b = bound();
    if (!b.engine) return false;
    auto& scenes = b.engine->scenes();
    const std::string module = moduleName(options.name);
    SceneCreateParams record = normalised(options.params);
    // Set after the caller's record was taken over, so isModal decides and a `modal` value in the
    // given params has no effect.
    record.modal = options.isModal;
    // DesignScene::create casts back to exactly SceneCreateParams; any other type in here would
    // reach the screen as an empty record.
    std::any params = std::move(record);
    if (options.isModal)
        return scenes.showOverlay(module, {.kind = engine::OverlayKind::Modal,
                                           .effect = Effect::None,
                                           .time = options.time,
                                           .params = std::move(params)});
    return scenes.gotoScene(
        module,
        {.effect = options.effect.value_or(Effect::None), .time = options.time, .params = std::move(params)});
}

void hideOverlay(const HideOverlayOptions& options) {
    if (auto* e = bound().engine)
        e->scenes().hideOverlay(
            {.recycleOnly = options.recycleOnly, .effect = options.effect, .time = options.time});
}

bool removeScene(const std::string& name) {
    auto* e = bound().engine;
    return e && e->scenes().removeScene(moduleName(name));
}

std::optional<std::string> getSceneName(std::optional<std::string> which) {
    auto* e = bound().engine;
    if (!e) return std::nullopt;
    if (auto slot = slotOf(which)) return e->scenes().sceneName(*slot);
    // An unknown name ends here; falling through would answer it with the front scene's name.
    if (which) return std::nullopt;
    if (e->scenes().hasOverlay()) return e->scenes().sceneName(engine::SceneSlot::Overlay);
    return e->scenes().sceneName(engine::SceneSlot::Current);
}

bool isSceneHasOverlay() {
    auto* e = bound().engine;
    return e && e->scenes().hasOverlay();
}

std::shared_ptr<DesignScene> getSceneReference(std::optional<std::string> which) {
    auto* e = bound().engine;
    if (!e) return nullptr;
    std::shared_ptr<engine::Scene> s;
    if (auto slot = slotOf(which))
        s = e->scenes().scene(*slot);
    else if (!which)
        s = e->scenes().hasOverlay() ? e->scenes().scene(engine::SceneSlot::Overlay)
                                     : e->scenes().scene(engine::SceneSlot::Current);
    // Null when the slot is empty or holds an engine scene that is not a DesignScene.
    return std::dynamic_pointer_cast<DesignScene>(s);
}

std::shared_ptr<DesignScene> frontScene() {
    return getSceneReference();
}

// Runs once per binding: a panel that exists is kept. It is stored before newPanel is called, so
// topPanel() already answers while the panel builds itself; the tap mapping is installed only
// after that.
void newTopPanel() {
    auto& b = bound();
    if (b.panel || !b.engine) return;
    if (!topPanelFactory()) {
        utils::printLine("designScene: no top panel module");
        return;
    }
    b.panel = topPanelFactory()();
    if (!b.panel) return;
    b.panel->newPanel();
    if (auto v = b.panel->view()) b.engine->stage().insert(v);
    b.panel->topPanelTapFunctions = [](const std::string& tap) { return topPanelTapFunctions(tap); };
}

void addBackgroundStage() {
    auto& b = bound();
    if (!b.engine || b.background) return;
    auto image = designImage::backgrounImage({.group = nullptr, .image = "backgroundGame", .k = 1});
    image->removeSelf(); // made in a group of its own; it belongs to the stage
    image->setName("stage.background");
    b.background = image;
    // Beneath the scene layer: it shows wherever a scene is transparent, also during transitions.
    b.engine->stage().insert(0, image);
}

DesignTopPanel* topPanel() {
    return bound().panel.get();
}

// The borders lie one unit inside the field's edges, measured from its centre. If the fitted size
// is the full 1424 × 848, they are ±711 across and ±423 down, with top negative.
GameFieldSizeAndBorders gameFieldSizeAndBorders() {
    const auto size = designDisplay::optimalScreenSize(
        {.width = 1424, .height = 848, .maxWidth = designDisplay::screenW * 0.99});
    return {.fieldSize = {.width = size.width, .height = size.height},
            .borders = {.left = -(size.width / 2 - 1),
                        .right = size.width / 2 - 1,
                        .top = -(size.height / 2 - 1),
                        .bottom = size.height / 2 - 1}};
}

// DesignScene::topPanelTap compares against these same strings, so a new or renamed operation
// needs a change in both places.
std::string topPanelTapFunctions(const std::string& tapName) {
    if (tapName == "back") return "deviceBackButtonCallback";
    if (tapName == "settings") return "showSettings";
    if (tapName == "coin") return "showCoins";
    if (tapName == "key") return "showKeys";
    return "";
}

void setPlayStateHook(PlayStateHook hook) {
    bound().playHook = std::move(hook);
}

// Later writers win: the panel type comes first, the model's fields overwrite equal keys, then the
// hook extends "play" if it is an object, and the current scene adds its own fields last.
// "current" is asked for by name, so an open overlay adds nothing. Without a model only the panel
// type is written.
void fillDriverState(nlohmann::json& state) {
    auto& b = bound();
    state["panel"] = b.panel ? nlohmann::json(b.panel->panelType()) : nlohmann::json(nullptr);
    if (!b.model) return;
    const Json model = b.model->modelState();
    for (auto it = model.begin(); it != model.end(); ++it)
        state[it.key()] = it.value();
    if (b.playHook && state.contains("play") && state["play"].is_object()) b.playHook(state["play"]);
    if (auto current = getSceneReference("current")) current->extendDriverState(state);
}

namespace detail {
// An earlier entry of the same scene is erased before it is appended, so a scene shown twice still
// gets each frame once. Expired entries are swept out on the way.
void addFrameReceiver(const std::shared_ptr<DesignScene>& s) {
    auto& r = bound().receivers;
    r.erase(std::remove_if(r.begin(), r.end(),
                           [&](const std::weak_ptr<DesignScene>& w) {
                               auto l = w.lock();
                               return !l || l == s;
                           }),
            r.end());
    r.push_back(s);
}
void removeFrameReceiver(const DesignScene* s) {
    auto& r = bound().receivers;
    r.erase(std::remove_if(r.begin(), r.end(),
                           [&](const std::weak_ptr<DesignScene>& w) {
                               auto l = w.lock();
                               return !l || l.get() == s;
                           }),
            r.end());
}
// Null without an engine; callers must check it before they start a tween.
engine::Transitions* transitions() {
    auto* e = bound().engine;
    return e ? &e->transitions() : nullptr;
}
void reportScreen(const std::string& name) {
    analytics::logAppStats({.t = serviceConfigs._anal.types.screenName, .params = {{"name", name}}});
}
// Appends the panel to the scene's view, so that it lies above the scene's own content but goes
// beneath an overlay together with the scene.
void panelIntoScene(const engine::GroupPtr& view) {
    auto& b = bound();
    if (b.panel && b.panel->view() && view) view->insert(b.panel->view());
}
void panelOntoStage() {
    auto& b = bound();
    if (b.panel && b.panel->view() && b.engine) b.engine->stage().insert(b.panel->view());
}
} // namespace detail

} // namespace designScene

// ---- DesignScene

using namespace designScene;

void DesignScene::showCoins() {
    showOfferOverlay({.name = "shop", .parentCallback = {}});
}

void DesignScene::showKeys() {
    showOfferOverlay({.name = "keys", .parentCallback = {}});
}

// The overlay check comes before the panel is moved and the screen reported, so a refused call
// leaves no trace. The options are taken by value because the effect is filled in here.
bool DesignScene::openScene(NavigationOptions options) {
    if (!options.effect) options.effect = Effect::CrossFade;
    if (options.isModal) {
        if (isSceneHasOverlay()) return false; // one overlay at a time; nothing moves
        options.effect = Effect::None;         // overlays animate themselves
        detail::panelIntoScene(view());
    }
    detail::reportScreen(withoutPrefix(options.name));
    gotoScene(options);
    return true;
}

// recycleOnly keeps the overlay object for the next opening, which is why create resets its
// per-opening state. The panel returns at once, without waiting for the hide to finish.
void DesignScene::closeOverlay(const CloseOverlayOptions& options) {
    hideOverlay({.recycleOnly = true, .effect = options.effect, .time = options.time});
    detail::panelOntoStage();
}

// create has already put mainView at index 0; inserting the backdrop at 0 as well pushes it
// beneath the dialog. The backdrop fades in within 200 ms while the dialog grows for 500 ms, and
// outBack carries its scale slightly past 1 before it settles.
void DesignScene::onShowModal() {
    auto* tw = detail::transitions();
    auto backdrop = engine::Rect::create(designDisplay::screenFW, designDisplay::screenFH);
    backdrop->setPosition(designDisplay::centerX, designDisplay::centerY);
    backdrop->setFillColor(designColor::fade);
    backdrop->setAlpha(0);
    if (view()) view()->insert(0, backdrop);
    modalBackdrop_ = backdrop;
    if (mainView) {
        mainView->setScale(0.01, 0.01);
        mainView->setAlpha(0);
    }
    if (!tw) return;
    tw->to(backdrop, {.time = 200, .alpha = 1});
    if (mainView)
        tw->to(mainView,
               {.time = 500, .transition = engine::easing::outBack, .xScale = 1, .yScale = 1, .alpha = 1});
}

void DesignScene::onHideModal(std::function<void()> callback) {
    // The flag stays set until create runs for the next opening.
    if (closing_) return; // a second close (a double tap) must not report twice
    closing_ = true;
    // The tween's callback holds the scene weakly: if the scene is gone before the animation ends,
    // neither callback is called.
    std::weak_ptr<DesignScene> self = weak_from_this();
    auto finish = [self, callback = std::move(callback)] {
        auto s = self.lock();
        if (!s) return;
        // The overlay is closed before the opener hears of it, so that the opener's reaction
        // starts from a closed overlay.
        s->closeOverlay();
        // A copy, because the callback may navigate, and a create on this same object would
        // replace sceneCreateParams while its function is still running.
        const auto parentCallback = s->sceneCreateParams.parentCallback;
        if (parentCallback) parentCallback({.event = "onClose"});
        if (callback) callback();
    };
    auto* tw = detail::transitions();
    // With nothing to animate, the close and both callbacks happen within this call.
    if (!tw || !mainView) {
        finish();
        return;
    }
    tw->to(mainView, {.time = 200,
                      .transition = engine::easing::inBack,
                      .xScale = 0.01,
                      .yScale = 0.01,
                      .alpha = 0,
                      .onComplete = std::move(finish)});
}

// Back and settings ask the has… method first, as a screen need not offer them; coins and keys
// have a default here and are called directly.
void DesignScene::topPanelTap(const std::string& tapName) {
    const std::string op = topPanelTapFunctions(tapName);
    if (op == "deviceBackButtonCallback") {
        if (hasDeviceBackButtonCallback()) deviceBackButtonCallback();
    } else if (op == "showSettings") {
        if (hasShowSettings()) showSettings();
    } else if (op == "showCoins") {
        showCoins();
    } else if (op == "showKeys") {
        showKeys();
    }
}

// The opener is passed weakly, so opener and overlay do not keep each other alive. An empty
// parentCallback is replaced by one that does nothing in gotoScene. If an overlay is already open,
// openScene refuses and nothing happens.
void DesignScene::showOfferOverlay(const ShowOfferOverlayArgs& args) {
    openScene({.name = "OfferOverlay",
               .effect = std::nullopt,
               .time = 250,
               .isModal = true,
               .params = SceneCreateParams{.parentCallback = args.parentCallback,
                                           .parent = weak_from_this(),
                                           .viewData = OverlayViewData{.name = args.name}}});
}

// Runs for every opening, also on an overlay object that is used again, so the parameters, the
// closing flag and the display group are all set anew.
void DesignScene::create(const engine::SceneEvent& event) {
    // The pointer form of any_cast gives null for another type instead of throwing; the screen
    // then starts with an empty record.
    const auto* params = event.params ? std::any_cast<SceneCreateParams>(event.params) : nullptr;
    sceneCreateParams = params ? *params : SceneCreateParams{};
    if (!sceneCreateParams.parentCallback) sceneCreateParams.parentCallback = [](const ParentEvent&) {};
    closing_ = false;
    modalBackdrop_.reset();
    mainView = engine::Group::create();
    mainView->setPosition(designDisplay::centerX, designDisplay::centerY);
    if (view()) view()->insert(0, mainView);
    // Loaded when the first screen that shows it opens, not before the first menu frame.
    if (!sceneCreateParams.modal && !coversStageBackground()) addBackgroundStage();
    // Last, so that the screen finds mainView and its parameters ready. The event refers to the
    // scene's own copy, not to the manager's event.
    onCreate({.params = sceneCreateParams});
}

// Frames are switched on in the Will phase, before onShow, so the screen already gets them during
// the transition.
void DesignScene::show(const engine::SceneEvent& event) {
    if (event.phase == engine::ScenePhase::Will) {
        enterFramePrevEventTime.reset(); // the first frame of every showing has delta 0
        receivesFrames_ = true;
        detail::addFrameReceiver(shared_from_this());
    }
    onShow({.phase = event.phase, .parent = dynamic_cast<DesignScene*>(event.parent)});
}

// Frames stop as soon as hiding begins. Clean-up waits for the Did phase and comes after onHide,
// so the screen's handler still has its view.
void DesignScene::hide(const engine::SceneEvent& event) {
    if (event.phase == engine::ScenePhase::Will) {
        receivesFrames_ = false;
        detail::removeFrameReceiver(this);
    }
    onHide({.phase = event.phase, .parent = dynamic_cast<DesignScene*>(event.parent)});
    if (event.phase != engine::ScenePhase::Did) return;
    if (event.parent) {
        // An overlay went, however it was hidden: the panel returns to the top of the stage.
        detail::panelOntoStage();
        return;
    }
    // A regular scene that has been left is destroyed; an overlay's hide names its parent.
    if (auto previous = getSceneName("previous")) removeScene(*previous);
}

void DesignScene::destroy(const engine::SceneEvent&) {
    // The panel lies in this view while an overlay is open; it must not go with it.
    if (auto* panel = topPanel(); panel && panel->view() && view() && panel->view()->parent() == view().get())
        detail::panelOntoStage();
    // Repeated from hide, so that a scene destroyed without being hidden first also leaves the
    // receiver list.
    receivesFrames_ = false;
    detail::removeFrameReceiver(this);
    modalBackdrop_.reset();
    mainView.reset();
}

// Frames at 1000 and 1016 ms give deltas 0 and 16. The time is stored before the handler runs, and
// show clears it, so time spent hidden never appears as one large step.
void DesignScene::deliverFrame(const engine::FrameEvent& frame) {
    const double delta = enterFramePrevEventTime ? frame.time - *enterFramePrevEventTime : 0;
    enterFramePrevEventTime = frame.time;
    onEnterFrame({.event = frame, .deltaTime = delta});
}
