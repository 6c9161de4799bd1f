// QuestionOnlineManager.h — the duel list: the duel pictures in their `i` order, then the main
// pictures from the last one back. The list is rebuilt at every start and only the index is
// saved; the main pictures in it are the main manager's own objects, which a duel never changes.
#pragma once

#include "BusinessLayer/Managers/QuestionManager.h"
#include "BusinessLayer/Managers/QuestionManagerBase.h"

class QuestionOnlineManager final : public QuestionManagerBase {
public:
    // The main manager must have started before this one does.
    explicit QuestionOnlineManager(const QuestionManager& mainManager)
        : QuestionManagerBase("questionOnlineManager", "questionsonline"), main_(mainManager) {}
    void startGame(Json& gameRecord) override;

    // Hands out the picture and moves the index on at once, so a duel left unfinished still uses
    // up its picture.
    std::shared_ptr<Question> generateQuestion() override;
    void setQuestionCompleted(Question&) override {}

protected:
    bool savesObjects() const override { return false; }

private:
    const QuestionManager& main_;
};
