// GameSceneModel.h — the headless model of play: which game type is played, which picture is
// current, who plays (the local player and, in the duel, one bot), and the judging of every answer
// (wrong-tap streaks, found zones, completion and the winner). It also sends the progression
// analytics of each picture. It never draws and never changes balances.
#pragma once

#include "GameViews/GamePlayer.h"
#include "GameViews/GameQuestion.h"
#include "GameViews/gameTypes.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QuestionManagerBase;

// The manager of each game type; one not registered yet leaves its type without pictures.
struct GameTypeManagers {
    QuestionManagerBase* default_ = nullptr;
    QuestionManagerBase* days = nullptr;
    QuestionManagerBase* bonus = nullptr;
    QuestionManagerBase* online = nullptr;
};

// Where the participants come from: the players manager's local player and a fresh bot per duel.
struct PlayerSource {
    std::function<std::shared_ptr<Player>()> getPlayer;
    std::function<std::shared_ptr<Player>()> getEnemy;
};

struct NewGameArgs {
    const GameTypeDescriptor* gameType = nullptr; // one of the entries of gameTypes()
};

struct StartQuestionResult {
    std::shared_ptr<GameQuestion> gameQuestion; // nothing when the type has no pictures
    int questionIndex = 0;
    std::vector<std::shared_ptr<GamePlayer>> players;
};

// The zone a right tap found; its id is the zone's position in the picture's list.
struct AnswerTarget {
    int id = 0;
};

struct PerformAnswerArgs {
    bool isRight = false;
    std::shared_ptr<GamePlayer> player; // one of players()
    std::optional<AnswerTarget> target; // required for a right answer
    int64_t timeTotal = 0;              // the picture's play time so far, whole seconds
};

struct AnswerResult {
    int errors = 0; // of the answering participant
    int rights = 0; // zones found by all participants together
    bool completed = false;
    std::shared_ptr<GameQuestion> gameQuestion;
    int questionIndex = 0;
    std::shared_ptr<GamePlayer> winner;
};

class GameSceneModel {
public:
    // Builds the four game types around their managers. Called once while the game starts.
    void loadModel(const GameTypeManagers& managers);
    void setPlayerSource(PlayerSource source) { playerSource_ = std::move(source); }

    // Keyed "default", "days", "bonus", "online"; entries keep their address, so a type is
    // compared by identity: model.gameType() == model.gameTypeByName("online").
    const std::map<std::string, GameTypeDescriptor>& gameTypes() const { return gameTypes_; }
    const GameTypeDescriptor* gameTypeByName(const std::string& name) const;

    const GameTypeDescriptor* gameType() const { return gameType_; }
    QuestionManagerBase* gameQuestionManager() const { return gameType_ ? gameType_->manager : nullptr; }
    const std::vector<std::shared_ptr<GamePlayer>>& players() const { return players_; }
    const std::shared_ptr<GameQuestion>& gameQuestion() const { return gameQuestion_; }

    // Starts a game of the given type with new participants (a new bot for a duel); the type and
    // players stay for every following picture. False, with one printed line, for an unknown type.
    bool newGame(const NewGameArgs& args);
    // The current picture of the type's manager, with every participant's counters reset; sends
    // the progression "Start".
    StartQuestionResult startQuestion();
    // Judges one tap, the local player's or the bot's.
    AnswerResult performAnswer(const PerformAnswerArgs& args);
    // The player left a single-player picture before completing it: progression "Fail".
    void exitGame();

    // For the driver's state: {gameType, questionId, questionIndex, zones [{id, x, y, r (field
    // points), found, by ("player", "bot" or null)}], errors (the local player's), rights,
    // completed}; null while no picture is in play.
    Json playState() const;

private:
    int currentIndex() const;
    void sendProgression(const char* status, int index, std::optional<int64_t> score) const;
    void sendCompletion(int index, int64_t timeTotal) const;

    std::map<std::string, GameTypeDescriptor> gameTypes_;
    const GameTypeDescriptor* gameType_ = nullptr;
    std::vector<std::shared_ptr<GamePlayer>> players_;
    std::shared_ptr<GameQuestion> gameQuestion_;
    std::shared_ptr<GamePlayer> lastFinder_; // who found the latest zone of this picture
    PlayerSource playerSource_;
};
