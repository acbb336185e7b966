// designer/chrome/tests/item_lists_test.cpp — the Variables rows with their value chips and the
// binding popup, the Objects rows with their tags and hitbox boxes, and the Hitboxes rows' tints.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "designer/chrome/chrome_text.h"
#include "designer/chrome/object_lists.h"
#include "designer/chrome/tests/chrome_fixture.h"
#include "designer/chrome/variables_list.h"

namespace morlo::chrome {
namespace {

using testing::fill_of;
using testing::hit;
using testing::hits_of;
using testing::same_color;

// Empty subclass that gives these cases their suite name. The parameterized suites below derive
// from it too, so they share the same fixture setup.
class ItemListsTest : public testing::SyntheticAtlasTest {};

// Compares the whole string, so a name drawn with tags or a gate must be looked up with that
// suffix included. Returns the first match in draw order, or null if there is none. The pointer
// refers into d.texts, so don't draw into the same lists again while holding it.
const ChromeText* text_named(const ChromeDrawLists& d, std::string_view text) {
  for (const ChromeText& t : d.texts) {
    if (t.text == text) return &t;
  }
  return nullptr;
}

// The current value is separate from the list of values and defaults to 1; nothing here checks
// that it is in the list. The returned reference points at the element just appended, so finish
// with it before adding another variable.
model::EditorVariable& add_variable(model::EditorModel& m, std::string name, std::vector<long long> values,
                                    long long value = 1) {
  return m.current().variables.emplace_back(
      model::EditorVariable{.name = std::move(name), .value = value, .values = std::move(values)});
}

TEST_F(ItemListsTest, ChipsShowValuesBoundMarkAndPlus) {
  model::EditorModel m;
  auto& v = add_variable(m, "Mode", {1, 2, 5}, 5);
  // A control on value 2 is what turns that chip's label into "2*"; 1 and 5 have none and stay
  // bare.
  v.value_controls = {{.value = 2, .mode = "hover", .hitboxes = {"Btn"}}};
  ChromeDrawLists d;
  ChromeState state;
  detail::draw_variables(d, m, nullptr, state);
  std::vector<std::string> chips;
  // A hit target carries no label, so each chip's text is found by the rectangle it was drawn in.
  for (const HitTarget* h : hits_of(d, "var_set_value")) chips.push_back(testing::text_in(d, h->rect)->text);
  EXPECT_EQ(chips, (std::vector<std::string>{"1", "2*", "5"}));
  const HitTarget& plus = hit(d, "var_add_value", "Mode");
  EXPECT_EQ(testing::text_in(d, plus.rect)->text, "+");
  const HitTarget* five = hits_of(d, "var_set_value")[2];
  // index holds the variable's value, not the chip's position: the third chip reports 5, not 2.
  EXPECT_EQ(five->index, 5);
  EXPECT_TRUE(same_color(*fill_of(d, five->rect)->color, model::COL_ACCENT));
  EXPECT_TRUE(same_color(testing::text_in(d, five->rect)->options.color, {1, 1, 1}));
  const HitTarget* one = hits_of(d, "var_set_value")[0];
  EXPECT_TRUE(same_color(*fill_of(d, one->rect)->color, model::COL_BUTTON));
  // Chip widths: label + 10, at least 20; the "+" chip 18 at least.
  // Chip widths (bold 12 px is 12 px a character): label + 10, "+" + 8.
  EXPECT_EQ(one->rect.w, 22);
  // "2*" is two characters: 2 x 12 + 10 = 34. The bound mark therefore widens the chip.
  EXPECT_EQ(hits_of(d, "var_set_value")[1]->rect.w, 34);
  EXPECT_EQ(plus.rect.w, 20);
  EXPECT_EQ(one->rect.h, 18);
}

// The value being bound is 2 while the current value is 1, so the hot fill can't be mistaken for
// the accent of the current value.
TEST_F(ItemListsTest, ValueBeingBoundIsHotWithWhiteText) {
  model::EditorModel m;
  add_variable(m, "Mode", {1, 2}, 1);
  ChromeDrawLists d;
  ChromeState state;
  state.var_bind_name = "Mode";
  state.var_bind_value = 2;
  detail::draw_variables(d, m, nullptr, state);
  const HitTarget* two = hits_of(d, "var_set_value")[1];
  EXPECT_TRUE(same_color(*fill_of(d, two->rect)->color, model::COL_BUTTON_HOT));
  EXPECT_TRUE(same_color(testing::text_in(d, two->rect)->options.color, {1, 1, 1}));
}

// name becomes the test's name suffix, name_chars the length of the generated variable name, and
// lines the number of chip lines its row must take.
struct RowCase {
  const char* name;
  int name_chars;
  int lines;
};

class VariableRowTest : public ItemListsTest, public ::testing::WithParamInterface<RowCase> {};

// The row is as tall as its chip lines, every chip lies inside it, and the next row starts 4 px below.
TEST_P(VariableRowTest, HeightMatchesTheChipsDrawn) {
  const RowCase& c = GetParam();
  model::EditorModel m;
  add_variable(m, std::string(static_cast<size_t>(c.name_chars), 'n'), {1, 2, 3, 4, 5});
  // The second variable exists only so that its row's top shows where the first row ended.
  add_variable(m, "Next", {1});
  ChromeDrawLists d;
  ChromeState state;
  detail::draw_variables(d, m, nullptr, state);
  const auto rows = hits_of(d, "variable");
  ASSERT_EQ(rows.size(), 2u);
  const int row_y = rows[0]->rect.y;
  // Each chip line takes 22 px and the row adds 4: one line gives 26, two give 48. With the 4 px
  // gap, the next row starts 30 or 52 px below this one.
  const int height = c.lines * 22 + 4;
  EXPECT_EQ(rows[1]->rect.y, row_y + height + 4);
  std::vector<const HitTarget*> chips = hits_of(d, "var_set_value");
  // The "+" chip has its own hit kind but wraps with the others, so it has to be measured too; it
  // may be the only chip on the last line.
  chips.push_back(&hit(d, "var_add_value", rows[0]->name));
  int max_line = 0;
  for (const HitTarget* h : chips) {
    // hits_of returns the chips of both variables; those of "Next" lie below this row and would
    // fail its bounds.
    if (h->name != rows[0]->name) continue;
    EXPECT_LE(h->rect.y1(), row_y + height);
    EXPECT_LE(h->rect.x1(), rows[0]->rect.x + model::section_list_inner_width(2) - 4);
    max_line = std::max(max_line, (h->rect.y - row_y - 3) / 22);
  }
  EXPECT_EQ(max_line + 1, c.lines);
  // The metrics are computed separately from the drawing and must give the same height, otherwise
  // layout based on them would drift from the rows on screen.
  const detail::VariableRowMetrics metrics = detail::variable_row_metrics(
      m.current().variables[0], m.current().variables[0].name, model::section_list_inner_width(2));
  EXPECT_EQ(metrics.height, height);
}

// Row width 606: content ends at 602; "Name = " starts the chips at 4 + 10.4 n + 31.2.
INSTANTIATE_TEST_SUITE_P(Cases, VariableRowTest,
                         ::testing::Values(RowCase{"short_name", 4, 1},
                                           // 524.4: the five chips (4 x 20 + 20, gaps 3) pass 602 -> two lines
                                           RowCase{"chips_wrap_after_name", 47, 2},
                                           // 586.4 lies 15.6 before the edge: chips start on line two
                                           RowCase{"start_near_the_edge", 53, 2},
                                           RowCase{"name_wider_than_row", 60, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ItemListsTest, VariableTargetCoversTheNameAndAnchorsItsRename) {
  model::EditorModel m;
  add_variable(m, "Lives", {1});
  add_variable(m, "", {1});
  m.selected_variable = "Lives";
  scene::TextEditController edit([] { return 0.0; });
  // The session's text and weight both differ from the model's, so the checks below can tell which
  // source each result comes from.
  edit.begin("variable", "Hearts", {.item_name = "Lives", .bold = false});
  ChromeDrawLists d;
  ChromeState state;
  detail::draw_variables(d, m, &edit, state);
  const HitTarget& lives = hit(d, "variable", "Lives");
  // 6 x 10.4 + 4 = 66.4, truncated to 66. Only the name is covered, which leaves the chips to
  // their own targets.
  EXPECT_EQ(lives.rect.w, static_cast<int>(6 * 10.4 + 4));  // "Hearts" drawn in the session's weight
  EXPECT_EQ(lives.rect.h, 24);
  // The target's weight follows the selection, while the text drawn during the edit follows the
  // session, which is not bold.
  EXPECT_TRUE(lives.bold);
  // The target keeps the stored name, not the text typed so far.
  EXPECT_EQ(lives.edit_text, "Lives");
  ASSERT_NE(text_named(d, "Hearts"), nullptr);
  EXPECT_FALSE(text_named(d, "Hearts")->options.bold);
  // Drawing writes the text's start back into the session, so x is only meaningful after
  // draw_variables has run.
  EXPECT_DOUBLE_EQ(edit.session->x, lives.rect.x + 4.0);
  // The selected row's fill spans the full inner width and 26 px, larger than the name's 24 px
  // high target.
  EXPECT_NE(fill_of(d, Rect{lives.rect.x, lives.rect.y, model::section_list_inner_width(2), 26}), nullptr);
  // An empty name reads "Var"; its target keeps the empty name and is at least 24 wide.
  ASSERT_NE(text_named(d, "Var"), nullptr);
  // "Var" gives 3 x 10.4 + 4 = 35.2, truncated to 35, so the lower limit does not come into play
  // here.
  EXPECT_EQ(hit(d, "variable", "").rect.w, static_cast<int>(3 * 10.4 + 4));
}

TEST_F(ItemListsTest, TallListShowsWholeRowsInOneColumnAndSetsTheDownFlag) {
  model::EditorModel m;
  for (int i = 0; i < 40; ++i) add_variable(m, "V" + std::to_string(i), {1});
  ChromeDrawLists d;
  ChromeState state;
  // Scroll counts rows, not pixels: 2 skips V0 and V1, so V2 comes first.
  state.section_scroll[2] = 2;
  detail::draw_variables(d, m, nullptr, state);
  const auto rows = hits_of(d, "variable");
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows.front()->name, "V2");
  for (const HitTarget* r : rows) {
    EXPECT_EQ(r->rect.x, rows.front()->rect.x);
    // The target is shorter than the row, so the check uses the one-line row height of 26 to prove
    // that no row is cut off at the bottom.
    EXPECT_LE(r->rect.y + 26, model::section_list_max_y(2) + 0.5);
  }
  EXPECT_TRUE(state.section_can_scroll_up[2]);
  EXPECT_TRUE(state.section_can_scroll_down[2]);

  // An empty list must also clear what an earlier, longer one left behind: the stale scroll of 5
  // and the down flag are both reset by the draw.
  model::EditorModel none;
  ChromeState cleared;
  cleared.section_scroll[2] = 5;
  cleared.section_can_scroll_down[2] = true;
  ChromeDrawLists e;
  detail::draw_variables(e, none, nullptr, cleared);
  EXPECT_TRUE(e.hits.empty());
  EXPECT_FALSE(cleared.section_can_scroll_down[2]);
  EXPECT_EQ(cleared.section_scroll[2], 0);
}

TEST_F(ItemListsTest, BindPopupSitsAboveTheFooterAtTheSectionsRightEdge) {
  ChromeState state;
  state.var_bind_name = "Mode";
  state.var_bind_value = 3;
  ChromeDrawLists d;
  detail::draw_var_bind_mode_menu(d, state);
  const Rect sec = model::bottom_section_rect(2);
  // The panel reaches 2 px past the section's right edge, and its bottom is 80 - 72 = 8 px above
  // the footer line. fill_of looks the panel up by this rectangle, so a layout change must be
  // matched here.
  const Rect panel{sec.x1() + 2 - 204, model::section_footer_line_y(2) - 80, 204, 72};
  EXPECT_TRUE(same_color(*fill_of(d, panel)->color, model::COL_PANEL_ALT));
  ASSERT_NE(text_named(d, "Mode = 3"), nullptr);
  const auto modes = hits_of(d, "var_bind_mode");
  ASSERT_EQ(modes.size(), 2u);
  EXPECT_EQ(modes[0]->name, "hover");
  // The right-hand button ends at sec.x1() - 96 + 88, which is 10 px inside the panel's right
  // edge.
  EXPECT_EQ(modes[1]->rect, (Rect{sec.x1() - 96, panel.y + 28, 88, 36}));
  EXPECT_EQ(modes[0]->rect.x1() + 8, modes[1]->rect.x);
}

// An empty prefix means the kind draws none, and the test then skips that lookup. rest is the
// complete second text: the name or its fallback, then any gate, bind mark and tags.
struct ObjectTextCase {
  const char* name;
  model::EditorObject object;
  std::string prefix;
  std::string rest;
};

class ObjectRowTextTest : public ItemListsTest, public ::testing::WithParamInterface<ObjectTextCase> {};

TEST_P(ObjectRowTextTest, PrefixNameAndTags) {
  const ObjectTextCase& c = GetParam();
  model::EditorModel m;
  // Tagged and gated objects list only while a tag is on and the gate holds.
  m.current().conditions = {{"Store", true}, {"Home", false}, {"Ärger", true}};
  // The current value 2 satisfies the gate on "Badge"; with another value that row would not be
  // listed.
  add_variable(m, "Mode", {1, 2}, 2);
  model::append_object(m.current(), c.object);
  ChromeDrawLists d;
  ChromeState state;
  detail::draw_objects(d, m, nullptr, state);
  if (!c.prefix.empty()) {
    EXPECT_NE(text_named(d, c.prefix), nullptr);
  }
  EXPECT_NE(text_named(d, c.rest), nullptr) << c.rest;
  // The target carries the raw name even where the row reads otherwise: the unnamed object shows
  // "Object" but its edit text stays empty.
  EXPECT_EQ(hit(d, "object", c.object.name).edit_text, c.object.name);
}

// Tags are cut to four code points, not bytes: "Ä" takes two bytes in UTF-8, so a byte cut would
// leave "Ärg". The "Box" case also shows that one active tag is enough to list an object, and that
// its inactive tag is still printed.
INSTANTIATE_TEST_SUITE_P(
    Cases, ObjectRowTextTest,
    ::testing::Values(
        ObjectTextCase{"textbox", {.name = "Title", .kind = "textbox"}, "T: ", "Title"},
        ObjectTextCase{"line", {.name = "Rule", .kind = "line"}, "L: ", "Rule"},
        ObjectTextCase{"triangle", {.name = "Tri", .kind = "triangle"}, "Δ: ", "Tri"},
        ObjectTextCase{"rectangle_tags", {.name = "Box", .kind = "rectangle", .condition_tags = {"Store", "Home"}}, "R: ",
                       "Box [Stor,Home]"},
        ObjectTextCase{"generic_gate_and_bind",
                       {.name = "Badge", .show_when_var = "Mode", .show_when_equals = 2, .bind_group = "g1"}, "",
                       "Badge @Mode=2 [b]"},
        ObjectTextCase{"empty_name", {.name = "", .kind = "rectangle"}, "R: ", "Object"},
        ObjectTextCase{"four_code_points_of_a_tag", {.name = "X", .condition_tags = {"Ärger"}}, "", "X [Ärge]"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ItemListsTest, ObjectRowsTintSelectedAndRelatedAndCarryTheHitboxBox) {
  model::EditorModel m;
  add_variable(m, "Mode", {1, 2}, 2);
  m.selected_variable = "Mode";
  m.apply_var_gates = false;  // so the row gated to another value is listed too
  model::append_object(m.current(), {.name = "Picked", .kind = "rectangle", .has_hitbox = true});
  model::append_object(m.current(), {.name = "Gated", .show_when_var = "Mode", .show_when_equals = 2});
  model::append_object(m.current(), {.name = "Other", .show_when_var = "Mode", .show_when_equals = 1});
  m.selected_object = "Picked";
  ChromeDrawLists d;
  ChromeState state;
  detail::draw_objects(d, m, nullptr, state);
  const HitTarget& picked = hit(d, "object", "Picked");
  const HitTarget& gated = hit(d, "object", "Gated");
  // The name's target stops 28 px short of the row's right end to leave room for the hitbox box,
  // so the full row is rebuilt from it to look up the fills.
  const Rect row{picked.rect.x, picked.rect.y, picked.rect.w + 28, picked.rect.h};
  EXPECT_TRUE(same_color(*fill_of(d, row)->color, model::COL_ROW_PRIMARY));
  // Related means gated to the selected variable's current value: Mode is 2, so "Gated" is tinted,
  // while "Other", gated to 1, gets no fill.
  EXPECT_TRUE(same_color(*fill_of(d, Rect{gated.rect.x, gated.rect.y, row.w, row.h})->color, model::COL_ROW_RELATED));
  EXPECT_EQ(fill_of(d, Rect{row.x, hit(d, "object", "Other").rect.y, row.w, row.h}), nullptr);
  EXPECT_TRUE(picked.bold);
  EXPECT_FALSE(gated.bold);  // the target's weight is the selection's; the drawn text is bold
  EXPECT_TRUE(text_named(d, "Gated @Mode=2")->options.bold);
  const HitTarget& box = hit(d, "check_hitbox", "Picked");
  // The box starts 6 px after the name's target ends and stops 4 px before the row's edge: -22 +
  // 18 = -4.
  EXPECT_EQ(box.rect, (Rect{row.x1() - 22, row.y + 4, 18, 18}));
  EXPECT_TRUE(same_color(*fill_of(d, box.rect)->color, model::COL_CHECK_ON));
  EXPECT_TRUE(same_color(*fill_of(d, hit(d, "check_hitbox", "Gated").rect)->color, model::COL_CHECK_OFF));
  // The rename anchors after the prefix, where the name itself starts.
  EXPECT_DOUBLE_EQ(picked.text_x, row.x + 4 + 3 * 13.0);
  // Both references point into the same hit list, so a difference of 1 means the box's target
  // directly follows its row's target.
  EXPECT_EQ(&hit(d, "check_hitbox", "Picked") - &picked, 1);
}

TEST_F(ItemListsTest, HitboxPrimaryTintWinsAndEmptyNamesReadHitbox) {
  model::EditorModel m;
  model::append_object(m.current(), {.name = "Main", .kind = "rectangle", .has_hitbox = true});
  model::append_object(m.current(), {.name = "Side", .kind = "rectangle", .has_hitbox = true});
  model::append_object(m.current(), {.name = "", .kind = "rectangle", .has_hitbox = true});
  model::append_object(m.current(), {.name = "Multi", .kind = "rectangle", .has_hitbox = true});
  m.selected_object = "Main";
  m.selected_hitbox = "Main";
  ChromeDrawLists d;
  ChromeState state;
  // "Main" is both the primary selection and part of the multi-selection, which makes the two
  // tints compete.
  state.multi_hitboxes = {"Main", "Side"};
  // "Multi" is picked only as an object, yet its hitbox row must show the selection tint as well.
  state.multi_objects = {"Multi"};
  detail::draw_hitboxes(d, m, nullptr, state);
  // Dereferences the fill without a check, so use it only for rows that must have one; the unnamed
  // row is tested for null instead.
  auto colour_of = [&](std::string_view name) { return *fill_of(d, hit(d, "hitbox", name).rect)->color; };
  EXPECT_TRUE(same_color(colour_of("Main"), model::COL_ROW_PRIMARY));
  EXPECT_TRUE(same_color(colour_of("Side"), model::COL_ROW_SEL));
  EXPECT_TRUE(same_color(colour_of("Multi"), model::COL_ROW_SEL));
  EXPECT_EQ(fill_of(d, hit(d, "hitbox", "").rect), nullptr);
  ASSERT_NE(text_named(d, "Hitbox"), nullptr);
  EXPECT_FALSE(text_named(d, "Hitbox")->options.bold);
  EXPECT_TRUE(hit(d, "hitbox", "Main").bold);
  // Renaming from this list edits the object's name; a hitbox row has no name of its own.
  EXPECT_EQ(hit(d, "hitbox", "").edit_kind, "object_name");
}

TEST_F(ItemListsTest, HitboxesBoundToTheSelectedValueAndPickedOnesAreRelated) {
  model::EditorModel m;
  add_variable(m, "Mode", {1, 2, 3}, 2);
  // "A" is bound to the current value 2 and "B" to the value 3 being picked, so each row is
  // related for a different reason; "C" has neither.
  m.current().variables[0].value_controls = {{.value = 2, .mode = "hover", .hitboxes = {"A"}},
                                             {.value = 3, .mode = "click", .hitboxes = {"B"}}};
  m.selected_variable = "Mode";
  for (const char* name : {"A", "B", "C"}) {
    model::append_object(m.current(), {.name = name, .kind = "rectangle", .has_hitbox = true});
  }
  ChromeDrawLists d;
  ChromeState state;
  state.var_bind_picking = true;
  state.var_bind_name = "Mode";
  state.var_bind_value = 3;
  detail::draw_hitboxes(d, m, nullptr, state);
  EXPECT_TRUE(same_color(*fill_of(d, hit(d, "hitbox", "A").rect)->color, model::COL_ROW_RELATED));
  EXPECT_TRUE(same_color(*fill_of(d, hit(d, "hitbox", "B").rect)->color, model::COL_ROW_RELATED));
  EXPECT_EQ(fill_of(d, hit(d, "hitbox", "C").rect), nullptr);
  EXPECT_NE(text_named(d, "✓ HB: "), nullptr);
  int plain = 0;
  // Adds 1 for each exact match. The ticked prefix is a different string, so of the three rows two
  // must remain plain: being related through the current value does not earn a tick.
  for (const ChromeText& t : d.texts) plain += t.text == "HB: ";
  EXPECT_EQ(plain, 2);
}

}  // namespace
}  // namespace morlo::chrome
