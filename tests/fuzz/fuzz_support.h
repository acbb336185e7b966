// tests/fuzz/fuzz_support.h — what the fuzz targets share: a stop with a clear message when a checked
// property fails (so libFuzzer, or the replay test, reports the input), a scratch folder per process,
// and cutting one input into several parts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morlo::fuzz {

// Prints "[fuzz] property failed: <property> (<detail>)" and traps.
[[noreturn]] void fail(std::string_view property, std::string_view detail = {});

inline void require(bool ok, std::string_view property, std::string_view detail = {}) {
  if (!ok) fail(property, detail);
}

// The input as text.
inline std::string_view as_text(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// The input cut at each record separator byte (0x1e) into at most `count` parts; missing parts are
// empty, and the last part keeps any further separators.
std::vector<std::string_view> split_parts(std::string_view input, std::size_t count);

// A fresh, empty folder for one input, under a per-process scratch folder that is removed at exit.
std::filesystem::path fresh_dir();

// Writes the bytes as they are (no temporary file: the targets set up damaged files on purpose).
void write_file(const std::filesystem::path& path, std::string_view bytes);

// Every entry below the folder (links not followed), sorted, as "<relative path>" with a trailing
// "/" for folders and " -> link" for links.
std::vector<std::string> listing(const std::filesystem::path& folder);

// True when some regular file below the folder holds exactly these bytes.
bool some_file_holds(const std::filesystem::path& folder, std::string_view bytes);

// A short printable form of bytes for messages.
std::string preview(std::string_view bytes, std::size_t max = 120);

}  // namespace morlo::fuzz
