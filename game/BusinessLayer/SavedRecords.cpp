/*
 * Turns loosely typed JSON into checked ids, numbers, flags and ordered level entries for the
 * managers and level objects. Readers test type and range before converting and return a fallback
 * or nothing on a mismatch, so callers need no checks of their own. The id rules are the base of
 * the rest: indexById and levelEntries accept only keys that pass them. Both return pointers into
 * the JSON they were given, which must therefore stay alive and unchanged while the results are
 * used.
 */
#include "BusinessLayer/SavedRecords.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace savedRecords {

namespace {
constexpr size_t kMaxIdDigits = 9; // keeps every id inside an int
} // namespace

bool isDecimalId(std::string_view id) {
    if (id.empty() || id.size() > kMaxIdDigits || id.front() == '0') return false;
    for (char c : id)
        if (c < '0' || c > '9') return false;
    return true;
}

std::optional<int> decimalIdNumber(std::string_view id) {
    if (!isDecimalId(id)) return std::nullopt;
    int n = 0;
    // Builds the number digit by digit: "42" gives 4, then 4 × 10 + 2 = 42. The nine-digit limit
    // keeps this inside an int.
    for (char c : id)
        n = n * 10 + (c - '0');
    return n;
}

std::optional<std::string> recordId(const Json& record) {
    if (!record.is_object()) return std::nullopt;
    const auto it = record.find("id");
    if (it == record.end()) return std::nullopt;
    if (it->is_string()) {
        const auto& text = it->get_ref<const std::string&>();
        if (isDecimalId(text)) return text;
        return std::nullopt;
    }
    if (it->is_number_unsigned() || it->is_number_integer()) {
        const int64_t n = it->get<int64_t>();
        // An unsigned value above the signed range has become negative in the conversion, so the
        // lower bound rejects it too.
        if (n >= 1 && n <= 999'999'999) return std::to_string(n);
    }
    return std::nullopt;
}

// When two records carry the same id, the later one in iteration order replaces the earlier.
std::unordered_map<std::string, const Json*> indexById(const Json& objects) {
    std::unordered_map<std::string, const Json*> byId;
    if (objects.is_array()) {
        byId.reserve(objects.size());
        for (const auto& record : objects)
            if (auto id = recordId(record)) byId[*id] = &record;
    } else if (objects.is_object()) {
        byId.reserve(objects.size());
        for (auto it = objects.begin(); it != objects.end(); ++it) {
            if (!it->is_object()) continue;
            // A record's own id takes precedence over its key; if that id is unusable the record
            // is dropped, even when the key would be valid.
            if (it->contains("id")) {
                if (auto id = recordId(*it)) byId[*id] = &*it;
            } else if (isDecimalId(it.key())) {
                byId[it.key()] = &*it;
            }
        }
    }
    return byId;
}

// Returns a reference into gameRecord, so writing to it changes the game record directly. Any
// other kind of value found at either level is discarded.
Json& takeSubRecord(Json& gameRecord, const std::string& key) {
    if (!gameRecord.is_object()) gameRecord = Json::object();
    Json& sub = gameRecord[key];
    if (!sub.is_object()) sub = Json::object();
    return sub;
}

int positiveIndex(const Json& record, const std::string& field, int fallback) {
    const auto it = record.find(field);
    if (it == record.end() || !it->is_number()) return fallback;
    const double v = it->get<double>();
    // The range is tested before the cast, since converting a double that does not fit an int is
    // undefined. 3.0 gives 3, while 2.5 and 0 give the fallback.
    if (!std::isfinite(v) || v < 1 || v > 999'999'999 || v != std::floor(v)) return fallback;
    return static_cast<int>(v);
}

int64_t wholeNumber(const Json& record, const std::string& field, int64_t fallback) {
    const auto it = record.find(field);
    if (it == record.end() || !it->is_number()) return fallback;
    // A value beyond the signed range (18446744073709551615) must not wrap round to a negative one.
    if (it->is_number_unsigned())
        return static_cast<int64_t>(std::min(it->get<uint64_t>(), static_cast<uint64_t>(INT64_MAX)));
    if (it->is_number_integer()) return it->get<int64_t>();
    const double v = it->get<double>();
    // The limit lies just below 2^53 (9007199254740992), up to which a double holds every whole
    // number exactly.
    if (!std::isfinite(v) || v != std::floor(v) || std::fabs(v) > 9.0e15) return fallback;
    return static_cast<int64_t>(v);
}

int64_t saveStamp(const Json* gameRecord) {
    if (!gameRecord || !gameRecord->is_object()) return 0;
    // A negative stamp counts as 0 and a huge one is cut to 2^52, which leaves ample room for
    // further increments.
    return std::clamp<int64_t>(wholeNumber(*gameRecord, saveStampKey, 0), 0, int64_t{1} << 52);
}

bool flag(const Json& record, const std::string& field, bool fallback) {
    const auto it = record.find(field);
    if (it == record.end() || !it->is_boolean()) return fallback;
    return it->get<bool>();
}

std::vector<LevelEntry> levelEntries(const Json* part) {
    std::vector<LevelEntry> entries;
    if (!part || !part->is_object()) return entries;
    const size_t count = part->size();
    // Slot n holds the entry of key n; ids run from 1, so no valid key is above the count.
    std::vector<const Json*> slots(count + 1, nullptr);
    std::vector<const std::string*> keys(count + 1, nullptr);
    for (auto it = part->begin(); it != part->end(); ++it) {
        const auto n = decimalIdNumber(it.key());
        // This bound also protects the writes below, as the slots end at index count.
        if (!n || static_cast<size_t>(*n) > count) {
            utils::printLine("error index " + it.key());
            continue;
        }
        // Ids have a single spelling, so two keys cannot claim the same slot.
        slots[*n] = &*it;
        keys[*n] = &it.key();
    }
    entries.reserve(count);
    size_t n = 1;
    // Stops at the first gap. With keys "1", "3" and "x" the count is 3: "x" was reported above,
    // slot 1 becomes an entry, slot 2 is empty, and the next loop reports "3".
    for (; n <= count && slots[n]; ++n)
        entries.push_back({.position = static_cast<int>(n), .id = *keys[n], .record = slots[n]});
    for (; n <= count; ++n)
        if (slots[n]) utils::printLine("error index " + *keys[n]);
    return entries;
}

} // namespace savedRecords
