/*
 * Keeps the list of resources the page can fetch and the fetches still under way. parse fills
 * entries_, and facts and fetch look files up there under the normalised name that key makes.
 * fetch records a Pending and calls the requester; finished later settles it and runs the waiting
 * callbacks. screenFetches_ counts the pending files at Screen priority and is what holding
 * reports, so each increase needs its matching decrease.
 */
#include "platform/web/page_files.h"

#include "engine/files.h"

#include <nlohmann/json.hpp>

#include <filesystem>

namespace engine::web {

namespace fs = std::filesystem;

std::string PageFiles::key(const std::string& file) const {
    // Works on the text alone, so it also serves files that do not exist yet: "/a/./b//c.png"
    // becomes "/a/b/c.png".
    return fs::path(file).lexically_normal().string();
}

bool PageFiles::load(const std::string& listingFile, const std::string& root, std::string& error) {
    const auto text = files::readFile(listingFile);
    if (!text) {
        error = "no resource listing at " + listingFile;
        return false;
    }
    return parse(*text, root, error);
}

// The listing: {"version": "...", "files": [{"p": "images/1_a.jpg", "b": bytes, "w": px, "h": px,
// "ms": length, "g": group}, ...]}; "p" is relative to the resource root and is also the file's
// address below the page's resources folder.
bool PageFiles::parse(const std::string& listingText, const std::string& root, std::string& error) {
    const auto doc = nlohmann::json::parse(listingText, nullptr, false);
    if (!doc.is_object() || !doc.contains("files") || !doc["files"].is_array()) {
        error = "the resource listing is not an object with a \"files\" list";
        return false;
    }
    // Cleared only once the document has been accepted, so a listing that fails the check leaves
    // the earlier entries in place.
    entries_.clear();
    for (const auto& f : doc["files"]) {
        if (!f.is_object() || !f.contains("p") || !f["p"].is_string()) continue;
        const std::string rel = f["p"].get<std::string>();
        // Keeps entries below the root. The test is for ".." anywhere, so a name like "a..b.jpg"
        // is skipped as well.
        if (rel.empty() || rel[0] == '/' || rel.find("..") != std::string::npos) continue;
        Entry e;
        e.url = "GameResources/" + rel;
        e.facts.bytes = f.value("b", uint64_t{0});
        e.facts.width = f.value("w", 0);
        e.facts.height = f.value("h", 0);
        e.facts.lengthMs = f.value("ms", 0.0);
        entries_[key(root + "/" + rel)] = std::move(e);
    }
    return true;
}

std::optional<RemoteFileFacts> PageFiles::facts(const std::string& file) const {
    const auto it = entries_.find(key(file));
    // A file already on disk has no remote facts; the caller gets an answer only for listed files
    // still to come.
    if (it == entries_.end() || files::exists(file)) return std::nullopt;
    return it->second.facts;
}

void PageFiles::fetch(const std::string& file, FetchPriority priority, std::function<void()> arrived) {
    const std::string k = key(file);
    const auto entry = entries_.find(k);
    // The callback is dropped without being called for a file that is not listed.
    if (entry == entries_.end()) return; // not ours to bring
    if (files::exists(file)) {
        if (arrived) arrived();
        return;
    }
    auto [it, fresh] = pending_.try_emplace(k);
    Pending& p = it->second;
    if (arrived) p.waiting.push_back(std::move(arrived));
    // A file is asked for again only when a screen now needs what was a background fetch.
    // Background then Screen sends two requests and raises the count to 1; another Screen call
    // just adds its callback.
    const bool raise = !fresh && priority == FetchPriority::Screen && p.priority != FetchPriority::Screen;
    if (fresh || raise) {
        p.priority = priority;
        if (priority == FetchPriority::Screen) ++screenFetches_;
        if (requester_) requester_(entry->second.url, k, priority);
    }
}

void PageFiles::finished(const std::string& file, bool here) {
    const auto it = pending_.find(key(file));
    if (it == pending_.end()) return;
    if (it->second.priority == FetchPriority::Screen) {
        --screenFetches_;
        // Lowering the priority keeps the count from being reduced twice for one file, and lets a
        // later Screen fetch raise it again. On failure the entry and its callbacks stay, waiting
        // for a later arrival.
        it->second.priority = FetchPriority::Background; // a failed one goes on in the background
    }
    if (!here) return;
    // Moved out first, because the erase destroys the entry that owns the callbacks.
    const auto waiting = std::move(it->second.waiting);
    pending_.erase(it); // before the callbacks, which may ask for more
    for (const auto& f : waiting)
        f();
    if (onArrival_) onArrival_();
}

} // namespace engine::web
