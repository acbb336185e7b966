// shell/services/update_channel.cpp — reading version.json and update_channel.json, and comparing
// version texts.
#include "shell/services/update_channel.h"

#include <algorithm>

#include "common/json.h"
#include "common/loose.h"
#include "shell/services/update_archive.h"

namespace morlo::services {
namespace fs = std::filesystem;

// Finds the update settings on disk and answers questions about versions and package paths,
// keeping no state between calls. Both readers walk the same folder list in order, parse a JSON
// object from each folder and fall back to a default when none serves. They differ in when they
// stop: the version search goes on until it meets a usable value, while the channel search ends at
// the first object that isn't empty. Version texts are compared through lists of digit strings,
// and a package name becomes a path only after checks on its text and then on the resolved
// location.
std::string trim_blanks(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return std::string(text);
}

namespace {

// An unreadable or malformed file counts as missing.
std::optional<Json> read_object(FileOps& files, const fs::path& path) {
  const std::optional<std::string> text = files.read(path);
  if (!text) return std::nullopt;
  JsonParse parsed = parse_json(*text);
  if (!parsed.ok || !parsed.value.is_object()) return std::nullopt;
  return std::move(parsed.value);
}

// Absent, null and blank values all come back as "", which callers take as "keep the default".
std::string text_setting(const Json& config, const char* key) {
  if (!config.contains(key)) return "";
  const Json& value = config[key];
  if (value.is_null()) return "";
  return trim_blanks(to_text(value));
}

// Only an absent key takes the fallback; a key present with null still goes through truthy.
bool flag_setting(const Json& config, const char* key, bool fallback) {
  if (!config.contains(key)) return fallback;
  return truthy(config[key]);
}

}  // namespace

// Earlier folders win. Duplicates are dropped after a purely textual normalization, so "/a/./b"
// and "/a/b" count once, but two paths joined by a link are both searched.
std::vector<fs::path> UpdateFolders::search_order() const {
  std::vector<fs::path> out;
  for (const fs::path& folder : {install_root, data_dir, internal_dir, shell_dir}) {
    if (folder.empty()) continue;
    const fs::path normal = folder.lexically_normal();
    if (std::find(out.begin(), out.end(), normal) == out.end()) out.push_back(normal);
  }
  return out;
}

UpdateFolders update_folders(const Paths& paths, const fs::path& data_dir) {
  UpdateFolders folders;
  folders.install_root = paths.installed ? paths.install_dir : paths.shell_dir;
  folders.data_dir = data_dir.empty() ? folders.install_root : data_dir;
  folders.internal_dir = folders.install_root / "_internal";
  folders.shell_dir = paths.shell_dir;
  return folders;
}

std::string read_current_version(FileOps& files, const UpdateFolders& folders) {
  for (const fs::path& folder : folders.search_order()) {
    const std::optional<Json> doc = read_object(files, folder / "version.json");
    if (!doc || !doc->contains("version")) continue;
    const Json& value = (*doc)["version"];
    // A value of another type doesn't end the search; the next folder is tried, as it is for blank
    // text.
    if (!value.is_string() && !value.is_number()) continue;
    std::string version = trim_blanks(to_text(value));
    if (!version.empty()) return version;
  }
  return "0.0.0";
}

int normalized_check_interval(long long seconds) {
  // Zero stands for "not set" and must be tested before the minimum, which would otherwise catch
  // it. Negative values do get the minimum.
  if (seconds == 0) return DEFAULT_CHECK_INTERVAL_SEC;
  if (seconds < MIN_CHECK_INTERVAL_SEC) return MIN_CHECK_INTERVAL_SEC;
  // The cap of 31,536,000 seconds is applied while the value is still long long, so the cast to
  // int can't overflow.
  return static_cast<int>(std::min<long long>(seconds, 365LL * 24 * 3600));
}

UpdateChannelConfig read_channel_config(FileOps& files, const UpdateFolders& folders,
                                        std::string_view default_manifest_url) {
  UpdateChannelConfig config;
  config.manifest_url = std::string(default_manifest_url);
  for (const fs::path& folder : folders.search_order()) {
    const std::optional<Json> doc = read_object(files, folder / "update_channel.json");
    if (!doc || doc->empty()) continue;
    if (std::string url = text_setting(*doc, "manifest_url"); !url.empty()) config.manifest_url = url;
    config.check_on_launch = flag_setting(*doc, "check_on_launch", true);
    const std::optional<long long> interval =
        doc->contains("check_interval_sec") ? to_whole((*doc)["check_interval_sec"]) : std::nullopt;
    // A missing interval, or one to_whole can't convert, becomes 0 and so the default.
    config.check_interval_sec = normalized_check_interval(interval.value_or(0));
    config.allow_local_updates_folder = flag_setting(*doc, "allow_local_updates_folder", true);
    if (std::string dir = text_setting(*doc, "local_updates_dir"); !dir.empty()) config.local_updates_dir = dir;
    // Files are not merged: keys missing here keep their defaults even if a later folder sets
    // them.
    break;
  }
  return config;
}

fs::path local_updates_folder(const UpdateChannelConfig& config, const UpdateFolders& folders) {
  const fs::path dir = utf8_path(config.local_updates_dir);
  return dir.is_absolute() ? dir : folders.install_root / dir;
}

// One digit string per dotted part, with other characters and leading zeros dropped: "v1.02.0"
// gives "1", "2", "". A zero part is therefore the empty string, shorter than any other number.
std::vector<std::string> version_key(std::string_view version) {
  if (version.empty()) version = "0";
  std::vector<std::string> key;
  std::size_t pos = 0;
  while (true) {
    std::size_t end = version.find('.', pos);
    if (end == std::string_view::npos) end = version.size();
    std::string digits;
    for (char c : version.substr(pos, end - pos)) {
      if (c >= '0' && c <= '9' && !(digits.empty() && c == '0')) digits.push_back(c);
    }
    key.push_back(std::move(digits));
    if (end == version.size()) break;
    pos = end + 1;
  }
  return key;
}

// "1.10" beats "1.9" because "10" is longer than "9".
int compare_versions(std::string_view a, std::string_view b) {
  const std::vector<std::string> ka = version_key(a);
  const std::vector<std::string> kb = version_key(b);
  const std::size_t common = std::min(ka.size(), kb.size());
  for (std::size_t i = 0; i < common; ++i) {
    // Digit strings without leading zeros: the longer is the larger number, then by digits. This
    // keeps versions of any length exact.
    if (ka[i].size() != kb[i].size()) return ka[i].size() < kb[i].size() ? -1 : 1;
    if (int c = ka[i].compare(kb[i]); c != 0) return c < 0 ? -1 : 1;
  }
  // With all shared parts equal, the text with more parts is newer: "1.2.0" ranks above "1.2".
  if (ka.size() == kb.size()) return 0;
  return ka.size() < kb.size() ? -1 : 1;
}

bool is_newer_version(std::string_view offered, std::string_view current) {
  return compare_versions(offered, current) > 0;
}

bool is_plain_version(std::string_view version) {
  // Both dot names would pass the character test below, yet as path parts they mean a folder.
  if (version.empty() || version == "." || version == "..") return false;
  return std::all_of(version.begin(), version.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' || c == '+' ||
           c == '-';
  });
}

