#include "Utils/files.h"

#include "engine/files.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace filesPath {

namespace {
Roots g_roots{.resources = ".", .documents = "."};
std::string g_gameResources; // set when the resources folder itself was named

// A name may not climb out of its area or name an absolute path.
bool isContained(const std::string& name) {
    if (name.empty()) return false;
    const fs::path p(name);
    if (p.is_absolute() || p.has_root_name()) return false;
    for (const auto& part : p)
        if (part == "..") return false;
    return true;
}
} // namespace

bool isPlainFileName(const std::string& name) {
    if (name.empty() || name.size() > 255 || name.front() == '.') return false;
    for (const char c : name)
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20) return false;
    return true;
}

void setRoots(const Roots& roots) {
    g_roots = roots;
    g_gameResources = roots.isGameResources ? roots.resources : "";
    // Accept the GameResources folder itself as the resources root.
    const fs::path r(g_roots.resources);
    if (r.filename() == "GameResources" ||
        (r.filename().empty() && r.parent_path().filename() == "GameResources"))
        g_roots.resources = (r.filename().empty() ? r.parent_path() : r).parent_path().string();
    if (g_roots.resources.empty()) g_roots.resources = ".";
}

const Roots& roots() {
    return g_roots;
}

std::optional<std::string> resourcePath(const std::string& name) {
    if (!isContained(name)) return std::nullopt;
    const std::string prefix = resource;
    if (!g_gameResources.empty() && name.starts_with(prefix))
        return (fs::path(g_gameResources) / name.substr(prefix.size())).string();
    return (fs::path(g_roots.resources) / name).string();
}

std::optional<std::string> documentsPath(const std::string& fileName) {
    // The documents folder is flat: a name with a folder part is refused.
    if (!isContained(fileName) || fs::path(fileName).has_parent_path()) return std::nullopt;
    return (fs::path(g_roots.documents) / fileName).string();
}

} // namespace filesPath

namespace filesData {

namespace {

constexpr const char* groupJournal = "savedfiles.journal";

// The deepest nesting of arrays and objects in a JSON text, counted up to `limit` + 1, outside
// strings. Cheap next to parsing, and it needs no stack of its own.
int nestingDepth(const std::string& text, int limit) {
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
            if (deepest > limit) return deepest;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

bool isBlank(const std::string& text) {
    return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

} // namespace

std::optional<std::string> loadFile(const LoadArgs& args) {
    const auto path = args.bundle ? filesPath::resourcePath(std::string(filesPath::resource) + args.fileName)
                                  : filesPath::documentsPath(args.fileName);
    if (!path) return std::nullopt;
    std::error_code ec;
    if (!fs::is_regular_file(*path, ec)) return std::nullopt;
    return engine::files::readFile(*path);
}

std::optional<Json> loadData(const LoadArgs& args) {
    const auto text = loadFile(args);
    auto value = decodeJson(text);
    // A saved file that is there but broken (an empty one too) reads as absent. The next save
    // replaces it, so its bytes are kept beside it as NAME.bad first: whatever it still holds can be
    // recovered by hand. Shipped files are not named here: their callers report them with their own
    // line.
    if (!value && text && !args.bundle) {
        const std::string why = isBlank(*text) ? " (empty)"
                                : nestingDepth(*text, maxJsonDepth) > maxJsonDepth
                                    ? " (nested deeper than " + std::to_string(maxJsonDepth) + " levels)"
                                    : "";
        keepBadCopy(args.fileName, *text, "is not valid JSON" + why + ", read as absent");
    }
    return value;
}

void keepBadCopy(const std::string& fileName, const std::string& text, const std::string& why) {
    const auto kept = filesPath::documentsPath(fileName + ".bad");
    const bool keptAside = kept && engine::files::writeFileAtomic(*kept, text);
    utils::printLine("loadData: " + fileName + " " + why +
                     (keptAside ? "; kept as " + fileName + ".bad" : ""));
}

bool saveFilesTogether(const std::vector<SaveFileArgs>& files) {
    std::vector<engine::files::FileWrite> writes;
    std::string names;
    for (const auto& f : files) {
        if (!f.contents) continue;
        const auto path = filesPath::documentsPath(f.fileName);
        if (!path) {
            utils::printLine("saveFile: cannot write " + f.fileName);
            return false;
        }
        writes.push_back({.path = *path, .bytes = *f.contents});
        names += (names.empty() ? "" : " and ") + f.fileName;
    }
    const auto journal = filesPath::documentsPath(groupJournal);
    if (writes.empty() || !journal) return false;
    if (engine::files::writeFilesTogether(writes, *journal)) return true;
    utils::printLine("saveFile: cannot write " + names + "; the last saved files stay");
    return false;
}

void recoverFilesTogether() {
    const auto journal = filesPath::documentsPath(groupJournal);
    if (!journal) return;
    switch (engine::files::recoverFilesTogether(*journal)) {
    case engine::files::Recovery::completed:
        utils::printLine("saveFile: completed the save that was cut short");
        break;
    case engine::files::Recovery::dropped:
        utils::printLine("saveFile: dropped a save that was cut short; the last saved files stay");
        break;
    case engine::files::Recovery::nothing:
        break;
    }
}

std::optional<std::string> saveFile(const SaveFileArgs& args) {
    if (!args.contents) return std::nullopt;
    const auto path = filesPath::documentsPath(args.fileName);
    if (!path || !engine::files::writeFileAtomic(*path, *args.contents))
        utils::printLine("saveFile: cannot write " + args.fileName);
    return args.contents;
}

std::optional<std::string> saveData(const SaveDataArgs& args) {
    auto text = encodeJson(args.fileData);
    if (!text) return std::nullopt;
    return saveFile({.fileName = args.fileName, .contents = std::move(text)});
}

std::optional<Json> decodeJson(const std::optional<std::string>& text) {
    if (!text || text->empty()) return std::nullopt;
    if (nestingDepth(*text, maxJsonDepth) > maxJsonDepth) return std::nullopt;
    Json value = Json::parse(*text, nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded()) return std::nullopt;
    return value;
}

std::optional<std::string> encodeJson(const std::optional<Json>& value) {
    if (!value) return std::nullopt;
    // Invalid UTF-8 in a string is replaced rather than thrown, so a save never fails on it.
    return value->dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string prettify(const Json& value) {
    return value.dump(4, ' ', false, Json::error_handler_t::replace);
}

} // namespace filesData

namespace filesFile {

bool removeFile(const RemoveArgs& args) {
    const auto path = filesPath::documentsPath(args.fileName);
    if (!path) return false;
    std::error_code ec;
    return fs::remove(*path, ec);
}

bool fileExists(const ExistsArgs& args) {
    const auto path = args.path == Area::resources ? filesPath::resourcePath(args.fileName)
                                                   : filesPath::documentsPath(args.fileName);
    if (!path) return false;
    std::ifstream in(*path);
    return in.good();
}

} // namespace filesFile
