// The client program started under the test's own X server on a played project nested far deeper
// than any reader allows. Where the nesting lies on the way to the "Client" object, no window of the
// client opens: the error box "Morlo failed to start" names the nesting, and once it is closed the
// program ends with code 1, its start-up log saying the same, the project byte for byte as it was.
// Where the nesting comes only after the "Client" object, the window opens from the early read first
// and the whole load's refusal is reported the same way.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "shell/tests/client_process_gpu_support.h"
#include "shell/tests/damaged_project_support.h"
#include "shell/tests/window_waits.h"
#include "tests/support/x11_capture.h"

namespace morlo::shell {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace test;

constexpr const char* WINDOW_OPENED = "[client] rounded Client window:";

// The box shows its message: several colour changes along a row through its text.
bool box_drawn(const morlo::testing::CapturedImage& img) {
  if (img.width < 64 || img.height < 32) return false;
  int changes = 0;
  for (int y = img.height / 4; y < img.height * 3 / 4; y += 4) {
    for (int x = 0; x + 2 < img.width; x += 2) {
      const auto a = img.pixel(x, y), b = img.pixel(x + 2, y);
      changes += std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) > 60;
    }
  }
  return changes > 20;
}

// Starts the program on the damaged project, keeps a picture of the error box it shows, closes the
// box and checks the program's end, its reports and the project file. `window_first`: whether the
// client's window opened before the report.
void expect_reported(const DamagedProject& damaged, bool window_first) {
  SCOPED_TRACE(damaged.name);
  ASSERT_GT(damaged.text.size(), 2 * DAMAGE_LEVELS);
  const fs::path shots = fs::path(MORLO_TEST_OUTPUT_DIR) / "shell";
  fs::create_directories(shots);
  ProgramFolder folder(damaged.text);
  const fs::path console_log = folder.home() / "console.log";
  ClientProcess child(folder.program(), {"--profile", ""}, folder.env(), console_log);
  ASSERT_TRUE(child.started());

  Display* d = morlo::testing::open_x_display();
  ASSERT_NE(d, nullptr);
  // The box, or the program's end without one (its code then says how it ended).
  Window box = 0;
  int ended = -1;
  for (const auto until = std::chrono::steady_clock::now() + 60s;
       !box && ended == -1 && std::chrono::steady_clock::now() < until;) {
    box = wait_for_window(d, "Morlo failed to start", 500ms);
    if (!box) ended = child.wait_exit(100ms);
  }
  ASSERT_NE(box, 0u) << "no error box; the program ended with " << ended << "\n" << read_text(console_log);
  ASSERT_TRUE(morlo::testing::wait_until_mapped(box, 5000ms));
  const auto shot = wait_for_picture(box, box_drawn);
  ASSERT_TRUE(shot.ok) << shot.error;
  keep_picture(shots, "startup_damaged_" + damaged.name, shot);
  EXPECT_TRUE(box_drawn(shot.image));

  // The box's default button takes Return; a box that stays is ended by its X connection.
  const auto [bx, by] = window_origin(d, box);
  const auto [bw, bh] = window_size(d, box);
  pointer(d, bx + bw / 2, by + bh / 2);
  key(d, "Return");
  int code = child.wait_exit(10s);
  if (code == -1) {
    XKillClient(d, box);
    XFlush(d);
    code = child.wait_exit(30s);
  }
  XCloseDisplay(d);

  const std::string console = read_text(console_log);
  expect_start_refused(code, console, folder, folder.project(), damaged.text);
  EXPECT_EQ(console.find(WINDOW_OPENED) != std::string::npos, window_first) << console;
  morlo::testing::write_text(shots / ("startup_damaged_" + damaged.name + ".log"), read_text(folder.start_log()));
}

TEST(StartupDamagedProjectGpu, TheErrorBoxNamesTheNestingWhereverItLies) {
  OwnXServer x_server;  // first: everything after it talks to this server
  for (const DamagedProject& damaged : damaged_projects()) expect_reported(damaged, /*window_first=*/false);
  expect_reported(damaged_after_client(), /*window_first=*/true);
}

}  // namespace
}  // namespace morlo::shell
