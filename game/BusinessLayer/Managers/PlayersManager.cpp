/*
 * Builds the local players from the level data and draws a random bot for each request. Players
 * and bots are all given the same context, which carries the services and the level data.
 * loadBaseData has to run before startGame, which builds the list only once and would otherwise
 * leave it empty for good.
 */
#include "BusinessLayer/Managers/PlayersManager.h"

#include "BusinessLayer/LevelParts.h"

void PlayersManager::setServices(PlayerServices services) {
    context_->services = std::move(services);
}

void PlayersManager::loadBaseData(const LevelData& levelData) {
    context_->data = levelData;
    context_->players = levelParts::part(levelData, "players");
}

// Only the two known kinds are looked up, so other keys under the players part stay hidden from
// callers.
const Json* PlayersManager::baseObject(const std::string& kind) const {
    if (kind != "me" && kind != "other") return nullptr;
    return levelParts::entry(context_->players, kind);
}

void PlayersManager::startGame(Json& gameRecord) {
    if (started_) return;
    started_ = true;
    // Players are made from the id alone; the saved record carries nothing more, but is matched
    // by id so a later field would be picked up here.
    savedRecords::takeSubRecord(gameRecord, recordKey);
    objects_.clear();
    if (const Json* me = baseObject("me"); me && me->is_object())
        for (const auto& [id, record] : me->items())
            objects_.push_back(std::make_shared<Player>(id, context_));
    writeSavedRecord(gameRecord);
}

std::shared_ptr<Player> PlayersManager::getPlayer() const {
    return objects_.empty() ? nullptr : objects_.front();
}

size_t PlayersManager::botCount() const {
    const Json* other = baseObject("other");
    return other && other->is_array() ? other->size() : 0;
}

std::shared_ptr<PlayerEnemy> PlayersManager::getEnemy() const {
    const size_t n = botCount();
    if (n == 0) return nullptr;
    // Bots are numbered from 1, so with three listed the draw runs from 1 to 3.
    return std::make_shared<PlayerEnemy>(static_cast<int>(mathRandom(1, static_cast<int64_t>(n))), context_);
}

void PlayersManager::writeSavedRecord(Json& gameRecord) const {
    // Before the start the list is empty, and writing it would replace the saved players with
    // nothing.
    if (!started_) return;
    Json objects = Json::array();
    for (const auto& p : objects_)
        objects.push_back(p->savedRecord());
    savedRecords::takeSubRecord(gameRecord, recordKey)["objects"] = std::move(objects);
}
