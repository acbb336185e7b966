// designer/interaction/router_top.cpp — presses on the top bar and the Create panel: tools, fills,
// steppers, the panel's action buttons and toggles, its colour cells and its parameter cells.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "common/log.h"
#include "designer/actions/conventions.h"
#include "designer/actions/clipboard.h"
#include "designer/actions/create_params.h"
#include "designer/actions/edit_commit.h"
#include "designer/actions/export_settings.h"
#include "designer/actions/stored_backgrounds.h"
#include "designer/actions/layers_edits.h"
#include "designer/actions/nudge.h"
#include "designer/actions/palette_sources.h"
#include "designer/actions/points_edits.h"
#include "designer/actions/rgb_edits.h"
#include "designer/chrome/create_rows.h"
#include "designer/interaction/router_branches.h"
#include "designer/model/list_presets.h"
#include "designer/scene/resize_gizmo.h"
#include "designer/sprites/dirty.h"
#include "designer/sprites/edit_caret.h"
#include "designer/sprites/session.h"

namespace morlo::interaction::detail {

namespace {

namespace hk = sprites::hit_kind;
using sprites::mark;

// Each byte goes through unsigned char first because tolower is undefined for negative values,
// which a plain char can hold for non-ASCII text. Bytes are mapped one at a time.
std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// The next entry of a cyclic list from the current one; an unknown current one counts as the first.
template <class List>
std::string cycle(const List& list, std::string_view current, int step) {
  // The size is made signed so that a step back from the first entry can be negative. With n = 3,
  // at = 0 and step = -1, -1 % 3 is -1, adding 3 gives 2, and the last entry is returned. An empty
  // list gives the current value back, which also avoids the modulo by zero.
  const long n = static_cast<long>(list.size());
  if (n == 0) return std::string(current);
  long at = 0;
  for (long i = 0; i < n; ++i)
    if (std::string_view(list[static_cast<size_t>(i)]) == current) at = i;
  return std::string(list[static_cast<size_t>(((at + step) % n + n) % n)]);
}

// With the rotate tool, the press is an action rather than a choice when there are objects to
// turn: they are rotated one step and the selected tool stays as it was. With nothing to turn,
// rotate is selected like the other tools.
void create_tool(Press& p) {
  commit_open_edit(p);
  const std::string& tool = p.hit.id;
  if (tool == "rotate" && !actions::drag_object_names(p.model, p.session).empty()) {
    actions::apply_rotate(p.model, p.settings, p.session, 1);
    log_line("rotate", "+delta");
    return;
  }
  actions::select_tool(p.model, p.session, tool);
  log_line("tool", p.session.selected_tool.value_or("None"));
}

// Dispatches on the id, with the _inc or _dec suffix giving the direction. The branches run top to
// bottom and the first match wins; an id that matches none changes nothing beyond the edit
// committed at the start.
void create_action(Press& p) {
  const std::string& id = p.hit.id;
  EditorSettings& st = p.settings;
  Session& s = p.session;
  // An open edit is committed before the settings change, so its text is not applied on top of the
  // new values. move_enable is left out: it only switches what the arrow keys do, so typing can go
  // on across it.
  if (id != "move_enable") commit_open_edit(p);
  const bool dec = id.ends_with("_dec");
  const bool inc = id.ends_with("_inc");
  // Anything that is not _inc gives -1, so the sign means something only in the branches that have
  // checked the suffix.
  const int sign = inc ? 1 : -1;
  if (id == "move_enable") {
    s.move_arrows_enabled = !s.move_arrows_enabled;
    if (s.selected_tool == "move") s.selected_tool.reset();
    mark(s, sprites::CREATE, sprites::CREATE_TOOL);
    log_line("move", s.move_arrows_enabled ? "arrow keys ON — nudge selection" : "arrow keys OFF — text caret");
  } else if (id == "text_font_dec" || id == "text_font_inc") {
    actions::cycle_font(st, sign);
    mark(s, sprites::CREATE);
  } else if (id == "text_size_dec" || id == "text_size_inc") {
    actions::step_settings(st, "text_size", sign);
    mark(s, sprites::CREATE);
  } else if (id.starts_with("list_") && (dec || inc)) {
    // The order of these substring tests matters: an id that contains "font" is handled here even
    // if it also contains "size" or "rows", and whatever contains none of them steps the list
    // type.
    if (contains(id, "font")) {
      std::vector<std::string> fonts = chrome::detail::font_choices();
      if (fonts.empty()) fonts = {"arial", "cinzel"};
      // The current font is lowered before it is looked up, and the lookup is an exact match. A
      // name missing from the choices counts as the first entry, so + then leads to the second.
      const std::string current = st.default_list_font_type.empty() ? "arial" : lower(st.default_list_font_type);
      st.default_list_font_type = cycle(fonts, current, sign);
    } else if (contains(id, "size")) {
      // Steps by 2 and holds the result within 8 to 80: 79 goes up to 80, and the next press down
      // gives 78.
      st.default_list_font_size = std::clamp(st.default_list_font_size + 2.0 * sign, 8.0, 80.0);
    } else if (contains(id, "rows")) {
      st.default_list_rows = std::clamp(st.default_list_rows + sign, 1, 100);
    } else {
      const std::string current = st.default_list_type.empty() ? "friends" : st.default_list_type;
      st.default_list_type = cycle(model::LIST_TYPE_CHOICES, current, sign);
    }
    mark(s, sprites::CREATE);
    log_line("step", id);
  } else if ((dec || inc) && (id.starts_with("text_bth_") || id.starts_with("text_bw_") ||
                              id.starts_with("text_bh_") || id.starts_with("text_border_round_"))) {
    // Cuts the four characters of _inc or _dec to get the setting's key, so text_bw_inc steps
    // text_bw. The view points into the hit's id, which outlives the call.
    actions::step_settings(st, std::string_view(id).substr(0, id.size() - 4), sign);
    mark(s, sprites::CREATE);
    log_line("step", id);
  } else if (id == "bg_texture" || id == "bg_browse") {
    actions::open_texture_browser(s, &st, "background");
  } else if (id == "tex_pick" || id == "pick_texture" || id == "texture_pick") {
    actions::open_texture_browser(s, &st, "create_texture");
  } else if (id == "bg_clear") {
    // The texture and the mode change together so that the mode does not go on asking for a
    // texture that is gone. The scene is marked as well as the panel because it shows the
    // background.
    st.scene_background_texture.clear();
    st.scene_background_mode = "color";
    mark(s, sprites::CREATE, sprites::SCENE);
    log_line("bg", "clear texture → color mode");
  }
}

void create_toggle(Press& p) {
  const std::string& id = p.hit.id;
  EditorSettings& st = p.settings;
  Session& s = p.session;
  if (id == "text_bold") {
    st.default_textbox_bold = !st.default_textbox_bold;
    mark(s, sprites::param("text_bold"));
  } else if (id == "text_under") {
    st.default_textbox_underlined = !st.default_textbox_underlined;
    mark(s, sprites::param("text_under"));
  } else if (id == "text_border") {
    // The first press of a double press has already flipped the border. The second therefore sets
    // it to true instead of flipping again, so the padding dialog opens with the border on
    // whichever state it started from.
    if (actions::is_rgb_double_click(s, "create:text_border")) {
      st.default_textbox_border = true;
      actions::open_points(s, st, "textbox_border");
      log_line("border", "open padding (create)");
    } else {
      st.default_textbox_border = !st.default_textbox_border;
    }
    mark(s, sprites::CREATE);
  } else if (id == "text_border_fill") {
    // This is the same field that the rectangle tool's fill button flips in route_top, so the two
    // controls change one shared default.
    st.default_rect_fill = !st.default_rect_fill;
    mark(s, sprites::CREATE);
  } else if (id == "list_wrap") {
    st.default_list_wrap = !st.default_list_wrap;
    mark(s, sprites::CREATE);
  } else if (id == "list_title_btn") {
    st.default_list_title_btn = !st.default_list_title_btn;
    mark(s, sprites::CREATE);
  } else if (id == "resize_ratio_btn" || id == "resize_snap_btn") {
    // Both resize buttons act on the primary selected object, not on a default. Without a
    // selection, or when its key no longer resolves, no object changes and only the redraw marks
    // are set.
    EditorObject* o = p.model.selected_object ? actions::resolve_obj(p.model, *p.model.selected_object) : nullptr;
    if (o != nullptr && id == "resize_ratio_btn") {
      o->resize_ratio_lock = !o->resize_ratio_lock;
      // The ratio is taken from the object's size at the moment the lock goes on: 100 by 50 stores
      // 2. The floors on height and ratio prevent a division by zero and a zero ratio, and a
      // failed measurement stores 1. Unlocking keeps the last ratio.
      if (o->resize_ratio_lock) {
        double ratio = 1.0;
        try {
          const scene::ObjectSize size = scene::object_size(*o);
          ratio = std::max(0.01, size.w / std::max(size.h, 1e-6));
        } catch (...) {
          ratio = 1.0;
        }
        o->resize_ratio = ratio;
      }
      char text[32];
      std::snprintf(text, sizeof text, "%.4g", o->resize_ratio);
      log_line("resize", std::string("ratio lock=") + (o->resize_ratio_lock ? "ON" : "OFF") + " ratio=" + text);
    } else if (o != nullptr) {
      o->resize_snap_on = !o->resize_snap_on;
      log_line("resize", std::string("snap=") + (o->resize_snap_on ? "ON" : "OFF") +
                             " step=" + sprites::fmt_num(o->resize_snap_step));
    }
    mark(s, sprites::CREATE, sprites::SELECTED, sprites::SCENE);
  }
}

// A colour cell of the panel: the double press opens the dialog, an armed swatch paints, else the
// cell waits for the next swatch press.
void colour_cell(Press& p, const std::string& tool, bool open_now) {
  Session& s = p.session;
  // open_now is tested first, so a cell that opens at once never reaches the double-press check.
  const bool open = open_now || actions::is_rgb_double_click(s, "create:" + tool);
  if (open) {
    actions::guarded("rgb", "open create failed", 0, [&] {
      actions::open_rgb(s, p.settings, tool);
      log_line("rgb", "open create " + tool);
      return 0;
    });
  } else if (actions::has_rgb_source(s, p.settings)) {
    // The index is used on the palette only in this branch, after has_rgb_source has confirmed
    // that a colour is armed. Focus and number source are cleared even if the paint reports no
    // change, so one press uses up the pending state.
    const int i = s.selected_rgb_index;
    const Rgb color = p.settings.rgb_palette[static_cast<size_t>(i)];
    if (actions::paint_color_focus(p.model, p.settings, s, color, "tool:" + tool))
      log_line("rgb", "paste palette[" + std::to_string(i) + "] → tool:" + tool);
    s.color_focus.clear();
    actions::clear_num_source(s);
  } else {
    // The sources are cleared before the focus is set, leaving this cell as the one waiting for a
    // colour.
    actions::clear_palette_sources(s);
    s.color_focus = "tool:" + tool;
  }
  mark(s, sprites::CREATE, sprites::STATES);
}

// The search resumes after the inserted text. Otherwise turning "text" into "textbox" would find
// its own output again and never end. The searched part must not be empty, since an empty match is
// found at every position.
std::string replace_all(std::string text, std::string_view from, std::string_view to) {
  for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) text.replace(at, from.size(), to);
  return text;
}

// Takes one of three paths: a colour key behaves like a colour cell, a numeric key with an armed
// number gets that number pasted, and the rest open a text edit. The first two return early so
// that no parameter edit is left open.
void create_param(Press& p) {
  Session& s = p.session;
  const std::string& key = p.hit.id;
  if (key.ends_with("_rgb")) {
    // Turns the key into the tool name used by the colour functions: text_rgb becomes text and
    // then textbox.
    std::string tool = replace_all(replace_all(key, "_rgb", ""), "text", "textbox");
    if (actions::is_rgb_double_click(s, "create:" + tool)) {
      actions::guarded("rgb", "open create failed", 0, [&] { return actions::open_rgb(s, p.settings, tool), 0; });
    } else if (actions::has_rgb_source(s, p.settings)) {
      const Rgb color = p.settings.rgb_palette[static_cast<size_t>(s.selected_rgb_index)];
      actions::paint_color_focus(p.model, p.settings, s, color, "tool:" + tool);
      s.color_focus.clear();
    } else {
      s.color_focus = "tool:" + tool;
      actions::clear_num_source(s);
    }
    mark(s, sprites::CREATE, sprites::STATES);
    return;
  }
  const bool numeric = actions::is_numeric_param_key(key);
  if (numeric && actions::has_num_source(s)) {
    const int slot = s.selected_num_index;
    // A source without a readable value pastes 0. The number is written back to its slot before
    // any commit, so bank and parameter get the same value.
    const long long n = actions::num_source_value(s, p.settings).value_or(0);
    actions::number_bank_set(p.settings, slot, static_cast<double>(n));
    const std::string slot_target = "num_bank:" + std::to_string(slot);
    // An edit of another target is committed before the buffer is overwritten below, or its text
    // would be lost. The slot's own edit is skipped, as its number was stored just above.
    if (s.editing_text && s.edit_target != slot_target) actions::commit_edit(p.model, p.settings, s);
    // The paste poses as a typed edit: buffer, target and flag are filled in and commit_edit is
    // run, so it takes the same path as keyboard input.
    s.edit_buffer = std::to_string(n);
    s.edit_target = "param:" + key;
    s.editing_text = true;
    actions::commit_edit(p.model, p.settings, s);
    // The slot is selected again and its edit reopened after the commit, so the same number can be
    // pasted into further cells. The text is read back from the bank and shows what is really
    // stored there.
    s.selected_num_index = slot;
    s.number_focus.clear();
    sprites::begin_edit(s, slot_target, std::to_string(actions::number_bank_get(p.settings, slot)));
    log_line("num", "paste cont[" + std::to_string(slot) + "]=" + std::to_string(n) + " → " + key);
    mark(s, sprites::CREATE, sprites::STATES);
    return;
  }
  const bool slot_edit = s.editing_text && s.edit_target.starts_with("num_bank:");
  // An open edit is committed before the new one begins, except when a number slot is being edited
  // and a numeric cell is pressed; begin_edit then takes over directly.
  if (s.editing_text && !(numeric && slot_edit)) actions::commit_edit(p.model, p.settings, s);
  const std::string seed = actions::seed_param(p.settings, s, key);
  const long long caret = approx_caret_at(seed, p.hit.x0, p.mx);
  sprites::begin_edit(s, "param:" + key, seed, caret);
  s.caret_visible = true;
  s.caret_blink_t = 0.0;
  if (numeric) {
    s.number_focus = "param:" + key;
    s.color_focus.clear();
  } else {
    actions::clear_num_source(s);
  }
  log_line("edit", key + " = '" + seed + "' caret=" + std::to_string(s.edit_caret));
  mark(s, sprites::param(key), sprites::CREATE);
}

}  // namespace

