// GameStarsViewOnline.h — the duel panel above the pictures: both players' photos, names and flags
// (the bot's side mirrored), a shared row of six star slots filled in the order of finds, and the
// clock.
#pragma once

#include "engine/display_objects.h"

#include <memory>
#include <vector>

class GameQuestion;
class GamePlayer;
class PlayerPhoto;

struct GameStarsViewOnlineStartArgs {
    std::shared_ptr<GameQuestion> gameQuestion;
    std::vector<std::shared_ptr<GamePlayer>> players; // the local player, then the bot
    int gameTime = 120;                               // seconds on the clock
};
struct GameStarsViewOnlineAnswerArgs {
    bool isRight = false;
    int rights = 0; // the slot to fill, from 1
    std::shared_ptr<GamePlayer> player;
};

class GameStarsViewOnline {
public:
    static constexpr int slots = 6;
    static constexpr double slotStep = 53;
    static constexpr double width = 545, height = 220;
    static constexpr double photoSize = 80;

    // Builds the panel into `group`, centred on (x, y).
    static std::shared_ptr<GameStarsViewOnline> newGame(const engine::GroupPtr& group, double x, double y);
    ~GameStarsViewOnline();

    // Both player panels (photos asked for at once) and the clock.
    void startQuestion(const GameStarsViewOnlineStartArgs& args);
    void timerTick(int seconds);
    engine::Point starOnPosition(int slot) const; // canvas centre of a slot, from 1
    // Slot `rights` shows the bot's star when the finder is the bot, else the player's.
    void performAnswer(const GameStarsViewOnlineAnswerArgs& args);
    // Late photos are dropped from now on; the view goes.
    void release();

    const engine::GroupPtr& view() const { return view_; }
    // For tests: which star a slot shows ("player", "bot" or "").
    std::string slotState(int slot) const;
    const std::shared_ptr<engine::Text>& clock() const { return clock_; }
    // The photo (placeholder or arrived) of player 1 or 2.
    engine::DisplayObjectPtr photo(int player) const;
    const std::shared_ptr<engine::Text>& nameText(int player) const;

private:
    struct Slot {
        engine::DisplayObjectPtr off, on, no;
    };
    struct PlayerPanel {
        engine::GroupPtr group;
        engine::DisplayObjectPtr photo;
        std::shared_ptr<engine::Text> name;
        engine::DisplayObjectPtr flag;
    };
    GameStarsViewOnline() = default;
    void buildPlayer(PlayerPanel& panel, const GamePlayer& player, bool mirrored);
    void setPhoto(PlayerPanel& panel, const std::shared_ptr<PlayerPhoto>& photo);

    engine::GroupPtr view_;
    std::vector<Slot> slots_;
    PlayerPanel players_[2];
    std::shared_ptr<engine::Text> clock_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true); // photo callbacks check it
};
