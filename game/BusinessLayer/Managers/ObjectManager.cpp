#include "BusinessLayer/Managers/ObjectManager.h"

#include "Utils/files.h"

#include <algorithm>

namespace {

std::optional<std::string> levelDataError(const Json& data) {
    if (!data.is_object()) return std::string("is not a JSON object");
    for (const char* key : {"questions", "questionsday", "questionsonline", "players", "study"}) {
        const auto it = data.find(key);
        if (it == data.end()) return std::string("lacks \"") + key + "\"";
        if (!it->is_object()) return std::string("\"") + key + "\" is not an object";
    }
    for (const char* key : {"questionsbonus", "groupbonus"}) {
        const auto it = data.find(key);
        if (it != data.end() && !it->is_object()) return std::string("\"") + key + "\" is not an object";
    }
    return std::nullopt;
}

} // namespace

ObjectManager::LevelDataResult ObjectManager::setDataObjects(Json levelData) {
    if (auto error = levelDataError(levelData)) {
        levelData_.reset();
        return {.data = nullptr, .error = std::string(dataFileName) + " " + *error};
    }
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

Json& ObjectManager::loadGameObjects(const LoadGameObjectsArgs& args) {
    if (gameObjects_) return *gameObjects_;
    if (args.serverObjects && args.serverObjects->is_object()) {
        const auto it = args.serverObjects->find(gameFileName);
        if (it != args.serverObjects->end() && it->is_object()) gameObjects_ = *it;
    }
    if (!gameObjects_) {
        auto local = filesData::loadData({.fileName = gameFileName, .bundle = false});
        if (local && local->is_object()) gameObjects_ = std::move(*local);
    }
    if (!gameObjects_) gameObjects_ = Json::object();
    return *gameObjects_;
}

void ObjectManager::addSavedRecordOwner(const SavedRecordOwner* owner) {
    if (owner && std::find(owners_.begin(), owners_.end(), owner) == owners_.end()) owners_.push_back(owner);
}

std::optional<SaveRecord> ObjectManager::saveGameObjects() {
    if (!gameObjects_) return std::nullopt;
    for (const auto* owner : owners_)
        owner->writeSavedRecord(*gameObjects_);
    // Encoded straight from the kept record: a catalogue of many pictures is not copied for it.
    filesData::saveFile({.fileName = gameFileName, .contents = filesData::encodeJson(gameObjects_)});
    return SaveRecord{.fileName = gameFileName, .contents = *gameObjects_};
}