// Commits first so that a value still being typed is part of what is stored. A standard exception
// is logged and goes no further, and the redraw marks are then skipped; an empty result logs
// nothing but still marks.
void store_background_press(Press& p) {
  commit_open_edit(p);
  try {
    if (const auto path = actions::store_background_from_session(p.session, &p.settings))
      log_line("bg", "Store as Background: " + path->string());
    mark(p.session, sprites::MODAL, sprites::CREATE, sprites::SCENE);
  } catch (const std::exception& e) {
    log_line("bg", std::string("store failed: ") + e.what());
  }
}

// Compares the hit's kind with the ones handled here. A known kind is reported as taken even if
// its id leads to no change, and only an unknown kind returns not_mine, which leaves the press to
// others.
Outcome route_top(Press& p) {
  Session& s = p.session;
  const std::string_view k = p.hit.kind;
  if (k == hk::PASTE_AT_CURSOR) {
    commit_open_edit(p);
    actions::toggle_paste_at_cursor(s);
    return taken();
  }
  if (k == hk::OPEN_SETTINGS) {
    log_line("settings", "disabled — use Create Object Background / Line Select");
    return taken();
  }
  if (k == hk::RGB_STORE_BACKGROUND) return store_background_press(p), taken();
  if (k == hk::EXPORT_GAME) {
    commit_open_edit(p);
    actions::open_export_confirm(s);
    return taken();
  }
  if (k == hk::CREATE_TOOL) return create_tool(p), taken();
  if (k == hk::CREATE_FILL) {
    if (p.hit.id == "triangle") {
      p.settings.default_tri_fill = !p.settings.default_tri_fill;
      mark(s, sprites::param("tri_fill"));
    } else if (p.hit.id == "rectangle") {
      p.settings.default_rect_fill = !p.settings.default_rect_fill;
      mark(s, sprites::param("rect_fill"));
    }
    return taken();
  }
  if (k == hk::CREATE_STEP) {
    commit_open_edit(p);
    // Only "+" steps up; any other data steps down.
    actions::step_settings(p.settings, p.hit.id, p.hit.data == "+" ? 1 : -1);
    log_line("step", p.hit.id + " " + p.hit.data);
    mark(s, sprites::param(p.hit.id));
    return taken();
  }
  if (k == hk::CREATE_ACTION) return create_action(p), taken();
  if (k == hk::CREATE_TOGGLE) return create_toggle(p), taken();
  if (k == hk::CREATE_RGB) {
    commit_open_edit(p);
    const std::string& id = p.hit.id;
    // The background ids open the dialog on a single press, while other cells need a double press
    // or wait for a swatch.
    colour_cell(p, id, id == "background" || id == "bg" || id == "bg_rgb");
    return taken();
  }
  if (k == hk::CREATE_POINTS) {
    commit_open_edit(p);
    actions::open_points(s, p.settings, p.hit.id);
    return taken();
  }
  if (k == hk::CREATE_LAYERS) {
    commit_open_edit(p);
    actions::guarded("layers", "open create failed", 0, [&] {
      actions::open_layers(s, p.settings, p.hit.id);
      log_line("layers", "open create " + p.hit.id);
      return 0;
    });
    return taken();
  }
  if (k == hk::CREATE_PARAM) return create_param(p), taken();
  return not_mine();
}

}  // namespace morlo::interaction::detail
