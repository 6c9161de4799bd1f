#include "BusinessLayer/Managers/EconomyManager.h"

#include "GameModel/ServiceConfigs.h"
#include "Utils/files.h"

std::vector<std::pair<std::string, int64_t>> EconomyManager::economyDefaults() {
    const auto& ids = serviceConfigs._economy;
    return {{ids.coin, 10}, {ids.loupe, 6}, {ids.key, 2}};
}

const std::vector<Economy>& EconomyManager::loadEconomyObjects(const LoadEconomyObjectsArgs& args) {
    if (loaded_) return objects_;
    std::optional<Json> source;
    if (args.serverObjects && args.serverObjects->is_object()) {
        const auto it = args.serverObjects->find(economyFileName);
        if (it != args.serverObjects->end() && (it->is_array() || it->is_object())) source = *it;
    }
    if (!source) {
        auto local = filesData::loadData({.fileName = economyFileName, .bundle = false});
        if (local && (local->is_array() || local->is_object())) source = std::move(local);
    }

    // Records by currency id; the list's order carries no meaning.
    std::map<std::string, const Json*> byId;
    if (source) {
        auto take = [&byId](const Json& record) {
            if (!record.is_object()) return;
            const auto id = record.find("id");
            if (id != record.end() && id->is_string()) byId[id->get<std::string>()] = &record;
        };
        for (const auto& record : *source)
            take(record);
    }

    objects_.clear();
    for (const auto& [id, starting] : economyDefaults()) {
        int64_t v = starting;
        if (const auto it = byId.find(id); it != byId.end())
            v = savedRecords::wholeNumber(*it->second, "v", starting);
        objects_.push_back(Economy::createNewEconomy(id, v));
    }
    loaded_ = true;
    return objects_;
}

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
    for (const auto& [id, amount] : price) {
        if (amount >= 0) continue;
        const Economy* e = getEconomy(id);
        // A currency the game does not have can never be paid.
        if (!e || e->valueCurrent() + amount < 0) return {.result = false, .price = {}, .key = id};
    }
    return {.result = true, .price = price, .key = std::nullopt};
}

EconomyResult EconomyManager::spend(const EconomyPrice& price) {
    EconomyResult test = checkCanSpend(price);
    if (!test.result) return test;
    for (const auto& [id, amount] : price)
        if (Economy* e = getEconomy(id)) e->incValue(amount);
    return test;
}

Json EconomyManager::economyRecord() const {
    Json list = Json::array();
    for (const auto& e : objects_)
        list.push_back({{"id", e.id()}, {"v", e.valueCurrent()}});
    return list;
}

std::optional<SaveRecord> EconomyManager::saveEconomyObjects() const {
    if (!loaded_) return std::nullopt;
    Json list = economyRecord();
    filesData::saveData({.fileName = economyFileName, .fileData = list});
    return SaveRecord{.fileName = economyFileName, .contents = std::move(list)};
}
