// designer/actions/rgb_edits.cpp — the RGB Values dialog's openers, draft, colour painting and OK.
#include "designer/actions/rgb_edits.h"

#include <algorithm>
#include <cmath>

#include "common/log.h"
#include "common/numbers.h"
#include "designer/actions/conventions.h"
#include "designer/actions/typed_numbers.h"
#include "designer/model/layer_colors.h"
#include "designer/scene/list_layout.h"
#include "designer/scene/object_bake.h"
#include "designer/scene/scene_background.h"
#include "designer/sprites/dirty.h"

namespace morlo::actions {

namespace {

using model::EditorSettings;

// open_rgb and apply_rgb both go through this test, so a target opened under one of these three
// spellings is also written back to the scene background. The target "scene_bg" is not among them;
// apply_rgb sends that one to the settings draft.
bool is_bg_kind(std::string_view kind) { return kind == "background" || kind == "bg" || kind == "bg_rgb"; }

// An entry with its stops clamped; an entry without stops becomes the default colour.
ColorSpec tidy(const ColorSpec& entry) {
  ColorSpec out = entry;
  if (out.stops.empty()) out.stops.push_back(DEFAULT_RGB_ENTRY);
  for (Rgb& stop : out.stops) stop = clamp_rgb(stop);
  // A solid entry drops any direction left over from a former fade, so a stale one does not travel
  // on with the stored colour.
  if (!out.is_fade()) out.direction = FadeDirection::H;
  return out;
}

void open_with(Session& session, std::string target, std::string title, const std::optional<ColorSpec>& entry) {
  session.modal = "rgb";
  // The target is copied into modal_kind before it is moved into rgb_target; in the reverse order
  // modal_kind would get a moved-from string.
  session.modal_kind = target;
  session.rgb_target = std::move(target);
  session.modal_title = std::move(title);
  // The draft must be set before init_rgb_fade_from_color, because a solid entry seeds its single
  // fade stop from rgb_draft.
  session.rgb_draft = rgb_draft_from_any(entry);
  init_rgb_fade_from_color(session, entry);
  sprites::mark(session, sprites::MODAL);
}

// Sets layer 0 of a stack to an entry, the list completed before and after by `ensure`.
template <class Ensure>
void set_first_layer(Ensure&& ensure, const ColorSpec& entry) {
  // The ensure callables return a reference, so this write lands in the stored list itself.
  // front() needs at least one entry, which the call just before it has to provide.
  ensure().front() = entry;
  ensure();
}

}  // namespace

// Two kinds of nothing are kept apart: no entry gives DEFAULT_RGB_ENTRY, an entry without stops
// gives FALLBACK_RGB. Of a fade only the first stop counts here.
Rgb rgb01_from_any(const std::optional<ColorSpec>& entry) {
  if (!entry) return DEFAULT_RGB_ENTRY;
  if (entry->stops.empty()) return FALLBACK_RGB;
  return clamp_rgb(entry->stops.front());
}

Rgb255 rgb255_from_rgb01(const Rgb& rgb) {
  Rgb255 out{};
  // Rounds to the nearest whole step, ties to even: 0.5 becomes 127.5 and then 128. Opening a
  // colour and confirming it unchanged can therefore shift it slightly, here to 128/255.
  for (size_t i = 0; i < 3; ++i) out[i] = clamp_int(round_half_even(clamp_rgb(rgb)[i] * 255.0), 0, 255);
  return out;
}

Rgb rgb01_from_255(const Rgb255& rgb) {
  // Clamping comes before the division, so 300 gives 1.0 and -5 gives 0.0, and the result stays
  // within 0..1.
  return {std::clamp(rgb[0], 0, 255) / 255.0, std::clamp(rgb[1], 0, 255) / 255.0, std::clamp(rgb[2], 0, 255) / 255.0};
}

Rgb255 rgb_draft_from_any(const std::optional<ColorSpec>& entry) { return rgb255_from_rgb01(rgb01_from_any(entry)); }

// Call this once per click, since each call records the time and id whatever the answer. Two
// clicks pair up only when their ids match, and a third quick click on the same id pairs with the
// second. The time is stored in seconds and converted back to ticks for the comparison.
bool is_rgb_double_click(Session& session, std::string_view click_id) {
  const Ticks now = now_ticks();
  const Ticks last = ticks_from_seconds(session.last_rgb_click_t);
  const bool dbl = session.last_rgb_click_id == click_id && within_double_click(now - last, RGB_DOUBLE_CLICK);
  session.last_rgb_click_t = static_cast<double>(now) / TICKS_PER_SECOND;
  session.last_rgb_click_id = std::string(click_id);
  return dbl;
}

void sync_fade_stop_from_draft(Session& session) {
  // With an empty list the last index would be -1 and the clamp below would get an upper bound
  // under its lower one, so the draft itself becomes the first stop.
  if (session.rgb_fade_stops.empty()) session.rgb_fade_stops.push_back(session.rgb_draft);
  const int last = static_cast<int>(session.rgb_fade_stops.size()) - 1;
  // A selection left beyond the end moves to the last stop: with three stops, index 5 becomes 2,
  // and that stop takes the draft.
  session.rgb_fade_stop_i = std::clamp(session.rgb_fade_stop_i, 0, last);
  session.rgb_fade_stops[static_cast<size_t>(session.rgb_fade_stop_i)] = session.rgb_draft;
}

// Resets the fade state for a newly opened colour with stop 0 selected. A fade replaces the stop
// list and puts its first stop in the draft; a solid colour goes the other way and builds a
// one-stop list from the draft, which the caller must have filled already.
void init_rgb_fade_from_color(Session& session, const std::optional<ColorSpec>& entry) {
  session.rgb_fade_stop_i = 0;
  if (entry && entry->is_fade()) {
    session.rgb_fade_enabled = true;
    session.rgb_fade_dir = std::string(direction_name(entry->direction));
    session.rgb_fade_stops.clear();
    for (const Rgb& stop : entry->stops) session.rgb_fade_stops.push_back(rgb255_from_rgb01(stop));
    session.rgb_draft = session.rgb_fade_stops.front();
    return;
  }
  session.rgb_fade_enabled = false;
  session.rgb_fade_dir = std::string(DIR_H);
  session.rgb_fade_stops = {session.rgb_draft};
}

// Kinds with a layer stack answer with layer 0, which may be a fade; the others have only a plain
// colour. An unknown kind reads as the default rectangle colour, whereas set_create_color refuses
// it. The settings are not const because the ensure calls need to complete the stacks in place.
ColorSpec create_kind_color(EditorSettings& settings, std::string_view kind) {
  if (kind == "textbox") return ColorSpec::solid(settings.default_textbox_color);
  if (kind == "underline") return model::ensure_settings_underline_layer_colors(settings).front();
  if (kind == "line") return ColorSpec::solid(settings.default_line_color);
  if (kind == "triangle") return model::ensure_settings_tri_layer_colors(settings).front();
  if (kind == "rectangle") return model::ensure_settings_rect_layer_colors(settings).front();
  if (kind == "polygon") return ColorSpec::solid(settings.default_poly_color);
  if (kind == "grid") return ColorSpec::solid(settings.default_grid_color);
  return ColorSpec::solid(settings.default_rect_color);
}

// The plain default colours can hold just one colour, so they take the first stop, while layer 0
// of the underline, triangle and rectangle stacks keeps the whole fade. An unknown kind returns
// false and leaves the settings untouched.
bool set_create_color(EditorSettings& settings, std::string_view kind, const ColorSpec& raw) {
  const ColorSpec entry = tidy(raw);
  const Rgb solid = entry.stops.front();
  if (kind == "textbox") {
    // Placement takes the text colour from the first default text layer, so both change together.
    settings.default_textbox_color = solid;
    set_first_layer([&]() -> auto& { return model::ensure_settings_text_layer_colors(settings); }, ColorSpec::solid(solid));
  } else if (kind == "underline") {
    set_first_layer([&]() -> auto& { return model::ensure_settings_underline_layer_colors(settings); }, entry);
    // Picking an underline colour also turns the default underline on.
    settings.default_textbox_underlined = true;
  } else if (kind == "triangle") {
    settings.default_triangle_color = solid;
    set_first_layer([&]() -> auto& { return model::ensure_settings_tri_layer_colors(settings); }, entry);
  } else if (kind == "rectangle") {
    settings.default_rect_color = solid;
    set_first_layer([&]() -> auto& { return model::ensure_settings_rect_layer_colors(settings); }, entry);
  } else if (kind == "line") {
    settings.default_line_color = solid;
  } else if (kind == "polygon") {
    settings.default_poly_color = solid;
  } else if (kind == "grid") {
    settings.default_grid_color = solid;
  } else {
    return false;
  }
  return true;
}

void open_rgb(Session& session, EditorSettings& settings, std::string_view kind) {
  std::optional<ColorSpec> entry;
  if (is_bg_kind(kind)) {
    const auto& spec = settings.scene_background_color_spec;
    // A stored fade is shown whole; in the other cases the dialog starts from the single colour
    // that scene_bg_color_01 works out from the settings.
    entry = spec && spec->is_fade() ? *spec : ColorSpec::solid(scene::scene_bg_color_01(settings));
  } else {
    entry = guarded("rgb", "open failed", ColorSpec::solid(settings.default_rect_color),
                    [&] { return create_kind_color(settings, kind); });
  }
  open_with(session, std::string(kind), "RGB - " + std::string(kind), entry);
}

// Reads from the places apply_color_to_object writes to, so the dialog starts from the colour that
// OK will replace. For a list that is the title background, the field an empty slot falls back to
// on apply.
void open_rgb_object(Session& session, EditorObject& o) {
  const ColorSpec entry = guarded("rgb", "open object failed", ColorSpec::solid(o.color), [&] {
    if (o.kind == model::KIND_RECTANGLE) return model::ensure_rect_layer_colors(o).front();
    if (o.kind == model::KIND_TRIANGLE) return model::ensure_tri_layer_colors(o).front();
    if (o.kind == model::KIND_TEXTBOX) return model::ensure_text_layer_colors(o).front();
    if (o.kind == model::KIND_LIST) return ColorSpec::solid(scene::get_list_color(o, "list_bg_title"));
    return o.color_spec ? *o.color_spec : ColorSpec::solid(o.color);
  });
  open_with(session, "obj:" + model::object_key(o), "RGB - " + o.name, entry);
}

bool open_rgb_list_slot(Session& session, EditorObject& list, std::string_view slot) {
  const auto it = std::find(scene::LIST_COLOR_FIELDS.begin(), scene::LIST_COLOR_FIELDS.end(), slot);
  if (it == scene::LIST_COLOR_FIELDS.end()) return false;
  // The label is found by the slot's position, so LIST_COLOR_FIELDS and LIST_COLOR_LABELS must
  // stay in the same order and of the same length.
  const std::string_view label = scene::LIST_COLOR_LABELS[static_cast<size_t>(it - scene::LIST_COLOR_FIELDS.begin())];
  const std::string key = model::object_key(model::KIND_LIST, list.name);
  // The slot goes last because apply_rgb splits the target at its final colon.
  open_with(session, "obj_list:" + key + ":" + std::string(slot), "RGB - " + list.name + " " + std::string(label),
            ColorSpec::solid(scene::get_list_color(list, slot)));
  return true;
}

// An index past the end opens nothing and returns false. A negative index opens a new swatch under
// the target "palette:-2", which apply_rgb reads as below zero and so appends to the palette.
bool open_palette_rgb(Session& session, EditorSettings& settings, int index) {
  const int n = static_cast<int>(settings.rgb_palette.size());
  if (index >= n) return false;
  if (index < 0) {
    open_with(session, "palette:-2", "RGB - new swatch", ColorSpec::solid(settings.default_textbox_color));
  } else {
    open_with(session, "palette:" + std::to_string(index), "RGB - palette " + std::to_string(index),
              ColorSpec::solid(settings.rgb_palette[static_cast<size_t>(index)]));
  }
  return true;
}

// The pointer leads into the object itself and is valid only as long as that object stays in
// place. The button slots are not known here; apply_color_to_object handles them before it asks.
Rgb* list_color_slot(EditorObject& o, std::string_view field) {
  if (field == "list_bg_title") return &o.list_bg_title;
  if (field == "list_fg_title") return &o.list_fg_title;
  if (field == "list_bg_header") return &o.list_bg_header;
  if (field == "list_fg_header") return &o.list_fg_header;
  if (field == "list_bg_row_a") return &o.list_bg_row_a;
  if (field == "list_bg_row_b") return &o.list_bg_row_b;
  if (field == "list_fg_row") return &o.list_fg_row;
  if (field == "list_border_color") return &o.list_border_color;
  if (field == "list_divider_color") return &o.list_divider_color;
  return nullptr;
}

// Wider than list_color_slot: the two prefixes also accept names for which that function returns
// nullptr, so a true answer does not spare the caller the null check.
bool is_list_color_field(std::string_view field) {
  return std::find(scene::LIST_COLOR_FIELDS.begin(), scene::LIST_COLOR_FIELDS.end(), field) !=
             scene::LIST_COLOR_FIELDS.end() ||
         field.starts_with("list_bg_") || field.starts_with("list_fg_");
}

void apply_color_to_object(EditorObject& o, const ColorSpec& raw, std::string_view slot) {
  // Marked before the try block, so the object is baked anew even if a layer update below throws.
  scene::mark_bake_dirty(o);
  const ColorSpec entry = tidy(raw);
  const Rgb solid = entry.stops.front();
  o.color = solid;
  // A solid colour clears color_spec; otherwise an earlier fade would outlive it and
  // open_rgb_object could show it again.
  o.color_spec = entry.is_fade() ? std::optional<ColorSpec>(entry) : std::nullopt;
  try {
    if (o.kind == model::KIND_RECTANGLE) {
      set_first_layer([&]() -> auto& { return model::ensure_rect_layer_colors(o); }, entry);
    } else if (o.kind == model::KIND_TRIANGLE) {
      set_first_layer([&]() -> auto& { return model::ensure_tri_layer_colors(o); }, entry);
    } else if (o.kind == model::KIND_TEXTBOX) {
      // Text takes only the first stop, while the border's layer 0, if there is a border, takes
      // the full entry: a red to blue fade gives red text and a red to blue border.
      set_first_layer([&]() -> auto& { return model::ensure_text_layer_colors(o); }, ColorSpec::solid(solid));
      if (o.border) set_first_layer([&]() -> auto& { return model::ensure_rect_layer_colors(o); }, entry);
      // The ensure calls receive the whole mutable object, so the colour is set once more after
      // them to make the picked one stand.
      o.color = solid;
    } else if (o.kind == model::KIND_LIST) {
      if (slot == "list_btn_rgb" || slot == "list_btn_bg") {
        set_first_layer([&]() -> auto& { return scene::ensure_list_btn_rect_layers(o); }, entry);
        o.list_btn_bg = solid;
      } else if (slot == "list_btn_tri_rgb" || slot == "list_btn_tri") {
        set_first_layer([&]() -> auto& { return scene::ensure_list_btn_tri_layers(o); }, entry);
        o.list_btn_tri = solid;
      } else {
        // An empty or unknown slot falls back to the title background. That is the path of a plain
        // "obj:" target, which passes no slot.
        Rgb* target = list_color_slot(o, slot);
        *(target != nullptr ? target : &o.list_bg_title) = solid;
        scene::ensure_list_colors(o);
      }
    }
  } catch (const std::exception& e) {
    log_line("color", std::string("apply object failed: ") + e.what());
    o.color = solid;
  }
}

// The title is derived from modal_kind, so modal_kind must already name the Layers dialog's own
// subject again at this point. The order of the prefix tests does not matter, since the character
// after "obj" differs between "obj:" and the longer ones.
void reopen_layers_after_rgb(Session& session) {
  session.modal = "layers";
  const std::string& kind = session.modal_kind;
  auto after = [&](std::string_view prefix) { return title_name(std::string_view(kind).substr(prefix.size())); };
  if (kind.starts_with("obj:")) {
    session.modal_title = "Layers - " + after("obj:");
  } else if (kind.starts_with("obj_border:")) {
    session.modal_title = "Border layers - " + after("obj_border:");
  } else if (kind.starts_with("obj_list_btn_rect:")) {
    session.modal_title = "Btn Rect layers - " + after("obj_list_btn_rect:");
  } else if (kind.starts_with("obj_list_btn_tri:")) {
    session.modal_title = "Btn Tri layers - " + after("obj_list_btn_tri:");
  } else {
    // A bare kind is its own title; with an empty one the shape remembered in layers_shape stands
    // in.
    session.modal_title = "Layers - " + (kind.empty() ? session.layers_shape : kind);
  }
  session.rgb_target.clear();
  sprites::mark(session, sprites::MODAL);
}

void reopen_settings_after_rgb(Session& session) {
  session.modal = "settings";
  session.modal_kind = "settings";
  session.modal_title = "Settings";
  session.rgb_target.clear();
  sprites::mark(session, sprites::MODAL);
}

ColorSpec packed_rgb_result(Session& session) {
  // The sync comes first so that the last edit of the draft reaches the selected stop before the
  // stops are packed.
  sync_fade_stop_from_draft(session);
  if (session.rgb_fade_enabled && session.rgb_fade_stops.size() >= 2) {
    ColorSpec spec;
    for (const Rgb255& stop : session.rgb_fade_stops) spec.stops.push_back(rgb01_from_255(stop));
    spec.direction = parse_direction(session.rgb_fade_dir);
    return spec;
  }
  // With the fade off, the result is the draft, that is the selected stop, which need not be the
  // first one.
  return ColorSpec::solid(rgb01_from_255(session.rgb_draft));
}

std::string title_name(std::string_view reference) { return model::parse_object_key(reference).name; }

void apply_rgb(Session& session, EditorSettings& settings, EditorModel* model) {
  const ColorSpec result = packed_rgb_result(session);
  const Rgb solid = result.stops.empty() ? rgb01_from_255(session.rgb_draft) : clamp_rgb(result.stops.front());
  const std::optional<ColorSpec> fade = result.is_fade() ? std::optional<ColorSpec>(result) : std::nullopt;
  // A copy, not a reference: the branches below clear rgb_target or close the modal while the
  // target's parts may still be needed.
  const std::string target = session.rgb_target.empty() ? session.modal_kind : session.rgb_target;
  auto close = [&] { sprites::close_modal(session); };

  if (target.starts_with("layers_layer:")) {
    const size_t colon = target.rfind(':');
    // The stack holds at most MAX_LAYER_COUNT layers, so no index past it is padded to.
    const int i = std::clamp(parse_index(std::string_view(target).substr(colon + 1)).value_or(0), 0,
                             model::MAX_LAYER_COUNT - 1);
    auto& colors = session.layers_colors_draft;
    while (static_cast<int>(colors.size()) <= i) colors.push_back(ColorSpec::solid(DEFAULT_LAYER_RGB));
    colors[static_cast<size_t>(i)] = result;
    session.layers_focus = i;
    reopen_layers_after_rgb(session);
    return;
  }
  // Opened from the Settings dialog, so the colour goes into that dialog's draft and the live
  // settings stay as they are until the draft is applied.
  if (target == "scene_bg") {
    session.settings_draft_scene_bg_color_spec = fade ? *fade : ColorSpec::solid(solid);
    for (size_t c = 0; c < 3; ++c) session.settings_draft_scene_bg_255[c] = std::clamp(solid[c] * 255.0, 0.0, 255.0);
    session.settings_draft_scene_bg_mode = "color";
    reopen_settings_after_rgb(session);
    return;
  }
  if (is_bg_kind(target)) {
    settings.scene_background_color = solid;
    settings.scene_background_color_spec = fade;
    settings.scene_background_mode = "color";
    close();
    sprites::mark(session, sprites::MODAL, sprites::CREATE, sprites::SCENE);
    log_line("bg", "applied color from RGB modal");
    return;
  }
  if (target.starts_with("obj_list:") && model != nullptr) {
    // Slot names hold no colon, while an object's name may: the slot is after the last one.
    const std::string rest = target.substr(9);
    // With a rest of "a:b:list_fg_row" the key is "a:b" and the slot "list_fg_row".
    const size_t colon = rest.rfind(':');
    const std::string key = colon == std::string::npos ? rest : rest.substr(0, colon);
    const std::string slot = colon == std::string::npos ? std::string() : rest.substr(colon + 1);
    EditorObject* o = resolve_obj(*model, key);
    if (o != nullptr && o->kind == model::KIND_LIST) {
      apply_color_to_object(*o, result, slot);
      close();
      sprites::mark(session, sprites::obj(model::object_key(*o)), sprites::SELECTED, sprites::SCENE);
      log_line("list_rgb", "modal apply " + escape_log_text(key) + "." + slot);
      return;
    }
    // A miss does not return: no later prefix matches, so the target reaches set_create_color at
    // the end, which rejects it, and the dialog closes with nothing changed.
    log_line("list_rgb", "modal apply miss name=" + escape_log_text(key) + " field=" + slot);
  }
  if (target.starts_with("obj:") && model != nullptr) {
    if (EditorObject* o = resolve_obj(*model, std::string_view(target).substr(4))) {
      apply_color_to_object(*o, result);
      close();
      sprites::mark(session, sprites::obj(model::object_key(*o)), sprites::SELECTED, sprites::SCENE);
      return;
    }
  }
  if (target.starts_with("palette:")) {
    // Text that does not parse counts as -1 and so appends, just like the new swatch target.
    const int i = parse_index(std::string_view(target).substr(8)).value_or(-1);
    auto& palette = settings.rgb_palette;
    if (i < 0) {
      palette.push_back(solid);
      session.selected_rgb_index = static_cast<int>(palette.size()) - 1;
      // The new swatch becomes the sole selection. An index that no longer exists in the palette
      // changes nothing, yet the dialog still closes.
      session.multi_rgb = {session.selected_rgb_index};
    } else if (i < static_cast<int>(palette.size())) {
      palette[static_cast<size_t>(i)] = solid;
    }
    close();
    sprites::mark(session, sprites::STATES);
    return;
  }
  // What is left is a create kind, or an object target that could not be resolved. The latter is
  // no known kind, so set_create_color returns false, and the result is not looked at because the
  // dialog closes either way.
  guarded("rgb", "apply failed", false, [&] { return set_create_color(settings, target, result); });
  close();
  sprites::mark(session, sprites::CREATE);
}

}  // namespace morlo::actions
