// designer/actions/layers_edits.cpp — the Layers dialog's drafts, count, OK and Cancel.
#include "designer/actions/layers_edits.h"

#include <algorithm>
#include <cmath>

#include "common/log.h"
#include "designer/actions/conventions.h"
#include "designer/actions/modal_snapshot.h"
#include "designer/actions/rgb_edits.h"
#include "designer/actions/typed_numbers.h"
#include "designer/model/layer_colors.h"
#include "designer/scene/list_layout.h"
#include "designer/scene/object_bake.h"
#include "designer/sprites/dirty.h"

namespace morlo::actions {

namespace {

using model::EditorSettings;

// Gap given to each place that resize_layers_draft adds between layers when the count grows.
constexpr double NEW_GAP = 20.0;

// The shapes that have a stack of their own here. The open and load functions turn other text into
// "triangle", so an unknown kind still opens a usable dialog.
bool is_shape(std::string_view s) { return s == "triangle" || s == "rectangle" || s == "textbox" || s == "underline"; }

// Borrowed pointers into one object or into the settings, not copies: writing through them changes
// the target directly, and they must not outlive it. The three fields belong together, so a writer
// sets count, colours and gaps in one go.
struct Stack {
  int* count;
  model::ColorList* colors;
  model::RealList* gaps;
};

// Pads and returns an object's stack for a shape.
Stack object_stack(EditorObject& o, std::string_view shape) {
  // A shape that matches none of the branches falls through to the triangle stack at the end,
  // including on objects that are not triangles.
  if (shape == "rectangle") {
    model::ensure_rect_layer_colors(o), model::ensure_rect_layer_gaps(o);
    return {&o.rect_layers, &o.rect_layer_colors, &o.rect_layer_gaps};
  }
  if (shape == "textbox") {
    model::ensure_text_layer_colors(o), model::ensure_text_layer_gaps(o);
    return {&o.text_layers, &o.text_layer_colors, &o.text_layer_gaps};
  }
  if (shape == "underline") {
    model::ensure_underline_layer_colors(o), model::ensure_underline_layer_gaps(o);
    return {&o.underline_layers, &o.underline_layer_colors, &o.underline_layer_gaps};
  }
  model::ensure_tri_layer_colors(o), model::ensure_tri_layer_gaps(o);
  return {&o.tri_layers, &o.tri_layer_colors, &o.tri_layer_gaps};
}

// The counterpart of object_stack for the create defaults, with the same padding before the
// pointers are handed out and the same fall-through to the triangle.
Stack settings_stack(EditorSettings& s, std::string_view shape) {
  if (shape == "rectangle") {
    model::ensure_settings_rect_layer_colors(s), model::ensure_settings_rect_layer_gaps(s);
    return {&s.default_rect_layers, &s.default_rect_layer_colors, &s.default_rect_layer_gaps};
  }
  if (shape == "textbox") {
    model::ensure_settings_text_layer_colors(s), model::ensure_settings_text_layer_gaps(s);
    return {&s.default_text_layers, &s.default_text_layer_colors, &s.default_text_layer_gaps};
  }
  if (shape == "underline") {
    model::ensure_settings_underline_layer_colors(s), model::ensure_settings_underline_layer_gaps(s);
    return {&s.default_underline_layers, &s.default_underline_layer_colors, &s.default_underline_layer_gaps};
  }
  model::ensure_settings_tri_layer_colors(s), model::ensure_settings_tri_layer_gaps(s);
  return {&s.default_tri_layers, &s.default_tri_layer_colors, &s.default_tri_layer_gaps};
}

// Called for the padding alone; the returned pointers are dropped. push_layers_draft uses these
// two after it has overwritten a stack, because the padding done by object_stack or settings_stack
// saw the old values.
void pad_object(EditorObject& o, std::string_view shape) { object_stack(o, shape); }
void pad_settings(EditorSettings& s, std::string_view shape) { settings_stack(s, shape); }

// Copies a stack into the drafts, so edits in the dialog leave the target alone until OK. The
// draft count follows the number of colours, not the target's own count field: three colours give
// a count of 3. An empty colour list becomes one default layer, which keeps the count at 1 or
// more.
void fill_drafts(Session& session, const model::ColorList& colors, const model::RealList& gaps) {
  session.layers_colors_draft.clear();
  for (const ColorSpec& c : colors) session.layers_colors_draft.push_back(copy_layer_entry(c));
  if (session.layers_colors_draft.empty()) session.layers_colors_draft.push_back(ColorSpec::solid(DEFAULT_LAYER_RGB));
  session.layers_gaps_draft.assign(gaps.begin(), gaps.end());
  session.layers_draft = std::max(1, static_cast<int>(session.layers_colors_draft.size()));
  session.layers_focus = 0;
}

// The state used when loading a stack throws: one default layer and therefore no gaps, so the
// dialog still opens with something to edit.
void start_default(Session& session, std::string_view shape) {
  session.layers_shape = is_shape(shape) ? std::string(shape) : "triangle";
  session.layers_colors_draft = {ColorSpec::solid(DEFAULT_LAYER_RGB)};
  session.layers_gaps_draft.clear();
  session.layers_draft = 1;
  session.layers_focus = 0;
}

// Both members are views. The reference points into the string passed to object_target, so that
// string must stay alive and unchanged while the target is in use.
struct ObjectTarget {
  std::string_view prefix;
  std::string_view reference;
};
// Splits a modal kind into its prefix and the object reference: "obj_border:k7" gives
// "obj_border:" and "k7". A kind without one of these prefixes, such as "textbox", gives nullopt,
// which the callers read as a create default.
std::optional<ObjectTarget> object_target(std::string_view kind) {
  for (std::string_view p : {std::string_view("obj_list_btn_rect:"), std::string_view("obj_list_btn_tri:"),
                             std::string_view("obj_border:"), std::string_view("obj:")}) {
    if (kind.starts_with(p)) return ObjectTarget{p, kind.substr(p.size())};
  }
  return std::nullopt;
}

// Writes the drafts to the target; false when the target's object is not there.
bool push_layers_draft(Session& session, EditorSettings& settings, EditorModel* model) {
  model::ColorList colors;
  for (const ColorSpec& c : session.layers_colors_draft) colors.push_back(copy_layer_entry(c));
  model::RealList gaps;
  // A gap that is negative, infinite or not a number is stored as 0; -4 becomes 0 and 20 stays 20.
  for (double g : session.layers_gaps_draft) gaps.push_back(std::isfinite(g) ? std::max(0.0, g) : 0.0);
  // With no colours there is nothing to write. This still counts as success, so apply_layers does
  // not log a miss.
  if (colors.empty()) return true;
  // The count comes from the colours being written rather than from layers_draft, so the stored
  // count and the stored colours agree.
  const int n = static_cast<int>(colors.size());
  std::string shape = session.layers_shape.empty() ? "triangle" : session.layers_shape;
  const auto target = object_target(session.modal_kind);
  if (!target) {
    Stack st = settings_stack(settings, shape);
    *st.count = n, *st.colors = colors, *st.gaps = gaps;
    pad_settings(settings, shape);
    // Editing the underline's layers also switches the underline on; the object branch below does
    // the same.
    if (shape == "underline") settings.default_textbox_underlined = true;
    return true;
  }
  // A null model is treated like an object that is gone: nothing is written and the caller hears
  // false.
  EditorObject* o = model != nullptr ? resolve_obj(*model, target->reference) : nullptr;
  if (o == nullptr) return false;
  // OK makes the edits final, so the state kept for Cancel is given up before the new stack goes
  // in.
  drop_cancel_snapshot(*o);
  scene::mark_bake_dirty(*o);
  if (target->prefix == "obj_list_btn_rect:" || target->prefix == "obj_list_btn_tri:") {
    // The reference may now resolve to an object of another kind, which has no title button to
    // colour.
    if (o->kind != model::KIND_LIST) return false;
    const bool rect = target->prefix == "obj_list_btn_rect:";
    (rect ? o->list_btn_layers : o->list_btn_tri_layers) = n;
    (rect ? o->list_btn_layer_colors : o->list_btn_tri_layer_colors) = colors;
    (rect ? o->list_btn_layer_gaps : o->list_btn_tri_layer_gaps) = gaps;
    // This runs after the three fields are set, so it works on the new stack. The button's single
    // colour is then taken from the first layer, which keeps the two in step.
    auto& stored = rect ? scene::ensure_list_btn_rect_layers(*o) : scene::ensure_list_btn_tri_layers(*o);
    (rect ? o->list_btn_bg : o->list_btn_tri) = clamp_rgb(color_primary(stored.front()));
    return true;
  }
  // The border prefix decides the stack by itself, whatever shape the session holds.
  if (target->prefix == "obj_border:") shape = "rectangle";
  // The border stack shares the rectangle's plain-colour rule; a textbox keeps its text colour.
  const Rgb text_color = o->color;
  Stack st = object_stack(*o, shape);
  *st.count = n, *st.colors = colors, *st.gaps = gaps;
  pad_object(*o, shape);
  // A textbox that gets border layers also gets its border switched on. Its colour was saved
  // before object_stack and is put back after pad_object, so neither padding pass can leave the
  // border's colour on the text.
  if (shape == "rectangle" && o->kind == model::KIND_TEXTBOX) {
    o->border = true;
    o->color = text_color;
  }
  if (shape == "underline") o->underlined = true;
  return true;
}

}  // namespace

// Worked values: 2.5 gives 2, 3.5 gives 4, 0 gives 1 and 40 gives 12. A missing or non-finite
// value gives the fallback, which is clamped to the same range.
int safe_layer_count(std::optional<double> value, int fallback) {
  if (!value || !std::isfinite(*value)) return std::clamp(fallback, 1, model::MAX_LAYER_COUNT);
  return clamp_int(whole(*value), 1, model::MAX_LAYER_COUNT);
}

// An entry without stops becomes the default solid colour, so a copy has at least one stop. Just
// the stops and the two direction fields are carried over; other fields would keep their defaults.
ColorSpec copy_layer_entry(const ColorSpec& entry) {
  if (entry.stops.empty()) return ColorSpec::solid(DEFAULT_LAYER_RGB);
  ColorSpec copy;
  copy.stops.assign(entry.stops.begin(), entry.stops.end());
  copy.direction = entry.direction;
  copy.direction_text = entry.direction_text;
  return copy;
}

// Loading can change the target as well as read it: the underline is switched on and the stack is
// padded. For an object, the cancel snapshot must therefore be taken before this call.
void load_layers_draft(Session& session, EditorSettings& settings, std::string_view shape, EditorObject* o) {
  const std::string s = is_shape(shape) ? std::string(shape) : "triangle";
  session.layers_shape = s;
  if (o != nullptr) {
    if (s == "underline") o->underlined = true;
    const Rgb text_color = o->color;
    Stack st = object_stack(*o, s);
    // The textbox's own colour is put back after the border stack is padded, since that step may
    // set the object's colour.
    if (s == "rectangle" && o->kind == model::KIND_TEXTBOX) o->color = text_color;
    fill_drafts(session, *st.colors, *st.gaps);
  } else {
    if (s == "underline") settings.default_textbox_underlined = true;
    Stack st = settings_stack(settings, s);
    fill_drafts(session, *st.colors, *st.gaps);
  }
}

// The kind is stored without an object prefix, and that is what later sends the drafts to the
// settings on OK.
void open_layers(Session& session, EditorSettings& settings, std::string_view kind) {
  session.modal = "layers";
  session.modal_kind = std::string(kind);
  session.modal_title = "Layers - " + std::string(kind);
  const std::string shape = is_shape(kind) ? std::string(kind) : "triangle";
  try {
    load_layers_draft(session, settings, shape, nullptr);
  } catch (const std::exception& e) {
    log_line("layers", std::string("load create failed: ") + e.what());
    start_default(session, shape);
  }
  sprites::mark(session, sprites::MODAL);
}

// The stack is chosen by the object's kind unless a valid override is given. A rectangle override
// on a textbox means its border and gets a prefix of its own; an underline override keeps "obj:"
// and is told apart by layers_shape alone.
void open_layers_object(Session& session, EditorObject& o, EditorSettings& settings, std::string_view shape_override) {
  std::string shape = o.kind == model::KIND_RECTANGLE ? "rectangle" : o.kind == model::KIND_TEXTBOX ? "textbox" : "triangle";
  if (is_shape(shape_override)) shape = std::string(shape_override);
  const std::string key = model::object_key(o);
  session.modal = "layers";
  if (shape_override == "rectangle" && o.kind == model::KIND_TEXTBOX) {
    session.modal_kind = "obj_border:" + key;
    session.modal_title = "Border layers - " + o.name;
  } else {
    session.modal_kind = "obj:" + key;
    session.modal_title = "Layers - " + o.name;
  }
  // Taken before the load, because loading pads the stack and may switch the underline on, and
  // Cancel has to go back to the state before that.
  take_cancel_snapshot(o);
  try {
    load_layers_draft(session, settings, shape, &o);
  } catch (const std::exception& e) {
    log_line("layers", std::string("load object failed: ") + e.what());
    start_default(session, shape);
  }
  sprites::mark(session, sprites::MODAL);
}

// A value other than "tri" means the rectangle button. The snapshot comes before the ensure call
// for the same reason as in open_layers_object: that call works on the list itself.
void open_layers_list_btn(Session& session, EditorObject& list, std::string_view which_in) {
  const bool tri = which_in == "tri";
  const std::string which = tri ? "tri" : "rect";
  session.modal = "layers";
  session.modal_kind = "obj_list_btn_" + which + ":" + model::object_key(list);
  session.layers_shape = tri ? "triangle" : "rectangle";
  session.modal_title = (tri ? "Btn Tri layers - " : "Btn Rect layers - ") + list.name;
  take_cancel_snapshot(list);
  const model::ColorList& colors = tri ? scene::ensure_list_btn_tri_layers(list) : scene::ensure_list_btn_rect_layers(list);
  fill_drafts(session, colors, tri ? list.list_btn_tri_layer_gaps : list.list_btn_layer_gaps);
  session.layers_colors_backup = session.layers_colors_draft;
  session.layers_gaps_backup = session.layers_gaps_draft;
  sprites::mark(session, sprites::MODAL);
}

// Keeps n colours and n - 1 gaps. Going from 2 layers to 4 repeats the last colour twice and
// brings the gaps to 3, the new ones at 20. Going back to 2 cuts from the end, and the removed
// layers are not remembered.
void resize_layers_draft(Session& session, std::optional<double> requested) {
  const int n = safe_layer_count(requested);
  auto& colors = session.layers_colors_draft;
  // The growing loop copies the last colour, so there must be one before it starts.
  if (colors.empty()) colors.push_back(ColorSpec::solid(DEFAULT_LAYER_RGB));
  while (static_cast<int>(colors.size()) < n) colors.push_back(copy_layer_entry(colors.back()));
  colors.resize(static_cast<size_t>(n));
  auto& gaps = session.layers_gaps_draft;
  while (static_cast<int>(gaps.size()) < n - 1) gaps.push_back(NEW_GAP);
  gaps.resize(static_cast<size_t>(n - 1));
  session.layers_draft = n;
  // The focused layer may have been cut off, so the focus moves to the last one left.
  session.layers_focus = std::clamp(session.layers_focus, 0, n - 1);
}

// Sets the count and pads the colours to suit, without using the drafts. apply_layers falls back
// on it when the full write throws. Kinds other than these three are left alone, and a failure is
// logged rather than passed on.
void sync_object_layers(EditorObject& o, int n_in) {
  const int n = std::clamp(n_in, 1, model::MAX_LAYER_COUNT);
  try {
    if (o.kind == model::KIND_RECTANGLE) {
      o.rect_layers = n, o.color = clamp_rgb(o.color), model::ensure_rect_layer_colors(o);
    } else if (o.kind == model::KIND_TRIANGLE) {
      o.tri_layers = n, o.color = clamp_rgb(o.color), model::ensure_tri_layer_colors(o);
    } else if (o.kind == model::KIND_TEXTBOX) {
      o.text_layers = n, o.color = clamp_rgb(o.color), model::ensure_text_layer_colors(o);
    }
  } catch (const std::exception& e) {
    log_line("layers", std::string("sync object failed: ") + e.what());
  }
}

void apply_layers(Session& session, EditorSettings& settings, EditorModel* model) {
  // A copy, because the object's reference points into this string and is still needed after
  // close_modal has run.
  const std::string target = session.modal_kind;
  const auto object = object_target(target);
  bool found = true;
  try {
    found = push_layers_draft(session, settings, model);
  } catch (const std::exception& e) {
    log_line("layers", std::string("push failed: ") + e.what());
    // The full write failed, so at least the chosen count is saved, taken from layers_draft and
    // held to the allowed range.
    const int n = safe_layer_count(static_cast<double>(session.layers_draft));
    if (object && object->prefix == "obj:" && model != nullptr) {
      if (EditorObject* o = resolve_obj(*model, object->reference)) sync_object_layers(*o, n);
    } else if (target == "textbox") {
      settings.default_text_layers = n;
    } else if (target == "underline") {
      settings.default_underline_layers = n;
    } else if (target == "triangle") {
      settings.default_tri_layers = n;
    } else if (target == "rectangle") {
      settings.default_rect_layers = n;
    } else if (target == "polygon") {
      settings.default_poly_layers = n;
    }
  }
  sprites::close_modal(session);
  // The dialog is closed even when its object is gone; the miss is logged and nothing is marked
  // for redrawing.
  if (!found) {
    log_line("layers", "modal apply miss " + escape_log_text(target));
    return;
  }
  if (object && model != nullptr) {
    // Looked up again because the reference may be a bare name, while the sprite is marked by the
    // object's key.
    const EditorObject* o = resolve_obj(*model, object->reference);
    sprites::mark(session, sprites::obj(o != nullptr ? model::object_key(*o) : std::string(object->reference)),
                  sprites::SELECTED, sprites::CREATE, sprites::SCENE);
  } else {
    sprites::mark(session, sprites::CREATE);
  }
}

// The drafts need no undoing, as they are written to the target on OK alone. What is put back is
// the object's snapshot, and sprites are marked just when there was one to restore. The modal is
// closed last because the reference points into session.modal_kind.
void cancel_layers(Session& session, EditorModel* model) {
  if (const auto target = object_target(session.modal_kind); target && model != nullptr) {
    if (EditorObject* o = resolve_obj(*model, target->reference); o != nullptr && restore_cancel_snapshot(*o)) {
      sprites::mark(session, sprites::obj(model::object_key(*o)), sprites::SELECTED, sprites::SCENE);
    }
  }
  sprites::close_modal(session);
}

}  // namespace morlo::actions
