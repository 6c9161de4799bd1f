/*
 * Fills the main picture list through the shared merge, as plain Question objects.
 */
#include "BusinessLayer/Managers/QuestionManager.h"

void QuestionManager::startGame(Json& gameRecord) {
    mergeOnce<Question>(gameRecord);
}
