// ObjectManager.h — keeps the level data ("dataobjects.json", shipped) and the saved game record
// ("gameobjects.json", documents; also carried in the cloud save).
//
// The saved game record holds one sub-record per manager. Managers that keep typed live state
// register as owners and write their sub-record back before every save, so saving this one record
// saves every manager; sub-records nobody owns are kept as they were. The record also carries its
// save stamp ("saveStamp"), which grows by one at every save: the cloud copy of the record has the
// stamp of the save it came from, so start-up can tell which of the two is newer.
#pragma once

#include "BusinessLayer/SavedRecords.h"

#include <optional>
#include <string>
#include <vector>

struct LoadGameObjectsArgs {
    const Json* serverObjects = nullptr; // the cloud records keyed by file name, or nothing
};

class ObjectManager {
public:
    static constexpr const char* gameFileName = "gameobjects.json";
    static constexpr const char* dataFileName = "dataobjects.json";

    // What is wrong with the level data, if anything: the game cannot run without it.
    struct LevelDataResult {
        LevelData data;
        std::optional<std::string> error;
    };

    // Reads the level data from the shipped resources, keeps it and returns it. Missing, malformed
    // or lacking a required part (`questions`, `questionsday`, `questionsonline`, `players`,
    // `study`) gives an error text and keeps nothing.
    LevelDataResult loadDataObjects();
    // Checks a level-data value as loadDataObjects does and keeps it (tests, benchmarks).
    LevelDataResult setDataObjects(Json levelData);
    const LevelData& dataObjects() const { return levelData_; }

    // Once: the cloud record under "gameobjects.json" when there is one (it replaces the local
    // file whole), else the local file, else an empty record. A later call returns the kept record.
    Json& loadGameObjects(const LoadGameObjectsArgs& args = {});
    Json* gameObjects() { return gameObjects_ ? &*gameObjects_ : nullptr; }
    // The local "gameobjects.json", read once (loadGameObjects takes it from here): nothing when it
    // is missing or unusable. A file of the wrong shape is kept as gameobjects.json.bad with one
    // printed line; one with sub-records of the wrong type too, and its usable parts still load.
    const std::optional<Json>& localGameObjects();

    void addSavedRecordOwner(const SavedRecordOwner* owner);
    // Moves the save stamp on, collects every owner's sub-record and returns the record; writes
    // "gameobjects.json" unless asked for the record only (the game model writes it together with
    // the balances). Nothing before loading.
    std::optional<SaveRecord> saveGameObjects(SaveMode mode = SaveMode::writeFile);

private:
    LevelData levelData_;
    std::optional<Json> gameObjects_;
    std::optional<Json> local_;
    bool localRead_ = false;
    std::vector<const SavedRecordOwner*> owners_;
};
