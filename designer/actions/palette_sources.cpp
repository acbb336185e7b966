// designer/actions/palette_sources.cpp — palette and number-bank sources.
#include "designer/actions/palette_sources.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "designer/actions/rgb_edits.h"
#include "designer/actions/typed_numbers.h"
#include "designer/model/layer_colors.h"
#include "designer/scene/list_layout.h"
#include "designer/scene/object_bake.h"
#include "designer/sprites/dirty.h"

namespace morlo::actions {

namespace hk = sprites::hit_kind;

namespace {

// Manages the two one-click sources, a palette swatch and a number slot, and paints a palette
// colour where it is wanted. The choice of source lives in the session, while the swatches and
// bank values live in the settings. The hit tests judge by kind and id whether a box takes a
// number or a colour. Painting parses a focus string to reach the create defaults, the scene
// background or one object, then marks what must be redrawn.
constexpr std::array<std::string_view, 14> TEXT_PARAM_KEYS = {
    "text_content", "text_font",  "list_font", "list_kind",   "text_bold",       "text_under",     "text_border",
    "list_wrap",    "list_title_btn", "bg_texture", "bg_browse", "bg_clear", "bg_mode_color", "bg_mode_texture"};

// A selection field missing from this list counts as a number unless its name ends in "_rgb" or it
// is a list colour field, so a new text or switch field has to be added here.
constexpr std::array<std::string_view, 10> NO_NUMBER_FIELDS = {"text",   "font_type", "fill",   "rgb",       "border",
                                                               "bold",   "under",     "layers", "list_wrap", "list_title_btn"};

constexpr std::array<std::string_view, 6> COLOR_FIELDS = {"rgb",           "border_rgb",   "ul_rgb",
                                                          "underline_rgb", "list_btn_rgb", "list_btn_tri_rgb"};

template <size_t N>
bool one_of(const std::array<std::string_view, N>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Without a colon, find gives npos and substr returns the whole id, so both "border" and
// "border:7" yield "border".
std::string_view field_of(std::string_view id) { return id.substr(0, id.find(':')); }

// "ref:last" split at the last colon: names may hold colons, the trailing part never does.
std::pair<std::string_view, std::string_view> split_last(std::string_view rest) {
  // "a:b:rect" splits into "a:b" and "rect".
  const size_t colon = rest.rfind(':');
  if (colon == std::string_view::npos) return {rest, {}};
  return {rest.substr(0, colon), rest.substr(colon + 1)};
}

void mark_painted(Session& session, const EditorObject& o, std::string_view last) {
  sprites::mark(session, sprites::obj(model::object_key(o)), sprites::SELECTED, sprites::SCENE, last);
}

}  // namespace

void select_rgb_swatch(Session& session, const model::EditorSettings& settings, int index, bool multi) {
  // An index outside the palette leaves the present sources as they are, the number slot included.
  if (index < 0 || index >= static_cast<int>(settings.rgb_palette.size())) return;
  // A swatch and a number slot are not both sources at once, so the slot gives way.
  clear_num_source(session);
  if (multi) {
    // erase returns how many entries it removed, so 0 means the swatch was not chosen yet and gets
    // added. This makes a multi click a toggle.
    if (!session.multi_rgb.erase(index)) session.multi_rgb.insert(index);
    // The set's first entry becomes the main source. An emptied set gives -1, which has_rgb_source
    // reads as no source.
    session.selected_rgb_index = session.multi_rgb.empty() ? -1 : *session.multi_rgb.begin();
  } else {
    session.selected_rgb_index = index;
    session.multi_rgb = {index};
  }
}

void clear_rgb_source(Session& session) {
  session.selected_rgb_index = -1;
  session.multi_rgb.clear();
  session.color_focus.clear();
}

void clear_num_source(Session& session) {
  session.selected_num_index = -1;
  session.number_focus.clear();
}

void clear_palette_sources(Session& session) {
  clear_rgb_source(session);
  clear_num_source(session);
}

bool has_rgb_source(const Session& session, const model::EditorSettings& settings) {
  // The index is checked against the palette's present size, so one left over from a longer
  // palette does not count as a source.
  return session.selected_rgb_index >= 0 && session.selected_rgb_index < static_cast<int>(settings.rgb_palette.size());
}

bool has_num_source(const Session& session) {
  return session.selected_num_index >= 0 && session.selected_num_index < static_cast<int>(model::NUMBER_BANK_SIZE);
}

long long number_bank_get(const model::EditorSettings& settings, int slot) {
  if (slot < 0 || slot >= static_cast<int>(model::NUMBER_BANK_SIZE)) return 0;
  const size_t i = static_cast<size_t>(slot);
  // The stored list may hold fewer values than the bank has slots; a slot beyond its end reads 0.
  return i < settings.number_bank.size() ? settings.number_bank[i] : 0;
}

void number_bank_set(model::EditorSettings& settings, int slot, double value) {
  if (slot < 0 || slot >= static_cast<int>(model::NUMBER_BANK_SIZE)) return;
  // Pads a short list with zeros and cuts a long one, so that the index below is in range.
  settings.number_bank.resize(model::NUMBER_BANK_SIZE, 0);
  settings.number_bank[static_cast<size_t>(slot)] = clamp_whole(std::trunc(value), -MAX_EXACT_WHOLE, MAX_EXACT_WHOLE);
}

std::optional<long long> read_bank_text(std::string_view text) {
  const std::string t = strip_commas(text);
  // An empty box means 0, while text that does not parse gives no value, which lets
  // num_source_value fall back to the stored slot.
  if (t.empty()) return 0;
  const std::optional<double> v = parse_number(t);
  if (!v) return std::nullopt;
  return clamp_whole(std::trunc(*v), -MAX_EXACT_WHOLE, MAX_EXACT_WHOLE);
}

std::optional<long long> num_source_value(const Session& session, const model::EditorSettings& settings) {
  if (!has_num_source(session)) return std::nullopt;
  const int slot = session.selected_num_index;
  // While the source slot itself is being edited, the typed text counts before it is committed. If
  // that text cannot be read, the stored value is used.
  if (session.editing_text && session.edit_target == "num_bank:" + std::to_string(slot)) {
    if (const auto live = read_bank_text(session.edit_buffer)) return live;
  }
  return number_bank_get(settings, slot);
}

bool is_numeric_param_key(std::string_view key) {
  // The suffixes are refused first and then the listed names; any other key counts as numeric,
  // even an unknown one.
  if (key.ends_with("_lab") || key.ends_with("_type_chip") || key.ends_with("_rgb")) return false;
  return !one_of(TEXT_PARAM_KEYS, key);
}

bool is_number_box_hit(const sprites::HitBox* hit) {
  if (hit == nullptr) return false;
  const std::string_view k = hit->kind;
  if (k == hk::NUM_BANK || k == hk::SEL_STEP || k == hk::MODAL_FIELD || k == hk::MODAL_STEP ||
      k == hk::LAYERS_GAP_FIELD || k == hk::RGB_FIELD) {
    return true;
  }
  if (k == hk::CREATE_PARAM) return is_numeric_param_key(hit->id);
  if (k == hk::SEL_FIELD || k == hk::SEL_PARAM) {
    const std::string_view f = field_of(hit->id);
    // The exclusions mirror is_rgb_box_hit, so a selection field is not taken for a number and a
    // colour at once.
    return !one_of(NO_NUMBER_FIELDS, f) && !f.ends_with("_rgb") && !is_list_color_field(f);
  }
  return false;
}

bool is_rgb_box_hit(const sprites::HitBox* hit) {
  if (hit == nullptr) return false;
  const std::string_view k = hit->kind;
  if (k == hk::RGB_SWATCH || k == hk::CREATE_RGB) return true;
  if (k == hk::CREATE_PARAM) return std::string_view(hit->id).ends_with("_rgb");
  if (k == hk::SEL_FIELD) {
    const std::string_view f = field_of(hit->id);
    return one_of(COLOR_FIELDS, f) || is_list_color_field(f);
  }
  return false;
}

bool paint_color_focus(EditorModel& model, model::EditorSettings& settings, Session& session, const Rgb& raw,
                       std::string_view focus) {
  // The focus prefixes end in a colon, so "object:", "object_list:" and "object_list_btn:" cannot
  // match one another and their order is free.
  const Rgb rgb = clamp_rgb(raw);
  const ColorSpec solid = ColorSpec::solid(rgb);
  if (focus.starts_with("tool:")) {
    const std::string_view kind = focus.substr(5);
    if (kind == "background" || kind == "bg" || kind == "bg_rgb") {
      settings.scene_background_color = rgb;
      // A plain colour replaces the stored spec as well, and the mode is set to colour so that it
      // applies.
      settings.scene_background_color_spec.reset();
      settings.scene_background_mode = "color";
      sprites::mark(session, sprites::CREATE, sprites::SCENE);
      return true;
    }
    if (!set_create_color(settings, kind, solid)) return false;
    sprites::mark(session, sprites::CREATE);
    return true;
  }
  if (focus.starts_with("object_list:")) {
    const auto [ref, field] = split_last(focus.substr(12));
    EditorObject* o = resolve_obj(model, ref);
    if (o == nullptr || o->kind != model::KIND_LIST || !is_list_color_field(field)) return false;
    apply_color_to_object(*o, solid, field);
    mark_painted(session, *o, sprites::CREATE);
    return true;
  }
  if (focus.starts_with("object_list_btn:")) {
    const auto [ref, which] = split_last(focus.substr(16));
    EditorObject* o = resolve_obj(model, ref);
    if (o == nullptr || o->kind != model::KIND_LIST || (which != "rect" && which != "tri")) return false;
    const bool rect = which == "rect";
    // The front layer and the button's plain colour are written together, so that the two agree.
    scene::mark_bake_dirty(*o);
    (rect ? scene::ensure_list_btn_rect_layers(*o) : scene::ensure_list_btn_tri_layers(*o)).front() = solid;
    (rect ? o->list_btn_bg : o->list_btn_tri) = rgb;
    mark_painted(session, *o, sprites::STATES);
    return true;
  }
  if (focus.starts_with("object:")) {
    const std::string_view rest = focus.substr(7);
    // The whole rest first: a name may itself end in ":border".
    if (EditorObject* o = resolve_obj(model, rest)) {
      apply_color_to_object(*o, solid);
      mark_painted(session, *o, sprites::CREATE);
      return true;
    }
    // Reached when no object bears the whole rest as its reference: "object:Title:border" is first
    // looked up as "Title:border" and then as "Title" with the part "border".
    const auto [ref, part] = split_last(rest);
    EditorObject* o = resolve_obj(model, ref);
    if (o == nullptr || o->kind != model::KIND_TEXTBOX || (part != "underline" && part != "border")) return false;
    scene::mark_bake_dirty(*o);
    if (part == "underline") {
      model::ensure_underline_layer_colors(*o).front() = solid;
      // Painting the underline also switches it on, as painting the border does below.
      o->underlined = true;
    } else {
      // The border stack shares the plain-colour rule of rectangles; the text colour must not follow it.
      const Rgb text_color = o->color;
      model::ensure_rect_layer_colors(*o).front() = solid;
      // Both calls come before the text colour is put back, since they may overwrite it.
      model::ensure_rect_layer_colors(*o);
      o->color = text_color;
      o->border = true;
    }
    mark_painted(session, *o, sprites::CREATE);
    return true;
  }
  return false;
}

}  // namespace morlo::actions
