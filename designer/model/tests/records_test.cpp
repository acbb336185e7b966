// designer/model/tests/records_test.cpp — the object record's field table, its defaults and order,
// and the ObjectKey / ObjectRef text forms.
#include "designer/model/records.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <type_traits>

namespace morlo::model {
namespace {

// A field as JSON, for comparing with the table below. Colour fields are reported by emptiness only:
// their defaults are all "none".
Json as_json(const std::string& v) { return v; }
// Without this overload a bool would promote to int and be compared as a number, so false would no
// longer be told apart from 0.
Json as_json(bool v) { return v; }
Json as_json(int v) { return v; }
Json as_json(long long v) { return v; }
Json as_json(double v) { return v; }
// Written out as a three-element array so that it lines up with the table's colour rows, such as
// {0.1, 0.1, 0.12} for "color".
Json as_json(const Rgb& v) { return Json::array({v[0], v[1], v[2]}); }
Json as_json(const TextList& v) { return v; }
Json as_json(const TextRows& v) { return v; }
Json as_json(const RealList& v) { return v; }
Json as_json(const ActionList& v) { return Json(v); }
// A filled list becomes a string, which can never equal the empty array in the table. A default
// that gained colours therefore fails the comparison, though the message does not show which
// colours.
Json as_json(const ColorList& v) { return v.empty() ? Json::array() : Json("colours"); }
// The same idea for a single colour: unset gives null, matching the null in the "color_spec" row,
// and a set colour gives a string that cannot match it.
Json as_json(const OptionalColor& v) { return v ? Json("colour") : Json(nullptr); }

struct FieldDefault {
  const char* name;
  Json value;
};

// Every stored field with its default, in declared order, as the record's documentation lists them.
std::vector<FieldDefault> expected_fields() {
  // Shared by the rows for list fields. It is an explicit array because an empty list converts to
  // an empty array, which does not compare equal to null.
  const Json empty = Json::array();
  return {
      {"name", ""}, {"kind", "generic"}, {"has_hitbox", false}, {"hitbox_actions", empty},
      {"hitbox_defaults_seeded", false}, {"condition_tags", empty}, {"hide_when_conditions", empty},
      {"show_when_var", ""}, {"show_when_equals", 1}, {"bind_group", ""},
      {"x", 500.0}, {"y", 500.0}, {"layer", 1}, {"rotation", 0.0}, {"rot_handle_lx", 0.0},
      {"rot_handle_ly", 0.0}, {"rot_handle_set", false}, {"resize_ratio_lock", false}, {"resize_ratio", 1.0},
      {"resize_snap_on", false}, {"resize_snap_step", 5.0}, {"corner_radius", 0.0}, {"color_spec", nullptr},
      {"text", "Text"}, {"font_type", "arial"}, {"font_size", 28.0}, {"color", {0.1, 0.1, 0.12}},
      {"bold", false}, {"underlined", false}, {"border", false}, {"border_width", 1.0},
      {"underline_width", 2.0}, {"underline_offset", 0.0}, {"underline_corner_radius", 0.0},
      {"underline_layers", 1}, {"underline_layer_colors", empty}, {"underline_layer_gaps", empty},
      {"font_effect", "none"}, {"transparency", 1.0}, {"text_layers", 1}, {"text_layer_colors", empty},
      {"text_layer_gaps", empty}, {"pad_top", 20.0}, {"pad_bottom", 20.0}, {"pad_left", 20.0},
      {"pad_right", 20.0}, {"box_width", 0.0}, {"box_height", 0.0},
      {"x0", 100.0}, {"y0", 100.0}, {"x1", 200.0}, {"y1", 100.0}, {"line_width", 2.0}, {"line_angle", 0.0},
      {"line_length", 100.0}, {"line_mode", "endpoints"},
      {"tx0", 400.0}, {"ty0", 500.0}, {"tx1", 600.0}, {"ty1", 500.0}, {"tx2", 500.0}, {"ty2", 350.0},
      {"tri_l1", 200.0}, {"tri_l2", 180.0}, {"tri_l3", 180.0}, {"tri_a1", 60.0}, {"tri_a2", 60.0},
      {"tri_a3", 60.0}, {"tri_fill", true}, {"tri_width", 2.0}, {"tri_layers", 1}, {"tri_layer_colors", empty},
      {"tri_layer_gaps", empty},
      {"rect_w", 100.0}, {"rect_h", 100.0}, {"rect_x0", 450.0}, {"rect_y0", 450.0}, {"rect_x1", 550.0},
      {"rect_y1", 550.0}, {"rect_fill", true}, {"rect_width", 2.0}, {"rect_layers", 1},
      {"rect_layer_colors", empty}, {"rect_layer_gaps", empty},
      {"texture_path", ""},
      {"list_type", "friends"}, {"list_title", "Friends List"}, {"list_columns", {"Username", "Friend Code"}},
      {"list_items", empty}, {"list_scroll", 0}, {"list_selected_row", -1}, {"list_rows", 12},
      {"list_wrap", false}, {"list_show_title", true}, {"list_show_header", true},
      {"list_dropdown_open", false}, {"list_friends_mode", "base"}, {"list_friends_query", ""},
      {"list_friends_query_focus", false}, {"list_friends_base_items", empty}, {"list_w", 480.0},
      {"list_h", 560.0}, {"list_bg_title", {0.18, 0.18, 0.22}}, {"list_bg_header", {0.22, 0.22, 0.26}},
      {"list_bg_row_a", {0.2, 0.2, 0.22}}, {"list_bg_row_b", {0.15, 0.15, 0.17}},
      {"list_fg_title", {0.92, 0.92, 0.94}}, {"list_fg_header", {0.75, 0.75, 0.8}},
      {"list_fg_row", {0.92, 0.92, 0.94}}, {"list_border_color", {0.35, 0.35, 0.4}},
      {"list_divider_color", {0.0, 0.0, 0.0}}, {"list_border_width", 1.5}, {"list_title_btn", false},
      {"list_btn_fill", true}, {"list_btn_width", 1.0}, {"list_btn_round", 0.0}, {"list_btn_layers", 1},
      {"list_btn_layer_colors", empty}, {"list_btn_layer_gaps", empty}, {"list_btn_tri_fill", true},
      {"list_btn_tri_width", 1.0}, {"list_btn_tri_round", 0.0}, {"list_btn_tri_layers", 1},
      {"list_btn_tri_layer_colors", empty}, {"list_btn_tri_layer_gaps", empty},
      {"list_btn_bg", {0.55, 0.55, 0.58}}, {"list_btn_tri", {0.95, 0.95, 0.97}},
  };
}

// Pins names and order, not values. Adding, removing or moving a stored field means changing the
// table here as well, at the same position.
TEST(ObjectRecordTest, TableHoldsEveryStoredFieldInDeclaredOrder) {
  const std::vector<FieldDefault> expected = expected_fields();
  // The literal count is separate from the table on purpose: a field dropped from both the record
  // and the table would still be noticed. Both size checks are ASSERTs because the loop below
  // indexes the two sequences with one counter.
  ASSERT_EQ(EDITOR_OBJECT_FIELD_COUNT, 127u);
  ASSERT_EQ(expected.size(), EDITOR_OBJECT_FIELD_COUNT);
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(EDITOR_OBJECT_FIELD_NAMES[i], expected[i].name) << "position " << i;
  }
}

// Walks the record and the table in step, with i advancing once per visited field, so it also
// proves that the visitor follows the same order as the table.
TEST(ObjectRecordTest, NewRecordTakesEveryDefault) {
  const EditorObject object;
  const std::vector<FieldDefault> expected = expected_fields();
  size_t i = 0;
  visit_object_fields(object, [&](std::string_view name, const auto& value) {
    // A failed ASSERT returns from the lambda only, not from the test. The visitor goes on to the
    // next field, but i stays put, so the table is never read past its end.
    ASSERT_LT(i, expected.size());
    EXPECT_EQ(name, expected[i].name);
    EXPECT_EQ(as_json(value), expected[i].value) << name;
    ++i;
  });
  // Catches a visitor that stops short: the checks inside the lambda run only for fields that are
  // actually visited.
  EXPECT_EQ(i, expected.size());
  // These two members have no row in the table, so the walk above says nothing about them.
  EXPECT_TRUE(object.extras.empty());
  EXPECT_TRUE(object.attachments.empty());
}

// Shows that a visitor taking auto& gets references into the record itself, not copies. The marker
// -3.5 is no field's default, so finding it proves a write; x sits early in the order and
// list_btn_tri_round near the end, while the int field layer must keep its 1.
TEST(ObjectRecordTest, VisitorCanWriteEveryField) {
  EditorObject object;
  visit_object_fields(object, [](std::string_view, auto& value) {
    using T = std::decay_t<decltype(value)>;
    // The branch is discarded at compile time for other types, so the lambda still compiles for
    // fields that cannot be assigned a number, such as the lists.
    if constexpr (std::is_same_v<T, double>) value = -3.5;
  });
  EXPECT_EQ(object.x, -3.5);
  EXPECT_EQ(object.list_btn_tri_round, -3.5);
  EXPECT_EQ(object.layer, 1);
}

// The first record is changed before the second is built, so defaults held in shared storage would
// show up in the second. One list with a filled default and one with an empty default are tried.
TEST(ObjectRecordTest, ListDefaultsAreFreshPerRecord) {
  EditorObject first;
  first.list_columns.push_back("Extra");
  first.condition_tags.push_back("Menu");
  const EditorObject second;
  EXPECT_EQ(second.list_columns, (TextList{"Username", "Friend Code"}));
  EXPECT_TRUE(second.condition_tags.empty());
}

// Designated initialisers must follow the declared order of the members, so reordering the record
// can break such calls at compile time. Members left out take their default, here x at 500 and
// rect_w at 100.
TEST(ObjectRecordTest, DesignatedFieldsKeepOtherDefaults) {
  const EditorObject back{.name = "Back", .kind = std::string(KIND_RECTANGLE), .has_hitbox = true};
  EXPECT_EQ(back.name, "Back");
  EXPECT_EQ(back.kind, "rectangle");
  EXPECT_TRUE(back.has_hitbox);
  EXPECT_EQ(back.x, 500.0);
  EXPECT_EQ(back.rect_w, 100.0);
}

// A new variable starts with value 1 and with that same 1 as the sole entry of its values. A new
// condition starts switched off.
TEST(StateRecordTest, VariableAndConditionDefaults) {
  const EditorVariable variable{.name = "V"};
  EXPECT_EQ(variable.value, 1);
  EXPECT_EQ(variable.values, (std::vector<long long>{1}));
  EXPECT_TRUE(variable.condition_tags.empty());
  EXPECT_TRUE(variable.value_controls.empty());
  const EditorCondition condition{.name = "Menu"};
  EXPECT_FALSE(condition.active);
}

// References returned by append_object must outlive later appends and reorders. The filler objects
// make the container grow, and the swap exchanges the owning pointers, not the objects, so a still
// names "A" although it now sits at index 1.
TEST(StateRecordTest, ObjectsKeepTheirAddressAcrossReorders) {
  EditorState state;
  EditorObject& a = append_object(state, {.name = "A"});
  EditorObject& b = append_object(state, {.name = "B"});
  for (int i = 0; i < 50; ++i) append_object(state, {.name = "filler"});
  std::swap(state.objects[0], state.objects[1]);
  EXPECT_EQ(state.objects[0].get(), &b);
  EXPECT_EQ(state.objects[1].get(), &a);
  EXPECT_EQ(a.name, "A");
}

// ---- keys -------------------------------------------------------------------------------------------

struct KeyCase {
  // The label becomes part of the test's name, so it must be unique and hold only letters, digits
  // and underscores. An empty optional in kind means that the text named no kind.
  const char* label;
  std::string key;
  std::optional<std::string> kind;
  std::string name;
};

class ParseObjectKeyTest : public testing::TestWithParam<KeyCase> {};

TEST_P(ParseObjectKeyTest, Splits) {
  const KeyCase& c = GetParam();
  // Compares kind and name in one go, so a wrong split fails whichever half is off.
  EXPECT_EQ(parse_object_key(c.key), (ParsedObjectKey{.kind = c.kind, .name = c.name}));
}

// The cases fix the order of the rules. A \x1f is looked for first and splits at its first
// occurrence, whatever stands before it: "list/x", \x1f, "y" gives kind "list/x". Otherwise a
// slash splits only after a known kind, so "shape/Back" stays one bare name. The literals are
// broken after \x1f because a hex escape swallows following hex digits, and the "Ba" of "Back"
// would join it.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseObjectKeyTest,
    testing::Values(KeyCase{"ref_of_a_kind", "rectangle/Back", "rectangle", "Back"},
                    KeyCase{"ref_of_no_kind_is_bare", "shape/Back", std::nullopt, "shape/Back"},
                    KeyCase{"key", "textbox\x1f" "Back", "textbox", "Back"},
                    KeyCase{"key_without_kind", "\x1f" "Back", std::nullopt, "Back"},
                    KeyCase{"two_separators", "line\x1f" "a\x1f" "b", "line", "a\x1f" "b"},
                    KeyCase{"key_wins_over_slash", "list/x\x1f" "y", "list/x", "y"},
                    KeyCase{"key_with_unknown_kind", "widget\x1f" "W", "widget", "W"},
                    KeyCase{"ref_keeps_further_slashes", "texture/a/b", "texture", "a/b"},
                    KeyCase{"kind_is_case_sensitive", "Rectangle/Back", std::nullopt, "Rectangle/Back"},
                    KeyCase{"empty", "", std::nullopt, ""},
                    KeyCase{"bare", "Play", std::nullopt, "Play"},
                    KeyCase{"ref_with_empty_name", "generic/", "generic", ""}),
    [](const auto& info) { return std::string(info.param.label); });

