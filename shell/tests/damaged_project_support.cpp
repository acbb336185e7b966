// See damaged_project_support.h.
#include "shell/tests/damaged_project_support.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <system_error>
#include <thread>

#include "common/files.h"

namespace morlo::shell::test {

namespace fs = std::filesystem;

namespace {

std::string nested_lists() { return std::string(DAMAGE_LEVELS, '[') + std::string(DAMAGE_LEVELS, ']'); }

// The text with [from, to) replaced by the damage; empty when a place was not found.
std::string spliced(const std::string& text, std::size_t from, std::size_t to) {
  if (text.empty() || from == std::string::npos || to == std::string::npos || to < from) return {};
  return text.substr(0, from) + nested_lists() + text.substr(to);
}

// The text with the damage as a new first member of the map opening at `open` (a '{').
std::string with_member(const std::string& text, std::size_t open) {
  if (text.empty() || open == std::string::npos) return {};
  return text.substr(0, open + 1) + "\"notes\": " + nested_lists() + ", " + text.substr(open + 1);
}

std::size_t after(const std::string& text, const std::string& what) {
  const std::size_t at = text.find(what);
  return at == std::string::npos ? at : at + what.size();
}

// The '{' that opens the map holding the first `what`.
std::size_t map_holding(const std::string& text, const std::string& what) {
  const std::size_t at = text.find(what);
  return at == std::string::npos ? at : text.rfind('{', at);
}

}  // namespace

std::string generated_project() {
  const std::optional<std::string> text =
      read_file(fs::path(MORLO_BINARY_DIR) / "shell" / "ui_scenes" / "client_ui.json");
  return text ? *text : std::string();
}

std::vector<DamagedProject> damaged_projects() {
  const std::string text = generated_project();
  // The root's "settings" is its last member, so the model's value ends at the comma before it.
  const std::size_t settings = text.rfind("\"settings\": ");
  const std::size_t model_end = settings == std::string::npos ? settings : text.rfind(',', settings);
  const std::size_t states = after(text, "\"states\": [");
  const std::size_t first_state = states == std::string::npos ? states : text.find('{', states);
  return {{"model", spliced(text, after(text, "\"model\": "), model_end)},
          {"ahead_of_client", with_member(text, first_state)},
          {"inside_client", with_member(text, map_holding(text, "\"name\": \"Client\""))}};
}

DamagedProject damaged_after_client() {
  const std::string text = generated_project();
  const std::string key = "\"settings\": ";
  const std::size_t settings = text.rfind(key);
  const std::size_t from = settings == std::string::npos ? settings : settings + key.size();
  const std::size_t to = from == std::string::npos ? from : text.rfind('}');  // the root's end
  return {"after_client", spliced(text, from, to)};
}

ProgramFolder::ProgramFolder(const std::string& project_text) {
  const fs::path built = fs::path(MORLO_BINARY_DIR) / "shell" / "morlo";
  std::error_code ec;
  fs::create_hard_link(built, program(), ec);
  if (ec) fs::copy_file(built, program());
  morlo::testing::write_text(project(), project_text);
  fs::create_directories(home());
}

std::map<std::string, std::string> ProgramFolder::env() const {
  return {{"LOCALAPPDATA", home().string()}, {"MORLO_API_URL", "http://127.0.0.1:9"}};
}

int run_without_display(const fs::path& program, const std::vector<std::string>& args,
                        const std::map<std::string, std::string>& env, const fs::path& log,
                        std::chrono::seconds timeout) {
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    for (const auto& [k, v] : env) setenv(k.c_str(), v.c_str(), 1);
    if (FILE* out = std::fopen(log.c_str(), "w")) {
      dup2(fileno(out), 1);
      dup2(fileno(out), 2);
    }
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  const auto until = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < until) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return -1;
}

}  // namespace morlo::shell::test
