// preferences.h — the low-level half of the player's settings: one JSON object kept in memory and
// written whole as a data file of the documents folder.
//
// The game-level rules (defaults, the cloud copy, when to write) live in GameModel/Preferences.h.
#pragma once

#include "Utils/Utils.h"

#include <optional>
#include <string>

namespace preferencesStore {

// The record of a settings file, or nothing when it is missing, unreadable or not a JSON object
// (a cut or hand-edited file reads as absent, so the defaults apply and the file is rewritten).
std::optional<Json> readRecord(const std::string& fileName);
// Writes the record whole (atomically); a failed write prints one line and keeps the old file.
void writeRecord(const std::string& fileName, const Json& record);

} // namespace preferencesStore
