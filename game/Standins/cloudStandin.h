// cloudStandin.h — cloud storage of our own, kept in a folder, and the platform's small
// preference store of the app.
//
// CloudStorage behaves like the Apple cloud services the cloud save uses: a key-value store whose
// listener hears changes from the server and the initial synchronisation, and a document storage
// that must be started before documents are read or written. The folder stands for the cloud
// account: a new installation is an empty documents folder beside a filled cloud folder.
//   <folder>/keyvalue.json        the key-value store (one JSON object)
//   <folder>/documents/<name>     one file per document
// Steering ("cloud"): offline | online, writes fail | ok, set KEY VALUE (a change from another
// device), now | late MS | held | answer (when the document storage answers), state.
//
// AppPreferenceStore is the platform's preference store (categories of key → value), a JSON file
// outside the documents folder, so deleting the documents does not clear it (as on a phone, it
// goes with the app).
#pragma once

#include "Standins/serviceStandins.h"

#include <functional>
#include <optional>
#include <string>

namespace standins {

class AppPreferenceStore {
public:
    explicit AppPreferenceStore(std::string path) : path_(std::move(path)) {}
    std::optional<Json> get(const std::string& category, const std::string& key) const;
    bool set(const std::string& category, const std::string& key, const Json& value);
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

struct CloudOptions {
    std::string folder; // the cloud account's folder
};

class CloudStorage {
public:
    explicit CloudStorage(CloudOptions options);

    // Key-value store. `reason` is "server" for a change made elsewhere, "initialSync" for the
    // first synchronisation after the listener is set.
    using KvListener = std::function<void(const Json& values, const std::string& reason)>;
    Json kvValues() const; // the whole store, an object
    void kvSet(const std::string& key, const Json& value);
    void setKvListener(KvListener listener);
    void remoteChange(const std::string& key, const Json& value); // another device wrote it

    // Document storage.
    struct DocumentAnswer {
        bool isError = false;
        std::string fileName;
        std::optional<std::string> contents;
    };
    void startDocuments(std::function<void(bool isError)> onStarted);
    bool documentsStarted() const { return started_; }
    void readDocument(const std::string& name, std::function<void(const DocumentAnswer&)> onComplete);
    void writeDocument(const std::string& name, const std::string& contents,
                       std::function<void(bool isError)> onComplete);
    std::optional<std::string> documentText(const std::string& name) const; // for tests, no latency

    Json steer(const Args& args);
    Latency& latency() { return latency_; }
    void setOffline(bool offline) { offline_ = offline; }
    void setFailWrites(bool fail) { failWrites_ = fail; }
    const std::string& folder() const { return options_.folder; }
    int writes() const { return writes_; }

private:
    std::optional<std::string> documentPath(const std::string& name) const;
    bool writeKv(const Json& values);

    CloudOptions options_;
    KvListener kvListener_;
    Latency latency_;
    bool started_ = false;
    bool offline_ = false;
    bool failWrites_ = false;
    int writes_ = 0;
};

// The default places beside a documents folder: "<parent>/cloud" and "<documents>.preferences.json".
std::string defaultCloudFolder(const std::string& documents);
std::string defaultPreferenceStorePath(const std::string& documents);

} // namespace standins
