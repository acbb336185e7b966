// designer/interaction/tests/placement_gpu_test.cpp — the placement script played by the scripted
// host on an empty project, then drawn through the scene pass and the real Vulkan renderer under the
// test X server (the 1500 x 1500 scene at half size) and checked at a few pixels. The picture goes
// to test_output/interaction/placed.png.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

// GLFW's X11 window accessor, declared here because glfw3native.h pulls in the XRandR headers,
// which the build machines do not carry. Window is Xlib's XID, an unsigned long.
extern "C" unsigned long glfwGetX11Window(GLFWwindow* window);

#include "designer/model/designer_paths.h"
#include "designer/scene/scene_pass.h"
#include "designer/scene/textures.h"
#include "shared_engine/renderer.h"
#include "tests/support/designer_script/script.h"
#include "tests/support/png_writer.h"
#include "tests/support/temp_dir.h"
#include "tests/support/x11_capture.h"

namespace morlo::interaction {
namespace {

namespace fs = std::filesystem;
constexpr int SIDE = 750;  // the scene at half size

bool near(const std::array<std::uint8_t, 4>& p, std::array<int, 3> rgb, int tolerance = 12) {
  for (int i = 0; i < 3; ++i) {
    if (std::abs(static_cast<int>(p[i]) - rgb[i]) > tolerance) return false;
  }
  return true;
}

std::string show(const std::array<std::uint8_t, 4>& p) {
  return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]);
}

TEST(PlacementGpuTest, EveryToolsObjectReachesThePicture) {
  morlo::testing::TempDir dir;
  const fs::path old_dir = model::designer_dir();
  model::set_designer_dir(dir.path());
  std::vector<std::uint8_t> teal(256 * 128 * 4);
  for (std::size_t i = 0; i < teal.size(); i += 4) teal[i] = 40, teal[i + 1] = 200, teal[i + 2] = 220, teal[i + 3] = 255;
  ASSERT_TRUE(morlo::testing::write_png(dir.path() / "assets/textures/wood.png", 256, 128, teal));

  designer_script::Host host;
  host.settings.default_texture_path = "assets/textures/wood.png";
  actions::install_clock(&host.clock);
  std::ifstream steps(fs::path(MORLO_SOURCE_DIR) / "designer/interaction/tests/scripts/placement.txt");
  ASSERT_TRUE(steps);
  ::testing::internal::CaptureStdout();
  bool ok = true;
  for (std::string line; std::getline(steps, line);) {
    if (!line.empty() && line[0] != '#') ok = host.run(designer_script::split_words(line)) && ok;
  }
  const std::string printed = ::testing::internal::GetCapturedStdout();
  actions::install_clock(nullptr);
  ASSERT_TRUE(ok) << printed;

  engine::VulkanRenderer renderer(SIDE, SIDE, "Morlo placement test", {.pixel_camera = true, .lock_aspect = false});
  renderer.set_pixel_camera({.width = 1500.0, .height = 1500.0, .origin_x = 0.0, .origin_y = 0.0});
  glfwSetWindowPos(renderer.window, 900, 60);
  const auto window = static_cast<morlo::testing::XWindowId>(glfwGetX11Window(renderer.window));
  ASSERT_TRUE(morlo::testing::wait_until_mapped(window));

  // Screen pixels of design points: half the design coordinates.
  const std::array<int, 2> texture = {575, 550}, rectangle = {135, 195}, polygon = {150, 390}, list = {575, 210},
                           empty = {40, 700};
  morlo::testing::CapturedImage shot;
  // A bound on frames, not on time, so a loaded machine gets as many tries as an idle one.
  for (int attempt = 0; attempt < 150; ++attempt) {
    scene::draw_scene_geometry(renderer, &host.model, &host.session, &host.settings);
    renderer.render_frame();
    const auto capture = morlo::testing::capture_x11_window(window);
    if (capture.ok && capture.image.width >= SIDE && capture.image.height >= SIDE) {
      shot = capture.image;
      if (near(shot.pixel(texture[0], texture[1]), {40, 200, 220})) break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  renderer.close();
  scene::clear_texture_cache();
  model::set_designer_dir(old_dir);
  ASSERT_GE(shot.width, SIDE);
  morlo::testing::write_png(morlo::testing::test_output_dir() / "interaction" / "placed.png", shot.width, shot.height,
                            shot.rgba);

  const std::array<int, 3> wallpaper = {140, 140, 148};
  const auto at = [&](const std::array<int, 2>& p) { return shot.pixel(p[0], p[1]); };
  EXPECT_TRUE(near(at(empty), wallpaper)) << show(at(empty));
  EXPECT_TRUE(near(at(texture), {40, 200, 220})) << show(at(texture));
  EXPECT_TRUE(near(at(rectangle), {0, 0, 0})) << show(at(rectangle));
  EXPECT_TRUE(near(at(polygon), {0, 0, 0})) << show(at(polygon));
  EXPECT_FALSE(near(at(list), wallpaper)) << show(at(list));
}

}  // namespace
}  // namespace morlo::interaction
