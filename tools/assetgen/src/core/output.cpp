/*
 * Moves whole files between memory and disk and hashes bytes. writeIfChanged first compares
 * through readBytes, then makes the parent folder and renames a finished temporary file into
 * place, so a reader finds the old or the new contents. hashHex is the printable form of hash64.
 */
#include "output.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace assetgen {

namespace fs = std::filesystem;

bool makeDirs(const fs::path& dir) {
    if (dir.empty()) return true;
    std::error_code ec;
    fs::create_directories(dir, ec);
    // The answer comes from the state on disk, because create_directories also returns false when
    // the folder already exists.
    return fs::is_directory(dir, ec);
}

std::optional<std::string> readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    return std::move(s).str();
}

bool writeIfChanged(const fs::path& path, std::string_view bytes) {
    if (auto old = readBytes(path); old && *old == bytes) return true;
    // The result needs no check: without the folder the temporary file fails to open and the
    // function returns false.
    makeDirs(path.parent_path());
    std::ostringstream tmpName;
    // Process and thread in the name: two runs or two jobs never share a temporary file.
    tmpName << path.filename().string() << ".tmp" << getpid() << "." << std::this_thread::get_id();
    fs::path tmp = path.parent_path() / tmpName.str();
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        if (!out) {
            out.close();
            fs::remove(tmp);
            return false;
        }
    }
    std::error_code ec;
    fs::rename(tmp, path, ec);
    if (ec) fs::remove(tmp, ec);
    return !ec;
}

std::uint64_t hash64(std::string_view bytes) {
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

std::string hashHex(std::string_view bytes) {
    // Sixteen hex digits and the terminating null.
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(hash64(bytes)));
    return buf;
}

} // namespace assetgen
