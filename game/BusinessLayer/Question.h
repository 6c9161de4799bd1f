// Question.h — the level objects: one picture pair with its difference zones and the player's
// progress on it.
//
// `Question` is a main picture; `QuestionDay`, `QuestionBonus` and `QuestionOnline` derive from it
// and use the base's operation wherever they define none. An object holds only its saved fields
// and a reference to its level-data record, which it reads for the zones (and, for a bonus
// picture, its group). Ids are checked decimal texts (see SavedRecords.h), so an image path built
// from one stays inside the images folder.
#pragma once

#include "BusinessLayer/SavedRecords.h"
#include "Utils/times.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// A difference zone: centre and radius in field points (743 × 442, origin at the picture's centre,
// y down). Its id is its position in the picture's zone list, counted from 1.
struct QuestionZone {
    int id = 0;
    double x = 0;  // field points, right of the centre
    double y = 0;  // field points, below the centre
    double r = 50; // field points
};

// Where a level object's level-data record lives: the level data (kept alive) and the entry in it.
struct LevelRecordRef {
    LevelData data;
    const Json* record = nullptr;
};

class Question {
public:
    enum class Kind { main, day, bonus, online };

    Question(std::string id, LevelRecordRef base) : id_(std::move(id)), base_(std::move(base)) {}
    virtual ~Question() = default;

    // A main picture from its saved record, or from a record holding only `id`; unknown fields
    // are dropped.
    static std::shared_ptr<Question> createNewObject(const std::string& id, const Json& saved,
                                                     LevelRecordRef base);

    virtual Kind kind() const { return Kind::main; }
    const std::string& id() const { return id_; }
    // The plain saved fields, as written to the saved game record.
    virtual Json savedRecord() const;

    // The level-data record of this picture, or nothing.
    const Json* baseObject() const { return base_.record; }

    // "GameResources/images/" + prefix + id + "_a.jpg" (picture A, the upper one) or "_b.jpg".
    std::string questionImageFile(bool pictureA = false) const;
    // The small preview ("_a_s"); only daily and bonus pictures have one.
    virtual std::optional<std::string> questionImageFileSmall() const { return std::nullopt; }

    // The zones of `z` in the level data; an entry without numeric x and y is skipped with one
    // printed line, the other zones keep their ids. Read once, when first asked for.
    const std::vector<QuestionZone>& questionZones() const;

    virtual bool isOpen() const { return true; }
    virtual void setOpen(bool) {}
    void incPlaysAmount(int n = 1) { addPlays(n); }
    virtual void setPlaysAmount(int) {}
    virtual int getPlaysAmount() const { return -1; }

protected:
    virtual const char* imagePrefix() const { return ""; }
    virtual void addPlays(int) {}
    std::string imageFile(const char* suffix) const;

private:
    std::string id_;
    LevelRecordRef base_;
    mutable std::optional<std::vector<QuestionZone>> zones_;
};

class QuestionDay final : public Question {
public:
    using Question::Question;
    // Saved fields `o` (false), `sum` (0), `t` (0).
    static std::shared_ptr<QuestionDay> createNewObject(const std::string& id, const Json& saved,
                                                        LevelRecordRef base);

    Kind kind() const override { return Kind::day; }
    Json savedRecord() const override;
    std::optional<std::string> questionImageFileSmall() const override { return imageFile("_a_s"); }
    bool isOpen() const override { return o_; }
    void setOpen(bool flag) override { o_ = flag; }
    void setPlaysAmount(int n) override { sum_ = n; }
    int getPlaysAmount() const override { return sum_; }

    int64_t openTime() const { return t_; } // seconds since the epoch; 0: not yet scheduled
    void setOpenTime(int64_t t) { t_ = t; }
    times::DateRecord openDate() const { return times::currentDate(t_); }
    int day() const; // the id as a number

protected:
    const char* imagePrefix() const override { return "d_"; }
    void addPlays(int n) override { sum_ += n; }

private:
    bool o_ = false;
    int sum_ = 0;
    int64_t t_ = 0;
};

class QuestionBonus final : public Question {
public:
    using Question::Question;
    // Saved field `sum` (0).
    static std::shared_ptr<QuestionBonus> createNewObject(const std::string& id, const Json& saved,
                                                          LevelRecordRef base);

    Kind kind() const override { return Kind::bonus; }
    Json savedRecord() const override;
    std::optional<std::string> questionImageFileSmall() const override { return imageFile("_a_s"); }
    void setPlaysAmount(int n) override { sum_ = n; }
    int getPlaysAmount() const override { return sum_; }
    // `g` of the level-data record: the key of the picture's group, or nothing.
    std::optional<std::string> questionGroup() const;

protected:
    const char* imagePrefix() const override { return "b_"; }
    void addPlays(int n) override { sum_ += n; }

private:
    int sum_ = 0;
};

// A duel picture; never saved. One whose id also names a main picture shows the same images.
class QuestionOnline final : public Question {
public:
    using Question::Question;
    static std::shared_ptr<QuestionOnline> createNewObject(const std::string& id, LevelRecordRef base);
    Kind kind() const override { return Kind::online; }
};
