// See child_program.h.
#include "shell/tests/child_program.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

namespace morlo::shell::test {

namespace fs = std::filesystem;

int run_without_display(const fs::path& program, const std::vector<std::string>& args,
                        const std::map<std::string, std::string>& env, const fs::path& log,
                        std::chrono::seconds timeout) {
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    // Done in the child, so the test's own environment stays as it was, and before `env` is
    // applied, so a DISPLAY given there would still take effect.
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    become_program(program, args, env, log);
  }
  const auto until = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < until) {
    int status = 0;
    // A child ended by signal 9 gives 128 + 9 = 137.
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  kill(pid, SIGKILL);
  // Collects the killed child, which would otherwise remain as a zombie.
  waitpid(pid, nullptr, 0);
  return -1;
}

}  // namespace morlo::shell::test
