// platform/linux/process_linux.cpp — child processes on Linux: detached starts through posix_spawn
// (never a shell), a background collector for their ends, and opening addresses with xdg-open.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string_view>
#include <thread>
#include <unordered_map>

#include "common/log.h"
#include "platform/linux/run_capture.h"
#include "platform/platform.h"
#include "platform/url_opening.h"

extern char** environ;

namespace morlo::platform {
namespace fs = std::filesystem;

namespace {

// Children started here, and how they ended. Each child gets a thread blocked in waitpid, so a
// finished child never lingers as a zombie and process_alive can say false at once. The registry
// is never destroyed: collector threads may still run while the program exits.
struct ChildRegistry {
  struct Child {
    std::uint64_t serial = 0;  // tells a reused id's new child from the collector of the old one
    bool finished = false;
    std::optional<int> exit_code{};
  };
  std::mutex mutex;
  std::uint64_t next_serial = 1;
  std::condition_variable changed;
  std::unordered_map<pid_t, Child> children;
};

ChildRegistry& registry() {
  static auto* instance = new ChildRegistry;
  return *instance;
}

void collect_in_background(pid_t pid) {
  std::uint64_t serial = 0;
  {
    std::lock_guard lock(registry().mutex);
    serial = registry().next_serial++;
    registry().children[pid] = {.serial = serial};
  }
  std::thread([pid, serial] {
    int status = 0;
    pid_t got;
    do {
      got = ::waitpid(pid, &status, 0);
    } while (got < 0 && errno == EINTR);
    std::optional<int> code;
    if (got == pid) {
      if (WIFEXITED(status)) code = WEXITSTATUS(status);
      else if (WIFSIGNALED(status)) code = 128 + WTERMSIG(status);
    }
    // got < 0 (ECHILD): someone else collected it, so it is gone all the same; its code is lost.
    std::lock_guard lock(registry().mutex);
    auto& child = registry().children[pid];
    if (child.serial != serial) return;
    child.finished = true;
    child.exit_code = code;
    registry().changed.notify_all();
  }).detach();
}

// A process that ended but whose parent has not collected it still answers kill(pid, 0).
bool is_zombie(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  if (!std::getline(in, stat)) return false;
  auto close = stat.rfind(')');
  if (close == std::string::npos || close + 2 >= stat.size()) return false;
  return stat[close + 2] == 'Z';
}

// RAII holders for the posix_spawn attribute objects.
struct FileActions {
  posix_spawn_file_actions_t value;
  FileActions() { posix_spawn_file_actions_init(&value); }
  ~FileActions() { posix_spawn_file_actions_destroy(&value); }
  FileActions(const FileActions&) = delete;
  FileActions& operator=(const FileActions&) = delete;
};

struct SpawnAttributes {
  posix_spawnattr_t value;
  SpawnAttributes() { posix_spawnattr_init(&value); }
  ~SpawnAttributes() { posix_spawnattr_destroy(&value); }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;
};

enum class ChildOutput { Inherit, Discard };

struct Launch {
  std::string program{};
  std::vector<std::string> argv{};  // argv[0] included
  std::string working_dir{};
  const std::map<std::string, std::string>* env = nullptr;
  bool new_session = true;
  bool search_path = false;
  ChildOutput output = ChildOutput::Inherit;
  int stdout_fd = -1;  // when set, the child's standard output goes here and its errors are discarded
};

// Starts the child; its pid, or the errno of the failure.
std::pair<pid_t, int> launch(const Launch& what) {
  FileActions actions;
  posix_spawn_file_actions_addopen(&actions.value, 0, "/dev/null", O_RDONLY, 0);
  if (what.stdout_fd >= 0) {
    posix_spawn_file_actions_adddup2(&actions.value, what.stdout_fd, 1);
    posix_spawn_file_actions_addopen(&actions.value, 2, "/dev/null", O_WRONLY, 0);
  } else if (what.output == ChildOutput::Discard) {
    posix_spawn_file_actions_addopen(&actions.value, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions.value, 1, 2);
  }
  // Nothing but the three standard streams crosses over: an inherited lock file descriptor would
  // keep a lock held for as long as the child runs.
  posix_spawn_file_actions_addclosefrom_np(&actions.value, 3);
  if (!what.working_dir.empty()) posix_spawn_file_actions_addchdir_np(&actions.value, what.working_dir.c_str());

  SpawnAttributes attributes;
  short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
  if (what.new_session) flags |= POSIX_SPAWN_SETSID;
  posix_spawnattr_setflags(&attributes.value, flags);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes.value, &none);
  // Signals this program ignores (a broken pipe, say) must not stay ignored in the child.
  sigset_t defaults;
  sigemptyset(&defaults);
  for (int sig : {SIGPIPE, SIGINT, SIGQUIT, SIGHUP, SIGTERM, SIGCHLD, SIGUSR1, SIGUSR2, SIGALRM}) {
    sigaddset(&defaults, sig);
  }
  posix_spawnattr_setsigdefault(&attributes.value, &defaults);

  std::vector<char*> argv;
  for (const auto& arg : what.argv) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  std::vector<std::string> env_items;
  std::vector<char*> envp;
  char** env = environ;
  if (what.env != nullptr && !what.env->empty()) {
    for (const auto& [name, value] : *what.env) env_items.push_back(name + "=" + value);
    for (auto& item : env_items) envp.push_back(item.data());
    envp.push_back(nullptr);
    env = envp.data();
  }

