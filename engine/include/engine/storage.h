// storage.h — the app's folders: resources (read-only), documents, caches and temporary files.
//
// Documents default to SDL's per-user preference folder (XDG data on Linux); --documents DIR
// replaces it, which is how tests get a fresh installation. Caches and temporary files live in
// sub-folders of the documents folder unless set. Writes of data files go through
// engine::files::writeFileAtomic.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace engine {

enum class Folder : uint8_t { Resources, Documents, Caches, Temporary };

struct StorageRoots {
    std::string resourceRoot;
    std::optional<std::string> documents;
    std::string organisation = "Kestrelle";
    std::string app = "kestrelle";
};

struct StorageFolders {
    std::string resources, documents, caches, temporary;
    bool ok = false;
    std::string error;

    const std::string& folder(Folder f) const;
    // The full path of `name` in a folder; a name that would leave the folder ("..", absolute) gives "".
    std::string pathFor(const std::string& name, Folder f = Folder::Documents) const;
};

// Makes the writable folders when they are missing.
StorageFolders makeStorageFolders(const StorageRoots& roots);

// The folder of the running program, as the system reports it (symbolic links resolved); "" when
// it cannot tell. A copied or installed program finds its resources and settings from here.
std::string programFolder();

// The first of `candidates` that holds the file `marker`; a relative candidate is taken from
// `base`. The found folder in normal form, or nothing when none holds it.
std::optional<std::string> findFolderWith(const std::vector<std::string>& candidates, const std::string& base,
                                          const std::string& marker);

} // namespace engine
