// page_files.h — a web page's resources: the listing the build wrote (files.json) and the
// fetching, through the page's script, of the files that did not come with the first screen.
//
// Notes: the script writes each fetched file into the file system where the game opens it, then
// calls back (kestrelle_file_arrived); files it fetched on its own (the next pictures, the sounds)
// simply turn up there. Dependencies: emscripten, nlohmann/json.
#pragma once

#include "engine/remote_files.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace engine::web {

class PageFiles final : public RemoteFiles {
public:
    // Reads the listing; `root` is where the resources sit (the listing's paths are relative to
    // it). False with a reason when the listing cannot be read.
    bool load(const std::string& listingFile, const std::string& root, std::string& error);
    // Parses a listing's text (tests and load).
    bool parse(const std::string& listingText, const std::string& root, std::string& error);

    std::optional<RemoteFileFacts> facts(const std::string& file) const override;
    void fetch(const std::string& file, FetchPriority priority, std::function<void()> arrived = {}) override;
    bool holding() const override { return screenFetches_ > 0; }

    // The script's answer for a file: it is here now (true), or a screen's fetch of it failed for
    // good and it goes on in the background (false).
    void finished(const std::string& file, bool here);
    // Runs after every arrival (the app redraws).
    void onArrival(std::function<void()> listener) { onArrival_ = std::move(listener); }
    size_t listed() const { return entries_.size(); }

    // How a fetch reaches the script: (url, file, priority); the page sets the real one.
    using Requester = std::function<void(const std::string& url, const std::string& file, FetchPriority)>;
    void setRequester(Requester r) { requester_ = std::move(r); }

private:
    struct Entry {
        RemoteFileFacts facts;
        std::string url; // relative to the page
    };
    struct Pending {
        FetchPriority priority = FetchPriority::Background;
        std::vector<std::function<void()>> waiting;
    };
    std::string key(const std::string& file) const;

    std::map<std::string, Entry> entries_; // by normalised absolute file name
    std::map<std::string, Pending> pending_;
    int screenFetches_ = 0;
    std::function<void()> onArrival_;
    Requester requester_;
};

} // namespace engine::web
