// designer/scene/tests/scene_shapes_gpu_test.cpp — a small project (wallpaper, rectangle, triangle, line,
// texture and list) drawn through the real Vulkan renderer under the test X server, read back from
// the X server and checked at a few pixels. The picture goes to the test output folder.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/file.h>
#include <thread>
#include <unistd.h>
#include <vector>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

// GLFW's X11 window accessor, declared here because glfw3native.h pulls in the XRandR headers,
// which the build machines do not carry. Window is Xlib's XID, an unsigned long.
extern "C" unsigned long glfwGetX11Window(GLFWwindow* window);

#include "designer/model/editor_settings.h"
#include "designer/model/records.h"
#include "designer/scene/list_layout.h"
#include "designer/scene/list_widget.h"
#include "designer/scene/shape_draw.h"
#include "designer/scene/textures.h"
#include "shared_engine/renderer.h"
#include "tests/support/png_writer.h"
#include "tests/support/temp_dir.h"
#include "tests/support/x11_capture.h"

namespace morlo::scene {
namespace {

constexpr int W = 640;
constexpr int H = 480;

// Display tests read the screen back, so they take turns with the other display tests of the run.
class DisplayTurn {
 public:
  DisplayTurn() {
    const char* display = std::getenv("DISPLAY");
    std::string name = std::string("/tmp/morlo-frame-tests-") + (display ? display : "none") + ".lock";
    for (char& c : name) {
      if (c == ':') c = '_';
    }
    fd_ = ::open(name.c_str(), O_RDWR | O_CREAT, 0600);
    if (fd_ >= 0) ::flock(fd_, LOCK_EX);
  }
  ~DisplayTurn() {
    if (fd_ >= 0) ::close(fd_);
  }
  DisplayTurn(const DisplayTurn&) = delete;
  DisplayTurn& operator=(const DisplayTurn&) = delete;

