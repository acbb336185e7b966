// designer/scene/tests/shape_draw_test.cpp — the draw records that rectangles, triangles, lines,
// textures and the wallpaper queue on a recording renderer: layers, fades, rotation, opacity.
#include "designer/scene/shape_draw.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "designer/model/editor_settings.h"
#include "designer/model/layer_colors.h"
#include "designer/scene/textures.h"
#include "tests/support/png_writer.h"
#include "tests/support/recording_renderer/recording_renderer.h"
#include "tests/support/temp_dir.h"

namespace morlo::scene {
namespace {

using engine::Color;
using engine::Vec3;
using model::EditorObject;
using testing::DrawCall;
using testing::RecordingRenderer;

const Rgb RED = {0.9, 0.1, 0.1};
const Rgb GREEN = {0.1, 0.8, 0.2};
const Rgb BLUE = {0.1, 0.2, 0.9};

// The plain starting point for the rectangle tests: centred on (300, 200), filled, with one solid
// layer. Each test then changes just the fields it is about.
EditorObject rectangle(double w = 200, double h = 100) {
  EditorObject o{.name = "Rect", .kind = std::string(model::KIND_RECTANGLE)};
  o.x = 300;
  o.y = 200;
  o.rect_w = w;
  o.rect_h = h;
  o.color = RED;
  o.rect_layers = 1;
  o.rect_layer_colors = {ColorSpec::solid(RED)};
  return o;
}

// Two gaps serve three layers, each gap lying between one layer and the next one inside it. The
// half sizes of 100 and 50 differ on purpose for the checks: the same 10 pixel gap gives another
// scale in x than in y. The middle layer is the one with a fade.
EditorObject three_layer_rectangle() {
  EditorObject o = rectangle();
  o.rect_layers = 3;
  o.rect_layer_colors = {ColorSpec::solid(RED), ColorSpec{{GREEN, BLUE}, FadeDirection::V}, ColorSpec::solid(BLUE)};
  o.rect_layer_gaps = {10, 10};
  o.corner_radius = 20;
  return o;
}

// The corners are absolute positions, with a base from (100, 300) to (300, 300) and the tip at
// (200, 100). No centre or size is set.
EditorObject triangle() {
  EditorObject o{.name = "Tri", .kind = std::string(model::KIND_TRIANGLE)};
  o.tx0 = 100;
  o.ty0 = 300;
  o.tx1 = 300;
  o.ty1 = 300;
  o.tx2 = 200;
  o.ty2 = 100;
  o.color = GREEN;
  o.tri_layers = 1;
  o.tri_layer_colors = {ColorSpec::solid(GREEN)};
  return o;
}

// The default ends lie 100 apart in both x and y, so the line runs at 45 degrees and is about
// 141.42 long.
EditorObject line(double x1 = 110, double y1 = 110) {
  EditorObject o{.name = "Line", .kind = std::string(model::KIND_LINE)};
  o.x0 = 10;
  o.y0 = 10;
  o.x1 = x1;
  o.y1 = y1;
  o.color = BLUE;
  o.line_width = 6;
  return o;
}

TEST(ShapeRotationTest, ObjectAnglesGoOverNegatedInRadians) {
  EXPECT_DOUBLE_EQ(gpu_rotation_z(90), -std::numbers::pi / 2);
  EXPECT_DOUBLE_EQ(gpu_rotation_z(-45), std::numbers::pi / 4);
  // Negating zero may give -0.0, which compares equal to 0.0, so either sign passes here.
  EXPECT_EQ(gpu_rotation_z(0), 0.0);
  // An angle that is not a number becomes no rotation. Passed on, it would spoil every coordinate
  // computed from it.
  EXPECT_EQ(gpu_rotation_z(NAN), 0.0);
}

TEST(ShapeColorTest, LayerColourSplitsIntoPrimaryAndFade) {
  const LayerDrawColor solid = layer_draw_color(ColorSpec::solid(RED));
  EXPECT_EQ(solid.primary, RED);
  // A single stop is a plain colour and leaves the fade unset; with two stops the first is the
  // primary and the fade keeps both of them, the first included.
  EXPECT_FALSE(solid.fade.has_value());
  const LayerDrawColor fade = layer_draw_color(ColorSpec{{GREEN, BLUE}, FadeDirection::D});
  EXPECT_EQ(fade.primary, GREEN);
  ASSERT_TRUE(fade.fade.has_value());
  EXPECT_EQ(fade.fade->stops.size(), 2u);
  EXPECT_EQ(fade.fade->direction, FadeDirection::D);
}

// ---- rectangles -----------------------------------------------------------------------------------------

TEST(RectangleBodyTest, FilledRectangleIsOneCallWithRotationOpacityAndNoBorder) {
  EditorObject o = rectangle();
  // The angle and opacity are away from their defaults so that the record shows they were carried
  // over: 30 degrees must arrive as -pi/6, and 0.4 unchanged.
  o.rotation = 30;
  o.transparency = 0.4;
  RecordingRenderer r;
  draw_rectangle(r, o);
  ASSERT_EQ(r.calls.size(), 1u);
  const auto* rect = r.rectangles().at(0);
  EXPECT_EQ(rect->color, (Color{0.9, 0.1, 0.1, 1}));
  EXPECT_TRUE(rect->fill);
  EXPECT_EQ(rect->center, (Vec3{300, 200, 0}));
  EXPECT_EQ(rect->lengths->width, 200);
  EXPECT_EQ(rect->lengths->height, 100);
  EXPECT_DOUBLE_EQ(rect->rotation_z, -30 * std::numbers::pi / 180);
  EXPECT_DOUBLE_EQ(rect->transparency, 0.4);
  EXPECT_FALSE(rect->border_color.has_value());
  // The outermost layer is the call's own colour, and the layer list holds only the shells inside
  // it. One layer therefore leaves the list empty, and three layers give two entries.
  EXPECT_TRUE(rect->layers.empty());
  EXPECT_FALSE(rect->color_spec.has_value());
  EXPECT_EQ(rect->width, 2);
}

TEST(RectangleBodyTest, FilledLayersCarryTheirShellScalesColoursAndFades) {
  EditorObject o = three_layer_rectangle();
  RecordingRenderer r;
  draw_rectangle(r, o);
  ASSERT_EQ(r.calls.size(), 1u);
  const auto* rect = r.rectangles().at(0);
  ASSERT_EQ(rect->layers.size(), 2u);
  EXPECT_DOUBLE_EQ(rect->layers[0].scale.x, 0.9);  // 10 of the 100 half width
  EXPECT_DOUBLE_EQ(rect->layers[0].scale.y, 0.8);  // 10 of the 50 half height
  // Gaps add up from the outer edge: the second shell lies 10 + 10 = 20 inside, which gives 1 -
  // 20/100 = 0.8 in x and 1 - 20/50 = 0.6 in y.
  EXPECT_DOUBLE_EQ(rect->layers[1].scale.x, 0.8);
  EXPECT_DOUBLE_EQ(rect->layers[1].scale.y, 0.6);
  EXPECT_EQ(rect->layers[0].color, (Color{GREEN[0], GREEN[1], GREEN[2], 1}));
  ASSERT_TRUE(rect->layers[0].color_spec.has_value());
  EXPECT_EQ(rect->layers[0].color_spec->stops.size(), 2u);
  EXPECT_EQ(rect->layers[1].color, (Color{BLUE[0], BLUE[1], BLUE[2], 1}));
  EXPECT_FALSE(rect->layers[1].color_spec.has_value());
  EXPECT_EQ(rect->corner_radius, 20);
}

TEST(RectangleBodyTest, OutlineDrawsOneCallPerShellWithScaledRadii) {
  EditorObject o = three_layer_rectangle();
  o.rect_fill = false;
  o.rect_width = 3;
  RecordingRenderer r;
  draw_rectangle(r, o);
  const auto rects = r.rectangles();
  ASSERT_EQ(rects.size(), 3u);
  const std::array<Rgb, 3> colors = {RED, GREEN, BLUE};
  // Width, height and corner radius per shell. The sides use their own scales, while the radius
  // follows the smaller one: for the second row 200 x 0.9 = 180, 100 x 0.8 = 80 and 20 x 0.8 = 16.
  const std::array<std::array<double, 3>, 3> expected = {{{200, 100, 20}, {180, 80, 16}, {160, 60, 12}}};
  for (std::size_t k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    EXPECT_FALSE(rects[k]->fill);
    EXPECT_EQ(rects[k]->color, (Color{colors[k][0], colors[k][1], colors[k][2], 1}));
    EXPECT_EQ(rects[k]->border_color, rects[k]->color);
    EXPECT_EQ(rects[k]->width, 3);
    EXPECT_NEAR(rects[k]->lengths->width, expected[k][0], 1e-9);
    EXPECT_NEAR(rects[k]->lengths->height, expected[k][1], 1e-9);
    EXPECT_NEAR(rects[k]->corner_radius, expected[k][2], 1e-9);
    // Outlines take only the primary colour. The middle layer has a fade from green to blue, yet
    // its shell is plain green.
    EXPECT_FALSE(rects[k]->color_spec.has_value());
    EXPECT_EQ(rects[k]->center, (Vec3{300, 200, 0}));
  }
}

TEST(RectangleBodyTest, BaseFadeGoesToTheColourSpec) {
  EditorObject o = rectangle();
  // The fade sits in the outermost layer here, so it belongs to the call itself and not to an
  // entry of its layer list. The first stop still fills the plain colour.
  o.rect_layer_colors = {ColorSpec{{RED, BLUE}, FadeDirection::H}};
  RecordingRenderer r;
  draw_rectangle(r, o);
  const auto* rect = r.rectangles().at(0);
  EXPECT_EQ(rect->color, (Color{RED[0], RED[1], RED[2], 1}));
  ASSERT_TRUE(rect->color_spec.has_value());
  EXPECT_EQ(rect->color_spec->stops.back(), BLUE);
}

TEST(RectangleBodyTest, CornerRadiusIsHeldToHalfTheShorterSideAndSizesToOne) {
  EditorObject o = rectangle(200, 60);
  // Half of the shorter side, 60, is 30, so a radius of 500 is cut to that.
  o.corner_radius = 500;
  RecordingRenderer r;
  draw_rectangle(r, o);
  EXPECT_EQ(r.rectangles().at(0)->corner_radius, 30);
  // The recorder keeps adding to its list, so without a reset the first record would still be the
  // one of the earlier draw.
  r.reset();
  // A side of 0.2 is raised to 1 and a radius of -4 to 0. The upper limit for the radius applies
  // as well, but here the lower one decides.
  o.rect_w = 0.2;
  o.corner_radius = -4;
  draw_rectangle(r, o);
  EXPECT_EQ(r.rectangles().at(0)->lengths->width, 1);
  EXPECT_EQ(r.rectangles().at(0)->corner_radius, 0);
}

// One stored opacity, the number of records expected from the three shapes together, and the
// opacity those records carry. With no records expected, the last value is not compared with
// anything.
struct OpacityCase {
  double stored;
  std::size_t calls;
  double drawn;
};
class ShapeOpacityTest : public ::testing::TestWithParam<OpacityCase> {};

TEST_P(ShapeOpacityTest, ZeroOpacityQueuesNothingAndOtherValuesBecomeTheAlpha) {
  const OpacityCase& c = GetParam();
  RecordingRenderer r;
  EditorObject rect = rectangle();
  rect.transparency = c.stored;
  EditorObject tri = triangle();
  tri.transparency = c.stored;
  EditorObject ln = line();
  ln.transparency = c.stored;
  draw_rectangle(r, rect);
  draw_triangle(r, tri);
  draw_line(r, ln);
  ASSERT_EQ(r.calls.size(), c.calls);
  // The line is recorded as a rectangle too, so this loop covers two of the three shapes and the
  // next one covers the triangle.
  for (const auto* rec : r.rectangles()) EXPECT_DOUBLE_EQ(rec->transparency, c.drawn);
  for (const auto* rec : r.triangles()) EXPECT_DOUBLE_EQ(rec->transparency, c.drawn);
}

// Zero and negative values both hide the shape. NaN does not: it reads as fully opaque, so a
// damaged value leaves the object visible.
INSTANTIATE_TEST_SUITE_P(Opacity, ShapeOpacityTest,
                         ::testing::Values(OpacityCase{0.0, 0, 0}, OpacityCase{-0.5, 0, 0}, OpacityCase{0.25, 3, 0.25},
                                           OpacityCase{1.0, 3, 1.0}, OpacityCase{NAN, 3, 1.0}));

TEST(RectangleBodyTest, AnObjectWithoutTheFieldIsOpaque) {
  EditorObject o = rectangle();  // the record default stands for a missing field
  RecordingRenderer r;
  draw_rectangle(r, o);
  EXPECT_EQ(r.rectangles().at(0)->transparency, 1.0);
}

TEST(RectangleBodyTest, AMissingCentreMakesTheBodyFail) {
  EditorObject o = rectangle();
  // NaN marks an absent coordinate, and the body refuses it with an exception instead of drawing
  // at some default place. Nothing has been queued by then, so no partial shape is left behind.
  o.x = NAN;
  RecordingRenderer r;
  EXPECT_THROW(draw_rectangle(r, o), std::invalid_argument);
  EXPECT_TRUE(r.calls.empty());
}

// ---- triangles ---------------------------------------------------------------------------------------------

TEST(TriangleBodyTest, FilledTriangleHasItsCornersLayersAndNoRotation) {
  EditorObject o = triangle();
  o.rotation = 45;  // the corners are absolute: no rotation
  o.corner_radius = 900;  // not clamped for triangles
  o.tri_layers = 2;
  o.tri_layer_colors = {ColorSpec::solid(GREEN), ColorSpec{{RED, BLUE}, FadeDirection::V}};
  o.tri_layer_gaps = {15};
  o.transparency = 0.6;
  RecordingRenderer r;
  draw_triangle(r, o);
  ASSERT_EQ(r.calls.size(), 1u);
  const auto* tri = r.triangles().at(0);
  ASSERT_TRUE(tri->points.has_value());
  EXPECT_EQ((*tri->points)[2], (Vec3{200, 100, 0}));
  EXPECT_EQ(tri->rotation_z, 0);
  EXPECT_EQ(tri->corner_radius, 900);
  EXPECT_DOUBLE_EQ(tri->transparency, 0.6);
  EXPECT_FALSE(tri->border_color.has_value());
  ASSERT_EQ(tri->layers.size(), 1u);
  // The expected scale comes from the model's own function, fed with the same corners and gap, so
  // this test checks that the drawing uses that function's result. The check below 1 makes sure
  // the gap really shrinks the layer.
  const std::array<model::Point2, 3> pts = {{{100, 300}, {300, 300}, {200, 100}}};
  const std::vector<double> gaps = {15};
  EXPECT_DOUBLE_EQ(tri->layers[0].scale, model::tri_shell_scales_from_gaps(pts, gaps).at(0));
  EXPECT_LT(tri->layers[0].scale, 1.0);
  EXPECT_EQ(tri->layers[0].color, (Color{RED[0], RED[1], RED[2], 1}));
  EXPECT_TRUE(tri->layers[0].color_spec.has_value());
}

TEST(TriangleBodyTest, OutlineShellsShrinkAboutTheCentroid) {
  EditorObject o = triangle();
  o.tri_fill = false;
  o.tri_width = 4;
  o.corner_radius = 10;
  o.tri_layers = 2;
  o.tri_layer_colors = {ColorSpec::solid(GREEN), ColorSpec::solid(BLUE)};
  o.tri_layer_gaps = {20};
  RecordingRenderer r;
  draw_triangle(r, o);
  const auto tris = r.triangles();
  ASSERT_EQ(tris.size(), 2u);
  EXPECT_FALSE(tris[0]->fill);
  EXPECT_EQ((*tris[0]->points)[0], (Vec3{100, 300, 0}));
  EXPECT_EQ(tris[1]->color, (Color{BLUE[0], BLUE[1], BLUE[2], 1}));
  EXPECT_EQ(tris[1]->border_color, tris[1]->color);
  EXPECT_EQ(tris[1]->width, 4);
  // The outline's radius shrinks by the same factor as its corners, so dividing by the original 10
  // recovers the shell's scale. It must lie strictly between 0 and 1, or the corner checks below
  // would prove nothing about shrinking.
  const double f = tris[1]->corner_radius / 10;
  ASSERT_GT(f, 0);
  ASSERT_LT(f, 1);
  // The mean of the three corners: (100 + 300 + 200) / 3 = 200 and (300 + 300 + 100) / 3 = 233.33.
  const Vec3 centroid{200, 700.0 / 3, 0};
  const Vec3 p0 = (*tris[1]->points)[0];
  EXPECT_NEAR(p0.x, centroid.x + (100 - centroid.x) * f, 1e-9);
  EXPECT_NEAR(p0.y, centroid.y + (300 - centroid.y) * f, 1e-9);
}

// ---- lines -------------------------------------------------------------------------------------------------

TEST(LineBodyTest, LineIsAFilledRectangleAlongItsDirectionNotNegated) {
  EditorObject o = line(110, 110);
  o.corner_radius = 50;
  o.transparency = 0.7;
  RecordingRenderer r;
  draw_line(r, o);
  ASSERT_EQ(r.calls.size(), 1u);
  const auto* rect = r.rectangles().at(0);
  EXPECT_TRUE(rect->fill);
  EXPECT_EQ(rect->center, (Vec3{60, 60, 0}));
  EXPECT_NEAR(rect->lengths->width, std::hypot(100, 100), 1e-9);
  EXPECT_EQ(rect->lengths->height, 6);
  // The direction from (10, 10) to (110, 110) is computed from the ends and passed on with its
  // sign kept. A stored object rotation of 45 degrees would arrive as -pi/4 instead.
  EXPECT_DOUBLE_EQ(rect->rotation_z, std::numbers::pi / 4);
  EXPECT_EQ(rect->corner_radius, 3);  // at most half the thickness
  EXPECT_EQ(rect->color, (Color{BLUE[0], BLUE[1], BLUE[2], 1}));
  EXPECT_DOUBLE_EQ(rect->transparency, 0.7);
}

TEST(LineBodyTest, CoincidingEndsDrawASquareOfTheThicknessOnTheFirstEnd) {
  EditorObject o = line(10, 10);
  RecordingRenderer r;
  draw_line(r, o);
  const auto* rect = r.rectangles().at(0);
  // Without a length there is no direction, so the record gives corners instead of a centre and
  // lengths. Half the thickness of 6 on each side of (10, 10) gives 7 to 13.
  ASSERT_TRUE(rect->corner_0.has_value());
  EXPECT_EQ(*rect->corner_0, (Vec3{7, 7, 0}));
  EXPECT_EQ(*rect->corner_3, (Vec3{13, 13, 0}));
}

TEST(LineBodyTest, AFadeSpecColoursTheLineAndZeroWidthReadsAsTwo) {
  // Both ends have y = 10, so the line is level and its rotation is exactly 0, which lets the test
  // compare without a tolerance.
  EditorObject o = line(200, 10);
  o.line_width = 0;
  o.color_spec = ColorSpec{{GREEN, RED}, FadeDirection::H};
  RecordingRenderer r;
  draw_line(r, o);
  const auto* rect = r.rectangles().at(0);
  EXPECT_EQ(rect->lengths->height, 2);
  // With two stops the fade's first colour replaces the object's own blue.
  EXPECT_EQ(rect->color, (Color{GREEN[0], GREEN[1], GREEN[2], 1}));
  ASSERT_TRUE(rect->color_spec.has_value());
  EXPECT_EQ(rect->color_spec->stops[1], RED);
  EXPECT_EQ(rect->rotation_z, 0);

  o.color_spec = ColorSpec::solid(GREEN);  // one stop: the plain colour wins
  r.reset();
  draw_line(r, o);
  EXPECT_EQ(r.rectangles().at(0)->color, (Color{BLUE[0], BLUE[1], BLUE[2], 1}));
  EXPECT_FALSE(r.rectangles().at(0)->color_spec.has_value());
}

// ---- textures ----------------------------------------------------------------------------------------------

class TextureBodyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    set_texture_base_dir(dir.path());
    set_user_texture_paths_allowed(false);
    // Two tests write a different poster.png under the same name, so an image kept from an earlier
    // test must not answer for the new one.
    clear_texture_cache();
  }
  void TearDown() override {
    clear_texture_cache();
    // The folder is a member of the fixture and goes away after this method, so the texture code
    // must not keep pointing at it.
    set_texture_base_dir({});
  }
  // A w x h PNG of one colour in the designer's stored backgrounds folder.
  std::filesystem::path write_image(const std::string& name, int w, int h, std::array<std::uint8_t, 4> rgba) {
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w * h * 4));
    for (std::size_t i = 0; i < px.size(); ++i) px[i] = rgba[i % 4];
    const auto path = dir.path() / "assets" / "textures" / name;
    // An ASSERT can't stand here because it returns without a value, and this function has to
    // return a path.
    EXPECT_TRUE(testing::write_png(path, w, h, px));
    // The texture key contains the resolved path, so a temporary folder reached through a link
    // would otherwise not match. The file has to exist, or this call throws.
    return std::filesystem::canonical(path);
  }
  EditorObject texture(std::string path) {
    EditorObject o{.name = "Poster", .kind = std::string(model::KIND_TEXTURE)};
    o.x = 100;
    o.y = 80;
    o.rect_w = 40;
    o.rect_h = 20;
    o.rotation = 30;
    o.texture_path = std::move(path);
    return o;
  }
  testing::TempDir dir;
};

