/*
 * Builds level pictures from saved records, turns them back into JSON, and derives image paths,
 * zones and a bonus picture's group from the id and the level-data record. Each factory constructs
 * the object with its id and record reference first, then copies in checked saved fields, so bad
 * values become defaults. Zones and group come from the shared level data on demand and are not
 * part of any saved record.
 */
#include "BusinessLayer/Question.h"

#include "Utils/files.h"

#include <cmath>
#include <limits>

namespace {

// Limits a saved count to 0..INT_MAX before the narrowing cast: -5 gives 0, and 3000000000 gives
// 2147483647 instead of wrapping.
int savedCount(const Json& saved, const char* field) {
    const int64_t v = savedRecords::wholeNumber(saved, field, 0);
    if (v < 0) return 0;
    return static_cast<int>(std::min<int64_t>(v, std::numeric_limits<int>::max()));
}

bool finiteNumber(const Json& v) {
    return v.is_number() && std::isfinite(v.get<double>());
}

} // namespace

std::shared_ptr<Question> Question::createNewObject(const std::string& id, const Json&, LevelRecordRef base) {
    return std::make_shared<Question>(id, std::move(base));
}

Json Question::savedRecord() const {
    return Json{{"id", id_}};
}

// The virtual prefix separates the kinds that share ids: for id 12 and suffix "_a", a daily
// picture ends in "images/d_12_a.jpg" and a main one in "images/12_a.jpg".
std::string Question::imageFile(const char* suffix) const {
    return std::string(filesPath::resource) + "images/" + imagePrefix() + id_ + suffix + ".jpg";
}

std::string Question::questionImageFile(bool pictureA) const {
    return imageFile(pictureA ? "_a" : "_b");
}

const std::vector<QuestionZone>& Question::questionZones() const {
    if (zones_) return *zones_;
    // The cache is filled before the record is checked, so a missing or malformed list is
    // remembered as empty and not read again.
    auto& zones = zones_.emplace();
    if (!base_.record || !base_.record->is_object()) return zones;
    const auto z = base_.record->find("z");
    if (z == base_.record->end() || !z->is_array()) return zones;
    zones.reserve(z->size());
    int id = 0;
    for (const auto& entry : *z) {
        // Counted before the checks, so a skipped entry still uses up its number: with the second
        // of three broken, the ids are 1 and 3.
        ++id;
        // The contains tests must come first, because indexing a const object with an absent key
        // is not allowed.
        if (!entry.is_object() || !entry.contains("x") || !entry.contains("y") || !finiteNumber(entry["x"]) ||
            !finiteNumber(entry["y"])) {
            utils::printLine("error zone " + id_ + ":" + std::to_string(id));
            continue;
        }
        QuestionZone zone{.id = id, .x = entry["x"].get<double>(), .y = entry["y"].get<double>()};
        // A radius that is missing, not numeric, zero or negative leaves the default of 50.
        if (const auto r = entry.find("r"); r != entry.end() && finiteNumber(*r) && r->get<double>() > 0)
            zone.r = r->get<double>();
        zones.push_back(zone);
    }
    return zones;
}

std::shared_ptr<QuestionDay> QuestionDay::createNewObject(const std::string& id, const Json& saved,
                                                          LevelRecordRef base) {
    auto q = std::make_shared<QuestionDay>(id, std::move(base));
    q->o_ = savedRecords::flag(saved, "o", false);
    q->sum_ = savedCount(saved, "sum");
    q->t_ = std::max<int64_t>(0, savedRecords::wholeNumber(saved, "t", 0));
    return q;
}

Json QuestionDay::savedRecord() const {
    return Json{{"id", id()}, {"o", o_}, {"sum", sum_}, {"t", t_}};
}

int QuestionDay::day() const {
    return savedRecords::decimalIdNumber(id()).value_or(0);
}

std::shared_ptr<QuestionBonus> QuestionBonus::createNewObject(const std::string& id, const Json& saved,
                                                              LevelRecordRef base) {
    auto q = std::make_shared<QuestionBonus>(id, std::move(base));
    q->sum_ = savedCount(saved, "sum");
    return q;
}

Json QuestionBonus::savedRecord() const {
    return Json{{"id", id()}, {"sum", sum_}};
}

std::optional<std::string> QuestionBonus::questionGroup() const {
    const Json* base = baseObject();
    if (!base || !base->is_object()) return std::nullopt;
    const auto g = base->find("g");
    if (g == base->end()) return std::nullopt;
    // The text "3" and the number 3 both give the key "3"; zero, negative numbers and fractions
    // give no group.
    if (g->is_string() && savedRecords::isDecimalId(g->get_ref<const std::string&>()))
        return g->get<std::string>();
    if (g->is_number_integer() && g->get<int64_t>() >= 1) return std::to_string(g->get<int64_t>());
    return std::nullopt;
}

std::shared_ptr<QuestionOnline> QuestionOnline::createNewObject(const std::string& id, LevelRecordRef base) {
    return std::make_shared<QuestionOnline>(id, std::move(base));
}
