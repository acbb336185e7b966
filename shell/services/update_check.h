// shell/services/update_check.h — the in-place updater: finding the update manifest (manifest
// addresses, then a local updates folder), the throttled check, and applying an update (download,
// digest check, staging and hand-off to morlo-update-helper, or unpacking and a restart when run
// from the source tree; see update_apply.cpp).
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "common/json.h"
#include "common/result.h"
#include "platform/platform.h"
#include "shell/services/api_client.h"
#include "shell/services/context.h"
#include "shell/services/update_channel.h"

namespace morlo::services {

#ifdef _WIN32
inline constexpr const char* CLIENT_EXECUTABLE_NAME = "Morlo.exe";
inline constexpr const char* UPDATE_HELPER_NAME = "morlo-update-helper.exe";
#else
inline constexpr const char* CLIENT_EXECUTABLE_NAME = "morlo";
inline constexpr const char* UPDATE_HELPER_NAME = "morlo-update-helper";
#endif

struct UpdaterOptions {
  // The installation's live manifest address (HTTPS, ending in "/v1/client/update"); empty: none.
  std::string default_manifest_url = {};
  // The folder of the files the installed program carries; empty: the install root.
  std::filesystem::path data_dir = {};
  // The client's program inside an installation and an update package.
  std::string client_executable = CLIENT_EXECUTABLE_NAME;
  // The hand-off program; empty: morlo-update-helper beside this program.
  std::filesystem::path helper_program = {};
  // The process the helper waits for before copying; absent: this one.
  std::optional<platform::ProcessId> handoff_pid = {};
  // How a source run starts itself again; empty program: this program. The shell sets the
  // arguments to its own command line.
  std::filesystem::path restart_program = {};
  std::vector<std::string> restart_args = {};
  // Pauses that let the started process get going before this one is asked to end.
  double handoff_settle_seconds = 0.6;
  double restart_settle_seconds = 0.4;
  // Called once, from the apply's thread, when the process should end for the update.
  std::function<void(int exit_code)> on_exit_requested = {};
};

class Updater : public std::enable_shared_from_this<Updater> {
 public:
  // Background work keeps the updater alive, so it is always held by a shared_ptr.
  static std::shared_ptr<Updater> create(Context& context, ApiClient& api, UpdaterOptions options = {});
  ~Updater();
  Updater(const Updater&) = delete;
  Updater& operator=(const Updater&) = delete;

  std::string current_version();
  UpdateChannelConfig channel_config();
  std::filesystem::path install_root() const { return folders_.install_root; }
  const UpdateFolders& folders() const { return folders_; }

  // Whether an update is available after the check. Without `force`, answers from memory within
  // 30 seconds of the last check and until the channel's interval has passed.
  bool check_for_updates(bool force = false);
  // The check on a background thread named "update-check".
  void check_async(bool force = false);

  bool update_available() const;
  // The last manifest with "_source" (and "_local_zip" for a local package); empty when none.
  Json remote_info() const;
  // True while an apply runs, and from the moment the process was asked to end for an update.
  bool is_busy() const;
  std::string last_error() const;
  // "Downloading…", "Installing…", "Restarting…" or empty.
  std::string status_message() const;

  // Blocks for the whole download and install. When the update needs the process to end, it
  // answers ok and requests the exit (see exit_requested) instead of ending the process itself.
  OpResult apply_update(bool relaunch = true);
  // apply_update(true) on a background thread named "update-apply", then `done` with its result.
  void apply_update_async(std::function<void(const OpResult&)> done = {});

  // The exit code the main loop should end with once it has finished its frame and saved the
  // local state; absent while no update needs the process to end.
  std::optional<int> exit_requested() const;

  // The helper's note that the last update's copy failed and the previous files were put back; the
  // note is removed, so it is told once. Absent when the last update did not fail that way.
  std::optional<std::string> take_failed_update_notice();

  // Waits until no background check or apply of this updater runs (tests, orderly shutdown).
  void wait_idle();

  // Where the updater and the helper append their lines, and where the helper leaves its note.
  std::filesystem::path log_path() const;
  std::filesystem::path failure_note_path() const;

 private:
  Updater(Context& context, ApiClient& api, UpdaterOptions options);

  struct Finding {
    std::optional<Json> manifest = {};
    std::string error = {};
  };
  Finding find_manifest(const UpdateChannelConfig& config);
  std::vector<std::string> manifest_addresses(const UpdateChannelConfig& config);

  void log(const std::string& message);
  void request_exit(int code);
  void install_and_hand_off(const std::filesystem::path& package, const std::string& version);
  void install_from_source(const std::filesystem::path& package, const std::string& version);
  void fetch_package(const Json& manifest, const UpdateChannelConfig& config, const std::filesystem::path& dest);
  void download_package(const std::string& url, std::int64_t limit, const std::filesystem::path& dest);
  void begin_background();
  void end_background();

  Context& context_;
  ApiClient& api_;
  UpdaterOptions options_;
  UpdateFolders folders_;

  // The updater state, under state_mutex_.
  mutable std::mutex state_mutex_;
  std::optional<Json> manifest_;
  bool available_ = false;
  std::optional<double> last_check_;
  std::string last_error_;
  bool applying_ = false;
  std::string status_;
  std::optional<int> exit_code_;

  // The channel settings, read again when one of the candidate files changes.
  std::mutex channel_mutex_;
  std::optional<UpdateChannelConfig> channel_;
  std::vector<std::optional<FileStamp>> channel_stamps_;

  std::mutex background_mutex_;
  std::condition_variable background_done_;
  int background_running_ = 0;
};

namespace detail {
// Names the calling thread, where the system has thread names (debuggers and process lists show it).
void name_this_thread(const char* name);
}  // namespace detail

// The manifest and package rule: https, or plain http to this machine only (a test server).
bool is_allowed_update_address(std::string_view url);

// Sends the request, following up to five redirects itself so that every address on the way obeys
// is_allowed_update_address. Throws UpdateError for an address that does not; transport failures
// and error statuses come back in the response. `on_redirect` runs before each redirect is
// followed (a streamed body starts again).
HttpResponse fetch_update_address(HttpClient& http, HttpRequest request,
                                  const std::function<void()>& on_redirect = {});

}  // namespace morlo::services
