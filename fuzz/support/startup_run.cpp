/*
 * Prepares a scratch folder of good files, lays the caller's bytes over one of them and runs the
 * game model through load, play and suspend. A single table ties each input to its name, and the
 * choice of input also decides the path taken: cloud inputs start with an empty documents folder
 * and cloud storage on, the rest start from local records with it off. Globals such as the build
 * descriptors, the bound clock, the file roots and the preferences are shared between runs, so
 * they are set before the model exists. The outcome gathers what the run left behind in memory and
 * on disk.
 */
#include "startup_run.h"

#include "GameModel/GameModel.h"
#include "GameModel/OutsideServices.h"
#include "GameModel/Preferences.h"
#include "Utils/Utils.h"
#include "Utils/files.h"
#include "Utils/times.h"
#include "engine/clock.h"
#include "engine/timers.h"

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <utility>

namespace fuzzrun {
namespace {

namespace fs = std::filesystem;

// The lookups by name and by value and the list of inputs all read this table, so a new Input
// needs a row here and a larger array size.
struct InputFile {
    Input input;
    const char* name;
};
constexpr std::array<InputFile, 9> kInputs{{{Input::levelData, "dataobjects"},
                                            {Input::texts, "interface"},
                                            {Input::gameObjects, "gameobjects"},
                                            {Input::economy, "economyobjects"},
                                            {Input::preferences, "preferencesdata"},
                                            {Input::purchases, "iapdata"},
                                            {Input::analytics, "analdata"},
                                            {Input::cloudDocument, "clouddocument"},
                                            {Input::cloudValues, "cloudvalues"}}};

// The documents each saved-record input stands for.
const char* documentFile(Input input) {
    // Only reached for the saved-record inputs: runStartup picks the paths of level data, texts
    // and the cloud inputs itself, so the null default is never joined to a path there.
    switch (input) {
    case Input::gameObjects:
        return "gameobjects.json";
    case Input::economy:
        return "economyobjects.json";
    case Input::preferences:
        return "preferencesdata.json";
    case Input::purchases:
        return "iapdata.json";
    case Input::analytics:
        return "analdata.json";
    default:
        return nullptr;
    }
}

// A file that cannot be opened reads as an empty string, so absent and empty look the same to the
// caller.
std::string readText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
void writeText(const fs::path& p, std::string_view text) {
    fs::create_directories(p.parent_path());
    // The temporary stream closes at the end of the statement, so the text is on disk before
    // anything reads it back.
    std::ofstream(p, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
}

// The build's descriptors and debug switches are globals; each run puts them back.
struct BuildScope {
    // The saved values are copied in the initialiser, before the body overwrites the globals;
    // their order must follow the fields of the struct below.
    BuildScope(bool cloudOn)
        : saved{platform.this_, targetAppStore.this_, environment.this_, DebugMode, DebugService} {
        // Cloud storage is on only for the Apple store on a device.
        targetAppStore.this_ = cloudOn ? TargetAppStoreDescriptor::apple : TargetAppStoreDescriptor::google;
        environment.this_ = cloudOn ? EnvironmentDescriptor::device : EnvironmentDescriptor::simulator;
        platform.this_ = cloudOn ? PlatformDescriptor::ios : PlatformDescriptor::android;
        DebugMode = DebugService = false;
    }
    ~BuildScope() {
        platform.this_ = saved.platform;
        targetAppStore.this_ = saved.store;
        environment.this_ = saved.environment;
        DebugMode = saved.debugMode;
        DebugService = saved.debugService;
    }
    struct {
        std::string platform, store, environment;
        bool debugMode, debugService;
    } saved;
};

} // namespace

const char* inputName(Input input) {
    for (const auto& f : kInputs)
        if (f.input == input) return f.name;
    return "";
}

std::optional<Input> inputByName(std::string_view name) {
    for (const auto& f : kInputs)
        if (name == f.name) return f.input;
    return std::nullopt;
}

const std::vector<Input>& allInputs() {
    // Built once, on the first call, in table order; the reference stays good for the rest of the
    // program.
    static const std::vector<Input> all = [] {
        std::vector<Input> v;
        for (const auto& f : kInputs)
            v.push_back(f.input);
        return v;
    }();
    return all;
}

Outcome runStartup(Input input, std::string_view bytes, const std::string& scratch,
                   const std::string& sourceDir) {
    const fs::path root(scratch), fixtures = fs::path(sourceDir) / "tests" / "fixtures" / "services";
    const fs::path resources = root / "resources", documents = root / "documents", cloud = root / "cloud";
    std::error_code ec;
    // The fuzz target reuses one scratch path for the whole process, so records saved by the
    // previous run would otherwise be loaded by this one.
    fs::remove_all(root, ec);
    fs::create_directories(documents);
    fs::copy(fixtures / "progression", resources, fs::copy_options::recursive, ec);

    // The known good records: the restore fixture's cloud document, one file per record.
    const std::string goodDocument = readText(fixtures / "cloud_restore" / "documents" / "player_save");
    const std::string goodValues = readText(fixtures / "cloud_restore" / "keyvalue.json");
    const bool cloudInput = input == Input::cloudDocument || input == Input::cloudValues;
    fs::path inputPath;
    if (cloudInput) {
        // A new device: no local files, the cloud's document and balances.
        writeText(cloud / "documents" / "player_save", goodDocument);
        writeText(cloud / "keyvalue.json", goodValues);
        inputPath =
            input == Input::cloudDocument ? cloud / "documents" / "player_save" : cloud / "keyvalue.json";
    } else {
        // The cloud document holds the records side by side, keyed by file name; splitting it
        // gives the local files the same good contents that a cloud run restores.
        const Json records = Json::parse(goodDocument);
        for (const auto& [name, record] : records.items())
            writeText(documents / name, filesData::prettify(record));
        if (input == Input::levelData)
            inputPath = resources / "GameResources" / "dataobjects.json";
        else if (input == Input::texts)
            inputPath = resources / "GameResources" / "interface_en.json";
        else
            inputPath = documents / documentFile(input);
    }
    // Written last, so the bytes replace the good copy put there above.
    writeText(inputPath, bytes);

    Outcome out;
    {
        // Declared first in this block and so destroyed last: the descriptors go back only after
        // the services and layers are gone.
        BuildScope build(cloudInput);
        engine::VirtualClock clock;
        engine::TimerScheduler scheduler;
        times::bind(clock, scheduler);
        filesPath::setRoots({.resources = resources.string(), .documents = documents.string()});
        // Printed lines and preferences are global, so both are reset to keep one run's state out
        // of the next run's result.
        utils::clearPrintedLines();
        preferences = Preferences();

        GameServer server;
        Purchases purchases;
        Ads ads;
        AnalyticsService analytics;
        Privacy privacy;
        GameCenter gamecenter;
        const OutsideServices::Layers layers{.server = &server,
                                             .purchases = &purchases,
                                             .ads = &ads,
                                             .analytics = &analytics,
                                             .privacy = &privacy,
                                             .gamecenter = &gamecenter};
        OutsideServices services({.documents = documents.string(), .cloudFolder = cloud.string()});
        services.attach(layers);
        {
            // The inner block destroys the model while the layers, the services and the bound
            // clock it works with are still alive.
            GameModel model;
            model.setServiceLayers(layers);
            model.applicationStart([&] { out.started = true; });
            out.failure = model.startFailure();
            // Read before play and suspend, which may save over the same file; later on, a changed
            // file would no longer show that loading had altered it.
            out.inputAfterLoad = readText(inputPath);
            model.startGame();
            // A few minutes of play time, so timers the loaded records set run once.
            for (int i = 0; i < 20; ++i) {
                // Twenty steps of 10,000 ms make 200 seconds of virtual time; the scheduler is
                // updated after each step, so due timers fire along the way and not in one jump.
                clock.advanceMs(10000);
                scheduler.update(clock.frameMs());
            }
            // The suspend is what makes the game save, and it is sent only to a model whose start
            // finished.
            if (out.started) model.onSystemEvent(SystemEvent::applicationSuspend);
        }
        out.printedLines = utils::printedLines();
        times::unbind();
    }

    // Checked once the model is gone, and only after a finished start, since otherwise no save was
    // asked for. A document that does not exist is passed over and not reported.
    if (out.started)
        for (const char* name : {"gameobjects.json", "economyobjects.json", "preferencesdata.json"}) {
            const fs::path p = documents / name;
            if (fs::exists(p) && !filesData::decodeJson(readText(p))) out.unreadableAfterSave.push_back(name);
        }
    return out;
}

} // namespace fuzzrun
