// The placing tools: what each press makes, the defaults written back, the selection and the bottom
// strip's reveal, the texture tool's browser and image size, the press with no tool, and placement
// at the forest root.
#include "designer/interaction/placement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "designer/actions/nudge.h"
#include "designer/actions/rgb_edits.h"
#include "designer/actions/tests/fixture.h"
#include "designer/model/designer_paths.h"
#include "designer/model/layer_colors.h"
#include "designer/scene/textures.h"
#include "tests/support/png_writer.h"
#include "tests/support/temp_dir.h"

namespace morlo::interaction {
namespace {

namespace fs = std::filesystem;
using actions::testing::Project;
using model::EditorObject;

// Arms a tool and presses the points, console output dropped; the result of the last press.
bool place(Project& p, std::string_view tool, std::initializer_list<model::Point2> presses) {
  // Selecting comes before the presses, so a test that continues an unfinished placement calls
  // place_or_scene_click directly instead of place(), which would select the tool again.
  actions::select_tool(p.model, p.session, tool);
  bool taken = false;
  ::testing::internal::CaptureStdout();
  // The result is overwritten by each press, so an earlier press that was not taken does not show;
  // an empty list of presses returns false.
  for (const model::Point2& at : presses) taken = place_or_scene_click(p.model, p.settings, p.session, at.x, at.y);
  ::testing::internal::GetCapturedStdout();
  return taken;
}

// Returns the objects in the order of the state's list, which the grid and polygon tests rely on
// to find the primary first. The pointers are borrowed, so they last only as long as the objects
// stay in the state.
std::vector<EditorObject*> of_kind(Project& p, std::string_view kind) {
  std::vector<EditorObject*> out;
  for (auto& o : p.state().objects) {
    if (o->kind == kind) out.push_back(o.get());
  }
  return out;
}

// The one object made, selected alone, with the tool disarmed.
EditorObject& only_made(Project& p, std::string_view kind) {
  const auto made = of_kind(p, kind);
  EXPECT_EQ(made.size(), 1u);
  // A function that returns a reference cannot use ASSERT, which returns void, so an empty result
  // throws and ends the test before made[0] is read.
  if (made.empty()) throw std::runtime_error("nothing made");
  EXPECT_EQ(p.model.selected_object, model::object_key(*made[0]));
  EXPECT_EQ(p.session.multi_objects, (std::set<std::string>{model::object_key(*made[0])}));
  EXPECT_FALSE(p.session.selected_tool);
  return *made[0];
}

// The presses (300,200) and (302,202) span 2 by 2. The size is raised to the 4 pixel minimum while
// the centre stays on the midpoint, (300+302)/2 = 301 and (200+202)/2 = 201.
TEST(PlacementTest, RectangleFromPressesTwoPixelsApartIsFourByFourOnTheirMidpoint) {
  Project p;
  actions::select_tool(p.model, p.session, "rectangle");
  ::testing::internal::CaptureStdout();
  EXPECT_TRUE(place_or_scene_click(p.model, p.settings, p.session, 300, 200));
  // The first press stores the start point and the default corner but makes no object; the pending
  // start is what tells the next press that it is the second corner.
  EXPECT_EQ(p.session.rect_place_start, (model::Point2{300, 200}));
  EXPECT_EQ(p.settings.default_rect_x0, 300);
  EXPECT_TRUE(of_kind(p, model::KIND_RECTANGLE).empty());
  EXPECT_TRUE(place_or_scene_click(p.model, p.settings, p.session, 302, 202));
  const std::string out = ::testing::internal::GetCapturedStdout();
  EditorObject& r = only_made(p, model::KIND_RECTANGLE);
  EXPECT_EQ(r.rect_w, 4);
  EXPECT_EQ(r.rect_h, 4);
  EXPECT_EQ(r.x, 301);
  EXPECT_EQ(r.y, 201);
  // The start must be emptied once the rectangle exists, or the next press with this tool would
  // count as a second corner.
  EXPECT_FALSE(p.session.rect_place_start);
  EXPECT_EQ(p.settings.default_rect_w, 4);
  // The first press wrote the raw 300 here. Finishing replaces it with the corner of the object as
  // made, after the minimum size was applied, so the test compares with the object and not with
  // the press.
  EXPECT_EQ(p.settings.default_rect_x0, r.rect_x0);
  EXPECT_EQ(p.settings.default_rect_y1, r.rect_y1);
  EXPECT_NE(out.find("[place] rect corner1 (300,200)\n"), std::string::npos) << out;
  EXPECT_NE(out.find("[place] " + r.name + " 4x4 at (301,201)\n"), std::string::npos) << out;
  // Shown in its bottom column with its rename open.
  EXPECT_TRUE(p.session.editing_text);
  EXPECT_EQ(p.session.edit_buffer, r.name);
  EXPECT_TRUE(p.session.dirty.contains("states"));
}

TEST(PlacementTest, RectangleIsCappedAndTakesTheCreatePanelsColour) {
  Project p;
  // The colour the Create panel writes is the colour placed, a near-black one included.
  actions::set_create_color(p.settings, "rectangle", ColorSpec::solid({0.01, 0.0, 0.02}));
  // From -400 to 1700 is 2100 wide, which comes out as 1500. The height, 120 - 100 = 20, is within
  // the limits and is kept.
  ASSERT_TRUE(place(p, "rectangle", {{-400, 100}, {1700, 120}}));
  EditorObject& r = only_made(p, model::KIND_RECTANGLE);
  EXPECT_EQ(r.rect_w, 1500);
  EXPECT_EQ(r.rect_h, 20);
  // The colour is held both as the first layer's colour and as the object's plain colour, so both
  // are checked; a mismatch would show one colour in one place and another elsewhere.
  EXPECT_EQ(color_primary(r.rect_layer_colors.at(0)), color_primary(actions::create_kind_color(p.settings, "rectangle")));
  EXPECT_EQ(r.color, (Rgb{0.01, 0.0, 0.02}));
}

TEST(PlacementTest, LineEndsAreRoundedAndWrittenBack) {
  Project p;
  p.settings.default_line_thickness = 5;
  // 100.4 rounds down to 100 and 200.6 rounds up to 201, and the rounded values go to both the
  // pending start and the defaults.
  ASSERT_TRUE(place(p, "line", {{100.4, 200.6}}));
  EXPECT_EQ(p.session.line_place_start, (model::Point2{100, 201}));
  EXPECT_EQ(p.settings.default_line_x0, 100);
  EXPECT_EQ(p.settings.default_line_y0, 201);
  EXPECT_EQ(p.session.selected_tool, "line");  // still armed between the presses
  ::testing::internal::CaptureStdout();
  // Pressed directly because place() would select the tool again between the two ends of the line.
  place_or_scene_click(p.model, p.settings, p.session, 300, 200);
  ::testing::internal::GetCapturedStdout();
  EditorObject& l = only_made(p, model::KIND_LINE);
  // The extra parentheses keep the commas inside the braces from being read as separate macro
  // arguments.
  EXPECT_EQ((std::array{l.x0, l.y0, l.x1, l.y1}), (std::array{100.0, 201.0, 300.0, 200.0}));
  EXPECT_EQ(l.line_width, 5);
  EXPECT_EQ((std::array{p.settings.default_line_x0, p.settings.default_line_y0, p.settings.default_line_x1,
                        p.settings.default_line_y1}),
            (std::array{100.0, 201.0, 300.0, 200.0}));
  EXPECT_FALSE(p.session.line_place_start);
}

// The points gather in triangle_place_pts, and the defaults are written as the presses come in, so
// default_tri_x1 is already 500 while no triangle exists yet.
TEST(PlacementTest, TriangleTakesThreePressesAndWritesAllThreePoints) {
  Project p;
  p.settings.default_tri_layers = 2;
  ASSERT_TRUE(place(p, "triangle", {{400, 100}, {500, 100}}));
  EXPECT_EQ(p.session.triangle_place_pts.size(), 2u);
  EXPECT_EQ(p.settings.default_tri_x1, 500);
  EXPECT_TRUE(of_kind(p, model::KIND_TRIANGLE).empty());
  ::testing::internal::CaptureStdout();
  place_or_scene_click(p.model, p.settings, p.session, 450, 200);
  ::testing::internal::GetCapturedStdout();
  EditorObject& t = only_made(p, model::KIND_TRIANGLE);
  EXPECT_EQ((std::array{t.tx0, t.ty0, t.tx1, t.ty1, t.tx2, t.ty2}), (std::array{400.0, 100.0, 500.0, 100.0, 450.0, 200.0}));
  EXPECT_EQ(t.tri_layers, 2);
  // The layer colours must match the layer count, here two, because a layer is looked up by its
  // index.
  EXPECT_EQ(t.tri_layer_colors.size(), 2u);
  EXPECT_EQ(p.settings.default_tri_x2, 450);
  EXPECT_EQ(p.settings.default_tri_y2, 200);
  EXPECT_TRUE(p.session.triangle_place_pts.empty());
}

// Holds the settings a polygon is placed with and what must come out: sides_default is the stored
// setting, while sides and radius are the results after limits and fallbacks.
struct PolygonCase {
  const char* name;
  int sides_default;
  // An empty optional stands for a size that was not set, which is a different case from 0.0.
  std::optional<double> size_x, size_y;
  int sides;
  double radius;
};
class PolygonPlacement : public ::testing::TestWithParam<PolygonCase> {};

// A polygon is not an object of its own but one triangle per side. Point 0 of each triangle is the
// pressed centre, and points 1 and 2 lie on the rim.
TEST_P(PolygonPlacement, FanOfTrianglesAroundThePress) {
  const PolygonCase& c = GetParam();
  Project p;
  p.settings.default_poly_sides = c.sides_default;
  p.settings.default_poly_size_x = c.size_x;
  p.settings.default_poly_size_y = c.size_y;
  ASSERT_TRUE(place(p, "polygon", {{500, 500}}));
  const auto tris = of_kind(p, model::KIND_TRIANGLE);
  // This has to stop the test on a mismatch, since tris[0] is read straight after.
  ASSERT_EQ(tris.size(), static_cast<std::size_t>(c.sides));
  // Vertex 0 straight above the centre, the next clockwise on screen (to the right).
  EXPECT_NEAR(tris[0]->tx1, 500, 1e-9);
  // Screen y grows downwards, so the top vertex is at 500 minus the radius; a radius of 15 puts it
  // at 485.
  EXPECT_NEAR(tris[0]->ty1, 500 - c.radius, 1e-9);
  // Pins the winding: with the first vertex at the top, a second one to the right of the centre
  // means clockwise on screen.
  EXPECT_GT(tris[0]->tx2, 500);
  for (const EditorObject* t : tris) {
    EXPECT_EQ(t->tx0, 500);
    EXPECT_EQ(t->ty0, 500);
    EXPECT_NEAR(std::hypot(t->tx1 - 500, t->ty1 - 500), c.radius, 1e-9);
  }
  // The first triangle is the primary while the whole fan is selected, so only_made, which expects
  // a single selected object, cannot be used here.
  EXPECT_EQ(p.model.selected_object, model::object_key(*tris[0]));
  EXPECT_EQ(p.session.multi_objects.size(), static_cast<std::size_t>(c.sides));
  EXPECT_EQ(p.settings.default_poly_x, 500);
  EXPECT_FALSE(p.session.selected_tool);
}
// The radius is half the larger size. No size gives 60, sizes 30 and 0 give 15, sizes 2 and 3 are
// raised to 8 and give 4, and 40 and 90 give 45. A side count of 2 becomes 3, the least that
// encloses an area.
INSTANTIATE_TEST_SUITE_P(Sizes, PolygonPlacement,
                         ::testing::Values(PolygonCase{"two_sides_make_three", 2, std::nullopt, std::nullopt, 3, 60},
                                           PolygonCase{"size_thirty", 5, 30.0, 0.0, 5, 15},
                                           PolygonCase{"tiny_size_at_least_eight", 6, 2.0, 3.0, 6, 4},
                                           PolygonCase{"larger_of_two", 4, 40.0, 90.0, 4, 45}),
                         [](const auto& info) { return std::string(info.param.name); });

// The box reaches 50 to each side of the press, so 500 becomes 450 to 550. The lines are made in
// the order top, right, bottom, left, then the vertical and the horizontal midline, and the order
// matters because lines[0] becomes the primary.
TEST(PlacementTest, GridIsABoxWithItsMidlinesTopEdgePrimary) {
  Project p;
  ASSERT_TRUE(place(p, "grid", {{500, 500}}));
  const auto lines = of_kind(p, model::KIND_LINE);
  // Guards the loop below, which indexes six lines without checking again.
  ASSERT_EQ(lines.size(), 6u);
  const std::vector<std::array<double, 4>> expected = {{450, 450, 550, 450}, {550, 450, 550, 550},
                                                       {550, 550, 450, 550}, {450, 550, 450, 450},
                                                       {500, 450, 500, 550}, {450, 500, 550, 500}};
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_EQ((std::array{lines[i]->x0, lines[i]->y0, lines[i]->x1, lines[i]->y1}), expected[i]) << i;
    EXPECT_EQ(lines[i]->line_width, 2);
  }
  EXPECT_EQ(p.model.selected_object, model::object_key(*lines[0]));
  EXPECT_EQ(p.session.multi_objects.size(), 6u);
  EXPECT_EQ(p.settings.default_grid_x, 500);
  EXPECT_FALSE(p.session.editing_text);  // no bottom-strip rename for the grid
}

TEST(PlacementTest, ListIsCentredOnThePressWithItsDefaults) {
  Project p;
  // Zero rows and a zero font size count as not set, so the list falls back to 12 rows and size
  // 18.
  p.settings.default_list_rows = 0;
  p.settings.default_list_font_size = 0;
  p.settings.default_list_bg_title = {0.5, 0.1, 0.1};
  // This default is stored as JSON in extra, not in a typed field like the title colour, so it
  // covers the second route by which a colour reaches the new list.
  p.settings.extra["default_list_border_color"] = Json::array({0.1, 0.9, 0.1});
  actions::select_tool(p.model, p.session, "list");
  ::testing::internal::CaptureStdout();
  ASSERT_TRUE(place_or_scene_click(p.model, p.settings, p.session, 700, 600));
  const std::string out = ::testing::internal::GetCapturedStdout();
  EditorObject& l = only_made(p, model::KIND_LIST);
  EXPECT_EQ(l.x, 700);
  EXPECT_EQ(l.y, 600);
  EXPECT_EQ(l.list_rows, 12);
  EXPECT_EQ(l.font_size, 18);
  EXPECT_EQ(l.list_bg_title, (Rgb{0.5, 0.1, 0.1}));
  EXPECT_EQ(l.list_border_color, (Rgb{0.1, 0.9, 0.1}));
  // The size depends on measured text, so the expected line is built from the list's own rounded
  // width and height instead of fixed numbers.
  EXPECT_NE(out.find("[place] list " + l.name + " auto " + std::to_string(std::lround(l.list_w)) + "x" +
                     std::to_string(std::lround(l.list_h)) + " rows=12 wrap=False\n"),
            std::string::npos)
      << out;
}

TEST(PlacementTest, TextboxOpensItsTextEditInTheScene) {
  Project p;
  // A top padding of 0 falls back to 20. A border width of 0 with the border on takes the
  // rectangle width, 3, so the 3 below comes from default_rect_width.
  p.settings.default_textbox_pad_top = 0;
  p.settings.default_textbox_border = true;
  p.settings.default_textbox_border_width = 0;
  p.settings.default_rect_width = 3;
  ASSERT_TRUE(place(p, "textbox", {{640, 360}}));
  EditorObject& t = only_made(p, model::KIND_TEXTBOX);
  EXPECT_EQ(t.x, 640);
  EXPECT_EQ(t.y, 360);
  EXPECT_EQ(t.pad_top, 20);
  EXPECT_EQ(t.border_width, 3);
  EXPECT_EQ(t.rect_width, 3);
  EXPECT_EQ(p.settings.default_textbox_x, 640);
  EXPECT_TRUE(p.session.editing_text);
  // The target is tested through the scene's own helper, so the test does not depend on how the
  // target string is spelled.
  EXPECT_TRUE(scene::edit_target_names_textbox(p.session.edit_target)) << p.session.edit_target;
  EXPECT_TRUE(p.session.dirty.contains("scene_sel"));
}

TEST(PlacementTest, TextureWithoutAnImageOpensThePickerAndStaysArmed) {
  morlo::testing::TempDir dir;
  // The designer directory is shared by the whole process, so the old one is kept and put back for
  // the tests that run after this one.
  const fs::path old_dir = model::designer_dir();
  model::set_designer_dir(dir.path());
  Project p;
  actions::select_tool(p.model, p.session, "texture");
  ::testing::internal::CaptureStdout();
  // The press counts as taken although nothing is placed, because it opened the browser.
  EXPECT_TRUE(place_or_scene_click(p.model, p.settings, p.session, 500, 500));
  const std::string out = ::testing::internal::GetCapturedStdout();
  model::set_designer_dir(old_dir);
  EXPECT_EQ(p.session.modal, "texture_browser");
  EXPECT_EQ(p.session.modal_title, "Pick texture");
  EXPECT_EQ(p.session.texture_browser_purpose, "create_texture");
  EXPECT_TRUE(of_kind(p, model::KIND_TEXTURE).empty());
  EXPECT_EQ(p.session.selected_tool, "texture");
  EXPECT_NE(out.find("[place] texture \u2014 pick an asset first\n"), std::string::npos) << out;
}

// Gives the pixel size of the image on disk and the size the placed object must have.
struct TextureSizeCase {
  const char* name;
  int width, height;  // 0: no image file
  double placed_w, placed_h;
};
class TexturePlacement : public ::testing::TestWithParam<TextureSizeCase> {};

TEST_P(TexturePlacement, ImageSizeScaledToFit) {
  const TextureSizeCase& c = GetParam();
  morlo::testing::TempDir dir;
  const fs::path old_dir = model::designer_dir();
  model::set_designer_dir(dir.path());
  scene::set_texture_base_dir(dir.path());
  if (c.width > 0) {
    // Four bytes per pixel, so the 2048 by 1024 case needs 8,388,608 bytes. The cast comes first
    // so that the whole product is computed as size_t.
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(c.width) * c.height * 4, 200);
    ASSERT_TRUE(morlo::testing::write_png(dir.path() / "assets/textures/pic.png", c.width, c.height, rgba));
  }
  Project p;
  // The spaces around the path are there to be trimmed: the object below must hold the path
  // without them.
  p.settings.default_texture_path = " assets/textures/pic.png ";
  // The result is kept and asserted after the shared directories are restored, because a failing
  // ASSERT here would leave the test before those lines.
  const bool taken = place(p, "texture", {{700, 700}});
  scene::set_texture_base_dir({});
  // The cases share one relative path, so an image cached by one case could otherwise give its
  // size to the next.
  scene::clear_texture_cache();
  model::set_designer_dir(old_dir);
  ASSERT_TRUE(taken);
  EditorObject& t = only_made(p, model::KIND_TEXTURE);
  EXPECT_EQ(t.rect_w, c.placed_w);
  EXPECT_EQ(t.rect_h, c.placed_h);
  EXPECT_EQ(t.x, 700);
  EXPECT_EQ(t.texture_path, "assets/textures/pic.png");
}
// 2048 by 1024 is scaled by a quarter to 512 by 256, which keeps its proportions. 64 by 32 already
// fits and is not enlarged. Without a readable file the size falls back to 128 by 128.
INSTANTIATE_TEST_SUITE_P(Sizes, TexturePlacement,
                         ::testing::Values(TextureSizeCase{"wide_scaled_down", 2048, 1024, 512, 256},
                                           TextureSizeCase{"small_kept", 64, 32, 64, 32},
                                           TextureSizeCase{"unreadable_is_128", 0, 0, 128, 128}),
                         [](const auto& info) { return std::string(info.param.name); });

