// QuestionDayManager.h — the daily pictures (`days`): one opens per day through the daily present
// and the daily list, and stays open. They form no sets of six; completing one counts a play and
// leaves the index where the daily list put it.
#pragma once

#include "BusinessLayer/Managers/QuestionManagerBase.h"

class QuestionDayManager final : public QuestionManagerBase {
public:
    QuestionDayManager() : QuestionManagerBase("questionDayManager", "questionsday") {}
    void startGame(Json& gameRecord) override;

    // The daily pictures in day order.
    std::vector<std::shared_ptr<QuestionDay>> getQuestions() const;
    QuestionDay* day(size_t position) const; // counted from 1; nothing outside the list

    std::optional<int> questionIndexByGroup() const override { return std::nullopt; }
    void setQuestionCompleted(Question& question) override { question.incPlaysAmount(1); }
    bool isQuestionRepeated(const Question& question) const override { return question.getPlaysAmount() > 0; }

    // The first daily picture, in day order, that is not open yet; nothing when all are open.
    std::shared_ptr<QuestionDay> getQuestionForDailyPresent() const;
};
