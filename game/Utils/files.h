// files.h — resource folders and JSON data files.
//
// Two storage areas: the shipped resources (read-only; "GameResources/...") and the app's documents
// folder (private, writable). A data file is always written whole: to a temporary file beside it,
// flushed, then renamed over the old one, so a crash or a full disk never leaves a cut file.
// Nothing here throws; a missing or unreadable file reads as nothing.
#pragma once

#include "Utils/Utils.h"

#include <optional>
#include <string>

namespace filesPath {

inline constexpr const char* resource = "GameResources/";
inline constexpr const char* audio = "GameResources/audio/";
inline constexpr const char* interface = "GameResources/interface/";
inline constexpr const char* view = "GameViews.";

struct Roots {
    std::string resources; // the folder that holds "GameResources/" (or the GameResources folder itself)
    std::string documents; // the app's documents folder
    // `resources` is the resources folder itself whatever its name (an installed game's
    // share/games/kestrelle): names "GameResources/..." resolve inside it.
    bool isGameResources = false;
};
void setRoots(const Roots& roots);
const Roots& roots();

// Absolute paths of names in each area, or nothing for a name that could leave its area.
std::optional<std::string> resourcePath(const std::string& name); // name starts with "GameResources/"
std::optional<std::string> documentsPath(const std::string& fileName);

} // namespace filesPath

namespace filesData {

struct LoadArgs {
    std::string fileName;
    bool bundle = false; // true: read "GameResources/" + fileName from the shipped resources
};
struct SaveDataArgs {
    std::string fileName;
    std::optional<Json> fileData;
};
struct SaveFileArgs {
    std::string fileName;
    std::optional<std::string> contents;
};

std::optional<Json> loadData(const LoadArgs& args);
std::optional<std::string> saveData(const SaveDataArgs& args); // the text written, or nothing
std::optional<std::string> loadFile(const LoadArgs& args);
std::optional<std::string> saveFile(const SaveFileArgs& args); // returns contents, written or not
std::optional<Json> decodeJson(const std::optional<std::string>& text);
std::optional<std::string> encodeJson(const std::optional<Json>& value);
std::string prettify(const Json& value);

} // namespace filesData

namespace filesFile {

enum class Area { documents, resources };

struct RemoveArgs {
    std::string fileName;
};
struct ExistsArgs {
    std::string fileName; // in the resources area, a name such as "GameResources/images/1_a.jpg"
    Area path = Area::documents;
};

bool removeFile(const RemoveArgs& args);
bool fileExists(const ExistsArgs& args);

} // namespace filesFile
