// GamePlayer.h — one participant of the picture being played: the wrapped player (the local
// player, or the bot in a duel) with its wrong-tap streak and the zones it found.
#pragma once

#include "BusinessLayer/Player.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

class GamePlayer {
public:
    explicit GamePlayer(std::shared_ptr<Player> player) : player_(std::move(player)) {}

    const std::shared_ptr<Player>& player() const { return player_; }
    int errors() const { return errors_; }
    const std::vector<int>& rightIds() const { return rightIds_; } // zone ids, in the order found

    std::string name() const { return player_ ? player_->name() : std::string(); }
    std::string flagPath() const { return player_ ? player_->flagPath() : std::string(); }
    bool isBot() const { return player_ && player_->isBot(); }
    std::string tapRingColor() const { return player_ ? player_->tapRingColor() : std::string(); }
    std::string starImage() const { return player_ ? player_->starImage() : std::string(); }
    std::string circleImage() const { return player_ ? player_->circleImage() : std::string(); }
    void loadPhoto(const Player::LoadPhotoArgs& args) const {
        if (player_) player_->loadPhoto(args);
    }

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
    std::shared_ptr<Player> player_;
    int errors_ = 0;
    std::vector<int> rightIds_;
};
