// Entry point: the game on the engine, in a window or headless (--headless, --driver for the test
// driver's line protocol on standard input).
//
//   kestrelle [--headless] [--driver] [--documents DIR] [--resources DIR] [--time EPOCH] [--seed N]
//             [--debug mode,service,video] [--platform ios|android] [--environment simulator|device]
//             [--store apple|google|none] [--screen WxH] [--locale xx_YY] [--safe-area T,L,B,R]
//             [--settings FILE] [--cloud DIR] [--gallery]
//
// Start: the model's boot (switches, platform descriptors, timers on the engine's clock, resource
// and documents roots, the service configuration), the wiring of every layer to the engine and to
// our stand-ins of the outside services (wiring.h: links, review prompt, notifications, device
// locale, ad placement, steering), then the first scene on the application-start event; that
// scene runs the loading chain. Every suspend saves (closing the window and the driver's quit send
// one first).
#include "GameModel/GameModel.h"
#include "GameModel/Sounds.h"
#include "GameViews/StageMessagesView.h"
#include "Utils/Design/designScene.h"
#include "Utils/Design/designText.h"
#include "Utils/Utils.h"
#include "Utils/files.h"
#include "Utils/times.h"
#include "config.h"
#include "wiring.h"

#include "engine/effects/sdl_audio.h"
#include "engine/engine.h"
#include "engine/files.h"
#include "engine/storage.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#ifndef KESTRELLE_BUILD_TREE_RESOURCES
#define KESTRELLE_BUILD_TREE_RESOURCES "../../GameResources"
#endif

namespace {

namespace fs = std::filesystem;

constexpr const char* kFirstScene = "PreloadScene";

// Where the game's resources are, the first that holds the level data: --resources; beside the
// program (a copied game: DIR/kestrelle and DIR/GameResources); ../share/games/kestrelle from it
// (an installed one: /usr/games/kestrelle and /usr/share/games/kestrelle); the build tree's
// resources, relative to the program too, so a build runs in place.
struct ResourceRoot {
    std::string folder;
    bool found = false;
};
constexpr const char* kResourceMarker = "dataobjects.json";
std::vector<std::string> resourceCandidates() {
    return {"GameResources", "../share/games/kestrelle", KESTRELLE_BUILD_TREE_RESOURCES};
}

ResourceRoot findResources(const engine::LaunchOptions& o, const std::string& programFolder) {
    const auto it = o.extra.find("--resources");
    if (it != o.extra.end() && !it->second.empty()) return {.folder = it->second, .found = true};
    if (auto folder = engine::findFolderWith(resourceCandidates(), programFolder, kResourceMarker))
        return {.folder = *folder, .found = true};
    return {.folder = (fs::path(programFolder) / resourceCandidates().front()).string(), .found = false};
}

size_t partSize(const Json& data, const char* key) {
    const auto it = data.find(key);
    return it == data.end() ? 0 : it->size();
}

// What the model loaded, as printed lines (kept in the driver's log too).
void printDiagnostics(GameModel& model) {
    const Json& data = *model._objectManager.dataObjects();
    utils::printLine("level data: " + std::to_string(partSize(data, "questions")) + " main, " +
                     std::to_string(partSize(data, "questionsday")) + " daily, " +
                     std::to_string(partSize(data, "questionsbonus")) + " bonus, " +
                     std::to_string(partSize(data, "questionsonline")) + " duel pictures");
    std::string balances = "balances:";
    for (const auto& e : model._economyManager.economyObjects())
        balances += " " + e.id() + " " + std::to_string(e.valueCurrent());
    utils::printLine(balances);
    utils::printLine("indices: default " + std::to_string(model._questionManager.getQuiestionIndex()) +
                     ", days " + std::to_string(model._questionDayManager.getQuiestionIndex()) + ", online " +
                     std::to_string(model._questionOnlineManager.getQuiestionIndex()) + "; duel list of " +
                     std::to_string(model._questionOnlineManager.count()) + " pictures");
    utils::printLine(std::string("bonus pictures ") + (model.isOpenBonusIndex() ? "open" : "locked"));
}

SystemEvent modelEvent(engine::SystemEvent e) {
    switch (e) {
    case engine::SystemEvent::Start:
        return SystemEvent::applicationStart;
    case engine::SystemEvent::Suspend:
        return SystemEvent::applicationSuspend;
    case engine::SystemEvent::Resume:
        return SystemEvent::applicationResume;
    case engine::SystemEvent::Exit:
        break;
    }
    return SystemEvent::applicationExit;
}

// Everything the game builds on the engine, let go of before the engine goes.
struct Game {
    std::unique_ptr<GameWiring> wiring; // the layers' links to the engine and the stand-ins
    std::unique_ptr<GameModel> model;
    std::unique_ptr<StageMessagesView> stageMessages;     // the services' texts, indicator and alerts
    std::unique_ptr<engine::effects::ChannelAudio> audio; // SDL_mixer, or silent headless
    std::unique_ptr<engine::effects::AudioBinding> audioBinding;
    int systemListener = 0;
    engine::ListenerId startWatch = 0;

    std::string programFolder;   // the folder of the running program
    std::string defaultSettings; // beside the program
    ResourceRoot resources;