TEST_F(TextureBodyTest, LoadedTextureIsAnImageRectKeyedByNameAndPath) {
  const auto path = write_image("poster.png", 4, 2, {200, 10, 10, 255});
  // The spaces around the name are trimmed before the lookup, and the bare name is found in the
  // stored textures folder.
  EditorObject o = texture("  poster.png ");
  RecordingRenderer r;
  draw_texture(r, o);
  ASSERT_EQ(r.calls.size(), 1u);
  const auto* img = r.image_rects().at(0);
  EXPECT_EQ(img->texture_key, "scene_tex::Poster::" + path.string());
  // The corners are those of the unturned 40 x 20 box around (100, 80): 100 - 20 = 80 and 80 - 10
  // = 70, up to 120 and 90.
  EXPECT_EQ(*img->corner_0, (Vec3{80, 70, 0}));
  EXPECT_EQ(*img->corner_3, (Vec3{120, 90, 0}));
  EXPECT_EQ(img->tex_w, 4);
  EXPECT_EQ(img->tex_h, 2);
  ASSERT_TRUE(img->rgba_bytes);
  EXPECT_EQ(img->rgba_bytes->size(), 4u * 2 * 4);
  EXPECT_EQ((*img->rgba_bytes)[0], 200);
  EXPECT_FALSE(img->background);
  EXPECT_FALSE(img->overlay);
}