// The same press gives both answers: false when nothing is selected, so a caller can go on, and
// true when it had a selection to clear.
TEST(PlacementTest, NoToolClearsASelectionOrIsNotTaken) {
  Project p;
  EXPECT_FALSE(place_or_scene_click(p.model, p.settings, p.session, 10, 10));
  EditorObject& r = p.rect("R", 100, 100);
  p.model.selected_object = model::object_key(r);
  p.session.multi_objects = {model::object_key(r)};
  EXPECT_TRUE(place_or_scene_click(p.model, p.settings, p.session, 10, 10));
  EXPECT_FALSE(p.model.selected_object);
  EXPECT_TRUE(p.session.multi_objects.empty());
}

TEST(PlacementTest, EmptyProjectAtTheForestRootGetsARootStateFirst) {
  Project p;
  p.empty_forest();
  // Set directly, without select_tool, so the press itself has to cope with there being no state
  // to place into.
  p.session.selected_tool = "grid";  // armed before the forest was emptied
  ::testing::internal::CaptureStdout();
  ASSERT_TRUE(place_or_scene_click(p.model, p.settings, p.session, 500, 500));
  ::testing::internal::GetCapturedStdout();
  ASSERT_EQ(p.model.states.size(), 1u);
  EXPECT_FALSE(p.model.at_forest_root());
  // The new state must be entered as well as created; otherwise the grid would have no current
  // state to go into.
  EXPECT_EQ(p.model.state_path, std::vector<int>{0});
  EXPECT_EQ(of_kind(p, model::KIND_LINE).size(), 6u);
}

TEST(PlacementTest, ChoosingAToolDropsAHalfDonePlacement) {
  Project p;
  // Two of three points are left pending. If they survived the change of tool, the press at
  // (100,100) would complete a triangle starting at 10 instead of 100.
  ASSERT_TRUE(place(p, "triangle", {{10, 10}, {20, 20}}));
  actions::select_tool(p.model, p.session, "rectangle");
  EXPECT_TRUE(p.session.triangle_place_pts.empty());
  ASSERT_TRUE(place(p, "triangle", {{100, 100}, {200, 100}, {150, 50}}));
  const auto tris = of_kind(p, model::KIND_TRIANGLE);
  ASSERT_EQ(tris.size(), 1u);
  EXPECT_EQ(tris[0]->tx0, 100);
}

}  // namespace
}  // namespace morlo::interaction
