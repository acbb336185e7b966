// designer/scene/tests/picking_test.cpp — the objects under a point: every kind by its hit box
// (turned rectangles by their unturned box, textboxes by their measured or bordered box), the
// half-open edges, list order with the topmost last, and the condition and variable-gate rules.
#include "designer/scene/picking.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "designer/model/geometry.h"
#include "shared_engine/font_registry.h"
#include "shared_engine/text_batch.h"

namespace morlo::scene {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Each pointer is dereferenced unchecked, so the list must hold no nulls.
std::vector<std::string> names_of(const std::vector<EditorObject*>& objects) {
  std::vector<std::string> names;
  for (const EditorObject* o : objects) names.push_back(o->name);
  return names;
}

// The position is the centre, not a corner: (100, 200) with size 80 by 40 covers x 60..140 and y
// 180..220.
EditorObject rect(const char* name, double x, double y, double w, double h, double rotation = 0) {
  EditorObject o{.name = name, .kind = std::string(model::KIND_RECTANGLE), .x = x, .y = y, .rotation = rotation};
  o.rect_w = w;
  o.rect_h = h;
  return o;
}

// A model inside one state with conditions "A" and "B", both off.
EditorModel model_with_conditions() {
  EditorModel model;
  model.current().conditions.push_back({.name = "A"});
  model.current().conditions.push_back({.name = "B"});
  return model;
}

// One object of each kind and the box it must be picked by: (x0, y0) included, (x1, y1) excluded.
struct KindCase {
  // The label becomes part of the test's name, so it must be unique among the cases and use just
  // letters, digits and underscores.
  const char* label;
  std::function<EditorObject()> make;
  // The box is worked out from the stored object, since a plain textbox has no fixed figures and
  // must be measured.
  std::function<std::array<double, 4>(const EditorObject&)> box;
};

class PickKindTest : public ::testing::TestWithParam<KindCase> {
 protected:
  // Runs once before the first case, so the font folders are reset before any text is measured.
  static void SetUpTestSuite() { engine::reset_font_folders(); }
};

TEST_P(PickKindTest, PickedInsideItsBoxWithHalfOpenEdges) {
  EditorModel model;
  // The reference is to the object held by the model. The matchers below compare addresses, so the
  // object made by the case wouldn't do.
  EditorObject& o = model::append_object(model.current(), GetParam().make());
  const auto [x0, y0, x1, y1] = GetParam().box(o);
  // An empty box would make the edge probes contradict each other, so the test stops here if the
  // case yields one.
  ASSERT_LT(x0, x1);
  ASSERT_LT(y0, y1);
  const double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
  // Later probes move one axis at a time and keep the other at the middle, so a failure points to
  // a single edge.
  EXPECT_THAT(objects_at_point(model, cx, cy), ElementsAre(&o));
  EXPECT_THAT(objects_at_point(model, x0, cy), ElementsAre(&o)) << "left edge belongs to the box";
  EXPECT_THAT(objects_at_point(model, cx, y0), ElementsAre(&o)) << "top edge belongs to the box";
  EXPECT_THAT(objects_at_point(model, x0 + 1e-6, y0 + 1e-6), ElementsAre(&o)) << "top-left corner";
  // Exactly on x1 is already outside. Two boxes that share an edge therefore never both claim a
  // point on it.
  EXPECT_THAT(objects_at_point(model, x1, cy), IsEmpty()) << "right edge does not";
  EXPECT_THAT(objects_at_point(model, cx, y1), IsEmpty()) << "bottom edge does not";
  EXPECT_THAT(objects_at_point(model, x0 - 0.01, cy), IsEmpty());
  EXPECT_THAT(objects_at_point(model, cx, y0 - 0.01), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, PickKindTest,
    ::testing::Values(
        KindCase{"rectangle", [] { return rect("r", 100, 200, 80, 40); },
                 [](const EditorObject&) { return std::array<double, 4>{60, 180, 140, 220}; }},
        // Turned by 45 degrees, yet picked by the unturned box: its corners count too.
        KindCase{"rotated_rectangle", [] { return rect("r", 100, 200, 80, 40, 45); },
                 [](const EditorObject&) { return std::array<double, 4>{60, 180, 140, 220}; }},
        KindCase{"texture",
                 [] {
                   EditorObject o = rect("t", 10, 10, 20, 30);
                   // Starting from a rectangle works because a texture uses the same centre and
                   // size fields: (10, 10) with 20 by 30 gives x 0..20 and y -5..25.
                   o.kind = std::string(model::KIND_TEXTURE);
                   return o;
                 },
                 [](const EditorObject&) { return std::array<double, 4>{0, -5, 20, 25}; }},
        KindCase{"line",
                 [] {
                   EditorObject o{.name = "l", .kind = std::string(model::KIND_LINE)};
                   // A width of 10 extends the box by 8 on each side, so the line from 0 to 10 is
                   // picked from -8 up to 18, past both ends.
                   o.x0 = 0, o.y0 = 0, o.x1 = 10, o.y1 = 0, o.line_width = 10;
                   return o;
                 },
                 [](const EditorObject&) { return std::array<double, 4>{-8, -8, 18, 8}; }},
        KindCase{"triangle",
                 [] {
                   EditorObject o{.name = "t", .kind = std::string(model::KIND_TRIANGLE)};
                   // Picking uses the bounding box, not the shape: the probe near (10, 5) hits
                   // although that corner lies outside the triangle.
                   o.tx0 = 10, o.ty0 = 50, o.tx1 = 90, o.ty1 = 60, o.tx2 = 40, o.ty2 = 5;
                   return o;
                 },
                 [](const EditorObject&) { return std::array<double, 4>{10, 5, 90, 60}; }},
        KindCase{"list_at_least_40_high",
                 [] {
                   EditorObject o{.name = "l", .kind = std::string(model::KIND_LIST), .x = 300, .y = 300};
                   // The height of 20 is raised to 40, so the list is picked from 280 to 320 and
                   // not from 290 to 310.
                   o.list_w = 200, o.list_h = 20;
                   return o;
                 },
                 [](const EditorObject&) { return std::array<double, 4>{200, 280, 400, 320}; }},
        KindCase{"generic",
                 [] { return EditorObject{.name = "g", .kind = std::string(model::KIND_GENERIC), .x = 0, .y = 0}; },
                 [](const EditorObject&) { return std::array<double, 4>{-60, -20, 60, 20}; }},
        KindCase{"bordered_textbox",
                 [] {
                   EditorObject o{.name = "b", .kind = std::string(model::KIND_TEXTBOX), .x = 400, .y = 100,
                                  .rotation = 30, .text = "Hi"};
                   o.border = true;
                   // The explicit size gives 400 ± 150 by 100 ± 50. The 30 degree rotation plays
                   // no part in the box.
                   o.box_width = 300, o.box_height = 100;
                   return o;
                 },
                 [](const EditorObject&) { return std::array<double, 4>{250, 50, 550, 150}; }},
        // Without a border the box is the one the text batch measures, pads off-centring it.
        KindCase{"plain_textbox",
                 [] {
                   EditorObject o{.name = "p", .kind = std::string(model::KIND_TEXTBOX), .x = 500, .y = 400,
                                  .rotation = 20, .text = "Store"};
                   // The uneven side pads move the box 5 to the left, while the equal top and
                   // bottom pads leave it vertically centred.
                   o.pad_left = 10, o.pad_right = 0, o.pad_top = 4, o.pad_bottom = 4;
                   return o;
                 },
                 [](const EditorObject& o) {
                   // Pads and font size must match the object's, or the measured box would be a
                   // different one. The rotation is left out because the pick box is unturned.
                   const auto b = engine::measure_textbox_border_box(
                       o.text, {.font_size = o.font_size, .position = {o.x, o.y, 0}, .pad_top = 4, .pad_bottom = 4,
                                .pad_left = 10, .pad_right = 0});
                   // The probes land exactly on these edges, so the figures must agree with the
                   // hit test almost to the last bit; a slightly smaller x0 or x1 here could fail
                   // the test.
                   return std::array<double, 4>{b.center_x - b.width / 2, b.center_y - b.height / 2,
                                                b.center_x + b.width / 2, b.center_y + b.height / 2};
                 }}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(PickingTest, PlainTextboxBoxIsOffCentreByHalfThePadDifference) {
  // This test doesn't use the fixture above, so it resets the fonts itself before measuring.
  engine::reset_font_folders();
  EditorModel model;
  EditorObject o{.name = "p", .kind = std::string(model::KIND_TEXTBOX), .x = 500, .y = 400, .text = "Store"};
  o.pad_left = 10, o.pad_right = 0;
  EditorObject& tb = model::append_object(model.current(), o);
  // The object's font size isn't set, so the 28 here has to equal the model's default for the two
  // boxes to agree.
  const auto b = engine::measure_textbox_border_box(tb.text, {.font_size = 28, .position = {500, 400, 0},
                                                              .pad_left = 10, .pad_right = 0});
  // The shift is (0 - 10) / 2 = -5, which moves the centre from 500 to 495.
  EXPECT_NEAR(b.center_x, 495, 1e-6);
  // Just inside the left edge, which lies 5 further left than a centred box's would.
  EXPECT_THAT(objects_at_point(model, b.center_x - b.width / 2 + 0.01, 400), ElementsAre(&tb));
  // The real right edge is at 495 + width / 2, and this point is 0.01 beyond it. A box wrongly
  // centred on 500 would still contain it.
  EXPECT_THAT(objects_at_point(model, 500 + b.width / 2 - 5 + 0.01, 400), IsEmpty());
}

TEST(PickingTest, OverlappingObjectsComeOutInListOrderTopmostLast) {
  engine::reset_font_folders();
  EditorModel model;
  EditorObject tb{.name = "label", .kind = std::string(model::KIND_TEXTBOX), .x = 100, .y = 100, .text = "Go"};
  model::append_object(model.current(), tb);
  model::append_object(model.current(), rect("back", 100, 100, 200, 200));
  model::append_object(model.current(), rect("elsewhere", 900, 900, 10, 10));
  // This one covers x 85..135 and y 75..125, so it shares (100, 100) with the label and the back
  // rectangle but doesn't reach (10, 10).
  model::append_object(model.current(), rect("front", 110, 100, 50, 50));
  // The textbox comes first: list order, not the scene pass's drawing order.
  EXPECT_THAT(names_of(objects_at_point(model, 100, 100)), ElementsAre("label", "back", "front"));
  EXPECT_THAT(names_of(objects_at_point(model, 10, 10)), ElementsAre("back"));
  EXPECT_THAT(objects_at_point(model, 1200, 1200), IsEmpty());
}

struct GateCase {
  const char* label;
  // Applied to the object before it is added to the model.
  std::function<void(EditorObject&)> set_up;
  std::vector<std::string> active;
  // The expected result with PickGates::Apply and with PickGates::Ignore. They differ just where
  // the variable gate alone hides the object, because Ignore still honours the conditions.
  bool with_gates, without_gates;
};

class PickGateTest : public ::testing::TestWithParam<GateCase> {};

TEST_P(PickGateTest, ConditionsAndVariableGates) {
  EditorModel model = model_with_conditions();
  // The variable holds 2, so a gate asking for 2 shows the object and one asking for 1 hides it.
  model.current().variables.push_back({.name = "tab", .value = 2, .values = {1, 2}});
  EditorObject o = rect("r", 50, 50, 20, 20);
  GetParam().set_up(o);
  EditorObject& added = model::append_object(model.current(), o);
  // The conditions are switched on after the object is added, so picking has to read the model's
  // present state.
  model.set_active_conditions(GetParam().active);
  EXPECT_EQ(objects_at_point(model, 50, 50, PickGates::Apply).size() == 1, GetParam().with_gates);
  EXPECT_EQ(objects_at_point(model, 50, 50, PickGates::Ignore).size() == 1, GetParam().without_gates);
  // The single-object check must agree with gated picking, or the two could give different answers
  // for the same object.
  EXPECT_EQ(is_scene_pickable(model, &added), GetParam().with_gates);
}

// The tag_on case also carries an empty tag beside "A"; it must not keep the object from being
// picked. A hide-when condition works the other way round and removes the object while it is on.
INSTANTIATE_TEST_SUITE_P(
    Cases, PickGateTest,
    ::testing::Values(
        GateCase{"untagged", [](EditorObject&) {}, {}, true, true},
        GateCase{"tag_off", [](EditorObject& o) { o.condition_tags = {"A"}; }, {"B"}, false, false},
        GateCase{"tag_on", [](EditorObject& o) { o.condition_tags = {"", "A"}; }, {"A"}, true, true},
        GateCase{"hide_when_on", [](EditorObject& o) { o.hide_when_conditions = {"B"}; }, {"B"}, false, false},
        GateCase{"hide_when_off", [](EditorObject& o) { o.hide_when_conditions = {"B"}; }, {"A"}, true, true},
        GateCase{"gate_matches",
                 [](EditorObject& o) {
                   o.show_when_var = "tab";
                   o.show_when_equals = 2;
                 },
                 {}, true, true},
        GateCase{"gate_mismatch",
                 [](EditorObject& o) {
                   o.show_when_var = "tab";
                   // A mismatch hides the object just while gates apply, so picking with Ignore
                   // still finds it.
                   o.show_when_equals = 1;
                 },
                 {}, false, true},
        GateCase{"gate_mismatch_but_tag_off",
                 [](EditorObject& o) {
                   o.show_when_var = "tab";
                   o.show_when_equals = 1;
                   // The tag's condition is off as well, so ignoring the gate isn't enough to make
                   // the object pickable.
                   o.condition_tags = {"A"};
                 },
                 {}, false, false}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(PickingTest, ModelThatDoesNotApplyGatesPicksAGatedObject) {
  EditorModel model;
  model.apply_var_gates = false;
  EditorObject o = rect("r", 0, 0, 10, 10);
  // No variable of this name is added to the model. The object is still picked because
  // apply_var_gates is off, even though the call uses the default gate mode.
  o.show_when_var = "missing";
  model::append_object(model.current(), o);
  EXPECT_EQ(objects_at_point(model, 0, 0).size(), 1u);
}

TEST(PickingTest, NothingAtTheForestRoot) {
  EditorModel model;
  model::append_object(model.current(), rect("r", 0, 0, 10, 10));
  // The object is added first, while a state is current; clearing the path then leaves the model
  // with no state to pick from.
  model.state_path.clear();
  // Without this check, an empty result could come from a wrong setup and say nothing about the
  // root.
  ASSERT_TRUE(model.at_forest_root());
  EXPECT_THAT(objects_at_point(model, 0, 0, PickGates::Apply), IsEmpty());
  EXPECT_THAT(objects_at_point(model, 0, 0, PickGates::Ignore), IsEmpty());
}

TEST(PickingTest, GatedPickingGoesThroughTheInstalledVisibleObjects) {
  EditorModel model;
  model::append_object(model.current(), rect("a", 0, 0, 10, 10));
  model::append_object(model.current(), rect("b", 0, 0, 10, 10));
  // A wrapper that lists only "b" (say, a cache of the client) is what gated picking sees.
  model.replace_visible_objects([](EditorModel& m) {
    // The list holds plain pointers to objects the model still owns, so they are good just as long
    // as the model keeps those objects.
    return std::vector<EditorObject*>{m.current().objects[1].get()};
  });
  EXPECT_THAT(names_of(objects_at_point(model, 0, 0)), ElementsAre("b"));
  // Ignoring gates bypasses the installed listing and goes through the state's own objects, so "a"
  // appears again.
  EXPECT_THAT(names_of(objects_at_point(model, 0, 0, PickGates::Ignore)), ElementsAre("a", "b"));
  // A listing that fails falls back to every object of the state.
  model.replace_visible_objects([](EditorModel&) -> std::vector<EditorObject*> { throw std::runtime_error("x"); });
  // The exception must not reach the caller, and the fallback must return both objects instead of
  // an empty list.
  EXPECT_THAT(names_of(objects_at_point(model, 0, 0)), ElementsAre("a", "b"));
}

TEST(PickingTest, NullObjectIsNeitherActiveNorPickable) {
  EditorModel model;
  // Null is a valid argument for both checks and gives false, so a caller with no object needs no
  // test of its own.
  EXPECT_FALSE(is_condition_active(model, nullptr));
  EXPECT_FALSE(is_scene_pickable(model, nullptr));
}

}  // namespace
}  // namespace morlo::scene
