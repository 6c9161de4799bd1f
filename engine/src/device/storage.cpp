/*
 * Chooses the folders a program reads and writes, and turns file names into paths within them.
 * makeStorageFolders fills the folder fields and creates the writable ones, after which pathFor
 * joins names to them. Two helpers find the program's own folder and the first candidate folder
 * that holds a marker file.
 */
#include "engine/storage.h"

#include "engine/files.h"

#include <SDL2/SDL_filesystem.h>
#include <SDL2/SDL_stdinc.h>

#include <filesystem>
#include <system_error>

namespace engine {

const std::string& StorageFolders::folder(Folder f) const {
    switch (f) {
    case Folder::Resources:
        return resources;
    case Folder::Documents:
        return documents;
    case Folder::Caches:
        return caches;
    case Folder::Temporary:
        return temporary;
    }
    return documents;
}

// Returns an empty string for a refused name, so callers must test for it. Only whole parts are
// compared with "..": "a/../b" is refused, while "a..b" passes.
std::string StorageFolders::pathFor(const std::string& name, Folder f) const {
    // A file name from data must not walk out of its folder.
    if (name.empty() || name[0] == '/' || name.find('\0') != std::string::npos) return "";
    size_t start = 0;
    while (start <= name.size()) {
        const size_t p = name.find('/', start);
        const std::string part = name.substr(start, p == std::string::npos ? std::string::npos : p - start);
        if (part == "..") return "";
        if (p == std::string::npos) break;
        start = p + 1;
    }
    const std::string& dir = folder(f);
    // With no folder set, the name comes back bare and so is relative to the working directory.
    return dir.empty() ? name : dir + "/" + name;
}

// On failure some folder fields may already be filled; ok is set only at the very end, so it is
// the one to test.
StorageFolders makeStorageFolders(const StorageRoots& roots) {
    StorageFolders s;
    s.resources = roots.resourceRoot;
#ifdef __EMSCRIPTEN__
    // A web page keeps this folder in the browser's storage (web/kestrelle-page.js).
    const std::optional<std::string> documents = roots.documents.value_or("/kestrelle/documents");
#else
    const std::optional<std::string>& documents = roots.documents;
#endif
    if (documents) {
        s.documents = *documents;
    } else if (char* pref = SDL_GetPrefPath(roots.organisation.c_str(), roots.app.c_str())) {
        s.documents = pref;
        SDL_free(pref);
        // SDL ends this path with a separator, which is cut because the joins add their own. A
        // lone "/" stays.
        while (s.documents.size() > 1 && s.documents.back() == '/')
            s.documents.pop_back();
    } else {
        s.error = "no folder for documents";
        return s;
    }
    // Both lie inside the documents folder, so one chosen root moves all three.
    s.caches = s.documents + "/Caches";
    s.temporary = s.documents + "/tmp";
    for (const auto* dir : {&s.documents, &s.caches, &s.temporary})
        if (!files::makeDirectories(*dir)) {
            s.error = "cannot make folder " + *dir;
            return s;
        }
    s.ok = true;
    return s;
}

std::string programFolder() {
    char* base = SDL_GetBasePath(); // needs no SDL_Init; reads /proc/self/exe on Linux
    if (!base) return "";
    std::string folder = base;
    SDL_free(base);
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

std::optional<std::string> findFolderWith(const std::vector<std::string>& candidates, const std::string& base,
                                          const std::string& marker) {
    namespace fs = std::filesystem;
    for (const auto& candidate : candidates) {
        if (candidate.empty()) continue;
        fs::path folder = candidate;
        if (folder.is_relative()) {
            if (base.empty()) continue; // relative to a program folder nobody could name
            folder = fs::path(base) / folder;
        }
        // With an error code, a path that cannot be read counts as no match instead of throwing.
        std::error_code ec;
        // The first match wins. The path is tidied as text only, without following links:
        // "bin/../assets" becomes "assets".
        if (fs::is_regular_file(folder / marker, ec)) return folder.lexically_normal().string();
    }
    return std::nullopt;
}

} // namespace engine
