// engine.h — the engine as the game sees it: the app (backend, clock, timers, renderer, device,
// storage, native stand-ins) and the scene graph (stage, input, runtime listeners, tweens, scenes)
// wired into the frame loop, plus the shared entry point of the game and the showcase.
//
// Notes: one Engine per app, passed by reference (no global). Suspending cancels every finger that
// is down, as a phone does. The driver's state gets "scene", "overlay" and "transition" from here.
#pragma once

#include "engine/app.h"
#include "engine/scenegraph.h"

#include <functional>
#include <string>

namespace engine {

class Engine {
public:
    explicit Engine(App& app);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    App& app() { return app_; }
    SceneGraph& graph() { return graph_; }
    Stage& stage() { return graph_.stage(); }
    Runtime& runtime() { return graph_.runtime(); }
    Transitions& transitions() { return graph_.transitions(); }
    SceneManager& scenes() { return graph_.scenes(); }
    Resources& resources() { return app_.resources(); }
    TimerScheduler& timers() { return app_.timers(); }
    double now() const { return app_.nowMs(); }

private:
    App& app_;
    SceneGraph graph_;
    int systemListener_ = 0;
};

struct GameEntry {
    std::string title = "Kestrelle";
    std::string resourceRoot;
    std::string defaultFont = "/usr/share/fonts/truetype/crosextra/Carlito-Bold.ttf";
    ExtraOptions extraOptions;   // the app's own options, found in App::config().options.extra
    std::string extraUsage;      // the app's own options as the usage line shows them
    double headlessRunMs = 1000; // headless without the driver: virtual time run before quitting
    // When set, picks the resource root from the options (e.g. the app's own --resources).
    std::function<std::string(const LaunchOptions&)> resourceRootFor;
    // Builds the app's content once the backend is open; false stops the start (it has printed why).
    std::function<bool(Engine&)> setup;
    // Runs once the driver or the loop has ended (and after a failed setup), while the engine still
    // works: the app lets go of what it built on it.
    std::function<void(Engine&)> teardown;
};

// Parses the options (printing each bad one and stopping), opens the window or the headless
// surface, runs setup, then the driver on standard input (--driver) or the window loop.
int runMain(int argc, char** argv, const GameEntry& entry);

} // namespace engine
