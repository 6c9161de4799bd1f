// PlayersManager.h — the local player (saved as {id} in "playersManager") and the bots handed out
// for each duel from `players.other` of the level data.
#pragma once

#include "BusinessLayer/Player.h"
#include "BusinessLayer/SavedRecords.h"

#include <memory>
#include <vector>

class PlayersManager final : public SavedRecordOwner {
public:
    static constexpr const char* recordKey = "playersManager";

    // Name, photo and country lookups of the game; set before players are asked for them.
    void setServices(PlayerServices services);
    // Keeps `players` of the level data.
    void loadBaseData(const LevelData& levelData);
    // `players.me` for "me", `players.other` for "other", else nothing.
    const Json* baseObject(const std::string& kind) const;
    // Once: one local player per key of `players.me`, from its saved record or the id alone.
    void startGame(Json& gameRecord);

    // The first local player; nothing before the start or without local players.
    std::shared_ptr<Player> getPlayer() const;
    // A new bot, each of the listed bots equally likely; nothing when none is listed.
    std::shared_ptr<PlayerEnemy> getEnemy() const;
    size_t botCount() const;

    const std::vector<std::shared_ptr<Player>>& players() const { return objects_; }
    void writeSavedRecord(Json& gameRecord) const override;

private:
    std::shared_ptr<PlayersContext> context_ = std::make_shared<PlayersContext>();
    std::vector<std::shared_ptr<Player>> objects_;
    bool started_ = false;
};
