// Palette swatches and number slots as sources, and painting a swatch into a colour focus.
#include "designer/actions/palette_sources.h"

#include <gtest/gtest.h>

#include <functional>

#include "designer/actions/tests/fixture.h"
#include "designer/model/layer_colors.h"
#include "designer/sprites/dirty.h"

namespace morlo::actions {
namespace {

using model::EditorSettings;
using sprites::HitBox;
using testing::Project;
namespace hk = sprites::hit_kind;

TEST(Swatches, SelectionRules) {
  Project p;
  p.settings.rgb_palette = {{0, 0, 0}, {1, 1, 1}, {1, 0, 0}};
  p.session.selected_num_index = 3;
  p.session.number_focus = "param:text_size";
  // The palette has indices 0 to 2, so 3 is past its end. The press is ignored and the chosen
  // number slot stays.
  select_rgb_swatch(p.session, p.settings, 3);
  EXPECT_EQ(p.session.selected_rgb_index, -1);
  EXPECT_EQ(p.session.selected_num_index, 3);
  // Swatches and number slots exclude each other as the source: a valid swatch drops the slot and
  // the waiting number field.
  select_rgb_swatch(p.session, p.settings, 1);
  EXPECT_EQ(p.session.selected_num_index, -1);
  EXPECT_EQ(p.session.number_focus, "");
  EXPECT_TRUE(has_rgb_source(p.session, p.settings));
  // With the last argument true a press toggles. Swatch 1 is already picked, so it goes out, and
  // the empty set leaves -1 as the selected index.
  select_rgb_swatch(p.session, p.settings, 1, true);
  EXPECT_TRUE(p.session.multi_rgb.empty());
  EXPECT_EQ(p.session.selected_rgb_index, -1);
  select_rgb_swatch(p.session, p.settings, 2, true);
  // After adding 2 and then 0, the latest addition is the selected one, not the lowest or the
  // first.
  select_rgb_swatch(p.session, p.settings, 0, true);
  EXPECT_EQ(p.session.selected_rgb_index, 0);
}

TEST(NumberBank, ShortListsReadPaddedAndWritesPad) {
  EditorSettings s;
  // Only two numbers are stored, as in a short settings list. Slots past them read as 0, and so
  // does index 25, one past the bank's last slot.
  s.number_bank = {5, 7};
  EXPECT_EQ(number_bank_get(s, 1), 7);
  EXPECT_EQ(number_bank_get(s, 2), 0);
  EXPECT_EQ(number_bank_get(s, 25), 0);
  // The fraction is cut off, not rounded, so 3.9 is stored as 3. Writing slot 4 of a two-entry
  // list also has to pad it to the full 25.
  number_bank_set(s, 4, 3.9);
  EXPECT_EQ(s.number_bank[4], 3);
  EXPECT_EQ(s.number_bank.size(), 25u);
  // Far out of range for an integer, so the value is held at -2^53 instead of overflowing.
  number_bank_set(s, 4, -1e300);
  EXPECT_EQ(s.number_bank[4], -9007199254740992LL);
}

TEST(NumberBank, SourceReadsTheOpenEdit) {
  Project p;
  p.settings.number_bank[2] = 9;
  // A stored 9 is not a source by itself; a slot has to be selected first.
  EXPECT_FALSE(num_source_value(p.session, p.settings));
  p.session.selected_num_index = 2;
  p.session.editing_text = true;
  p.session.edit_target = "num_bank:2";
  // While the selected slot is being edited, its buffer is read before the stored value. In
  // 1,250.7 the comma is dropped and the fraction cut, which gives 1250. Text that is no number
  // falls back to the stored 9, but an empty buffer counts as 0.
  for (const auto& [buffer, value] : std::vector<std::pair<std::string, long long>>{{"1,250.7", 1250}, {"abc", 9}, {"", 0}}) {
    p.session.edit_buffer = buffer;
    EXPECT_EQ(num_source_value(p.session, p.settings), value) << buffer;
  }
}

TEST(Hits, NumberAndColourBoxes) {
  const std::string key = model::object_key(model::KIND_TEXTBOX, "T");
  // Columns are hit kind, id, number box and colour box. The kind alone does not settle it: create
  // parameters and selection fields fall on either side, or on neither, by the field name. For
  // selection fields that name stands before the first colon, with the object key after it.
  const std::vector<std::tuple<std::string_view, std::string, bool, bool>> table = {
      {hk::NUM_BANK, "3", true, false},
      {hk::MODAL_STEP, "x0", true, false},
      {hk::CREATE_PARAM, "line_thick", true, false},
      {hk::CREATE_PARAM, "text_size", true, false},
      {hk::CREATE_PARAM, "text_content", false, false},
      {hk::CREATE_PARAM, "bg_clear", false, false},
      {hk::CREATE_PARAM, "line_rgb", false, true},
      {hk::CREATE_PARAM, "text_lab", false, false},
      {hk::SEL_FIELD, "font_size:" + key, true, false},
      {hk::SEL_FIELD, "text:" + key, false, false},
      {hk::SEL_FIELD, "border_rgb:" + key, false, true},
      {hk::SEL_FIELD, "list_bg_row_a:" + key, false, true},
      {hk::SEL_PARAM, "list_wrap:" + key, false, false},
      {hk::RGB_SWATCH, "0", false, true},
      {hk::CREATE_RGB, "line", false, true},
      {"scene", "", false, false},
  };
  for (const auto& [kind, id, number, colour] : table) {
    const HitBox hit{.kind = std::string(kind), .id = id};
    EXPECT_EQ(is_number_box_hit(&hit), number) << kind << " " << id;
    EXPECT_EQ(is_rgb_box_hit(&hit), colour) << kind << " " << id;
  }
  // A press on nothing arrives as a null pointer and has to answer no.
  EXPECT_FALSE(is_number_box_hit(nullptr));
  EXPECT_FALSE(is_rgb_box_hit(nullptr));
}

// One focus string with the state it needs and the check that follows. The setup may be null; the
// check may not, because the test calls it in every case.
struct FocusCase {
  std::string name;
  std::string focus;
  std::function<void(Project&)> setup;
  bool painted;
  std::function<void(Project&)> check;
};
// Makes GoogleTest print the case name in its messages instead of the raw bytes of the struct.
std::ostream& operator<<(std::ostream& os, const FocusCase& c) { return os << c.name; }

EditorObject& add(Project& p, std::string_view kind, const std::string& name) {
  return model::append_object(p.state(), EditorObject{.name = name, .kind = std::string(kind)});
}

class PaintFocus : public ::testing::TestWithParam<FocusCase> {};
TEST_P(PaintFocus, PaintsTheField) {
  const FocusCase& c = GetParam();
  Project p;
  if (c.setup) c.setup(p);
  // The colour passed here has to match GREEN below, which the checks compare against.
  EXPECT_EQ(paint_color_focus(p.model, p.settings, p.session, {0, 1, 0}, c.focus), c.painted);
  c.check(p);
}

const Rgb GREEN = {0, 1, 0};

// The part before the first colon says what is painted: a tool default, an object, a list field or
// a list title button. Names may contain colons, so the list field is what follows the last one.
// An object called Top:border is matched by its full name before the ending is read as a part. The
// split literal after \x1f is needed because A is a hex digit and would be read into the escape.
INSTANTIATE_TEST_SUITE_P(
    Focuses, PaintFocus,
    ::testing::Values(
        FocusCase{"BackgroundDropsFade", "tool:bg",
                  [](Project& p) { p.settings.scene_background_color_spec = ColorSpec{{{1, 0, 0}, {0, 0, 1}}}; }, true,
                  [](Project& p) {
                    // Painting a flat colour has to remove the stored fade as well, or the two
                    // would describe different backgrounds.
                    EXPECT_EQ(p.settings.scene_background_color, GREEN);
                    EXPECT_FALSE(p.settings.scene_background_color_spec);
                    EXPECT_EQ(p.session.dirty, (std::set<std::string>{"create", "scene"}));
                  }},
        FocusCase{"PolygonOnly", "tool:polygon", nullptr, true,
                  [](Project& p) {
                    // Starts from untouched settings, changes the one field and compares the
                    // whole, so a write to any other default fails the case.
                    EditorSettings expected;
                    expected.default_poly_color = GREEN;
                    EXPECT_EQ(p.settings, expected);
                  }},
        FocusCase{"TriangleWritesFirstLayer", "tool:triangle",
                  [](Project& p) { p.settings.default_tri_layer_colors = {ColorSpec::solid({1, 0, 0})}; }, true,
                  [](Project& p) {
                    // The first layer and the plain colour are two records of the same thing and
                    // have to change together.
                    EXPECT_EQ(p.settings.default_tri_layer_colors.front(), ColorSpec::solid(GREEN));
                    EXPECT_EQ(p.settings.default_triangle_color, GREEN);
                  }},
        FocusCase{"UnderlineLeavesTextColour", "tool:underline", nullptr, true,
                  [](Project& p) {
                    // The text stays black: underline paint goes to the underline's own stack and
                    // switches the underline on.
                    EXPECT_EQ(p.settings.default_textbox_color, (Rgb{0, 0, 0}));
                    EXPECT_EQ(p.settings.default_underline_layer_colors.front(), ColorSpec::solid(GREEN));
                    EXPECT_TRUE(p.settings.default_textbox_underlined);
                  }},
        FocusCase{"UnknownTool", "tool:list", nullptr, false, [](Project& p) { EXPECT_EQ(p.settings, EditorSettings{}); }},
        FocusCase{"ListFieldOnNonList", "object_list:R:list_fg_row", [](Project& p) { p.rect("R", 0, 0); }, false,
                  [](Project& p) { EXPECT_NE(p.state().objects[0]->color, GREEN); }},
        FocusCase{"ListFieldNameWithColon", "object_list:list\x1f" "A:B:list_fg_row",
                  [](Project& p) { add(p, model::KIND_LIST, "A:B"); }, true,
                  [](Project& p) { EXPECT_EQ(p.state().objects[0]->list_fg_row, GREEN); }},
        FocusCase{"ListButtonTriangle", "object_list_btn:L:tri", [](Project& p) { add(p, model::KIND_LIST, "L"); }, true,
                  [](Project& p) {
                    EXPECT_EQ(p.state().objects[0]->list_btn_tri, GREEN);
                    EXPECT_EQ(p.state().objects[0]->list_btn_tri_layer_colors.front(), ColorSpec::solid(GREEN));
                    EXPECT_TRUE(p.session.dirty.contains("states"));
                  }},
        FocusCase{"TextboxBorderKeepsTextColour", "object:T:border",
                  [](Project& p) { add(p, model::KIND_TEXTBOX, "T").color = {1, 0, 0}; }, true,
                  [](Project& p) {
                    // Painting the border switches it on and fills its first layer, while the red
                    // text colour is left as it was.
                    const EditorObject& t = *p.state().objects[0];
                    EXPECT_TRUE(t.border);
                    EXPECT_EQ(t.rect_layer_colors.front(), ColorSpec::solid(GREEN));
                    EXPECT_EQ(t.color, (Rgb{1, 0, 0}));
                  }},
        FocusCase{"TextboxUnderline", "object:T:underline", [](Project& p) { add(p, model::KIND_TEXTBOX, "T"); }, true,
                  [](Project& p) {
                    EXPECT_TRUE(p.state().objects[0]->underlined);
                    EXPECT_EQ(p.state().objects[0]->underline_layer_colors.front(), ColorSpec::solid(GREEN));
                  }},
        FocusCase{"NameEndingInBorderIsAName", "object:Top:border",
                  [](Project& p) { p.rect("Top:border", 0, 0); }, true,
                  [](Project& p) { EXPECT_EQ(p.state().objects[0]->color, GREEN); }},
        FocusCase{"MainColour", "object:rectangle/R", [](Project& p) { p.rect("R", 0, 0); }, true,
                  [](Project& p) { EXPECT_EQ(p.state().objects[0]->rect_layer_colors.front(), ColorSpec::solid(GREEN)); }},
        FocusCase{"MissingObject", "object:Nope", nullptr, false, [](Project&) {}}),
    [](const auto& info) { return info.param.name; });

TEST(PaintFocus, TitleButtonEitherOrderPaintsTheSame) {
  // Swatch first: the colour field's click paints through the same routine as a waiting focus.
  Project a, b;
  // Both projects start with the same list, so any difference at the end comes from the way the
  // focus was passed.
  add(a, model::KIND_LIST, "L");
  add(b, model::KIND_LIST, "L");
  ASSERT_TRUE(paint_color_focus(a.model, a.settings, a.session, GREEN, "object_list_btn:L:rect"));
  // The second project takes its focus from the session, as a field waiting for a swatch does,
  // while the first passes it directly.
  b.session.color_focus = "object_list_btn:L:rect";
  ASSERT_TRUE(paint_color_focus(b.model, b.settings, b.session, GREEN, b.session.color_focus));
  EXPECT_EQ(a.state().objects[0]->list_btn_bg, b.state().objects[0]->list_btn_bg);
  EXPECT_EQ(a.state().objects[0]->list_btn_layer_colors, b.state().objects[0]->list_btn_layer_colors);
}

}  // namespace
}  // namespace morlo::actions
