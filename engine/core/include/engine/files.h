// files.h — reading and safely writing whole files.
//
// writeFileAtomic writes to a temporary file in the same folder, flushes it to disk and renames it
// over the target, so a crash or a full disk mid-write leaves either the old file or the new one,
// never a cut one. The temporary file is created afresh (never through a link left in its place)
// and the folder is flushed after the rename, so the new name survives a power cut too.
//
// writeFilesTogether does the same for several files of one folder that must change together (a
// finished picture and its coins): each is staged as NAME.next, then one small journal file that
// lists them is written, and only then are they renamed into place. recoverFilesTogether, run
// before those files are read, completes a group whose journal was written and drops one whose
// journal was not, so after a crash either every file of the group is new or none is.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine::files {

std::optional<std::string> readFile(const std::string& path);
bool writeFileAtomic(const std::string& path, std::string_view bytes);
bool exists(const std::string& path);
bool makeDirectories(const std::string& path);

struct FileWrite {
    std::string path; // in the journal's folder
    std::string_view bytes;
};
// True once the group is committed (its journal written); false, with every file as it was, when
// a file or the journal could not be written.
bool writeFilesTogether(const std::vector<FileWrite>& files, const std::string& journalPath);
// What recoverFilesTogether found.
enum class Recovery { nothing, completed, dropped };
Recovery recoverFilesTogether(const std::string& journalPath);

// A file-size limit (RLIMIT_FSIZE) makes a write fail with EFBIG instead of killing the process
// with SIGXFSZ, so the write's error path runs and the old file stays. Called once at start.
void ignoreFileSizeSignal();

namespace testing {
// Makes the next writeFileAtomic stop after writing the temporary file, as a crash would.
void failNextWriteBeforeRename();
// Makes the next writeFilesTogether stop after its journal (or, with false, before it), as a crash
// would.
void stopNextGroupAfterJournal(bool journalWritten);
} // namespace testing

} // namespace engine::files
