// CloudSave.h — the cloud save (`server`): the saved records mirrored to cloud storage so they
// survive a new installation.
//
// A cloud document ("player_save") holds the five saved records by file name; a key-value store
// holds the three balances. At start-up the document takes the place of the local files (whole
// records, never merged field by field) only when it is newer than the local save, by the save
// stamp of its saved game record, or when there is no local save: an upload that failed or was cut
// short must not bring back older progress (and pay the pictures played since a second time). The
// key-value values only ever raise local balances. The upload flag "serverSaved" in the app's
// preference store says whether the last upload was confirmed (0: the document is not even read,
// unless the local save is missing) or not (1 or no value: it is read and its stamp compared).
// Cloud storage is on for the Apple store on a device only; the snapshot backend of the Google
// game services is built but switched off by the configuration.
#pragma once

#include "BusinessLayer/SavedRecords.h"
#include "Standins/cloudStandin.h"
#include "Standins/gameServicesStandin.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class GameServer {
public:
    static constexpr const char* _defaultSavedFileName = "player_save";
    static constexpr const char* uploadFlagKey = "serverSaved";

    struct FileAnswer {
        bool isError = false;
        std::optional<std::string> fileName;
        std::optional<std::string> contents;
    };
    struct SaveFileArgs {
        std::string fileName;
        std::optional<std::string> contents;
        std::function<void(const FileAnswer&)> onComplete;
    };
    struct ReadFileArgs {
        std::string fileName;
        std::function<void(const FileAnswer&)> onComplete;
    };
    // The backend operations; the defaults are those of a build without cloud storage.
    struct Backend {
        std::function<void()> loadData;
        std::function<void(const Json& balances)> saveData;
        std::function<void(const SaveFileArgs&)> saveFile;
        std::function<void(const ReadFileArgs&)> readFile;
    };
    struct InitResult {
        Json serverData = Json::object(); // the cloud records by file name, or empty
    };
    struct InitServerArgs {
        Json data; // the cloud configuration with "cloud" and "serverSaved"
        std::function<void(const FileAnswer&)> initComplete;
    };
    // What the cloud layer needs from the game model.
    struct Links {
        std::function<Json()> balances;                        // currency id -> balance
        std::function<void(const Json& price)> performEconomy; // grants, currency id -> amount
        std::function<void(standins::GameServicesStandin*)> initGamecenter;
        // The save stamp of the local saved game record; nothing when there is no usable one.
        std::function<std::optional<int64_t>()> localSaveStamp;
    };
    struct Platform {
        standins::CloudStorage* cloud = nullptr;
        standins::AppPreferenceStore* preferences = nullptr;
        standins::GameServicesStandin* gameServices = nullptr; // for the snapshot backend
    };

    GameServer();
    void setLinks(Links links) { links_ = std::move(links); }
    void setPlatform(Platform platform) { platform_ = platform; }

    void initGameserver(std::function<void(const InitResult&)> callback);
    void dataLoaded(const Json& values);
    void saveGameserver(const std::vector<SaveRecord>& records);
    void initServer(const InitServerArgs& args);

    int uploadFlag() const; // 1 when no value is stored
    void setUploadFlag(int value);

    Backend backend;

    // Whether the cloud document replaces the local save: always without one, else only when its
    // saved game record has a higher save stamp (one printed line when it does not).
    static bool isNewerThanLocal(const Json& document, std::optional<int64_t> localStamp);

private:
    void installKeyValueBackend(const InitServerArgs& args);
    void installSnapshotBackend(const InitServerArgs& args);
    void finish(InitResult result);

    Links links_;
    Platform platform_;
    std::function<void(const InitResult&)> callback_;
    std::optional<int> memoryFlag_; // without a preference store
    bool answered_ = false;
    bool snapshotStarted_ = false;
    bool snapshotSignedIn_ = false;
};

inline GameServer server;
