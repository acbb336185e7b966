// tests/support/exported_player.h — what the display tests that play an exported game share: a
// fixture that points the export at the built player and the engine's files inside a temporary
// designer folder and quits a player it started, a poll with a timeout, and the player's report.
// The including test target defines MORLO_PLAYER_PROGRAM, MORLO_SHADER_DIR and MORLO_ENGINE_DIR.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>

#include "common/files.h"
#include "common/json.h"
#include "designer/model/designer_paths.h"
#include "designer/model/export.h"
#include "platform/platform.h"
#include "tests/support/temp_dir.h"

namespace morlo::testing {

inline bool wait_for(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return done();
}

// The player's last report, or an empty object while none can be read.
inline Json read_report(const std::filesystem::path& file) {
  const JsonFileRead read = read_json_file(file);
  return read.ok && read.value.is_object() ? read.value : Json::object();
}

// Sends commands the way a script does: the whole file appears at once.
inline void send(const std::filesystem::path& control, const std::string& text) { write_file_atomic(control, text); }

class ExportedPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(std::getenv("DISPLAY")) << "the display test needs an X server (DISPLAY)";
    model::set_designer_dir(temp_ / "designer");
    model::set_export_runtime({.player_program = MORLO_PLAYER_PROGRAM,
                               .shader_dir = MORLO_SHADER_DIR,
                               .fonts_dir = std::filesystem::path(MORLO_ENGINE_DIR) / "assets" / "fonts"});
  }
  void TearDown() override {
    if (pid_ && platform::process_alive(pid_)) {
      send(control_, "quit\n");
      platform::wait_for_exit(pid_, std::chrono::seconds(10));
    }
    model::set_export_runtime({});
  }

  TempDir temp_;
  std::filesystem::path control_ = temp_ / "control.txt";
  std::filesystem::path report_ = temp_ / "report.json";
  platform::ProcessId pid_ = 0;
};

}  // namespace morlo::testing
