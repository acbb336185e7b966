// designer/actions/tests/edited_objects_gpu_test.cpp — objects changed through the dialogs and a
// typed field (a three-layer stack, a two-stop fade, a palette swatch painted into a border, a
// triangle moved by its points, a list given three columns), then drawn through the scene pass and
// the real Vulkan renderer under the test X server and checked at a few pixels. The picture goes to
// the test output folder.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

// GLFW's X11 window accessor, declared here because glfw3native.h pulls in the XRandR headers,
// which the build machines do not carry. Window is Xlib's XID, an unsigned long.
extern "C" unsigned long glfwGetX11Window(GLFWwindow* window);

#include "designer/actions/edit_commit.h"
#include "designer/actions/layers_edits.h"
#include "designer/actions/palette_sources.h"
#include "designer/actions/points_edits.h"
#include "designer/actions/rgb_edits.h"
#include "designer/actions/tests/fixture.h"
#include "designer/scene/object_geometry.h"
#include "designer/scene/scene_pass.h"
#include "shared_engine/renderer.h"
#include "tests/support/png_writer.h"
#include "tests/support/temp_dir.h"
#include "tests/support/x11_capture.h"

namespace morlo::actions {
namespace {

constexpr int W = 640;
constexpr int H = 480;

bool near(const std::array<std::uint8_t, 4>& p, std::array<int, 3> rgb, int tolerance = 10) {
  for (int i = 0; i < 3; ++i) {
    if (std::abs(static_cast<int>(p[i]) - rgb[i]) > tolerance) return false;
  }
  return true;
}

std::string show(const std::array<std::uint8_t, 4>& p) {
  return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]);
}

TEST(EditedObjectsGpuTest, DialogEditsReachThePicture) {
  testing::Project p;
  p.settings.scene_background_color = {0.1, 0.1, 0.4};
  p.settings.rgb_palette = {{0.1, 0.8, 0.2}};

  // Layers OK to three layers: red outside, green, blue inside, 20 pixels apart.
  EditorObject& stack = p.rect("Stack", 110, 100, 160, 120);
  open_layers_object(p.session, stack, p.settings);
  resize_layers_draft(p.session, 3);
  p.session.layers_colors_draft = {ColorSpec::solid({0.9, 0.1, 0.1}), ColorSpec::solid({0.1, 0.8, 0.2}),
                                   ColorSpec::solid({0.1, 0.2, 0.9})};
  apply_layers(p.session, p.settings, &p.model);

  // RGB Values OK of a two-stop fade, red on the left to blue on the right.
  EditorObject& fade = p.rect("Fade", 420, 100, 240, 100);
  open_rgb_object(p.session, fade);
  p.session.rgb_fade_enabled = true;
  p.session.rgb_fade_dir = "h";
  p.session.rgb_fade_stops = {{255, 0, 0}, {0, 0, 255}};
  p.session.rgb_fade_stop_i = 0;
  p.session.rgb_draft = {255, 0, 0};
  apply_rgb(p.session, p.settings, &p.model);

  // The palette's green swatch painted into a textbox's border.
  EditorObject& label = model::append_object(
      p.state(), EditorObject{.name = "Label", .kind = std::string(model::KIND_TEXTBOX), .x = 110, .y = 330});
  label.text = "Hi";
  ASSERT_TRUE(paint_color_focus(p.model, p.settings, p.session, p.settings.rgb_palette[0],
                                "object:" + model::object_key(label) + ":border"));
  scene::refresh_object_geometry(&label, scene::BoxFit::FitContent);

  // Points OK that moves a triangle 100 pixels right.
  EditorObject& tri = model::append_object(p.state(), EditorObject{.name = "Tri", .kind = std::string(model::KIND_TRIANGLE)});
  tri.tx0 = 150, tri.ty0 = 420, tri.tx1 = 230, tri.ty1 = 420, tri.tx2 = 190, tri.ty2 = 340;
  tri.tri_layer_colors = {ColorSpec::solid({0.95, 0.8, 0.1})};
  model::triangle_sync_from_points(tri);
  open_points_object(p.session, tri);
  for (const char* k : {"x0", "x1", "x2"}) p.session.points_draft[k] += 100;
  apply_points(p.session, p.settings, &p.model);

  // A list given three columns through its field.
  EditorObject& list = model::append_object(
      p.state(), EditorObject{.name = "Scores", .kind = std::string(model::KIND_LIST), .x = 540, .y = 330});
  list.font_size = 14;
  list.list_w = list.rect_w = 180;
  list.list_h = list.rect_h = 160;
  list.list_columns = {"Name"};
  p.session.editing_text = true;
  p.session.edit_target = "sel:list_cols:" + model::object_key(list);
  p.session.edit_buffer = "3";
  commit_edit(p.model, p.settings, p.session);
  ASSERT_EQ(list.list_columns.size(), 3u);

  const scene::CenteredBox border = scene::textbox_border_box(label);
  const int border_x = static_cast<int>(border.cx - border.w / 2 + 4);
  const int border_y = static_cast<int>(border.cy);

  engine::VulkanRenderer renderer(W, H, "Morlo edited objects test", {.pixel_camera = true, .lock_aspect = false});
  glfwSetWindowPos(renderer.window, 900, 120);
  renderer.engine().clear_rgb = Rgb{0, 0, 0};
  const auto window = static_cast<morlo::testing::XWindowId>(glfwGetX11Window(renderer.window));
  ASSERT_TRUE(morlo::testing::wait_until_mapped(window));

  morlo::testing::CapturedImage shot;
  // A bound on frames, not on time, so a loaded machine gets as many tries as an idle one.
  for (int attempt = 0; attempt < 150; ++attempt) {
    scene::draw_scene_geometry(renderer, &p.model, &p.session, &p.settings);
    renderer.render_frame();
    const auto capture = morlo::testing::capture_x11_window(window);
    if (capture.ok && capture.image.width >= W && capture.image.height >= H) {
      shot = capture.image;
      if (near(shot.pixel(110, 100), {26, 51, 230})) break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_GE(shot.width, W);
  morlo::testing::write_png(morlo::testing::test_output_dir() / "actions" / "edited_objects.png", shot.width,
                            shot.height, shot.rgba);

  const std::array<int, 3> wallpaper = {26, 26, 102};
  EXPECT_TRUE(near(shot.pixel(110, 50), {230, 26, 26})) << show(shot.pixel(110, 50));   // outer layer
  EXPECT_TRUE(near(shot.pixel(110, 70), {26, 204, 51})) << show(shot.pixel(110, 70));   // middle layer
  EXPECT_TRUE(near(shot.pixel(110, 100), {26, 51, 230})) << show(shot.pixel(110, 100)); // inner layer
  const auto left = shot.pixel(305, 100), right = shot.pixel(535, 100);
  EXPECT_TRUE(left[0] > 200 && left[2] < 60) << show(left);     // the fade's red end
  EXPECT_TRUE(right[2] > 200 && right[0] < 60) << show(right);  // its blue end
  EXPECT_TRUE(near(shot.pixel(border_x, border_y), {26, 204, 51})) << show(shot.pixel(border_x, border_y));
  EXPECT_TRUE(near(shot.pixel(290, 400), {242, 204, 26})) << show(shot.pixel(290, 400));  // the moved triangle
  EXPECT_TRUE(near(shot.pixel(190, 400), wallpaper)) << show(shot.pixel(190, 400));       // where it was
  EXPECT_FALSE(near(shot.pixel(540, 330), wallpaper)) << show(shot.pixel(540, 330));      // the list

  renderer.close();
}

}  // namespace
}  // namespace morlo::actions
