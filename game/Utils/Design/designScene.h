// designScene.h — the scene contract every screen follows, the registry of scene factories, the
// stage layers (background, scenes, top panel), back-key and top-panel routing, and the play field.
//
// A screen is a subclass of DesignScene that registers its own factory under its module name:
//
//     class MenuScene final : public DesignScene {
//         void onCreate(const designScene::CreateEvent& event) override { ... }
//     };
//     DESIGN_SCENE_REGISTER(MenuScene, "GameViews.menu");
//
// Notes:
// - Registration needs no edit to a shared file; the executable and the tests link kestrelle_ui
//   whole, so the static registrars are kept.
// - A regular scene is destroyed as soon as it has been left; whatever must survive a visit lives
//   in the model. An overlay's object persists between openings, its display tree does not.
// - designScene works on the engine bound by designScene::attach (one per app); nothing here throws.
#pragma once

#include "GameModel/GameModel.h"

#include "engine/engine.h"

#include <nlohmann/json.hpp>

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

class DesignScene;
class DesignTopPanel;

namespace designScene {

// What a modal overlay tells its opener once it has gone: event == "onClose".
struct ParentEvent {
    std::string event;
};
using ParentCallback = std::function<void(const ParentEvent&)>;

// The parameter record of a navigation, kept by the opened scene as sceneCreateParams.
struct SceneCreateParams {
    ParentCallback parentCallback = [](const ParentEvent&) {}; // never empty after a navigation
    std::weak_ptr<DesignScene> parent;                         // the opener; nothing depends on it
    std::any viewData;  // the opened screen's own input (a struct its header defines)
    bool modal = false; // set by the navigation: the screen opens as a modal overlay
};

// The viewData of the shop overlay (and any overlay that reads only a page name).
struct OverlayViewData {
    std::string name;
};

using Effect = engine::SceneEffect; // None, CrossFade, Fade, ZoomInOutFade

// Navigation options of gotoScene and of a scene's openScene.
struct NavigationOptions {
    std::string name;                        // "menu"; the module is "GameViews." + name
    std::optional<Effect> effect;            // default: none for gotoScene, crossFade for openScene
    double time = 250;                       // ms
    bool isModal = false;                    // open as a modal overlay over the current scene
    std::optional<SceneCreateParams> params; // default: a do-nothing parentCallback
};

struct HideOverlayOptions {
    bool recycleOnly = false; // drop the display tree, keep the overlay object
    Effect effect = Effect::None;
    double time = 50; // ms
};

struct CloseOverlayOptions {
    Effect effect = Effect::None;
    double time = 50; // ms
};

// Handed to onCreate.
struct CreateEvent {
    const SceneCreateParams& params;
};

// Handed to onShow and onHide for each phase.
struct PhaseEvent {
    engine::ScenePhase phase = engine::ScenePhase::Will;
    DesignScene* parent = nullptr; // for an overlay: the scene beneath it
};

// Handed to onEnterFrame every frame while the scene is shown.
struct FrameRecord {
    engine::FrameEvent event; // event.time in ms
    double deltaTime = 0;     // ms since the previous frame delivered to this scene; 0 on the first
};

struct ShowOfferOverlayArgs {
    std::string name;              // page: "shop", "keys", ...
    ParentCallback parentCallback; // empty: one that does nothing
};

// Size of the play field (canvas units) and its borders around the field's centre.
struct FieldSize {
    double width = 0, height = 0;
};
struct FieldBorders {
    double left = 0, right = 0, top = 0, bottom = 0;
};
struct GameFieldSizeAndBorders {
    FieldSize fieldSize;
    FieldBorders borders;
};

// Registry of scene factories by module name ("GameViews.menu"). A second registration of the same
// name replaces the first (one printed line).
using SceneFactory = std::function<std::shared_ptr<DesignScene>()>;
bool registerSceneFactory(const std::string& moduleName, SceneFactory factory);
const std::map<std::string, SceneFactory>& sceneFactories();
// The top panel's module ("GameViews.TopPanel") registers here.
using TopPanelFactory = std::function<std::shared_ptr<DesignTopPanel>()>;
bool registerTopPanelFactory(TopPanelFactory factory);
const TopPanelFactory& registeredTopPanelFactory();

inline constexpr const char* viewPrefix = "GameViews."; // filesPath.view
// "GameViews.menu" -> "menu"; other names as they stand.
std::string withoutPrefix(const std::string& sceneName);

// Binds the toolkit to the engine: every registered factory goes into its scene manager, the back
// key listener is installed (Android only routes it), multitouch is switched on, and `model` (may
// be null in tests) gets the front scene for its model events and panel refreshes. Call once,
// before the first scene opens; detach() undoes it (before the engine goes).
void attach(engine::Engine& engine, GameModel* model);
void detach();
bool isAttached();
engine::Engine& boundEngine();                   // only while attached
engine::Resources& resources();                  // the attached engine's, else the one set below
void setResources(engine::Resources* resources); // for tests that draw without an engine
GameModel* model();                              // null when none was given

// Navigation and queries.
bool gotoScene(const NavigationOptions& options);
void hideOverlay(const HideOverlayOptions& options = {});
bool removeScene(const std::string& name); // "menu" or "GameViews.menu"
// which: "current", "previous", "overlay"; none: the overlay's name when one is open, else the
// current scene's. Names carry the "GameViews." prefix.
std::optional<std::string> getSceneName(std::optional<std::string> which = std::nullopt);
bool isSceneHasOverlay();
std::shared_ptr<DesignScene> getSceneReference(std::optional<std::string> which = std::nullopt);
// The open overlay, else the current scene.
std::shared_ptr<DesignScene> frontScene();

// Stage layers, bottom to top: background, scenes, top panel.
void newTopPanel(); // once; keeps it as topPanel()
// The "backgroundGame" cover image beneath every scene, from the first regular scene that shows it
// (one whose coversStageBackground is false) until the end; a second call does nothing.
void addBackgroundStage();
DesignTopPanel* topPanel(); // null until newTopPanel ran

GameFieldSizeAndBorders gameFieldSizeAndBorders();

// Tap name -> scene operation name: "back" -> "deviceBackButtonCallback", "settings" ->
// "showSettings", "coin" -> "showCoins", "key" -> "showKeys", else "".
std::string topPanelTapFunctions(const std::string& tapName);

// The driver's "play" field: the model's record, extended by the play scene's hook (canvas
// positions of zones) when one is set; the hook is cleared by passing an empty function.
using PlayStateHook = std::function<void(nlohmann::json& play)>;
void setPlayStateHook(PlayStateHook hook);
// Fills scene, overlay, panel and the model's fields (balances, indices, study, play) into `state`.
void fillDriverState(nlohmann::json& state);

} // namespace designScene

