// SavedRecords.h — the shared pieces of every manager's merge of saved records into level objects.
//
// The level data names pictures by decimal ids ("1", "2", …) whose number is the picture's position
// in its manager's list. Saved records are matched to level-data entries by `id` alone, so a saved
// `objects` field may be a list or an object of records. Ids are checked here before they name a
// position, a record or (through the level objects) an image file.
#pragma once

#include "Utils/Utils.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

// The shipped level data ("dataobjects.json"), shared by the managers and the level objects that
// point into it; it never changes after loading.
using LevelData = std::shared_ptr<const Json>;

// Whether a manager's save writes its file or only hands its record over (the game model writes
// the saved game record and the balances together).
enum class SaveMode { writeFile, recordOnly };

// One saved file of the save bundle: its name and the record written to it.
struct SaveRecord {
    std::string fileName;
    Json contents;
};

// A manager that keeps its live state as one sub-record of the saved game record writes it back
// there before the record is saved.
class SavedRecordOwner {
public:
    virtual ~SavedRecordOwner() = default;
    virtual void writeSavedRecord(Json& gameRecord) const = 0;
};

namespace savedRecords {

// The saved game record's save stamp: it grows by one at every save, and the cloud copy carries the
// stamp of the save it was made from, so start-up can tell which copy is newer.
inline constexpr const char* saveStampKey = "saveStamp";
// 0 for no record, or one saved before stamps.
int64_t saveStamp(const Json* gameRecord);

// Canonical positive decimal ids only: "1", "42"; not "01", "-1", "1.5", "1e3", " 7" or more than
// nine digits, so an id always fits a position and names at most one file.
bool isDecimalId(std::string_view id);
std::optional<int> decimalIdNumber(std::string_view id);

// The id of a saved record as text: a decimal text, or a whole positive number (older saves and
// hand-edited files carry numbers). Anything else gives nothing.
std::optional<std::string> recordId(const Json& record);

// Saved records by id; `objects` may be a list or an object of records. For an object of records a
// record without its own `id` takes the key. Records without a usable id are dropped.
std::unordered_map<std::string, const Json*> indexById(const Json& objects);

// The sub-record `key` of the saved game record, created as an empty object when absent or when it
// is not an object.
Json& takeSubRecord(Json& gameRecord, const std::string& key);

// A whole number ≥ 1 from a saved field, else the fallback (a cut or edited file must not give a
// position of 0, a negative one or a fraction).
int positiveIndex(const Json& record, const std::string& field, int fallback = 1);

// A whole number from a saved field, else the fallback.
int64_t wholeNumber(const Json& record, const std::string& field, int64_t fallback);
bool flag(const Json& record, const std::string& field, bool fallback);

// The entries of one part of the level data in position order: a non-numeric key prints
// "error index " followed by the key and is skipped. Positions are counted from 1 without gaps:
// a key beyond the first gap prints the same line and is skipped too, so a stray large key can
// neither make a huge list nor leave an empty slot a manager would hand out.
struct LevelEntry {
    int position = 0;
    std::string id;
    const Json* record = nullptr;
};
std::vector<LevelEntry> levelEntries(const Json* part);

} // namespace savedRecords
