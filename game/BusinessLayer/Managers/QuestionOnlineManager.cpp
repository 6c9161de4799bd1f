#include "BusinessLayer/Managers/QuestionOnlineManager.h"

#include <map>

void QuestionOnlineManager::startGame(Json& gameRecord) {
    if (started_) return;
    started_ = true;
    beginMerge(gameRecord);

    // L: each duel picture at its position `i`; an entry without a usable position joins no list.
    std::map<int, std::shared_ptr<Question>> byPosition;
    if (part_) {
        for (auto it = part_->begin(); it != part_->end(); ++it) {
            if (!savedRecords::isDecimalId(it.key()) || !it->is_object()) {
                utils::printLine("error index " + it.key());
                continue;
            }
            const int i = savedRecords::positiveIndex(*it, "i", 0);
            if (i < 1) {
                utils::printLine("error index " + it.key());
                continue;
            }
            byPosition[i] = QuestionOnline::createNewObject(it.key(), levelRecord(&*it));
        }
    }

    objects_.clear();
    objects_.reserve(byPosition.size() + main_.count());
    int expected = 1;
    for (const auto& [i, q] : byPosition) { // up to the first gap
        if (i != expected) break;
        objects_.push_back(q);
        ++expected;
    }
    // R: the main list reversed, the last main picture first; the main list has no gaps.
    const auto reversed = reverseTable(main_.questions());
    objects_.insert(objects_.end(), reversed.begin(), reversed.end());
    writeSavedRecord(gameRecord);
}

std::shared_ptr<Question> QuestionOnlineManager::generateQuestion() {
    auto q = QuestionManagerBase::generateQuestion();
    if (q) quiestionIndex_ += 1;
    return q;
}
