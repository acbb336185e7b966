// shell/services/update_channel.h — the updater's settings: the client's own version, the update
// channel file, the folders both are looked for in, and how version texts compare.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/services/context.h"

namespace morlo::services {

// Conditions and buttons of the played project's update banner.
inline constexpr std::string_view COND_NEW_UPDATE = "New Update";
inline constexpr std::string_view COND_HOVER_UPDATE_NOW = "Hover Update Now";
inline constexpr std::string_view COND_UPDATE_AVAILABLE = "Update Available";
inline constexpr std::string_view COND_HOVER_UPDATE = "Hover Update";
inline constexpr std::string_view BTN_UPDATE_SETTINGS = "Update";
inline constexpr std::string_view BTN_UPDATE_NOW = "Update Now";

inline constexpr int DEFAULT_CHECK_INTERVAL_SEC = 300;
inline constexpr int MIN_CHECK_INTERVAL_SEC = 30;

struct UpdateChannelConfig {
  std::string manifest_url = {};  // filled with the installation's default when the file sets none
  bool check_on_launch = true;
  int check_interval_sec = DEFAULT_CHECK_INTERVAL_SEC;
  bool allow_local_updates_folder = true;
  std::string local_updates_dir = "updates";
};

// The folders the updater reads its settings from, in the order they are searched.
struct UpdateFolders {
  std::filesystem::path install_root = {};  // the program's folder, or the shell folder in a source run
  std::filesystem::path data_dir = {};      // what the installed program carries with it
  std::filesystem::path internal_dir = {};  // "_internal" under the install root
  std::filesystem::path shell_dir = {};

  // The four folders with repeats left out.
  std::vector<std::filesystem::path> search_order() const;
};

// `data_dir` empty: the install root.
UpdateFolders update_folders(const Paths& paths, const std::filesystem::path& data_dir = {});

// Blanks (space, tab, line breaks, form feed, vertical tab) removed at both ends: how the updater
// reads every text of its files and manifests.
std::string trim_blanks(std::string_view text);

// The first non-empty trimmed "version" of version.json in the search order; "0.0.0" when none.
std::string read_current_version(FileOps& files, const UpdateFolders& folders);

// The channel settings from the first update_channel.json that holds a non-empty object, defaults
// filled in (`default_manifest_url` where the file names none).
UpdateChannelConfig read_channel_config(FileOps& files, const UpdateFolders& folders,
                                        std::string_view default_manifest_url);

// The interval rule: missing or 0 gives 300, anything below 30 gives 30.
int normalized_check_interval(long long seconds);

// The local updates folder: a relative setting is taken under the install root.
std::filesystem::path local_updates_folder(const UpdateChannelConfig& config, const UpdateFolders& folders);

// The package file a local manifest names, when it lies inside the updates folder: a relative path
// without ".." (backslashes count as separators), whose real place, links resolved, is still inside
// the folder's. Absent for anything else.
std::optional<std::filesystem::path> package_in_updates_folder(const std::filesystem::path& folder,
                                                               std::string_view name);

// A version text cut at every "."; each piece keeps only its digits, in order, with leading zeros
// dropped ("" for a piece without digits, which counts as 0). "1.2-beta3" gives {"1", "23"}.
std::vector<std::string> version_key(std::string_view version);
// <0, 0 or >0. Numbers compare from the left; when one list begins the other, the longer wins.
int compare_versions(std::string_view a, std::string_view b);
bool is_newer_version(std::string_view offered, std::string_view current);

// A version an update may carry: letters, digits, ".", "+" and "-", and neither "." nor "..".
// The version names the staging folder, so anything else could point outside the installation.
bool is_plain_version(std::string_view version);

}  // namespace morlo::services
