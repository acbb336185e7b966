// designer/model/project_document.cpp — writing and reading the project document and its parts. The
// object record is walked through its one field table (visit_object_fields); the few fields with
// rules of their own are named in the rule tables below, everything else follows its type.
#include "designer/model/project_document.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "common/loose.h"
#include "designer/model/editor_layout.h"
#include "designer/model/model_log.h"

namespace morlo::model {

namespace {

// Turns the editor's model into a JSON document and back, and parses project text into JSON with a
// nesting limit. Saving goes from the project through model, states and objects down to
// write_value; loading takes the same levels in reverse and ends in FieldReader. Both directions
// walk an object by visit_object_fields and count positions, so rules, defaults, names and values
// share one index: the field's place in EDITOR_OBJECT_FIELD_NAMES. The rule, order and lookup
// tables are built on first use and not changed afterwards. A value that must be readable throws
// ConversionError, while optional or list content is mostly skipped or replaced by a default.
constexpr size_t FIELD_COUNT = EDITOR_OBJECT_FIELD_COUNT;

// Runs at compile time only, so renaming a table field that is named by a constant below stops the
// build instead of leaving a wrong index behind.
consteval size_t field_index(std::string_view name) {
  for (size_t i = 0; i < FIELD_COUNT; ++i) {
    if (EDITOR_OBJECT_FIELD_NAMES[i] == name) return i;
  }
  throw "not a field of EditorObject";  // a compile-time error in a constant evaluation
}

// Positions of the fields that need handling beyond their type: the reader compares its index with
// them, and object_from_dict uses them to see whether a key was stored at all.
constexpr size_t COLOR_FIELD = field_index("color");
constexpr size_t NAME_FIELD = field_index("name");
constexpr size_t HAS_HITBOX_FIELD = field_index("has_hitbox");
constexpr size_t SEEDED_FIELD = field_index("hitbox_defaults_seeded");
constexpr size_t LIST_COLUMNS_FIELD = field_index("list_columns");
constexpr size_t HIDE_WHEN_FIELD = field_index("hide_when_conditions");

// One shared null that outlives its callers, so that member can return a reference even when there
// is nothing to refer to.
const Json& null_json() {
  static const Json null_value;
  return null_value;
}

// A missing key, a stored null and a parent that is not a map look the same to the caller. The
// result refers into `map` or to the shared null, so it must not outlive the map it was taken
// from.
const Json& member(const Json& map, std::string_view key) {
  if (!map.is_object()) return null_json();
  const auto it = map.find(key);
  return it == map.end() ? null_json() : *it;
}

// Saturates instead of wrapping. A stored 4294967296 becomes 2147483647, where a plain cast to a
// 32-bit int would give 0, which is a valid index in a state path.
int clamp_to_int(long long v) {
  return static_cast<int>(std::clamp<long long>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// A number where one is required: infinities and NaN count as unreadable, since a model holding one
// could never be saved again (documents refuse non-finite numbers).
double finite_number(const Json& value, std::string_view what) {
  const double v = require_number(value, what);
  if (!std::isfinite(v)) throw ConversionError("could not convert " + std::string(what) + " to a finite number");
  return v;
}

// ---- rules of single fields ---------------------------------------------------------------------

// How a stored number is read. `when_falsy` replaces 0, null, false, an empty text and an empty list;
// `when_null` replaces null alone; the result is then held to [min, max].
struct NumberRule {
  std::optional<double> when_falsy = std::nullopt;
  std::optional<double> when_null = std::nullopt;
  double min = -std::numeric_limits<double>::infinity();
  double max = std::numeric_limits<double>::infinity();
};

enum class TextRule : unsigned char {
  Plain,           // any value as text
  NullAsEmpty,     // null reads as the empty text
  FalsyAsDefault,  // null and the empty text read as the field's default
};

// Each array is indexed by the field's place in the name table. A field uses the entry that fits
// its type, and an entry left untouched means no replacement, no limits and plain text.
struct FieldRules {
  std::array<NumberRule, FIELD_COUNT> number{};
  std::array<TextRule, FIELD_COUNT> text{};
  std::array<bool, FIELD_COUNT> empty_writes_default{};  // 0 or "" is written as the field's default
};

const FieldRules& field_rules() {
  static const FieldRules rules = [] {
    FieldRules r;
    // Sets the whole rule of a field at once, so a later call for the same name replaces its
    // limits as well as its default. The name has to be spelled exactly as in the field table,
    // since the position found is used directly as an index.
    const auto falsy = [&](std::string_view name, double when_falsy, double min = -std::numeric_limits<double>::infinity(),
                           double max = std::numeric_limits<double>::infinity()) {
      const auto it = std::find(EDITOR_OBJECT_FIELD_NAMES.begin(), EDITOR_OBJECT_FIELD_NAMES.end(), name);
      r.number[static_cast<size_t>(it - EDITOR_OBJECT_FIELD_NAMES.begin())] =
          NumberRule{.when_falsy = when_falsy, .when_null = std::nullopt, .min = min, .max = max};
    };
    const auto index = [](std::string_view name) {
      return static_cast<size_t>(std::find(EDITOR_OBJECT_FIELD_NAMES.begin(), EDITOR_OBJECT_FIELD_NAMES.end(), name) -
                                 EDITOR_OBJECT_FIELD_NAMES.begin());
    };
    for (std::string_view name : {"rotation", "rot_handle_lx", "rot_handle_ly", "corner_radius", "underline_offset",
                                  "list_btn_round", "list_btn_tri_round", "list_scroll", "show_when_equals",
                                  "list_border_width"}) {
      falsy(name, 0.0);
    }
    // The replacement comes before the limits, so zero and tiny values end differently: a stored 0
    // reads as 1.0, while 0.001 and -3 both read as 0.01.
    falsy("resize_ratio", 1.0, 0.01);
    falsy("resize_snap_step", 5.0, 0.0);
    falsy("border_width", 1.0, 0.5);
    falsy("underline_width", 2.0, 0.5);
    for (std::string_view name : {"underline_corner_radius", "box_width", "box_height"}) falsy(name, 0.0, 0.0);
    falsy("list_w", 480.0);
    falsy("list_h", 560.0);
    falsy("list_btn_width", 1.0);
    falsy("list_btn_tri_width", 1.0);
    // A layer count builds that many colour entries, so a stored count is held to what the create
    // tools offer; smaller values keep their meaning (the layer routines read anything below 1 as 1).
    constexpr double max_layers = MAX_LAYER_COUNT;
    falsy("layer", 1.0, 1.0, 6.0);
    falsy("underline_layers", 1.0, 1.0, max_layers);
    falsy("text_layers", 1.0, -std::numeric_limits<double>::infinity(), max_layers);
    // A stored 0 or null reads as 12 rows, -3 as 1 and 500 as 100.
    falsy("list_rows", 12.0, 1.0, 100.0);
    falsy("list_btn_layers", 1.0, 1.0, max_layers);
    falsy("list_btn_tri_layers", 1.0, 1.0, max_layers);
    // Only the upper limit is set here, without a replacement for empty values, so a stored 0
    // stays 0 for these two counts, unlike the other layer counts.
    for (std::string_view name : {"tri_layers", "rect_layers"}) r.number[index(name)].max = max_layers;
    // Null alone is replaced. With when_falsy a stored 0 would also turn into -1, and a selection
    // of row 0 would be lost on loading.
    r.number[index("list_selected_row")] = NumberRule{.when_falsy = std::nullopt, .when_null = -1.0};

    for (std::string_view name : {"show_when_var", "bind_group", "list_friends_query", "texture_path"}) {
      r.text[index(name)] = TextRule::NullAsEmpty;
    }
    for (std::string_view name : {"font_effect", "list_type", "list_title", "list_friends_mode"}) {
      r.text[index(name)] = TextRule::FalsyAsDefault;
    }
    // These fields are written with the value a default EditorObject holds, whereas the reader
    // takes its replacement number from the rules above. The two come from different places, so
    // changing the default of one of these numbers means looking at both.
    for (std::string_view name : {"layer", "resize_ratio", "resize_snap_step", "border_width", "underline_width",
                                  "underline_layers", "text_layers", "list_btn_layers", "list_btn_tri_layers",
                                  "list_rows", "list_w", "list_h", "list_btn_width", "list_btn_tri_width",
                                  "font_effect", "list_type", "list_title", "list_friends_mode"}) {
      r.empty_writes_default[index(name)] = true;
    }
    return r;
  }();
  return rules;
}

// The order the writer emits the fields in: the table's order with the text layer keys after
// `box_height`, the list's mode and flag keys before `list_items`, and `texture_path` last.
const std::array<size_t, FIELD_COUNT>& write_order() {
  // Works on a list of names first and turns it into table positions at the end. Entry k of the
  // result is the table index of the field written in place k, so object_to_dict can pick from
  // values that are stored in table order.
  static const std::array<size_t, FIELD_COUNT> order = [] {
    std::vector<std::string_view> names(EDITOR_OBJECT_FIELD_NAMES.begin(), EDITOR_OBJECT_FIELD_NAMES.end());
    const auto move_before = [&](std::initializer_list<std::string_view> moved, std::string_view anchor, bool after) {
      // The moved names leave the list before the anchor is looked up, because erasing shifts the
      // positions behind them. Each name is taken out once and put back once, which keeps the list
      // at FIELD_COUNT entries.
      for (std::string_view name : moved) std::erase(names, name);
      auto at = std::find(names.begin(), names.end(), anchor);
      if (after) ++at;
      names.insert(at, moved.begin(), moved.end());
    };
    move_before({"text_layers", "text_layer_colors", "text_layer_gaps"}, "box_height", true);
    move_before({"list_show_title", "list_show_header", "list_dropdown_open", "list_friends_mode",
                 "list_friends_query", "list_friends_query_focus", "list_friends_base_items"},
                "list_items", false);
    std::erase(names, std::string_view("texture_path"));
    names.push_back("texture_path");
    std::array<size_t, FIELD_COUNT> out{};
    for (size_t k = 0; k < FIELD_COUNT; ++k) {
      out[k] = static_cast<size_t>(std::find(EDITOR_OBJECT_FIELD_NAMES.begin(), EDITOR_OBJECT_FIELD_NAMES.end(),
                                             names[k]) -
                                   EDITOR_OBJECT_FIELD_NAMES.begin());
    }
    return out;
  }();
  return order;
}

// Maps a stored key to its table index. The keys are views of the names in the static field table,
// so nothing is copied, and a key that is not in the map is ignored by object_from_dict.
const std::unordered_map<std::string_view, size_t>& field_lookup() {
  static const std::unordered_map<std::string_view, size_t> lookup = [] {
    std::unordered_map<std::string_view, size_t> m;
    m.reserve(FIELD_COUNT * 2);
    for (size_t i = 0; i < FIELD_COUNT; ++i) m.emplace(EDITOR_OBJECT_FIELD_NAMES[i], i);
    return m;
  }();
  return lookup;
}

// ---- writing values -----------------------------------------------------------------------------

Json rgb_json(const Rgb& c) { return Json::array({c[0], c[1], c[2]}); }

// The visitor picks one of these overloads by the C++ type of the field. A field of a new type
// needs an overload here and a matching FieldReader::read, and the two must agree on the stored
// form.
Json write_value(const std::string& v) { return Json(v); }
Json write_value(bool v) { return Json(v); }
Json write_value(double v) { return Json(v); }
Json write_value(int v) { return Json(v); }
Json write_value(long long v) { return Json(v); }
Json write_value(const Rgb& v) { return rgb_json(v); }
Json write_value(const OptionalColor& v) { return pack_color_entry(v); }

Json write_value(const ColorList& v) {
  Json out = Json::array();
  for (const ColorSpec& c : v) out.push_back(pack_color_entry(c));
  return out;
}

Json write_value(const RealList& v) {
  Json out = Json::array();
  for (double g : v) out.push_back(g);
  return out;
}

Json write_value(const TextList& v) {
  Json out = Json::array();
  for (const std::string& t : v) out.push_back(t);
  return out;
}

Json write_value(const TextRows& v) {
  Json out = Json::array();
  for (const auto& row : v) {
    Json cells = Json::array();
    for (const std::string& cell : row) cells.push_back(cell);
    out.push_back(std::move(cells));
  }
  return out;
}

Json write_value(const ActionList& v) {
  Json out = Json::array();
  for (const HitboxAction& action : v) {
    // Entries that are not maps are left out, by the same test the reader applies, so an action
    // list has the same content after saving and loading.
    if (action.is_object()) out.push_back(action);
  }
  return out;
}

// Booleans do not count as numbers here, so false is not taken for an empty value. The check
// matters only for fields marked in empty_writes_default.
bool is_empty_value(const Json& v) {
  return (v.is_number() && v.get<double>() == 0.0) || (v.is_string() && v.get_ref<const std::string&>().empty());
}

// The written form of a record with every default, for the fields whose empty value writes it.
const std::array<Json, FIELD_COUNT>& written_defaults() {
  // Filled by visiting a default record, which relies on the visitor going through the fields in
  // the order of the name table. The reader also uses these entries as the default text of
  // FalsyAsDefault fields.
  static const std::array<Json, FIELD_COUNT> defaults = [] {
    std::array<Json, FIELD_COUNT> out;
    const EditorObject blank;
    size_t i = 0;
    visit_object_fields(blank, [&](std::string_view, const auto& value) { out[i++] = write_value(value); });
    return out;
  }();
  return defaults;
}

// ---- reading values -----------------------------------------------------------------------------

double read_real(const Json& v, const NumberRule& rule, std::string_view what) {
  double out = 0.0;
  // Null is tested before the wider empty test, so a rule that sets both would give null its own
  // value. The limits at the end also hold for a replacement value.
  if (rule.when_null && v.is_null()) {
    out = *rule.when_null;
  } else if (rule.when_falsy && !truthy(v)) {
    out = *rule.when_falsy;
  } else {
    out = finite_number(v, what);
  }
  return std::clamp(out, rule.min, rule.max);
}

long long read_whole(const Json& v, const NumberRule& rule, std::string_view what) {
  long long out = 0;
  if (rule.when_null && v.is_null()) {
    out = static_cast<long long>(*rule.when_null);
  } else if (rule.when_falsy && !truthy(v)) {
    out = static_cast<long long>(*rule.when_falsy);
  } else {
    out = require_whole(v, what);
  }
  // The infinite default limits are compared but never cast: no whole number lies below minus
  // infinity or above infinity, so the conversion of an infinity to long long, which is undefined,
  // is not reached.
  if (out < rule.min) out = static_cast<long long>(rule.min);
  if (out > rule.max) out = static_cast<long long>(rule.max);
  return out;
}

std::string text_of(const Json& v) { return v.is_string() ? v.get<std::string>() : to_text(v); }

// Anything but a list reads as no entries. With drop_empty, ["a", null, ""] gives just "a";
// without it all three entries are kept as text, so the positions stay as stored.
TextList read_texts(const Json& v, bool drop_empty) {
  TextList out;
  if (!v.is_array()) return out;
  out.reserve(v.size());
  for (const Json& entry : v) {
    if (drop_empty && (entry.is_null() || (entry.is_string() && entry.get_ref<const std::string&>().empty()))) continue;
    out.push_back(text_of(entry));
  }
  return out;
}

// Rows that are not lists are dropped, while empty and uneven rows are kept. [["a", "b"], "x", []]
// gives two rows, one of two cells and one of none.
TextRows read_rows(const Json& v) {
  TextRows out;
  if (!v.is_array()) return out;
  for (const Json& row : v) {
    if (!row.is_array()) continue;
    std::vector<std::string> cells;
    cells.reserve(row.size());
    for (const Json& cell : row) cells.push_back(text_of(cell));
    out.push_back(std::move(cells));
  }
  return out;
}

// Reads the stored value of one field into the record. `v` is never null-for-missing: missing keys
// are not visited.
class FieldReader {
 public:
  explicit FieldReader(const FieldRules& rules) : rules_(rules) {}

  // Each overload serves one field type, and `i` selects the rule of that field within it. The
  // record starts with its defaults, so a list overload must clear the field first or stored
  // entries would be added to the default ones.
  void read(size_t i, std::string_view, const Json& v, std::string& field) const {
    switch (rules_.text[i]) {
      case TextRule::NullAsEmpty:
        field = v.is_null() ? std::string() : text_of(v);
        return;
      case TextRule::FalsyAsDefault:
        if (!truthy(v)) {
          field = written_defaults()[i].get<std::string>();
        } else {
          field = text_of(v);
        }
        return;
      case TextRule::Plain:
        // A null name reads as "Object", the same name object_from_dict gives when the key is
        // missing.
        field = (i == NAME_FIELD && v.is_null()) ? std::string("Object") : text_of(v);
        return;
    }
  }

  void read(size_t, std::string_view, const Json& v, bool& field) const { field = truthy(v); }

  void read(size_t i, std::string_view name, const Json& v, double& field) const {
    field = read_real(v, rules_.number[i], name);
  }

  void read(size_t i, std::string_view name, const Json& v, int& field) const {
    // The rule's limits are applied in long long and the result is narrowed afterwards, so a count
    // beyond the int range meets its own maximum before the cast.
    field = clamp_to_int(read_whole(v, rules_.number[i], name));
  }

  void read(size_t i, std::string_view name, const Json& v, long long& field) const {
    field = read_whole(v, rules_.number[i], name);
  }

  // The object's main colour and the list colour slots follow different rules. For the main colour
  // an empty value gives the default, a value that is no list or has fewer than three entries
  // throws, further entries are ignored, and the channels are not clamped here.
  void read(size_t i, std::string_view name, const Json& v, Rgb& field) const {
    if (i != COLOR_FIELD) {
      // A list colour slot: solid, clamped, and its default when it cannot be read.
      field = list_slot(v, field);
      return;
    }
    if (!truthy(v)) {
      field = DEFAULT_OBJECT_COLOR;
      return;
    }
    if (!v.is_array() || v.size() < 3) throw ConversionError("could not read " + std::string(name) + " as three numbers");
    field = {finite_number(v[0], name), finite_number(v[1], name), finite_number(v[2], name)};
  }

  void read(size_t, std::string_view, const Json& v, OptionalColor& field) const {
    if (v.is_null()) {
      field.reset();
    } else {
      field = unpack_color_spec(v);
    }
  }

  void read(size_t, std::string_view, const Json& v, ColorList& field) const {
    field.clear();
    if (!v.is_array()) return;
    field.reserve(v.size());
    for (const Json& entry : v) {
      // Null entries are skipped rather than kept as gaps, so the colours after them move up:
      // [null, A, B] reads as A, B.
      if (!entry.is_null()) field.push_back(unpack_color_spec(entry));
    }
  }

  void read(size_t, std::string_view name, const Json& v, RealList& field) const {
    field.clear();
    if (!v.is_array()) return;
    field.reserve(v.size());
    for (const Json& entry : v) field.push_back(finite_number(entry, name));
  }

  void read(size_t i, std::string_view, const Json& v, TextList& field) const {
    // Empty tags are dropped for hide_when_conditions alone; other text lists keep their empty
    // entries.
    field = read_texts(v, i == HIDE_WHEN_FIELD);
  }

  void read(size_t, std::string_view, const Json& v, TextRows& field) const { field = read_rows(v); }

  void read(size_t, std::string_view, const Json& v, ActionList& field) const {
    field.clear();
    if (!v.is_array()) return;
    for (const Json& entry : v) {
      if (entry.is_object()) field.push_back(entry);
    }
  }

  // One unreadable channel rejects the whole colour, so a slot never mixes stored channels with
  // fallback ones. It is static so that list_color_from_dict can apply the same rule without a
  // reader.
  static Rgb list_slot(const Json& v, const Rgb& fallback) {
    if (!v.is_array() || v.size() < 3) return fallback;
    Rgb out{};
    for (size_t k = 0; k < 3; ++k) {
      const std::optional<double> channel = to_number(v[k]);
      if (!channel) return fallback;
      out[k] = *channel;
    }
    return clamp_rgb(out);
  }

 private:
  const FieldRules& rules_;
};

// Null and a missing key both mean nothing is selected. The text is not checked against the
// objects here, so a selection may name something that the loaded state does not hold.
std::optional<std::string> read_selection(const Json& d, std::string_view key) {
  const Json& v = member(d, key);
  if (v.is_null()) return std::nullopt;
  return text_of(v);
}

Json write_selection(const std::optional<std::string>& selection) {
  return selection ? Json(*selection) : Json();
}

std::string stored_name(const Json& d, std::string_view fallback) {
  const Json& v = member(d, "name");
  return v.is_null() ? std::string(fallback) : text_of(v);
}

// Builds the parsed value with each map's members gathered in a list of their own and moved into the
// map once it is complete, so no member is searched for or copied while the map grows. A repeated
// key keeps its first place and its last value, as the standard parser gives it.
class OrderedBuilder {
 public:
  using number_integer_t = Json::number_integer_t;
  using number_unsigned_t = Json::number_unsigned_t;
  using number_float_t = Json::number_float_t;
  using string_t = Json::string_t;
  using binary_t = Json::binary_t;

  bool null() { return put(Json()); }
  bool boolean(bool v) { return put(Json(v)); }
  bool number_integer(number_integer_t v) { return put(Json(v)); }
  bool number_unsigned(number_unsigned_t v) { return put(Json(v)); }
  bool number_float(number_float_t v, const string_t&) { return put(Json(v)); }
  bool string(string_t& v) { return put(Json(std::move(v))); }
  bool binary(binary_t& v) { return put(Json::binary(std::move(v))); }

  bool start_object(std::size_t) {
    if (too_deep()) return false;
    open_.push_back(Open{.value = Json::object(), .members = take_member_list()});
    return true;
  }
  bool key(string_t& k) {
    // The null is a placeholder: the next finished value is put into this last member, even when
    // that value is itself a map or list that takes many events to complete.
    open_.back().members.emplace_back(std::move(k), Json());
    return true;
  }
  bool end_object() {
    Open done = std::move(open_.back());
    // The finished map has to leave the stack before put is called, since put places a value into
    // whatever is on top. Otherwise the map would be put into itself instead of its parent.
    open_.pop_back();
    auto& map = done.value.get_ref<Json::object_t&>();
    map.reserve(done.members.size());
    // Appending straight to the underlying sequence skips the search for an existing key, which is
    // why repeated keys have to be merged in a separate step afterwards.
    for (auto& [key, value] : done.members) map.emplace_back(std::move(key), std::move(value));
    merge_repeated_keys(done.value);
    // Clearing keeps the list's storage, and that storage is what makes the spare list worth
    // handing to the next map.
    done.members.clear();
    spare_lists_.push_back(std::move(done.members));
    return put(std::move(done.value));
  }
  bool start_array(std::size_t) {
    if (too_deep()) return false;
    open_.push_back(Open{.value = Json::array(), .members = {}});
    return true;
  }
  bool end_array() {
    Json done = std::move(open_.back().value);
    open_.pop_back();
    return put(std::move(done));
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
    error_ = e.what();
    return false;
  }

  // Moves the result out, so it is meant to be called once, after a parse that succeeded.
  Json take() { return std::move(root_); }
  const std::string& error() const { return error_; }

 private:
  using MemberList = std::vector<std::pair<std::string, Json>>;

  struct Open {
    Json value;
    MemberList members;  // a map's members so far; the last one waits for its value
  };

  // The one nesting limit of every document: past it the text counts as malformed.
  bool too_deep() {
    // The test runs before the new level is pushed, so exactly MAX_JSON_DEPTH lists and maps may
    // be open at once and the next one is refused.
    if (open_.size() < static_cast<size_t>(MAX_JSON_DEPTH)) return false;
    error_ = json_depth_error();
    return true;
  }

  // Places a finished value: the root, the end of the open list, or the member whose key came last.
  bool put(Json&& value) {
    if (open_.empty()) {
      root_ = std::move(value);
    } else if (Open& parent = open_.back(); parent.value.is_array()) {
      parent.value.get_ref<Json::array_t&>().push_back(std::move(value));
    } else {
      parent.members.back().second = std::move(value);
    }
    return true;
  }

  // Member lists are reused, so a document of many maps allocates them only as deep as it nests.
  MemberList take_member_list() {
    if (spare_lists_.empty()) return {};
    MemberList list = std::move(spare_lists_.back());
    spare_lists_.pop_back();
    return list;
  }

  static void merge_repeated_keys(Json& map) {
    auto& members = map.get_ref<Json::object_t&>();
    if (members.size() < 2) return;
    // Finds out first whether any key repeats, so the usual map is not rebuilt. The views refer to
    // keys inside `members` and stay valid because nothing is moved until the search is over.
    std::unordered_set<std::string_view> seen;
    seen.reserve(members.size() * 2);
    bool repeated = false;
    for (const auto& member : members) {
      if (!seen.insert(member.first).second) {
        repeated = true;
        break;
      }
    }
    if (!repeated) return;
    Json merged = Json::object();
    // Assigning by key keeps the first place and overwrites the value: {"a":1,"b":2,"a":3} becomes
    // {"a":3,"b":2}. The keys are copied and only the values are moved.
    for (auto& member : members) merged[member.first] = std::move(member.second);
    map = std::move(merged);
  }

  Json root_;
  std::vector<Open> open_;
  std::vector<MemberList> spare_lists_;
  std::string error_;
};

}  // namespace

// Throws std::runtime_error for malformed text and for text nested too deeply, with the builder's
// message when it has one. No partly built value is returned.
Json parse_project_text(std::string_view text) {
  OrderedBuilder builder;
  if (!Json::sax_parse(text.begin(), text.end(), &builder)) {
    throw std::runtime_error(builder.error().empty() ? std::string("malformed JSON") : builder.error());
  }
  return builder.take();
}

// ---- objects ------------------------------------------------------------------------------------

Json object_to_dict(const EditorObject& object) {
  const FieldRules& rules = field_rules();
  std::array<Json, FIELD_COUNT> values;
  size_t i = 0;
  visit_object_fields(object, [&](std::string_view, const auto& value) {
    Json written = write_value(value);
    if (rules.empty_writes_default[i] && is_empty_value(written)) written = written_defaults()[i];
    values[i++] = std::move(written);
  });
  Json out = Json::object();
  auto& entries = out.get_ref<Json::object_t&>();
  entries.reserve(FIELD_COUNT);
  for (size_t k : write_order()) entries.emplace_back(std::string(EDITOR_OBJECT_FIELD_NAMES[k]), std::move(values[k]));
  return out;
}

namespace {

// A key is kind, separator, name, so a name holding the separator reads back as another kind and
// name and its object could never be found, renamed or selected by key. A hand-edited file may hold
// one; the name is read with an underscore in its place.
void replace_key_separator(std::string& name) {
  if (name.find(OBJECT_KEY_SEP) == std::string::npos) return;
  std::string shown;
  for (const char c : name) shown += c == OBJECT_KEY_SEP[0] ? std::string("\\x1f") : std::string(1, c);
  std::replace(name.begin(), name.end(), OBJECT_KEY_SEP[0], '_');
  model_log("load", "object name '" + shown + "' holds the key separator: read as '" + name + "'");
}

}  // namespace

EditorObject object_from_dict(const Json& d) {
  if (!d.is_object()) throw ConversionError("an object record is not a map");
  const auto& lookup = field_lookup();
  // Points into `d` instead of copying values. A null pointer means the key is missing, which
  // differs from a stored null: a missing field keeps the record's default, while a null goes
  // through the field's rule.
  std::array<const Json*, FIELD_COUNT> stored{};
  for (const auto& [key, value] : d.items()) {
    const auto it = lookup.find(key);
    if (it != lookup.end()) stored[it->second] = &value;
  }

  EditorObject object;
  const FieldReader reader(field_rules());
  size_t i = 0;
  try {
    visit_object_fields(object, [&](std::string_view name, auto& field) {
      if (const Json* v = stored[i]) reader.read(i, name, *v, field);
      // Counts missing fields as well; otherwise each later field would be read with the value and
      // the rules of another one.
      ++i;
    });
  } catch (const ConversionError& e) {
    // Adds the object's name to the message, so a failed load tells which record holds the bad
    // value. The name is taken from the map because the record may not have reached it yet.
    throw ConversionError("object '" + stored_name(d, "Object") + "': " + e.what());
  }
  if (stored[NAME_FIELD] == nullptr) object.name = "Object";
  replace_key_separator(object.name);
  // Unlike other missing fields, the columns do not keep the default of a new record: without the
  // key the list has none.
  if (stored[LIST_COLUMNS_FIELD] == nullptr) object.list_columns.clear();
  // A record that does not say whether its hitbox got the default actions counts as having had
  // them when it has a hitbox. The one-time defaults are then not added to the actions it already
  // holds.
  if (stored[SEEDED_FIELD] == nullptr) {
    object.hitbox_defaults_seeded = stored[HAS_HITBOX_FIELD] != nullptr && truthy(*stored[HAS_HITBOX_FIELD]);
  }
  return object;
}

Rgb list_color_from_dict(const Json& d, std::string_view key, const Rgb& fallback) {
  return FieldReader::list_slot(member(d, key), fallback);
}

// ---- conditions and variables -------------------------------------------------------------------

Json condition_to_dict(const EditorCondition& condition) {
  return Json{{"name", condition.name}, {"active", condition.active}};
}

EditorCondition condition_from_dict(const Json& d) {
  return EditorCondition{.name = stored_name(d, "Condition"), .active = truthy(member(d, "active"))};
}

// The allowed values are written without repeats, in ascending order and with 1 included: {5, 2,
// 5} is saved as [1, 2, 5]. The work is done on a copy, so the variable itself is not changed.
Json variable_to_dict(const EditorVariable& variable) {
  std::vector<long long> values;
  for (long long v : variable.values) {
    if (std::find(values.begin(), values.end(), v) == values.end()) values.push_back(v);
  }
  if (std::find(values.begin(), values.end(), 1LL) == values.end()) values.push_back(1);
  std::sort(values.begin(), values.end());
  Json out = Json::object();
  out["name"] = variable.name;
  out["value"] = variable.value;
  out["condition_tags"] = variable.condition_tags;
  out["values"] = values;
  out["value_controls"] = value_controls_to_json(variable.value_controls);
  return out;
}

EditorVariable variable_from_dict(const Json& d) {
  EditorVariable variable;
  variable.name = stored_name(d, "Var");
  const Json& value = member(d, "value");
  // A current value that cannot be read fails the load, while an unreadable entry of the value
  // list is just skipped below.
  variable.value = value.is_null() ? 1 : require_whole(value, "the value of variable '" + variable.name + "'");
  variable.values.clear();
  const auto add = [&](long long v) {
    if (std::find(variable.values.begin(), variable.values.end(), v) == variable.values.end()) variable.values.push_back(v);
  };
  if (const Json& values = member(d, "values"); values.is_array()) {
    for (const Json& entry : values) {
      if (const std::optional<long long> v = to_whole(entry)) add(*v);
    }
  }
  add(1);
  // The current value joins the list, so a variable never holds a value missing from its own
  // choices: value 7 with values [2] reads as [1, 2, 7].
  add(variable.value);
  std::sort(variable.values.begin(), variable.values.end());
  if (const Json& tags = member(d, "condition_tags"); tags.is_array()) {
    for (const Json& tag : tags) {
      if (!tag.is_null()) variable.condition_tags.push_back(text_of(tag));
    }
  }
  variable.value_controls = value_controls_from_json(member(d, "value_controls"));
  return variable;
}

// ---- states -------------------------------------------------------------------------------------

namespace {

std::string states_too_deep() {
  return "child states nest deeper than " + std::to_string(MAX_STATE_DEPTH) + " levels";
}

// Writes and reads one level; `depth` is the level of `state` in the subtree being copied, so the
// recursion never goes further than MAX_STATE_DEPTH, however deep the tree or the map is.
Json state_to_dict_at(const EditorState& state, int depth) {
  // The top state counts as level 1, so MAX_STATE_DEPTH levels pass and one more throws. Reading
  // has the same limit, and refusing here keeps a project from being saved that could not be
  // loaded again.
  if (depth > MAX_STATE_DEPTH) throw std::invalid_argument("refusing to write the project: " + states_too_deep());
  Json conditions = Json::array();
  for (const EditorCondition& c : state.conditions) conditions.push_back(condition_to_dict(c));
  Json variables = Json::array();
  for (const EditorVariable& v : state.variables) variables.push_back(variable_to_dict(v));
  Json objects = Json::array();
  for (const ObjectPtr& o : state.objects) objects.push_back(object_to_dict(*o));
  Json children = Json::array();
  for (const auto& child : state.children) children.push_back(state_to_dict_at(*child, depth + 1));
  Json out = Json::object();
  out["name"] = state.name;
  out["conditions"] = std::move(conditions);
  out["variables"] = std::move(variables);
  out["objects"] = std::move(objects);
  out["children"] = std::move(children);
  return out;
}

// Entries that are not maps are skipped, but a map that holds an unreadable required value throws
// through all levels, so the caller gets a whole tree or none.
std::unique_ptr<EditorState> state_from_dict_at(const Json& d, int depth) {
  if (depth > MAX_STATE_DEPTH) throw ConversionError(states_too_deep());
  auto state = std::make_unique<EditorState>();
  state->name = stored_name(d, "State");
  if (const Json& conditions = member(d, "conditions"); conditions.is_array()) {
    for (const Json& c : conditions) {
      if (c.is_object()) state->conditions.push_back(condition_from_dict(c));
    }
  }
  if (const Json& variables = member(d, "variables"); variables.is_array()) {
    for (const Json& v : variables) {
      if (v.is_object()) state->variables.push_back(variable_from_dict(v));
    }
  }
  if (const Json& objects = member(d, "objects"); objects.is_array()) {
    state->objects.reserve(objects.size());
    for (const Json& o : objects) {
      if (o.is_object()) state->objects.push_back(std::make_unique<EditorObject>(object_from_dict(o)));
    }
  }
  if (const Json& children = member(d, "children"); children.is_array()) {
    for (const Json& child : children) {
      if (child.is_object()) state->children.push_back(state_from_dict_at(child, depth + 1));
    }
  }
  return state;
}

}  // namespace

Json state_to_dict(const EditorState& state) { return state_to_dict_at(state, 1); }

std::unique_ptr<EditorState> state_from_dict(const Json& d) { return state_from_dict_at(d, 1); }

// ---- the model and the document -----------------------------------------------------------------

Json model_to_dict(EditorModel& model) {
  // May adjust the model, which is why it is taken by non-const reference. It runs first so that
  // the states and the path written below belong together.
  model.ensure_roots(false);
  Json states = Json::array();
  for (const auto& state : model.states) states.push_back(state_to_dict(*state));
  Json globals = Json::array();
  for (const EditorVariable& v : model.global_variables) globals.push_back(variable_to_dict(v));
  Json counters = Json::object();
  for (const auto& [kind, value] : model.counters.entries()) counters[kind] = value;
  Json out = Json::object();
  out["states"] = std::move(states);
  out["state_path"] = model.state_path;
  out["global_variables"] = std::move(globals);
  out["selected_condition"] = write_selection(model.selected_condition);
  out["selected_variable"] = write_selection(model.selected_variable);
  out["selected_object"] = write_selection(model.selected_object);
  out["selected_hitbox"] = write_selection(model.selected_hitbox);
  out["counters"] = std::move(counters);
  return out;
}

EditorModel model_from_dict(const Json& d) {
  // No stored model, or an empty one, gives a new default model and is not an error; anything else
  // that is not a map is.
  if (d.is_null() || (d.is_object() && d.empty())) return EditorModel{};
  if (!d.is_object()) throw ConversionError("the model is not a map");

  EditorModel model;
  std::vector<int> default_path = {0};
  // Without the key, the states of a new model stay and the path starts at {0}. With the key they
  // are replaced, even by nothing, and when no usable state is left the default path is empty
  // because there is no root to point to.
  if (d.contains("states")) {
    model.states.clear();
    if (const Json& states = member(d, "states"); states.is_array()) {
      for (const Json& s : states) {
        if (s.is_object()) model.states.push_back(state_from_dict(s));
      }
    }
    if (model.states.empty()) default_path.clear();
  }

  std::vector<int> path = default_path;
  if (const Json& stored = member(d, "state_path"); !stored.is_null()) {
    // A path that is not a list, or has an unreadable entry, fails the load. It is not quietly
    // replaced by the default path.
    if (!stored.is_array()) throw ConversionError("could not read state_path as a list of whole numbers");
    path.clear();
    for (const Json& entry : stored) path.push_back(clamp_to_int(require_whole(entry, "an entry of state_path")));
  }

  if (const Json& globals = member(d, "global_variables"); globals.is_array()) {
    for (const Json& v : globals) {
      if (v.is_object()) model.global_variables.push_back(variable_from_dict(v));
    }
  }
  model.selected_condition = read_selection(d, "selected_condition");
  model.selected_variable = read_selection(d, "selected_variable");
  model.selected_object = read_selection(d, "selected_object");
  model.selected_hitbox = read_selection(d, "selected_hitbox");

  if (const Json& counters = member(d, "counters"); counters.is_object()) {
    for (const auto& [kind, value] : counters.items()) {
      // An unreadable counter is skipped and keeps the value the new model gave it.
      if (const std::optional<long long> n = to_whole(value)) model.counters.set(kind, *n);
    }
  }

  // The path is set only after the states are in place, so ensure_roots sees both together.
  model.state_path = std::move(path);
  model.ensure_roots(false);
  // An empty path with exactly one root becomes {0}, and the roots are checked again for the new
  // path. With several roots this step leaves an empty path alone.
  if (model.state_path.empty() && model.states.size() == 1) {
    model.state_path = {0};
    model.ensure_roots(false);
  }
  return model;
}

Json project_to_dict(EditorModel& model, const EditorSettings& settings) {
  Json out = Json::object();
  out["version"] = SAVE_VERSION;
  out["scene_w"] = SCENE_W;
  out["scene_h"] = SCENE_H;
  out["model"] = model_to_dict(model);
  out["settings"] = settings.to_dict();
  return out;
}

// Only the model and the settings are read; the version and the scene size are written but not
// looked at here. A document without a model gives a default one, since the missing member arrives
// as null.
ProjectContent project_from_dict(const Json& document) {
  if (!document.is_object()) throw ConversionError("root is not an object");
  return ProjectContent{.model = model_from_dict(member(document, "model")),
                        .settings = EditorSettings::from_dict(member(document, "settings"))};
}

}  // namespace morlo::model