TEST_F(TextureBodyTest, EmptyOrMissingPathDrawsTheGreyPlaceholderUnturned) {
  // An empty path, one that is blank once trimmed, and a name with no file behind it all end at
  // the same placeholder.
  for (std::string path : {"", "   ", "nowhere.png"}) {
    EditorObject o = texture(path);
    o.rect_w = 0;  // 64 when absent
    o.rect_h = 2;  // at least 4
    RecordingRenderer r;
    draw_texture(r, o);
    ASSERT_EQ(r.calls.size(), 1u) << path;
    const auto* rect = r.rectangles().at(0);
    EXPECT_EQ(rect->color, (Color{0.35, 0.35, 0.4, 1}));
    EXPECT_TRUE(rect->fill);
    EXPECT_EQ(rect->lengths->width, 64);
    EXPECT_EQ(rect->lengths->height, 4);
    // The object is stored with a rotation of 30 degrees, and the placeholder ignores it.
    EXPECT_EQ(rect->rotation_z, 0);
  }
}

TEST_F(TextureBodyTest, ZeroOpacityDrawsNoTexture) {
  // The image exists, so an empty recording can only come from the opacity; a missing file would
  // have drawn the placeholder.
  write_image("poster.png", 2, 2, {0, 0, 0, 255});
  EditorObject o = texture("poster.png");
  o.transparency = 0;
  RecordingRenderer r;
  draw_texture(r, o);
  EXPECT_TRUE(r.calls.empty());
}