  pid_t pid = 0;
  int rc = what.search_path
               ? ::posix_spawnp(&pid, what.program.c_str(), &actions.value, &attributes.value, argv.data(), env)
               : ::posix_spawn(&pid, what.program.c_str(), &actions.value, &attributes.value, argv.data(), env);
  if (rc != 0) return {0, rc};
  return {pid, 0};
}

}  // namespace

ProcessId current_process_id() { return static_cast<ProcessId>(::getpid()); }

bool process_alive(ProcessId pid) {
  // 0 and negative ids name process groups to kill(), never one process.
  if (pid <= 0 || pid > static_cast<ProcessId>(INT32_MAX)) return false;
  auto id = static_cast<pid_t>(pid);
  {
    std::lock_guard lock(registry().mutex);
    auto found = registry().children.find(id);
    if (found != registry().children.end()) return !found->second.finished;
  }
  if (::kill(id, 0) != 0 && errno != EPERM) return false;
  return !is_zombie(id);
}

SpawnResult spawn_detached(const SpawnOptions& options) {
  SpawnResult result;
  std::string program = options.program.string();
  if (program.empty()) {
    result.error = "no program given";
    return result;
  }
  if (!options.working_dir.empty()) {
    std::error_code ec;
    if (!fs::is_directory(options.working_dir, ec)) {
      result.error = "working folder not found: " + options.working_dir.string();
      return result;
    }
  }
  bool bare_name = !options.program.has_parent_path();
  fs::path resolved = options.program;
  if (!bare_name && resolved.is_relative()) {
    std::error_code ec;
    resolved = fs::absolute(resolved, ec);
  }

  Launch what{.program = bare_name ? program : resolved.string(),
              .working_dir = options.working_dir.string(),
              .env = &options.env,
              .new_session = options.new_process_group,
              .search_path = bare_name};
  what.argv.push_back(program);
  what.argv.insert(what.argv.end(), options.args.begin(), options.args.end());

  auto [pid, error] = launch(what);
  if (pid == 0) {
    result.error = "cannot start " + program + ": " + std::strerror(error);
    return result;
  }
  collect_in_background(pid);
  result.ok = true;
  result.pid = pid;
  return result;
}

std::optional<int> wait_for_exit(ProcessId pid, std::chrono::milliseconds timeout) {
  if (pid <= 0 || pid > static_cast<ProcessId>(INT32_MAX)) return std::nullopt;
  auto id = static_cast<pid_t>(pid);
  std::unique_lock lock(registry().mutex);
  auto& children = registry().children;
  if (children.find(id) == children.end()) return std::nullopt;
  registry().changed.wait_for(lock, timeout, [&] { return children[id].finished; });
  const auto& child = children[id];
  if (!child.finished) return std::nullopt;
  return child.exit_code;
}

bool open_url(const std::string& url) {
  if (!detail::is_web_address(url)) {
    log_line("platform", "refused to open an address that is not http or https");
    return false;
  }
  if (auto answer = detail::open_with_installed_opener(url)) return *answer;
  Launch what{.program = "xdg-open",
              .argv = {"xdg-open", url},
              .new_session = true,
              .search_path = true,
              .output = ChildOutput::Discard};
  auto [pid, error] = launch(what);
  if (pid == 0) {
    log_line("platform", std::string("cannot start xdg-open: ") + std::strerror(error));
    return false;
  }
  collect_in_background(pid);
  return true;
}

namespace detail {
// For the dialog of show_error_box: starts a helper program with its output discarded and waits
// for it. False when it could not be started.
bool run_and_wait(const std::string& program, const std::vector<std::string>& args) {
  Launch what{.program = program, .new_session = false, .search_path = false, .output = ChildOutput::Discard};
  what.argv.push_back(program);
  what.argv.insert(what.argv.end(), args.begin(), args.end());
  auto [pid, error] = launch(what);
  if (pid == 0) return false;
  collect_in_background(pid);
  wait_for_exit(pid, std::chrono::hours(24 * 365));
  return true;
}

CapturedRun run_and_capture(const std::string& program, const std::vector<std::string>& args) {
  CapturedRun run;
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    run.error = std::string("cannot make a pipe: ") + std::strerror(errno);
    return run;
  }
  Launch what{.program = program, .new_session = false, .search_path = true, .stdout_fd = fds[1]};
  what.argv.push_back(program);
  what.argv.insert(what.argv.end(), args.begin(), args.end());
  auto [pid, error] = launch(what);
  ::close(fds[1]);
  if (pid == 0) {
    ::close(fds[0]);
    run.error = "cannot start " + program + ": " + std::strerror(error);
    return run;
  }
  collect_in_background(pid);
  char buffer[4096];
  for (;;) {
    ssize_t got = ::read(fds[0], buffer, sizeof buffer);
    if (got > 0) {
      run.output.append(buffer, static_cast<std::size_t>(got));
    } else if (got < 0 && errno == EINTR) {
      continue;
    } else {
      break;
    }
  }
  ::close(fds[0]);
  run.started = true;
  run.exit_code = wait_for_exit(pid, std::chrono::hours(24 * 365));
  return run;
}
}  // namespace detail

}  // namespace morlo::platform
