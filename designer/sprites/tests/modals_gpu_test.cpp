// designer/sprites/tests/modals_gpu_test.cpp — each dialog of the sprite path drawn by draw_modal and
// render_batch through the real Vulkan renderer with the real glyph bank over the 3840 x 2160 design
// space, read back from the window and written as a picture for a person to look at.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "designer/chrome/layers_modal.h"
#include "designer/chrome/rgb_picker_layout.h"
#include "designer/chrome/settings_modal.h"
#include "designer/model/editor_layout.h"
#include "designer/sprites/bake_atlas.h"
#include "designer/sprites/glyphs.h"
#include "designer/sprites/modals.h"
#include "designer/sprites/sprites.h"
#include "designer/sprites/tests/bottom_fixture.h"
#include "designer/sprites/tests/design_pixels.h"
#include "shared_engine/font_registry.h"
#include "shared_engine/renderer.h"
#include "tests/support/png_writer.h"
#include "tests/support/x11_capture.h"

namespace morlo::sprites {
namespace {

using fixtures::at;
using fixtures::near;
using fixtures::pixel_is;
using fixtures::Rgb8;
using model::Rect;
// The size of the window. The tests give their points in 3840 x 2160 design units, which the pixel
// camera set in SetUp lays over this window.
constexpr int W = fixtures::CAPTURE_W;
constexpr int H = fixtures::CAPTURE_H;

// Keeps one window, texture bank and session per test. A test fills the session, calls shoot to
// draw, capture and save the dialog, then checks pixels of the returned picture at places taken
// from the chrome's layout functions or worked out by hand.
class ModalsGpuTest : public ::testing::Test {
 protected:
  // The order matters: fonts and atlases are reset before the glyph bank is built, so text set up
  // by an earlier test in the same process does not carry over into this one.
  void SetUp() override {
    engine::reset_font_folders();
    reset_atlases();
    renderer = std::make_unique<engine::VulkanRenderer>(
        W, H, "Morlo dialogs test", engine::RendererOptions{.pixel_camera = true, .lock_aspect = false});
    renderer->engine().clear_rgb = Rgb{0, 0, 0};
    // With the origin at 0,0 and the full design size, a quad's coordinates are the design
    // coordinates that the pixel checks use.
    renderer->set_pixel_camera({.width = 3840.0, .height = 2160.0, .origin_x = 0.0, .origin_y = 0.0});
    glyphs = std::make_unique<GlyphBank>(bank);
  }
  void TearDown() override {
    // Takes SetUp apart in reverse: the glyph bank goes first, while the renderer is still open,
    // and the atlases are reset last, when no bank of this test uses them.
    glyphs.reset();
    renderer->close();
    reset_atlases();
  }

  // Draws the open dialog, waits for a frame that shows the probe colour and writes the picture.
  morlo::testing::CapturedImage shoot(const std::string& file, double px, double py, Rgb8 probe) {
    // Sprites and hits are kept between calls, so a second shoot in one test relies on draw_modal
    // to wipe the dialog before it.
    draw_modal(sprites, *glyphs, bank, session, hits, 3840, 2160);
    // A frame counts once the probe point is within 4 of the probe colour. Choose a point where
    // the previous dialog shows another colour, or a frame from before the change would be
    // accepted too.
    morlo::testing::CapturedImage shot = fixtures::capture_frame(
        *renderer, bank, sprites, [&](const morlo::testing::CapturedImage& img) { return near(at(img, px, py), probe, 4); });
    EXPECT_GE(shot.width, W);
    // Written before the caller's pixel checks, so a failing test still leaves its picture behind.
    morlo::testing::write_png(morlo::testing::test_output_dir() / "sprites" / file, shot.width, shot.height, shot.rgba);
    return shot;
  }

