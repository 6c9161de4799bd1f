// GamePlayer.h — one participant of the picture being played: the wrapped player (the local
// player, or the bot in a duel) with its wrong-tap streak and the zones it found.
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

// What the play model and the screens ask of a participant; the local player and the bot
// opponents implement it. (Photos are display objects: the screens load them from the player.)
class GameParticipant {
public:
    virtual ~GameParticipant() = default;
    virtual std::string name() const = 0;
    virtual std::string flagPath() const = 0;
    virtual bool isBot() const = 0;
    virtual std::string tapRingColor() const = 0; // "green" or "red"
    virtual std::string starImage() const = 0;    // in the interface folder
    virtual std::string circleImage() const = 0;  // in the interface folder
};

class GamePlayer {
public:
    explicit GamePlayer(std::shared_ptr<GameParticipant> player) : player_(std::move(player)) {}

    const std::shared_ptr<GameParticipant>& player() const { return player_; }
    int errors() const { return errors_; }
    const std::vector<int>& rightIds() const { return rightIds_; } // zone ids, in the order found

    std::string name() const { return player_ ? player_->name() : std::string(); }
    std::string flagPath() const { return player_ ? player_->flagPath() : std::string(); }
    bool isBot() const { return player_ && player_->isBot(); }
    std::string tapRingColor() const { return player_ ? player_->tapRingColor() : std::string(); }
    std::string starImage() const { return player_ ? player_->starImage() : std::string(); }
    std::string circleImage() const { return player_ ? player_->circleImage() : std::string(); }

    void startQuestion() {
        errors_ = 0;
        rightIds_.clear();
    }
    void incErrors(int n) { errors_ += n; }
    void addRightId(int zoneId) { rightIds_.push_back(zoneId); }
    bool isRightId(int zoneId) const {
        return std::find(rightIds_.begin(), rightIds_.end(), zoneId) != rightIds_.end();
    }

private:
    std::shared_ptr<GameParticipant> player_;
    int errors_ = 0;
    std::vector<int> rightIds_;
};
