// designer/model/editor_settings.cpp — reading and writing the designer settings of a project, and the
// stored packing of colour entries.
#include "designer/model/editor_settings.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "common/loose.h"
#include "designer/model/records.h"

namespace morlo::model {

namespace {

// A missing key gives a shared null value, so callers can test the kind of the result straight
// away instead of checking for the key first. The result is a reference into `map` otherwise, so
// it must not outlive that map.
const Json& member(const Json& map, std::string_view key) {
  static const Json null_value;
  auto it = map.find(key);
  return it == map.end() ? null_value : *it;
}

// Longer arrays pass as well; the colour readers take elements 0 to 2 and ignore the rest, so [10,
// 20, 30, 255] reads as 10, 20, 30.
bool is_sequence_of_three(const Json& value) { return value.is_array() && value.size() >= 3; }

// The colour used where an entry has no usable shape or no stops, so a damaged entry still gives a
// colour that can be drawn and written back.
Json grey_list() { return Json::array({FALLBACK_RGB[0], FALLBACK_RGB[1], FALLBACK_RGB[2]}); }

Json rgb_list(const Rgb& c) { return Json::array({c[0], c[1], c[2]}); }

// A number where one is required. Infinities and NaN count as unreadable too: a settings record
// holding one could never be written back, since documents refuse non-finite numbers.
double strict_number(const Json& value, std::string_view what) {
  // `what` goes into the error text, so pass the settings key or another phrase that tells the
  // user which value failed.
  const double v = require_number(value, what);
  if (!std::isfinite(v)) throw ConversionError("could not convert " + std::string(what) + " to a finite number");
  return v;
}

// The forgiving partner of strict_number: the same finiteness rule, but a bad value gives nothing
// instead of an exception, and the caller decides whether to keep a default or drop the entry.
std::optional<double> lenient_number(const Json& value) {
  auto v = to_number(value);
  if (v && std::isfinite(*v)) return v;
  return std::nullopt;
}

// Saturates instead of wrapping: 3000000000 becomes 2147483647 where int has 32 bits. A plain cast
// could turn a huge stored number into a negative one.
int clamp_to_int(long long v) {
  return static_cast<int>(std::clamp<long long>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Used where a malformed colour must stop the load. A wrong shape throws ConversionError here, and
// so does an infinite or NaN channel, through strict_number.
Rgb strict_rgb(const Json& value, std::string_view what) {
  if (!is_sequence_of_three(value)) throw ConversionError("could not read " + std::string(what) + " as a colour");
  return {strict_number(value[0], what), strict_number(value[1], what), strict_number(value[2], what)};
}

// All or nothing: one unreadable channel rejects the whole colour, so a caller never mixes stored
// channels with default ones.
std::optional<Rgb> lenient_rgb(const Json& value) {
  if (!is_sequence_of_three(value)) return std::nullopt;
  Rgb out{};
  for (size_t i = 0; i < 3; ++i) {
    auto v = lenient_number(value[i]);
    if (!v) return std::nullopt;
    out[i] = *v;
  }
  return out;
}

// The readable stops of a stored fade or stop list, each as its first three channels.
std::vector<Rgb> stored_stops(const Json& stops) {
  // Entries of the wrong shape are skipped, but an entry of the right shape with a non-finite
  // channel throws. A list with two good stops and the text "x" therefore gives two stops, and the
  // result can also be empty, which pack_stops turns into grey.
  std::vector<Rgb> out;
  if (!stops.is_array()) return out;
  for (const Json& entry : stops) {
    if (is_sequence_of_three(entry)) out.push_back(strict_rgb(entry, "colour channel"));
  }
  return out;
}

// The direction text of a stored map: "direction", else "dir", else "h" (empty values count as
// missing), kept as written.
Json stored_direction(const Json& map) {
  // The value is returned as it stands, even when it is not text; unpack_color_spec later ignores
  // a direction that is not a string.
  const Json& direction = member(map, "direction");
  if (truthy(direction)) return direction;
  const Json& dir = member(map, "dir");
  if (truthy(dir)) return dir;
  return Json(std::string(DIR_H));
}

// Picks the smallest stored shape by the number of stops: none gives the fallback grey, one gives
// a bare [r, g, b], two or more give a map with `stops` and `direction`. A single stop drops the
// direction, since a flat colour has none to keep.
Json pack_stops(const std::vector<Rgb>& stops, Json direction) {
  if (stops.empty()) return grey_list();
  if (stops.size() == 1) return rgb_list(stops.front());
  Json list = Json::array();
  for (const Rgb& stop : stops) list.push_back(rgb_list(stop));
  Json out = Json::object();
  out["stops"] = std::move(list);
  out["direction"] = std::move(direction);
  return out;
}

// ---- writing -----------------------------------------------------------------------------------

Json write_value(bool v) { return Json(v); }
Json write_value(const std::string& v) { return Json(v); }
Json write_value(double v) { return Json(v); }
Json write_value(int v) { return Json(v); }
Json write_value(const Rgb& v) { return rgb_list(v); }
// Values already held as Json are copied through unchanged. The overload set covers the field
// types of EditorSettings, and write_fields picks one by the member's type, so a field of a new
// type needs an overload here.
Json write_value(const Json& v) { return v; }

Json write_value(const PaletteList& palette) {
  Json out = Json::array();
  for (const Rgb& c : palette) out.push_back(rgb_list(c));
  return out;
}

// The written list has exactly NUMBER_BANK_SIZE entries: a shorter bank is filled up with 0 and a
// longer one is cut, which matches how read_palette_and_bank reads it.
Json write_value(const NumberBank& bank) {
  Json out = Json::array();
  for (size_t i = 0; i < NUMBER_BANK_SIZE; ++i) out.push_back(i < bank.size() ? bank[i] : 0LL);
  return out;
}

// Layers with one stop come out as bare lists and fades as maps, so one list can mix both shapes;
// layer_colors and shape_layer_colors accept either.
Json write_value(const LayerColorList& colors) {
  Json out = Json::array();
  for (const ColorSpec& c : colors) out.push_back(pack_color_entry(c));
  return out;
}

Json write_value(const GapList& gaps) {
  Json out = Json::array();
  for (double g : gaps) out.push_back(g);
  return out;
}

// An empty optional is written as null, and read_all skips a null spec, so "no colour spec"
// survives a save and a load.
Json write_value(const std::optional<ColorSpec>& spec) { return pack_color_entry(spec); }

Json write_fields(const EditorSettings& s) {
  Json out = Json::object();
// The member's name becomes the stored key, so renaming a member in the field list also changes
// the file format. The reader spells its keys by hand: a field added to the list is written at
// once but is read back only after SettingsReader gets a line for it.
#define MORLO_WRITE_SETTINGS_FIELD(type, field, default_value) out[#field] = write_value(s.field);
  MORLO_EDITOR_SETTINGS_FIELDS(MORLO_WRITE_SETTINGS_FIELD)
#undef MORLO_WRITE_SETTINGS_FIELD
  return out;
}

// Fields whose 0 or empty value would make a broken create default; they are written as their
// default instead.
constexpr std::string_view WRITE_DEFAULT_WHEN_EMPTY[] = {
    "default_textbox_border_width", "default_textbox_font_effect", "default_underline_width",
    "default_underline_layers",     "default_text_layers",         "default_list_type",
    "default_list_font_type",       "default_list_font_size",      "default_list_rows",
    "default_list_w",               "default_list_h",              "default_list_bg_title",
    "default_list_bg_header",       "default_list_bg_row_a",       "default_list_bg_row_b",
    "default_list_fg_title",        "default_list_fg_header",      "default_list_fg_row",
    "default_list_btn_bg",          "default_list_btn_tri",        "scene_background_mode",
};

// Built on first use and kept, since to_dict may need several defaults in one call. It goes
// through write_fields and not to_dict, because to_dict calls this function and would enter the
// unfinished static again.
const Json& written_defaults() {
  static const Json defaults = write_fields(EditorSettings{});
  return defaults;
}

// ---- reading -----------------------------------------------------------------------------------

std::string ascii_lower(std::string text) {
  // Changes the bytes A to Z alone, so the result does not depend on the locale and the bytes of
  // multi-byte UTF-8 characters stay intact.
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// Text made of blanks alone ends with both ends meeting and gives an empty string. For "  ab " the
// ends stop at 2 and 4, which gives "ab".
std::string trimmed(const std::string& text) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  size_t b = 0;
  size_t e = text.size();
  while (b < e && blank(text[b])) ++b;
  while (e > b && blank(text[e - 1])) --e;
  return text.substr(b, e - b);
}

// Reads one stored map. Each helper is called only for keys the map holds.
class SettingsReader {
 public:
  // Both arguments are kept as references, so the stored map and the settings must outlive the
  // reader. The fields are expected to hold their defaults already, because a missing key leaves
  // its field alone.
  SettingsReader(const Json& d, EditorSettings& s) : d_(d), s_(s) {}

  bool has(std::string_view key) const { return d_.contains(key); }
  const Json& at(std::string_view key) const { return member(d_, key); }

  // Takes a value of any kind by its truthiness, so a flag stored as 1 or 0 works like true or
  // false.
  void truth(std::string_view key, bool& field) const {
    if (has(key)) field = truthy(at(key));
  }

  // An empty string is a real value here and is kept, unlike in text_or; null and other kinds
  // leave the default.
  void text(std::string_view key, std::string& field) const {
    if (has(key) && at(key).is_string()) field = at(key).get<std::string>();
  }

  // A text whose empty or null value takes `fallback`; other kinds of value are skipped.
  void text_or(std::string_view key, std::string& field, std::string_view fallback) const {
    if (!has(key)) return;
    const Json& v = at(key);
    if (v.is_null()) {
      field = std::string(fallback);
    } else if (v.is_string()) {
      field = v.get<std::string>();
      if (field.empty()) field = std::string(fallback);
    }
  }

  // An unreadable value leaves the field as it was, so one bad number costs that setting alone and
  // not the whole load.
  void lenient(std::string_view key, double& field) const {
    if (!has(key)) return;
    if (auto v = lenient_number(at(key))) field = *v;
  }

  void lenient_whole(std::string_view key, int& field) const {
    if (!has(key)) return;
    if (auto v = to_whole(at(key))) field = clamp_to_int(*v);
  }

  // A layer count builds that many colour entries, so it is held to what the create tools offer;
  // smaller values keep their meaning (the layer routines read anything below 1 as 1).
  void lenient_layer_count(std::string_view key, int& field) const {
    // The cap below runs even when the key is missing or unreadable, so it bounds the default too.
    // There is no lower bound here, unlike in strict_layer_count.
    lenient_whole(key, field);
    field = std::min(field, MAX_LAYER_COUNT);
  }

  // A number that must be readable; a value that is 0, empty or null takes `when_empty`.
  void strict_or(std::string_view key, double& field, double when_empty) const {
    if (!has(key)) return;
    // The emptiness test comes first, so null or empty text takes `when_empty` and does not reach
    // the strict conversion, which is meant for values that claim to be a number.
    field = truthy(at(key)) ? strict_number(at(key), key) : when_empty;
  }

  void strict(std::string_view key, double& field) const {
    // A stored 0 stays 0 here, where strict_or would replace it.
    if (has(key)) field = strict_number(at(key), key);
  }

  void strict_layer_count(std::string_view key, int& field) const {
    if (!has(key)) return;
    // The value is narrowed to int before the range is applied, so a huge count ends at
    // MAX_LAYER_COUNT instead of wrapping. A stored 0 gives 1, and so does -4.
    field = truthy(at(key)) ? std::clamp(clamp_to_int(require_whole(at(key), key)), 1, MAX_LAYER_COUNT) : 1;
  }

  // Channels are taken as stored, without a range check; list_color is the variant that also
  // passes them through clamp_rgb.
  void plain_color(std::string_view key, Rgb& field) const {
    if (!has(key)) return;
    if (auto c = lenient_rgb(at(key))) field = *c;
  }

  void list_color(std::string_view key, Rgb& field) const {
    if (!has(key)) return;
    if (auto c = lenient_rgb(at(key))) field = clamp_rgb(*c);
  }

  // Text and underline layers: every non-null entry is a colour entry.
  void layer_colors(std::string_view key, LayerColorList& field) const {
    // The defaults are cleared only once a list is known to be present, so a stored empty list
    // gives no layer colours while a missing or malformed one keeps the defaults. An entry of
    // unknown shape becomes grey instead of being dropped, which keeps the later layers at their
    // positions; a null entry does shift them.
    if (!has(key) || !at(key).is_array()) return;
    field.clear();
    for (const Json& entry : at(key)) {
      if (!entry.is_null()) field.push_back(unpack_color_spec(entry));
    }
  }

  // Triangle and rectangle layers: maps are colour entries, lists of three are solid colours, and
  // anything else is skipped.
  void shape_layer_colors(std::string_view key, LayerColorList& field) const {
    if (!has(key) || !at(key).is_array()) return;
    field.clear();
    for (const Json& entry : at(key)) {
      if (entry.is_object()) {
        field.push_back(unpack_color_spec(entry));
      } else if (is_sequence_of_three(entry)) {
        field.push_back(ColorSpec::solid(strict_rgb(entry, key)));
      }
    }
  }

  // Negative gaps become 0, so [4, -2] reads as [4, 0]. A non-finite gap throws and ends the load.
  void strict_gaps(std::string_view key, GapList& field) const {
    if (!has(key) || !at(key).is_array()) return;
    field.clear();
    for (const Json& gap : at(key)) field.push_back(std::max(0.0, strict_number(gap, key)));
  }

  // An unreadable gap is dropped without a placeholder, so the gaps after it move forward: [3,
  // infinity, 5] reads as [3, 5].
  void lenient_gaps(std::string_view key, GapList& field) const {
    if (!has(key) || !at(key).is_array()) return;
    field.clear();
    for (const Json& gap : at(key)) {
      if (auto v = lenient_number(gap)) field.push_back(std::max(0.0, *v));
    }
  }

  // read_move_steps must come after read_lenient_numbers, because it derives the directional steps
  // from default_move_dx and default_move_dy as just read. The other groups fill separate fields.
  void read_all() {
    read_palette_and_bank();
    read_flags_and_texts();
    read_strict_numbers();
    read_lenient_numbers();
    read_move_steps();
    read_colors();
    read_layers();
    if (has("scene_background_color_spec") && !at("scene_background_color_spec").is_null()) {
      s_.scene_background_color_spec = unpack_color_spec(at("scene_background_color_spec"));
    }
    if (at("extra").is_object()) s_.extra = at("extra");
  }

 private:
  void read_palette_and_bank() {
    // at() gives null for a missing key, so the kind test also covers absence. Readable colours
    // are appended to what the palette already holds, and unreadable entries are left out.
    const Json& palette = at("rgb_palette");
    if (palette.is_array()) {
      for (const Json& entry : palette) {
        if (auto c = lenient_rgb(entry)) s_.rgb_palette.push_back(*c);
      }
    }
    // An empty list counts as no bank and keeps the default. Otherwise every slot is rewritten: an
    // unreadable entry becomes 0 in place, so the numbers after it keep their slots, and a stored
    // [7] gives 7 followed by zeros.
    const Json& bank = at("number_bank");
    if (bank.is_array() && !bank.empty()) {
      for (size_t i = 0; i < NUMBER_BANK_SIZE; ++i) {
        s_.number_bank[i] = i < bank.size() ? to_whole(bank[i]).value_or(0) : 0;
      }
    }
  }

  void read_flags_and_texts() {
    truth("create_mode_2d", s_.create_mode_2d);
    truth("default_textbox_bold", s_.default_textbox_bold);
    truth("default_textbox_underlined", s_.default_textbox_underlined);
    truth("default_textbox_border", s_.default_textbox_border);
    truth("default_list_wrap", s_.default_list_wrap);
    truth("default_list_title_btn", s_.default_list_title_btn);
    truth("default_tri_fill", s_.default_tri_fill);
    truth("default_rect_fill", s_.default_rect_fill);

    text("default_textbox_font_type", s_.default_textbox_font_type);
    text("default_textbox_text", s_.default_textbox_text);
    text_or("default_textbox_font_effect", s_.default_textbox_font_effect, "none");
    text_or("default_list_type", s_.default_list_type, "friends");
    text_or("default_list_font_type", s_.default_list_font_type, "arial");
    // The stored name is lowered after the fallback is applied, so "Arial" and "arial" end up as
    // the same font type.
    s_.default_list_font_type = ascii_lower(std::move(s_.default_list_font_type));
    // With an empty fallback, a stored null clears the path, while a missing key keeps the
    // default.
    text_or("scene_background_texture", s_.scene_background_texture, "");
    text_or("default_texture_path", s_.default_texture_path, "");

    // The mode is compared exactly: a misspelt mode keeps the default rather than guessing.
    const Json& mode = at("default_line_mode");
    if (mode.is_string() && (mode == "endpoints" || mode == "polar")) s_.default_line_mode = mode.get<std::string>();

    if (has("scene_background_mode")) {
      // More tolerant than the line mode above: " Texture " is trimmed and lowered and selects
      // "texture". Once the key is present, any other value, text or not, gives "color".
      const Json& bg = at("scene_background_mode");
      const std::string m = bg.is_string() ? ascii_lower(trimmed(bg.get<std::string>())) : std::string();
      s_.scene_background_mode = (m == "texture") ? "texture" : "color";
    }
  }

  void read_strict_numbers() {
    // The fallback and the minimum are different rules: a stored 0 means "use the default" and
    // gives 1.0, while 0.2 is a real width and is raised to 0.5. The minimum is applied
    // afterwards, and also when the key is missing.
    strict_or("default_textbox_border_width", s_.default_textbox_border_width, 1.0);
    s_.default_textbox_border_width = std::max(0.5, s_.default_textbox_border_width);
    strict_or("default_underline_width", s_.default_underline_width, 2.0);
    s_.default_underline_width = std::max(0.5, s_.default_underline_width);
    // The offset has no minimum, unlike its neighbours, so a negative offset is kept.
    strict_or("default_underline_offset", s_.default_underline_offset, 0.0);
    strict_or("default_underline_corner_radius", s_.default_underline_corner_radius, 0.0);
    s_.default_underline_corner_radius = std::max(0.0, s_.default_underline_corner_radius);
    strict_or("default_box_width", s_.default_box_width, 0.0);
    s_.default_box_width = std::max(0.0, s_.default_box_width);
    strict_or("default_box_height", s_.default_box_height, 0.0);
    s_.default_box_height = std::max(0.0, s_.default_box_height);
    strict_layer_count("default_underline_layers", s_.default_underline_layers);
    strict_layer_count("default_text_layers", s_.default_text_layers);
    strict("default_textbox_font_size", s_.default_textbox_font_size);
    strict("default_textbox_transparency", s_.default_textbox_transparency);
  }

  void read_lenient_numbers() {
    // Pairs each stored key with the member it fills, so the loop below can treat these fields
    // alike. Only double members fit this table, and no range is applied to them; a field that
    // needs limits must be read separately, as default_list_rows is.
    static constexpr std::pair<std::string_view, double EditorSettings::*> LENIENT[] = {
        {"default_textbox_pad_top", &EditorSettings::default_textbox_pad_top},
        {"default_textbox_pad_bottom", &EditorSettings::default_textbox_pad_bottom},
        {"default_textbox_pad_left", &EditorSettings::default_textbox_pad_left},
        {"default_textbox_pad_right", &EditorSettings::default_textbox_pad_right},
        {"default_line_thickness", &EditorSettings::default_line_thickness},
        {"default_line_x0", &EditorSettings::default_line_x0},
        {"default_line_y0", &EditorSettings::default_line_y0},
        {"default_line_x1", &EditorSettings::default_line_x1},
        {"default_line_y1", &EditorSettings::default_line_y1},
        {"default_line_angle", &EditorSettings::default_line_angle},
        {"default_line_length", &EditorSettings::default_line_length},
        {"default_tri_x0", &EditorSettings::default_tri_x0},
        {"default_tri_y0", &EditorSettings::default_tri_y0},
        {"default_tri_x1", &EditorSettings::default_tri_x1},
        {"default_tri_y1", &EditorSettings::default_tri_y1},
        {"default_tri_x2", &EditorSettings::default_tri_x2},
        {"default_tri_y2", &EditorSettings::default_tri_y2},
        {"default_tri_width", &EditorSettings::default_tri_width},
        {"default_rect_w", &EditorSettings::default_rect_w},
        {"default_rect_h", &EditorSettings::default_rect_h},
        {"default_rect_width", &EditorSettings::default_rect_width},
        {"default_rect_x0", &EditorSettings::default_rect_x0},
        {"default_rect_y0", &EditorSettings::default_rect_y0},
        {"default_rect_x1", &EditorSettings::default_rect_x1},
        {"default_rect_y1", &EditorSettings::default_rect_y1},
        {"default_list_font_size", &EditorSettings::default_list_font_size},
        {"default_list_w", &EditorSettings::default_list_w},
        {"default_list_h", &EditorSettings::default_list_h},
        {"default_grid_sx", &EditorSettings::default_grid_sx},
        {"default_grid_sy", &EditorSettings::default_grid_sy},
        {"default_rotate_delta", &EditorSettings::default_rotate_delta},
        {"default_rotate_angle", &EditorSettings::default_rotate_angle},
        {"default_rotate_snap_inc", &EditorSettings::default_rotate_snap_inc},
        {"default_rotate_snap_range", &EditorSettings::default_rotate_snap_range},
        {"default_move_dx", &EditorSettings::default_move_dx},
        {"default_move_dy", &EditorSettings::default_move_dy},
        {"default_move_up", &EditorSettings::default_move_up},
        {"default_move_down", &EditorSettings::default_move_down},
        {"default_move_left", &EditorSettings::default_move_left},
        {"default_move_right", &EditorSettings::default_move_right},
        {"line_select_thickness", &EditorSettings::line_select_thickness},
        {"default_corner_radius", &EditorSettings::default_corner_radius},
    };
    for (const auto& [key, field] : LENIENT) lenient(key, s_.*field);

    if (has("default_list_rows")) {
      // The range is applied to the wide value before narrowing: 0 gives 1 row and 250 gives 100.
      // An unreadable count keeps the default.
      if (auto rows = to_whole(at("default_list_rows"))) s_.default_list_rows = clamp_to_int(std::clamp<long long>(*rows, 1, 100));
    }
    // These shape counts fall back to their defaults when unreadable, while the underline and text
    // counts go through the strict reader.
    lenient_layer_count("default_rect_layers", s_.default_rect_layers);
    lenient_whole("default_poly_sides", s_.default_poly_sides);
    lenient_layer_count("default_poly_layers", s_.default_poly_layers);
    lenient_whole("default_create_layer", s_.default_create_layer);
    lenient_layer_count("default_tri_layers", s_.default_tri_layers);
  }

  // Older settings had one step per axis; the four directional steps start from them.
  void read_move_steps() {
    // A per-axis step of 0 would make a move do nothing, so it is replaced by 5. With
    // default_move_dy at 8 and no directional keys, up and down both become 8.
    const double vertical = s_.default_move_dy == 0.0 ? 5.0 : s_.default_move_dy;
    const double horizontal = s_.default_move_dx == 0.0 ? 5.0 : s_.default_move_dx;
    // The test is for the key and not for a readable value: a directional step that is present but
    // unreadable keeps its own default and does not take the per-axis step.
    if (!has("default_move_up")) s_.default_move_up = vertical;
    if (!has("default_move_down")) s_.default_move_down = vertical;
    if (!has("default_move_left")) s_.default_move_left = horizontal;
    if (!has("default_move_right")) s_.default_move_right = horizontal;
  }

  void read_colors() {
    plain_color("default_line_color", s_.default_line_color);
    plain_color("default_triangle_color", s_.default_triangle_color);
    plain_color("default_rect_color", s_.default_rect_color);
    plain_color("default_poly_color", s_.default_poly_color);
    plain_color("default_grid_color", s_.default_grid_color);
    plain_color("scene_background_color", s_.scene_background_color);
    // The one colour in this group that is read strictly: a wrong shape or a non-finite channel
    // throws, where the others keep their defaults.
    if (has("default_textbox_color")) s_.default_textbox_color = strict_rgb(at("default_textbox_color"), "default_textbox_color");

    list_color("default_list_bg_title", s_.default_list_bg_title);
    list_color("default_list_bg_header", s_.default_list_bg_header);
    list_color("default_list_bg_row_a", s_.default_list_bg_row_a);
    list_color("default_list_bg_row_b", s_.default_list_bg_row_b);
    list_color("default_list_fg_title", s_.default_list_fg_title);
    list_color("default_list_fg_header", s_.default_list_fg_header);
    list_color("default_list_fg_row", s_.default_list_fg_row);
    list_color("default_list_btn_bg", s_.default_list_btn_bg);
    list_color("default_list_btn_tri", s_.default_list_btn_tri);
  }

  void read_layers() {
    layer_colors("default_underline_layer_colors", s_.default_underline_layer_colors);
    layer_colors("default_text_layer_colors", s_.default_text_layer_colors);
    shape_layer_colors("default_tri_layer_colors", s_.default_tri_layer_colors);
    shape_layer_colors("default_rect_layer_colors", s_.default_rect_layer_colors);
    strict_gaps("default_underline_layer_gaps", s_.default_underline_layer_gaps);
    strict_gaps("default_text_layer_gaps", s_.default_text_layer_gaps);
    lenient_gaps("default_tri_layer_gaps", s_.default_tri_layer_gaps);
    lenient_gaps("default_rect_layer_gaps", s_.default_rect_layer_gaps);
  }

  const Json& d_;
  EditorSettings& s_;
};

}  // namespace

// ---- colour entries ----------------------------------------------------------------------------

Json pack_color_entry(const Json& entry) {
  // Null means "no colour" and stays null. unpack_color_entry would turn it into grey, so the test
  // has to come first.
  if (entry.is_null()) return Json();
  return unpack_color_entry(entry);
}

Json unpack_color_entry(const Json& entry) {
  // Brings the accepted shapes to the two that pack_stops writes. A map {"stops": [[1, 2, 3]],
  // "direction": "v"} has one stop and becomes [1, 2, 3].
  if (entry.is_object()) return pack_stops(stored_stops(member(entry, "stops")), stored_direction(entry));
  // A bare list of stops carries no direction and gets the horizontal default. This test must
  // precede the next one, which accepts the same length and would try to read the inner lists as
  // channels. A bare list of fewer than three stops fails both and ends as grey.
  if (is_sequence_of_three(entry) && entry[0].is_array()) return pack_stops(stored_stops(entry), Json(std::string(DIR_H)));
  if (is_sequence_of_three(entry)) return rgb_list(strict_rgb(entry, "colour channel"));
  return grey_list();
}

Json pack_color_entry(const ColorSpec& entry) {
  // The direction is worked out even for a spec with fewer than two stops, where pack_stops then
  // discards it.
  Json direction = std::string(written_direction(entry));
  return pack_stops(entry.stops, std::move(direction));
}

Json pack_color_entry(const std::optional<ColorSpec>& entry) {
  return entry ? pack_color_entry(*entry) : Json();
}

ColorSpec unpack_color_spec(const Json& entry) {
  // Normalising first leaves two cases to handle: a map with at least two stops, or a list of
  // three finite numbers. The else branch below can therefore read its list without a further
  // shape test.
  const Json stored = unpack_color_entry(entry);
  ColorSpec spec;
  if (stored.is_object()) {
    spec.stops = stored_stops(member(stored, "stops"));
    const Json& direction = member(stored, "direction");
    // A direction that is not text leaves the default direction of ColorSpec in place.
    if (direction.is_string()) {
      const std::string& text = direction.get_ref<const std::string&>();
      spec.direction = parse_direction(text);
      // The file's own spelling goes back into the file; the direction's own name needs no copy.
      if (text != direction_name(spec.direction)) spec.direction_text = text;
    }
  } else {
    spec.stops.push_back(strict_rgb(stored, "colour channel"));
  }
  return spec;
}

// ---- settings ----------------------------------------------------------------------------------

EditorSettings EditorSettings::from_dict(const Json& d) {
  // Works on a local object, so a ConversionError from a strict field leaves the caller without a
  // half-filled result. A value that is not a map, or an empty map, returns the plain defaults and
  // skips the derived steps and limits that read_all applies.
  EditorSettings s;
  if (!d.is_object() || d.empty()) return s;
  SettingsReader reader(d, s);
  reader.read_all();
  return s;
}

Json EditorSettings::to_dict() const {
  Json out = write_fields(*this);
  for (std::string_view key : WRITE_DEFAULT_WHEN_EMPTY) {
    // The names in the table must match fields of the settings list: this lookup adds a null for
    // an unknown name, but the one in the const defaults cannot add anything and requires the key
    // to exist.
    Json& value = out[std::string(key)];
    if (!truthy(value)) value = written_defaults()[std::string(key)];
  }
  return out;
}

}  // namespace morlo::model