// The separator is written even when the kind is empty. Such a key reads back as having no kind,
// as the key_without_kind case above shows.
TEST(ObjectKeyTest, KeyIsKindSeparatorName) {
  const EditorObject back{.name = "Back", .kind = "textbox"};
  EXPECT_EQ(object_key(back), "textbox\x1f" "Back");
  EXPECT_EQ(object_ref(back), "textbox/Back");
  const EditorObject kindless{.name = "X", .kind = ""};
  EXPECT_EQ(object_key(kindless), "\x1f" "X");
}

// A key or a ref selects by kind and name together, while a bare name matches objects of either
// kind. Callers that need exactly one object cannot rely on the bare name.
TEST(ObjectKeyTest, SameNameDifferentKindsHaveDifferentKeys) {
  const EditorObject text{.name = "Back", .kind = "textbox"};
  const EditorObject rect{.name = "Back", .kind = "rectangle"};
  EXPECT_NE(object_key(text), object_key(rect));
  EXPECT_TRUE(object_matches_reference(text, object_key(text)));
  EXPECT_FALSE(object_matches_reference(rect, object_key(text)));
  EXPECT_TRUE(object_matches_reference(rect, "rectangle/Back"));
  EXPECT_FALSE(object_matches_reference(text, "rectangle/Back"));
  EXPECT_TRUE(object_matches_reference(text, "Back"));
  EXPECT_TRUE(object_matches_reference(rect, "Back"));
}

// As a ref, "line/A" splits into kind "line" and name "A", which does not fit a generic object.
// The key holds the separator, which takes precedence over the slash, so the name comes back
// whole.
TEST(ObjectKeyTest, NameThatLooksLikeARefIsReachedOnlyByKey) {
  const EditorObject odd{.name = "line/A", .kind = "generic"};
  EXPECT_FALSE(object_matches_reference(odd, "line/A"));
  EXPECT_TRUE(object_matches_reference(odd, object_key(odd)));
  EXPECT_EQ(parse_object_key(object_key(odd)), (ParsedObjectKey{.kind = "generic", .name = "line/A"}));
}

// Ties ALL_KINDS to is_object_kind. The rejected "shape" is also the prefix that leaves a ref
// unsplit in the parsing cases.
TEST(ObjectKeyTest, KindsAreTheSevenValues) {
  for (std::string_view kind : ALL_KINDS) EXPECT_TRUE(is_object_kind(kind));
  EXPECT_FALSE(is_object_kind("shape"));
  EXPECT_FALSE(is_object_kind(""));
}

}  // namespace
}  // namespace morlo::model
