// scene.h — the scene system: one current scene, at most one overlay, and the transitions between
// scenes.
//
// Scenes are made by factories registered under their module name ("GameViews.menu"). A scene
// object is made on its first visit and its view (a group in the scene layer) is built by create();
// removeScene destroys the view and, unless recycleOnly, forgets the object, so the next visit makes
// a fresh one. Order of a change from A to B: B.create (first visit), A.hide(will), B.show(will),
// the transition, A.hide(did), B.show(did).
//
// Notes: while a transition runs a transparent blocker on top of the stage swallows new touches and
// taps (fingers already down keep their focus); a modal overlay puts one beneath its view, so the
// scene under it gets none. A navigation asked for from inside a scene event runs right after the
// current one has finished; one asked for during a transition first brings that transition to its
// end. Transitions advance in update(now), which the frame loop calls with the tweens.
#pragma once

#include "engine/display.h"

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class Scene;

enum class ScenePhase : uint8_t { Will, Did };

struct SceneEvent {
    ScenePhase phase = ScenePhase::Will;
    const std::any* params = nullptr; // the navigation's parameters (create and show)
    Scene* parent = nullptr;          // for an overlay: the scene beneath it
};

// A screen. Subclasses build into view() and react to the events; every hook may navigate.
class Scene {
public:
    virtual ~Scene() = default;

    virtual void create(const SceneEvent&) {}
    virtual void show(const SceneEvent&) {}
    virtual void hide(const SceneEvent&) {}
    virtual void destroy(const SceneEvent&) {}

    const GroupPtr& view() const { return view_; } // null before create and after destroy
    const std::string& sceneName() const { return name_; }
    const std::any& params() const { return params_; } // of the navigation that showed it last

private:
    friend class SceneManager;
    GroupPtr view_;
    std::string name_;
    std::any params_;
};

using SceneFactory = std::function<std::shared_ptr<Scene>()>;

enum class SceneEffect : uint8_t { None, CrossFade, Fade, ZoomInOutFade };
// "crossFade", "fade", "zoomInOutFade"; anything else (and "") is None.
SceneEffect sceneEffectByName(std::string_view name);

struct GotoOptions {
    SceneEffect effect = SceneEffect::None;
    double time = 500; // ms
    std::any params;
};

enum class OverlayKind : uint8_t { Modal, NonModal };

struct OverlayOptions {
    OverlayKind kind = OverlayKind::Modal;
    SceneEffect effect = SceneEffect::None;
    double time = 500;
    std::any params;
};

struct HideOverlayOptions {
    bool recycleOnly = false; // keep the scene object, drop only its view
    SceneEffect effect = SceneEffect::None;
    double time = 50;
};

enum class SceneSlot : uint8_t { Current, Previous, Overlay };

struct CanvasSize {
    double width = 750, height = 1334; // canvas units
};

class SceneManager {
public:
    // Scenes are shown inside `layer`; zoom effects scale them about the centre of `canvas`.
    explicit SceneManager(GroupPtr layer, CanvasSize canvas = {});
    ~SceneManager();
    SceneManager(const SceneManager&) = delete;
    SceneManager& operator=(const SceneManager&) = delete;

    void registerScene(std::string name, SceneFactory factory);
    bool hasScene(const std::string& name) const { return factories_.count(name) > 0; }

    // Changes the current scene. False (one printed line) for an unknown name or the scene already
    // current; an open overlay is hidden first.
    bool gotoScene(const std::string& name, GotoOptions options = {});
    // Opens an overlay over the current scene; false when one is open already (nothing changes) or
    // the name is unknown.
    bool showOverlay(const std::string& name, OverlayOptions options = {});
    void hideOverlay(HideOverlayOptions options = {});
    // Destroys a scene's view (and forgets the object unless recycleOnly); the current scene and the
    // open overlay are not removed.
    bool removeScene(const std::string& name, bool recycleOnly = false);
    // At the end of the app: ends any transition, destroys every scene's view (current and overlay
    // too) and lets go of every scene object, while what they hold on to still exists.
    void removeAll();

    std::optional<std::string> sceneName(SceneSlot which) const;
    std::shared_ptr<Scene> scene(SceneSlot which) const;
    bool hasOverlay() const { return overlay_ != nullptr; }
    bool isTransitioning() const { return transition_.has_value(); }
    // A request made from a scene event of a queued request runs at the next update; the frame
    // loop keeps running frames (it does not sleep) while one waits.
    bool hasPendingRequests() const { return !pending_.empty(); }
    bool isLoaded(const std::string& name) const { return loaded_.count(name) > 0; }

    // Advances a running transition to frame time `nowMs`.
    void update(double nowMs);

    const GroupPtr& layer() const { return layer_; }

private:
    enum class Kind : uint8_t { Change, OverlayIn, OverlayOut };
    struct Running {
        Kind kind;
        SceneEffect effect;
        double startMs, time;
        std::shared_ptr<Scene> from, to; // OverlayIn: to = overlay; OverlayOut: from = overlay
        HideOverlayOptions hide;
    };
    struct Request {
        enum class What : uint8_t { Goto, Overlay, HideOverlay } what;
        std::string name;
        GotoOptions go;
        OverlayOptions overlay;
        HideOverlayOptions hide;
    };

    std::shared_ptr<Scene> load(const std::string& name, const std::any& params);
    void startChange(const std::string& name, GotoOptions options);
    void startOverlay(const std::string& name, OverlayOptions options);
    void startHideOverlay(HideOverlayOptions options);
    void launch(Running r);
    void apply(const Running& r, double progress);
    void finish();
    void runPending();
    void block(bool on);
    void resetView(const GroupPtr& v);
    void destroyView(Scene& s);

    GroupPtr layer_;
    CanvasSize canvas_;
    std::map<std::string, SceneFactory> factories_;
    std::map<std::string, std::shared_ptr<Scene>> loaded_;
    std::shared_ptr<Scene> current_, overlay_;
    std::optional<std::string> previous_;
    std::optional<Running> transition_;
    std::vector<Request> pending_;
    DisplayObjectPtr blocker_;      // during transitions, on top of the stage
    DisplayObjectPtr modalBlocker_; // beneath a modal overlay
    double nowMs_ = 0;
    int busy_ = 0;
    int pendingDepth_ = 0;
};

// A transparent touch sink: takes every touch and tap on its area and does nothing with them.
DisplayObjectPtr newTouchBlocker(double x, double y, double width, double height);

} // namespace engine
