/*
 * Fetches the cloud document at start-up, hands its records to the game if they are accepted, and
 * later uploads saves and balances. Storage is reached through the replaceable functions in
 * backend: initServer installs those for the current store, and their asynchronous answers come
 * back through initComplete to finish, which runs the game's callback before the balances are
 * loaded. setPlatform and setLinks must therefore be called before initGameserver. The callbacks
 * capture this object, so it must stay alive while an answer is pending.
 */
#include "GameModel/CloudSave.h"

#include "GameModel/ServiceConfigs.h"
#include "Utils/files.h"

#include <cmath>

namespace {
constexpr const char* snapshotScope = "drive.appdata";

// Saving answers with success although nothing is stored, so the upload flag still goes to 0.
// readFile never calls onComplete, so code that waits for a document must install another backend
// first.
GameServer::Backend defaultBackend() {
    return {.loadData = [] {},
            .saveData = [](const Json&) {},
            .saveFile =
                [](const GameServer::SaveFileArgs& a) {
                    if (a.onComplete) a.onComplete({.isError = false});
                },
            .readFile = [](const GameServer::ReadFileArgs&) {}};
}

// A balance from the key-value store: a finite number, taken whole; anything else is ignored.
std::optional<int64_t> balanceValue(const Json& v) {
    if (!v.is_number()) return std::nullopt;
    const double d = v.get<double>();
    if (!std::isfinite(d)) return std::nullopt;
    // Clamping before the cast keeps the value within the range of int64_t, where an oversized
    // double would be undefined behaviour. 12.9 becomes 12, and 5e15 becomes 1e12.
    return static_cast<int64_t>(std::clamp(std::floor(d), -1e12, 1e12));
}
} // namespace

GameServer::GameServer() : backend(defaultBackend()) {}

// Only a stored 0 gives 0. A missing or non-numeric value gives 1, so in doubt the document is
// read and compared. The flag kept in memory serves only when there is no preference store and is
// lost when the program ends.
int GameServer::uploadFlag() const {
    std::optional<Json> stored;
    if (platform_.preferences)
        stored = platform_.preferences->get("app", uploadFlagKey);
    else if (memoryFlag_)
        stored = *memoryFlag_;
    if (!stored || !stored->is_number()) return 1;
    return stored->get<double>() == 0 ? 0 : 1;
}

void GameServer::setUploadFlag(int value) {
    if (platform_.preferences)
        platform_.preferences->set("app", uploadFlagKey, value);
    else
        memoryFlag_ = value;
}

// Clearing answered_ lets start-up run again. With the cloud switched off, the callback runs with
// empty data before this method returns.
void GameServer::initGameserver(std::function<void(const InitResult&)> callback) {
    callback_ = std::move(callback);
    answered_ = false;
    const GameServerConfig config = serviceConfigs.gameserver();
    if (!config.cloud) {
        finish({});
        return;
    }
    // The stamp is taken once, before the request, and captured, so the document is compared with
    // the save as it stood when start-up began.
    const std::optional<int64_t> localStamp = links_.localSaveStamp ? links_.localSaveStamp() : std::nullopt;
    // Without a local save (a new installation) the document is read whatever the flag says.
    const Json data = {{"cloud", config.cloud}, {uploadFlagKey, localStamp ? uploadFlag() : 1}};
    // Only the contents decide here: an answer without them, whether from an error or because the
    // document was not read, gives empty serverData. Empty contents are passed over silently,
    // while other text that is not a JSON object prints a line.
    initServer({.data = data, .initComplete = [this, localStamp](const FileAnswer& answer) {
                    InitResult result;
                    if (answer.contents) {
                        auto decoded = filesData::decodeJson(*answer.contents);
                        if (decoded && decoded->is_object()) {
                            if (isNewerThanLocal(*decoded, localStamp))
                                for (const auto& [name, record] : decoded->items())
                                    result.serverData[name] = record;
                        } else if (!answer.contents->empty()) {
                            utils::printLine(
                                "cloud save: the cloud document is not valid, the local files stay");
                        }
                    }
                    finish(std::move(result));
                }});
}

