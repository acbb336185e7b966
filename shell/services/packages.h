// shell/services/packages.h — game packages: each catalog game installs into a folder of its own
// under the per-user "Morlo/Games" folder, from a zip archive whose address and SHA-256 the
// platform server hands out. The archive is checked whole before anything is unpacked, unpacked
// into a fresh folder beside the install folder and swapped into place, so an install either
// happens completely or leaves the previous one as it was. This file also tells the launcher how
// to start what a folder holds.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "common/result.h"
#include "shell/services/api_client.h"
#include "shell/services/context.h"

namespace morlo::services {

// The catalog id of a spelling of a product id (the alias table), else the id unchanged.
std::string canonical_id(std::string_view id);
// True when the id names a catalog product once mapped through the alias table. Only such ids
// are installed, granted or launched: an id from the server never becomes a folder name otherwise.
bool is_known_product(std::string_view id);

inline constexpr const char* MANIFEST_NAME = "package.manifest.json";

struct LaunchDescription {
  std::string type = "executable";  // "executable" or "python"
  std::filesystem::path path = {};  // executable: the absolute path of the program
  std::filesystem::path cwd = {};   // python: the folder to run in
  std::string module_or_script = {};  // python: the script, relative to cwd
};

// A record of the development library (a run from the source tree only).
struct DevProduct {
  std::string id = {};
  std::string title = {};
  std::string version = {};
  LaunchDescription launch = {};
};

// Bytes received so far and the total (0 when the server gave no length).
using DownloadProgress = std::function<void(long long received, long long total)>;

struct DownloadOptions {
  double timeout_seconds = 600;  // for connecting and for each wait for data
  DownloadProgress progress = {};
};

// A download that failed; what() is the text shown to the user.
class DownloadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Packages {
 public:
  Packages(Context& context, ApiClient& api);

  // <per-user folder>/Games.
  std::filesystem::path install_root() const;
  // The install root joined with the canonical id; absent for an id outside the catalog.
  std::optional<std::filesystem::path> install_dir(std::string_view id) const;

  // Run from source only: the development library's record with the same canonical id.
  std::optional<DevProduct> local_product(std::string_view id);
  // What is installed in the product's folder.
  std::optional<LaunchDescription> installed_launch(std::string_view id);
  bool is_installed(std::string_view id);

  OpResult install_from_zip(std::string_view id, const std::filesystem::path& zip_path, std::string_view expected_sha256);
  // Streams the address to `destination` in 256 KiB chunks. The bearer token goes along only to the
  // platform server's own origin over https (or loopback), and never across a redirect to another
  // origin. Throws DownloadError.
  void download_url(const std::string& url, const std::filesystem::path& destination, const DownloadOptions& options = {});
  OpResult ensure_installed(std::string_view id, std::string_view url = {}, std::string_view sha256 = {},
                            DownloadProgress progress = {});

 private:
  std::optional<LaunchDescription> launch_from_manifest(const std::filesystem::path& folder);

  Context& context_;
  ApiClient& api_;
};

// The executable a folder holds, in the search order of the packages ("3D_Tavlo.exe",
// "3D_Stakkor.exe", "main.exe", "MorloGame.exe", then any other ".exe" but uninstallers and
// runtime installers); absent when there is none.
std::optional<std::filesystem::path> find_executable(const std::filesystem::path& folder);

// Whether a download from `url` may carry the bearer token of the server at `server_base`: only to
// the server's own origin (scheme, host and port), and only over https unless that is loopback.
bool bearer_allowed(std::string_view url, std::string_view server_base);

// True when `candidate`, with links resolved, lies inside `folder` (and is not the folder itself).
bool path_inside(const std::filesystem::path& folder, const std::filesystem::path& candidate);

}  // namespace morlo::services
