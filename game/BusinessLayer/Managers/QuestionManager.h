// QuestionManager.h — the main picture sequence (`default`): an endless list counted in sets of
// six; the index only grows and wraps to picture 1 after the last one.
#pragma once

#include "BusinessLayer/Managers/QuestionManagerBase.h"

class QuestionManager final : public QuestionManagerBase {
public:
    QuestionManager() : QuestionManagerBase("questionManager", "questions") {}
    void startGame(Json& gameRecord) override;
};