  // Declared first, so the folder exists before the renderer and the banks are made and goes away
  // after them.
  const fixtures::StripEnvironment env_;  // a designer folder without dialog images
  std::unique_ptr<engine::VulkanRenderer> renderer;
  TextureBank bank;
  std::unique_ptr<GlyphBank> glyphs;
  SpriteLists sprites;
  HitList hits;
  Session session;
};

// Fills of the dialog's body, of chosen or confirming buttons, of plain buttons and of the close
// box, shared by the pixel checks below.
const Rgb8 PANEL{41, 41, 48};
const Rgb8 ACCENT{40, 140, 90};
const Rgb8 BTN{55, 55, 65};
const Rgb8 CLOSE_RED{191, 46, 38};

// A button lies inside its dialog's frame: within the dialog's rectangle, its far corner showing its
// fill, and the dialog's body (not a button running over the edge) just inside the frame's right
// edge at the button's height.
void expect_inside_frame(const morlo::testing::CapturedImage& shot, const Rect& d, const Rect& b, const char* what,
                         Rgb8 fill) {
  EXPECT_TRUE(d.x <= b.x && d.y <= b.y && b.x1() <= d.x1() && b.y1() <= d.y1())
      << what << " (" << b.x << ", " << b.y << ", " << b.w << ", " << b.h << ")";
  // Four units in from the far corner keeps clear of the label in the middle, and it is the corner
  // that would go missing if the plate were cut short.
  EXPECT_TRUE(pixel_is(shot, b.x1() - 4, b.y1() - 4, fill)) << what;
  EXPECT_TRUE(pixel_is(shot, d.x1() - 8, b.y + b.h / 2.0, PANEL)) << what;
}

// Draws the same dialog twice, first with fade off and an empty stop list, then with three stops.
// The layout depends on the number of stops, so each half computes its own rectangles.
TEST_F(ModalsGpuTest, RgbValuesSolidAndFadeWithTheDrawnFrame) {
  session.modal = "rgb";
  session.rgb_draft = {200, 60, 30};
  const Rect pr = model::rgb_picker_rect();
  // The count is 1 although the session holds no stops: drawing the dialog turns an empty list
  // into a single stop made from the draft.
  const chrome::RgbPickerBody body = chrome::rgb_picker_body_rects(pr, 1);
  const Rect& prev = body.header.preview;
  auto shot = shoot("rgb_values.png", prev.x + 28, prev.y + 28, {200, 60, 30});
  EXPECT_TRUE(pixel_is(shot, prev.x + 28, prev.y + 28, {200, 60, 30}));
  // The plane: white along the top (saturation 0), red at the bottom left (hue 0, saturation 1).
  EXPECT_TRUE(pixel_is(shot, body.grid.x + 500, body.grid.y + 2, {255, 255, 255}, 12));
  // The wide tolerance allows for the 4-unit inset: on a plane 1138 wide it is 4 / 1138 * 360,
  // about 1.3 degrees of hue, which already adds about 5 of green.
  EXPECT_TRUE(pixel_is(shot, body.grid.x + 4, body.grid.y1() - 4, {255, 0, 0}, 16));
  // No captured image: the drawn OK plate, Cancel plate and close box show where their boxes are.
  EXPECT_TRUE(pixel_is(shot, pr.x1() - 196, pr.y1() - 36, ACCENT));
  // Cancel begins 100 units left of the dialog's right edge and OK 200 units left of it, so 96 and
  // 196 both land 4 units inside their plates.
  EXPECT_TRUE(pixel_is(shot, pr.x1() - 96, pr.y1() - 36, BTN));
  EXPECT_TRUE(pixel_is(shot, body.header.close.x + 3, body.header.close.y + 3, {191, 46, 38}));
  EXPECT_TRUE(pixel_is(shot, pr.x + 6, pr.y + 200, PANEL));
  // Solid is chosen, the single stop's swatch is the quantised draft.
  EXPECT_TRUE(pixel_is(shot, body.fade.solid.x + 3, body.fade.solid.y + 3, ACCENT));
  // Swatches round each channel down to a multiple of 8, so 60 becomes 56 and 30 becomes 24, while
  // the preview above keeps the exact draft.
  EXPECT_TRUE(pixel_is(shot, body.fade.stops[0].x + 10, body.fade.stops[0].y + 10, {200, 56, 24}));
  // The dialog's body shows between Solid and the stops' row under it, and between that row and the plane.
  const Rect& solid = body.fade.solid;
  EXPECT_TRUE(pixel_is(shot, solid.x + 10, (solid.y1() + body.fade.stops[0].y) / 2.0, PANEL));
  EXPECT_TRUE(pixel_is(shot, body.fade.stop_add.x + 10, (body.fade.stop_add.y1() + body.grid.y) / 2.0, PANEL));
  // Both plates are 80 by 28 and end 12 units above the dialog's bottom edge, with 20 units
  // between them.
  const Rect ok{pr.x1() - 200, pr.y1() - 40, 80, 28}, cancel{pr.x1() - 100, pr.y1() - 40, 80, 28};
  expect_inside_frame(shot, pr, ok, "OK", ACCENT);
  expect_inside_frame(shot, pr, cancel, "Cancel", BTN);
  expect_inside_frame(shot, pr, body.header.close, "close", CLOSE_RED);

  session.rgb_fade_enabled = true;
  session.rgb_fade_dir = "d";
  session.rgb_fade_stops = {{255, 0, 0}, {0, 200, 0}, {0, 0, 255}};
  session.rgb_fade_stop_i = 1;
  // Has to equal the stop at index 1, because drawing writes the draft into the selected stop and
  // any other colour would replace the green.
  session.rgb_draft = {0, 200, 0};
  const chrome::RgbPickerBody fb = chrome::rgb_picker_body_rects(pr, 3);
  const Rect& g = fb.fade.preview;
  // With fade off this strip was the flat swatch 200, 56, 24, so red at its left end marks a frame
  // drawn after the change.
  shot = shoot("rgb_values_fade.png", g.x + 4, g.y + g.h / 2, {255, 0, 0});
  EXPECT_TRUE(pixel_is(shot, g.x + 4, g.y + g.h / 2, {255, 0, 0}, 16));
  // Blue is expected at the right end although the direction is diagonal: the preview strip runs
  // from first to last stop, left to right.
  EXPECT_TRUE(pixel_is(shot, g.x1() - 4, g.y + g.h / 2, {0, 0, 255}, 16));
  EXPECT_TRUE(pixel_is(shot, fb.fade.fade.x + 3, fb.fade.fade.y + 3, ACCENT));
  EXPECT_TRUE(pixel_is(shot, fb.fade.dirs[4].x + 1, fb.fade.dirs[4].y + 1, ACCENT));
  // The selected stop's ring bar above it.
  EXPECT_TRUE(pixel_is(shot, fb.fade.stops[1].x + 10, fb.fade.stops[1].y - 1, {40, 180, 100}));
}

TEST_F(ModalsGpuTest, LayersDialog) {
  session.modal = "layers";
  session.layers_shape = "rectangle";
  ColorSpec fade;
  fade.stops = {{1.0, 0.5, 0.0}, {0.0, 0.0, 1.0}};
  session.layers_colors_draft = {ColorSpec::solid({0.9, 0.2, 0.2}), fade, ColorSpec::solid({0.2, 0.7, 0.3})};
  // Gaps lie between neighbouring layers, so three layers take two of them.
  session.layers_gaps_draft = {20, 12.5};
  session.layers_focus = 1;
  // The dialog's rectangle and its rows both depend on the layer count, so both calls need the 3
  // that matches the colour draft.
  const Rect pr = chrome::detail::tri_rgb_modal_rect(3);
  const chrome::TriRgbLayout lay = chrome::detail::tri_rgb_layout(pr, 3);
  const Rect& sw0 = lay.rows[0].swatch;
  // 0.9 * 255 is about 229, which rounds down to 224 in steps of 8; 0.2 * 255 = 51 gives 48.
  auto shot = shoot("layers.png", sw0.x + 3, sw0.y + 3, {224, 48, 48});
  EXPECT_TRUE(pixel_is(shot, sw0.x + 3, sw0.y + 3, {224, 48, 48}));
  // A fade layer's swatch takes the first stop: 1.0 becomes 248 and 0.5 becomes 128. The blue
  // second stop does not show here.
  EXPECT_TRUE(pixel_is(shot, lay.rows[1].swatch.x + 3, lay.rows[1].swatch.y + 3, {248, 128, 0}));
  EXPECT_TRUE(pixel_is(shot, lay.rows[1].swatch.x - 1, lay.rows[1].swatch.y + 10, ACCENT));  // focus ring
  EXPECT_TRUE(pixel_is(shot, lay.ok.x + 3, lay.ok.y + 3, ACCENT));
  EXPECT_TRUE(pixel_is(shot, pr.x + 1, pr.y + 100, {90, 90, 100}));  // frame
  EXPECT_TRUE(pixel_is(shot, lay.close.x + 3, lay.close.y + 3, {191, 46, 38}));
}

TEST_F(ModalsGpuTest, PointsExportAndPlainFrame) {
  session.modal = "points";
  session.modal_title = "Triangle points";
  session.modal_kind = "triangle";
  // Two points are given, but the triangle kind adds a third, which leads to the 640 x 364 frame
  // used below.
  session.points_draft = {{"x0", 100}, {"y0", 200}, {"x1", 300}, {"y1", 400}, {"size_x", 50}, {"size_y", 60}};
  const double x0 = (3840 - 640) / 2.0;
  // Here (2160 - 364) * 0.22 = 395.12. The floor of 40 would take over for dialogs taller than
  // about 1978 units.
  const double y0 = std::max(40.0, (2160 - 364) * 0.22);
  auto shot = shoot("points.png", x0 + 162, y0 + 52 + 36 + 2, BTN);
  EXPECT_TRUE(pixel_is(shot, x0 + 162, y0 + 52 + 36 + 2, BTN));
  EXPECT_TRUE(pixel_is(shot, x0 + 8, y0 + 40, PANEL));
  // The area around a dialog cancels on a press, yet it has no quad of its own, so the black clear
  // colour stays visible.
  EXPECT_TRUE(pixel_is(shot, 200, 200, {0, 0, 0}));  // nothing drawn outside the dialog

  session.modal = "export";
  session.modal_title = "Export Game";
  // The frame is 520 x 220 and centred on both axes, which puts its far corner at 2180, 1190.
  const double ex1 = (3840 + 520) / 2.0, ey1 = (2160 + 220) / 2.0;
  shot = shoot("export.png", ex1 - 206, ey1 - 44, ACCENT);
  EXPECT_TRUE(pixel_is(shot, ex1 - 206, ey1 - 44, ACCENT));
  EXPECT_TRUE(pixel_is(shot, ex1 - 96, ey1 - 44, BTN));

  session.modal = "foo";
  // The title would otherwise stay "Export Game"; with an empty one the dialog's own name is
  // shown.
  session.modal_title.clear();
  shot = shoot("modal_generic.png", 2130 - 182, 964 - 44, ACCENT);
  EXPECT_TRUE(pixel_is(shot, 2130 - 182, 964 - 44, ACCENT));
  EXPECT_TRUE(pixel_is(shot, 1712, 646, PANEL));
}

TEST_F(ModalsGpuTest, SettingsTextureBrowserAndHitboxActions) {
  session.modal = "settings";
  // Field number 3 is the second background channel, bg_fields[1], so the two numberings are not
  // the same.
  session.settings_field = 3;
  // All three channels are multiples of 8, so rounding down would leave this colour as it is.
  session.settings_draft_scene_bg_255 = {200, 120, 40};
  session.settings_draft_scene_bg_texture = "assets/backgrounds/a_rather_long_background_name.png";
  const chrome::detail::SettingsLayout lay = chrome::detail::settings_layout(model::settings_modal_rect());
  const Rect& sw = lay.swatch;
  auto shot = shoot("settings.png", sw.x + 4, sw.y + 4, {200, 120, 40});
  EXPECT_TRUE(pixel_is(shot, sw.x + 4, sw.y + 4, {200, 120, 40}));
  EXPECT_TRUE(pixel_is(shot, lay.close.x + 2, lay.close.y + 2, {191, 46, 38}));
  EXPECT_TRUE(pixel_is(shot, lay.bg_fields[1].fr.x + 2, lay.bg_fields[1].fr.y + 2, ACCENT));  // the hot G field
  EXPECT_TRUE(pixel_is(shot, lay.bg_fields[0].fr.x + 2, lay.bg_fields[0].fr.y + 2, BTN));
  EXPECT_TRUE(pixel_is(shot, lay.ok.x + 3, lay.ok.y + 3, ACCENT));
  EXPECT_TRUE(pixel_is(shot, lay.cancel.x + 3, lay.cancel.y + 3, BTN));
  const Rect pr = model::settings_modal_rect();
  // A texture path is in the draft, but that alone does not switch the mode: Color keeps the
  // accent and Texture stays plain.
  expect_inside_frame(shot, pr, lay.mode_color, "Color", ACCENT);
  expect_inside_frame(shot, pr, lay.mode_tex, "Texture", BTN);
  expect_inside_frame(shot, pr, lay.fade_btn, "Fade", BTN);
  expect_inside_frame(shot, pr, lay.tex_browse, "Browse", BTN);
  expect_inside_frame(shot, pr, lay.tex_clear, "Clear", BTN);
  expect_inside_frame(shot, pr, lay.ok, "OK", ACCENT);
  expect_inside_frame(shot, pr, lay.cancel, "Cancel", BTN);
  expect_inside_frame(shot, pr, lay.close, "close", CLOSE_RED);

  session.modal = "texture_browser";
  for (int i = 0; i < 20; ++i) session.texture_browser_paths.push_back("assets/ui/texture_" + std::to_string(i) + ".png");
  session.texture_browser_scroll = 2;
  // 520 units of height leave 1640 free, and 0.28 of that puts the top at 459.2.
  const double tx0 = 1600, ty0 = (2160 - 520) * 0.28, tx1 = tx0 + 640, ty1 = ty0 + 520;
  shot = shoot("texture_browser.png", tx1 - 96, ty1 - 44, ACCENT);
  EXPECT_TRUE(pixel_is(shot, tx1 - 96, ty1 - 44, ACCENT));
  EXPECT_TRUE(pixel_is(shot, tx1 - 40, ty0 + 14, {191, 46, 38}));
  EXPECT_TRUE(pixel_is(shot, tx0 + 14, ty0 + 52 + 2, BTN));
  EXPECT_TRUE(pixel_is(shot, tx0 + 1, ty0 + 200, {90, 90, 100}));  // frame

  session.modal = "hitbox_actions";
  session.modal_title = "Actions: Start button";
  session.hitbox_actions_draft = {Json{{"type", "navigate"}, {"event", "hover"}, {"to_state", "Menu"}},
                                  Json{{"type", "condition"}, {"condition_id", "Intro"}, {"mode", "off"}},
                                  Json{{"type", "set_variable"}, {"variable", "Score"}, {"value", 0}}};
  const double hx0 = 1640, hy0 = (2160 - 420) * 0.32, hx1 = hx0 + 560, hy1 = hy0 + 420;
  shot = shoot("hitbox_actions.png", hx1 - 60, hy0 + 56 + 4, {191, 46, 38});
  EXPECT_TRUE(pixel_is(shot, hx1 - 60, hy0 + 56 + 4, {191, 46, 38}));  // the first Del
  EXPECT_TRUE(pixel_is(shot, hx1 - 96, hy1 - 44, ACCENT));
  // Rows are 42 units apart from 56 below the top, so the third begins at 140 and a fourth would
  // begin at 182, where the next check expects bare panel.
  EXPECT_TRUE(pixel_is(shot, hx0 + 18, hy0 + 56 + 2 * 42 + 2, BTN));
  EXPECT_TRUE(pixel_is(shot, hx0 + 18, hy0 + 56 + 3 * 42 + 2, PANEL));  // no fourth row
}

}  // namespace
}  // namespace morlo::sprites
