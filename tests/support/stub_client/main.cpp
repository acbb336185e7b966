// tests/support/stub_client/main.cpp — a stand-in for the client in update tests. Each start appends
// one JSON line to the file named by MORLO_STUB_REPORT: its arguments, working folder, process id and
// the version in the version.json beside its own program. It then waits until the file named by
// MORLO_STUB_EXIT_FILE exists (at most a minute, so a failed test leaves nothing running).
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "common/files.h"
#include "common/json.h"
#include "platform/platform.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  const auto report = morlo::platform::get_env("MORLO_STUB_REPORT");
  const auto exit_file = morlo::platform::get_env("MORLO_STUB_EXIT_FILE");

  const fs::path own_dir = morlo::platform::executable_path().parent_path();
  morlo::Json version = nullptr;
  const morlo::JsonFileRead read = morlo::read_json_file(own_dir / "version.json");
  if (read.ok && read.value.is_object() && read.value.contains("version")) version = read.value["version"];

  morlo::Json args = morlo::Json::array();
  for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
  const morlo::Json line = {{"args", args},
                            {"cwd", fs::current_path().string()},
                            {"pid", morlo::platform::current_process_id()},
                            {"program", morlo::platform::executable_path().string()},
                            {"version", version}};
  if (report) {
    std::ofstream out(fs::path(*report), std::ios::app | std::ios::binary);
    out << morlo::dump_json(line, -1) << '\n';
  }

  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (exit_file && !fs::exists(fs::path(*exit_file)) && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return 0;
}
