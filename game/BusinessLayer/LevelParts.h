// LevelParts.h — lookups into the shipped level data shared by the progression managers.
#pragma once

#include "BusinessLayer/SavedRecords.h"

#include <string>

namespace levelParts {

// The object under `key` of the level data, or nothing when absent or not an object.
inline const Json* part(const LevelData& levelData, const char* key) {
    if (!levelData || !levelData->is_object()) return nullptr;
    const auto it = levelData->find(key);
    return it != levelData->end() && it->is_object() ? &*it : nullptr;
}

// The entry `id` of a part, or nothing.
inline const Json* entry(const Json* part, const std::string& id) {
    if (!part) return nullptr;
    const auto it = part->find(id);
    return it == part->end() ? nullptr : &*it;
}

} // namespace levelParts
