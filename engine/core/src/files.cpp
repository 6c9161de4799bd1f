#include "engine/files.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
// A web page keeps its saved files in the browser's storage: it hears of every finished write.
EM_JS(void, kestrelleFileWritten, (const char* path), {
    if (Module.kestrelleFileWritten) Module.kestrelleFileWritten(UTF8ToString(path));
});
#endif

namespace engine::files {

namespace fs = std::filesystem;

namespace {

bool g_failBeforeRename = false;
enum class GroupStop { none, beforeJournal, afterJournal };
GroupStop g_groupStop = GroupStop::none;

constexpr std::string_view kJournalMagic = "kestrelle-files-together 1";
constexpr const char* kStagedSuffix = ".next";

bool writeAll(int fd, std::string_view bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false; // EFBIG (a file-size limit), ENOSPC, EIO, ...
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

std::string folderOf(const std::string& path) {
    const fs::path parent = fs::path(path).parent_path();
    return parent.empty() ? std::string(".") : parent.string();
}

// A rename is durable only once the folder that holds the name is flushed too.
void syncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

uint64_t fnv1a(std::string_view bytes) {
    uint64_t h = 14695981039346656037ull;
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

struct JournalEntry {
    std::string name; // a plain file name in the journal's folder
    uint64_t size = 0;
    uint64_t hash = 0;
};

bool isPlainName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos && name.find('\n') == std::string::npos;
}

std::string journalText(const std::vector<JournalEntry>& entries) {
    std::string text(kJournalMagic);
    text += '\n';
    char line[64];
    for (const auto& e : entries) {
        std::snprintf(line, sizeof line, "%llu %016llx ", static_cast<unsigned long long>(e.size),
                      static_cast<unsigned long long>(e.hash));
        text += line;
        text += e.name;
        text += '\n';
    }
    return text;
}

std::optional<std::vector<JournalEntry>> parseJournal(const std::string& text) {
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line) || line != kJournalMagic) return std::nullopt;
    std::vector<JournalEntry> entries;
    while (std::getline(in, line)) {
        unsigned long long size = 0, hash = 0;
        int used = 0;
        if (std::sscanf(line.c_str(), "%llu %16llx %n", &size, &hash, &used) != 2 || used <= 0)
            return std::nullopt;
        JournalEntry e{.name = line.substr(static_cast<size_t>(used)), .size = size, .hash = hash};
        if (!isPlainName(e.name)) return std::nullopt;
        entries.push_back(std::move(e));
    }
    if (entries.empty()) return std::nullopt;
    return entries;
}

bool holds(const std::string& path, const JournalEntry& e) {
    const auto bytes = readFile(path);
    return bytes && bytes->size() == e.size && fnv1a(*bytes) == e.hash;
}

void removeStaged(const std::vector<FileWrite>& files, size_t count) {
    for (size_t i = 0; i < count && i < files.size(); ++i)
        ::unlink((files[i].path + kStagedSuffix).c_str());
}

} // namespace

std::optional<std::string> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return ss.str();
}

bool writeFileAtomic(const std::string& path, std::string_view bytes) {
    const std::string tmp = path + ".tmp";
    // 1. A fresh temporary file. One left by a crash, or anything put in its place, goes first;
    //    O_EXCL then makes a new file and O_NOFOLLOW refuses a link that appears meanwhile.
    if (::unlink(tmp.c_str()) != 0 && errno != ENOENT) return false;
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    // 2. The bytes, flushed to disk.
    if (!writeAll(fd, bytes) || ::fsync(fd) != 0) {
        ::close(fd);
        ::unlink(tmp.c_str());
        return false;
    }
    if (::close(fd) != 0) {
        ::unlink(tmp.c_str());
        return false;
    }
    if (g_failBeforeRename) {
        g_failBeforeRename = false;
        return false; // the temporary file stays behind, as after a crash
    }
    // 3. The rename over the old file, made durable with its folder.
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        ::unlink(tmp.c_str());
        return false;
    }
    syncFolder(folderOf(path));
#ifdef __EMSCRIPTEN__
    kestrelleFileWritten(path.c_str());
#endif
    return true;
}

bool writeFilesTogether(const std::vector<FileWrite>& files, const std::string& journalPath) {
    if (files.empty()) return true;
    const std::string folder = folderOf(journalPath);
    for (const auto& f : files)
        if (folderOf(f.path) != folder || !isPlainName(fs::path(f.path).filename().string())) return false;
    // An earlier group that a crash interrupted is settled before its staged files are replaced.
    if (exists(journalPath)) recoverFilesTogether(journalPath);

    // 1. Every file staged beside its target.
    std::vector<JournalEntry> entries;
    for (size_t i = 0; i < files.size(); ++i) {
        if (!writeFileAtomic(files[i].path + kStagedSuffix, files[i].bytes)) {
            removeStaged(files, i);
            return false;
        }
        entries.push_back({.name = fs::path(files[i].path).filename().string(),
                           .size = files[i].bytes.size(),
                           .hash = fnv1a(files[i].bytes)});
    }
    if (g_groupStop == GroupStop::beforeJournal) {
        g_groupStop = GroupStop::none;
        return false; // staged files without a journal, as after a crash
    }
    // 2. The journal: from here on the group is committed.
    if (!writeFileAtomic(journalPath, journalText(entries))) {
        removeStaged(files, files.size());
        return false;
    }
    if (g_groupStop == GroupStop::afterJournal) {
        g_groupStop = GroupStop::none;
        return true; // committed, not yet in place, as after a crash
    }
    // 3. Into place. A rename that fails here is done by the next recovery.
    for (const auto& f : files)
        if (std::rename((f.path + kStagedSuffix).c_str(), f.path.c_str()) != 0) return true;
    syncFolder(folder);
    ::unlink(journalPath.c_str());
    return true;
}

Recovery recoverFilesTogether(const std::string& journalPath) {
    const auto text = readFile(journalPath);
    if (!text) return Recovery::nothing;
    const std::string folder = folderOf(journalPath);
    const auto entries = parseJournal(*text);
    if (!entries) {
        ::unlink(journalPath.c_str());
        return Recovery::dropped;
    }
    // Each file is either still staged or already in place; anything else means the group cannot
    // be completed, and the staged files are dropped.
    std::vector<const JournalEntry*> staged;
    bool complete = true;
    for (const auto& e : *entries) {
        const std::string target = folder + "/" + e.name;
        if (holds(target + kStagedSuffix, e))
            staged.push_back(&e);
        else if (!holds(target, e))
            complete = false;
    }
    if (!complete) {
        for (const auto& e : *entries)
            ::unlink((folder + "/" + e.name + kStagedSuffix).c_str());
        ::unlink(journalPath.c_str());
        syncFolder(folder);
        return Recovery::dropped;
    }
    for (const auto* e : staged) {
        const std::string target = folder + "/" + e->name;
        if (std::rename((target + kStagedSuffix).c_str(), target.c_str()) != 0) return Recovery::nothing;
    }
    syncFolder(folder);
    ::unlink(journalPath.c_str());
    return staged.empty() ? Recovery::nothing : Recovery::completed;
}

void ignoreFileSizeSignal() {
    std::signal(SIGXFSZ, SIG_IGN);
}

bool exists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

bool makeDirectories(const std::string& path) {
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    return std::filesystem::is_directory(path, ec);
}

namespace testing {
void failNextWriteBeforeRename() {
    g_failBeforeRename = true;
}
void stopNextGroupAfterJournal(bool journalWritten) {
    g_groupStop = journalWritten ? GroupStop::afterJournal : GroupStop::beforeJournal;
}
} // namespace testing

} // namespace engine::files
