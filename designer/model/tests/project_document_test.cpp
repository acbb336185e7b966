// designer/model/tests/project_document_test.cpp — the project document: writing a model and reading
// it back, the lenient readers and their limits, and the reads that must fail whole.
#include "designer/model/project_document.h"

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/loose.h"
#include "designer/model/tests/record_compare.h"

namespace morlo::model {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using test::differing_fields;

// Inputs are read with the standard parser, so the record tests do not depend on
// parse_project_text, which has its own tests below.
Json parse(const char* text) { return Json::parse(text); }

// A model that uses every part of the document: two roots, a child state, conditions, state and
// global variables with value controls, objects of several kinds with fades, layers, rows, actions,
// a selection key holding U+001F and text outside ASCII.
EditorModel rich_model() {
  EditorModel model;
  // A new model already holds a state. Clearing it makes the document contain just the states
  // built here, so index 0 is "Main Menu" and index 1 is "Störe".
  model.states.clear();
  // The references to states stay usable while more are appended, because the lists hold the
  // states through pointers.
  EditorState& menu = append_child(model.states, "Main Menu");
  EditorState& store = append_child(model.states, "Störe");
  EditorState& detail = append_child(store.children, "Detail");
  menu.conditions = {{.name = "Home", .active = true}, {.name = "Friends", .active = false}};
  // The allowed values are already sorted, free of duplicates and include 1 and the current value.
  // Reading and writing tidy them to that form, so other values would not come back equal.
  menu.variables.push_back({.name = "Tab",
                            .value = 2,
                            .condition_tags = {"Home"},
                            .values = {1, 2, 3},
                            .value_controls = {{.value = 2, .mode = "click", .hitboxes = {"Play"}}}});
  model.global_variables.push_back({.name = "Volume", .value = 1, .condition_tags = {}, .values = {1, 4}});

  EditorObject& play = append_object(menu, {.name = "Play", .kind = std::string(KIND_TEXTBOX)});
  play.text = "Grüße\nzweite Zeile";
  play.has_hitbox = true;
  play.hitbox_defaults_seeded = true;
  // The "extra" key shows that an action map is carried through as a whole, with keys the other
  // entries do not use.
  play.hitbox_actions = {Json{{"type", "navigate"}, {"target", "Störe"}, {"event", "click"}, {"extra", 7}}};
  play.condition_tags = {"Home"};
  play.hide_when_conditions = {"Friends"};
  play.show_when_var = "Tab";
  play.show_when_equals = 2;
  play.bind_group = "bind_1";
  play.text_layers = 2;
  // One solid and one two-colour fade, so both forms of a layer colour pass through the document.
  play.text_layer_colors = {ColorSpec::solid({1.0, 0.5, 0.0}), ColorSpec{{{0, 0, 0}, {1, 1, 1}}, FadeDirection::VRev}};
  // Two layers have one gap between them; the rectangle below has three layers and two gaps.
  play.text_layer_gaps = {3.5};
  play.color_spec = ColorSpec{{{0.1, 0.2, 0.3}, {0.4, 0.5, 0.6}}, FadeDirection::D};
  play.font_size = 41.25;

  // Shares the name "Play" with the textbox, which is allowed because the kinds differ. It makes
  // the selection key depend on its kind part.
  EditorObject& back = append_object(menu, {.name = "Play", .kind = std::string(KIND_RECTANGLE)});
  back.rect_layers = 3;
  back.rect_layer_colors = {ColorSpec::solid({0.2, 0.2, 0.2}), ColorSpec::solid({0.3, 0.3, 0.3}),
                            ColorSpec::solid({0.4, 0.4, 0.4})};
  back.rect_layer_gaps = {10.0, 12.5};
  back.rotation = 33.0;
  back.bind_group = "bind_1";

  EditorObject& friends = append_object(store, {.name = "Friends", .kind = std::string(KIND_LIST)});
  // The digits are text, and the leading zero would be lost if a cell were ever stored as a
  // number.
  friends.list_items = {{"ada", "0123456789"}, {"bob", "9876543210"}};
  friends.list_friends_base_items = {{"cy", "1111111111"}};
  // Row 0 is a real selection and differs from the -1 that stands for none, so it must not be
  // replaced by the default when written.
  friends.list_selected_row = 0;
  friends.list_bg_row_a = {0.9, 0.8, 0.7};
  friends.list_btn_layer_colors = {ColorSpec::solid({0.5, 0.5, 0.5})};

  append_object(detail, {.name = "Poster", .kind = std::string(KIND_TEXTURE), .texture_path = "assets/poster.png"});

  // Root 1, then its child 0: the model is open on "Detail".
  model.state_path = {1, 0};
  model.ensure_roots(false);
  model.selected_object = object_key(play);
  model.selected_condition = "Home";
  model.counters.set("rect", 4);
  return model;
}

// Fetches an object by state path and position; {1, 0} is the first child of the second root. An
// index past the end throws from `at` and fails the test instead of reading outside the list.
const EditorObject& object_at(EditorModel& model, std::vector<int> path, size_t index) {
  return *model.state_at(path).objects.at(index);
}

// ---- the whole document ---------------------------------------------------------------------------

TEST(ProjectDocumentTest, ReadBackGivesAnEqualModelAndTheSameBytes) {
  EditorModel model = rich_model();
  const EditorSettings settings;
  const std::string first = dump_json(project_to_dict(model, settings));

  // The model is rebuilt from the parsed text, not from the Json value still in memory, so the
  // trip includes whatever writing to text does to numbers and strings.
  const Json stored = Json::parse(first);
  EditorModel read = model_from_dict(stored["model"]);
  const std::string second = dump_json(project_to_dict(read, EditorSettings::from_dict(stored["settings"])));
  // Equal bytes cover key order, number forms and defaults at once. The checks that follow compare
  // the models directly, since a field lost on both writes would not show in the text.
  EXPECT_EQ(first, second);

  EXPECT_EQ(read.state_path, (std::vector<int>{1, 0}));
  // Follows from the path: the index of the root the model is open in.
  EXPECT_EQ(read.current_state_index, 1);
  EXPECT_EQ(read.selected_object, model.selected_object);
  EXPECT_EQ(read.counters.get("rect"), 4);
  ASSERT_EQ(read.states.size(), 2u);
  EXPECT_EQ(read.states[1]->name, "Störe");
  EXPECT_EQ(read.states[0]->variables.at(0).value_controls, model.states[0]->variables.at(0).value_controls);
  EXPECT_EQ(read.global_variables.at(0).values, (std::vector<long long>{1, 4}));
  for (size_t i = 0; i < 2; ++i) {
    // An empty result means the records are equal; otherwise the failure lists the names of the
    // fields that differ, and `i` tells which object it was.
    EXPECT_THAT(differing_fields(object_at(read, {0}, i), object_at(model, {0}, i)), ::testing::IsEmpty()) << i;
  }
  EXPECT_THAT(differing_fields(object_at(read, {1}, 0), object_at(model, {1}, 0)), ::testing::IsEmpty());
  EXPECT_THAT(differing_fields(object_at(read, {1, 0}, 0), object_at(model, {1, 0}, 0)), ::testing::IsEmpty());
}

TEST(ProjectDocumentTest, PlayedProjectIsReadWithoutMigration) {
  // The stored scene is 1000 wide while new documents are written with 1500. The x of 500 must
  // come back as it is, without being scaled to the newer size.
  const ProjectContent content = project_from_dict(parse(R"({"scene_w": 1000, "settings": {"default_rect_w": 64},
      "model": {"states": [{"name": "Client", "objects": [{"name": "Rect 59", "kind": "rectangle", "x": 500}]}]}})"));
  EXPECT_EQ(content.model.states.at(0)->objects.at(0)->x, 500.0);
  EXPECT_EQ(content.settings.default_rect_w, 64.0);
  // A null model is read as a fresh one with its "Main Menu" state, but a document that is not a
  // map at all is an error.
  const ProjectContent bare = project_from_dict(parse(R"({"model": null})"));
  EXPECT_EQ(bare.model.states.at(0)->name, "Main Menu");
  EXPECT_THROW(project_from_dict(parse("[]")), ConversionError);
}

TEST(ProjectDocumentTest, TopLevelKeysAndTheirForms) {
  EditorModel model = rich_model();
  const Json doc = project_to_dict(model, EditorSettings{});
  // Collects the keys in the order in which they are stored, so the comparison below checks order
  // as well as presence.
  std::vector<std::string> keys;
  for (const auto& [key, value] : doc.items()) keys.push_back(key);
  EXPECT_THAT(keys, ElementsAre("version", "scene_w", "scene_h", "model", "settings"));
  EXPECT_EQ(doc["version"], 1);
  // The scene size must be written as 1500, not 1500.0, and comparing the value alone would not
  // tell the two apart.
  EXPECT_TRUE(doc["scene_w"].is_number_integer());
  EXPECT_EQ(doc["scene_w"], 1500);
  EXPECT_EQ(doc["scene_h"], 1500);
  keys.clear();
  for (const auto& [key, value] : doc["model"].items()) keys.push_back(key);
  EXPECT_THAT(keys, ElementsAre("states", "state_path", "global_variables", "selected_condition", "selected_variable",
                                "selected_object", "selected_hitbox", "counters"));
  // An unset selection keeps its key and is written as null.
  EXPECT_TRUE(doc["model"]["selected_variable"].is_null());
}

TEST(ProjectDocumentTest, TextIsIndentedWithTheSeparatorEscapedAndOtherTextAsItIs) {
  EditorModel model = rich_model();
  const std::string text = dump_json(project_to_dict(model, EditorSettings{}));
  EXPECT_THAT(text, HasSubstr("\n  \"scene_w\": 1500,\n"));
  EXPECT_THAT(text, HasSubstr("\"selected_object\": \"textbox\\u001fPlay\""));
  EXPECT_EQ(text.find('\x1f'), std::string::npos);
  EXPECT_THAT(text, HasSubstr("Grüße\\nzweite Zeile"));
  EXPECT_THAT(text, HasSubstr("\"Störe\""));
}

TEST(ProjectDocumentTest, NonFiniteNumbersAreRefusedWhenWritten) {
  EditorModel model = rich_model();
  // JSON has no form for NaN, so writing must throw and not store something that reads back as
  // another value.
  model.states[0]->objects[0]->x = std::numeric_limits<double>::quiet_NaN();
  EXPECT_THROW(dump_json(project_to_dict(model, EditorSettings{})), std::invalid_argument);
}

TEST(ProjectDocumentTest, WritingClampsTheStatePathInPlace) {
  EditorModel model = rich_model();
  // Each step is clamped to what exists: 7 becomes the last root, 1, and 9 becomes its only child,
  // 0. "Detail" has no children, so the third step is dropped.
  model.state_path = {7, 9, 9};
  const Json written = model_to_dict(model);
  EXPECT_EQ(written["state_path"], parse("[1, 0]"));
  // Writing also corrects the model itself, so a caller must expect its state_path to change.
  EXPECT_EQ(model.state_path, (std::vector<int>{1, 0}));
}

class ParseProjectTextTest : public ::testing::TestWithParam<const char*> {};

// Compares parse_project_text with Json::parse on the same text, both as a value and as dumped
// text.
TEST_P(ParseProjectTextTest, GivesWhatTheStandardParserGives) {
  const Json expected = Json::parse(GetParam());
  const Json parsed = parse_project_text(GetParam());
  EXPECT_EQ(parsed, expected);
  EXPECT_EQ(parsed.dump(), expected.dump());  // the same key order too
}

// The cases aim at where a parser can go its own way: nested empty containers, repeated keys whose
// value and place must agree, escapes including a surrogate pair, and the largest unsigned and
// smallest signed 64-bit integers, which a double could not hold exactly.
INSTANTIATE_TEST_SUITE_P(
    Texts, ParseProjectTextTest,
    ::testing::Values("{}", "[]", "null", "3.5", "\"text\"", R"({"b": 1, "a": [1, 2.5, -3, true, null, "x"]})",
                      R"([{"z": {}}, [], [[{"k": [{}]}]], {"a": {"b": {"c": [1]}}}])",
                      R"({"repeated": 1, "other": 2, "repeated": [3], "z": 0, "other": {"x": 1}})",
                      R"({"esc": "tab\tline\nunit\u001fsep \u00fc \ud83d\ude00", "big": 18446744073709551615,
                          "neg": -9223372036854775808, "exp": 1e300})"));

TEST(ProjectDocumentTest, MalformedTextFailsToParse) {
  // Covers empty and cut-off input, a missing value, a trailing comma, text after a complete
  // document, and NaN, which is not JSON.
  for (const char* text : {"", "{", R"({"a": })", "[1, 2,]", "{} trailing", "NaN"}) {
    EXPECT_THROW(parse_project_text(text), std::runtime_error) << text;
  }
}

TEST(ProjectDocumentTest, WrittenDocumentParsesBackToTheSameValue) {
  EditorModel model = rich_model();
  const Json doc = project_to_dict(model, EditorSettings{});
  // Compares Json values here, not models, so a difference points to the writing or parsing of
  // text and not to the record readers.
  EXPECT_EQ(parse_project_text(dump_json(doc)), doc);
}

// ---- object records -------------------------------------------------------------------------------

TEST(ObjectRecordTest, EveryFieldIsWrittenInTheDocumentOrder) {
  // Only the name is set, so each of the other fields is written from its default; none is left
  // out for being unset.
  const Json written = object_to_dict(EditorObject{.name = "A"});
  std::vector<std::string> keys;
  for (const auto& [key, value] : written.items()) keys.push_back(key);
  ASSERT_EQ(keys.size(), EDITOR_OBJECT_FIELD_COUNT);
  // Pins the count as a plain number besides the constant, so adding or removing a field means
  // changing this test on purpose.
  EXPECT_EQ(keys.size(), 127u);
  // Gives a key's index in the written order. A key that is absent yields the size of the list,
  // which makes the neighbour checks below fail.
  const auto position = [&](std::string_view key) { return std::find(keys.begin(), keys.end(), key) - keys.begin(); };
  // The three text layer fields sit between box_height and x0. The positions are relative, so a
  // field added elsewhere does not upset them.
  EXPECT_EQ(position("text_layers"), position("box_height") + 1);
  EXPECT_EQ(position("text_layer_colors"), position("box_height") + 2);
  EXPECT_EQ(position("text_layer_gaps"), position("box_height") + 3);
  EXPECT_EQ(position("x0"), position("text_layer_gaps") + 1);
  EXPECT_EQ(position("list_columns") + 1, position("list_show_title"));
  EXPECT_EQ(position("list_friends_base_items") + 1, position("list_items"));
  EXPECT_EQ(position("list_wrap") + 1, position("list_w"));
  EXPECT_EQ(keys.back(), "texture_path");
  EXPECT_EQ(keys.front(), "name");
}

TEST(ObjectRecordTest, NameAndKindAloneReadAsTheRecordDefaults) {
  const EditorObject read = object_from_dict(parse(R"({"name": "Back", "kind": "rectangle"})"));
  EditorObject expected{.name = "Back", .kind = "rectangle"};
  // The one departure from the record defaults: a new record has list columns, but a stored record
  // without that key reads with none.
  expected.list_columns.clear();
  EXPECT_THAT(differing_fields(read, expected), ::testing::IsEmpty());
  EXPECT_FALSE(read.hitbox_defaults_seeded);
  EXPECT_TRUE(read.list_columns.empty());
  EXPECT_EQ(object_from_dict(Json::object()).name, "Object");
}

TEST(ObjectRecordTest, AnOlderHitboxCountsAsSeeded) {
  // A hitbox stored without the flag is taken as already seeded, so its actions are not filled
  // with defaults later. An explicit false is respected.
  EXPECT_TRUE(object_from_dict(parse(R"({"name": "B", "has_hitbox": true})")).hitbox_defaults_seeded);
  EXPECT_FALSE(object_from_dict(parse(R"({"name": "B", "has_hitbox": true, "hitbox_defaults_seeded": false})"))
                   .hitbox_defaults_seeded);
}

TEST(ObjectRecordTest, WritingSubstitutesDefaultsForEmptyValues) {
  EditorObject object{.name = "L", .kind = "list"};
  // For these fields an empty or zero value counts as unset and is written as the default: the
  // title as "Friends List", layer 0 as 1, zero rows as 12 and a list_w of 0 as 480.
  object.list_title = "";
  object.resize_ratio = 0.0;
  object.layer = 0;
  object.list_rows = 0;
  object.font_effect = "";
  object.list_w = 0.0;
  // Zero is a meaningful value for the border width and for the selected row, so both must be
  // written as 0 and not replaced.
  object.list_border_width = 0.0;
  object.list_selected_row = 0;
  // An entry that is not a map is left out of the written actions; the map beside it is kept.
  object.hitbox_actions = {Json("not a map"), Json{{"type", "navigate"}}};
  const Json written = object_to_dict(object);
  EXPECT_EQ(written["list_title"], "Friends List");
  EXPECT_EQ(written["resize_ratio"], 1.0);
  EXPECT_EQ(written["layer"], 1);
  EXPECT_EQ(written["list_rows"], 12);
  EXPECT_EQ(written["font_effect"], "none");
  EXPECT_EQ(written["list_w"], 480.0);
  EXPECT_EQ(written["list_border_width"], 0.0);
  EXPECT_EQ(written["list_selected_row"], 0);
  EXPECT_EQ(written["hitbox_actions"], parse(R"([{"type": "navigate"}])"));
  EXPECT_TRUE(written["color_spec"].is_null());
  // Coordinates are written as floating-point and layer counts as integers, whatever their value,
  // so a whole-number x keeps its number type.
  EXPECT_TRUE(written["x"].is_number_float());
  EXPECT_TRUE(written["tri_layers"].is_number_integer());
}

TEST(ObjectRecordTest, ReadBackAppliesTheReaderLimits) {
  EditorObject object{.name = "R", .kind = "rectangle"};
  // These values are outside the limits and come back changed: layer 9 as 6, a snap step of -2 as
  // 0 and 40 button layers as 12.
  object.layer = 9;
  object.resize_snap_step = -2.0;
  object.list_btn_layers = 40;
  const EditorObject read = object_from_dict(object_to_dict(object));
  EXPECT_EQ(read.layer, 6);
  EXPECT_EQ(read.resize_snap_step, 0.0);
  EXPECT_EQ(read.list_btn_layers, 12);
  // Listing the three fields exactly also shows that every other field came back unchanged.
  EXPECT_THAT(differing_fields(read, object),
              ElementsAre("layer", "resize_snap_step", "list_btn_layers"));
}

// One stored field and what it reads as.
struct FieldCase {
  // Becomes part of the test's name, so it has to be unique and made of letters, digits and
  // underscores.
  const char* name;
  const char* stored;  // a record map
  // Picks the value to check and turns it into Json, so that numbers, colours and lists can share
  // one parameter type.
  std::function<Json(const EditorObject&)> field;
  const char* expected;
};

class ObjectFieldReadTest : public ::testing::TestWithParam<FieldCase> {};

TEST_P(ObjectFieldReadTest, ReadsLeniently) {
  // The stored map goes through the full record reader, so each case also shows that a record with
  // a single key, or none, can be read.
  const EditorObject read = object_from_dict(parse(GetParam().stored));
  EXPECT_EQ(GetParam().field(read), parse(GetParam().expected));
}

// Spells a colour out as a three-element array, to be compared with the expected text.
Json rgb(const Rgb& c) { return Json::array({c[0], c[1], c[2]}); }

// Missing, null, zero and out-of-range values are separate cases, and fields differ. A missing
// list_border_width is 1.5 but null is 0; a snap step of 0 becomes the default 5 while -2 is
// clamped to 0; a missing gate value is 1 but null is 0. A list colour slot is clamped to 0..1 and
// falls back whole if one channel is bad, while `color` is not clamped: [2, -1, "0.5", 9] reads as
// [2, -1, 0.5].
INSTANTIATE_TEST_SUITE_P(
    Fields, ObjectFieldReadTest,
    ::testing::Values(
        FieldCase{"layer_above_six", R"({"layer": 9})", [](const EditorObject& o) { return Json(o.layer); }, "6"},
        FieldCase{"layer_zero", R"({"layer": 0})", [](const EditorObject& o) { return Json(o.layer); }, "1"},
        FieldCase{"layer_null", R"({"layer": null})", [](const EditorObject& o) { return Json(o.layer); }, "1"},
        FieldCase{"list_rows_high", R"({"list_rows": 500})", [](const EditorObject& o) { return Json(o.list_rows); }, "100"},
        FieldCase{"list_rows_zero", R"({"list_rows": 0})", [](const EditorObject& o) { return Json(o.list_rows); }, "12"},
        FieldCase{"btn_layers_high", R"({"list_btn_layers": 40})",
                  [](const EditorObject& o) { return Json(o.list_btn_layers); }, "12"},
        FieldCase{"selected_row_zero", R"({"list_selected_row": 0})",
                  [](const EditorObject& o) { return Json(o.list_selected_row); }, "0"},
        FieldCase{"selected_row_null", R"({"list_selected_row": null})",
                  [](const EditorObject& o) { return Json(o.list_selected_row); }, "-1"},
        FieldCase{"border_width_missing", R"({})", [](const EditorObject& o) { return Json(o.list_border_width); }, "1.5"},
        FieldCase{"border_width_null", R"({"list_border_width": null})",
                  [](const EditorObject& o) { return Json(o.list_border_width); }, "0.0"},
        FieldCase{"snap_zero", R"({"resize_snap_step": 0})",
                  [](const EditorObject& o) { return Json(o.resize_snap_step); }, "5.0"},
        FieldCase{"snap_negative", R"({"resize_snap_step": -2})",
                  [](const EditorObject& o) { return Json(o.resize_snap_step); }, "0.0"},
        FieldCase{"ratio_tiny", R"({"resize_ratio": 0.001})",
                  [](const EditorObject& o) { return Json(o.resize_ratio); }, "0.01"},
        FieldCase{"text_border_thin", R"({"border_width": 0.2})",
                  [](const EditorObject& o) { return Json(o.border_width); }, "0.5"},
        FieldCase{"slot_clamped", R"({"list_bg_row_a": [2, 0.5, -1]})",
                  [](const EditorObject& o) { return rgb(o.list_bg_row_a); }, "[1.0, 0.5, 0.0]"},
        FieldCase{"slot_text", R"({"list_bg_row_a": "red"})",
                  [](const EditorObject& o) { return rgb(o.list_bg_row_a); }, "[0.2, 0.2, 0.22]"},
        FieldCase{"slot_bad_channel", R"({"list_border_color": [0.1, "x", 0.3]})",
                  [](const EditorObject& o) { return rgb(o.list_border_color); }, "[0.35, 0.35, 0.4]"},
        FieldCase{"color_null", R"({"color": null})", [](const EditorObject& o) { return rgb(o.color); },
                  "[0.1, 0.1, 0.12]"},
        FieldCase{"color_not_clamped", R"({"color": [2, -1, "0.5", 9]})",
                  [](const EditorObject& o) { return rgb(o.color); }, "[2.0, -1.0, 0.5]"},
        FieldCase{"gate_missing", R"({})", [](const EditorObject& o) { return Json(o.show_when_equals); }, "1"},
        FieldCase{"gate_null", R"({"show_when_equals": null})",
                  [](const EditorObject& o) { return Json(o.show_when_equals); }, "0"},
        FieldCase{"gate_false", R"({"show_when_equals": false})",
                  [](const EditorObject& o) { return Json(o.show_when_equals); }, "0"},
        FieldCase{"gate_text", R"({"show_when_equals": "3"})",
                  [](const EditorObject& o) { return Json(o.show_when_equals); }, "3"},
        FieldCase{"hide_when_entries", R"({"hide_when_conditions": ["A", "", null, 5]})",
                  [](const EditorObject& o) { return Json(o.hide_when_conditions); }, R"(["A", "5"])"},
        FieldCase{"tags_as_text", R"({"condition_tags": ["A", 2, true]})",
                  [](const EditorObject& o) { return Json(o.condition_tags); }, R"(["A", "2", "True"])"},
        FieldCase{"null_texts", R"({"show_when_var": null, "bind_group": null, "texture_path": null})",
                  [](const EditorObject& o) { return Json::array({o.show_when_var, o.bind_group, o.texture_path}); },
                  R"(["", "", ""])"},
        FieldCase{"empty_names_default", R"({"font_effect": "", "list_type": null, "list_title": "", "list_friends_mode": null})",
                  [](const EditorObject& o) {
                    // For these four fields both null and empty text give the default word. The
                    // case before it differs: there null simply becomes empty text.
                    return Json::array({o.font_effect, o.list_type, o.list_title, o.list_friends_mode});
                  },
                  R"(["none", "friends", "Friends List", "base"])"},
        FieldCase{"rows_only_sequences", R"({"list_items": [["a", 1], "b", [null], 3]})",
                  [](const EditorObject& o) { return Json(o.list_items); }, R"([["a", "1"], ["None"]])"},
        FieldCase{"actions_only_maps", R"({"hitbox_actions": [{"type": "condition"}, 3, "x"]})",
                  [](const EditorObject& o) { return Json(o.hitbox_actions); }, R"([{"type": "condition"}])"},
        FieldCase{"layer_colours_skip_null", R"({"rect_layer_colors": [null, [0.2, 0.3, 0.4]]})",
                  [](const EditorObject& o) { return Json(o.rect_layer_colors.size()); }, "1"},
        FieldCase{"gaps_not_clamped", R"({"tri_layer_gaps": [-3, "2.5"]})",
                  [](const EditorObject& o) { return Json(o.tri_layer_gaps); }, "[-3.0, 2.5]"},
        FieldCase{"boolean_by_truth", R"({"bold": "yes", "tri_fill": 0})",
                  [](const EditorObject& o) { return Json::array({o.bold, o.tri_fill}); }, "[true, false]"},
        FieldCase{"number_text", R"({"x": " 12.5 "})", [](const EditorObject& o) { return Json(o.x); }, "12.5"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ObjectRecordTest, FadeInTheMainColourReadsBack) {
  // The direction is stored as the text "TB", which reads as FadeDirection::V.
  const EditorObject read =
      object_from_dict(parse(R"({"color_spec": {"stops": [[1, 0, 0], [0, 0, 1]], "direction": "TB"}})"));
  // Asserted, because the lines below look inside the optional. A null colour spec leaves it
  // empty.
  ASSERT_TRUE(read.color_spec.has_value());
  EXPECT_EQ(read.color_spec->stops.size(), 2u);
  EXPECT_EQ(read.color_spec->direction, FadeDirection::V);
  EXPECT_FALSE(object_from_dict(parse(R"({"color_spec": null})")).color_spec.has_value());
}

// A value that must be a number and is not one fails the whole read, naming what failed.
struct FailingCase {
  const char* name;
  const char* record;
  // The field name that must appear in the error message.
  const char* mentioned;
};

class ObjectReadFailureTest : public ::testing::TestWithParam<FailingCase> {};

TEST_P(ObjectReadFailureTest, FailsWithAClearError) {
  // Uses try and catch because the message matters as well as the type. An exception of another
  // type is not caught here and fails the test.
  try {
    object_from_dict(parse(GetParam().record));
    FAIL() << "the read did not fail";
  } catch (const ConversionError& e) {
    EXPECT_THAT(e.what(), HasSubstr(GetParam().mentioned));
    // The message must also name the object, so every case below has to call its record "Bad".
    EXPECT_THAT(e.what(), HasSubstr("'Bad'"));
  }
}

// These values have no usable reading, unlike the lenient cases above: a gate of "3" reads as 3,
// but "two" fails. A colour needs at least three numbers, one bad gap spoils the whole record, and
// "inf" is refused although it can be parsed as a number.
INSTANTIATE_TEST_SUITE_P(
    Records, ObjectReadFailureTest,
    ::testing::Values(FailingCase{"text_in_x", R"({"name": "Bad", "x": "left"})", "x"},
                      FailingCase{"null_font_size", R"({"name": "Bad", "font_size": null})", "font_size"},
                      FailingCase{"text_in_tx0", R"({"name": "Bad", "tx0": [1]})", "tx0"},
                      FailingCase{"short_colour", R"({"name": "Bad", "color": [1, 2]})", "color"},
                      FailingCase{"colour_not_a_list", R"({"name": "Bad", "color": 0.5})", "color"},
                      FailingCase{"text_in_gap", R"({"name": "Bad", "text_layer_gaps": [1, "wide"]})", "text_layer_gaps"},
                      FailingCase{"infinite_width", R"({"name": "Bad", "line_width": "inf"})", "line_width"},
                      FailingCase{"text_in_layers", R"({"name": "Bad", "tri_layers": "many"})", "tri_layers"},
                      FailingCase{"text_in_gate", R"({"name": "Bad", "show_when_equals": "two"})", "show_when_equals"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProjectDocumentTest, OneUnreadableObjectFailsTheWholeModel) {
  // The first object is fine and the second is not. The read must throw and not return a model
  // with the bad object left out.
  const Json stored = parse(R"({"states": [{"name": "S", "objects": [{"name": "Fine"}, {"name": "Bad", "y": "up"}]}]})");
  EXPECT_THROW(model_from_dict(stored), ConversionError);
  // A path step that is no number fails too, although a number out of range is merely clamped.
  EXPECT_THROW(model_from_dict(parse(R"({"states": [{"name": "S"}], "state_path": ["first"]})")), ConversionError);
  EXPECT_THROW(model_from_dict(parse("[1, 2]")), ConversionError);
}

TEST(ObjectRecordTest, ListColourSlotReader) {
  const Json d = parse(R"({"a": [0.5, 2, -1, 7], "b": [1], "c": null})");
  // The fourth number is ignored and the others are limited to 0..1, so 2 becomes 1 and -1 becomes
  // 0.
  EXPECT_EQ(list_color_from_dict(d, "a", {0, 0, 0}), (Rgb{0.5, 1.0, 0.0}));
  // Too few channels give the whole fallback; the one channel present is not mixed into it.
  EXPECT_EQ(list_color_from_dict(d, "b", {0.1, 0.2, 0.3}), (Rgb{0.1, 0.2, 0.3}));
  EXPECT_EQ(list_color_from_dict(d, "missing", {0.1, 0.2, 0.3}), (Rgb{0.1, 0.2, 0.3}));
}

// ---- variables, value controls, conditions, states ------------------------------------------------

TEST(VariableRecordTest, ReadingAddsOneAndTheCurrentValue) {
  // The unreadable "x" is dropped and the repeated 2 is merged; then 1 and the current value 3 are
  // added, which gives {1, 2, 3}.
  const EditorVariable v = variable_from_dict(parse(R"({"name": "V", "value": 3, "values": [2, 2, "x"]})"));
  EXPECT_EQ(v.values, (std::vector<long long>{1, 2, 3}));
  EXPECT_EQ(v.value, 3);
  // A null value reads as 1 and a null tag is skipped, but text that is no number, as in "high"
  // below, makes the read fail.
  const EditorVariable bare = variable_from_dict(parse(R"({"value": null, "condition_tags": ["A", null]})"));
  EXPECT_EQ(bare.name, "Var");
  EXPECT_EQ(bare.value, 1);
  EXPECT_EQ(bare.values, (std::vector<long long>{1}));
  EXPECT_THAT(bare.condition_tags, ElementsAre("A"));
  EXPECT_THROW(variable_from_dict(parse(R"({"value": "high"})")), ConversionError);
}

TEST(VariableRecordTest, WritingSortsTheAllowedValuesWithOne) {
  // Writing sorts the values, removes the second 5 and adds 1. The current value 9 is not added at
  // this point; reading is what puts it in the list.
  const Json written = variable_to_dict({.name = "V", .value = 9, .condition_tags = {"A"}, .values = {5, 3, 5}});
  EXPECT_EQ(written, parse(R"({"name": "V", "value": 9, "condition_tags": ["A"], "values": [1, 3, 5],
                              "value_controls": []})"));
}

TEST(VariableRecordTest, ValueControlsAreCleanedOnReading) {
  // Of six entries two survive. The first has its mode lowered and its names trimmed and merged to
  // "A"; the fourth has an unknown mode, which becomes "hover". Dropped are the control for value
  // 1, the one whose value is no number, the one left without a hitbox name and the entry that is
  // not a map.
  const EditorVariable v = variable_from_dict(parse(R"({"name": "V", "value_controls": [
      {"value": 2, "mode": "CLICK", "hitboxes": [" A ", "A", ""]},
      {"value": 1, "mode": "hover", "hitboxes": ["B"]},
      {"value": "x", "hitboxes": ["C"]},
      {"value": 4, "mode": "press", "hitboxes": ["D"]},
      {"value": 5, "hitboxes": [""]},
      "junk"]})"));
  ASSERT_EQ(v.value_controls.size(), 2u);
  EXPECT_EQ(v.value_controls[0], (ValueControl{.value = 2, .mode = "click", .hitboxes = {"A"}}));
  EXPECT_EQ(v.value_controls[1], (ValueControl{.value = 4, .mode = "hover", .hitboxes = {"D"}}));
}

TEST(StateRecordTest, MissingNamesAndListsTakeDefaults) {
  // The empty map becomes an inactive "Condition", the 1 counts as true, the 7 is skipped for not
  // being a map, and null objects read as an empty list.
  const auto state = state_from_dict(parse(R"({"conditions": [{}, {"name": "On", "active": 1}, 7], "objects": null})"));
  EXPECT_EQ(state->name, "State");
  ASSERT_EQ(state->conditions.size(), 2u);
  EXPECT_EQ(state->conditions[0].name, "Condition");
  EXPECT_FALSE(state->conditions[0].active);
  EXPECT_TRUE(state->conditions[1].active);
  EXPECT_TRUE(state->objects.empty());
  EXPECT_TRUE(state->children.empty());
}

// ---- the model's path -----------------------------------------------------------------------------

struct PathCase {
  const char* name;
  const char* stored;
  // The expected number of root states after reading.
  size_t roots;
  // The expected path; an empty one means that no state is open.
  std::vector<int> path;
};

class ModelPathTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(ModelPathTest, PathIsClampedAndASingleRootOpens) {
  const EditorModel model = model_from_dict(parse(GetParam().stored));
  EXPECT_EQ(model.states.size(), GetParam().roots);
  EXPECT_EQ(model.state_path, GetParam().path);
  // An empty path must go with an index of -1; otherwise the index equals the path's first step.
  EXPECT_EQ(model.current_state_index, GetParam().path.empty() ? -1 : GetParam().path.front());
}

// An empty or null "states" stays without roots, while a missing key gives one default root. A
// single root is opened even if the stored path is empty; with two roots an empty path is kept,
// and a missing path opens the first. Steps out of range are clamped: [5, 9] becomes [0] when the
// root has no children, and [0, 3] becomes [0, 0] when it has one.
INSTANTIATE_TEST_SUITE_P(
    Models, ModelPathTest,
    ::testing::Values(PathCase{"empty_states", R"({"states": []})", 0, {}},
                      PathCase{"null_states", R"({"states": null, "counters": {}})", 0, {}},
                      PathCase{"no_states_key", R"({"state_path": []})", 1, {0}},
                      PathCase{"one_root_empty_path", R"({"states": [{"name": "A"}], "state_path": []})", 1, {0}},
                      PathCase{"two_roots_empty_path", R"({"states": [{"name": "A"}, {"name": "B"}], "state_path": []})",
                               2, {}},
                      PathCase{"past_the_forest", R"({"states": [{"name": "A"}], "state_path": [5, 9]})", 1, {0}},
                      PathCase{"missing_path", R"({"states": [{"name": "A"}, {"name": "B"}]})", 2, {0}},
                      PathCase{"into_a_child", R"({"states": [{"name": "A", "children": [{"name": "C"}]}],
                                                  "state_path": [0, 3]})",
                               1, {0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProjectDocumentTest, AbsentModelIsAFreshOne) {
  // Json() is null, so both a null model and an empty map are covered.
  for (const Json& d : {Json(), Json::object()}) {
    const EditorModel model = model_from_dict(d);
    ASSERT_EQ(model.states.size(), 1u);
    EXPECT_EQ(model.states[0]->name, "Main Menu");
    EXPECT_EQ(model.state_path, (std::vector<int>{0}));
  }
}

TEST(ProjectDocumentTest, CountersAndSelectionsAreTakenAsStored) {
  // The selection names an object that no state holds and is kept all the same. Counters are read
  // leniently, unlike object numbers: "3" gives 3, 2.9 is cut to 2, and "many" gives 0 where an
  // object field would fail.
  const EditorModel model = model_from_dict(parse(R"({"states": [{"name": "A"}],
      "selected_object": "rectangle\u001fGone", "selected_hitbox": null,
      "counters": {"rect": 7, "object": "3", "line": "many", "tri": 2.9}})"));
  EXPECT_EQ(model.selected_object, std::optional<std::string>("rectangle\x1f" "Gone"));
  EXPECT_FALSE(model.selected_hitbox.has_value());
  EXPECT_EQ(model.counters.get("rect"), 7);
  EXPECT_EQ(model.counters.get("object"), 3);
  EXPECT_EQ(model.counters.get("line"), 0);
  EXPECT_EQ(model.counters.get("tri"), 2);
  // A counter that the document does not mention reads as 0.
  EXPECT_EQ(model.counters.get("state"), 0);
}

}  // namespace
}  // namespace morlo::model