std::optional<fs::path> package_in_updates_folder(const fs::path& folder, std::string_view name) {
  std::string relative(name);
  // Done first, so that "..\x" splits into parts and its ".." is found on systems where a
  // backslash is an ordinary character.
  std::replace(relative.begin(), relative.end(), '\\', '/');
  if (relative.empty() || relative.front() == '/' || relative.find(':') != std::string::npos) return std::nullopt;
  const fs::path path = utf8_path(relative);
  if (path.has_root_name() || path.has_root_directory()) return std::nullopt;
  for (const fs::path& part : path) {
    if (part == "..") return std::nullopt;
  }
  std::error_code ec;
  // weakly_canonical accepts a tail that doesn't exist, so a returned path is no proof that the
  // package is there.
  const fs::path real_folder = fs::weakly_canonical(folder, ec);
  if (ec) return std::nullopt;
  const fs::path real_file = fs::weakly_canonical(folder / path, ec);
  if (ec) return std::nullopt;
  // Catches links that lead out: if x in /u points to /etc/p, the relative path is "../etc/p". An
  // empty result means no relative path exists, and "." is the folder itself.
  const fs::path inside = real_file.lexically_relative(real_folder);
  if (inside.empty() || *inside.begin() == ".." || inside == ".") return std::nullopt;
  return real_file;
}

}  // namespace morlo::services
