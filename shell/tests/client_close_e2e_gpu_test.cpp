// The client program closing while the platform server holds a request open: the launch update
// check meets an answer that drips two bytes a second for two minutes, and Escape still ends the
// process at once rather than when the drip would end.
#include <gtest/gtest.h>

// Before Xlib, whose macros (Status, None) would clash with the fake server's names.
#include "tests/support/fake_server/fake_server.h"

#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>

#include "shell/tests/client_process_gpu_support.h"
#include "shell/tests/window_waits.h"
#include "tests/support/temp_dir.h"
#include "tests/support/x11_capture.h"

namespace morlo::shell {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace test;

constexpr long long DRIP_BYTES = 240;  // two a second: two minutes
constexpr auto DRIP_EVERY = 500ms;

bool wait_for(const std::function<bool()>& done, std::chrono::seconds guard) {
  const auto until = std::chrono::steady_clock::now() + guard;
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(50ms);
  }
  return true;
}

TEST(ClientClose, EscapeEndsTheProcessWhileTheUpdateCheckDrips) {
  OwnXServer x_server;  // first: everything after it talks to this server
  morlo::testing::FakeServer server;
  server.drip(DRIP_BYTES, "/v1/client/update", DRIP_EVERY);
  morlo::testing::TempDir home;
  Display* d = morlo::testing::open_x_display();
  ASSERT_NE(d, nullptr);

  ClientProcess client(client_program(), {"--profile", "drip"},
                       {{"LOCALAPPDATA", home.path().string()}, {"MORLO_API_URL", server.base_url()}},
                       home.path() / "drip.log");
  ASSERT_TRUE(client.started());
  const Window win = wait_for_window(d, "Vantor (Client \xE2\x80\x94 drip)", 30s);
  ASSERT_NE(win, 0u) << client.log();
  ASSERT_TRUE(morlo::testing::wait_until_mapped(win, 5000ms));
  // The launch check is under way and its answer has begun to arrive.
  ASSERT_TRUE(wait_for([&] { return server.hostile_bytes_sent() >= 2; }, 60s)) << client.log();

  const auto pressed = std::chrono::steady_clock::now();
  // Escape is first taken by whatever is open; it closes the window once nothing claims it.
  for (int i = 0; i < 4 && !client.wait_for_line("[client] closed", 400ms); ++i) key(d, "Escape");
  // Half the drip's length is only a hang guard: before the change the close waited for the whole drip.
  const int code = client.wait_exit(60s);
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - pressed).count();
  EXPECT_EQ(code, 0) << client.log();
  EXPECT_LT(server.hostile_bytes_sent(), DRIP_BYTES);
  std::printf("[ measured ] Escape to exit: %.2f s with the update check still dripping\n", took);
  RecordProperty("escape_to_exit_seconds", std::to_string(took));
  XCloseDisplay(d);
}

}  // namespace
}  // namespace morlo::shell
