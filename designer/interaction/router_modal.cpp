// designer/interaction/router_modal.cpp — presses while a dialog is open: its own buttons, fields,
// steppers, pickers and fade controls; palette swatches and number slots feeding it; and everything
// else swallowed or refused.
#include <algorithm>
#include <cmath>

#include "common/log.h"
#include "designer/actions/conventions.h"
#include "designer/actions/edit_commit.h"
#include "designer/actions/export_settings.h"
#include "designer/actions/hitbox_assign.h"
#include "designer/actions/layers_edits.h"
#include "designer/actions/palette_sources.h"
#include "designer/actions/points_edits.h"
#include "designer/actions/rgb_edits.h"
#include "designer/chrome/rgb_picker_layout.h"
#include "designer/chrome/settings_modal.h"
#include "designer/interaction/router_branches.h"
#include "designer/sprites/dirty.h"
#include "designer/sprites/edit_caret.h"
#include "designer/sprites/session.h"

namespace morlo::interaction::detail {

namespace {

namespace hk = sprites::hit_kind;
using sprites::mark;

bool is_one_of(std::string_view kind, std::initializer_list<std::string_view> kinds) {
  return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

// Twelve layers have eleven gaps between them, which is why layers_gap_field bounds its index with
// MAX_LAYERS - 1.
constexpr size_t MAX_LAYERS = 12;

// Two modal names stand for the RGB dialog; cancel, OK and palette presses must treat them alike,
// so test through this helper.
bool rgb_modal(const Session& s) { return s.modal == "rgb" || s.modal == "rgb_values"; }

// Takes every press while the browser is open, even on kinds it does not know, so nothing behind
// it reacts. A pick whose index lies outside the path list leaves the browser as it is.
Outcome texture_browser(Press& p) {
  Session& s = p.session;
  const std::string_view k = p.hit.kind;
  if (k == hk::TEX_CLOSE || k == hk::MODAL_CANCEL) {
    sprites::close_modal(s);
  } else if (k == hk::TEX_NONE) {
    actions::apply_texture_browser_pick(s, p.settings, "");
  } else if (k == hk::TEX_PICK) {
    if (const auto i = id_index_below(p.hit.id, s.texture_browser_paths.size())) {
      // A copy, because the call receives the session that owns the path list and the argument
      // must not depend on that list staying unchanged.
      const std::string path = s.texture_browser_paths[static_cast<size_t>(*i)];
      actions::apply_texture_browser_pick(s, p.settings, path);
    }
  } else if (k == hk::TEX_SCROLL_UP) {
    s.texture_browser_scroll = std::max(0, s.texture_browser_scroll - 1);
    mark(s, sprites::MODAL);
  } else if (k == hk::TEX_SCROLL_DOWN) {
    ++s.texture_browser_scroll;
    mark(s, sprites::MODAL);
  }
  return taken();
}

// Works like the texture browser: unknown kinds are swallowed. The draft and the scroll offset are
// reset before closing, so the next opening does not inherit them.
Outcome hitbox_actions(Press& p) {
  Session& s = p.session;
  const std::string_view k = p.hit.kind;
  if (k == hk::HA_CLOSE || k == hk::MODAL_CANCEL) {
    s.hitbox_actions_draft.clear();
    s.hitbox_actions_scroll = 0;
    sprites::close_modal(s);
  } else if (k == hk::HA_DEL) {
    // An unreadable id becomes -1 rather than 0, so it cannot be mistaken for the first action.
    actions::delete_hitbox_action_at(p.model, s, id_index(p.hit.id).value_or(-1));
  } else if (k == hk::HA_SCROLL_UP) {
    s.hitbox_actions_scroll = std::max(0, s.hitbox_actions_scroll - 1);
    mark(s, sprites::MODAL);
  } else if (k == hk::HA_SCROLL_DOWN) {
    ++s.hitbox_actions_scroll;
    mark(s, sprites::MODAL);
  }
  return taken();
}

// Where Cancel leads depends on who opened the dialog. An RGB dialog opened from a layer or from
// the settings returns to that parent, recognised by rgb_target; points and layers have their own
// cancel, given the model; the rest just close.
void cancel_modal(Press& p) {
  Session& s = p.session;
  commit_open_edit(p);
  const std::string_view k = p.hit.kind;
  // The prefix has to match what layers_swatch writes. If the two drift apart, cancelling closes
  // everything instead of returning to the layers dialog.
  if (rgb_modal(s) && s.rgb_target.starts_with("layers_layer:")) {
    actions::reopen_layers_after_rgb(s);
  } else if (rgb_modal(s) && s.rgb_target == "scene_bg") {
    actions::reopen_settings_after_rgb(s);
  } else if (s.modal == "settings" &&
             (k == hk::SETTINGS_CANCEL || k == hk::SETTINGS_CLOSE || k == hk::MODAL_CANCEL)) {
    s.settings_field = -1;
    sprites::close_modal(s);
  } else if (s.modal == "points") {
    // What the live padding push changed goes back with the dialog.
    actions::cancel_points(s, &p.model);
  } else if (s.modal == "layers") {
    actions::cancel_layers(s, &p.model);
  } else {
    sprites::close_modal(s);
  }
}

// The open edit is committed first, because the apply calls work from the drafts and a value still
// being typed should count. A dialog without a branch here ignores OK, though the press is still
// taken.
void ok_modal(Press& p) {
  Session& s = p.session;
  commit_open_edit(p);
  if (s.modal == "points") {
    actions::apply_points(s, p.settings, &p.model);
  } else if (s.modal == "layers") {
    actions::apply_layers(s, p.settings, &p.model);
  } else if (rgb_modal(s)) {
    actions::apply_rgb(s, p.settings, &p.model);
  } else if (s.modal == "settings") {
    actions::apply_settings(s, p.settings);
  } else if (s.modal == "export") {
    actions::run_export_game(p.model, p.settings, s);
  }
}

// Loads the draft and the fade controls from the same colour. Setting one without the other would
// leave the picker showing a mix of the old colour and the new.
void open_rgb_from(Session& s, const ColorSpec& color) {
  s.rgb_draft = actions::rgb_draft_from_any(color);
  actions::init_rgb_fade_from_color(s, color);
}

// Reached after route_modal has dealt with cancel, backdrop and OK. These presses change only the
// draft fields and the dialog state, not the stored settings.
Outcome settings_modal(Press& p) {
  Session& s = p.session;
  const std::string_view k = p.hit.kind;
  if (k == hk::SETTINGS_BG_MODE_COLOR || k == hk::SETTINGS_BG_MODE_TEXTURE) {
    s.settings_draft_scene_bg_mode = k == hk::SETTINGS_BG_MODE_COLOR ? "color" : "texture";
    mark(s, sprites::MODAL);
  } else if (k == hk::SETTINGS_BG_OPEN_RGB) {
    commit_open_edit(p);
    ColorSpec color;
    // A full colour spec takes precedence, since it can hold more than one solid colour. Otherwise
    // the 0..255 draft is scaled to 0..1, so a channel of 51 becomes 0.2.
    if (s.settings_draft_scene_bg_color_spec) {
      color = *s.settings_draft_scene_bg_color_spec;
    } else {
      const auto& bg = s.settings_draft_scene_bg_255;
      color = ColorSpec::solid({bg[0] / 255.0, bg[1] / 255.0, bg[2] / 255.0});
    }
    s.modal = "rgb";
    s.modal_kind = "scene_bg";
    // cancel_modal looks for this exact target to bring the settings dialog back.
    s.rgb_target = "scene_bg";
    s.modal_title = "RGB - Scene background";
    open_rgb_from(s, color);
    mark(s, sprites::MODAL);
  } else if (k == hk::SETTINGS_BG_TEXTURE_BROWSE) {
    commit_open_edit(p);
    actions::detail::browse_scene_bg_texture(s);
  } else if (k == hk::SETTINGS_BG_TEXTURE_CLEAR) {
    s.settings_draft_scene_bg_texture.clear();
    // Without a texture there is nothing for texture mode to show, so clearing the path also
    // returns the background to plain colour.
    s.settings_draft_scene_bg_mode = "color";
    mark(s, sprites::MODAL);
  } else if (k == hk::SETTINGS_BG_TEXTURE_FIELD) {
    commit_open_edit(p);
    sprites::begin_edit(s, "settings_bg_texture", s.settings_draft_scene_bg_texture);
    mark(s, sprites::MODAL);
  } else if (k == hk::SETTINGS_FIELD) {
    commit_open_edit(p);
    // An id that does not parse opens channel 0.
    const int ch = id_index(p.hit.id).value_or(0);
    s.settings_field = ch;
    const double v = chrome::detail::settings_field_value(s.settings_draft_scene_bg_255, ch);
    sprites::begin_edit(s, "settings_field:" + std::to_string(ch), chrome::detail::settings_value_str(v));
    mark(s, sprites::MODAL);
  }
  // The background swatch is taken and changes nothing.
  return taken();
}

// A press on a numeric field either pastes the selected number slot or, when there is none or the
// paste is refused, opens the field for typing.
void modal_field(Press& p) {
  Session& s = p.session;
  commit_open_edit(p);
  const std::string& id = p.hit.id;
  // Focus is recorded even if no edit opens, because number_slot later uses it to decide where a
  // picked number goes.
  s.modal_field_focus = id;
  if (s.selected_num_index >= 0 && s.selected_num_index < 25 &&
      actions::paste_number_into_focus(&p.model, p.settings, s, id)) {
    mark(s, sprites::MODAL, sprites::SCENE, sprites::SELECTED, sprites::STATES);
    return;
  }
  double v = 0.0;
  // "All" shows one value for the whole group; a field missing from the draft starts at 0.
  if (id == "All") {
    v = actions::points_all_value(s.points_draft);
  } else if (const auto it = s.points_draft.find(id); it != s.points_draft.end()) {
    v = it->second;
  }
  sprites::begin_edit(s, "modal:" + id, sprites::fmt_num(v));
  mark(s, sprites::MODAL);
}

// The RGB twin of modal_field: paste first, type second. The "all" field starts from the red
// channel, as the draft has no single value for all three.
void rgb_field(Press& p) {
  Session& s = p.session;
  commit_open_edit(p);
  const bool all = p.hit.id == "all";
  s.modal_field_focus = all ? "rgb_all" : "rgb_" + p.hit.id;
  if (actions::has_num_source(s) && actions::paste_number_into_focus(&p.model, p.settings, s, s.modal_field_focus)) {
    mark(s, sprites::MODAL, sprites::STATES);
    return;
  }
  // Clamped because the value indexes the three-channel draft: id "5" gives channel 2, and an
  // unreadable id gives 0.
  const int ch = all ? 0 : std::clamp(id_index(p.hit.id).value_or(0), 0, 2);
  sprites::begin_edit(s, all ? std::string("modal:rgb_all") : "modal:rgb_" + std::to_string(ch),
                      std::to_string(s.rgb_draft[static_cast<size_t>(ch)]));
  mark(s, sprites::MODAL);
}

// Any data other than "+" steps down by one. Layer count, the "All" field and single fields each
// take their own path, and "All" returns early because it needs wider redraw marks.
void modal_step(Press& p) {
  Session& s = p.session;
  const int sign = p.hit.data == "+" ? 1 : -1;
  const std::string& id = p.hit.id;
  if (id == "layers") {
    actions::resize_layers_draft(s, static_cast<double>(s.layers_draft + sign));
  } else if (id == "All") {
    actions::points_set_all(s, actions::points_all_value(s.points_draft) + sign, &p.model);
    mark(s, sprites::MODAL, sprites::SCENE, sprites::SELECTED);
    return;
  } else {
    const auto it = s.points_draft.find(id);
    // A missing or non-finite entry counts as 0, so a step always starts from a usable number.
    const double cur = it != s.points_draft.end() && std::isfinite(it->second) ? it->second : 0.0;
    double next = cur + sign;
    // Sizes and paddings may not go negative: 0.5 stepped down gives -0.5, which is stored as 0.
    // Ids starting with x or y are positions and go through as_pos instead, with no floor at zero.
    const bool floor0 = id == "size_x" || id == "size_y" || id == "Up" || id == "Down" || id == "Left" ||
                        id == "Right" || id.starts_with("pad_");
    if (id.starts_with("x") || id.starts_with("y")) {
      next = sprites::as_pos(next);
    } else if (floor0) {
      next = std::max(0.0, next);
    }
    // The order matters: the new value goes into the draft, then the fields that depend on it are
    // adjusted, and only then is the draft pushed to the model, while the dialog is still open.
    s.points_draft[id] = next;
    actions::points_draft_after_edit(s, id);
    actions::live_apply_points_draft(&p.model, s);
  }
  mark(s, sprites::MODAL);
}

// Opens the RGB dialog on top of the layers dialog for one layer. The layer index travels in
// rgb_target, from which cancel_modal knows to go back.
void layers_swatch(Press& p) {
  Session& s = p.session;
  commit_open_edit(p);
  // A layer outside the twelve a stack may hold reads as the non-numeric id does.
  const int layer = id_index_below(p.hit.id, MAX_LAYERS).value_or(0);
  s.layers_focus = layer;
  // The index can be below twelve and still past the end of the draft; such a layer starts from
  // the default colour.
  const bool inside = layer >= 0 && layer < static_cast<int>(s.layers_colors_draft.size());
  const ColorSpec color = inside ? s.layers_colors_draft[static_cast<size_t>(layer)]
                                 : ColorSpec::solid(actions::DEFAULT_LAYER_RGB);
  open_rgb_from(s, color);
  s.modal = "rgb";
  // The target is zero-based and the title one-based: index 3 gives "layers_layer:3" and "RGB -
  // Layer 4".
  s.rgb_target = "layers_layer:" + std::to_string(layer);
  s.modal_title = "RGB - Layer " + std::to_string(layer + 1);
  mark(s, sprites::MODAL);
  log_line("layers", "open rgb for layer " + std::to_string(layer));
}

// Follows the same paste-or-type rule as rgb_field. The "all" field shows the first gap as its
// starting text.
void layers_gap_field(Press& p) {
  Session& s = p.session;
  commit_open_edit(p);
  const bool all = p.hit.id == "all";
  s.modal_field_focus = all ? "layers_gap_all" : "layers_gap_" + p.hit.id;
  if (actions::has_num_source(s) && actions::paste_number_into_focus(&p.model, p.settings, s, s.modal_field_focus)) {
    mark(s, sprites::MODAL, sprites::STATES);
    return;
  }
  // Valid gap indices run from 0 to 10, so "11" falls back to the first gap just as unreadable
  // text does.
  const int i = all ? 0 : id_index_below(p.hit.id, MAX_LAYERS - 1).value_or(0);
  // A gap the draft does not hold yet is offered as 20.
  const double gap = i >= 0 && i < static_cast<int>(s.layers_gaps_draft.size())
                         ? s.layers_gaps_draft[static_cast<size_t>(i)]
                         : 20.0;
  sprites::begin_edit(s, all ? std::string("modal:layers_gap_all") : "modal:layers_gap_" + std::to_string(i),
                      sprites::fmt_num(gap));
  mark(s, sprites::MODAL);
}

scene::Rgb255 clamp255(int r, int g, int b) {
  return {std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255)};
}

// Two stops at least, the second derived from the draft.
void complete_fade(Session& s) {
  // An existing fade of two or more stops is left untouched; otherwise the whole list is rebuilt
  // from the draft. A draft of (90, 60, 200) yields a second stop of (30, 20, 255), the blue sum
  // of 280 being clamped.
  if (s.rgb_fade_stops.size() >= 2) return;
  const auto& d = s.rgb_draft;
  s.rgb_fade_stops = {d, clamp255(d[0] / 3, d[1] / 3, d[2] + 80)};
}

// Both picker areas keep what they do not control: the plane sets hue and saturation and keeps the
// brightness, the strip sets the brightness and keeps the other two.
void rgb_picker_press(Press& p, bool plane) {
  Session& s = p.session;
  commit_open_edit(p);
  // The number of stops goes into the layout, so the rectangles are computed from the current
  // count, taken as at least one, before the click is mapped to a colour.
  const int n = std::max<int>(1, static_cast<int>(s.rgb_fade_stops.size()));
  const chrome::RgbPickerBody body = chrome::rgb_picker_body_rects(std::nullopt, n);
  const chrome::Hsv hsv = chrome::detail::rgb255_to_hsv(s.rgb_draft[0], s.rgb_draft[1], s.rgb_draft[2]);
  // With a nearly black draft every hue on the plane would also come out nearly black, so a
  // brightness under 0.02 is replaced by full brightness.
  const auto picked = plane ? chrome::rgb_from_hs_plane_click(p.mx, p.my, body.grid, hsv.v < 0.02 ? 1.0 : hsv.v)
                            : chrome::rgb_from_v_strip_click(p.mx, p.my, body.vstrip, hsv.h, hsv.s);
  if (!picked) return;
  s.rgb_draft = *picked;
  // The draft mirrors the fade stop being edited, so a new colour has to be passed on to that stop
  // too.
  actions::sync_fade_stop_from_draft(s);
  mark(s, sprites::MODAL);
  log_line("rgb", std::string(plane ? "hs plane" : "v strip") + " → " + rgb_text(s.rgb_draft));
}

// Keeps the draft equal to the selected stop whenever the selection changes. The early returns
// skip the redraw mark because nothing was changed.
void fade_press(Press& p) {
  Session& s = p.session;
  const std::string_view k = p.hit.kind;
  if (k == hk::RGB_FADE_SOLID) {
    // Only the flag is cleared; the stops stay, so enabling the fade again brings them back.
    s.rgb_fade_enabled = false;
  } else if (k == hk::RGB_FADE_ENABLE) {
    s.rgb_fade_enabled = true;
    if (s.rgb_fade_stops.size() < 2) {
      complete_fade(s);
      s.rgb_fade_stop_i = 0;
    }
  } else if (k == hk::RGB_FADE_DIR) {
    s.rgb_fade_enabled = true;
    // An empty id means the horizontal direction, "h". Choosing a direction also turns the fade on
    // and supplies stops if there are too few.
    s.rgb_fade_dir = p.hit.id.empty() ? "h" : p.hit.id;
    complete_fade(s);
    log_line("rgb", "fade dir = " + s.rgb_fade_dir);
  } else if (k == hk::RGB_FADE_STOP) {
    const auto i = id_index_below(p.hit.id, s.rgb_fade_stops.size());
    if (!i) return;
    s.rgb_fade_stop_i = *i;
    s.rgb_draft = s.rgb_fade_stops[static_cast<size_t>(*i)];
    s.rgb_fade_enabled = true;
  } else if (k == hk::RGB_FADE_STOP_ADD) {
    const auto& d = s.rgb_draft;
    // The new stop is derived from the draft, appended and selected: (200, 100, 230) gives (100,
    // 50, 255), with 270 clamped.
    s.rgb_fade_stops.push_back(clamp255(d[0] / 2, d[1] / 2, d[2] + 40));
    s.rgb_fade_stop_i = static_cast<int>(s.rgb_fade_stops.size()) - 1;
    s.rgb_draft = s.rgb_fade_stops.back();
    s.rgb_fade_enabled = true;
  } else if (k == hk::RGB_FADE_STOP_DEL) {
    // The last stop is never deleted, which keeps the list non-empty for the indexing below.
    if (s.rgb_fade_stops.size() <= 1) return;
    const int last = static_cast<int>(s.rgb_fade_stops.size()) - 1;
    const int at = std::clamp(s.rgb_fade_stop_i, 0, last);
    s.rgb_fade_stops.erase(s.rgb_fade_stops.begin() + at);
    // After the erase the index points at the stop that moved into the gap, or at the new last
    // one: deleting index 2 of three selects index 1. One remaining stop is no fade, so the flag
    // goes off.
    s.rgb_fade_stop_i = std::clamp(at, 0, static_cast<int>(s.rgb_fade_stops.size()) - 1);
    s.rgb_draft = s.rgb_fade_stops[static_cast<size_t>(s.rgb_fade_stop_i)];
    if (s.rgb_fade_stops.size() < 2) s.rgb_fade_enabled = false;
  }
  mark(s, sprites::MODAL);
}

Outcome palette_swatch(Press& p) {
  Session& s = p.session;
  // In other dialogs the swatch is handled with a false result: the chain stops, yet the press is
  // reported as not taken.
  if (!rgb_modal(s) && s.modal != "layers") return taken(false);
  commit_open_edit(p);
  const auto i = id_index_below(p.hit.id, p.settings.rgb_palette.size());
  if (!i) return taken();
  s.selected_rgb_index = *i;
  s.multi_rgb = {*i};
  const Rgb color = p.settings.rgb_palette[static_cast<size_t>(*i)];
  const std::string idx = std::to_string(*i);
  if (rgb_modal(s)) {
    open_rgb_from(s, ColorSpec::solid(color));
    mark(s, sprites::MODAL, sprites::STATES);
    log_line("rgb", "palette[" + idx + "] → draft " + rgb_text(s.rgb_draft));
  } else {
    // layers_focus may be negative, so it is raised to 0 before it becomes an unsigned index.
    const size_t focus = static_cast<size_t>(std::max(0, s.layers_focus));
    // Pads the draft up to the focused layer: with one colour and focus 3, three defaults are
    // added so that index 3 exists.
    while (s.layers_colors_draft.size() <= focus)
      s.layers_colors_draft.push_back(ColorSpec::solid(actions::DEFAULT_LAYER_RGB));
    s.layers_colors_draft[focus] = ColorSpec::solid(actions::rgb01_from_any(ColorSpec::solid(color)));
    mark(s, sprites::MODAL, sprites::STATES);
    log_line("layers", "palette[" + idx + "] → layer " + std::to_string(focus + 1));
  }
  return taken();
}

// A single press selects the slot and pastes it into the focused field; a double press on the same
// slot opens the slot's own value for editing. Selecting a number drops any colour source, so one
// kind of source is live at a time.
void number_slot(Press& p) {
  Session& s = p.session;
  const auto slot = id_index_below(p.hit.id, 25);
  if (!slot) return;
  const std::string n = std::to_string(*slot);
  if (actions::is_rgb_double_click(s, "num:" + n)) {
    commit_open_edit(p);
    const long long value = actions::number_bank_get(p.settings, *slot);
    sprites::begin_edit(s, "num_bank:" + n, std::to_string(value));
    s.selected_num_index = *slot;
    actions::clear_rgb_source(s);
    mark(s, sprites::CREATE, sprites::MODAL, sprites::STATES);
    log_line("num", "edit container[" + n + "]=" + std::to_string(value));
    return;
  }
  s.selected_num_index = *slot;
  actions::clear_rgb_source(s);
  std::string focus = s.modal_field_focus;
  // A field being typed into outranks the remembered focus. The six characters removed are
  // "modal:", so "modal:rgb_1" becomes "rgb_1", the form paste_number_into_focus is given
  // elsewhere.
  if (s.editing_text && s.edit_target.starts_with("modal:")) focus = s.edit_target.substr(6);
  if (!focus.empty()) {
    // The slot replaces what was being typed into the field.
    s.editing_text = false;
    s.edit_target.clear();
    s.edit_buffer.clear();
    actions::paste_number_into_focus(&p.model, p.settings, s, focus);
  }
  mark(s, sprites::MODAL, sprites::STATES, sprites::CREATE);
  log_line("num", "select container[" + n + "]");
}

}  // namespace

// Dispatch order matters: the two self-contained dialogs come first, then cancel, backdrop and OK
// for the others, then the settings dialog, which takes whatever remains. Kinds handled below that
// point therefore never reach it.
Outcome route_modal(Press& p) {
  Session& s = p.session;
  const std::string_view k = p.hit.kind;
  if (s.modal == "texture_browser") return texture_browser(p);
  if (s.modal == "hitbox_actions") return hitbox_actions(p);
  if (is_one_of(k, {hk::MODAL_CANCEL, hk::RGB_PICKER_CANCEL, hk::RGB_PICKER_CLOSE, hk::LAYERS_CANCEL,
                    hk::LAYERS_CLOSE, hk::SETTINGS_CANCEL, hk::SETTINGS_CLOSE})) {
    cancel_modal(p);
    return taken();
  }
  // A press on the backdrop is swallowed; it neither closes the dialog nor reaches what lies
  // behind.
  if (is_one_of(k, {hk::RGB_PICKER_BACKDROP, hk::LAYERS_BACKDROP, hk::SETTINGS_BACKDROP})) return taken();
  if (is_one_of(k, {hk::MODAL_OK, hk::RGB_PICKER_OK, hk::LAYERS_OK, hk::SETTINGS_OK})) {
    ok_modal(p);
    return taken();
  }
  if (s.modal == "settings") return settings_modal(p);
  // The comma form runs the void handler and then returns taken(), whatever the handler decided
  // inside.
  if (k == hk::MODAL_FIELD) return modal_field(p), taken();
  if (k == hk::RGB_FIELD) return rgb_field(p), taken();
  if (k == hk::MODAL_STEP) return modal_step(p), taken();
  if (k == hk::LAYERS_COUNT_DEC || k == hk::LAYERS_COUNT_INC) {
    commit_open_edit(p);
    actions::resize_layers_draft(s, static_cast<double>(s.layers_draft + (k == hk::LAYERS_COUNT_INC ? 1 : -1)));
    mark(s, sprites::MODAL);
    return taken();
  }
  if (k == hk::LAYERS_SWATCH) return layers_swatch(p), taken();
  if (k == hk::LAYERS_GAP_FIELD) return layers_gap_field(p), taken();
  if (k == hk::MODAL_RGB_CH) {
    // Anything but "R" or "G" is treated as blue. Steps are of 5 and clamped, so 253 goes to 255.
    const size_t ch = p.hit.id == "R" ? 0 : p.hit.id == "G" ? 1 : 2;
    s.rgb_draft[ch] = std::clamp(s.rgb_draft[ch] + (p.hit.data == "+" ? 5 : -5), 0, 255);
    actions::sync_fade_stop_from_draft(s);
    mark(s, sprites::MODAL);
    return taken();
  }
  if (k == hk::RGB_HS_PLANE || k == hk::RGB_V_STRIP) return rgb_picker_press(p, k == hk::RGB_HS_PLANE), taken();
  if (is_one_of(k, {hk::RGB_FADE_SOLID, hk::RGB_FADE_ENABLE, hk::RGB_FADE_DIR, hk::RGB_FADE_STOP,
                    hk::RGB_FADE_STOP_ADD, hk::RGB_FADE_STOP_DEL})) {
    fade_press(p);
    return taken();
  }
  if (k == hk::RGB_SWATCH) return palette_swatch(p);
  if (k == hk::NUM_BANK) return number_slot(p), taken();
  if (k == hk::RGB_STORE_BACKGROUND) return store_background_press(p), taken();
  // Declining lets handle_click decide; it passes on just the RGB column's scroll arrows and drops
  // the rest.
  return not_mine();
}

}  // namespace morlo::interaction::detail
