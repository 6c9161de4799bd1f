/*
 * Holds two JSON documents and treats their defects differently: level data with an unusable part
 * is refused whole with an error text, while a saved game record with bad parts is copied aside
 * and still used. Level data goes from resource text through decoding and a shape check into a
 * shared constant value. The game record comes from the cloud value, the local file or an empty
 * object, and is handed out by reference so that managers work on it in place. Saving does nothing
 * until loadGameObjects has run, and then lets the registered owners write into that same record
 * first.
 */
#include "BusinessLayer/Managers/ObjectManager.h"

#include "Utils/files.h"

#include <algorithm>

namespace {

// Gives the first problem as a fragment that setDataObjects puts after the file name, as in:
// dataobjects.json lacks "study". No value means the data can be kept.
std::optional<std::string> levelDataError(const Json& data) {
    if (!data.is_object()) return std::string("is not a JSON object");
    for (const char* key : {"questions", "questionsday", "questionsonline", "players", "study"}) {
        const auto it = data.find(key);
        if (it == data.end()) return std::string("lacks \"") + key + "\"";
        if (!it->is_object()) return std::string("\"") + key + "\" is not an object";
    }
    // The bonus parts are optional: absence passes, and only a present value of another type is
    // refused.
    for (const char* key : {"questionsbonus", "groupbonus"}) {
        const auto it = data.find(key);
        if (it != data.end() && !it->is_object()) return std::string("\"") + key + "\" is not an object";
    }
    return std::nullopt;
}

// What a reader cannot use in a saved game record, if anything. The merge gives defaults for such
// parts, and the next save would write the defaults over them.
std::optional<std::string> gameRecordProblem(const Json& record) {
    if (!record.is_object()) return std::string("is not a JSON object");
    static const char* const managers[] = {
        "studyManager",       "timeEventManager",     "playersManager",       "questionManager",
        "questionDayManager", "questionBonusManager", "questionOnlineManager"};
    for (const char* key : managers) {
        const auto sub = record.find(key);
        // A record saved before a manager had anything to store simply lacks its key, which is no
        // problem.
        if (sub == record.end()) continue;
        if (!sub->is_object()) return std::string("has \"") + key + "\" of the wrong type";
        for (const char* list : {"objects", "objectsTemp", "groups"}) {
            const auto it = sub->find(list);
            if (it != sub->end() && !it->is_array() && !it->is_object())
                return std::string("has \"") + key + "." + list + "\" of the wrong type";
        }
        // The spelling of this key is part of the saved format: QuestionManagerBase reads and
        // writes it the same way, so changing it in one place would lose the saved index.
        const auto index = sub->find("quiestionIndex");
        if (index != sub->end() && !index->is_number())
            return std::string("has \"") + key + ".quiestionIndex\" of the wrong type";
        const auto completed = sub->find("completed");
        if (completed != sub->end() && !completed->is_boolean())
            return std::string("has \"") + key + ".completed\" of the wrong type";
    }
    return std::nullopt;
}

} // namespace

// A refused value also drops the level data kept before, so dataObjects() never goes on returning
// an older set after an error.
ObjectManager::LevelDataResult ObjectManager::setDataObjects(Json levelData) {
    if (auto error = levelDataError(levelData)) {
        levelData_.reset();
        return {.data = nullptr, .error = std::string(dataFileName) + " " + *error};
    }
    // A new shared value replaces the pointer instead of changing the old one in place, so
    // managers still holding the earlier data keep it intact.
    levelData_ = std::make_shared<const Json>(std::move(levelData));
    return {.data = levelData_, .error = std::nullopt};
}

ObjectManager::LevelDataResult ObjectManager::loadDataObjects() {
    const auto text = filesData::loadFile({.fileName = dataFileName, .bundle = true});
    if (!text) {
        levelData_.reset();
        return {.data = nullptr, .error = std::string(dataFileName) + " is missing from the resources"};
    }
    auto data = filesData::decodeJson(text);
    if (!data) {
        levelData_.reset();
        return {.data = nullptr, .error = std::string(dataFileName) + " is not valid JSON"};
    }
    return setDataObjects(std::move(*data));
}

const std::optional<Json>& ObjectManager::localGameObjects() {
    if (localRead_) return local_;
    // Set before the read, so a missing or unusable file is not looked for again.
    localRead_ = true;
    local_ = filesData::loadData({.fileName = gameFileName, .bundle = false});
    if (!local_) return local_;
    if (auto problem = gameRecordProblem(*local_)) {
        // The file is read a second time as text because the copy should hold what was on disk,
        // not the parsed value.
        const auto text = filesData::loadFile({.fileName = gameFileName, .bundle = false});
        filesData::keepBadCopy(gameFileName, text.value_or(""), *problem);
        // An object with some bad sub-records stays in use; only a record that is no object at all
        // is dropped.
        if (!local_->is_object()) local_.reset();
    }
    return local_;
}

// Compare the local record with the cloud one before calling this: the local value is moved or
// dropped here, and once the file has been read localGameObjects() returns nothing afterwards.
Json& ObjectManager::loadGameObjects(const LoadGameObjectsArgs& args) {
    if (gameObjects_) return *gameObjects_;
    if (args.serverObjects && args.serverObjects->is_object()) {
        const auto it = args.serverObjects->find(gameFileName);
        // A cloud entry that is not an object is passed over, which leaves the choice to the local
        // file.
        if (it != args.serverObjects->end() && it->is_object()) gameObjects_ = *it;
    }
    if (!gameObjects_) {
        localGameObjects();
        if (local_) gameObjects_ = std::move(*local_);
    }
    local_.reset(); // kept once, in gameObjects_
    if (!gameObjects_) gameObjects_ = Json::object();
    return *gameObjects_;
}

// The pointer is kept without ownership, so an owner has to live as long as saves can happen. Null
// and repeated owners are ignored, so none writes twice in one save.
void ObjectManager::addSavedRecordOwner(const SavedRecordOwner* owner) {
    if (owner && std::find(owners_.begin(), owners_.end(), owner) == owners_.end()) owners_.push_back(owner);
}

// The stamp moves on in either mode: a record with stamp 7 becomes 8 even when no file is written
// here.
std::optional<SaveRecord> ObjectManager::saveGameObjects(SaveMode mode) {
    if (!gameObjects_) return std::nullopt;
    for (const auto* owner : owners_)
        owner->writeSavedRecord(*gameObjects_);
    (*gameObjects_)[savedRecords::saveStampKey] = savedRecords::saveStamp(&*gameObjects_) + 1;
    // Encoded straight from the kept record: a catalogue of many pictures is not copied for it.
    if (mode == SaveMode::writeFile)
        filesData::saveFile({.fileName = gameFileName, .contents = filesData::encodeJson(gameObjects_)});
    return SaveRecord{.fileName = gameFileName, .contents = *gameObjects_};
}
