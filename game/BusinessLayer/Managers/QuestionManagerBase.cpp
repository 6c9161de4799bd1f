/*
 * Shared ground of the picture managers: the level part they read, the picture list, an index into
 * it that counts from 1, and the saved sub-record. loadBaseData comes first, then the subclass's
 * startGame, then play and saving. Completion may push the index past the end of the list;
 * generateQuestion brings it back.
 */
#include "BusinessLayer/Managers/QuestionManagerBase.h"

void QuestionManagerBase::loadBaseData(const LevelData& levelData) {
    levelData_ = levelData;
    // part_ points into levelData_, so it is cleared with every change of data and must not
    // outlive the shared pointer kept above.
    part_ = nullptr;
    if (!levelData_ || !levelData_->is_object()) return;
    const auto it = levelData_->find(levelKey_);
    if (it != levelData_->end() && it->is_object()) part_ = &*it;
}

const Json* QuestionManagerBase::baseObject(const std::string& id) const {
    if (!part_) return nullptr;
    const auto it = part_->find(id);
    return it == part_->end() ? nullptr : &*it;
}

std::shared_ptr<Question> QuestionManagerBase::generateQuestion() {
    if (objects_.empty()) return nullptr;
    // The wrap is stored, not just applied: with 40 pictures, index 41 becomes 1 and is saved as
    // 1.
    if (quiestionIndex_ > static_cast<int>(objects_.size()) || quiestionIndex_ < 1) quiestionIndex_ = 1;
    return objects_[static_cast<size_t>(quiestionIndex_ - 1)];
}

// Both ends are included and clipped to the list: 5 to 12 of ten pictures gives 5 to 10, and a
// reversed range gives an empty list.
QuestionManagerBase::QuestionList QuestionManagerBase::getQuiestionsByIndexes(int from, int to) const {
    QuestionList list;
    const int last = std::min(to, static_cast<int>(objects_.size()));
    for (int i = std::max(from, 1); i <= last; ++i)
        list.push_back(objects_[static_cast<size_t>(i - 1)]);
    return list;
}

std::optional<int> QuestionManagerBase::questionIndexByGroup() const {
    // Index 13 is slot 1 of its set, while 12 leaves no remainder and is slot 6.
    const int slot = quiestionIndex_ % 6;
    return slot == 0 ? 6 : slot;
}

void QuestionManagerBase::setQuestionCompleted(Question&) {
    quiestionIndex_ += 1;
}

bool QuestionManagerBase::isQuestionRepeated(const Question&) const {
    return false;
}

Json& QuestionManagerBase::beginMerge(Json& gameRecord) {
    Json& sub = savedRecords::takeSubRecord(gameRecord, recordKey_);
    // A sub-record without a usable index starts at picture 1.
    quiestionIndex_ = savedRecords::positiveIndex(sub, "quiestionIndex", 1);
    return sub;
}

void QuestionManagerBase::writeSavedRecord(Json& gameRecord) const {
    // Before the merge the manager has nothing of its own: the loaded sub-record stays as it is.
    if (!started_) return;
    Json& sub = savedRecords::takeSubRecord(gameRecord, recordKey_);
    // When objects are not saved, a list already in the sub-record stays untouched and only the
    // index is updated.
    if (savesObjects()) {
        Json objects = Json::array();
        objects.get_ref<Json::array_t&>().reserve(objects_.size());
        for (const auto& q : objects_)
            objects.push_back(q->savedRecord());
        sub["objects"] = std::move(objects);
    }
    sub["quiestionIndex"] = quiestionIndex_;
}
