// designer/scene/tests/scene_pass_test.cpp — the designer's scene pass against the recording
// renderer: textboxes after every other kind, the wallpaper alone without a state, selection chrome
// by kind in edit mode only, the primary's rotate and resize handles, the typed text and caret of an
// inline edit, a list's scroll bar kept in its own pass, and a failing object reported and skipped.
#include "designer/scene/scene_pass.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "designer/model/geometry.h"
#include "designer/scene/caret_layout.h"
#include "designer/scene/list_layout.h"
#include "designer/scene/resize_gizmo.h"
#include "designer/scene/rotate_gizmo.h"
#include "designer/scene/textbox_draw.h"
#include "shared_engine/font_registry.h"
#include "tests/support/recording_renderer/recording_renderer.h"

namespace morlo::scene {
namespace {

using morlo::testing::DrawCall;
using morlo::testing::RecordingRenderer;

// x and y are the centre. The size is set before the sync call, so the sync sees the final width
// and height. The one solid layer colour is what tests look for to recognise a rectangle's body
// among the recorded calls.
EditorObject rect(const char* name, double x, double y, double w = 100, double h = 50) {
  EditorObject o{.name = name, .kind = std::string(model::KIND_RECTANGLE), .x = x, .y = y};
  o.rect_w = w;
  o.rect_h = h;
  o.rect_layer_colors = {ColorSpec::solid({0.5, 0.1, 0.1})};
  model::rectangle_sync_from_center(o);
  return o;
}

// Without a border the box is drawn as text alone. Tests that need a rectangle from a textbox set
// border themselves.
EditorObject textbox(const char* name, double x, double y, const char* text = "Go") {
  return EditorObject{.name = name, .kind = std::string(model::KIND_TEXTBOX), .x = x, .y = y, .text = text};
}

// gtest builds a fresh fixture for each test, so the model, selection and recorded calls start
// empty. The default session is already in edit mode, which is why only the play mode test sets
// edit_mode. Within one test the recorder keeps adding calls until rr.reset(), so a test that
// draws twice and counts must reset in between.
class ScenePassTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { engine::reset_font_folders(); }

  // Frames are told apart by exact colour among the unfilled rectangles: SEL_GREEN for selection,
  // HB_MAGENTA for hitboxes. The pointers refer to recorded calls, so collect them again after a
  // reset or another draw.
  std::vector<const engine::RectangleOptions*> frames_of(const engine::Color& color) const {
    std::vector<const engine::RectangleOptions*> out;
    for (const auto* r : rr.rectangles()) {
      if (!r->fill && r->color == color) out.push_back(r);
    }
    return out;
  }
  // Corner squares share the filled rectangle call with object bodies, so colour and width
  // together pick them out. Testing corner_0 first skips rectangles given by centre and lengths,
  // and the tolerance absorbs rounding when a corner is computed from a rotated position.
  std::vector<const engine::RectangleOptions*> sel_squares() const {
    std::vector<const engine::RectangleOptions*> out;
    for (const auto* r : rr.rectangles()) {
      if (r->fill && r->color == SEL_HANDLE_COLOR && r->corner_0 &&
          std::fabs(r->corner_3->x - r->corner_0->x - SEL_HANDLE_SIZE) < 1e-9) {
        out.push_back(r);
      }
    }
    return out;
  }

