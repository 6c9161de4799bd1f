// QuestionManagerBase.h — what every question manager shares: the level-data part it serves, its
// list of level objects (positions counted from 1) and the current index `quiestionIndex`.
//
// The game scene model talks to the manager of the current game type through this interface; the
// main, daily, bonus and duel managers derive from it. A manager's live state is its sub-record of
// the saved game record: `startGame` merges the saved sub-record into fresh objects once, and
// `writeSavedRecord` puts the live state back before the record is saved.
#pragma once

#include "BusinessLayer/Question.h"
#include "BusinessLayer/SavedRecords.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class QuestionManagerBase : public SavedRecordOwner {
public:
    using QuestionList = std::vector<std::shared_ptr<Question>>;

    // `recordKey` is the manager's key in the saved game record; `levelKey` its part of the level data.
    QuestionManagerBase(std::string recordKey, std::string levelKey)
        : recordKey_(std::move(recordKey)), levelKey_(std::move(levelKey)) {}

    // Keeps the manager's part of the level data (empty when absent).
    virtual void loadBaseData(const LevelData& levelData);
    // Merges the saved sub-record into fresh objects; runs once, a second call does nothing.
    virtual void startGame(Json& gameRecord) = 0;
    bool isStarted() const { return started_; }

    // The level-data record of an id, or nothing.
    const Json* baseObject(const std::string& id) const;

    // Wraps `quiestionIndex` to 1 when it has run past the list (or is below 1), then returns the
    // object there; nothing only when the list is empty.
    virtual std::shared_ptr<Question> generateQuestion();
    int getQuiestionIndex() const { return quiestionIndex_; }
    void setQuestionIndex(int n) { quiestionIndex_ = n; }
    // The objects at positions from..to that exist, as a new list.
    QuestionList getQuiestionsByIndexes(int from, int to) const;
    // The slot of the current index in its set of six (6, 12, … give 6); nothing for unsorted types.
    virtual std::optional<int> questionIndexByGroup() const;
    virtual void setQuestionCompleted(Question& question);
    virtual bool isQuestionRepeated(const Question& question) const;

    const QuestionList& questions() const { return objects_; }
    size_t count() const { return objects_.size(); }
    const std::string& recordKey() const { return recordKey_; }

    // Writes `objects` (in position order) and `quiestionIndex` into the sub-record, keeping any
    // other field it holds.
    void writeSavedRecord(Json& gameRecord) const override;

protected:
    LevelRecordRef levelRecord(const Json* record) const { return {.data = levelData_, .record = record}; }
    const Json* levelPart() const { return part_; }
    // Step 1 and 2 of the merge: take or create the sub-record and read `quiestionIndex` (1).
    Json& beginMerge(Json& gameRecord);
    virtual bool savesObjects() const { return true; }
    // The whole merge with level objects of class T (T::createNewObject(id, saved, base)): once,
    // then the live sub-record is written back into the saved game record.
    template <typename T> void mergeOnce(Json& gameRecord) {
        if (started_) return;
        started_ = true;
        Json& sub = beginMerge(gameRecord);
        mergeObjects(sub, [](const std::string& id, const Json& saved, LevelRecordRef base) {
            return T::createNewObject(id, saved, std::move(base));
        });
        writeSavedRecord(gameRecord);
    }
    // Steps 3 to 5: index the saved `objects` by id and make one object per level-data entry, at
    // its position, from its saved record or from the id alone.
    template <typename Make> void mergeObjects(const Json& sub, Make make) {
        static const Json none = Json::object();
        const auto found = sub.find("objects");
        const auto saved =
            found == sub.end() ? decltype(savedRecords::indexById(sub)){} : savedRecords::indexById(*found);
        objects_.clear();
        const auto entries = savedRecords::levelEntries(part_);
        objects_.reserve(entries.size());
        for (const auto& entry : entries) {
            const auto it = saved.find(entry.id);
            objects_.push_back(
                make(entry.id, it == saved.end() ? none : *it->second, levelRecord(entry.record)));
        }
    }

    std::string recordKey_;
    std::string levelKey_;
    LevelData levelData_;
    const Json* part_ = nullptr;
    QuestionList objects_;
    int quiestionIndex_ = 1;
    bool started_ = false;
};
