// The client program end to end, offline: a refused launch's message stands on Library, where it
// answers the Play press, and never follows the user to Profile (nor runs past the window's edge).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "shell/app_services.h"
#include "shell/tests/client_process_gpu_support.h"
#include "shell/tests/window_waits.h"
#include "tests/support/png_writer.h"
#include "tests/support/temp_dir.h"
#include "tests/support/x11_capture.h"

namespace morlo::shell {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using morlo::testing::CaptureSource;
using namespace test;

// The view starts at design (50, 60) and is drawn 1:1 in a 1400 x 1000 window.
constexpr int VIEW_X0 = 50, VIEW_Y0 = 60;

// Banner-red pixels in a box of design units.
int red(const morlo::testing::CapturedImage& img, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0 - VIEW_Y0; y <= y1 - VIEW_Y0; ++y)
    for (int x = x0 - VIEW_X0; x <= x1 - VIEW_X0; ++x) {
      if (x < 0 || y < 0 || x >= img.width || y >= img.height) continue;
      const auto p = img.pixel(x, y);
      n += p[0] > 150 && p[0] - p[1] > 80 && p[0] - p[2] > 80 && p[1] < 150;
    }
  return n;
}

TEST(ClientBannerEndToEnd, LaunchMessageStaysOnLibraryAndIsGoneOnProfile) {
  OwnXServer x_server;  // first: everything after it talks to this server
  morlo::testing::TempDir home;
  const fs::path shots = fs::path(MORLO_TEST_OUTPUT_DIR) / "shell" / "e2e_banner";
  fs::create_directories(shots);
  Display* d = morlo::testing::open_x_display();
  ASSERT_NE(d, nullptr);
  const std::map<std::string, std::string> env = {{"LOCALAPPDATA", home.path().string()}};
  // A local account, signed in as an earlier run would have left it; no platform server at all.
  setenv("LOCALAPPDATA", home.path().c_str(), 1);
  {
    AppServices svc(services::detect_paths(client_program(), {}));
    svc.store.set_profile("banner");
    const OpResult r = svc.accounts.register_account(
        {.username = "ann", .password = "pw123", .email = "ann@example.com", .display_name = "Ann"});
    ASSERT_TRUE(r.ok) << r.message;
  }
  unsetenv("LOCALAPPDATA");

  ClientProcess client(client_program(), {"--profile", "banner"}, env, home.path() / "client.log");
  ASSERT_TRUE(client.started());
  const Window win = wait_for_window(d, "Vantor (Client \xE2\x80\x94 banner)", 30s);
  ASSERT_NE(win, 0u) << client.log();
  ASSERT_TRUE(morlo::testing::wait_until_mapped(win, 5000ms));
  wait_for_page(win);  // the first frame is the Client colour alone
  const auto [wx, wy] = window_origin(d, win);
  const auto at = [&](int design_x, int design_y) {
    click(d, wx + design_x - VIEW_X0, wy + design_y - VIEW_Y0);
    std::this_thread::sleep_for(400ms);
  };
  const auto shot = [&](const std::string& name) {
    auto captured = morlo::testing::capture_x11_window(win, CaptureSource::Screen);
    EXPECT_TRUE(captured.ok) << captured.error;
    if (captured.ok)
      morlo::testing::write_png(shots / (name + ".png"), captured.image.width, captured.image.height, captured.image.rgba);
    return captured.image;
  };

  at(600, 100);  // the Library tab
  at(217, 393);  // Play on the first card
  ASSERT_TRUE(client.wait_for_line("Are you sure?", 10s)) << client.log();
  at(670, 604);  // Yes
  ASSERT_TRUE(client.wait_for_line("[client] launch confirm Yes", 10s)) << client.log();
  std::this_thread::sleep_for(600ms);
  const auto library = shot("01_library_launch_refused");
  EXPECT_GT(red(library, 60, 440, 1440, 620), 100) << "no launch message on Library\n" << client.log();

  at(1140, 100);  // the Profile tab
  std::this_thread::sleep_for(600ms);
  const auto profile = shot("02_profile_after_library");
  EXPECT_EQ(red(profile, 742, 250, 1448, 1050), 0) << "the Library message followed to Profile";

  for (int i = 0; i < 4 && !client.wait_for_line("[client] closed", 400ms); ++i) key(d, "Escape");
  EXPECT_EQ(client.wait_exit(15s), 0) << client.log();
  XCloseDisplay(d);
}

}  // namespace
}  // namespace morlo::shell
