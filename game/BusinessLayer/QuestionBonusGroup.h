// QuestionBonusGroup.h — a group of six bonus pictures, opened once with keys.
//
// Saved as {id, o, qi}: open, and the slot (1..6) of the group's next picture, which cycles from
// 6 back to 1 so an open group can be played again and again.
#pragma once

#include "BusinessLayer/Managers/EconomyManager.h"
#include "BusinessLayer/SavedRecords.h"

#include <memory>
#include <string>

class QuestionBonusGroup {
public:
    static constexpr int groupSize = 6;

    QuestionBonusGroup(std::string id, LevelData data, const Json* base)
        : id_(std::move(id)), data_(std::move(data)), base_(base) {}

    // A group from its saved record, or from the id alone: closed, at slot 1.
    static std::shared_ptr<QuestionBonusGroup> createNewObject(const std::string& id, const Json& saved,
                                                               LevelData data, const Json* base);

    // Its `groupbonus` record, or nothing.
    const Json* baseObject() const { return base_; }
    bool isOpen() const { return o_; }
    void setOpen(bool flag) { o_ = flag; }
    const std::string& groupId() const { return id_; }
    int groupNumber() const { return savedRecords::decimalIdNumber(id_).value_or(0); }
    int getQuestionIndex() const { return qi_; }
    // Any slot above 6 (or below 1) gives 1.
    void setQuestionIndex(int n) { qi_ = n > groupSize || n < 1 ? 1 : n; }
    // The price of opening it for performEconomy: "key" -> the group's `price` (a negative number).
    EconomyPrice openPrice() const;
    // The index of the group's next picture in the bonus list: qi + 6 × (id − 1).
    int gameQuestionIndex() const { return qi_ + groupSize * (groupNumber() - 1); }

    Json savedRecord() const { return Json{{"id", id_}, {"o", o_}, {"qi", qi_}}; }

private:
    std::string id_;
    LevelData data_; // keeps the record `base_` points into alive
    const Json* base_ = nullptr;
    bool o_ = false;
    int qi_ = 1;
};
