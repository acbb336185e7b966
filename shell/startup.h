// shell/startup.h — the start-up decisions of the client that need no window: the command line, the
// first window size, its limits and aspect, and the window title.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "common/json.h"

namespace morlo::shell {

struct CommandLine {
  std::string profile;
  // Development: the games are sold rather than free until the platform server says otherwise, so
  // the purchase screens can be used without one ("--dev-paid-games", left out of the help).
  bool dev_paid_games = false;
  // Development: the designer's folder, whose live save ("games/new_game/project.json") then
  // refreshes the played project at start and on F5 ("--designer-dir", left out of the help).
  std::string designer_dir = {};
};

// The feature flags in force before the server's arrive: none, or the development preset.
std::optional<Json> dev_flag_preset(const CommandLine& line);

// The parsed line, or the exit code when the parser has already answered (help: 0, a usage
// error: 2; its text is printed).
struct ParseOutcome {
  std::optional<CommandLine> line;
  int exit_code = 0;
};
ParseOutcome parse_command_line(int argc, const char* const* argv);

struct WindowLimits {
  int init_w = 0, init_h = 0;
  int min_w = 480, min_h = 320;
  int aspect_num = 1, aspect_den = 1;
};
WindowLimits window_limits(double view_w, double view_h);

// "Vantor (Client — {profile})", or "Vantor (Client)" without a profile name.
std::string window_title(const std::string& stored_profile);

// The console line for the chosen profile.
std::string profile_line(const std::string& typed, const std::string& state_file_name);

// Rounded as the shell rounds: nearest, halves to even.
int round_half_even(double v);

}  // namespace morlo::shell

namespace morlo::shell {

// The steps after the window was asked to close, in their order; each failure is printed (the
// renderer's is ignored) and the next step still runs.
struct ShutdownSteps {
  std::function<void()> check_out_on_close = {};
  std::function<void()> mark_offline = {};
  std::function<void()> close_renderer = {};
};
void run_shutdown(const ShutdownSteps& steps, const std::function<void(const std::string&)>& say);

}  // namespace morlo::shell
