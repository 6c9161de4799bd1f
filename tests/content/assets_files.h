// assets_files.h — reading what the content tool wrote: whole files, image sizes from the PNG
// and JPEG headers, the checklist of tools/assetgen/ASSETS.md, and running the tool itself.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>

namespace assets_test {

namespace fs = std::filesystem;

inline fs::path resources() {
    return fs::path(KESTRELLE_RESOURCES_DIR);
}
inline fs::path sourceRoot() {
    return fs::path(KESTRELLE_SOURCE_DIR);
}
inline fs::path tool() {
    return fs::path(KESTRELLE_BINARY_DIR) / "tools" / "assetgen" / "assetgen";
}

inline std::optional<std::string> readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Size {
    int w = 0, h = 0;
};

inline std::uint32_t be32(const std::string& b, size_t at) {
    return (std::uint32_t(std::uint8_t(b[at])) << 24) | (std::uint32_t(std::uint8_t(b[at + 1])) << 16) |
           (std::uint32_t(std::uint8_t(b[at + 2])) << 8) | std::uint32_t(std::uint8_t(b[at + 3]));
}

// Pixel size from a PNG's header chunk or a JPEG's start-of-frame marker.
inline std::optional<Size> imageSize(const fs::path& path) {
    auto bytes = readFile(path);
    if (!bytes || bytes->size() < 24) return std::nullopt;
    const std::string& b = *bytes;
    if (b.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0 && b.compare(12, 4, "IHDR") == 0)
        return Size{int(be32(b, 16)), int(be32(b, 20))};
    if (std::uint8_t(b[0]) == 0xFF && std::uint8_t(b[1]) == 0xD8) {
        size_t at = 2;
        while (at + 9 < b.size()) {
            if (std::uint8_t(b[at]) != 0xFF) return std::nullopt;
            std::uint8_t marker = std::uint8_t(b[at + 1]);
            size_t len = (size_t(std::uint8_t(b[at + 2])) << 8) | std::uint8_t(b[at + 3]);
            if (marker >= 0xC0 && marker <= 0xC2) {
                int h = (std::uint8_t(b[at + 5]) << 8) | std::uint8_t(b[at + 6]);
                int w = (std::uint8_t(b[at + 7]) << 8) | std::uint8_t(b[at + 8]);
                return Size{w, h};
            }
            at += 2 + len;
        }
    }
    return std::nullopt;
}

struct ChecklistFile {
    std::string path;
    std::optional<double> w, h; // points, when the checklist gives a size
    bool oneSize = false;       // no @2x twin
};

struct Checklist {
    std::vector<ChecklistFile> files;
    std::vector<std::string> textKeys;
};

// The backticked parts of a line, in order.
inline std::vector<std::string> backticked(const std::string& line) {
    std::vector<std::string> parts;
    for (size_t open = line.find('`'); open != std::string::npos; open = line.find('`', open)) {
        const size_t close = line.find('`', open + 1);
        if (close == std::string::npos) break;
        parts.push_back(line.substr(open + 1, close - open - 1));
        open = close + 1;
    }
    return parts;
}

// The backticked entries of ASSETS.md: list items under "## Files" ("- `path` W × H ..."), every
// key under "## Text keys".
inline Checklist readChecklist() {
    Checklist list;
    auto text = readFile(sourceRoot() / "tools" / "assetgen" / "ASSETS.md").value_or("");
    std::istringstream lines(text);
    std::string line, section;
    while (std::getline(lines, line)) {
        if (line.rfind("## ", 0) == 0) {
            section = line;
            continue;
        }
        if (section == "## Files" && line.rfind("- `", 0) == 0) {
            const size_t close = line.find('`', 3);
            if (close == std::string::npos) continue;
            ChecklistFile f{.path = line.substr(3, close - 3)};
            std::string rest = line.substr(close + 1);
            double w = 0, h = 0;
            int used = 0;
            if (std::sscanf(rest.c_str(), " %lf × %lf%n", &w, &h, &used) == 2 && used > 0) {
                f.w = w, f.h = h;
                rest = rest.substr(static_cast<size_t>(used));
            }
            f.oneSize = rest.find("one size only") != std::string::npos;
            list.files.push_back(f);
        } else if (section == "## Text keys") {
            for (auto& k : backticked(line))
                list.textKeys.push_back(std::move(k));
        }
    }
    return list;
}

// Runs the content tool; the exit code (0 when every job succeeded).
inline int runTool(const fs::path& out, const fs::path& source, const std::string& only,
                   const fs::path& log = {}) {
    // Under the sanitizer the tool's own leaks still count; fontconfig's caches do not.
    std::string cmd = "LSAN_OPTIONS=suppressions=\"" + (sourceRoot() / "tests/lsan.supp").string() +
                      "\":print_suppressions=0 \"" + tool().string() + "\" --out \"" + out.string() +
                      "\" --art \"" ASSETGEN_ART_DIR "\" --source \"" + source.string() +
                      "\" --threads 2 --only \"" + only + "\"";
    cmd += log.empty() ? " >/dev/null 2>&1" : " >\"" + log.string() + "\" 2>&1";
    int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace assets_test
