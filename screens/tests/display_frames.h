// screens/tests/display_frames.h — one client frame drawn through the runtime on the real renderer,
// read back from the X server once it is whole and written as a picture under test_output/screens/.
// Header only: just the display tests include it.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "shared_engine/renderer.h"
#include "shell/runtime/play_project.h"
#include "shell/runtime/scene_draw.h"
#include "tests/support/png_writer.h"
#include "tests/support/temp_dir.h"
#include "tests/support/x11_capture.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <X11/Xlib.h>

extern "C" {
Window glfwGetX11Window(GLFWwindow* window);
}

namespace morlo::screens::testing {

inline morlo::testing::CapturedImage draw_and_capture(engine::VulkanRenderer& renderer, runtime::PlayProject& p,
                                                      runtime::ClientContext& context, int w, int h,
                                                      const std::filesystem::path& picture) {
  renderer.engine().clear_rgb = p.client_bg;
  renderer.set_pixel_camera({.width = p.view.w, .height = p.view.h, .origin_x = p.view.x0, .origin_y = p.view.y0});
  EXPECT_TRUE(morlo::testing::wait_until_mapped(glfwGetX11Window(renderer.window)));
  morlo::testing::CapturedImage shot;
  for (int i = 0; i < 6; ++i) {
    runtime::draw_client_frame(renderer, p, context);
    renderer.render_frame({.poll = false});
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    auto captured = morlo::testing::capture_x11_window(glfwGetX11Window(renderer.window));
    if (captured.ok && captured.image.width >= w && captured.image.height >= h) shot = std::move(captured.image);
  }
  EXPECT_GE(shot.width, w);
  EXPECT_TRUE(morlo::testing::write_png(morlo::testing::test_output_dir() / "screens" / picture, shot.width, shot.height,
                                        shot.rgba));
  return shot;
}

}  // namespace morlo::screens::testing
