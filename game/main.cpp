// Entry point. Until the engine is wired in, the game starts its model headless on a virtual clock:
// boot, the loading chain, the start of the game, a few seconds of virtual time, then the suspend
// a phone sends before it ends an app (which saves). It prints its diagnostics to stderr.
//
//   kestrelle [--documents DIR] [--resources DIR] [--time EPOCH] [--seed N] [--debug mode,service,video]
//             [--platform ios|android] [--environment simulator|device] [--store apple|google|none]
//             [--run-ms MS] [--settings FILE]
#include "GameModel/GameModel.h"
#include "Utils/Utils.h"
#include "Utils/files.h"
#include "Utils/times.h"
#include "config.h"

#include "engine/clock.h"
#include "engine/files.h"
#include "engine/timers.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#ifndef KESTRELLE_DEFAULT_RESOURCES
#define KESTRELLE_DEFAULT_RESOURCES "GameResources"
#endif

namespace {

namespace fs = std::filesystem;

struct Options {
    std::string documents;
    std::string resources = KESTRELLE_DEFAULT_RESOURCES;
    std::optional<int64_t> time;
    std::optional<uint64_t> seed;
    std::string settings;
    double runMs = 3000;
    utils::BootOptions boot;
};

void usage() {
    std::fputs("usage: kestrelle [--documents DIR] [--resources DIR] [--time EPOCH] [--seed N]\n"
               "                 [--debug mode,service,video] [--platform ios|android]\n"
               "                 [--environment simulator|device] [--store "
               "apple|google|amazon|samsung|huawei|none]\n"
               "                 [--run-ms MS] [--settings FILE]\n",
               stderr);
}

std::optional<int64_t> wholeNumber(const std::string& text) {
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (*end != '\0') return std::nullopt;
    return v;
}

bool oneOf(const std::string& v, std::initializer_list<const char*> allowed) {
    for (const char* a : allowed)
        if (v == a) return true;
    return false;
}

// False, with one printed line, for an unknown option or a bad value.
bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") return false;
        if (i + 1 >= argc) {
            std::fprintf(stderr, "kestrelle: %s needs a value\n", arg.c_str());
            return false;
        }
        const std::string value = argv[++i];
        if (arg == "--documents") {
            o.documents = value;
        } else if (arg == "--resources") {
            o.resources = value;
        } else if (arg == "--settings") {
            o.settings = value;
        } else if (arg == "--time" || arg == "--seed" || arg == "--run-ms") {
            const auto n = wholeNumber(value);
            if (!n || *n < 0) {
                std::fprintf(stderr, "kestrelle: %s wants a whole number, not \"%s\"\n", arg.c_str(),
                             value.c_str());
                return false;
            }
            if (arg == "--time") o.time = *n;
            if (arg == "--seed") o.seed = static_cast<uint64_t>(*n);
            if (arg == "--run-ms") o.runMs = static_cast<double>(*n);
        } else if (arg == "--debug") {
            std::stringstream list(value);
            for (std::string name; std::getline(list, name, ',');) {
                if (name == "mode")
                    o.boot.debugMode = true;
                else if (name == "service")
                    o.boot.debugService = true;
                else if (name == "video")
                    o.boot.debugVideo = true;
                else if (!name.empty()) {
                    std::fprintf(stderr, "kestrelle: unknown debug switch \"%s\"\n", name.c_str());
                    return false;
                }
            }
        } else if (arg == "--platform" && oneOf(value, {"ios", "android"})) {
            o.boot.platform = value;
        } else if (arg == "--environment" && oneOf(value, {"simulator", "device"})) {
            o.boot.environment = value;
        } else if (arg == "--store" &&
                   oneOf(value, {"apple", "google", "amazon", "samsung", "huawei", "none"})) {
            o.boot.targetAppStore = value;
        } else {
            std::fprintf(stderr, "kestrelle: unknown option or value: %s %s\n", arg.c_str(), value.c_str());
            return false;
        }
    }
    return true;
}

// The platform's documents folder of the app: XDG data on Linux.
std::string defaultDocuments() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return (fs::path(xdg) / "kestrelle").string();
    if (const char* home = std::getenv("HOME"); home && *home)
        return (fs::path(home) / ".local" / "share" / "kestrelle").string();
    return (fs::temp_directory_path() / "kestrelle").string();
}

size_t partSize(const Json& data, const char* key) {
    const auto it = data.find(key);
    return it == data.end() ? 0 : it->size();
}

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

} // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parse(argc, argv, o)) {
        usage();
        return 2;
    }
    if (o.documents.empty()) o.documents = defaultDocuments();
    if (!engine::files::makeDirectories(o.documents)) {
        std::fprintf(stderr, "kestrelle: cannot make the documents folder %s\n", o.documents.c_str());
        return 1;
    }

    const engine::SystemClock systemClock;
    engine::VirtualClock clock(o.time.value_or(systemClock.epochSeconds()));
    engine::TimerScheduler scheduler;
    times::bind(clock, scheduler);

    o.boot.randomSeed = o.seed.value_or(static_cast<uint64_t>(clock.epochSeconds()));
    utils::boot(o.boot);
    filesPath::setRoots({.resources = o.resources, .documents = o.documents});
    const std::string settings =
        o.settings.empty() ? (fs::path(argv[0]).parent_path() / "settings.local.json").string() : o.settings;
    serviceConfigs.loadDeploymentSettings(settings);
    serviceConfigs.initConfigs();

    const auto& meta = config::application().metadata;
    utils::printLine(meta.appName + " " + meta.appVersion + " (" + meta.build +
                     ") headless: " + platform.this_ + ", " + targetAppStore.this_ + " store, " +
                     environment.this_ + "; documents " + o.documents);

    // Our stand-ins of the outside services (cloud folder beside the documents, store, ads,
    // analytics, consent, game services), reachable by name for steering.
    OutsideServices outside({.documents = o.documents});
    outside.attach(OutsideServices::globalLayers());
    outside.registerSteering(standins::steering());

    GameModel model;
    bool ready = false;
    model.applicationStart([&ready] { ready = true; });
    // The loading chain may wait for services; give them virtual time to answer.
    for (double t = 0; !ready && !model.startFailure() && t < 10000; t += 1000.0 / 60) {
        clock.advanceMs(1000.0 / 60);
        scheduler.update(clock.frameMs());
    }
    if (!ready) {
        if (!model.startFailure()) utils::printLine("cannot start: the loading chain did not finish");
        times::unbind();
        return 1;
    }
    model.startGame();
    printDiagnostics(model);

    for (double t = 0; t < o.runMs; t += 1000.0 / 60) {
        clock.advanceMs(1000.0 / 60);
        scheduler.update(clock.frameMs());
    }

    // Ending the app: the suspend a phone sends first, which saves.
    model.onSystemEvent(SystemEvent::applicationSuspend);
    utils::printLine("saved to " + o.documents);
    times::unbind();
    return 0;
}
