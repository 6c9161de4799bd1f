/*
 * Gives typed access to the daily pictures, which the base class holds as plain Question pointers.
 * The static casts rely on startGame merging them as QuestionDay.
 */
#include "BusinessLayer/Managers/QuestionDayManager.h"

void QuestionDayManager::startGame(Json& gameRecord) {
    mergeOnce<QuestionDay>(gameRecord);
}

std::vector<std::shared_ptr<QuestionDay>> QuestionDayManager::getQuestions() const {
    std::vector<std::shared_ptr<QuestionDay>> days;
    days.reserve(objects_.size());
    for (const auto& q : objects_)
        days.push_back(std::static_pointer_cast<QuestionDay>(q));
    return days;
}

// The pointer is borrowed from the list, which keeps ownership.
QuestionDay* QuestionDayManager::day(size_t position) const {
    if (position < 1 || position > objects_.size()) return nullptr;
    return static_cast<QuestionDay*>(objects_[position - 1].get());
}

// Scans from the start each time instead of storing a position, so with days 1, 2 and 4 open it
// returns day 3.
std::shared_ptr<QuestionDay> QuestionDayManager::getQuestionForDailyPresent() const {
    for (const auto& q : objects_)
        if (!q->isOpen()) return std::static_pointer_cast<QuestionDay>(q);
    return nullptr;
}