  EditorModel model;
  Session session;
  model::EditorSettings settings;
  RecordingRenderer rr;
};

TEST_F(ScenePassTest, WithoutAStateOnlyTheWallpaperIsDrawn) {
  model::append_object(model.current(), rect("r", 10, 10));
  draw_scene_geometry(rr, nullptr, &session, &settings);
  ASSERT_EQ(rr.calls.size(), 1u);
  // The single call must be the wallpaper and not the appended rectangle, whose right edge lies at
  // 60.
  EXPECT_EQ(rr.rectangles()[0]->corner_3->x, 1500);
  rr.reset();
  // A model with an empty state path has no state to draw, so the result must match the null model
  // above.
  model.state_path.clear();
  draw_scene_geometry(rr, &model, &session, &settings);
  EXPECT_EQ(rr.calls.size(), 1u);
  rr.reset();
  // The wallpaper is drawn from the settings, so without them nothing is left. Later tests pass
  // null settings for this reason: their counts then hold only objects and chrome.
  draw_scene_geometry(rr, nullptr, nullptr, nullptr);
  EXPECT_TRUE(rr.calls.empty());
}

TEST_F(ScenePassTest, BorderedTextboxEarlierInTheListIsStillQueuedAfterTheRectangle) {
  EditorObject tb = textbox("label", 100, 100);
  tb.border = true;
  tb.rect_layer_colors = {ColorSpec::solid({0.9, 0.9, 0.2})};
  // The textbox is appended first on purpose. Plain list order would queue its yellow rectangle
  // under the red one, so the test fails if the pass stops deferring textboxes.
  model::append_object(model.current(), tb);
  model::append_object(model.current(), rect("back", 100, 100));
  draw_scene_geometry(rr, &model, nullptr, nullptr);
  const auto rects = rr.rectangles();
  ASSERT_EQ(rects.size(), 2u);
  EXPECT_EQ(rects[0]->color, (engine::Color{0.5, 0.1, 0.1, 1}));  // the rectangle
  EXPECT_EQ(rects[1]->color, (engine::Color{0.9, 0.9, 0.2, 1}));  // then the textbox's own rectangle
  EXPECT_EQ(rr.sequence().back(), DrawCall::Textbox);
}

TEST_F(ScenePassTest, SelectedRectangleGetsFrameCornersHitboxAndBothHandles) {
  EditorObject r = rect("r", 200, 200, 100, 50);
  r.has_hitbox = true;
  r.rotation = 30;
  auto& added = model::append_object(model.current(), r);
  model.selected_object = model::object_key(added);
  draw_scene_geometry(rr, &model, &session, nullptr);
  const auto green = frames_of(SEL_GREEN);
  ASSERT_EQ(green.size(), 1u);
  // The selection frame stands 2 units outside the object on each side: 100 + 2 * 2 = 104 and 50 +
  // 2 * 2 = 54. The hitbox frame below keeps the object's own width of 100.
  EXPECT_DOUBLE_EQ(green[0]->lengths->width, 104);
  EXPECT_DOUBLE_EQ(green[0]->lengths->height, 54);
  // The object stores degrees and the renderer takes radians of the opposite sign, so 30 becomes
  // about -0.5236.
  EXPECT_NEAR(green[0]->rotation_z, -30 * M_PI / 180, 1e-12);
  EXPECT_DOUBLE_EQ(green[0]->width, 2);
  const auto magenta = frames_of(HB_MAGENTA);
  ASSERT_EQ(magenta.size(), 1u);
  EXPECT_DOUBLE_EQ(magenta[0]->lengths->width, 100);
  EXPECT_DOUBLE_EQ(magenta[0]->width, 1.5);
  const auto squares = sel_squares();
  ASSERT_EQ(squares.size(), 4u);
  const auto corners = model::rectangle_world_corners(added);
  // A square is centred on its corner, so adding half its side, 4, to its first corner must give
  // the rotated world corner. Squares at the unrotated corners would fail here.
  EXPECT_NEAR(squares[0]->corner_0->x + 4, corners[0].x, 1e-9);
  EXPECT_NEAR(squares[0]->corner_0->y + 4, corners[0].y, 1e-9);
  EXPECT_EQ(rr.count(DrawCall::Polygon), 8u);  // four resize handles
  EXPECT_EQ(rr.count(DrawCall::Line), 1u);     // the rotation stem
  EXPECT_EQ(rr.count(DrawCall::Textbox), 0u);  // no angle label unless rotating
}

TEST_F(ScenePassTest, PlayModePreviewDrawsNoChrome) {
  auto& added = model::append_object(model.current(), rect("r", 200, 200));
  model.selected_object = model::object_key(added);
  session.edit_mode = false;
  // The object is both the primary and in the multi selection, so neither route may bring the
  // chrome back outside edit mode.
  session.multi_objects = {model::object_key(added)};
  draw_scene_geometry(rr, &model, &session, nullptr);
  EXPECT_EQ(rr.calls.size(), 1u);  // the rectangle's body only
}

TEST_F(ScenePassTest, RotateDragShowsTheAngleLabelWithTheRotationField) {
  EditorObject r = rect("r", 200, 200);
  r.rotation = 44.5;
  auto& added = model::append_object(model.current(), r);
  model.selected_object = model::object_key(added);
  session.rotate_active = true;
  draw_scene_geometry(rr, &model, &session, nullptr);
  // The half degree is dropped: 44.5 reads 44, not 45.
  EXPECT_THAT(rr.texts(), ::testing::ElementsAre("44\u00b0"));
}

TEST_F(ScenePassTest, SelectedLineShowsTwoSquaresAndNoGreenFrameTextureNothing) {
  EditorObject l{.name = "l", .kind = std::string(model::KIND_LINE)};
  l.x0 = 10, l.y0 = 20, l.x1 = 110, l.y1 = 20;
  model::line_sync_from_endpoints(l);
  EditorObject t{.name = "t", .kind = std::string(model::KIND_TEXTURE), .x = 400, .y = 400};
  auto& line = model::append_object(model.current(), l);
  auto& tex = model::append_object(model.current(), t);
  // Both are selected through multi_objects and there is no primary, so no rotate or resize
  // handles join in. The two squares belong to the line, and the texture adds none.
  session.multi_objects = {model::object_key(line), model::object_key(tex)};
  draw_scene_geometry(rr, &model, &session, nullptr);
  EXPECT_EQ(sel_squares().size(), 2u);
  EXPECT_TRUE(frames_of(SEL_GREEN).empty());
  EXPECT_TRUE(frames_of(HB_MAGENTA).empty());
}

TEST_F(ScenePassTest, SelectingByObjectKeyDoesNotFrameASameNamedObjectOfAnotherKind) {
  auto& r = model::append_object(model.current(), rect("Back", 100, 100));
  EditorObject tb = textbox("Back", 600, 600);
  model::append_object(model.current(), tb);
  // The literal is split because a hex escape takes as many hex digits as follow it. Written in
  // one piece, the B, a and c of Back would be read as part of the escape.
  session.multi_objects = {"textbox\x1f" "Back"};
  draw_scene_geometry(rr, &model, &session, nullptr);
  const auto green = frames_of(SEL_GREEN);
  ASSERT_EQ(green.size(), 1u);
  // The wide tolerance allows for a text box whose measured centre is not exactly at x, while the
  // rectangle is 500 away.
  EXPECT_NEAR(green[0]->center->x, 600, 30);  // the textbox's box, not the rectangle at 100
  EXPECT_TRUE(sel_squares().empty());          // a textbox has no corner squares
  EXPECT_FALSE(is_selected(model, &session, r));
  // A bare name selects the first object of that name in the list.
  session.multi_objects = {"Back"};
  EXPECT_TRUE(is_selected(model, &session, r));
  EXPECT_FALSE(is_selected(model, &session, *model.current().objects[1]));
}

// A large selection in every reference form frames exactly the objects is_selected names, frame
// after frame: keys frame every object with that key, a bare name or an ObjectRef only the first
// object it finds, a stale reference nothing.
TEST_F(ScenePassTest, ALargeMixedSelectionFramesExactlyTheSelectedObjects) {
  // Object i stands alone at (100 + 100 * (i % 20), 100 + 100 * (i / 20)).
  const auto place = [](int i) { return std::pair<double, double>(100 + 100 * (i % 20), 100 + 100 * (i / 20)); };
  std::vector<std::string> names;
  for (int i = 0; i < 300; ++i) names.push_back("r" + std::to_string(i));
  names[40] = names[41] = "dup";     // a bare name: the first only
  names[50] = names[51] = "twin";    // a key shared by two rectangles: both
  names[60] = names[61] = "shared";  // a rectangle, then a textbox of the same name
  for (int i = 0; i < 300; ++i) {
    const auto [x, y] = place(i);
    if (i == 61) {
      model::append_object(model.current(), textbox(names[i].c_str(), x, y));
    } else {
      model::append_object(model.current(), rect(names[i].c_str(), x, y, 40, 20));
    }
  }
  // Every seventh index from 0 to 294 gives 43 keys. None of the special indexes 40, 41, 50, 51,
  // 60, 61 and 299 is a multiple of 7, so they are framed only through their own references.
  for (int i = 0; i < 300; i += 7) session.multi_objects.insert(model::object_key(*model.current().objects[i]));
  session.multi_objects.insert("dup");
  session.multi_objects.insert("rectangle\x1f" "twin");
  // The slash form is an ObjectRef. It names the kind, so it must pass over the rectangle at 60
  // and find the textbox at 61.
  session.multi_objects.insert("textbox/shared");
  session.multi_objects.insert("rectangle\x1f" "gone");
  session.multi_objects.insert("");
  model.selected_object = "r299";  // the primary, by bare name

  std::set<int> expected;
  for (int i = 0; i < 300; i += 7) expected.insert(i);
  expected.insert({40, 50, 51, 61, 299});
  // The expected set is checked against is_selected first, then against the drawn frames, so a
  // mismatch shows whether the rule or the drawing has moved.
  std::set<int> by_rule;
  for (int i = 0; i < 300; ++i) {
    if (is_selected(model, &session, *model.current().objects[i])) by_rule.insert(i);
  }
  EXPECT_EQ(by_rule, expected);

  for (int frame = 0; frame < 2; ++frame) {
    rr.reset();
    draw_scene_geometry(rr, &model, &session, nullptr);
    std::set<int> framed;
    for (const auto* green : frames_of(SEL_GREEN)) {
      // This inverts place(). Object 61 stands at (200, 400), which gives column 1 and row 3, and
      // 3 * 20 + 1 = 61. Rounding to the nearest cell absorbs the small offset a textbox's
      // measured centre may have.
      const int column = static_cast<int>(std::lround((green->center->x - 100) / 100));
      const int row = static_cast<int>(std::lround((green->center->y - 100) / 100));
      framed.insert(row * 20 + column);
    }
    EXPECT_EQ(framed, expected) << "frame " << frame;
    // The set hides an object framed twice, so the number of frames is compared too: 43 + 5 = 48.
    EXPECT_EQ(frames_of(SEL_GREEN).size(), expected.size());
  }
  // A smaller selection next frame leaves nothing of the larger one behind.
  session.multi_objects = {"dup"};
  model.selected_object.reset();
  rr.reset();
  draw_scene_geometry(rr, &model, &session, nullptr);
  ASSERT_EQ(frames_of(SEL_GREEN).size(), 1u);
  // Object 40 stands at x 100 and its namesake 41 at x 200, so x alone tells which one was framed.
  EXPECT_DOUBLE_EQ(frames_of(SEL_GREEN)[0]->center->x, place(40).first);
}

TEST_F(ScenePassTest, SelectedListWithTitleButtonAndHitboxFramesTheButtonOnly) {
  EditorObject list{.name = "Friends", .kind = std::string(model::KIND_LIST), .has_hitbox = true, .x = 500, .y = 500};
  list.list_title_btn = true;
  auto& added = model::append_object(model.current(), list);
  session.multi_objects = {model::object_key(added)};
  draw_scene_geometry(rr, &model, &session, nullptr);
  const auto magenta = frames_of(HB_MAGENTA);
  ASSERT_EQ(magenta.size(), 1u);
  const auto button = list_title_btn_geom(added);
  ASSERT_TRUE(button.has_value());
  EXPECT_DOUBLE_EQ(magenta[0]->lengths->width, button->size);
  EXPECT_DOUBLE_EQ(magenta[0]->center->x, button->cx);
  const auto green = frames_of(SEL_GREEN);
  ASSERT_EQ(green.size(), 1u);
  // list_w is read after the pass because laying out a list can change its stored size. The 4 is
  // the same 2 unit margin on both sides as for a rectangle.
  EXPECT_DOUBLE_EQ(green[0]->lengths->width, added.list_w + 4);
  EXPECT_EQ(sel_squares().size(), 4u);
}

TEST_F(ScenePassTest, ListScrollBarIsDrawnInTheListsOwnPass) {
  EditorObject list{.name = "Friends", .kind = std::string(model::KIND_LIST), .x = 500, .y = 500};
  list.list_rows = 3;
  // Ten items against three visible rows make the content overflow, so there is something to
  // scroll and a thumb to draw.
  for (int i = 0; i < 10; ++i) list.list_items.push_back({"Friend " + std::to_string(i), ""});
  list.list_scroll = 2;
  model::append_object(model.current(), list);
  draw_scene_geometry(rr, &model, nullptr, nullptr);
  EXPECT_EQ(rr.count(DrawCall::OverlayRectangle), 0u);
  // The thumb: 6 wide, corner radius 2, among the base rectangles.
  int thumbs = 0;
  for (const auto* r : rr.rectangles()) {
    if (r->corner_radius == 2 && r->lengths && std::fabs(r->lengths->width - 6) < 1e-9) ++thumbs;
  }
  EXPECT_EQ(thumbs, 1);
}

TEST_F(ScenePassTest, InlineEditDrawsTheTypedTextAndACaretBetweenItsGlyphs) {
  auto& tb = model::append_object(model.current(), textbox("Title", 400, 300, "Stored"));
  model.selected_object = model::object_key(tb);
  session.editing_text = true;
  session.edit_target = "scene_text:" + model::object_key(tb);
  session.edit_buffer = "Typed";
  session.edit_caret = 2;
  draw_scene_geometry(rr, &model, &session, nullptr);
  EXPECT_THAT(rr.texts(), ::testing::ElementsAre("Typed"));
  std::vector<const engine::LineOptions*> carets;
  for (const auto* l : rr.lines()) {
    if (l->color == CARET_COLOR) carets.push_back(l);
  }
  ASSERT_EQ(carets.size(), 1u);  // beside the primary's rotation stem
  const auto* caret = carets[0];
  EXPECT_DOUBLE_EQ(caret->p0->x, caret->p1->x);
  // Between the drawn ink's edges, and the caret spans the text's middle line.
  const auto box = engine::measure_textbox_border_box("Typed", {.font_size = 28, .position = {400, 300, 0},
                                                                .pad_top = 0, .pad_bottom = 0, .pad_left = 0,
                                                                .pad_right = 0});
  EXPECT_GT(caret->p0->x, box.center_x - box.width / 2 + 5);
  EXPECT_LT(caret->p0->x, box.center_x + box.width / 2 - 5);
  EXPECT_LT(caret->p0->y, 300);
  EXPECT_GT(caret->p1->y, 300);
  // The selection chrome is drawn as well (a textbox: its frame, no squares).
  EXPECT_EQ(frames_of(SEL_GREEN).size(), 1u);
  // Drawing takes the text from the edit buffer and must not write it back to the object.
  EXPECT_EQ(tb.text, "Stored");
}

TEST_F(ScenePassTest, CaretMovesRightWithItsIndexAndIsClamped) {
  auto& tb = model::append_object(model.current(), textbox("Title", 400, 300));
  session.editing_text = true;
  session.edit_target = "sel:text:Title";
  session.edit_buffer = "Typed";
  std::vector<double> xs;
  // Typed has five characters, so valid positions run from 0 to 5. Here -3 must land on 0 and 99
  // on 5, while 0, 1 and 5 must move steadily right.
  for (long long i : {-3LL, 0LL, 1LL, 5LL, 99LL}) {
    session.edit_caret = i;
    rr.reset();
    draw_textbox_edit_caret(rr, tb, &session, &model);
    ASSERT_EQ(rr.lines().size(), 1u) << i;
    xs.push_back(rr.lines()[0]->p0->x);
  }
  EXPECT_DOUBLE_EQ(xs[0], xs[1]);
  EXPECT_LT(xs[1], xs[2]);
  EXPECT_LT(xs[2], xs[3]);
  EXPECT_DOUBLE_EQ(xs[3], xs[4]);
}

TEST_F(ScenePassTest, CaretOfAMultiLineTextSpansItsOwnLineOnly) {
  auto& tb = model::append_object(model.current(), textbox("Title", 400, 300));
  session.editing_text = true;
  session.edit_target = "scene_text:Title";
  session.edit_buffer = "Top\nBottom";
  session.edit_caret = 1;  // on the first line
  draw_textbox_edit_caret(rr, tb, &session, &model);
  ASSERT_EQ(rr.lines().size(), 1u);
  const double top_y0 = rr.lines()[0]->p0->y, top_y1 = rr.lines()[0]->p1->y;
  rr.reset();
  // The line break is at index 3 and the second line starts at 4, so 6 falls after Bo.
  session.edit_caret = 6;  // on the second line
  draw_textbox_edit_caret(rr, tb, &session, &model);
  ASSERT_EQ(rr.lines().size(), 1u);
  const double bottom_y0 = rr.lines()[0]->p0->y;
  // One line may take up to 28 * 1.6 = 44.8 units, which leaves room for line spacing but not for
  // two lines.
  EXPECT_LT(top_y1 - top_y0, 28 * 1.6);  // one line high, not the whole block
  EXPECT_GT(bottom_y0, top_y1 - 2);       // the second line's caret lies below the first's
}

TEST_F(ScenePassTest, DeletingTheWholeTextShowsNoTextAndTheCaretAtTheCentre) {
  auto& tb = model::append_object(model.current(), textbox("Title", 400, 300, "Stored"));
  session.editing_text = true;
  session.edit_target = "scene_text:Title";
  session.edit_buffer = "";
  session.edit_caret = 0;
  draw_scene_geometry(rr, &model, &session, nullptr);
  // The empty buffer still counts as the text being edited. Falling back to the stored text would
  // show Stored again.
  EXPECT_THAT(rr.texts(), ::testing::ElementsAre(""));
  // No object is selected, so there is no rotation stem and the caret is the only line.
  ASSERT_EQ(rr.lines().size(), 1u);
  EXPECT_DOUBLE_EQ(rr.lines()[0]->p0->x, 400);
  EXPECT_LT(rr.lines()[0]->p0->y, 300);
  EXPECT_GT(rr.lines()[0]->p1->y, 300);
  (void)tb;
}

TEST_F(ScenePassTest, HiddenBlinkPhaseOrAnotherTargetDrawsNoCaret) {
  auto& tb = model::append_object(model.current(), textbox("Title", 400, 300));
  auto& other = model::append_object(model.current(), textbox("Other", 100, 100));
  session.editing_text = true;
  session.edit_target = "scene_text:Title";
  session.edit_buffer = "abc";
  session.caret_visible = false;
  draw_textbox_edit_caret(rr, tb, &session, &model);
  EXPECT_TRUE(rr.calls.empty());
  session.caret_visible = true;
  draw_textbox_edit_caret(rr, other, &session, &model);
  EXPECT_TRUE(rr.calls.empty());
  session.edit_target = "sel:name:Title";  // not a text edit
  draw_textbox_edit_caret(rr, tb, &session, &model);
  EXPECT_TRUE(rr.calls.empty());
  session.edit_target = "scene_text:textbox\x1fTitle";  // no model: the key still names it
  draw_textbox_edit_caret(rr, tb, &session, nullptr);
  EXPECT_EQ(rr.lines().size(), 1u);
}

TEST_F(ScenePassTest, AnObjectThatFailsIsReportedAndTheNextIsDrawn) {
  EditorObject bad = rect("Bad", 0, 0);
  // The NaN is set after rect() has done its sync, so the failure arises in the scene pass and not
  // while the object is built. Bad comes before Good in the list, so an error that ended the loop
  // would lose Good.
  bad.x = std::nan("");
  model::append_object(model.current(), bad);
  model::append_object(model.current(), rect("Good", 300, 300));
  ::testing::internal::CaptureStdout();
  draw_scene_geometry(rr, &model, nullptr, nullptr);
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_THAT(out, ::testing::HasSubstr("[scene_geom] Bad: "));
  bool good_drawn = false;
  for (const auto* r : rr.rectangles()) good_drawn = good_drawn || (r->center && r->center->x == 300);
  EXPECT_TRUE(good_drawn);
}

TEST_F(ScenePassTest, BorderedTextboxWithANegativePadMeasuresTheSameEveryTime) {
  EditorObject tb = textbox("Pad", 300, 300, "Hello");
  tb.border = true;
  tb.pad_left = -10;
  auto& added = model::append_object(model.current(), tb);
  const ObjectSize first = object_size(added);
  const ObjectSize second = object_size(added);
  EXPECT_EQ(first, second);
  // The copy is taken from tb, which has not been measured, and not from added. Drawing it twice
  // shows that the first draw leaves nothing in the object that changes the second, as a negative
  // pad adjusted in place would.
  EditorObject fresh = tb;
  draw_textbox(rr, fresh);
  const double drawn = rr.rectangles()[0]->lengths->width;
  rr.reset();
  draw_textbox(rr, fresh);
  EXPECT_DOUBLE_EQ(rr.rectangles()[0]->lengths->width, drawn);
  // Measured and drawn widths must agree, because a selection frame is only right if both use the
  // same padding.
  EXPECT_DOUBLE_EQ(drawn, first.w);
}

}  // namespace
}  // namespace morlo::scene