// The top panel as the framework sees it; the "GameViews.TopPanel" module implements it.
class DesignTopPanel {
public:
    virtual ~DesignTopPanel() = default;
    virtual void newPanel() = 0;               // builds the panel's display tree
    virtual engine::GroupPtr view() const = 0; // what goes on the stage
    virtual void updatePanel() {}              // counters move to the current balances
    virtual std::string panelType() const = 0; // "menu", "game", … for the driver's state
    // Installed by newTopPanel: tap name -> scene operation name.
    std::function<std::string(const std::string&)> topPanelTapFunctions;
};

// A screen. The framework operations may be overridden; onCreate must be.
class DesignScene : public engine::Scene, public std::enable_shared_from_this<DesignScene> {
public:
    using CreateEvent = designScene::CreateEvent;
    using PhaseEvent = designScene::PhaseEvent;
    using FrameRecord = designScene::FrameRecord;

    DesignScene() = default;
    ~DesignScene() override = default;

    // Placed at the screen centre, beneath everything the screen adds; overlays build their
    // dialog in it, centred on the origin.
    engine::GroupPtr mainView;
    designScene::SceneCreateParams sceneCreateParams;
    std::optional<double> enterFramePrevEventTime; // ms; none before the first frame

    // Written by each screen.
    virtual void onCreate(const CreateEvent& event) = 0;
    // What the back key and the top panel's back button do; false when the screen has none (the
    // key is still consumed).
    virtual bool hasDeviceBackButtonCallback() const { return false; }
    virtual void deviceBackButtonCallback() {}
    virtual bool hasShowSettings() const { return false; }
    virtual void showSettings() {}
    // True for a screen whose own opaque background hides the stage background everywhere (the
    // preload scene, the menu): the stage background is not loaded for it.
    virtual bool coversStageBackground() const { return false; }

    // Supplied by the framework; a screen may replace them.
    virtual void onShow(const PhaseEvent&) {}
    virtual void onHide(const PhaseEvent&) {}
    virtual void modelCallback(const ModelEvent&) {}
    virtual void onEnterFrame(const FrameRecord&) {}
    virtual void showCoins();
    virtual void showKeys();
    // The current scene's own fields of the driver's state (what its labels read); none by default.
    virtual void extendDriverState(nlohmann::json&) const {}

    // Navigation from this scene; false when refused (a modal overlay while one is open).
    bool openScene(designScene::NavigationOptions options);
    void closeOverlay(const designScene::CloseOverlayOptions& options = {});
    // The opening animation of a modal overlay: call first thing in onCreate.
    void onShowModal();
    // The closing animation, then the close, then parentCallback({"onClose"}), then `callback`.
    void onHideModal(std::function<void()> callback = {});
    // Routes a top panel tap to this scene's operation (nothing for an unknown name).
    void topPanelTap(const std::string& tapName);
    void showOfferOverlay(const designScene::ShowOfferOverlayArgs& args);

    // The name without "GameViews." ("menu").
    std::string shortName() const { return designScene::withoutPrefix(sceneName()); }

    // engine::Scene, wired to the operations above.
    void create(const engine::SceneEvent& event) final;
    void show(const engine::SceneEvent& event) final;
    void hide(const engine::SceneEvent& event) final;
    void destroy(const engine::SceneEvent& event) final;

    // For the framework: delivers one frame while shown.
    void deliverFrame(const engine::FrameEvent& frame);
    bool receivesFrames() const { return receivesFrames_; }

private:
    bool receivesFrames_ = false;
    bool closing_ = false; // onHideModal has started
    engine::DisplayObjectPtr modalBackdrop_;
};

// Registers `Type` (default-constructible DesignScene) under `moduleName` at static start-up.
#define DESIGN_SCENE_REGISTER(Type, moduleName)                                                              \
    static const bool designSceneRegistered_##Type [[maybe_unused]] =                                        \
        ::designScene::registerSceneFactory(moduleName, [] { return std::make_shared<Type>(); })

// Registers the top panel class `Type` (default-constructible DesignTopPanel).
#define DESIGN_TOP_PANEL_REGISTER(Type)                                                                      \
    static const bool designTopPanelRegistered_##Type [[maybe_unused]] =                                     \
        ::designScene::registerTopPanelFactory([] { return std::make_shared<Type>(); })