// Equal stamps keep the local files: with 7 stored locally, a document stamped 8 is taken, but one
// stamped 7 or 6 is not.
bool GameServer::isNewerThanLocal(const Json& document, std::optional<int64_t> localStamp) {
    if (!localStamp) return true;
    const auto game = document.find("gameobjects.json");
    const int64_t stamp = savedRecords::saveStamp(game == document.end() ? nullptr : &*game);
    if (stamp > *localStamp) return true;
    utils::printLine("cloud save: the cloud document (save " + std::to_string(stamp) +
                     ") is not newer than the local save (" + std::to_string(*localStamp) +
                     "), the local files stay");
    return false;
}

void GameServer::finish(InitResult result) {
    if (answered_) return; // a backend that answers twice starts the game once
    answered_ = true;
    if (callback_) {
        // Moving the callback out and clearing the member before the call lets the callback start
        // initGameserver again without its new callback being wiped afterwards.
        auto callback = std::move(callback_);
        callback_ = nullptr;
        callback(result);
    }
    // The link gets the game services only if the snapshot backend started them, otherwise null.
    // Loading the balances comes last, since dataLoaded ignores values until answered_ is set and
    // compares them with balances the callback may just have changed.
    if (links_.initGamecenter) links_.initGamecenter(snapshotStarted_ ? platform_.gameServices : nullptr);
    if (backend.loadData) backend.loadData();
}

void GameServer::dataLoaded(const Json& values) {
    // A report before start-up has answered comes before the balances are loaded; it is not lost,
    // since the whole store is read once start-up has answered.
    if (!answered_ || !values.is_object() || !links_.balances || !links_.performEconomy) return;
    const Json balances = links_.balances();
    Json grants = Json::object();
    for (const std::string& id :
         {serviceConfigs._economy.coin, serviceConfigs._economy.loupe, serviceConfigs._economy.key}) {
        auto it = values.find(id);
        if (it == values.end()) continue;
        auto cloud = balanceValue(*it);
        if (!cloud) continue;
        // Only the difference is granted: a cloud value of 120 against a local 100 grants 20, and
        // 80 grants nothing. A currency missing locally counts as 0.
        const int64_t current = balances.is_object() ? balances.value(id, int64_t{0}) : 0;
        if (*cloud > current) grants[id] = *cloud - current;
    }
    if (!grants.empty()) links_.performEconomy(grants);
}

void GameServer::saveGameserver(const std::vector<SaveRecord>& records) {
    if (backend.saveData && links_.balances) backend.saveData(links_.balances());
    Json document = Json::object();
    for (const auto& r : records)
        document[r.fileName] = r.contents;
    // The flag is raised before the upload begins and lowered only by a successful answer, so if
    // the program stops in between, the next start still compares the document.
    setUploadFlag(1);
    if (!backend.saveFile) return;
    backend.saveFile({.fileName = _defaultSavedFileName,
                      .contents = filesData::encodeJson(document),
                      .onComplete = [this](const FileAnswer& a) {
                          if (!a.isError) setUploadFlag(0);
                      }});
}

// The store alone does not select a backend; its platform object must be set too. Otherwise the
// backend stays as it is and the answer carries no contents: an error on the Apple and Google
// stores, a success elsewhere.
void GameServer::initServer(const InitServerArgs& args) {
    if (targetAppStore.this_ == TargetAppStoreDescriptor::apple && platform_.cloud) {
        installKeyValueBackend(args);
    } else if (targetAppStore.this_ == TargetAppStoreDescriptor::google && platform_.gameServices) {
        installSnapshotBackend(args);
    } else if (args.initComplete) {
        args.initComplete({.isError = targetAppStore.this_ == TargetAppStoreDescriptor::apple ||
                                      targetAppStore.this_ == TargetAppStoreDescriptor::google});
    }
}