 private:
  int fd_ = -1;
};

bool near(const std::array<std::uint8_t, 4>& p, std::array<int, 3> rgb, int tolerance = 8) {
  for (int i = 0; i < 3; ++i) {
    if (std::abs(static_cast<int>(p[i]) - rgb[i]) > tolerance) return false;
  }
  return true;
}

std::array<int, 3> to255(const Rgb& c) {
  return {static_cast<int>(c[0] * 255 + 0.5), static_cast<int>(c[1] * 255 + 0.5), static_cast<int>(c[2] * 255 + 0.5)};
}

TEST(SceneShapesGpuTest, ASmallProjectDrawsItsShapesTextureAndList) {
  DisplayTurn turn;
  morlo::testing::TempDir dir;
  {
    // A 4 x 4 yellow texture in the stored backgrounds folder.
    std::vector<std::uint8_t> px(4 * 4 * 4);
    for (std::size_t i = 0; i < px.size(); i += 4) {
      px[i] = 240;
      px[i + 1] = 200;
      px[i + 2] = 20;
      px[i + 3] = 255;
    }
    ASSERT_TRUE(morlo::testing::write_png(dir.path() / "assets" / "textures" / "sun.png", 4, 4, px));
  }
  set_texture_base_dir(dir.path());
  clear_texture_cache();

  model::EditorSettings settings;
  settings.scene_background_color = {0.1, 0.1, 0.4};

  model::EditorObject rect{.name = "Box", .kind = std::string(model::KIND_RECTANGLE)};
  rect.x = 80;
  rect.y = 70;
  rect.rect_w = 100;
  rect.rect_h = 60;
  rect.rect_layer_colors = {ColorSpec::solid({0.9, 0.1, 0.1})};

  model::EditorObject turned = rect;  // a second rectangle turned a quarter: 60 wide, 100 high on screen
  turned.name = "Turned";
  turned.x = 80;
  turned.y = 330;
  turned.rotation = 90;
  turned.rect_layer_colors = {ColorSpec::solid({0.9, 0.5, 0.1})};

  model::EditorObject tri{.name = "Tri", .kind = std::string(model::KIND_TRIANGLE)};
  tri.tx0 = 160;
  tri.ty0 = 140;
  tri.tx1 = 280;
  tri.ty1 = 140;
  tri.tx2 = 220;
  tri.ty2 = 30;
  tri.tri_layer_colors = {ColorSpec::solid({0.1, 0.8, 0.2})};

  model::EditorObject line{.name = "Line", .kind = std::string(model::KIND_LINE)};
  line.x0 = 20;
  line.y0 = 190;
  line.x1 = 280;
  line.y1 = 190;
  line.line_width = 10;
  line.color = {0.2, 0.6, 1.0};

  model::EditorObject faded = line;  // opacity 0: nothing
  faded.y0 = faded.y1 = 215;
  faded.color = {1, 1, 1};
  faded.transparency = 0;

  model::EditorObject tex{.name = "Sun", .kind = std::string(model::KIND_TEXTURE)};
  tex.x = 220;
  tex.y = 300;
  tex.rect_w = 80;
  tex.rect_h = 80;
  tex.texture_path = "sun.png";

  model::EditorObject list{.name = "Friends", .kind = std::string(model::KIND_LIST)};
  list.font_size = 14;
  list.list_rows = 4;
  list.list_w = 0;
  list.list_h = 0;
  list.rect_w = 0;
  list.rect_h = 0;
  list.list_items = {{"ann", "1"}, {"bob", "2"}};
  const ListMetrics m = list_metrics(list);
  list.x = W - 10 - m.w / 2;
  list.y = 20 + m.h / 2;

  engine::VulkanRenderer renderer(W, H, "Morlo scene test", {.pixel_camera = true, .lock_aspect = false});
  glfwSetWindowPos(renderer.window, 900, 120);
  renderer.engine().clear_rgb = Rgb{0, 0, 0};
  set_texture_limits_from_device(renderer.engine().physicalDevice);
  EXPECT_GE(texture_limits().max_dimension, DEFAULT_MAX_TEXTURE_DIMENSION);
  const auto window = static_cast<morlo::testing::XWindowId>(glfwGetX11Window(renderer.window));
  ASSERT_TRUE(morlo::testing::wait_until_mapped(window));

  const double list_x0 = list.x - m.w / 2;
  const double list_y0 = list.y - m.h / 2;
  const int title_x = static_cast<int>(list_x0 + 4);
  const int title_y = static_cast<int>(list_y0 + 4);
  const int row_x = static_cast<int>(list_x0 + 6);
  const int row1_y = static_cast<int>(list_y0 + m.title_h + m.header_h + m.unit_h * 1.5);

  morlo::testing::CapturedImage shot;
  // A bound on frames, not on time, so a loaded machine gets as many tries as an idle one.
  for (int attempt = 0; attempt < 150; ++attempt) {
    draw_scene_background(renderer, &settings);
    draw_rectangle(renderer, rect);
    draw_rectangle(renderer, turned);
    draw_triangle(renderer, tri);
    draw_line(renderer, line);
    draw_line(renderer, faded);
    draw_texture(renderer, tex);
    draw_list(renderer, list, {.now_seconds = 0});
    renderer.render_frame();
    const auto capture = morlo::testing::capture_x11_window(window);
    if (capture.ok && capture.image.width >= W && capture.image.height >= H) {
      shot = capture.image;
      if (near(shot.pixel(80, 70), {230, 26, 26}) && near(shot.pixel(220, 300), {240, 200, 20})) break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }

  ASSERT_GE(shot.width, W);
  morlo::testing::write_png(morlo::testing::test_output_dir() / "scene" / "small_project.png", shot.width, shot.height,
                            shot.rgba);

  const std::array<int, 3> wallpaper = {26, 26, 102};
  EXPECT_TRUE(near(shot.pixel(80, 70), {230, 26, 26}));     // rectangle centre
  EXPECT_TRUE(near(shot.pixel(32, 70), {230, 26, 26}));     // inside its left edge
  EXPECT_TRUE(near(shot.pixel(25, 70), wallpaper));         // outside it
  EXPECT_TRUE(near(shot.pixel(80, 375), {230, 128, 26}));   // the turned one is tall ...
  EXPECT_TRUE(near(shot.pixel(40, 330), wallpaper));        // ... and narrow
  EXPECT_TRUE(near(shot.pixel(220, 110), {26, 204, 51}));   // triangle inside
  EXPECT_TRUE(near(shot.pixel(170, 50), wallpaper));        // beside its apex
  EXPECT_TRUE(near(shot.pixel(150, 190), {51, 153, 255}));  // line middle
  EXPECT_TRUE(near(shot.pixel(150, 201), wallpaper));       // below its 10-pixel thickness
  EXPECT_TRUE(near(shot.pixel(150, 215), wallpaper));       // the invisible line
  EXPECT_TRUE(near(shot.pixel(220, 300), {240, 200, 20}));  // texture centre
  EXPECT_TRUE(near(shot.pixel(185, 265), {240, 200, 20}));  // near its corner
  EXPECT_TRUE(near(shot.pixel(175, 300), wallpaper));
  EXPECT_TRUE(near(shot.pixel(title_x, title_y), to255(LIST_COLOR_DEFAULTS[0])));  // list title band
  EXPECT_TRUE(near(shot.pixel(row_x, row1_y), to255(LIST_COLOR_DEFAULTS[5])));     // second zebra row
  EXPECT_TRUE(near(shot.pixel(static_cast<int>(list_x0) - 4, row1_y), wallpaper));

  renderer.close();
  set_texture_limits({});
  clear_texture_cache();
  set_texture_base_dir({});
}

}  // namespace
}  // namespace morlo::scene
