// designer/model/tests/editor_settings_test.cpp — reading and writing the designer settings of a
// project and the stored packing of colour entries.
#include "designer/model/editor_settings.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/loose.h"

namespace morlo::model {
namespace {

Json parse(const char* text) { return Json::parse(text); }

// ---- stored colour entries ---------------------------------------------------------------------

struct EntryCase {
  const char* name;
  const char* stored;
  const char* packed;
};

class PackColorEntryTest : public testing::TestWithParam<EntryCase> {};

// Packing reshapes an entry but does not tidy its values: channels outside 0 to 1 stay, and the
// direction keeps its spelling, such as "TB".
TEST_P(PackColorEntryTest, StoredFormKeepsChannelsAndDirectionAsWritten) {
  EXPECT_EQ(pack_color_entry(parse(GetParam().stored)), parse(GetParam().packed));
}

// A fourth channel is dropped and unreadable stops are skipped. If one stop is left, the entry
// becomes a plain colour and loses its direction. A fade without a direction gets "h", and an
// empty "direction" gives way to "dir". Whatever has no usable shape becomes the grey [0.5, 0.5,
// 0.55].
INSTANTIATE_TEST_SUITE_P(
    Entries, PackColorEntryTest,
    testing::Values(
        EntryCase{"null_stays_null", "null", "null"},
        EntryCase{"solid_not_clamped", "[1.5, -0.25, 0.5, 0.9]", "[1.5, -0.25, 0.5]"},
        EntryCase{"fade_keeps_alias", R"({"stops": [[1, 0, 0], [0, 1, 0]], "direction": "TB"})",
                  R"({"stops": [[1.0, 0.0, 0.0], [0.0, 1.0, 0.0]], "direction": "TB"})"},
        EntryCase{"dir_when_direction_empty", R"({"stops": [[1, 0, 0], [0, 1, 0]], "direction": "", "dir": "bt"})",
                  R"({"stops": [[1.0, 0.0, 0.0], [0.0, 1.0, 0.0]], "direction": "bt"})"},
        EntryCase{"fade_without_direction", R"({"stops": [[1, 0, 0], [0, 0, 1]]})",
                  R"({"stops": [[1.0, 0.0, 0.0], [0.0, 0.0, 1.0]], "direction": "h"})"},
        EntryCase{"one_readable_stop_is_plain", R"({"stops": [[0.2, 0.3, 0.4], [1, 2], "x"], "direction": "v"})",
                  "[0.2, 0.3, 0.4]"},
        EntryCase{"map_without_stops_is_grey", R"({"color": [1, 0, 0]})", "[0.5, 0.5, 0.55]"},
        EntryCase{"bare_stop_list_is_a_fade", "[[1, 0, 0], [0, 1, 0], [0, 0, 1]]",
                  R"({"stops": [[1.0, 0.0, 0.0], [0.0, 1.0, 0.0], [0.0, 0.0, 1.0]], "direction": "h"})"},
        EntryCase{"short_list_is_grey", "[0.1, 0.2]", "[0.5, 0.5, 0.55]"},
        EntryCase{"number_is_grey", "7", "[0.5, 0.5, 0.55]"},
        EntryCase{"text_is_grey", "\"red\"", "[0.5, 0.5, 0.55]"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ColorEntryTest, UnpackingNullGivesGrey) {
  // Null is treated differently in the two directions: packing keeps it as null, while unpacking
  // has to yield a colour and gives the grey.
  EXPECT_EQ(unpack_color_entry(Json()), parse("[0.5, 0.5, 0.55]"));
  EXPECT_EQ(unpack_color_entry(parse("[0, 1, 0]")), parse("[0.0, 1.0, 0.0]"));
}

TEST(ColorEntryTest, ChannelThatIsNoNumberFails) {
  // A wrong shape falls back to grey or is skipped, but a list of the right length with a channel
  // that is no number throws. The caller must be ready for ConversionError even though most odd
  // input is accepted.
  EXPECT_THROW(pack_color_entry(parse(R"(["a", 0, 0])")), ConversionError);
  EXPECT_THROW(unpack_color_spec(parse(R"({"stops": [[0, 0, 0], [0, "x", 0]]})")), ConversionError);
}

TEST(ColorEntryTest, InMemoryEntryReadsDirectionByMeaningAndKeepsChannelsAndSpelling) {
  // The direction is understood without regard to blanks and case, so " TB " means V, yet the
  // original spelling is kept beside it and written back unchanged.
  const ColorSpec spec = unpack_color_spec(parse(R"({"stops": [[1.2, 0, 0], [0, 1, 0]], "dir": " TB "})"));
  EXPECT_EQ(spec.stops, (std::vector<Rgb>{{1.2, 0, 0}, {0, 1, 0}}));
  EXPECT_EQ(spec.direction, FadeDirection::V);
  EXPECT_EQ(pack_color_entry(spec), parse(R"({"stops": [[1.2, 0.0, 0.0], [0.0, 1.0, 0.0]], "direction": " TB "})"));
}

TEST(ColorEntryTest, SingleStopIsHeldAsAPlainColour) {
  const ColorSpec spec = unpack_color_spec(parse(R"({"stops": [[0.1, 0.2, 0.3]], "direction": "v"})"));
  // A fade with one stop equals the solid colour, so its direction "v" is lost and does not take
  // part in the comparison.
  EXPECT_EQ(spec, ColorSpec::solid({0.1, 0.2, 0.3}));
  EXPECT_EQ(pack_color_entry(ColorSpec{}), parse("[0.5, 0.5, 0.55]"));
  // An empty optional is written as null, whereas a default ColorSpec just above is written as the
  // grey. The two must stay distinct, because null means that no colour is set.
  EXPECT_EQ(pack_color_entry(std::optional<ColorSpec>{}), Json());
}

// ---- reading and writing settings --------------------------------------------------------------

TEST(EditorSettingsTest, NothingEmptyOrForeignGivesTheDefaults) {
  // Unknown keys are ignored and a list in place of a map is not an error, so each of these texts
  // reads as a full set of defaults.
  for (const char* text : {"null", "{}", R"({"colour": 3, "unknown_key": [1, 2]})", "[1, 2, 3]"}) {
    const EditorSettings s = EditorSettings::from_dict(parse(text));
    EXPECT_EQ(s, EditorSettings{}) << text;
    EXPECT_TRUE(s.rgb_palette.empty());
    EXPECT_EQ(s.number_bank, NumberBank(25, 0));
  }
}

TEST(EditorSettingsTest, WritesEveryFieldInDeclaredOrder) {
  const Json d = EditorSettings{}.to_dict();
  // Adding a settings field means updating this count, the table of field names and, if the field
  // comes before position 37, the index checked below.
  ASSERT_EQ(d.size(), 103u);
  std::vector<std::string> keys;
  for (auto it = d.begin(); it != d.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys.front(), "rgb_palette");
  EXPECT_EQ(keys[37], "default_triangle_color");
  EXPECT_EQ(keys.back(), "extra");
  // The written order must match the name table entry by entry. This relies on a Json type that
  // keeps insertion order; with sorted keys "rgb_palette" would not come first.
  for (size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(keys[i], EDITOR_SETTINGS_FIELD_NAMES[i]) << i;
}

TEST(EditorSettingsTest, WritesWholeNumbersAsIntegersAndOtherNumbersAsFloats) {
  const Json d = EditorSettings{}.to_dict();
  // Row counts, side counts and the number bank are written as integers, while sizes and colour
  // channels are floats even when their value is whole.
  EXPECT_TRUE(d["default_list_rows"].is_number_integer());
  EXPECT_TRUE(d["default_poly_sides"].is_number_integer());
  EXPECT_TRUE(d["number_bank"][24].is_number_integer());
  EXPECT_TRUE(d["default_textbox_font_size"].is_number_float());
  EXPECT_TRUE(d["default_line_color"][0].is_number_float());
  EXPECT_TRUE(d["scene_background_color_spec"].is_null());
  EXPECT_EQ(d["extra"], Json::object());
  EXPECT_EQ(dump_json(d["default_list_bg_row_a"], -1), "[0.2,0.2,0.22]");
}

TEST(EditorSettingsTest, MissingDirectionalMoveStepsFollowTheOlderAxisSteps) {
  // The four directional steps are absent, so left and right take 8 from the x step. A y step of 0
  // counts as not set, and up and down get 5.
  const EditorSettings s = EditorSettings::from_dict(parse(R"({"default_move_dx": 8, "default_move_dy": 0})"));
  EXPECT_EQ(s.default_move_up, 5.0);
  EXPECT_EQ(s.default_move_down, 5.0);
  EXPECT_EQ(s.default_move_left, 8.0);
  EXPECT_EQ(s.default_move_right, 8.0);

  // A stored directional step wins over the older axis step: up keeps its 9, and only the missing
  // down takes the 3.
  const EditorSettings kept = EditorSettings::from_dict(parse(R"({"default_move_dy": 3, "default_move_up": 9})"));
  EXPECT_EQ(kept.default_move_up, 9.0);
  EXPECT_EQ(kept.default_move_down, 3.0);
}

TEST(EditorSettingsTest, NumberBankIsCutAndPaddedToTwentyFive) {
  Json thirty = Json::array();
  // The values equal their position, so a last entry of 25 proves that the bank is cut at the end
  // and not at the front.
  for (int i = 1; i <= 30; ++i) thirty.push_back(i);
  const EditorSettings cut = EditorSettings::from_dict(Json{{"number_bank", thirty}});
  EXPECT_EQ(cut.number_bank.size(), 25u);
  EXPECT_EQ(cut.number_bank.back(), 25);

  // An unreadable entry becomes 0 in its own place instead of being dropped, so later numbers do
  // not shift: 4, 0, 6, then zeros. The fraction of 6.7 is cut off, not rounded.
  const EditorSettings padded = EditorSettings::from_dict(parse(R"({"number_bank": [4, "x", 6.7]})"));
  NumberBank expected(25, 0);
  expected[0] = 4;
  expected[2] = 6;
  EXPECT_EQ(padded.number_bank, expected);

  EditorSettings short_bank;
  // The length is also enforced on writing, so a bank shortened in memory still fills 25 places in
  // the stored form.
  short_bank.number_bank = {1, 2};
  EXPECT_EQ(short_bank.to_dict()["number_bank"].size(), 25u);
}

struct ValueCase {
  const char* name;
  const char* stored;
  const char* expected;  // the value written back for the same key
};

class ReadFieldTest : public testing::TestWithParam<ValueCase> {};

// Each case stores one key, reads the settings and writes them again, so the written value shows
// what the reader made of the stored one.
TEST_P(ReadFieldTest, ReadsTheStoredValueByItsFieldsRule) {
  const Json stored = parse(GetParam().stored);
  // The first key picks the field to look up in the written result, so a case has to store exactly
  // one key.
  const std::string key = stored.begin().key();
  EXPECT_EQ(EditorSettings::from_dict(stored).to_dict()[key], parse(GetParam().expected));
}

// Limits and fallbacks are separate rules. A border width of 0.2 is raised to the minimum 0.5, but
// 0 counts as not set and gives 1.0. List rows are held between 1 and 100, 12.9 is cut to 12, and
// "many" falls back to 12. Similar fields can differ: list colours are clamped to 0 to 1, the line
// colour is not.
INSTANTIATE_TEST_SUITE_P(
    Fields, ReadFieldTest,
    testing::Values(
        ValueCase{"list_rows_zero", R"({"default_list_rows": 0})", "1"},
        ValueCase{"list_rows_too_many", R"({"default_list_rows": 250})", "100"},
        ValueCase{"list_rows_fraction", R"({"default_list_rows": 12.9})", "12"},
        ValueCase{"list_rows_text", R"({"default_list_rows": "7"})", "7"},
        ValueCase{"list_rows_unreadable", R"({"default_list_rows": "many"})", "12"},
        ValueCase{"background_texture", R"({"scene_background_mode": "  Texture "})", "\"texture\""},
        ValueCase{"background_other_word", R"({"scene_background_mode": "wallpaper"})", "\"color\""},
        ValueCase{"background_not_text", R"({"scene_background_mode": 3})", "\"color\""},
        ValueCase{"line_mode_exact", R"({"default_line_mode": "polar"})", "\"polar\""},
        ValueCase{"line_mode_capital", R"({"default_line_mode": "Polar"})", "\"endpoints\""},
        ValueCase{"border_width_small", R"({"default_textbox_border_width": 0.2})", "0.5"},
        ValueCase{"border_width_zero", R"({"default_textbox_border_width": 0})", "1.0"},
        ValueCase{"border_width_null", R"({"default_textbox_border_width": null})", "1.0"},
        ValueCase{"underline_width_text", R"({"default_underline_width": "3.5"})", "3.5"},
        ValueCase{"underline_offset_null", R"({"default_underline_offset": null})", "0.0"},
        ValueCase{"corner_radius_negative", R"({"default_underline_corner_radius": -4})", "0.0"},
        ValueCase{"box_width_negative", R"({"default_box_width": -10})", "0.0"},
        ValueCase{"text_layers_zero", R"({"default_text_layers": 0})", "1"},
        ValueCase{"underline_layers_fraction", R"({"default_underline_layers": 3.7})", "3"},
        ValueCase{"rect_layers_not_clamped", R"({"default_rect_layers": -2})", "-2"},
        ValueCase{"poly_sides_unreadable", R"({"default_poly_sides": "six"})", "5"},
        ValueCase{"pad_unreadable", R"({"default_textbox_pad_top": "wide"})", "20.0"},
        ValueCase{"pad_true", R"({"default_textbox_pad_top": true})", "1.0"},
        ValueCase{"pad_infinite", R"({"default_textbox_pad_left": "inf"})", "20.0"},
        ValueCase{"bold_truth", R"({"default_textbox_bold": "yes"})", "true"},
        ValueCase{"fill_truth", R"({"default_tri_fill": 0})", "false"},
        ValueCase{"font_effect_empty", R"({"default_textbox_font_effect": ""})", "\"none\""},
        ValueCase{"font_type_not_text", R"({"default_textbox_font_type": 5})", "\"cinzel\""},
        ValueCase{"list_font_lowered", R"({"default_list_font_type": "Arial Black"})", "\"arial black\""},
        ValueCase{"list_font_null", R"({"default_list_font_type": null})", "\"arial\""},
        ValueCase{"texture_null", R"({"scene_background_texture": null})", "\"\""},
        ValueCase{"line_color_not_clamped", R"({"default_line_color": [2, 0.5, -1, 7]})", "[2.0, 0.5, -1.0]"},
        ValueCase{"line_color_unreadable", R"({"default_line_color": ["r", "g", "b"]})", "[0.0, 0.0, 0.0]"},
        ValueCase{"list_color_clamped", R"({"default_list_fg_row": [2, 0.5, -1]})", "[1.0, 0.5, 0.0]"},
        ValueCase{"list_color_short", R"({"default_list_fg_row": [0.1, 0.2]})", "[0.92, 0.92, 0.94]"},
        ValueCase{"palette_skips_unreadable", R"({"rgb_palette": [[1, 0, 0, 1], [0, 1], ["a", 0, 0], 5]})",
                  "[[1.0, 0.0, 0.0]]"},
        ValueCase{"tri_gaps_drop_unreadable", R"({"default_tri_layer_gaps": [5, "x", -3]})", "[5.0, 0.0]"},
        ValueCase{"text_gaps_clamped", R"({"default_text_layer_gaps": [2, -1]})", "[2.0, 0.0]"},
        ValueCase{"text_colors_skip_null", R"({"default_text_layer_colors": [null, [1, 0, 0], 4]})",
                  "[[1.0, 0.0, 0.0], [0.5, 0.5, 0.55]]"},
        ValueCase{"rect_colors_skip_short", R"({"default_rect_layer_colors": [["a", "b"], [0, 0, 1], 3]})",
                  "[[0.0, 0.0, 1.0]]"},
        ValueCase{"background_fade", R"({"scene_background_color_spec": {"stops": [[1, 0, 0], [0, 0, 1]], "dir": "d"}})",
                  R"({"stops": [[1.0, 0.0, 0.0], [0.0, 0.0, 1.0]], "direction": "d"})"},
        ValueCase{"background_fade_null", R"({"scene_background_color_spec": null})", "null"},
        ValueCase{"extra_carried", R"({"extra": {"grid": {"on": true}}})", R"({"grid": {"on": true}})"},
        ValueCase{"extra_not_a_map", R"({"extra": [1]})", "{}"}),
    [](const auto& info) { return std::string(info.param.name); });

struct FailCase {
  const char* name;
  const char* stored;
};

class ReadFailureTest : public testing::TestWithParam<FailCase> {};

// These fields have no fallback for an unreadable value: a single bad one throws and no settings
// object results, so the other fields of the project are not read either.
TEST_P(ReadFailureTest, UnconvertibleRequiredNumberFailsTheRead) {
  EXPECT_THROW(EditorSettings::from_dict(parse(GetParam().stored)), ConversionError);
}

// The fields here sit close to lenient ones. An unreadable text padding falls back to 20, but an
// unreadable font size throws; a bad triangle gap is dropped, but a bad text gap throws; the line
// colour turns black, but the textbox colour throws. Moving a field from one rule to the other
// changes which projects can be opened.
INSTANTIATE_TEST_SUITE_P(
    Fields, ReadFailureTest,
    testing::Values(FailCase{"font_size_text", R"({"default_textbox_font_size": "big"})"},
                    FailCase{"font_size_null", R"({"default_textbox_font_size": null})"},
                    FailCase{"transparency_nan", R"({"default_textbox_transparency": "nan"})"},
                    FailCase{"border_width_text", R"({"default_textbox_border_width": "thin"})"},
                    FailCase{"text_layers_text", R"({"default_text_layers": "two"})"},
                    FailCase{"text_gap_text", R"({"default_text_layer_gaps": [1, "x"]})"},
                    FailCase{"underline_gap_null", R"({"default_underline_layer_gaps": [null]})"},
                    FailCase{"textbox_color_text", R"({"default_textbox_color": "black"})"},
                    FailCase{"textbox_color_channel", R"({"default_textbox_color": [0, "x", 0]})"},
                    FailCase{"layer_channel", R"({"default_tri_layer_colors": [["r", 0, 0]]})"},
                    FailCase{"background_channel", R"({"scene_background_color_spec": [0, 0, "blue"]})"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EditorSettingsTest, TriangleLayerFadeIsWrittenAsAFadeAndReadBackTheSame) {
  EditorSettings s;
  s.default_tri_layers = 2;
  // One list mixes a fade and a plain colour, and each entry is written in its own form, a map or
  // a list of three channels. Reading has to tell them apart again to give an equal list.
  s.default_tri_layer_colors = {ColorSpec{{{1, 0, 0}, {0, 0, 1}}, FadeDirection::VRev}, ColorSpec::solid({0, 1, 0})};
  const Json d = s.to_dict();
  EXPECT_EQ(d["default_tri_layer_colors"][0],
            parse(R"({"stops": [[1.0, 0.0, 0.0], [0.0, 0.0, 1.0]], "direction": "v_rev"})"));
  EXPECT_EQ(d["default_tri_layer_colors"][1], parse("[0.0, 1.0, 0.0]"));
  EXPECT_EQ(EditorSettings::from_dict(d).default_tri_layer_colors, s.default_tri_layer_colors);
}

TEST(EditorSettingsTest, EmptyValuesAreWrittenAsTheirDefaults) {
  EditorSettings s;
  // For this set of fields, zero or an empty text in memory counts as not set and is replaced by
  // the default on writing. Such a value therefore does not survive a save: 0 rows comes back as
  // 12.
  s.default_textbox_border_width = 0.0;
  s.default_list_type.clear();
  s.default_list_rows = 0;
  s.default_text_layers = 0;
  s.scene_background_mode.clear();
  s.default_list_w = 0.0;
  s.default_corner_radius = 0.0;
  const Json d = s.to_dict();
  EXPECT_EQ(d["default_textbox_border_width"], 1.0);
  EXPECT_EQ(d["default_list_type"], "friends");
  EXPECT_EQ(d["default_list_rows"], 12);
  EXPECT_EQ(d["default_text_layers"], 1);
  EXPECT_EQ(d["scene_background_mode"], "color");
  EXPECT_EQ(d["default_list_w"], 480.0);
  // Fields outside that list are written as they are.
  EXPECT_EQ(d["default_corner_radius"], 0.0);
}

TEST(EditorSettingsTest, SettingsInRangeSurviveAWriteAndARead) {
  // The values stay inside the limits that reading applies, such as 40 list rows and a lower-case
  // list font, since a clamped or lowered value would not compare equal. A new field is only
  // really covered if it gets a value other than its default here; otherwise a field forgotten by
  // the writer or reader would go unnoticed.
  EditorSettings s;
  s.rgb_palette = {{0.1, 0.2, 0.3}, {1, 1, 1}};
  s.number_bank[3] = -7;
  // This number does not fit into 32 bits, so it fails if the bank is narrowed anywhere between
  // memory and the stored form.
  s.number_bank[24] = 1234567890123LL;
  s.create_mode_2d = false;
  s.default_textbox_font_type = "lilita one";
  // The bytes are the UTF-8 form of U+2014, which checks that text beyond ASCII comes back
  // unchanged.
  s.default_textbox_text = "Hello \xe2\x80\x94 there";
  s.default_textbox_color = {0.3, 0.2, 0.1};
  s.default_underline_layers = 2;
  s.default_underline_layer_colors = {ColorSpec::solid({0.5, 0.5, 0.5}), ColorSpec{{{0, 0, 0}, {1, 1, 1}}, FadeDirection::D}};
  s.default_underline_layer_gaps = {1.5};
  s.default_text_layer_gaps = {0.0, 3.25};
  s.default_rect_layer_gaps = {12.0};
  s.default_line_mode = "polar";
  s.default_list_rows = 40;
  s.default_list_font_type = "verdana";
  s.default_list_bg_title = {0.0, 0.25, 1.0};
  s.default_rotate_snap_inc = 15.0;
  s.default_move_left = 2.0;
  s.scene_background_color_spec = ColorSpec{{{1, 1, 0}, {0, 1, 1}, {1, 0, 1}}, FadeDirection::DRev};
  s.scene_background_mode = "texture";
  s.scene_background_texture = "assets/textures/night.png";
  s.extra = Json{{"snap", 4}};
  EXPECT_EQ(EditorSettings::from_dict(s.to_dict()), s);
  // The written text itself is stable too, so a save after a load changes nothing on disk.
  EXPECT_EQ(dump_json(EditorSettings::from_dict(s.to_dict()).to_dict()), dump_json(s.to_dict()));
}

TEST(EditorSettingsTest, ReadingLowersTheListFontAndKeepsTheStoredMap) {
  const Json stored = parse(R"({"default_list_font_type": "ARIAL", "default_rect_layer_colors": [{"stops": [[1, 0, 0]], "dir": "TB"}]})");
  // The copy is compared after the read because from_dict() must leave its input alone; the
  // lowered font name and the unpacked colours belong only in the result.
  const Json before = stored;
  const EditorSettings s = EditorSettings::from_dict(stored);
  EXPECT_EQ(stored, before);
  EXPECT_EQ(s.default_list_font_type, "arial");
  EXPECT_EQ(s.default_rect_layer_colors, (LayerColorList{ColorSpec::solid({1, 0, 0})}));
}

TEST(EditorSettingsTest, SessionOnlyCreateValuesAreNeitherWrittenNorRead) {
  EditorSettings s;
  // These values are optional, so the test is whether one is present at all, and a new settings
  // object has none of the four.
  EXPECT_FALSE(s.default_textbox_x || s.default_grid_y || s.default_rect_angle || s.default_poly_size_y);
  s.default_textbox_x = 120;
  s.default_poly_angle = 45;
  s.default_poly_size_x = 30;
  const Json d = s.to_dict();
  // Setting the values must not add keys: the count equals the number of declared fields, and the
  // two names looked up are absent.
  EXPECT_EQ(d.size(), EDITOR_SETTINGS_FIELD_COUNT);
  EXPECT_FALSE(d.contains("default_textbox_x"));
  EXPECT_FALSE(d.contains("default_poly_angle"));
  Json with_keys = d;
  // The keys are put into the map by hand to check the reader by itself. Even when a stored
  // project contains them, they are ignored and the values stay unset.
  with_keys["default_grid_x"] = 99;
  with_keys["default_tri_angle"] = 10;
  const EditorSettings back = EditorSettings::from_dict(with_keys);
  EXPECT_FALSE(back.default_grid_x);
  EXPECT_FALSE(back.default_tri_angle);
  EXPECT_FALSE(back.default_textbox_x);
}

}  // namespace
}  // namespace morlo::model