// All operations are installed before startDocuments is called, because its answer may use
// backend.readFile at once.
void GameServer::installKeyValueBackend(const InitServerArgs& args) {
    auto* cloud = platform_.cloud;
    const bool keepLocal = args.data.value(uploadFlagKey, 1) == 0;
    cloud->setKvListener([this](const Json& values, const std::string&) { dataLoaded(values); });
    backend.loadData = [this, cloud] { dataLoaded(cloud->kvValues()); };
    backend.saveData = [cloud](const Json& balances) {
        if (!balances.is_object()) return;
        for (const auto& [id, value] : balances.items())
            cloud->kvSet(id, value);
    };
    backend.saveFile = [cloud](const SaveFileArgs& a) {
        // These cases answer with an error instead of staying silent, so saveGameserver leaves the
        // upload flag at 1.
        if (a.fileName.empty() || !a.contents || !cloud->documentsStarted()) {
            if (a.onComplete) a.onComplete({.isError = true});
            return;
        }
        cloud->writeDocument(a.fileName, *a.contents, [onComplete = a.onComplete](bool isError) {
            if (onComplete) onComplete({.isError = isError});
        });
    };
    backend.readFile = [cloud](const ReadFileArgs& a) {
        cloud->readDocument(
            a.fileName, [onComplete = a.onComplete](const standins::CloudStorage::DocumentAnswer& d) {
                if (onComplete)
                    onComplete({.isError = d.isError, .fileName = d.fileName, .contents = d.contents});
            });
    };
    auto initComplete = args.initComplete;
    cloud->startDocuments([this, keepLocal, initComplete](bool isError) {
        // When the flag is 0 the answer is a success without contents, which keeps the local
        // files.
        if (isError || keepLocal) {
            if (initComplete) initComplete({.isError = isError});
            return;
        }
        backend.readFile({.fileName = _defaultSavedFileName, .onComplete = initComplete});
    });
}

// Connection, silent sign-in and reading follow one another, and a failure at any step answers
// with an error. loadData and saveData are not replaced here, so with the default ones balances
// are not mirrored separately.
void GameServer::installSnapshotBackend(const InitServerArgs& args) {
    auto* gs = platform_.gameServices;
    const bool keepLocal = args.data.value(uploadFlagKey, 1) == 0;
    gs->start(DebugService);
    snapshotStarted_ = true;
    backend.readFile = [gs](const ReadFileArgs& a) {
        gs->readSnapshot(a.fileName, false, [a](const standins::GameServicesStandin::SnapshotAnswer& s) {
            if (a.onComplete)
                a.onComplete({.isError = s.isError, .fileName = a.fileName, .contents = s.contents});
        });
    };
    backend.saveFile = [this, gs](const SaveFileArgs& a) {
        // Uploads are refused until the sign-in has succeeded.
        if (!snapshotSignedIn_ || a.fileName.empty() || !a.contents) {
            if (a.onComplete) a.onComplete({.isError = true});
            return;
        }
        const std::string contents = *a.contents;
        // The snapshot is opened first and written only if that worked. Contents and arguments are
        // captured by value, since the caller's objects may be gone when the answers arrive.
        gs->readSnapshot(_defaultSavedFileName, true, [gs, contents, a](const auto& opened) {
            if (opened.isError) {
                if (a.onComplete) a.onComplete({.isError = true});
                return;
            }
            gs->writeSnapshot(_defaultSavedFileName, contents, [a](bool isError) {
                if (a.onComplete) a.onComplete({.isError = isError});
            });
        });
    };
    auto initComplete = args.initComplete;
    auto answer = [initComplete](FileAnswer a) {
        if (initComplete) initComplete(a);
    };
    gs->isConnected([this, gs, keepLocal, answer](bool connected) {
        if (!connected) return answer({.isError = true});
        gs->signInSilently({snapshotScope}, [this, keepLocal, answer](bool signedIn) {
            if (!signedIn) return answer({.isError = true});
            // Set before the keepLocal test, so that later uploads work even when the document is
            // not read at this start.
            snapshotSignedIn_ = true;
            if (keepLocal) return answer({.isError = false});
            backend.readFile({.fileName = _defaultSavedFileName, .onComplete = answer});
        });
    });
}
