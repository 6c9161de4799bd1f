// files.h — reading and safely writing whole files.
//
// writeFileAtomic writes to a temporary file in the same folder, flushes it to disk and renames it
// over the target, so a crash or a full disk mid-write leaves either the old file or the new one,
// never a cut one.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine::files {

std::optional<std::string> readFile(const std::string& path);
bool writeFileAtomic(const std::string& path, std::string_view bytes);
bool exists(const std::string& path);
bool makeDirectories(const std::string& path);

namespace testing {
// Makes the next writeFileAtomic stop after writing the temporary file, as a crash would.
void failNextWriteBeforeRename();
} // namespace testing

} // namespace engine::files
