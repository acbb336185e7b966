// common/files.h — reading files and writing documents safely: a temporary file beside the target,
// then a rename over it, so a reader never sees half a document.
#pragma once

#include <cstddef>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "common/json.h"

namespace morlo {

// The whole file as bytes, or absent when it cannot be opened.
std::optional<std::string> read_file(const std::filesystem::path& path);

// Writes bytes to a uniquely named temporary file in the target's folder, flushes it and renames it
// over the target (creating the folder first). Throws std::runtime_error with the reason on failure;
// the target is then unchanged.
void write_file_atomic(const std::filesystem::path& path, std::string_view bytes);

// Creates the folder (with its parents) and gives it to its owner alone (0700); an existing folder
// is restricted too. On Windows the per-user folders already are private: only created there.
void create_private_folder(const std::filesystem::path& folder);

// Marks a folder whose documents belong to one user: write_file_atomic creates every file directly
// inside it readable and writable by its owner only (0600), from the first byte on. Other folders
// keep the usual mode. For the process's lifetime.
void keep_folder_private(const std::filesystem::path& folder);

// Removes the temporary files that write_file_atomic left in the folder (not below it) when a
// process was killed between writing and renaming: names "<file>.tmp-<its unique suffix>" exactly,
// last written before this process started (a running writer's file is newer). Returns how many.
std::size_t remove_stale_temporaries(const std::filesystem::path& folder);

// dump_json (finite numbers only) followed by write_file_atomic; indent < 0 writes compact JSON.
void write_json_atomic(const std::filesystem::path& path, const Json& value, int indent = 2);

// Reads and parses a JSON file. `exists` is false when there is no file; `ok` is false when a file
// exists but does not parse (then `error` says why).
struct JsonFileRead {
  bool exists = false;
  bool ok = false;
  Json value;
  std::string error;
};
JsonFileRead read_json_file(const std::filesystem::path& path);

// Moves a damaged file aside as "<name>.corrupt-<YYYYMMDD-HHMMSS>" (with a counter when taken) and
// returns the new path; absent when there was nothing to move or the rename failed.
std::optional<std::filesystem::path> move_aside(const std::filesystem::path& path);

// The local calendar time of `when` (thread-safe on both platforms).
std::tm local_time(std::time_t when);

}  // namespace morlo
