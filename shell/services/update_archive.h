// shell/services/update_archive.h — the update package on disk: its SHA-256, the names it holds, and
// unpacking it without letting any member land outside the folder it is unpacked into.
#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace morlo::services {

// Paths as UTF-8 text and back, the same on every system (messages, logs, manifest values).
inline std::string path_text(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}
inline std::filesystem::path utf8_path(std::string_view text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

// A failure of the update that ends the apply; what() is the text reported to the user and logged.
class UpdateError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The file's SHA-256 as lower-case hex, read in 1 MiB pieces. Throws UpdateError when unreadable.
std::string sha256_file(const std::filesystem::path& path);

struct ZipMember {
  std::string name = {};  // as stored, backslashes read as slashes
  bool is_dir = false;
  std::optional<unsigned> unix_mode = {};  // from the Unix external attributes, when the archive has them
  // The stored name holds a NUL, which the name above no longer shows.
  bool stored_nul = false;
};

// The members of a zip archive. Throws UpdateError when it cannot be opened as one.
std::vector<ZipMember> list_zip(const std::filesystem::path& archive);

// Why a member may not be unpacked ("" when it may): absolute, drive-qualified, "..", NUL, a
// symbolic link or any other special file.
std::string unsafe_member_reason(const ZipMember& member);

// Throws UpdateError("refusing unsafe zip path: <name>") for the first unsafe member; nothing is
// written.
void check_member_names(const std::vector<ZipMember>& members);

// True when a member name, trailing "/" removed, ends with `executable` in any letter case.
bool holds_executable(const std::vector<ZipMember>& members, std::string_view executable);

// Checks every member, then unpacks the archive into `target`, replacing files of the same name.
// Every joined path must stay inside `target` once links on the way are resolved.
void extract_zip(const std::filesystem::path& archive, const std::filesystem::path& target);

}  // namespace morlo::services
