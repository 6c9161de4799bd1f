/*
 * Ties a scene graph to an App and runs a whole program from its command line. The Engine makes
 * its graph the app's client and adds a system listener, a state provider and a render service
 * that read the graph and the renderer. runMain parses the options, opens the app, builds the
 * Engine on it and runs the entry's setup. Control then goes to the stdio driver, to a short
 * headless run or to the app's own loop.
 */
#include "engine/engine.h"

#include "app/frame_description.h"
#include "engine/driver.h"

#include <cstdio>
#include <fstream>

#ifdef __EMSCRIPTEN__
#include "platform/web/emscripten/page.h"
#endif

namespace engine {

Engine::Engine(App& app)
    : app_(app), graph_({.canvas = {app.config().canvasWidth, app.config().canvasHeight}}) {
    // Suspend cancels the touches in progress, stamped with the app's clock. The id is kept
    // because the destructor needs it to take this listener off again.
    systemListener_ = app_.onSystemEvent([this](SystemEvent e) {
        if (e == SystemEvent::Suspend) graph_.touches().cancelAll(app_.nowMs());
    });
    app_.setClient(&graph_);
    // The scene fields of the driver's state; scene names lose their "GameViews." module prefix.
    app_.addStateProvider([this](nlohmann::json& s) {
        // A scene without a name becomes JSON null. Only a leading prefix is cut: "GameViews.Menu"
        // gives "Menu", while "Other.Menu" stays whole.
        auto shortName = [](std::optional<std::string> n) -> nlohmann::json {
            if (!n) return nullptr;
            const std::string prefix = "GameViews.";
            return n->rfind(prefix, 0) == 0 ? n->substr(prefix.size()) : *n;
        };
        s["scene"] = shortName(graph_.scenes().sceneName(SceneSlot::Current));
        // Null stands both for no overlay and for an overlay without a name.
        s["overlay"] =
            graph_.scenes().hasOverlay() ? shortName(graph_.scenes().sceneName(SceneSlot::Overlay)) : nullptr;
        s["transition"] = graph_.scenes().isTransitioning();
    });
    // For the benchmarks: `render frame PATH` writes the last drawn frame as data (its textures'
    // sources, commands and vertices), `render stats` counts the live textures and their bytes,
    // `render finish` waits for the GL.
    app_.registerService("render", [this](const std::vector<std::string>& a) -> nlohmann::json {
        Renderer& r = app_.renderer();
        if (a.size() == 2 && a[0] == "frame") {
            std::ofstream out(a[1], std::ios::binary | std::ios::trunc);
            out << describeFrame(app_.lastDrawList(), r).dump();
            // The flush pushes buffered text out before the test, so a path that would not open
            // and a write that failed both end here.
            if (!out.flush()) return {{"ok", false}, {"error", "cannot write " + a[1]}};
            return {{"ok", true}, {"path", a[1]}};
        }
        if (a.size() == 1 && a[0] == "stats")
            return {{"ok", true}, {"textures", r.liveTextures()}, {"textureBytes", r.textureBytes()}};
        if (a.size() == 1 && a[0] == "finish") {
            r.finish();
            return {{"ok", true}};
        }
        return {{"ok", false}, {"error", "render: frame PATH | stats | finish"}};
    });
}

Engine::~Engine() {
    app_.removeSystemListener(systemListener_);
    // Another client may have been set since the constructor ran; only this graph is taken out.
    if (app_.client() == &graph_) app_.setClient(nullptr);
}

int runMain(int argc, char** argv, const GameEntry& entry) {
    const auto parsed = parseLaunchOptions(argc, argv, entry.extraOptions);
    if (!parsed.errors.empty()) {
        for (const auto& e : parsed.errors)
            std::fprintf(stderr, "%s\n", e.c_str());
        std::fprintf(stderr,
                     "usage: %s [--headless] [--driver] [--documents DIR] [--time EPOCH] [--seed N] "
                     "[--platform ios|android] [--environment simulator|device] [--store apple|google|none] "
                     "[--screen WxH] [--locale xx_YY] [--safe-area T,L,B,R]%s%s%s\n",
                     argc > 0 ? argv[0] : "kestrelle",
                     debugSwitchesBuilt() ? " [--debug mode,service,video]" : "",
                     entry.extraUsage.empty() ? "" : " ", entry.extraUsage.c_str());
        // Bad options give 2, while a failed open or setup gives 1, so a calling script can tell
        // them apart.
        return 2;
    }
#ifdef __EMSCRIPTEN__
    return web::runPage(parsed.options, entry); // the page's script runs the app from here on
#endif
    App app(
        {.options = parsed.options,
         .resourceRoot = entry.resourceRootFor ? entry.resourceRootFor(parsed.options) : entry.resourceRoot,
         .title = entry.title,
         .defaultFont = entry.defaultFont});
    if (!app.open()) {
        std::fprintf(stderr, "%s\n", app.error().c_str());
        return 1;
    }
    Engine engine(app);
    // Used for each exit once the Engine exists, so teardown also runs after a failed setup, while
    // the engine and the app are still alive.
    const auto end = [&](int code) {
        if (entry.teardown) entry.teardown(engine);
        return code;
    };
    if (entry.setup && !entry.setup(engine)) return end(1);
    // Tested before headless, so --driver together with --headless runs the driver and not the
    // smoke start.
    if (parsed.options.driver) {
        Driver driver(app);
        return end(driver.runStdio());
    }
    if (app.isHeadless()) {
        // Headless without the driver: a short run of virtual time, for a quick smoke start.
        app.start();
        app.advance(entry.headlessRunMs);
        app.quit();
        return end(0);
    }
    return end(app.run());
}

} // namespace engine
