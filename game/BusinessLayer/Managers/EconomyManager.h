// EconomyManager.h — the three currency balances: loaded once at start-up (cloud record, else the
// local "economyobjects.json", else the defaults), changed only through the spend rule, and written
// whenever the game is saved. A balance stays within 0..maxBalance: a saved value outside it is
// brought inside with one printed line, and a grant stops at the top.
#pragma once

#include "BusinessLayer/Economy.h"
#include "BusinessLayer/SavedRecords.h"

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// A price: currency id → signed whole amount (negative is spent, positive granted).
using EconomyPrice = std::map<std::string, int64_t>;

struct EconomyResult {
    bool result = false;
    EconomyPrice price;             // the given price, when the test passed
    std::optional<std::string> key; // a currency that is short, when it failed
};

struct LoadEconomyObjectsArgs {
    const Json* serverObjects = nullptr; // the cloud records keyed by file name, or nothing
};

class EconomyManager {
public:
    static constexpr const char* economyFileName = "economyobjects.json";
    static constexpr int64_t maxBalance = 999'999'999;

    // currency id → starting balance, in the game's currency order (coin, loupe, key).
    static std::vector<std::pair<std::string, int64_t>> economyDefaults();

    // Once: a later call keeps the loaded balances. Saved records of other ids are dropped, and a
    // record whose `v` is not a whole number counts as absent. A cloud list that holds no balance
    // of the game is not used (one printed line): the local file is read instead.
    const std::vector<Economy>& loadEconomyObjects(const LoadEconomyObjectsArgs& args = {});
    bool isLoaded() const { return loaded_; }
    const std::vector<Economy>& economyObjects() const { return objects_; }
    Economy* getEconomy(const std::string& id);
    const Economy* getEconomy(const std::string& id) const;

    // The spend rule: every negative amount must be payable without taking its balance below 0.
    EconomyResult checkCanSpend(const EconomyPrice& price) const;
    // When the test passes, adds every amount (negative and positive) to its balance; a failed
    // test changes nothing.
    EconomyResult spend(const EconomyPrice& price);

    // Writes "economyobjects.json" (a list of {id, v}), unless asked for the record only, and
    // returns it; nothing before loading.
    std::optional<SaveRecord> saveEconomyObjects(SaveMode mode = SaveMode::writeFile) const;
    Json economyRecord() const;

private:
    std::vector<Economy> objects_;
    bool loaded_ = false;
};
