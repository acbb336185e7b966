// The real client program under the test run's X server: it starts signed out on a fresh state
// folder, shows the Login page in a centred 1400 x 1000 window cut to rounded corners, moves when
// its top band is dragged, and ends with code 0 through its close button.
#include <gtest/gtest.h>

#include <chrono>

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

TEST(ClientProgram, LoginPageRoundedCornersMoveAndClose) {
  OwnXServer x_server;  // first: everything after it talks to this server
  const fs::path program = fs::path(MORLO_BINARY_DIR) / "shell" / "morlo";
  ASSERT_TRUE(fs::exists(program));
  morlo::testing::TempDir home;
  const fs::path out_log = home.path() / "client.log";
  const fs::path shots = fs::path(MORLO_TEST_OUTPUT_DIR) / "shell";
  fs::create_directories(shots);

  // Nothing answers at the server address: the client never reaches a real server.
  ClientProcess child(program, {"--profile", ""},
                      {{"LOCALAPPDATA", home.path().string()}, {"MORLO_API_URL", "http://127.0.0.1:9"}}, out_log);
  ASSERT_TRUE(child.started());

  Display* d = morlo::testing::open_x_display();
  ASSERT_NE(d, nullptr);
  const Window win = wait_for_window(d, "Vantor (Client)", 30s);
  ASSERT_NE(win, 0u) << read_text(out_log);
  ASSERT_TRUE(morlo::testing::wait_until_mapped(win, 5000ms));
  const auto diff = [](auto a, auto b) { return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]); };
  // The Login page is no blank frame: many distinct colours in the middle.
  const auto colour_changes = [&](const morlo::testing::CapturedImage& img) {
    int changes = 0;
    for (int x = 400; x < 1000; x += 4) changes += diff(img.pixel(x, 500), img.pixel(x + 4, 500)) > 20;
    return changes;
  };
  auto shot = wait_for_picture(win, [&](const morlo::testing::CapturedImage& img) { return colour_changes(img) > 3; });

  XWindowAttributes attrs{};
  XGetWindowAttributes(d, win, &attrs);
  EXPECT_EQ(attrs.width, 1400);
  EXPECT_EQ(attrs.height, 1000);
  const auto [wx, wy] = window_origin(d, win);
  EXPECT_EQ(wx, 260);
  EXPECT_EQ(wy, 40);

  ASSERT_TRUE(shot.ok) << shot.error;
  const auto& img = shot.image;
  morlo::testing::write_png(shots / "login.png", img.width, img.height, img.rgba);
  // The very corners are cut away and show the screen behind, while the top band a little further
  // in (inside the rounding) shows the panel.
  EXPECT_GT(diff(img.pixel(1, 1), img.pixel(40, 5)), 30) << "top-left corner not cut";
  EXPECT_GT(diff(img.pixel(img.width - 2, img.height - 2), img.pixel(img.width - 40, img.height - 6)), 30)
      << "bottom-right corner not cut";
  EXPECT_LT(diff(img.pixel(40, 5), img.pixel(700, 5)), 10) << "top band uneven";
  EXPECT_LT(diff(img.pixel(12, 500), img.pixel(img.width - 12, 500)), 10) << "panel edges differ";
  EXPECT_GT(colour_changes(img), 3);

  // Drag empty space in the top band: the window follows.
  pointer(d, wx + 900, wy + 20);
  button(d, true);
  pointer(d, wx + 940, wy + 50);
  pointer(d, wx + 960, wy + 70);
  button(d, false);
  const auto [mx, my] = wait_for_origin(d, win, {wx + 60, wy + 50});
  EXPECT_EQ(mx, wx + 60);
  EXPECT_EQ(my, wy + 50);
  auto moved = morlo::testing::capture_x11_window(win, CaptureSource::Screen);
  if (moved.ok) morlo::testing::write_png(shots / "moved.png", moved.image.width, moved.image.height, moved.image.rgba);

  // The close button ("Rect 59", design 1394..1426 x 84..116 on a view starting at 50, 60).
  pointer(d, mx + 1360, my + 40);
  button(d, true);
  button(d, false);
  const int code = child.wait_exit(15s);
  XCloseDisplay(d);
  const std::string log = read_text(out_log);
  EXPECT_EQ(code, 0) << log;
  EXPECT_NE(log.find("[client] rounded Client window: ok"), std::string::npos) << log;
  EXPECT_NE(log.find("[client] closed"), std::string::npos) << log;
}

}  // namespace
}  // namespace morlo::shell
