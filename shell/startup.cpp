// shell/startup.cpp — see startup.h.
#include "shell/startup.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <climits>
#include <cmath>
#include <numeric>

namespace morlo::shell {

// With the default rounding mode, 2.5 gives 2 and 3.5 gives 4. NaN needs its own test because
// clamp lets it through, while infinities become the int limits.
int round_half_even(double v) {
  // A damaged project's size may be anything; the cast of a value outside int is undefined.
  if (std::isnan(v)) return 0;
  const double r = std::nearbyint(std::clamp(v, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
  return static_cast<int>(r);
}

ParseOutcome parse_command_line(int argc, const char* const* argv) {
  CLI::App app{"Tarnholt Client"};
  // Unknown arguments are left over instead of being a usage error, so they do not stop the client
  // from starting.
  app.allow_extras();
  std::string profile;
  app.add_option("--profile", profile, "Separate local state file (local_state_<name>.json) for multi-window tests");
  bool dev_paid_games = false;
  app.add_flag("--dev-paid-games", dev_paid_games, "Games are not free until the platform server answers")->group("");
  std::string designer_dir;
  app.add_option("--designer-dir", designer_dir, "Play the designer's live save from this folder")->group("");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // CLI11 prints the help or the usage error; a usage error always ends with 2.
    const int code = app.exit(e);
    return {std::nullopt, code == 0 ? 0 : 2};
  }
  return {CommandLine{profile, dev_paid_games, designer_dir}, 0};
}

// Absent means no preset at all, which differs from a preset that sets games_free to true.
std::optional<Json> dev_flag_preset(const CommandLine& line) {
  if (!line.dev_paid_games) return std::nullopt;
  return Json{{"games_free", false}};
}

// A 2800 x 1400 view opens at 1400 x 700 with aspect 2:1. Its minimum height would be 480 / 2 =
// 240 but is raised to 320, so the floors can depart from the aspect.
WindowLimits window_limits(double view_w, double view_h) {
  // Keeps the divisions below from dividing by zero. With 1.0 as the first argument, a NaN size
  // becomes 1 as well.
  view_w = std::max(1.0, view_w);
  view_h = std::max(1.0, view_h);
  WindowLimits l;
  l.init_w = std::min(1400, round_half_even(view_w));
  l.init_h = std::max(400, round_half_even(l.init_w * view_h / view_w));
  const double ar = view_w / view_h;
  l.min_w = 480;
  l.min_h = std::max(320, round_half_even(480 / ar));
  const int n = std::max(1, round_half_even(view_w));
  const int d = std::max(1, round_half_even(view_h));
  const int g = std::gcd(n, d);
  l.aspect_num = n / g;
  l.aspect_den = d / g;
  return l;
}

std::string window_title(const std::string& stored_profile) {
  if (stored_profile.empty()) return "Vantor (Client)";
  return "Vantor (Client \xE2\x80\x94 " + stored_profile + ")";
}

std::string profile_line(const std::string& typed, const std::string& state_file_name) {
  return "[client] profile=" + (typed.empty() ? std::string("(default)") : typed) + " state\xE2\x86\x92 " +
         state_file_name;
}

}  // namespace morlo::shell

namespace morlo::shell {

void run_shutdown(const ShutdownSteps& steps, const std::function<void(const std::string&)>& say) {
  // An empty step is skipped, and a null `what` silences its failure. Catching inside each step is
  // what lets the next one run.
  auto step = [&](const std::function<void()>& fn, const char* what) {
    if (!fn) return;
    try {
      fn();
    } catch (const std::exception& e) {
      if (what) say(std::string("[client] ") + what + ": " + e.what());
    } catch (...) {
      if (what) say(std::string("[client] ") + what + ": unknown error");
    }
  };
  step(steps.check_out_on_close, "check-out on close");
  step(steps.mark_offline, "presence offline on close");
  step(steps.close_renderer, nullptr);
  // Said even after failed steps; the banner end-to-end test waits for this exact text.
  say("[client] closed");
}

}  // namespace morlo::shell
