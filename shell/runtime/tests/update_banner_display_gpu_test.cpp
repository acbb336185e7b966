// shell/runtime/tests/update_banner_display_gpu_test.cpp — the update banner of the played project
// after "Update now" met a package whose digest did not match: drawn by draw_client_frame through the
// real renderer, read back from the X server and written as test_output/runtime/update_failed.png.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <X11/Xlib.h>

extern "C" {
Window glfwGetX11Window(GLFWwindow* window);
}

#include "designer/scene/scene_hooks.h"
#include "shared_engine/font_registry.h"
#include "shared_engine/renderer.h"
#include "shell/runtime/scene_draw.h"
#include "shell/runtime/update_banner.h"
#include "tests/support/png_writer.h"
#include "tests/support/temp_dir.h"
#include "tests/support/x11_capture.h"

namespace morlo::runtime {
namespace {

// The size asked for the window, and also the least size a captured image must have before the
// test accepts it.
constexpr int W = 1400;
constexpr int H = 1000;

std::filesystem::path shell_dir() { return std::filesystem::path(MORLO_BINARY_DIR) / "shell"; }

// Pixels of the banner's amber (245, 179, 51) in a design box.
int amber_pixels(const morlo::testing::CapturedImage& img, const ViewCrop& v, double x0, double y0, double x1, double y1) {
  int n = 0;
  // Taking the view's origin from a design coordinate gives the image's pixel, at one pixel to a
  // design unit. Both ends are included: rows 10 to 20 are eleven rows.
  for (int y = static_cast<int>(y0 - v.y0); y <= static_cast<int>(y1 - v.y0); ++y) {
    for (int x = static_cast<int>(x0 - v.x0); x <= static_cast<int>(x1 - v.x0); ++x) {
      // A box may reach past the image; those pixels are skipped, since pixel() is only asked for
      // places inside it.
      if (x < 0 || y < 0 || x >= img.width || y >= img.height) continue;
      const auto px = img.pixel(x, y);
      // Each channel may be off by 8, so red passes from 237 to 253, green from 171 to 187 and
      // blue from 43 to 59.
      if (std::abs(px[0] - 245) <= 8 && std::abs(px[1] - 179) <= 8 && std::abs(px[2] - 51) <= 8) ++n;
    }
  }
  return n;
}

// The failure is produced first, through the fake updater and one banner pass; only then are
// frames drawn and read back. The pixels show that the reason is really on screen, and the texts
// are checked on the project's objects at the end.
TEST(UpdateBannerDisplayGpuTest, FailedUpdateShowsItsReasonAndRetry) {
  engine::reset_font_folders();
  scene::install_scene_hooks();
  engine::VulkanRenderer renderer(W, H, "Morlo update banner",
                                  engine::RendererOptions{.pixel_camera = true, .lock_aspect = false});
  ClientContext context;
  std::vector<std::string> console;
  // A plain vector without a lock is enough here, as the fake apply answers on the test's own
  // thread.
  context.console = [&](std::string_view line) { console.emplace_back(line); };
  context.shell_dir = shell_dir();
  context.services.is_logged_in = [] { return true; };
  context.services.update_available = [] { return true; };
  context.services.remote_info = [] { return Json{{"version", "2.0.0"}}; };
  // The fake calls done before it returns, so the failure is already known when
  // handle_update_click comes back and the next banner pass can show it.
  context.services.apply_update_async = [](std::function<void(const OpResult&)> done) {
    done(OpResult{false, "update package hash mismatch"});
  };
  auto project = load_client_model(shell_dir() / "ui_scenes" / "client_ui.json", context);
  ASSERT_TRUE(project);
  // Every condition is assigned, not just the two wanted ones, so whatever loading left on is
  // turned off and no other page covers the banner.
  for (auto& c : project->model->current().conditions) c.active = c.name == "Home" || c.name == "Friends, Chat closed";

  ASSERT_EQ(handle_update_click(*project, context, "Update Now"), "Updating to 2.0.0…");
  // This pass lays the banner out for the failure. The card and the reason are looked up after it,
  // because the probe box below is built from their positions.
  apply_update_banner(*project, context, std::nullopt);
  EXPECT_NE(std::find(console.begin(), console.end(), "[client] update apply FAIL: update package hash mismatch"),
            console.end());
  const EditorObject* card = project->find("Update Banner Bg");
  ASSERT_NE(card, nullptr);
  const EditorObject* reason = project->find("Update Failed Reason");
  ASSERT_NE(reason, nullptr);
  // The reason's line under the buttons: amber letters there, and nothing amber without it.
  const double low_y0 = reason->y - 5, low_y1 = reason->y + 5;

  renderer.engine().clear_rgb = project->client_bg;
  // The camera gets the same view rectangle that amber_pixels subtracts, which keeps design units
  // and captured pixels in step. With another origin the probe would count in the wrong place.
  renderer.set_pixel_camera(
      {.width = project->view.w, .height = project->view.h, .origin_x = project->view.x0, .origin_y = project->view.y0});
  // X has no contents to give for a window that is not mapped, so the first capture waits for it.
  ASSERT_TRUE(morlo::testing::wait_until_mapped(glfwGetX11Window(renderer.window)));
  morlo::testing::CapturedImage shot;
  // Frames until the banner is on screen; the guard only ends a hang.
  const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  do {
    apply_update_banner(*project, context, std::nullopt);
    draw_client_frame(renderer, *project, context);
    renderer.render_frame({.poll = false});
    auto captured = morlo::testing::capture_x11_window(glfwGetX11Window(renderer.window));
    // A failed or undersized capture is dropped and the previous shot kept. If none is ever
    // accepted, the width check after the loop fails.
    if (captured.ok && captured.image.width >= W && captured.image.height >= H) {
      shot = std::move(captured.image);
      if (amber_pixels(shot, project->view, card->x - 100, low_y0, card->x + 100, low_y1) > 40) break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  } while (std::chrono::steady_clock::now() < guard);
  ASSERT_GE(shot.width, W);
  // The picture is written before the pixel count is checked, so a run that fails there still
  // leaves an image to look at.
  ASSERT_TRUE(morlo::testing::write_png(morlo::testing::test_output_dir() / "runtime" / "update_failed.png", shot.width,
                                        shot.height, shot.rgba));
  // The same box and limit as the loop's exit: 200 units wide around the card's centre and 10 high
  // around the reason's line.
  EXPECT_GT(amber_pixels(shot, project->view, card->x - 100, low_y0, card->x + 100, low_y1), 40);
  EXPECT_EQ(project->find("Update Available!")->text, "Update failed");
  EXPECT_EQ(project->find("Update Now")->text, "Retry");
  EXPECT_EQ(reason->text, "update package hash mismatch");
  renderer.close();
}

}  // namespace
}  // namespace morlo::runtime
