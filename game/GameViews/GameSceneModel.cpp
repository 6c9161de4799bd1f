/*
 * Holds the rules of a running game, without any drawing: the table of game types, the players and
 * the current picture. loadModel fills the table, newGame picks a type and its players,
 * startQuestion draws a picture from that type's manager, and performAnswer judges taps until all
 * zones are found. Start, completion and exit are also reported to analytics from here.
 */
#include "GameViews/GameSceneModel.h"

#include "BusinessLayer/Managers/QuestionManagerBase.h"
#include "GameModel/ServiceConfigs.h"
#include "Utils/analytics.h"

#include <algorithm>

void GameSceneModel::loadModel(const GameTypeManagers& m) {
    gameTypes_.clear();
    gameTypes_["default"] = {.name = "default",
                             .titleStars = "level",
                             .btnResult = "next",
                             .btnComplete = "next",
                             .manager = m.default_};
    gameTypes_["days"] = {
        .name = "days", .titleStars = "day", .btnResult = "menu", .btnComplete = "next", .manager = m.days};
    gameTypes_["bonus"] = {.name = "bonus",
                           .titleStars = "bonus",
                           .btnResult = "next",
                           .btnComplete = "menu",
                           .manager = m.bonus};
    // The only type with `enemy` set, which makes newGame add a second participant.
    gameTypes_["online"] = {.name = "online",
                            .titleStars = std::nullopt,
                            .btnResult = "menu",
                            .btnComplete = "menu",
                            .manager = m.online,
                            .enemy = true};
    // Clearing the table destroyed the descriptor this pointed to. Pointers obtained earlier from
    // gameTypeByName are equally dead after a reload and must be fetched again.
    gameType_ = nullptr;
    players_.clear();
    gameQuestion_.reset();
}

const GameTypeDescriptor* GameSceneModel::gameTypeByName(const std::string& name) const {
    const auto it = gameTypes_.find(name);
    return it == gameTypes_.end() ? nullptr : &it->second;
}

// Compares addresses, not names: only a descriptor from this table is accepted, while a copy or a
// null pointer is refused. A refused call leaves the current game as it was.
bool GameSceneModel::newGame(const NewGameArgs& args) {
    const bool known = std::any_of(gameTypes_.begin(), gameTypes_.end(),
                                   [&](const auto& entry) { return &entry.second == args.gameType; });
    if (!known) {
        utils::printLine("newGame: unknown game type");
        return false;
    }
    gameType_ = args.gameType;
    gameQuestion_.reset();
    lastFinder_.reset();
    players_.clear();
    auto player = playerSource_.getPlayer ? playerSource_.getPlayer() : nullptr;
    players_.push_back(std::make_shared<GamePlayer>(std::move(player)));
    // Without an available opponent the game still starts, with one player, and the call succeeds.
    // performAnswer then skips the duel's comparison because it counts the players.
    if (gameType_->enemy) {
        auto enemy = playerSource_.getEnemy ? playerSource_.getEnemy() : nullptr;
        if (enemy)
            players_.push_back(std::make_shared<GamePlayer>(std::move(enemy)));
        else
            utils::printLine("newGame: no bot opponent for " + gameType_->name);
    }
    return true;
}

int GameSceneModel::currentIndex() const {
    const auto* manager = gameQuestionManager();
    return manager ? manager->getQuiestionIndex() : 0;
}

// Without a manager or a new picture the result carries a null gameQuestion, which the caller must
// test, and no "Start" is reported. The last finder is cleared so that it cannot decide the next
// duel.
StartQuestionResult GameSceneModel::startQuestion() {
    auto* manager = gameQuestionManager();
    auto question = manager ? manager->generateQuestion() : nullptr;
    gameQuestion_ = question ? std::make_shared<GameQuestion>(std::move(question)) : nullptr;
    for (auto& p : players_)
        p->startQuestion();
    lastFinder_.reset();
    const int index = currentIndex();
    if (gameQuestion_) sendProgression("Start", index, std::nullopt);
    return {.gameQuestion = gameQuestion_, .questionIndex = index, .players = players_};
}

