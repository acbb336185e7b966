// designer/interaction/router_selected.cpp — presses on the selected-object rows: delete, steppers,
// the Points, Layers and RGB Values openers, the flags and colour cells of each object kind, the
// number paste into a field and the opening of a field for typing.
#include <algorithm>
#include <vector>

#include "common/log.h"
#include "designer/actions/conventions.h"
#include "designer/actions/create_params.h"
#include "designer/actions/edit_commit.h"
#include "designer/actions/field_apply.h"
#include "designer/actions/layers_edits.h"
#include "designer/actions/modal_snapshot.h"
#include "designer/actions/palette_sources.h"
#include "designer/actions/points_edits.h"
#include "designer/actions/rgb_edits.h"
#include "designer/interaction/router_branches.h"
#include "designer/model/hitbox_actions.h"
#include "designer/model/layer_colors.h"
#include "designer/model/object_ops.h"
#include "designer/scene/list_layout.h"
#include "designer/scene/object_geometry.h"
#include "designer/sprites/dirty.h"
#include "designer/sprites/edit_caret.h"
#include "designer/sprites/session.h"

namespace morlo::interaction::detail {

namespace {

namespace hk = sprites::hit_kind;
using sprites::mark;

// Strips spaces and tabs from both ends and nothing else, so a newline stays. A text made only of
// blanks comes back empty, which sel_delete takes as having no object to delete.
std::string trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return std::string(text);
}

// Looks the pointer up by address among the current state's objects and does not read through it.
// That is why it can be asked about an object which a commit may just have destroyed. At the
// forest root there is no current state to search, so the answer there is false.
bool in_current_state(EditorModel& m, const EditorObject* o) {
  if (o == nullptr || m.at_forest_root()) return false;
  for (const auto& each : m.current().objects)
    if (each.get() == o) return true;
  return false;
}

// Commits the open edit; a commit may rename or rebuild the object, so it is found again by name.
EditorObject* commit_and_reresolve(Press& p, EditorObject* o, bool prefer_textbox = false) {
  if (!p.session.editing_text) return o;
  // The name has to be copied before the commit, because afterwards the object behind the pointer
  // may be gone and its name with it.
  const std::string name = o != nullptr ? o->name : std::string();
  commit_open_edit(p);
  // A null object stays null, though the commit has still run. A pointer that is still listed in
  // the current state is kept as it is, and only a vanished one is searched for by name.
  if (o == nullptr || in_current_state(p.model, o)) return o;
  // An attached border belongs to a textbox, so for border presses a textbox with the remembered
  // name wins over an object of another kind that shares it. Without such a textbox the general
  // lookup below decides.
  if (prefer_textbox && !p.model.at_forest_root()) {
    for (const auto& each : p.model.current().objects)
      if (each->kind == model::KIND_TEXTBOX && each->name == name) return each.get();
  }
  return actions::resolve_obj(p.model, name);
}

// Splits "field:reference" at the first colon; a field name never holds one, a reference may.
bool split_field(std::string_view id, std::string& field, std::string& ref) {
  // With the id "x:rect:Box" this gives the field "x" and the reference "rect:Box". An id without
  // a colon returns false and leaves both outputs as they were, so callers must stop there.
  const size_t colon = id.find(':');
  if (colon == std::string_view::npos) return false;
  field = std::string(id.substr(0, colon));
  ref = std::string(id.substr(colon + 1));
  return true;
}

// Deletes the object the row refers to and then repairs the selection around the gap. The open
// edit is committed first, so the reference is resolved against the model as it stands after that
// edit. A missing object, a throw or a refused delete leaves the selection untouched.
void sel_delete(Press& p) {
  commit_open_edit(p);
  const std::string ref = trimmed(p.hit.id);
  if (ref.empty()) return;
  EditorModel& m = p.model;
  Session& s = p.session;
  EditorObject* o = actions::resolve_obj(m, ref);
  if (o == nullptr) {
    log_line("sel_delete", "not found: '" + ref + "'");
    return;
  }
  // Key, name and kind are copied now because the object no longer exists once the delete
  // succeeds, while the clean-up and the log line below still need them.
  const std::string key = actions::obj_key(*o), name = o->name, kind = o->kind;
  bool deleted = false;
  try {
    deleted = model::delete_object(m, key);
  } catch (const std::exception& e) {
    log_line("sel_delete", "failed " + key + ": " + e.what());
  }
  if (!deleted) return;
  // The multi-selection holds references as text, and the same object may be listed by its key,
  // its name or the spelling the row used. All three go first, then whatever else no longer
  // resolves.
  s.multi_objects.erase(key);
  s.multi_objects.erase(name);
  s.multi_objects.erase(ref);
  std::erase_if(s.multi_objects, [&](const std::string& r) { return actions::resolve_obj(m, r) == nullptr; });
  if (m.selected_object && actions::resolve_obj(m, *m.selected_object) == nullptr) m.selected_object.reset();
  // When the primary selection was lost but other objects are still selected, one of them takes
  // over. Sorting the keys makes the choice the alphabetically first key, whatever order the set
  // yields: from "rect:B" and "rect:A" it picks "rect:A".
  if (!m.selected_object && !s.multi_objects.empty()) {
    std::vector<std::string> keys;
    for (const std::string& r : s.multi_objects)
      if (EditorObject* left = actions::resolve_obj(m, r)) keys.push_back(actions::obj_key(*left));
    std::sort(keys.begin(), keys.end());
    if (!keys.empty()) m.selected_object = keys.front();
  }
  sprites::clear_drag(s);
  log_line("sel_delete", kind + ":" + name);
  mark(s, sprites::STATES, sprites::SCENE, sprites::SELECTED, sprites::SCENE_SEL, sprites::CREATE);
}

// Fields whose step also redraws the whole scene. A step on a field outside this table redraws
// just the object and the selected panel, so a new field that affects the scene around the object
// has to be added here.
constexpr std::string_view STEP_SCENE_FIELDS[] = {
    "width",  "border_width",  "box_width",      "box_height",         "rect_w",
    "rect_h", "list_w",        "list_h",         "font_size",          "font_type",
    "list_rows", "list_scroll", "round",         "list_title_btn",     "list_btn_width",
    "list_btn_round", "list_btn_tri_width", "list_btn_tri_round"};

// Moves one field by one step. A hit whose data is "+" steps up, and any other data steps down.
// The size of the step and the limits of the field are left to step_object.
void sel_step(Press& p) {
  commit_open_edit(p);
  std::string field, name;
  if (!split_field(p.hit.id, field, name)) return;
  EditorObject* o = actions::resolve_obj(p.model, name);
  if (o == nullptr) return;
  actions::step_object(*o, field, p.hit.data == "+" ? 1 : -1);
  mark(p.session, sprites::obj(name), sprites::SELECTED);
  if (std::find(std::begin(STEP_SCENE_FIELDS), std::end(STEP_SCENE_FIELDS), field) != std::end(STEP_SCENE_FIELDS))
    mark(p.session, sprites::SCENE);
  log_line("sel_step", name + "." + field + " " + p.hit.data);
}

// Runs an opener after turning a flag on, while Cancel still puts back the object as it was before
// the press: the snapshot is taken first and survives the opener's own.
template <class TurnOn, class Open>
void open_after_flag(EditorObject& o, TurnOn&& turn_on, Open&& open) {
  actions::take_cancel_snapshot(o);
  // The copy is made after the snapshot, so it contains it. Putting these entries back once the
  // opener has run overwrites a later snapshot stored under the same key, while keys that the
  // opener added itself remain.
  const auto before = o.attachments;
  turn_on();
  open();
  for (const auto& [key, value] : before) o.attachments[key] = value;
}

// The points editor works on the textbox's attached rectangle, so the border is switched on and
// the rectangle brought in line with the text before the editor opens on "border_rect". Both
// changes fall after the cancel snapshot and are undone by Cancel.
void border_points_on(Press& p, EditorObject& o) {
  open_after_flag(
      o,
      [&] {
        o.border = true;
        scene::sync_textbox_attached_rect(o);
      },
      [&] { actions::open_points_object(p.session, o, "border_rect"); });
}

// Serves both points openers. The object is resolved before the commit so that
// commit_and_reresolve has a name to search by if the commit renames or rebuilds it. With border
// set, only a textbox is accepted in the end.
void sel_points(Press& p, bool border) {
  EditorObject* o = actions::resolve_obj(p.model, p.hit.id);
  o = commit_and_reresolve(p, o, border);
  if (!border) {
    if (o == nullptr) return log_line("sel_points", "not found: '" + p.hit.id + "'");
    actions::open_points_object(p.session, *o);
    log_line("sel_points", o->kind + " " + o->name);
    return;
  }
  // The reference may have led to an object of another kind with the same name, so the current
  // state is searched for a textbox of that name before the press is turned down.
  if (o != nullptr && o->kind != model::KIND_TEXTBOX && !p.model.at_forest_root()) {
    for (const auto& each : p.model.current().objects)
      if (each->kind == model::KIND_TEXTBOX && each->name == o->name) o = each.get();
  }
  if (o == nullptr || o->kind != model::KIND_TEXTBOX) {
    log_line("sel_border_points", "not a textbox: '" + p.hit.id + "' " + (o != nullptr ? o->kind : "None"));
    return;
  }
  border_points_on(p, *o);
  log_line("sel_border_points", o->name);
}

// True while a palette swatch is selected as the colour to paste. The colour cells below then
// paste it at once instead of waiting for a swatch.
bool armed_swatch(const Press& p) { return actions::has_rgb_source(p.session, p.settings); }
// Indexes the palette without a range check, so it may be called only after armed_swatch has
// returned true, as the callers here do.
Rgb swatch_color(const Press& p) { return p.settings.rgb_palette[static_cast<size_t>(p.session.selected_rgb_index)]; }

// Remembers which colour cell waits for a colour. The next plain press on a palette swatch paints
// it, in palette_swatch. The number source is dropped at the same time, so that a later field
// press is not taken for a number paste.
void focus_colour(Session& s, std::string focus) {
  s.color_focus = std::move(focus);
  actions::clear_num_source(s);
}

template <class Fn>
void guarded_open(std::string_view tag, std::string_view what, Fn&& fn) {
  // The opener returns nothing, while guarded works with a result and a fallback value. The comma
  // runs the opener and then yields 0, the same value as the fallback.
  actions::guarded(tag, what, 0, [&] { return fn(), 0; });
}

// Fields that hold text, a font, a flag or an opener, where a number would make no sense. The
// plain "rgb" is listed because the suffix test in takes_number_paste looks for "_rgb" with its
// underscore and would miss it.
constexpr std::string_view NO_NUMBER_PASTE[] = {"text", "font_type", "fill", "rgb", "border", "bold", "under", "layers"};

bool takes_number_paste(std::string_view field) {
  if (field.ends_with("_rgb")) return false;
  return std::find(std::begin(NO_NUMBER_PASTE), std::end(NO_NUMBER_PASTE), field) == std::end(NO_NUMBER_PASTE);
}

// Builds the text an edit starts from, so that typing continues from the current value. A field
// with no case here, or one that does not fit the object's kind, starts empty.
std::string typing_seed(EditorObject& o, std::string_view f) {
  using sprites::fmt_num;
  using sprites::fmt_pos;
  if (f == "font_size") return fmt_num(o.font_size);
  if (f == "font_type") {
    std::string t = o.font_type.empty() ? "arial" : o.font_type;
    for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return t;
  }
  if (f == "list_rows") return fmt_num(o.list_rows);
  if (f == "list_title") return o.list_title;
  // A list without stored columns still counts as having one, so the seed is 1 and not 0.
  if (f == "list_cols") return fmt_num(o.list_columns.empty() ? 1.0 : static_cast<double>(o.list_columns.size()));
  if (f.starts_with("list_col_")) {
    // The column index follows the nine characters of the prefix and counts from 0. For
    // "list_col_2" in a list with two stored columns there is no third title yet, so the seed is
    // "Col 3". A suffix that is not a number gives an empty seed.
    const auto i = id_index(f.substr(9));
    if (i && *i >= 0 && static_cast<size_t>(*i) < o.list_columns.size()) return o.list_columns[static_cast<size_t>(*i)];
    return i ? "Col " + std::to_string(static_cast<long long>(*i) + 1) : std::string();
  }
  if (f == "list_w") return fmt_num(o.list_w);
  if (f == "list_h") return fmt_num(o.list_h);
  if (f == "list_border_width") return fmt_num(o.list_border_width);
  if (f == "width") {
    if (o.kind == model::KIND_RECTANGLE) return fmt_num(o.rect_width);
    if (o.kind == model::KIND_TRIANGLE) return fmt_num(o.tri_width);
    if (o.kind == model::KIND_LINE) return fmt_num(o.line_width);
    return {};
  }
  if (f == "round") return fmt_num(o.corner_radius);
  if (f == "rot") return fmt_num(o.rotation);
  if (f == "x" || f == "y") {
    // A line stores two end points and no position of its own, so its x and y are shown as the
    // midpoint. Ends at x 10 and 30 give 20.
    if (o.kind == model::KIND_LINE) {
      const double a = f == "x" ? o.x0 : o.y0, b = f == "x" ? o.x1 : o.y1;
      return fmt_pos((a + b) / 2.0);
    }
    return fmt_pos(f == "x" ? o.x : o.y);
  }
  // A triangle is placed by its centroid, the mean of its three corners: corners at x 0, 30 and 60
  // give a cx of 30.
  if ((f == "cx" || f == "cy") && o.kind == model::KIND_TRIANGLE) {
    return fmt_pos(f == "cx" ? (o.tx0 + o.tx1 + o.tx2) / 3.0 : (o.ty0 + o.ty1 + o.ty2) / 3.0);
  }
  return {};
}

// Pastes the selected number container into a field by writing it into the edit buffer and
// committing that, so a pasted number goes through the same commit as a typed one. Afterwards the
// container's own edit is reopened, which keeps it ready for another paste.
void number_paste(Press& p, EditorObject& o, const std::string& field) {
  Session& s = p.session;
  const int slot = s.selected_num_index;
  const long long n = actions::num_source_value(s, p.settings).value_or(0);
  // The number is stored in its container first. An open edit of that same container can then be
  // replaced below without a commit and without losing what was typed, while an edit of another
  // target is committed.
  actions::number_bank_set(p.settings, slot, static_cast<double>(n));
  const std::string slot_target = "num_bank:" + std::to_string(slot);
  if (s.editing_text && s.edit_target != slot_target) actions::commit_edit(p.model, p.settings, s);
  const std::string key = actions::obj_key(o);
  s.edit_buffer = std::to_string(n);
  s.edit_target = "sel:" + field + ":" + key;
  s.editing_text = true;
  actions::commit_edit(p.model, p.settings, s);
  // The slot is put back from the local copy, so the container stays the selected one whatever the
  // commit did to the index.
  s.selected_num_index = slot;
  s.number_focus.clear();
  sprites::begin_edit(s, slot_target, std::to_string(actions::number_bank_get(p.settings, slot)));
  log_line("num", "paste cont[" + std::to_string(slot) + "]=" + std::to_string(n) + " → sel " + key + "." + field);
  mark(s, sprites::obj(key), sprites::SELECTED, sprites::SCENE, sprites::STATES, sprites::CREATE);
}

// Opens the field under the same "sel:field:key" target that number_paste commits to. The caret
// goes to the character nearest the press, measured from the left edge of the hit, and the blink
// restarts in its visible phase so that the caret shows at once.
void open_for_typing(Press& p, EditorObject& o, const std::string& field) {
  Session& s = p.session;
  const std::string target = "sel:" + field + ":" + actions::obj_key(o);
  const std::string seed = typing_seed(o, field);
  sprites::begin_edit(s, target, seed, approx_caret_at(seed, p.hit.x0, p.mx));
  s.caret_visible = true;
  s.caret_blink_t = 0.0;
  mark(s, sprites::SELECTED);
  log_line("edit", "sel " + target + " = '" + seed + "'");
}

const char* on_off(bool v) { return v ? "True" : "False"; }

// Works through the field names from special to general. Branches limited to lists or textboxes
// let the same field on another kind fall through, down to the number paste and finally to typing.
// A new flag or opener must therefore be placed above those last two steps, or its press would
// open a text edit.
void sel_field(Press& p) {
  std::string field, ref;
  if (!split_field(p.hit.id, field, ref)) return;
  EditorObject* o = commit_and_reresolve(p, actions::resolve_obj(p.model, ref));
  if (o == nullptr) return;
  Session& s = p.session;
  const std::string key = actions::obj_key(*o);
  // This is a reference into the object and not a copy, so it holds only while the object lives
  // and follows any rename.
  const std::string& name = o->name;
  const bool list = o->kind == model::KIND_LIST, textbox = o->kind == model::KIND_TEXTBOX;
  const std::string ob = sprites::obj(key);
  auto remeasure = [&] { scene::list_metrics(*o); };

  // Rectangles and triangles keep their fill in separate flags. Another kind has neither, so its
  // press changes nothing but still redraws.
  if (field == "fill") {
    if (o->kind == model::KIND_RECTANGLE) o->rect_fill = !o->rect_fill;
    if (o->kind == model::KIND_TRIANGLE) o->tri_fill = !o->tri_fill;
    return mark(s, ob, sprites::SELECTED);
  }
  if (list && (field == "list_wrap" || field == "list_show_title" || field == "list_show_header")) {
    bool& flag = field == "list_wrap" ? o->list_wrap : field == "list_show_title" ? o->list_show_title : o->list_show_header;
    flag = !flag;
    // Wrapping, the title and the header affect the list's layout, so its metrics are worked out
    // again before the redraw.
    remeasure();
    if (field == "list_wrap") {
      log_line("list_wrap", name + " → " + on_off(flag));
    } else {
      log_line("list", (field == "list_show_title" ? "show_title → " : "show_header → ") + std::string(on_off(flag)));
    }
    return mark(s, ob, sprites::SELECTED, sprites::SCENE);
  }
  if (list && field == "list_title_btn") {
    o->list_title_btn = !o->list_title_btn;
    const bool was = o->has_hitbox;
    // The title button is what makes the list clickable, so the hitbox follows it both on and off.
    // Default actions are added only when the hitbox was off before, which leaves the actions of
    // an existing hitbox alone.
    o->has_hitbox = o->list_title_btn;
    if (o->has_hitbox && !was) model::ensure_default_hitbox_actions(o);
    actions::sync_hitbox_selection_from_objects(p.model, s);
    log_line("list_title_btn", name + " → " + on_off(o->list_title_btn) + " hitbox=" + on_off(o->has_hitbox));
    return mark(s, ob, sprites::SELECTED, sprites::SCENE, sprites::STATES);
  }
  if (list && (field == "list_btn_fill" || field == "list_btn_tri_fill")) {
    bool& flag = field == "list_btn_fill" ? o->list_btn_fill : o->list_btn_tri_fill;
    flag = !flag;
    return mark(s, ob, sprites::SELECTED, sprites::SCENE);
  }
  if (list && (field == "list_btn_layers" || field == "list_btn_tri_layers")) {
    const std::string which = field == "list_btn_layers" ? "rect" : "tri";
    guarded_open("list_btn", "layers open failed", [&] {
      actions::open_layers_list_btn(s, *o, which);
      log_line("list_btn", "open layers " + which + " " + name);
    });
    return;
  }
  if (list && (field == "list_btn_rgb" || field == "list_btn_tri_rgb")) {
    const std::string which = field == "list_btn_rgb" ? "rect" : "tri";
    // The double-click test comes before the paste, and the first press of the pair has already
    // gone through the single-press path below. A double click therefore pastes or focuses first
    // and opens the layers on its second press.
    if (actions::is_rgb_double_click(s, "sel_list_btn_rgb:" + name + ":" + which)) {
      guarded_open("list_btn", "rgb/layers open failed", [&] { actions::open_layers_list_btn(s, *o, which); });
      return;
    }
    if (armed_swatch(p)) {
      const ColorSpec c = ColorSpec::solid(swatch_color(p));
      model::ColorList& layers = which == "rect" ? scene::ensure_list_btn_rect_layers(*o) : scene::ensure_list_btn_tri_layers(*o);
      // A paste replaces just the first layer and keeps the ones above it, while an empty list
      // gains its first layer. The plain button colour is set to the same value so that the two
      // agree.
      if (layers.empty()) layers.push_back(c); else layers[0] = c;
      (which == "rect" ? o->list_btn_bg : o->list_btn_tri) = swatch_color(p);
      s.color_focus.clear();
    } else {
      focus_colour(s, "object_list_btn:" + name + ":" + which);
    }
    return mark(s, ob, sprites::SELECTED, sprites::SCENE, sprites::STATES);
  }
  if (actions::is_list_color_field(field)) {
    // The press ends here for a colour field that does not belong to this object, so a colour name
    // does not reach the number paste or the typing below.
    if (!list || actions::list_color_slot(*o, field) == nullptr) return;
    if (actions::is_rgb_double_click(s, "sel_list_rgb:" + name + ":" + field)) {
      guarded_open("list_rgb", "open failed", [&] {
        actions::open_rgb_list_slot(s, *o, field);
        log_line("list_rgb", "open " + name + "." + field);
      });
      return;
    }
    if (armed_swatch(p)) {
      actions::apply_color_to_object(*o, ColorSpec::solid(swatch_color(p)), field);
      log_line("list_rgb", "paste palette[" + std::to_string(s.selected_rgb_index) + "] → " + name + "." + field);
      s.color_focus.clear();
    } else {
      focus_colour(s, "object_list:" + name + ":" + field);
    }
    return mark(s, ob, sprites::SELECTED, sprites::SCENE, sprites::STATES);
  }
  if (textbox && field == "border_fill") {
    o->rect_fill = !o->rect_fill;
    // Changing the fill also switches the border on, since the fill belongs to the attached
    // rectangle and would otherwise have nothing to show on.
    o->border = true;
    return mark(s, ob, sprites::SELECTED, sprites::SCENE);
  }
  if (textbox && (field == "border_rgb" || field == "ul_rgb" || field == "underline_rgb")) {
    const bool border = field == "border_rgb";
    const std::string tag = border ? "border_rgb" : "ul_rgb";
    if (actions::is_rgb_double_click(s, (border ? "sel_border_rgb:" : "sel_ul_rgb:") + name)) {
      guarded_open(tag, "open failed", [&] {
        if (border) {
          actions::open_layers_object(s, *o, p.settings, "rectangle");
        } else {
          open_after_flag(*o, [&] { o->underlined = true; },
                          [&] { actions::open_layers_object(s, *o, p.settings, "underline"); });
        }
        log_line(tag, "open layers " + name);
      });
      return;
    }
    if (armed_swatch(p)) {
      const ColorSpec c = ColorSpec::solid(swatch_color(p));
      model::ColorList& layers = border ? model::ensure_rect_layer_colors(*o) : model::ensure_underline_layer_colors(*o);
      if (layers.empty()) layers.push_back(c); else layers[0] = c;
      (border ? o->border : o->underlined) = true;
      s.color_focus.clear();
    } else {
      focus_colour(s, "object:" + name + (border ? ":border" : ":underline"));
    }
    return mark(s, ob, sprites::SELECTED, sprites::SCENE, sprites::STATES);
  }
  if (textbox && field == "border_layers") {
    guarded_open("layers", "border open failed", [&] {
      actions::open_layers_object(s, *o, p.settings, "rectangle");
      log_line("layers", "open border rect for " + name);
    });
    return;
  }
  if (textbox && (field == "ul_layers" || field == "underline_layers")) {
    guarded_open("layers", "underline open failed", [&] {
      open_after_flag(*o, [&] { o->underlined = true; },
                      [&] { actions::open_layers_object(s, *o, p.settings, "underline"); });
      log_line("layers", "open underline for " + name);
    });
    return;
  }
  if (textbox && field == "ul_points") {
    guarded_open("ul_points", "failed", [&] {
      open_after_flag(*o, [&] { o->underlined = true; }, [&] { actions::open_points_object(s, *o, "underline"); });
      log_line("ul_points", "open underline geom " + name);
    });
    return mark(s, ob, sprites::SELECTED);
  }
  if (field == "rgb") {
    if (actions::is_rgb_double_click(s, "sel:" + name)) {
      guarded_open("rgb", "open object failed", [&] {
        actions::open_rgb_object(s, *o);
        log_line("rgb", "open object " + name);
      });
      return;
    }
    if (armed_swatch(p)) {
      // The index is copied before painting so that the log line names the swatch that was pasted.
      const int i = s.selected_rgb_index;
      if (actions::paint_color_focus(p.model, p.settings, s, swatch_color(p), "object:" + name))
        log_line("rgb", "paste palette[" + std::to_string(i) + "] → object:" + name);
      s.color_focus.clear();
    } else {
      focus_colour(s, "object:" + name);
    }
    return mark(s, sprites::SELECTED, ob, sprites::CREATE, sprites::STATES);
  }
  if (textbox && field == "bold") {
    o->bold = !o->bold;
    // Bold glyphs change the width of the text, so the box is fitted to its content again in both
    // directions of the toggle.
    scene::refresh_object_geometry(o, scene::BoxFit::FitContent);
    return mark(s, ob, sprites::SELECTED, sprites::SCENE);
  }
  if (textbox && field == "under") {
    o->underlined = !o->underlined;
    return mark(s, ob, sprites::SELECTED, sprites::SCENE);
  }
  if (textbox && field == "border") {
    auto fit_when_unsized = [&] {
      // Only a rectangle without a usable width or height is sized from the text. One that already
      // has a size keeps it when the border is toggled off and on.
      if (o->rect_w <= 0 || o->rect_h <= 0) scene::sync_textbox_attached_rect(*o);
    };
    // The first press of a double click has already toggled the border, so the second sets it on
    // outright instead of toggling again. The points editor then opens with a visible border,
    // whichever state it started from.
    if (actions::is_rgb_double_click(s, "sel_border:" + key)) {
      open_after_flag(*o, [&] { o->border = true, fit_when_unsized(); },
                      [&] { actions::open_points_object(s, *o, "border_rect"); });
      log_line("border", "open padding (" + name + ")");
    } else {
      o->border = !o->border;
      if (o->border) fit_when_unsized();
      log_line("border", name + " box=" + (o->border ? "ON" : "OFF"));
    }
    return mark(s, ob, sprites::SELECTED, sprites::SCENE, sprites::CREATE);
  }
  if (field == "layers") {
    guarded_open("layers", "open object failed", [&] {
      actions::open_layers_object(s, *o, p.settings);
      log_line("layers", "open object " + name);
    });
    return;
  }
  if (textbox && field == "text") {
    actions::begin_scene_textbox_edit(s, *o, &p.model, p.mx);
    return mark(s, sprites::SELECTED, ob, sprites::SCENE);
  }
  // An armed number container wins over typing, but only for fields that can hold a number. Other
  // fields open for typing even while a container is armed.
  if (actions::has_num_source(s) && takes_number_paste(field)) return number_paste(p, *o, field);
  open_for_typing(p, *o, field);
}

}  // namespace

// Hands the press to the handler for its kind and reports it as taken, even when the handler finds
// no object and changes nothing. Only a kind that is not listed here is passed on as not_mine.
Outcome route_selected(Press& p) {
  const std::string_view k = p.hit.kind;
  if (k == hk::SEL_DELETE) return sel_delete(p), taken();
  if (k == hk::SEL_STEP) return sel_step(p), taken();
  if (k == hk::SEL_POINTS) return sel_points(p, false), taken();
  if (k == hk::SEL_BORDER_POINTS) return sel_points(p, true), taken();
  if (k == hk::SEL_FIELD) return sel_field(p), taken();
  return not_mine();
}

}  // namespace morlo::interaction::detail
