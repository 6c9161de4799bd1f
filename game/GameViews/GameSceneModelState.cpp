// The play model's part of the driver's `state` snapshot: what is played and who found what, in
// field points (the picture view turns them into canvas positions).
#include "BusinessLayer/Managers/QuestionManagerBase.h"
#include "GameViews/GameSceneModel.h"

Json GameSceneModel::playState() const {
    if (!gameType_ || !gameQuestion_) return nullptr;
    Json zones = Json::array();
    for (const auto& zone : gameQuestion_->questionZones()) {
        Json by = nullptr;
        for (const auto& p : players_)
            if (p->isRightId(zone.id)) by = p->isBot() ? "bot" : "player";
        zones.push_back({{"id", zone.id},
                         {"x", zone.x},
                         {"y", zone.y},
                         {"r", zone.r},
                         {"found", !by.is_null()},
                         {"by", std::move(by)}});
    }
    int rights = 0;
    for (const auto& p : players_) rights += static_cast<int>(p->rightIds().size());
    return {{"gameType", gameType_->name},
            {"questionId", gameQuestion_->question()->id()},
            {"questionIndex", currentIndex()},
            {"zones", std::move(zones)},
            {"errors", players_.empty() ? 0 : players_.front()->errors()},
            {"rights", rights},
            {"completed", rights == static_cast<int>(gameQuestion_->questionZones().size())}};
}