AnswerResult GameSceneModel::performAnswer(const PerformAnswerArgs& args) {
    AnswerResult out{.gameQuestion = gameQuestion_, .questionIndex = currentIndex()};
    // The player is looked up by pointer, so the caller has to pass one of the objects that
    // startQuestion returned.
    const auto answering = std::find(players_.begin(), players_.end(), args.player);
    if (!gameQuestion_ || answering == players_.end()) {
        utils::printLine("performAnswer: no picture or no such player");
        return out;
    }
    GamePlayer& p = **answering;
    if (args.isRight && args.target) {
        // Adding the negative count brings it to zero, for example 4 + (-4). A right answer thus
        // ends the row of errors that penalties are based on.
        p.incErrors(-p.errors());
        p.addRightId(args.target->id);
        lastFinder_ = args.player;
    } else if (!args.isRight) {
        p.incErrors(1);
    } else {
        utils::printLine("performAnswer: a right answer without its zone");
    }

    // Zones of all players count together: in a duel over six zones, 4 and 2 complete the picture.
    for (const auto& each : players_)
        out.rights += static_cast<int>(each->rightIds().size());
    out.errors = p.errors();
    out.completed = static_cast<int>(gameQuestion_->questionZones().size()) == out.rights;

    // The one who found more zones wins a completed duel; on equal counts the one who found the
    // last zone. That is the answering participant when its answer completes the picture; a late
    // wrong tap while the last star flies must not take the win from the finder.
    out.winner = args.player;
    // The last finder is the starting candidate, and only a strictly higher count replaces it. At
    // 3 to 3 the finder keeps the win; at 4 to 2 the player with four wins even if the other found
    // the last zone.
    if (out.completed && players_.size() > 1) {
        if (lastFinder_) out.winner = lastFinder_;
        for (const auto& each : players_)
            if (each->rightIds().size() > out.winner->rightIds().size()) out.winner = each;
    }

    if (out.completed) sendCompletion(out.questionIndex, args.timeTotal);
    return out;
}

void GameSceneModel::exitGame() {
    // The test is needed because sendProgression reads the type's name through this pointer.
    if (gameType_) sendProgression("Fail", currentIndex(), std::nullopt);
}

// For the default type at index 12 the event carries "default" and "Q12". The score is left out
// unless given, and only a completion gives one.
void GameSceneModel::sendProgression(const char* status, int index, std::optional<int64_t> score) const {
    Json params = {{"progressionStatus", status},
                   {"progression01", gameType_->name},
                   {"progression02", "Q" + std::to_string(index)}};
    if (score) params["score"] = *score;
    analytics::logGameStats({.t = serviceConfigs._anal.types.progression, .params = std::move(params)});
}

void GameSceneModel::sendCompletion(int index, int64_t timeTotal) const {
    sendProgression("Complete", index, timeTotal);
    const auto& prefixes = serviceConfigs._anal.game;
    const auto prefix = prefixes.find(gameType_->name);
    // A type without a configured prefix skips this event; its progression event has already been
    // sent.
    if (prefix != prefixes.end())
        analytics::logGameStats(
            {.t = serviceConfigs._anal.types.design,
             .params = {{"eventId", prefix->second + ":Q" + std::to_string(index)}, {"value", timeTotal}}});
    // Zero is excluded explicitly because 0 % 6 is 0 as well. At index 12 the level is "12", and a
    // time of 40 gives the score "240", this picture's time multiplied by six.
    if (gameType_->name == "default" && index > 0 && index % 6 == 0) {
        const std::string levelComplete = serviceConfigs._anal.types.levelComplete;
        analytics::logAttribution(
            {.t = levelComplete,
             .params = {{"level", std::to_string(index)}, {"score", std::to_string(timeTotal * 6)}}});
        // A second event carries the index in its name, ending in "_12" for picture 12, and has no
        // parameters.
        analytics::logAttribution(
            {.t = levelComplete + "_" + std::to_string(index), .params = Json::object()});
    }
}