    bool setup(engine::Engine& e) {
        engine::App& app = e.app();
        const engine::LaunchOptions& o = app.config().options;
        if (!resources.found) {
            std::string looked;
            for (const auto& c : resourceCandidates())
                looked +=
                    (looked.empty() ? "" : ", ") + (fs::path(programFolder) / c).lexically_normal().string();
            app.print("kestrelle: no game resources (" + std::string(kResourceMarker) + ") in " + looked +
                      "; name the folder with --resources DIR");
            return false;
        }
        const std::string documents = app.storage().documents;
        if (documents.empty() || !engine::files::makeDirectories(documents)) {
            app.print("kestrelle: cannot make the documents folder " + documents);
            return false;
        }
        // The game's printed lines: standard error, and the driver's log.
        utils::setPrintSink([&app](const std::string& line) { app.print(line); });
        times::bind(app.clock(), app.timers());
        utils::boot({.debugMode = o.debug.mode,
                     .debugService = o.debug.service,
                     .debugVideo = o.debug.video,
                     .platform = app.device().platformName(),
                     .targetAppStore = app.device().storeName(),
                     .environment = app.device().environmentName(),
                     .randomSeed = o.seed.value_or(static_cast<uint64_t>(app.clock().epochSeconds()))});
        filesPath::setRoots({.resources = resources.folder, .documents = documents, .isGameResources = true});
        gallery = o.extra.count("--gallery") > 0;
        const auto settings = o.extra.find("--settings");
        serviceConfigs.loadDeploymentSettings(
            settings != o.extra.end() && !settings->second.empty() ? settings->second : defaultSettings);
        // Every link and hook of the layers to the engine and our stand-ins of the outside
        // services: see wiring.h.
        GameWiring::Options wiringOptions{.documents = documents};
        if (const auto cloud = o.extra.find("--cloud"); cloud != o.extra.end() && !cloud->second.empty())
            wiringOptions.cloudFolder = cloud->second;
        wiring = std::make_unique<GameWiring>(e, wiringOptions);
        serviceConfigs.initConfigs();

        const auto& meta = config::application().metadata;
        utils::printLine(meta.appName + " " + meta.appVersion + " (" + meta.build + ") " +
                         (app.isHeadless() ? "headless" : "window") + ": " + platform.this_ + ", " +
                         targetAppStore.this_ + " store, " + environment.this_ + "; documents " + documents);

        // The sounds play on the engine's audio (which also lists them in the driver's state).
        audio = engine::effects::createAudio(
            {.headless = app.isHeadless(), .print = [&app](const std::string& line) { app.print(line); }});
        audioBinding = std::make_unique<engine::effects::AudioBinding>(e, *audio);
        sounds.bind(audio.get());
        model = std::make_unique<GameModel>();
        designScene::attach(e, model.get());
        stageMessages = std::make_unique<StageMessagesView>(e);
        stageMessages->install();
        app.addStateProvider([](nlohmann::json& state) { designScene::fillDriverState(state); });
        // `service texts`: the texts on screen with their sizes as made and as shrunk to fit.
        app.registerService("texts", [&e](const std::vector<std::string>&) {
            return nlohmann::json{{"texts", designText::textReport(e.stage())}};
        });

        systemListener = app.onSystemEvent([this](engine::SystemEvent ev) {
            if (ev == engine::SystemEvent::Start) {
                openFirstScene();
                return;
            }
            model->onSystemEvent(modelEvent(ev));
        });
        // The loaded model's figures, once, when the first scene has started the game.
        startWatch = e.runtime().addEnterFrameListener([this, &e](const engine::FrameEvent&) {
            if (!model->isStarted() || !startWatch) return;
            e.runtime().removeEnterFrameListener(startWatch);
            startWatch = 0;
            printDiagnostics(*model);
        });
        return true;
    }

    bool gallery = false; // --gallery: the toolkit's widgets on one screen, for the developer

    void openFirstScene() {
        if (gallery) {
            designScene::gotoScene({.name = "DesignGallery"});
            return;
        }
        if (designScene::sceneFactories().count(std::string(designScene::viewPrefix) + kFirstScene)) {
            designScene::gotoScene({.name = kFirstScene});
            return;
        }
        // Without screens (a model-only build) the model still loads and starts.
        utils::printLine("kestrelle: no first scene; starting the model alone");
        model->applicationStart([this] { model->startGame(); });
    }

    void teardown(engine::Engine& e) {
        if (startWatch) e.runtime().removeEnterFrameListener(startWatch);
        if (systemListener) e.app().removeSystemListener(systemListener);
        stageMessages.reset();
        designScene::detach();
        model.reset();
        sounds.bind(nullptr);
        audioBinding.reset();
        audio.reset();
        wiring.reset();
        times::unbind();
        utils::setPrintSink(nullptr);
    }
};

} // namespace

int main(int argc, char** argv) {
    Game game;
    game.programFolder = engine::programFolder();
    if (game.programFolder.empty()) // the system cannot say: the folder it was started from
        game.programFolder = fs::absolute(fs::path(argc > 0 ? argv[0] : "")).parent_path().string();
    game.defaultSettings = (fs::path(game.programFolder) / "settings.local.json").string();
    const engine::GameEntry entry{
        .title = "Kestrelle",
        .extraOptions = {.withValue = {"--resources", "--settings", "--cloud"}, .flags = {"--gallery"}},
        .extraUsage = "[--resources DIR] [--settings FILE] [--cloud DIR] [--gallery]",
        .headlessRunMs = 3000, // long enough for the first scene to load and start the game
        .resourceRootFor =
            [&game](const engine::LaunchOptions& o) {
                game.resources = findResources(o, game.programFolder);
                return game.resources.folder;
            },
        .setup = [&game](engine::Engine& e) { return game.setup(e); },
        .teardown = [&game](engine::Engine& e) { game.teardown(e); },
    };
    return engine::runMain(argc, argv, entry);
}
