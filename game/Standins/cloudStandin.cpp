/*
 * Imitates a cloud account and an app's preference store with plain files. The key-value data is
 * not cached: each call reads the JSON file again and a change rewrites it whole. Document calls
 * and the first key-value synchronisation pass through the latency object, and the offline,
 * failure and started flags are read when the delayed work runs, not when it was requested.
 * Documents must be started while online before a read or write can succeed.
 */
#include "Standins/cloudStandin.h"

#include "Utils/files.h"
#include "engine/files.h"

#include <cctype>
#include <filesystem>

namespace fs = std::filesystem;

namespace standins {

namespace {
Json readObject(const std::string& path) {
    auto value = filesData::decodeJson(engine::files::readFile(path));
    // Text that does not decode to a JSON object reads as an empty object, so callers can look up
    // keys without checking the type first.
    return value && value->is_object() ? *value : Json::object();
}

bool writeObject(const std::string& path, const Json& value) {
    // The parent folder is made first, since a new account may not have one yet.
    engine::files::makeDirectories(fs::path(path).parent_path().string());
    return engine::files::writeFileAtomic(path, value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

// Document names are plain names: they may not name a folder or leave the cloud folder.
bool isPlainName(const std::string& name) {
    // Refusing a leading dot rules out "." and "..". So "save_1.json" passes, "../x" fails here,
    // and "a/b" fails at the slash below.
    if (name.empty() || name.size() > 128 || name[0] == '.') return false;
    // The cast matters because isalnum is undefined for negative char values.
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.')) return false;
    return true;
}

fs::path withoutTrailingSlash(const std::string& p) {
    fs::path path(p);
    // A path ending in a slash has an empty filename, and its parent_path is the same folder
    // without the slash: "/data/documents/" becomes "/data/documents".
    return path.filename().empty() ? path.parent_path() : path;
}
} // namespace

std::optional<Json> AppPreferenceStore::get(const std::string& category, const std::string& key) const {
    const Json all = readObject(path_);
    auto cat = all.find(category);
    if (cat == all.end() || !cat->is_object()) return std::nullopt;
    auto it = cat->find(key);
    // A stored null counts as no value.
    if (it == cat->end() || it->is_null()) return std::nullopt;
    return *it;
}

bool AppPreferenceStore::set(const std::string& category, const std::string& key, const Json& value) {
    Json all = readObject(path_);
    // operator[] creates a missing category as null. Anything but an object is replaced, because
    // setting a key in a string or number would throw.
    if (!all[category].is_object()) all[category] = Json::object();
    all[category][key] = value;
    if (writeObject(path_, all)) return true;
    utils::printLine("preference store: cannot write " + path_);
    return false;
}

CloudStorage::CloudStorage(CloudOptions options) : options_(std::move(options)) {}

Json CloudStorage::kvValues() const {
    return readObject((fs::path(options_.folder) / "keyvalue.json").string());
}

bool CloudStorage::writeKv(const Json& values) {
    return writeObject((fs::path(options_.folder) / "keyvalue.json").string(), values);
}

void CloudStorage::kvSet(const std::string& key, const Json& value) {
    // Reads the whole store, changes one key and writes it back, so the other keys survive. The
    // listener is not told of local changes.
    Json values = kvValues();
    values[key] = value;
    writeKv(values);
}

void CloudStorage::setKvListener(KvListener listener) {
    // Set at once, so a remote change can reach the listener before the initial synchronisation
    // does.
    kvListener_ = std::move(listener);
    latency_.deliver([this] {
        // Checked on delivery, as the listener may have been cleared or the connection lost in the
        // meantime. The values are read then too, so they include later changes.
        if (kvListener_ && !offline_) kvListener_(kvValues(), "initialSync");
    });
}

void CloudStorage::remoteChange(const std::string& key, const Json& value) {
    // Stored even while offline; only the notification is held back, and it is not repeated on
    // going online.
    kvSet(key, value);
    // Passes just the changed key, unlike the initial synchronisation, which passes the whole
    // store.
    if (kvListener_ && !offline_) kvListener_(Json{{key, value}}, "server");
}

void CloudStorage::startDocuments(std::function<void(bool)> onStarted) {
    latency_.deliver([this, onStarted = std::move(onStarted)] {
        // Starting while offline reports an error and also ends an earlier started state.
        started_ = !offline_;
        if (onStarted) onStarted(offline_);
    });
}

std::optional<std::string> CloudStorage::documentPath(const std::string& name) const {
    // A refused name has no path, which readers and writers report as an error.
    if (!isPlainName(name)) return std::nullopt;
    return (fs::path(options_.folder) / "documents" / name).string();
}

std::optional<std::string> CloudStorage::documentText(const std::string& name) const {
    auto path = documentPath(name);
    // The existence test keeps a missing document apart from an empty one. The started and offline
    // flags play no part here.
    if (!path || !engine::files::exists(*path)) return std::nullopt;
    return engine::files::readFile(*path);
}

void CloudStorage::readDocument(const std::string& name,
                                std::function<void(const DocumentAnswer&)> onComplete) {
    // The name is copied into the callback, since the caller's string may be gone when it runs.
    latency_.deliver([this, name, onComplete = std::move(onComplete)] {
        // Begins as an error, so a storage that is offline or not started needs no branch of its
        // own.
        DocumentAnswer answer{.isError = true, .fileName = name};
        if (started_ && !offline_) {
            answer.contents = documentText(name);
            // An existing empty document is a success with empty contents.
            answer.isError = !answer.contents.has_value();
        }
        if (onComplete) onComplete(answer);
    });
}

void CloudStorage::writeDocument(const std::string& name, const std::string& contents,
                                 std::function<void(bool)> onComplete) {
    latency_.deliver([this, name, contents, onComplete = std::move(onComplete)] {
        bool isError = true;
        auto path = documentPath(name);
        if (started_ && !offline_ && !failWrites_ && path) {
            engine::files::makeDirectories(fs::path(*path).parent_path().string());
            isError = !engine::files::writeFileAtomic(*path, contents);
            // Counts successful writes only.
            if (!isError) ++writes_;
        }
        if (onComplete) onComplete(isError);
    });
}

Json CloudStorage::steer(const Args& args) {
    Json answer;
    if (args.empty() || args[0] == "state")
        return ok({{"folder", options_.folder},
                   {"offline", offline_},
                   {"failWrites", failWrites_},
                   {"started", started_},
                   {"held", latency_.heldCount()},
                   {"keyvalue", kvValues()},
                   {"writes", writes_}});
    // The latency commands are tried first; when one matches, it has filled in the answer.
    if (latency_.steer(args, 0, answer)) return answer;
    if (args[0] == "offline" || args[0] == "online") {
        offline_ = args[0] == "offline";
        return ok();
    }
    if (args[0] == "writes" && args.size() == 2 && (args[1] == "fail" || args[1] == "ok")) {
        failWrites_ = args[1] == "fail";
        return ok();
    }
    if (args[0] == "set" && args.size() == 3) {
        // A value that parses as a number is stored as a number, any other as text.
        auto value = number(args[2]);
        remoteChange(args[1], value ? numberJson(*value) : Json(args[2]));
        return ok();
    }
    return fail("cloud: offline|online, writes fail|ok, set KEY VALUE, now|late MS|held|answer, state");
}

std::string defaultCloudFolder(const std::string& documents) {
    // "/data/documents" and "/data/documents/" both give "/data/cloud". Without the trimming, the
    // second would put the cloud inside the documents folder.
    return (withoutTrailingSlash(documents).parent_path() / "cloud").string();
}

std::string defaultPreferenceStorePath(const std::string& documents) {
    // The suffix joins the folder's own name, giving "/data/documents.preferences.json" beside the
    // folder, not in it.
    return withoutTrailingSlash(documents).string() + ".preferences.json";
}

} // namespace standins
