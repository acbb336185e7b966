// tests/support/fake_game/main.cpp — a stand-in for a game started by the launcher. It writes what
// it received (arguments, working folder, the hand-off variables and the identity file's text) to
// "report_<instance id>.json" in its working folder. When a file "hold" is in that folder it then
// stays open until a file "release" appears there (at most two minutes), so tests can keep games
// running.
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "common/files.h"
#include "common/json.h"
#include "platform/platform.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  const fs::path here = fs::current_path();
  morlo::Json report = morlo::Json::object();
  morlo::Json args = morlo::Json::array();
  for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
  report["args"] = args;
  report["cwd"] = here.string();
  morlo::Json env = morlo::Json::object();
  for (const auto& [name, value] : morlo::platform::environment()) {
    if (name.starts_with("MORLO_") || name.ends_with("_MM_URL")) env[name] = value;
  }
  report["env"] = env;
  const auto identity_file = morlo::platform::get_env("MORLO_IDENTITY_FILE");
  if (identity_file) {
    if (auto text = morlo::read_file(*identity_file)) report["identity"] = *text;
  }
  const std::string instance = morlo::platform::get_env("MORLO_INSTANCE_ID").value_or("none");
  morlo::write_json_atomic(here / ("report_" + instance + ".json"), report);

  if (fs::exists(here / "hold")) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (!fs::exists(here / "release") && std::chrono::steady_clock::now() < give_up) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  return 0;
}
