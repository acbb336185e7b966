// screens/tests/display_capture.h — the screens' display tests' one way to take a picture: client
// frames drawn on the real renderer until the X server's copy of the window is whole, written under
// test_output/screens/<area>/ and handed back.
#pragma once

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <X11/Xlib.h>

extern "C" {
Window glfwGetX11Window(GLFWwindow* window);
}

#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "shared_engine/renderer.h"
#include "shell/runtime/scene_draw.h"
#include "tests/support/png_writer.h"
#include "tests/support/temp_dir.h"
#include "tests/support/x11_capture.h"

namespace morlo::screens::testing {

inline morlo::testing::CapturedImage capture_client_frame(engine::VulkanRenderer& renderer,
                                                          runtime::PlayProject& project,
                                                          runtime::ClientContext& context, const std::string& area,
                                                          const std::string& name, int min_w, int min_h) {
  renderer.engine().clear_rgb = project.client_bg;
  renderer.set_pixel_camera({.width = project.view.w, .height = project.view.h, .origin_x = project.view.x0,
                             .origin_y = project.view.y0});
  EXPECT_TRUE(morlo::testing::wait_until_mapped(glfwGetX11Window(renderer.window)));
  morlo::testing::CapturedImage shot;
  for (int i = 0; i < 6; ++i) {
    runtime::draw_client_frame(renderer, project, context);
    renderer.render_frame({.poll = false});
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    auto captured = morlo::testing::capture_x11_window(glfwGetX11Window(renderer.window));
    if (captured.ok && captured.image.width >= min_w && captured.image.height >= min_h) shot = std::move(captured.image);
  }
  EXPECT_GE(shot.width, min_w);
  EXPECT_TRUE(morlo::testing::write_png(morlo::testing::test_output_dir() / "screens" / area / (name + ".png"),
                                        shot.width, shot.height, shot.rgba));
  return shot;
}

}  // namespace morlo::screens::testing
