// tools/client_ui/tests/client_ui_look_gpu_test.cpp — the generated project drawn by the client's own
// passes (draw_client_frame, without the screens), read back from the X server, written as
// test_output/client_ui_look/<name>.png and checked where a pixel shows the look: the confirmation
// over a dimmed page with rounded buttons, the purchase confirmation's line of context, the Join
// page's right column reaching the page's edge, and a chat without placeholder rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <thread>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <X11/Xlib.h>

extern "C" {
// Declared with C linkage so that the call links to the symbol GLFW exports.
Window glfwGetX11Window(GLFWwindow* window);
}

#include "designer/scene/scene_hooks.h"
#include "shared_engine/font_registry.h"
#include "shared_engine/renderer.h"
#include "shell/runtime/scene_draw.h"
#include "tests/support/png_writer.h"
#include "tests/support/temp_dir.h"
#include "tests/support/x11_capture.h"

namespace morlo::client_ui::testing {
namespace {

constexpr int W = 1400;
constexpr int H = 1000;

// Channels are plain ints, so the differences taken in matches() can go below zero before
// std::abs.
struct Rgb8 {
  int r, g, b;
};

constexpr Rgb8 S1 = {42, 43, 46}, S3 = {80, 81, 80}, ACC = {38, 184, 82}, TX2 = {163, 168, 179};

// The pixels of a design box that show a colour: at least `min_count`, or with `at_most` none of them.
struct Probe {
  const char* what;
  double x0, y0, x1, y1;
  Rgb8 color;
  int min_count = 20;
  int tolerance = 4;
  // Turns min_count into a limit: the probe holds while fewer than min_count pixels match, so a
  // min_count of 1 means not a single one.
  bool at_most = false;
  // The pixels are the client colour darkened by at least 45 % and not to black. The client draws this
  // dialog twice a frame (again above the Friends/Chat panel), so its dim can land twice.
  bool dimmed_background = false;
  // Lower bound per channel for dimmed(). The table leaves it at zero, and the test body fills it
  // in once the project's background is known.
  Rgb8 darkest{};
};

// The box reaches three units to each side and both ends are counted, so on whole coordinates it
// covers 7 x 7 = 49 pixels, of which the default asks for 20.
Probe at(const char* what, double x, double y, Rgb8 c) { return {what, x - 3, y - 3, x + 3, y + 3, c}; }

struct Shot {
  const char* name;
  std::vector<std::string> on;
  std::vector<Probe> probes;
};

void PrintTo(const Shot& s, std::ostream* os) { *os << s.name; }

const char* const CLOSED = "Friends, Chat closed";


// The rounded corner's box, 600.5 to 601.5 by 588.5 to 589.5, covers 2 x 2 pixels, and one green
// pixel among them fails it. Its tolerance of 30 makes that stricter, since greens only near the
// plate's colour count too.
std::vector<Shot> shots() {
  return {
      {"events_confirm",
       {"Events: Detail", CLOSED, "Events: Are you Sure?"},
       {{"page margin dimmed", 59, 597, 65, 603, {}, 20, 2, false, true}, at("panel above the dim", 560, 470, S1),
        at("Yes plate", 620, 600, ACC), at("No plate", 780, 600, S3),
        // The plate's corner pixel lies outside its radius of 10.
        {"Yes plate's rounded corner", 600.5, 588.5, 601.5, 589.5, ACC, 1, 30, true}}},
      {"purchase_confirm",
       {"Game: 3D Tavlo", CLOSED, "Purchase: Are you Sure"},
       {at("panel", 560, 470, S1), at("Yes", 620, 600, ACC),
        {"the line of context", 660, 544, 840, 560, TX2, 15, 24}}},
      {"join_page", {"Events: Detail", CLOSED}, {at("action card at the page's right edge", 1410, 820, S3)}},
      {"chat_alone",
       {"Home", "Chat: Friends Off"},
       {{"the sidebar where the first row was", 830, 596, 970, 612, S3, 400}}},
  };
}

// A pixel outside the image never counts, which also keeps img.pixel() within its bounds.
bool matches(const morlo::testing::CapturedImage& img, int x, int y, Rgb8 want, int tolerance) {
  if (x < 0 || y < 0 || x >= img.width || y >= img.height) return false;
  const auto px = img.pixel(x, y);
  return std::abs(px[0] - want.r) <= tolerance && std::abs(px[1] - want.g) <= tolerance &&
         std::abs(px[2] - want.b) <= tolerance;
}

// The tolerance loosens only the upper bound; the lower one is exact.
bool dimmed(const morlo::testing::CapturedImage& img, int x, int y, const Probe& p) {
  if (x < 0 || y < 0 || x >= img.width || y >= img.height) return false;
  const auto px = img.pixel(x, y);
  return px[0] <= p.color.r + p.tolerance && px[1] <= p.color.g + p.tolerance && px[2] <= p.color.b + p.tolerance &&
         px[0] >= p.darkest.r && px[1] >= p.darkest.g && px[2] >= p.darkest.b;
}

// Design coordinates become pixels by subtracting the view's origin and nothing else, so this
// relies on one design unit being one window pixel. Both ends of the box are included.
int count_matching(const morlo::testing::CapturedImage& img, const Probe& p, const runtime::ViewCrop& v) {
  int n = 0;
  for (int y = static_cast<int>(std::floor(p.y0 - v.y0)); y <= static_cast<int>(p.y1 - v.y0); ++y) {
    for (int x = static_cast<int>(std::floor(p.x0 - v.x0)); x <= static_cast<int>(p.x1 - v.x0); ++x) {
      if (p.dimmed_background ? dimmed(img, x, y, p) : matches(img, x, y, p.color, p.tolerance)) ++n;
    }
  }
  return n;
}

bool holds(const morlo::testing::CapturedImage& img, const Probe& p, const runtime::ViewCrop& v) {
  const int n = count_matching(img, p, v);
  return p.at_most ? n < p.min_count : n >= p.min_count;
}

class ClientUiLookGpuTest : public ::testing::TestWithParam<Shot> {
 protected:
  // One renderer and window serve every case of the suite, so what a case sets on them stays for
  // the next; the test body therefore sets the clear colour and camera itself.
  static void SetUpTestSuite() {
    engine::reset_font_folders();
    scene::install_scene_hooks();
    renderer_ = std::make_unique<engine::VulkanRenderer>(
        W, H, "Morlo played project look", engine::RendererOptions{.pixel_camera = true, .lock_aspect = false});
  }
  static void TearDownTestSuite() {
    // Closing is skipped when no renderer was built. The reset destroys it here instead of leaving
    // it to the destruction of statics at exit.
    if (renderer_) renderer_->close();
    renderer_.reset();
  }
  static std::unique_ptr<engine::VulkanRenderer> renderer_;
};

std::unique_ptr<engine::VulkanRenderer> ClientUiLookGpuTest::renderer_;

TEST_P(ClientUiLookGpuTest, ShowsTheLook) {
  // A copy, because the dimmed probes get their colours written into it below.
  Shot shot_case = GetParam();
  runtime::ClientContext context;
  context.console = [](std::string_view) {};
  context.shell_dir = std::filesystem::path(MORLO_BINARY_DIR) / "shell";
  context.services.is_logged_in = [] { return true; };
  auto project = runtime::load_client_model(context.shell_dir / "ui_scenes" / "client_ui.json", context);
  ASSERT_TRUE(project);
  // Each condition is set on or off, so the states stored in the project file have no influence on
  // the picture.
  for (auto& c : project->model->current().conditions) {
    c.active = std::find(shot_case.on.begin(), shot_case.on.end(), c.name) != shot_case.on.end();
  }
  for (Probe& p : shot_case.probes) {
    if (!p.dimmed_background) continue;
    const Rgb& bg = project->client_bg;
    // One dim of opacity 0.45 leaves 0.55 of the background and two leave 0.55 x 0.55 = 0.30, so a
    // floor of 0.25 admits both but not black. For a channel of 31 the bounds are 17 and 8, and
    // with a tolerance of 2 the values 8 to 19 pass.
    auto scaled = [&](int i, double f) { return static_cast<int>(std::lround(255 * bg[i] * f)); };
    p.color = {scaled(0, 0.55), scaled(1, 0.55), scaled(2, 0.55)};
    p.darkest = {scaled(0, 0.25), scaled(1, 0.25), scaled(2, 0.25)};
  }
  renderer_->engine().clear_rgb = project->client_bg;
  // The view has to measure W by H design units for the probes' plain offset to land on the right
  // pixels.
  renderer_->set_pixel_camera(
      {.width = project->view.w, .height = project->view.h, .origin_x = project->view.x0, .origin_y = project->view.y0});
  ASSERT_TRUE(morlo::testing::wait_until_mapped(glfwGetX11Window(renderer_->window)));
  morlo::testing::CapturedImage shot;
  auto all_hold = [&](const morlo::testing::CapturedImage& img) {
    for (const Probe& p : shot_case.probes) {
      if (!holds(img, p, project->view)) return false;
    }
    return true;
  };
  // Frames are drawn until every probe holds; the deadline is only a hang guard.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  do {
    runtime::draw_client_frame(*renderer_, *project, context);
    renderer_->render_frame({.poll = false});
    auto captured = morlo::testing::capture_x11_window(glfwGetX11Window(renderer_->window));
    // A failed or undersized capture is dropped and the previous good one kept, so after the
    // deadline `shot` still holds the last full picture.
    if (captured.ok && captured.image.width >= W && captured.image.height >= H) {
      shot = std::move(captured.image);
      if (all_hold(shot)) break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  } while (std::chrono::steady_clock::now() < deadline);
  ASSERT_GE(shot.width, W);
  // Written before the probes are judged, so a failing look leaves its picture to inspect.
  ASSERT_TRUE(morlo::testing::write_png(
      morlo::testing::test_output_dir() / "client_ui_look" / (std::string(shot_case.name) + ".png"), shot.width,
      shot.height, shot.rgba));
  // Judges each probe again on the kept picture, because the loop above may have ended at the
  // deadline, and names the ones that fail.
  for (const Probe& p : shot_case.probes) {
    const auto mid = shot.pixel(static_cast<int>((p.x0 + p.x1) / 2 - project->view.x0),
                                static_cast<int>((p.y0 + p.y1) / 2 - project->view.y0));
    EXPECT_TRUE(holds(shot, p, project->view)) << shot_case.name << ": " << p.what << " ("
                                               << count_matching(shot, p, project->view) << " pixels; the middle one "
                                               << int(mid[0]) << ", " << int(mid[1]) << ", " << int(mid[2]) << ")";
  }
}

// GoogleTest accepts only letters, digits and underscores in these names, and they must be unique;
// the same name is used for the PNG.
INSTANTIATE_TEST_SUITE_P(Looks, ClientUiLookGpuTest, ::testing::ValuesIn(shots()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace morlo::client_ui::testing
