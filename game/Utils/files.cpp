#include "Utils/files.h"

#include "engine/files.h"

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
    // A saved file that is there but broken reads as absent. The next save replaces it, so its bytes
    // are kept beside it as NAME.bad first: whatever it still holds can be recovered by hand.
    // Shipped files are not named here: their callers report them with their own line.
    if (!value && text && !text->empty() && !args.bundle) {
        const auto kept = filesPath::documentsPath(args.fileName + ".bad");
        const bool keptAside = kept && engine::files::writeFileAtomic(*kept, *text);
        utils::printLine("loadData: " + args.fileName + " is not valid JSON, read as absent" +
                         (keptAside ? "; kept as " + args.fileName + ".bad" : ""));
    }
    return value;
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
