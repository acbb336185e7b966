// designer/chrome/tests/geometry_dialogs_gpu_test.cpp — the four geometry dialogs and the Settings
// dialog drawn through the real Vulkan renderer over a dimmed editor frame, read back from the
// window under the test X server and written as pictures for a person to look at; a close box's
// red, a hot field, one look of OK and Cancel and every button inside its frame are checked on the
// screen.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <X11/Xlib.h>

// GLFW's native accessor, declared by hand: its own header also wants the XRandR headers.
extern "C" {
Window glfwGetX11Window(GLFWwindow* window);
}

#include "designer/chrome/chrome_text.h"
#include "designer/chrome/geometry_modals.h"
#include "designer/chrome/settings_modal.h"
#include "designer/chrome/tests/chrome_fixture.h"
#include "designer/model/editor_layout.h"
#include "shared_engine/font_registry.h"
#include "shared_engine/renderer.h"
#include "tests/support/png_writer.h"
#include "tests/support/temp_dir.h"
#include "tests/support/x11_capture.h"

namespace morlo::chrome {
namespace {

using morlo::testing::CapturedImage;

// One dialog at a time fills the window at 1:1 scale, with a margin of dimmed frame around it.
constexpr int W = 800;
constexpr int H = 640;
constexpr int MARGIN = 40;

struct Tile {
  double origin_x = 0, origin_y = 0;
};

struct Probe {
  const char* what;
  double x, y;  // design pixels
  model::LayoutColor want;
};

bool near(const std::array<std::uint8_t, 4>& p, model::LayoutColor want, int tolerance = 12) {
  auto c = [](double v) { return static_cast<int>(std::lround(v * 255)); };
  return std::abs(p[0] - c(want[0])) <= tolerance && std::abs(p[1] - c(want[1])) <= tolerance &&
         std::abs(p[2] - c(want[2])) <= tolerance;
}

std::array<std::uint8_t, 4> at(const CapturedImage& img, const Tile& t, double x, double y) {
  return img.pixel(static_cast<int>(std::lround(x - t.origin_x)), static_cast<int>(std::lround(y - t.origin_y)));
}

::testing::AssertionResult shows(const CapturedImage& img, const Tile& t, const Probe& p) {
  if (img.width < W || img.height < H) return ::testing::AssertionFailure() << "no frame was read back";
  const auto px = at(img, t, p.x, p.y);
  if (near(px, p.want)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << p.what << " at design (" << p.x << ", " << p.y << ") is " << int(px[0])
                                       << ", " << int(px[1]) << ", " << int(px[2]);
}

// The editor frame behind a dialog: scene, Create panel and bottom strip, then the dim over it.
ChromeDrawLists editor_frame() {
  ChromeDrawLists lists;
  detail::panel(lists, model::scene_rect(), model::COL_SCENE, false);
  detail::panel(lists, model::right_panel_rect(), model::COL_PANEL, false);
  detail::panel(lists, model::bottom_strip_rect(), model::COL_PANEL_ALT, true);
  for (int i = 0; i < model::NUM_BOTTOM_COLS; ++i) detail::panel(lists, model::bottom_section_rect(i), model::COL_PANEL_ALT);
  return lists;
}

constexpr double DIM = 0.45;

ChromeDrawLists dim_layer() {
  ChromeDrawLists lists;
  lists.rectangles.push_back({.color = engine::Color{0, 0, 0, DIM},
                              .fill = true,
                              .corner_0 = engine::Vec3{0, 0, 0},
                              .corner_3 = engine::Vec3{double(model::window_w()), double(model::window_h()), 0}});
  return lists;
}

class DialogScreen {
 public:
  DialogScreen() {
    renderer_ = std::make_unique<engine::VulkanRenderer>(
        W, H, "Morlo dialogs test", engine::RendererOptions{.pixel_camera = true, .lock_aspect = false});
    renderer_->engine().clear_rgb = Rgb{0.12, 0.12, 0.14};
  }
  ~DialogScreen() { renderer_->close(); }
  bool mapped() { return morlo::testing::wait_until_mapped(glfwGetX11Window(renderer_->window)); }

  // Draws the frame, the dim and the dialog until the window shows the first probe (or time runs out).
  CapturedImage show(const Tile& t, const ChromeDrawLists& dialog, const Probe& ready) {
    renderer_->set_pixel_camera({.width = double(W), .height = double(H), .origin_x = t.origin_x, .origin_y = t.origin_y});
    const ChromeDrawLists frame = editor_frame(), dim = dim_layer();
    CapturedImage shot;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    do {
      draw_chrome_lists(*renderer_, frame);
      draw_chrome_lists(*renderer_, dim, ChromePass::Overlay);
      draw_chrome_lists(*renderer_, dialog, ChromePass::Overlay);
      renderer_->render_frame();
      auto captured = morlo::testing::capture_x11_window(glfwGetX11Window(renderer_->window));
      if (captured.ok && captured.image.width >= W && captured.image.height >= H) {
        shot = std::move(captured.image);
        if (near(at(shot, t, ready.x, ready.y), ready.want)) break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } while (std::chrono::steady_clock::now() < deadline);
    return shot;
  }

 private:
  std::unique_ptr<engine::VulkanRenderer> renderer_;
};

Tile tile_for(const Rect& dialog) { return {double(dialog.x - MARGIN), double(dialog.y - MARGIN)}; }

// The window's W x H pixels of each shot, laid side by side into one picture.
std::vector<std::uint8_t> side_by_side(const std::vector<CapturedImage>& shots) {
  const int total_w = W * static_cast<int>(shots.size());
  std::vector<std::uint8_t> out(static_cast<size_t>(total_w) * H * 4, 0);
  for (size_t i = 0; i < shots.size(); ++i) {
    if (shots[i].width < W || shots[i].height < H) continue;
    for (int y = 0; y < H; ++y) {
      const std::uint8_t* src = shots[i].rgba.data() + (static_cast<size_t>(y) * shots[i].width) * 4;
      std::uint8_t* dst = out.data() + (static_cast<size_t>(y) * total_w + i * W) * 4;
      std::memcpy(dst, src, static_cast<size_t>(W) * 4);
    }
  }
  return out;
}

model::LayoutColor dimmed(model::LayoutColor c) { return {c[0] * (1 - DIM), c[1] * (1 - DIM), c[2] * (1 - DIM)}; }

Probe close_probe(const Rect& dialog) {
  const Rect c = detail::modal_buttons(dialog).close;
  return {"close box", c.x + 4.0, c.y + 4.0, detail::CLOSE_RED};
}

Probe inside(const char* what, const Rect& r, model::LayoutColor want) { return {what, r.x + 4.0, r.y + 4.0, want}; }

// A button lies inside its dialog's frame: the rectangle is within the dialog, its far corner shows
// its own fill, and the dialog's body (not a button that runs over the edge) shows just inside the
// frame's right edge at the button's height.
void expect_inside_frame(const CapturedImage& shot, const Tile& t, const Rect& d, const Rect& b, const char* what,
                         model::LayoutColor fill) {
  EXPECT_TRUE(d.x <= b.x && d.y <= b.y && b.x1() <= d.x1() && b.y1() <= d.y1())
      << what << " (" << b.x << ", " << b.y << ", " << b.w << ", " << b.h << ")";
  EXPECT_TRUE(shows(shot, t, {what, b.x1() - 3.0, b.y1() - 3.0, fill}));
  EXPECT_TRUE(shows(shot, t, {what, d.x1() - 4.0, b.y + b.h / 2.0, model::COL_PANEL}));
}

// OK, Cancel and the close box of a geometry dialog inside its frame.
void expect_buttons_inside(const CapturedImage& shot, const Tile& t, const Rect& d, const ChromeDrawLists& lists,
                           const std::string& prefix) {
  expect_inside_frame(shot, t, d, testing::hit(lists, prefix + "_ok").rect, "OK", model::COL_BUTTON_HOT);
  expect_inside_frame(shot, t, d, testing::hit(lists, prefix + "_cancel").rect, "Cancel", model::COL_BUTTON);
  expect_inside_frame(shot, t, d, testing::hit(lists, prefix + "_close").rect, "close", {0.75, 0.18, 0.15});
}

class GeometryDialogsGpuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::reset_font_folders();
    detail::reset_chrome_process_state();
    model::set_layout_window_size(model::DEFAULT_WINDOW_W, model::DEFAULT_WINDOW_H);
  }
  void TearDown() override { detail::reset_chrome_process_state(); }
};

TEST_F(GeometryDialogsGpuTest, FourGeometryDialogsReachTheScreen) {
  DialogScreen screen;
  ASSERT_TRUE(screen.mapped());
  std::vector<CapturedImage> shots;
  // Shows one dialog in its tile, keeps the shot for the picture and checks the close box's red.
  auto take = [&](const ChromeDrawLists& lists, const Rect& d) {
    const Tile t = tile_for(d);
    shots.push_back(screen.show(t, lists, close_probe(d)));
    EXPECT_TRUE(shows(shots.back(), t, close_probe(d)));
    return t;
  };

  ChromeState pad;
  pad.pad_draft = {6, 6, 12.5, 12.5};
  pad.pad_field = 4;
  {
    ChromeDrawLists lists;
    detail::draw_padding_picker(lists, pad, nullptr);
    detail::register_padding_picker_hits(lists, pad);
    const Rect d = model::padding_picker_rect();
    const Rect all = testing::hits_of(lists, "pad_field")[4]->rect;
    const Tile t = take(lists, d);
    EXPECT_TRUE(shows(shots.back(), t, inside("hot All field", all, model::COL_BUTTON_HOT)));
    EXPECT_TRUE(shows(shots.back(), t, inside("plain Top field", testing::hits_of(lists, "pad_field")[0]->rect,
                                              model::COL_BUTTON)));
    // The frame around the dialog is dimmed, the dialog's body is not.
    EXPECT_TRUE(shows(shots.back(), t, {"dimmed panel", d.x - 20.0, d.y + 100.0, dimmed(model::COL_PANEL)}));
    EXPECT_TRUE(shows(shots.back(), t, {"dialog body", d.x + 300.0, d.y + 150.0, model::COL_PANEL}));
    expect_buttons_inside(shots.back(), t, d, lists, "pad_picker");
    // The dialog's body shows between the All field and the OK and Cancel row.
    const Rect ok = testing::hit(lists, "pad_picker_ok").rect;
    EXPECT_TRUE(shows(shots.back(), t, {"gap above OK", ok.x + 10.0, (all.y1() + ok.y) / 2.0, model::COL_PANEL}));
  }

  ChromeState tri;
  tri.tri_geom_draft = Json{{"p1", {600, 400}},  {"p2", {900, 400}}, {"p3", {750, 659.8}},
                            {"l1", 300},         {"l2", 300.25},     {"l3", 300.25},
                            {"a1", 59.9999999}, {"a2", 60.1},       {"a3", 59.95}};
  tri.tri_geom_field = 7;
  {
    ChromeDrawLists lists;
    detail::draw_tri_geom_modal(lists, tri, nullptr);
    detail::register_tri_geom_hits(lists, tri);
    const Rect d = model::triangle_geom_modal_rect();
    const Tile t = take(lists, d);
    EXPECT_TRUE(shows(shots.back(), t, inside("hot Angle_2", testing::hit(lists, "tri_geom_field", "a2").rect,
                                              model::COL_BUTTON_HOT)));
    expect_buttons_inside(shots.back(), t, d, lists, "tri_geom");
  }

  ChromeState rect;
  rect.rect_geom_draft = Json{{"center", {750, 750}}, {"tl", {650, 700}}, {"br", {850, 800}}, {"w", 200}, {"h", 100}};
  {
    // The Width line is being typed in: it shows the buffer on a hot field.
    scene::TextEditController edit([] { return 0.0; });
    edit.begin("rect_geom_field", "250", {.state_index = 3});
    ChromeDrawLists lists;
    detail::draw_rect_geom_modal(lists, rect, &edit);
    detail::register_rect_geom_hits(lists, rect);
    const Rect d = model::rectangle_geom_modal_rect();
    const Rect ok = testing::hit(lists, "rect_geom_ok").rect;
    const Tile t = take(lists, d);
    EXPECT_TRUE(shows(shots.back(), t, inside("OK as in the other dialogs", ok, model::COL_BUTTON_HOT)));
    EXPECT_TRUE(shows(shots.back(), t, inside("edited Width", testing::hit(lists, "rect_geom_field", "w").rect,
                                              model::COL_BUTTON_HOT)));
    expect_buttons_inside(shots.back(), t, d, lists, "rect_geom");
  }

  ChromeState pts;
  pts.extra_geom_kind = "line";
  pts.extra_geom_draft = Json{{"_keys", {"start", "end", "length"}},
                              {"_labels", {"Start", "End", "Length"}},
                              {"start", {100, 200}},
                              {"end", {400, 200.5}},
                              {"length", 300.0004}};
  pts.extra_geom_field = 1;
  {
    ChromeDrawLists lists;
    detail::draw_extra_geom_modal(lists, pts, nullptr);
    detail::register_extra_geom_hits(lists, pts);
    const Rect d = detail::extra_geom_dialog(pts);
    const Tile t = take(lists, d);
    EXPECT_TRUE(shows(shots.back(), t, inside("hot End field", testing::hit(lists, "extra_geom_field", "end").rect,
                                              model::COL_BUTTON_HOT)));
    expect_buttons_inside(shots.back(), t, d, lists, "extra_geom");
  }

  const auto picture = side_by_side(shots);
  EXPECT_TRUE(morlo::testing::write_png(morlo::testing::test_output_dir() / "chrome" / "geometry_dialogs.png",
                                        W * static_cast<int>(shots.size()), H, picture));
}

TEST_F(GeometryDialogsGpuTest, SettingsDialogReachesTheScreen) {
  DialogScreen screen;
  ASSERT_TRUE(screen.mapped());
  ChromeState s;
  s.settings_draft_scene_bg_255 = {30, 90, 160.5};
  s.settings_field = 3;
  s.settings_draft_scene_bg_texture = "C:/textures/backgrounds/night_sky_01.png";
  s.settings_draft_scene_bg_color_spec = ColorSpec{{{0.9, 0.3, 0.1}, {0.1, 0.3, 0.9}}, FadeDirection::H};
  ChromeDrawLists lists;
  detail::draw_settings_modal(lists, s, nullptr);
  detail::register_settings_hits(lists, s);
  const Rect pr = model::settings_modal_rect();
  const Tile t{pr.x - 120.0, pr.y - 60.0};
  const detail::SettingsLayout lay = detail::settings_layout(pr);
  const auto shot = screen.show(t, lists, close_probe(pr));
  ASSERT_GE(shot.width, W);
  EXPECT_TRUE(morlo::testing::write_png(morlo::testing::test_output_dir() / "chrome" / "settings.png", shot.width,
                                        shot.height, shot.rgba));
  EXPECT_TRUE(shows(shot, t, close_probe(pr)));
  EXPECT_TRUE(shows(shot, t, inside("hot G field", lay.bg_fields[1].fr, model::COL_BUTTON_HOT)));
  EXPECT_TRUE(shows(shot, t, inside("plain R field", lay.bg_fields[0].fr, model::COL_BUTTON)));
  EXPECT_TRUE(shows(shot, t, inside("hot Fade button", lay.fade_btn, model::COL_BUTTON_HOT)));
  // The swatch runs from the fade's first stop on the left to its last on the right.
  EXPECT_TRUE(shows(shot, t, {"swatch left", lay.swatch.x + 2.0, lay.swatch.y + 15.0, {0.87, 0.3, 0.13}}));
  EXPECT_TRUE(shows(shot, t, {"swatch right", lay.swatch.x1() - 2.0, lay.swatch.y + 15.0, {0.13, 0.3, 0.87}}));
  // Every button of the dialog lies inside its frame.
  expect_inside_frame(shot, t, pr, lay.mode_color, "Color", model::COL_BUTTON_HOT);
  expect_inside_frame(shot, t, pr, lay.mode_tex, "Texture", model::COL_BUTTON);
  expect_inside_frame(shot, t, pr, lay.fade_btn, "Fade", model::COL_BUTTON_HOT);
  expect_inside_frame(shot, t, pr, lay.tex_browse, "Browse", model::COL_BUTTON);
  expect_inside_frame(shot, t, pr, lay.tex_clear, "Clear", model::COL_BUTTON);
  expect_inside_frame(shot, t, pr, lay.ok, "OK", model::COL_BUTTON_HOT);
  expect_inside_frame(shot, t, pr, lay.cancel, "Cancel", model::COL_BUTTON);
  expect_inside_frame(shot, t, pr, lay.close, "close", {0.75, 0.18, 0.15});
}

}  // namespace
}  // namespace morlo::chrome
