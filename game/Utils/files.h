// files.h — resource folders and JSON data files.
//
// Two storage areas: the shipped resources (read-only; "GameResources/...") and the app's documents
// folder (private, writable). A data file is always written whole: to a temporary file beside it,
// flushed, then renamed over the old one, so a crash or a full disk never leaves a cut file.
// Nothing here throws; a missing or unreadable file reads as nothing. A documents file that is there
// but unusable (not JSON, empty, nested beyond maxJsonDepth, or of the wrong shape for its reader)
// is kept beside it as NAME.bad, with one printed line, before the next save replaces it.
#pragma once

#include "Utils/Utils.h"

#include <optional>
#include <string>
#include <vector>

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

// A name from data that is to name one file in a known folder (a bot's photo, an interface image):
// one path part, no "..", no hidden or absolute name, no separator or control character.
bool isPlainFileName(const std::string& name);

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

// Deeper JSON is refused as malformed: every later copy, comparison and save of such a value
// recurses once per level, and a few thousand levels overflow the stack.
inline constexpr int maxJsonDepth = 128;

std::optional<Json> loadData(const LoadArgs& args);
std::optional<std::string> saveData(const SaveDataArgs& args); // the text written, or nothing
std::optional<std::string> loadFile(const LoadArgs& args);
std::optional<std::string> saveFile(const SaveFileArgs& args); // returns contents, written or not
// Writes the files as one: after a crash at any moment either all of them are new or none is
// (see engine::files::writeFilesTogether). True when written; with one printed line when not.
bool saveFilesTogether(const std::vector<SaveFileArgs>& files);
// Settles a saveFilesTogether that a crash interrupted; run at start-up before the files are read.
void recoverFilesTogether();
// The bytes of the documents file `fileName` are kept as NAME.bad, with the printed line
// "loadData: NAME " + why + "; kept as NAME.bad". For a file whose contents a reader cannot use.
void keepBadCopy(const std::string& fileName, const std::string& text, const std::string& why);
std::optional<Json> decodeJson(const std::optional<std::string>& text); // nothing beyond maxJsonDepth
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
