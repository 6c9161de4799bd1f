// output.h — files of the content tool: folders, whole-file reads, deterministic writes, hashes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace assetgen {

bool makeDirs(const std::filesystem::path& dir);
std::optional<std::string> readBytes(const std::filesystem::path& path);

// Writes only when the bytes differ from what is on disk, so an unchanged output keeps its
// modification time; the write goes through a temporary file and a rename, never a cut file.
// Returns false when the file could not be written.
bool writeIfChanged(const std::filesystem::path& path, std::string_view bytes);

// FNV-1a, 64 bits: stable across machines and runs (std::hash is not).
std::uint64_t hash64(std::string_view bytes);
std::string hashHex(std::string_view bytes);

} // namespace assetgen
