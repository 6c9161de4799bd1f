#include "Utils/preferences.h"

#include "Utils/files.h"

namespace preferencesStore {

std::optional<Json> readRecord(const std::string& fileName) {
    auto data = filesData::loadData({.fileName = fileName});
    if (!data || !data->is_object()) return std::nullopt;
    return data;
}

void writeRecord(const std::string& fileName, const Json& record) {
    // The data-file layer prints the one line of a failed write and leaves the old file whole.
    filesData::saveData({.fileName = fileName, .fileData = record});
}

} // namespace preferencesStore
