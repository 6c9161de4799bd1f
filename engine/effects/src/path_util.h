// Internal: file names inside effect descriptions are relative to the description's folder.
#pragma once

#include <string>

namespace engine::effects::detail {

inline std::string joinPath(const std::string& dir, const std::string& name) {
    if (dir.empty() || name.empty() || name.front() == '/') return name;
    return dir.back() == '/' ? dir + name : dir + "/" + name;
}

inline std::string folderOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? "" : path.substr(0, slash);
}

} // namespace engine::effects::detail
