#include "GameViews/GameResultScene.h"

ResultVariant resultVariant(const std::string& gameType, bool replay, bool botWon) {
    using A = ResultVariant::AfterStars;
    using M = ResultVariant::MainAction;
    if (gameType == "online") {
        if (botWon) return {.afterStars = A::buttonOnly, .mainAction = M::menu, .defeat = true};
        return {.afterStars = A::payStarsThenButton, .mainAction = M::menu};
    }
    const M action = gameType == "days" ? M::menu : M::nextPicture;
    if (replay && (gameType == "days" || gameType == "bonus"))
        return {.afterStars = A::replayOffer, .mainAction = action};
    if (gameType == "days") return {.afterStars = A::payStarsThenButton, .mainAction = action};
    return {.showProgress = true, .afterStars = A::payStars, .mainButtonPulses = true, .mainAction = action};
}
