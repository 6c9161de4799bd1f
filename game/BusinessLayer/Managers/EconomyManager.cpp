/*
 * Loads the currency balances, checks and applies prices to them, and turns them back into a saved
 * record. Loading picks one source, the cloud copy if it holds a known balance and otherwise the
 * local file, then builds one object per default currency. Spending and saving work on those
 * objects, so loading has to come first.
 */
#include "BusinessLayer/Managers/EconomyManager.h"

#include "GameModel/ServiceConfigs.h"
#include "Utils/files.h"

#include <algorithm>

// This list also fixes which currencies exist and their order: loading creates one balance per
// entry and ignores records with other ids.
std::vector<std::pair<std::string, int64_t>> EconomyManager::economyDefaults() {
    const auto& ids = serviceConfigs._economy;
    return {{ids.coin, 10}, {ids.loupe, 6}, {ids.key, 2}};
}

namespace {

// Records by currency id, of the game's currencies only; the list's order carries no meaning.
std::map<std::string, const Json*> balancesById(const Json& source) {
    std::map<std::string, const Json*> byId;
    if (!source.is_array() && !source.is_object()) return byId;
    for (const auto& record : source) {
        if (!record.is_object()) continue;
        const auto id = record.find("id");
        if (id == record.end() || !id->is_string()) continue;
        for (const auto& [known, starting] : EconomyManager::economyDefaults())
            if (*id == known) byId[known] = &record;
    }
    return byId;
}

} // namespace

const std::vector<Economy>& EconomyManager::loadEconomyObjects(const LoadEconomyObjectsArgs& args) {
    // Later calls return the balances already in memory and ignore their arguments, so spending
    // since the first load is not undone.
    if (loaded_) return objects_;
    std::optional<Json> source;
    if (args.serverObjects && args.serverObjects->is_object()) {
        const auto it = args.serverObjects->find(economyFileName);
        if (it != args.serverObjects->end()) {
            // An empty or foreign list would reset every balance to its default.
            if (!balancesById(*it).empty())
                source = *it;
            else
                utils::printLine(
                    "loadEconomyObjects: the cloud copy holds no balance, the local balances stay");
        }
    }
    if (!source) {
        auto local = filesData::loadData({.fileName = economyFileName, .bundle = false});
        if (local && (local->is_array() || local->is_object())) source = std::move(local);
    }
    // One source serves all currencies: one that has no record in it takes its starting value, and
    // the two sources are never mixed.
    const auto byId = source ? balancesById(*source) : std::map<std::string, const Json*>{};

    objects_.clear();
    for (const auto& [id, starting] : economyDefaults()) {
        int64_t v = starting;
        if (const auto it = byId.find(id); it != byId.end())
            v = savedRecords::wholeNumber(*it->second, "v", starting);
        // A stored -5, for example, is reported and becomes 0.
        if (v < 0 || v > maxBalance) {
            const int64_t kept = std::clamp<int64_t>(v, 0, maxBalance);
            utils::printLine("loadEconomyObjects: the " + id + " balance " + std::to_string(v) +
                             " is out of range, kept as " + std::to_string(kept));
            v = kept;
        }
        objects_.push_back(Economy::createNewEconomy(id, v));
    }
    loaded_ = true;
    return objects_;
}

// The pointer leads into objects_, so it must not be kept across a load that rebuilds the list.
Economy* EconomyManager::getEconomy(const std::string& id) {
    for (auto& e : objects_)
        if (e.id() == id) return &e;
    return nullptr;
}

const Economy* EconomyManager::getEconomy(const std::string& id) const {
    for (const auto& e : objects_)
        if (e.id() == id) return &e;
    return nullptr;
}

EconomyResult EconomyManager::checkCanSpend(const EconomyPrice& price) const {
    // Negative amounts are costs and the others are grants, which need no check. With a balance of
    // 10, a cost of -12 would leave -2, so the result fails and names that currency.
    for (const auto& [id, amount] : price) {
        if (amount >= 0) continue;
        const Economy* e = getEconomy(id);
        // A currency the game does not have can never be paid.
        if (!e || e->valueCurrent() + amount < 0) return {.result = false, .price = {}, .key = id};
    }
    return {.result = true, .price = price, .key = std::nullopt};
}

EconomyResult EconomyManager::spend(const EconomyPrice& price) {
    // The whole price is checked before any balance changes, so a refused price takes nothing.
    EconomyResult test = checkCanSpend(price);
    if (!test.result) return test;
    for (const auto& [id, amount] : price) {
        Economy* e = getEconomy(id);
        if (!e) continue;
        // Never above the top, and no overflow on the way: a grant beyond it stops there.
        const int64_t room = maxBalance - e->valueCurrent();
        // Comparing with the room left avoids adding first. At 3 below the top, a grant of 5
        // exceeds the room of 3 and sets the balance to the top.
        if (amount > room) {
            if (amount > 0 && room >= 0)
                utils::printLine("performEconomy: the " + id + " balance stops at " +
                                 std::to_string(maxBalance));
            e->setValue(std::max<int64_t>(maxBalance, e->valueCurrent()));
            continue;
        }
        e->incValue(amount);
    }
    // Carries the price as asked, even where a grant was cut short at the top.
    return test;
}

Json EconomyManager::economyRecord() const {
    Json list = Json::array();
    for (const auto& e : objects_)
        list.push_back({{"id", e.id()}, {"v", e.valueCurrent()}});
    return list;
}

std::optional<SaveRecord> EconomyManager::saveEconomyObjects(SaveMode mode) const {
    // Before a load there are no balances, and saving then would replace the stored ones with an
    // empty list.
    if (!loaded_) return std::nullopt;
    Json list = economyRecord();
    // Other modes leave the disk alone and only hand the record back.
    if (mode == SaveMode::writeFile) filesData::saveData({.fileName = economyFileName, .fileData = list});
    return SaveRecord{.fileName = economyFileName, .contents = std::move(list)};
}
