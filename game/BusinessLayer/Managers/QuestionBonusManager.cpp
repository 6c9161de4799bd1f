/*
 * Merges the bonus pictures and their groups with the saved record and files each picture under
 * its group and slot. loadBaseData comes first, then startGame builds the pictures, the slots from
 * their positions, and the groups. Completing a picture moves two counters, the manager's index
 * and the slot of the current group, so setCurrentGroup belongs before play. Saving puts the
 * groups into the same sub-record as the base class's data.
 */
#include "BusinessLayer/Managers/QuestionBonusManager.h"

#include "BusinessLayer/LevelParts.h"

void QuestionBonusManager::loadBaseData(const LevelData& levelData) {
    QuestionManagerBase::loadBaseData(levelData);
    groupPart_ = levelParts::part(levelData_, "groupbonus");
}

const Json* QuestionBonusManager::baseGroup(const std::string& id) const {
    return levelParts::entry(groupPart_, id);
}

void QuestionBonusManager::startGame(Json& gameRecord) {
    if (started_) return;
    started_ = true;
    Json& sub = beginMerge(gameRecord);
    mergeObjects(sub, [](const std::string& id, const Json& saved, LevelRecordRef base) {
        return QuestionBonus::createNewObject(id, saved, std::move(base));
    });

    slots_.clear();
    for (size_t i = 0; i < objects_.size(); ++i) {
        // The cast holds because the factory passed to mergeObjects makes only QuestionBonus
        // objects.
        auto q = std::static_pointer_cast<QuestionBonus>(objects_[i]);
        const auto g = q->questionGroup();
        // A picture without a group fills no slot but still takes up a position, so it shifts the
        // slot of those after it.
        if (!g) continue;
        // Position i = 0 gives slot 1 at array index 0; i = 5 gives 6 % 6 = 0, stored at index 5;
        // i = 6 starts again at slot 1.
        const size_t slot = (i + 1) % QuestionBonusGroup::groupSize; // 0 is slot 6
        slots_[*g][slot == 0 ? QuestionBonusGroup::groupSize - 1 : slot - 1] = std::move(q);
    }

    static const Json none = Json::object();
    const auto found = sub.find("groups");
    // Without saved groups this is an empty index of the same type, so the loop below needs no
    // special case.
    const auto saved =
        found == sub.end() ? decltype(savedRecords::indexById(sub)){} : savedRecords::indexById(*found);
    groups_.clear();
    // The level data decides which groups exist and in what order: a new group starts from the
    // empty record, and a saved one no longer listed is dropped.
    for (const auto& entry : savedRecords::levelEntries(groupPart_)) {
        const auto it = saved.find(entry.id);
        groups_.push_back(QuestionBonusGroup::createNewObject(
            entry.id, it == saved.end() ? none : *it->second, levelData_, entry.record));
    }
    currentGroup_.reset();
    // Has to come last, since it replaces the saved groups that the loop above still reads from.
    writeSavedRecord(gameRecord);
}

std::vector<std::shared_ptr<QuestionBonus>> QuestionBonusManager::getQuestions() const {
    std::vector<std::shared_ptr<QuestionBonus>> list;
    list.reserve(objects_.size());
    for (const auto& q : objects_)
        list.push_back(std::static_pointer_cast<QuestionBonus>(q));
    return list;
}

void QuestionBonusManager::setQuestionCompleted(Question& question) {
    quiestionIndex_ += 1;
    question.incPlaysAmount(1);
    auto group = currentGroup_;
    if (!group) {
        // The bonus list always sets the group first; should it not have, the picture's own group
        // moves on rather than none.
        const auto* bonus = dynamic_cast<const QuestionBonus*>(&question);
        const auto g = bonus ? bonus->questionGroup() : std::nullopt;
        // An id that is not a number gives 0, for which group() returns null, and then no group
        // moves on.
        if (g) group = this->group(savedRecords::decimalIdNumber(*g).value_or(0));
    }
    if (group) group->setQuestionIndex(group->getQuestionIndex() + 1);
}

// Groups count from 1, so group 1 is at position 0; a number outside the list gives null.
std::shared_ptr<QuestionBonusGroup> QuestionBonusManager::group(int number) const {
    if (number < 1 || number > static_cast<int>(groups_.size())) return nullptr;
    return groups_[static_cast<size_t>(number - 1)];
}

std::vector<QuestionBonusManager::BonusListEntry> QuestionBonusManager::getBonusList() const {
    std::vector<BonusListEntry> list;
    for (const auto& g : groups_) {
        const auto it = slots_.find(g->groupId());
        // A group with no pictures gets six null slots, and a partly filled one has null in its
        // gaps, so readers must test each slot.
        list.push_back({.group = g, .questions = it == slots_.end() ? Slots{} : it->second});
    }
    return list;
}

void QuestionBonusManager::writeSavedRecord(Json& gameRecord) const {
    if (!started_) return;
    QuestionManagerBase::writeSavedRecord(gameRecord);
    Json groups = Json::array();
    for (const auto& g : groups_)
        groups.push_back(g->savedRecord());
    // Takes the sub-record again after the base class has written to it and sets only the groups,
    // leaving its other keys alone.
    savedRecords::takeSubRecord(gameRecord, recordKey_)["groups"] = std::move(groups);
}

size_t QuestionBonusManager::completedCount() const {
    size_t n = 0;
    // Each picture counts once however often it was played: plays of 3, 0 and 1 give 2.
    for (const auto& q : objects_)
        n += q && q->getPlaysAmount() > 0 ? 1 : 0;
    return n;
}
