// shell/services/tests/social_fixture.cpp — see social_fixture.h.
#include "shell/services/tests/social_fixture.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <stdexcept>

#include "common/files.h"
#include "platform/platform.h"

namespace morlo::services::test {
namespace fs = std::filesystem;

namespace {

// The path is fixed when the tests are built; an empty one makes driver_available() false.
fs::path driver_path() {
#ifdef MORLO_SERVICES_DRIVER_PATH
  return MORLO_SERVICES_DRIVER_PATH;
#else
  return {};
#endif
}

// Links a child process to the file its answer will arrive in, so that starting and waiting can be
// separate steps.
struct Started {
  platform::ProcessId pid = 0;
  fs::path out;
  bool ok = false;
};

Started start(const TestWorld& world, const DriverOptions& options, const std::vector<std::string>& args) {
  // Numbers the answer files, so runs sharing one world never write over each other's output.
  static std::atomic<int> counter{0};
  fs::path out = world.root.path() / ("driver_out_" + std::to_string(counter++) + ".json");
  platform::SpawnOptions spawn;
  spawn.program = driver_path();
  spawn.args = {"--shell", world.shell_dir().string(), "--profile", options.profile, "--out", out.string()};
  if (options.now) spawn.args.insert(spawn.args.end(), {"--now", std::to_string(*options.now)});
  if (!options.api_url.empty()) spawn.args.insert(spawn.args.end(), {"--api", options.api_url});
  spawn.args.insert(spawn.args.end(), args.begin(), args.end());
  spawn.new_process_group = false;
  platform::SpawnResult result = platform::spawn_detached(spawn);
  return Started{.pid = result.pid, .out = out, .ok = result.ok};
}

// An exit code of -1 means that the driver did not start or gave no exit code within 120 seconds.
// The answer stays null when its file cannot be read.
DriverRun finish(const Started& started) {
  DriverRun run;
  if (!started.ok) return run;
  std::optional<int> code = platform::wait_for_exit(started.pid, std::chrono::seconds(120));
  run.exit_code = code.value_or(-1);
  JsonFileRead read = read_json_file(started.out);
  if (read.ok) run.answer = read.value;
  return run;
}

}  // namespace

SocialProfile::SocialProfile(TestWorld& world, const std::string& profile)
    : services(world, profile),
      friends(services.context, services.store, services.api),
      chat(services.context, services.store, friends) {
  // Hooks go in before sign_up can be called, so registration already runs with them.
  friends.install_account_hooks(services.accounts);
}

// Throws on failure, which ends a test at its setup rather than at a later, puzzling check. The
// returned code is read from the session, so this relies on registration signing the user in.
std::string SocialProfile::sign_up(const std::string& username, const std::string& display_name) {
  OpResult result = services.accounts.register_account({.username = username,
                                                        .password = "pass1",
                                                        .email = username + "@example.com",
                                                        .display_name = display_name});
  if (!result.ok) throw std::runtime_error("sign-up failed: " + result.message);
  return code();
}

// Gives an empty string when the session has no friend code.
std::string SocialProfile::code() { return services.store.session().value("friend_code", std::string()); }

bool driver_available() {
  // With an error code, a failed lookup counts as no driver instead of throwing.
  std::error_code ec;
  return !driver_path().empty() && fs::exists(driver_path(), ec);
}

DriverRun run_driver(const TestWorld& world, const DriverOptions& options, const std::vector<std::string>& args) {
  return finish(start(world, options, args));
}

std::vector<DriverRun> run_drivers_at_once(const TestWorld& world,
                                           const std::vector<std::pair<DriverOptions, std::vector<std::string>>>& runs) {
  std::vector<Started> started;
  // All processes are started before the first wait; joining the two loops would run them one
  // after another. Results keep the order of the runs, and each wait has its own 120-second limit.
  for (const auto& [options, args] : runs) started.push_back(start(world, options, args));
  std::vector<DriverRun> results;
  for (const Started& one : started) results.push_back(finish(one));
  return results;
}

}  // namespace morlo::services::test
