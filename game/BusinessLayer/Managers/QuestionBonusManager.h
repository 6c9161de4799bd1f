// QuestionBonusManager.h — the bonus pictures (`bonus`) and their groups of six.
//
// Bonus picture n is slot n mod 6 (0 gives 6) of its group `g`, and the group's slot s is index
// 6 × (group − 1) + s of the bonus list, so both ways name the same picture. The bonus list sets
// the current group and the index before each play; completing a picture moves the index and the
// group's slot on, from 6 back to 1. The current group is not saved.
#pragma once

#include "BusinessLayer/Managers/QuestionManagerBase.h"
#include "BusinessLayer/QuestionBonusGroup.h"

#include <array>
#include <map>
#include <memory>
#include <vector>

class QuestionBonusManager final : public QuestionManagerBase {
public:
    using Slots =
        std::array<std::shared_ptr<QuestionBonus>, QuestionBonusGroup::groupSize>; // slot s at s − 1
    struct BonusListEntry {
        std::shared_ptr<QuestionBonusGroup> group;
        Slots questions;
    };

    QuestionBonusManager() : QuestionManagerBase("questionBonusManager", "questionsbonus") {}

    // Keeps `questionsbonus` and `groupbonus`, each empty when absent.
    void loadBaseData(const LevelData& levelData) override;
    const Json* baseGroup(const std::string& id) const;
    // Once: the saved pictures and groups merged by id into fresh objects for every entry.
    void startGame(Json& gameRecord) override;

    std::vector<std::shared_ptr<QuestionBonus>> getQuestions() const;
    // How many bonus pictures have been completed at least once (the index only says which comes
    // next, and goes back when a group is played again).
    size_t completedCount() const;
    // The index moves on, the picture's plays grow by 1 and the current group's slot moves on.
    void setQuestionCompleted(Question& question) override;
    bool isQuestionRepeated(const Question& question) const override { return question.getPlaysAmount() > 0; }

    // The groups by number (group n at position n − 1).
    const std::vector<std::shared_ptr<QuestionBonusGroup>>& getGroups() const { return groups_; }
    std::shared_ptr<QuestionBonusGroup> group(int number) const;
    std::vector<BonusListEntry> getBonusList() const;
    void setCurrentGroup(std::shared_ptr<QuestionBonusGroup> group) { currentGroup_ = std::move(group); }
    const std::shared_ptr<QuestionBonusGroup>& currentGroup() const { return currentGroup_; }

    void writeSavedRecord(Json& gameRecord) const override;

private:
    const Json* groupPart_ = nullptr;
    std::vector<std::shared_ptr<QuestionBonusGroup>> groups_;
    std::map<std::string, Slots> slots_; // group id -> its pictures
    std::shared_ptr<QuestionBonusGroup> currentGroup_;
};