TEST_F(TextureBodyTest, WallpaperTextureLiesUnderEverySolidAndColourModeDrawsARectangle) {
  const auto path = write_image("wall.png", 3, 3, {1, 2, 3, 255});
  model::EditorSettings settings;
  // The mode is matched without regard to case or surrounding spaces.
  settings.scene_background_mode = " TEXTURE ";
  settings.scene_background_texture = "wall.png";
  RecordingRenderer r;
  draw_scene_background(r, &settings);
  ASSERT_EQ(r.calls.size(), 1u);
  const auto* img = r.image_rects().at(0);
  EXPECT_TRUE(img->background);
  EXPECT_EQ(img->texture_key, "scene_bg::" + path.string());
  EXPECT_EQ(*img->corner_0, (Vec3{0, 0, 0}));
  EXPECT_EQ(*img->corner_3, (Vec3{1500, 1500, 0}));

  settings.scene_background_texture = "missing.png";  // texture mode without a file: the colour
  settings.scene_background_color = {0.2, 0.3, 0.4};
  r.reset();
  draw_scene_background(r, &settings);
  ASSERT_EQ(r.rectangles().size(), 1u);
  EXPECT_EQ(r.rectangles()[0]->color, (Color{0.2, 0.3, 0.4, 1}));
  // The colour fallback covers the same square from (0, 0) to (1500, 1500) as the texture does,
  // with square corners.
  EXPECT_EQ(*r.rectangles()[0]->corner_3, (Vec3{1500, 1500, 0}));
  EXPECT_EQ(r.rectangles()[0]->corner_radius, 0);

  r.reset();
  // Without settings there is no default wallpaper: nothing at all is queued.
  draw_scene_background(r, nullptr);
  EXPECT_TRUE(r.calls.empty());
}

}  // namespace
}  // namespace morlo::scene
