// shell/services/launcher.h — starting games as separate processes (at most four game windows at a
// time), fetching a game that is not installed on a background thread and starting it once its
// install is done, and the identity hand-off: who is playing, passed to each game through
// environment variables and a small JSON file that is removed again when the game ends.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "common/json.h"
#include "common/result.h"
#include "platform/platform.h"
#include "shell/services/api_client.h"
#include "shell/services/catalog.h"
#include "shell/services/context.h"
#include "shell/services/friends.h"
#include "shell/services/local_state.h"
#include "shell/services/packages.h"

namespace morlo::services {

inline constexpr int MAX_GAME_WINDOWS = 4;

// The refusal of a game the profile does not own.
std::string not_owned_message(std::string_view title);

// The launcher's title of a product: "3D Tavlo", "3D Stakkor", else the id (looked up by canonical id).
std::string launch_title(std::string_view product_id);
// The matchmaking address of a base address: https to wss, http to ws, trailing "/" removed, then
// the path ("/v1/mm"). Empty for an address of another scheme.
std::string matchmaking_url(std::string_view base, std::string_view path);
// Only the digits of a code.
std::string digits_of(std::string_view text);

struct FriendIdentity {
  std::string username = {};
  std::string friend_code = {};
};

struct LaunchIdentityPayload {
  std::string user_id = {};
  std::string username = {};
  std::string login_username = {};
  std::string friend_code = {};
  std::vector<FriendIdentity> friends = {};
  Json to_json() const;
};

struct LaunchEnvironment {
  std::map<std::string, std::string> env = {};
  std::string instance_id = {};
  // Empty when the identity file could not be written.
  std::filesystem::path identity_file = {};
};

class Identity {
 public:
  Identity(Context& context, LocalStateStore& store, ApiClient& api);

  // Where the friends handed to a game come from; by default the local state's friends list.
  void set_friends_source(std::function<std::vector<FriendRecord>()> source);
  // Hands games the friends service's list (which asks the server when one is configured).
  void use_friends(Friends& friends);

  std::string machine_id();
  std::string user_id();
  LaunchIdentityPayload launch_identity_payload();
  // The environment of one game start; writes the game's identity file.
  LaunchEnvironment launch_env(const std::optional<std::string>& product_id = std::nullopt);

  // Removes identity files ("launch_*.json") last written more than `max_age_seconds` ago, except
  // those in `keep`. Answers how many went.
  int sweep_identity_files(double max_age_seconds, const std::set<std::filesystem::path>& keep = {});
  std::filesystem::path user_folder() const { return context_.paths.user_root; }

 private:
  Context& context_;
  LocalStateStore& store_;
  ApiClient& api_;
  std::function<std::vector<FriendRecord>()> friends_source_;
};

struct RunningGame {
  std::string product_id = {};
  platform::ProcessId pid = 0;
  std::string title = {};
  double started_at = 0;
  std::filesystem::path identity_file = {};
};

struct LauncherOptions {
  // The script interpreter of "python" games in a run from the source tree (looked up on PATH).
#ifdef _WIN32
  std::string python = "python";
#else
  std::string python = "python3";
#endif
  // Identity files older than this are swept even when no game of this client ended.
  double identity_max_age = 24 * 3600;
};

class Launcher {
 public:
  // The catalog answers what the profile owns: nothing else is downloaded or started.
  Launcher(Context& context, ApiClient& api, Catalog& catalog, Packages& packages, Identity& identity,
           LauncherOptions options = {});
  // Waits for running downloads; started games run on in their own process group.
  ~Launcher();
  Launcher(const Launcher&) = delete;
  Launcher& operator=(const Launcher&) = delete;

  OpResult launch_by_id(std::string_view product_id);
  // Once per frame on the main thread: starts games whose download finished.
  void tick_launches();
  std::string current_notice();
  int running_count(const std::optional<std::string>& product_id = std::nullopt);
  std::vector<RunningGame> list_running();

  // Blocks until no download job is running (tests).
  void wait_downloads();

 private:
  struct Job {
    std::string status = "running";
    std::string message = {};
    std::string url = {};
    std::string sha = {};
    bool auto_launch = true;
  };
  struct Product {
    std::string id = {};
    std::string title = {};
    std::string version = {};
    LaunchDescription launch = {};
  };

  void drop_ended();
  std::optional<Product> resolve(const std::string& product_id);
  OpResult start(const Product& product);
  // Runs on the job's thread: asks for the package address, then downloads and installs.
  void run_download(std::string product_id, std::string title);
  OpResult package_address(const std::string& product_id, const std::string& title, std::string& url, std::string& sha);
  void set_notice(std::string text);
  Job* find_job(const std::string& product_id);

  Context& context_;
  ApiClient& api_;
  Catalog& catalog_;
  Packages& packages_;
  Identity& identity_;
  LauncherOptions options_;

  // Main thread only.
  std::map<std::string, std::vector<RunningGame>> running_;

  std::mutex mutex_;  // the download lock: jobs, notice, threads
  std::condition_variable job_done_;
  std::vector<std::pair<std::string, Job>> jobs_;
  std::string notice_;
  std::map<std::string, std::thread> threads_;
};

}  // namespace morlo::services
