// designer/model/object_ops.cpp — creation with the per-kind defaults, naming and renaming, lookup,
// selection, the hitbox flag, deletion, reordering and cloning of the current state's objects.
#include "designer/model/object_ops.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <utility>

#include "common/loose.h"
#include "common/numbers.h"
#include "common/utf8.h"
#include "designer/model/bind_groups.h"
#include "designer/model/geometry.h"
#include "designer/model/hitbox_actions.h"
#include "designer/model/layer_colors.h"
#include "designer/model/list_presets.h"
#include "designer/model/model_log.h"
#include "designer/model/project_document.h"
#include "designer/model/text_rules.h"

namespace morlo::model {

namespace {

// The limit includes the ellipsis that marks a cut, so a 70-character text becomes its first 63
// characters plus the ellipsis. The number that free_name may add comes after the cut and is not
// counted.
constexpr size_t MAX_NAME_LENGTH = 64;

// The nine list colour slots a new list takes from its colour map, with their defaults.
struct ListColorSlot {
  // The key looked up in the caller's colour map; a slot the map doesn't hold gets the fallback.
  std::string_view name;
  // A pointer to member lets one loop in add_list write every slot, so a new colour needs only a
  // row in the table below.
  Rgb EditorObject::*field;
  Rgb fallback;
};
constexpr ListColorSlot LIST_COLOR_SLOTS[] = {
    {"list_bg_title", &EditorObject::list_bg_title, DEFAULT_LIST_BG_TITLE},
    {"list_fg_title", &EditorObject::list_fg_title, DEFAULT_LIST_FG_TITLE},
    {"list_bg_header", &EditorObject::list_bg_header, DEFAULT_LIST_BG_HEADER},
    {"list_fg_header", &EditorObject::list_fg_header, DEFAULT_LIST_FG_HEADER},
    {"list_bg_row_a", &EditorObject::list_bg_row_a, DEFAULT_LIST_BG_ROW_A},
    {"list_bg_row_b", &EditorObject::list_bg_row_b, DEFAULT_LIST_BG_ROW_B},
    {"list_fg_row", &EditorObject::list_fg_row, DEFAULT_LIST_FG_ROW},
    {"list_border_color", &EditorObject::list_border_color, DEFAULT_LIST_BORDER_COLOR},
    {"list_divider_color", &EditorObject::list_divider_color, DEFAULT_LIST_DIVIDER_COLOR},
};

// A hook's failure never stops the creation it belongs to.
void run_hook(const std::function<void(EditorObject&)>& hook, EditorObject& object) {
  // An unset hook is skipped. When a hook throws part way, whatever it had already changed in the
  // object stays, and an exception not derived from std::exception still reaches the caller.
  if (!hook) return;
  try {
    hook(object);
  } catch (const std::exception&) {
    // The step is skipped; the object stands as made.
  }
}

std::string whole_text(double v) { return std::to_string(round_to_whole(v)); }

std::string_view truth_text(bool v) { return v ? "True" : "False"; }

// Whether a selection text refers to the object by its old name: its name part is the old name and
// its kind part, if any, is the object's kind.
bool selection_refers(std::string_view selection, std::string_view old_name, std::string_view kind) {
  // A selection may be a bare name or a full key. Objects of different kinds can share a name, so
  // a key that carries a kind must match on it too, or renaming a line would also move the
  // selection of a rectangle with the same name.
  const ParsedObjectKey parsed = parse_object_key(selection);
  return parsed.name == old_name && (!parsed.kind || *parsed.kind == kind);
}

// Names are compared within one kind only, so a line and a textbox may both be "A". The object
// being renamed is left out by address; a null self leaves nothing out, which suits an object not
// yet made.
bool other_has_name(const EditorState& state, const EditorObject* self, std::string_view kind, std::string_view name) {
  return std::any_of(state.objects.begin(), state.objects.end(), [&](const ObjectPtr& o) {
    return o.get() != self && o->kind == kind && o->name == name;
  });
}

// Gives the base itself if it is free, otherwise the lowest free number from 2 up. With "Rect" and
// "Rect 2" taken the result is "Rect 3"; if "Rect 2" is later deleted, that number is used again.
// The loop ends because a state holds a finite number of objects.
std::string free_name(const EditorState& state, const EditorObject* self, std::string_view kind, const std::string& base) {
  if (!other_has_name(state, self, kind, base)) return base;
  for (long long n = 2;; ++n) {
    std::string candidate = base + " " + std::to_string(n);
    if (!other_has_name(state, self, kind, candidate)) return candidate;
  }
}

// Renames an object of the current state; `new_name` is already trimmed and not empty.
std::string rename_resolved(EditorModel& model, EditorObject& object, const std::string& new_name) {
  // An unchanged name returns before anything is touched, so selections and variables stay as they
  // are.
  if (new_name == object.name) return object.name;
  EditorState& state = model.current();
  // Copied before the name is overwritten, because the selections and value controls below are
  // found by the old name.
  const std::string old_name = object.name;
  // The name set may differ from the one asked for when another object of this kind holds it.
  // Callers must use the returned name and not their own input.
  const std::string name = free_name(state, &object, object.kind, new_name);
  object.name = name;

  // Built after the assignment so that the key carries the new name; the selections below are
  // replaced by it.
  const std::string key = object_key(object);
  if (model.selected_object && selection_refers(*model.selected_object, old_name, object.kind)) {
    model.selected_object = key;
  }
  // select_hitbox stores its text unchecked, so this selection can be in any form. The plain
  // comparison also covers an old name that parse_object_key would not hand back whole.
  if (model.selected_hitbox &&
      (*model.selected_hitbox == old_name || selection_refers(*model.selected_hitbox, old_name, object.kind))) {
    model.selected_hitbox = key;
  }
  // Value controls refer to hitboxes by text and not by pointer, so entries equal to the old name
  // must be rewritten or they would go on naming something that has been renamed. The state's own
  // variables and the global ones are both covered.
  const auto follow = [&](std::vector<EditorVariable>& variables) {
    for (EditorVariable& variable : variables) {
      for (ValueControl& control : variable.value_controls) {
        std::replace(control.hitboxes.begin(), control.hitboxes.end(), old_name, name);
      }
    }
  };
  follow(state.variables);
  follow(model.global_variables);
  return name;
}

struct LookupTarget {
  // No value here means that an object of any kind may match.
  std::optional<std::string> kind;
  std::string name;
};

// A kind passed by the caller replaces the one inside the reference; with an empty kind, the
// reference's own kind, if it has one, decides.
LookupTarget lookup_target(std::string_view reference, std::string_view kind) {
  ParsedObjectKey parsed = parse_object_key(reference);
  if (!kind.empty()) parsed.kind = std::string(kind);
  return {std::move(parsed.kind), std::move(parsed.name)};
}

// The order of the state's object list settles ties: a bare name shared by two kinds gives the
// earlier object, so reordering can change which one is found.
EditorObject* first_match(EditorState& state, const LookupTarget& target) {
  for (const ObjectPtr& object : state.objects) {
    if (object->name == target.name && (!target.kind || object->kind == *target.kind)) return object.get();
  }
  return nullptr;
}

EditorObject* search_forest(std::vector<std::unique_ptr<EditorState>>& forest, const LookupTarget& target) {
  EditorObject* found = nullptr;
  // The visitor returns true only while nothing has been found. A walk that went on after a match
  // would overwrite it with the next state's result.
  walk_states(forest, [&](EditorState& state, std::span<const int>) {
    found = first_match(state, target);
    return found == nullptr;
  });
  return found;
}

// The steps every creation and clone ends with: the active tags and the selected variable's gate,
// on top of the drawing order, selected.
EditorObject& place_new_object(EditorModel& model, EditorObject object) {
  // Tags and gate go onto the object while it is still the local one. After the move only the
  // placed object may be used, which is why the key is built from it and callers go on with the
  // returned reference.
  model.apply_creation_condition_tags(object);
  model.apply_selected_var_gate(object);
  EditorObject& placed = append_object(model.current(), std::move(object));
  model.selected_object = object_key(placed);
  return placed;
}

void log_created(const EditorObject& object) {
  model_log("create", object.name + " kind=" + object.kind + " tags=" + tags_text(object.condition_tags));
}

EditorObject* add_generic(EditorModel& model) {
  // Nothing is created at the forest root, here and in the other creators, so callers must expect
  // a null result.
  if (model.at_forest_root()) return nullptr;
  EditorObject object;
  object.name = model.unique_name("object", "Object");
  object.kind = std::string(KIND_GENERIC);
  object.x = 500.0;
  object.y = 500.0;
  object.layer = 1;
  object.rotation = 0.0;
  EditorObject& placed = place_new_object(model, std::move(object));
  log_created(placed);
  return &placed;
}

// The allocator and prefix of a cloned object of this kind.
std::pair<std::string_view, std::string_view> clone_allocator(std::string_view kind) {
  // These prefixes match those of name_fallback_for_kind. Textboxes have no row because
  // clone_object names them from their text; generic objects and unlisted kinds fall through to
  // "Obj".
  if (kind == KIND_LINE) return {"line", "Line"};
  if (kind == KIND_TRIANGLE) return {"tri", "Tri"};
  if (kind == KIND_RECTANGLE) return {"rect", "Rect"};
  if (kind == KIND_LIST) return {"list", "List"};
  if (kind == KIND_TEXTURE) return {"texture", "Tex"};
  return {"object", "Obj"};
}

}  // namespace

ObjectHooks& object_hooks() {
  // A single set for the whole program, built at the first call and shared by every model. It is
  // returned by reference, so a hook installed later takes effect from the next creation or clone.
  static ObjectHooks hooks;
  return hooks;
}

// ---- naming -------------------------------------------------------------------------------------

std::string sanitize_object_name(std::string_view raw, std::string_view fallback) {
  std::string name = collapse_spaces(raw);
  // Text that is empty or only spaces ends here with the fallback, which is returned as given,
  // without cutting.
  if (name.empty()) return std::string(fallback);
  // Length and cut are counted in UTF-8 characters and not bytes, so a multi-byte character is
  // never split.
  if (utf8_length(name) > MAX_NAME_LENGTH) name = utf8_substr(name, 0, MAX_NAME_LENGTH - 1) + "\u2026";
  return name;
}

std::string_view name_fallback_for_kind(std::string_view kind) {
  if (kind == KIND_TEXTBOX) return "Txt";
  if (kind == KIND_LINE) return "Line";
  if (kind == KIND_TRIANGLE) return "Tri";
  if (kind == KIND_RECTANGLE) return "Rect";
  if (kind == KIND_LIST) return "List";
  if (kind == KIND_TEXTURE) return "Tex";
  return "Obj";
}

// A second textbox with the text "Score" becomes "Score 2". Only the current state is checked, so
// another state may hold the same name.
std::string unique_name_for_kind(EditorModel& model, std::string_view kind, std::string_view preferred) {
  const std::string base = sanitize_object_name(preferred, name_fallback_for_kind(kind));
  return free_name(model.current(), nullptr, kind, base);
}

std::optional<std::string> rename_object(EditorModel& model, std::string_view old_name, std::string_view new_name) {
  // The new name is trimmed but, unlike a name taken from text, its inner spaces are not collapsed
  // and it is not shortened.
  const std::string name(trim(new_name));
  if (name.empty() || old_name.empty()) return std::nullopt;
  model.current();
  if (model.at_forest_root()) return std::nullopt;
  // The old name may be a bare name or a key. With a bare name the first object of that name is
  // renamed, whatever its kind, so pass a key when kinds share names.
  EditorObject* object = get_object(model, old_name);
  if (object == nullptr) return std::nullopt;
  return rename_resolved(model, *object, name);
}

std::optional<std::string> sync_textbox_name_from_text(EditorModel& model, EditorObject& object) {
  if (object.kind != KIND_TEXTBOX) return std::nullopt;
  const std::string target = sanitize_object_name(object.text, "Txt");
  // A numbered name does not match its text, so "Score 2" with the text "Score" goes on to the
  // rename. There free_name gives "Score 2" again as long as another textbox holds "Score", and
  // "Score" once it is free.
  if (object.name == target) return object.name;
  // The object itself is renamed, not whichever textbox its key finds first: a project may hold two
  // textboxes of one name.
  EditorState& state = model.current();
  if (model.at_forest_root()) return std::nullopt;
  // Checked by address: an object of another state is refused, since the rename tests for free
  // names and updates variables in the current state only.
  const bool in_state = std::any_of(state.objects.begin(), state.objects.end(),
                                    [&](const ObjectPtr& o) { return o.get() == &object; });
  if (!in_state) return std::nullopt;
  return rename_resolved(model, object, std::string(trim(target)));
}

EditorObject* set_textbox_text(EditorModel& model, std::string_view object_name, std::string_view text,
                               SyncName sync_name) {
  EditorObject* textbox = get_object(model, object_name);
  if (textbox == nullptr || textbox->kind != KIND_TEXTBOX) {
    textbox = nullptr;
    // The first lookup can land on another kind: with a line "Score" listed before a textbox
    // "Score", the bare name gives the line. This second pass looks at textboxes only and ignores
    // any kind in the reference.
    const std::string name = parse_object_key(object_name).name;
    for (const ObjectPtr& object : model.current().objects) {
      if (object->kind == KIND_TEXTBOX && object->name == name) {
        textbox = object.get();
        break;
      }
    }
  }
  if (textbox == nullptr) return nullptr;
  textbox->text = std::string(text);
  // The text must be stored first, because the sync derives the name from it. Afterwards the
  // textbox may no longer answer to the name passed in, so callers should keep the returned
  // pointer.
  if (sync_name == SyncName::Yes) sync_textbox_name_from_text(model, *textbox);
  return textbox;
}

// ---- lookup and selection -----------------------------------------------------------------------

EditorObject* get_object(EditorModel& model, std::string_view name, std::string_view kind) {
  if (name.empty()) return nullptr;
  return first_match(model.current(), lookup_target(name, kind));
}

EditorObject* find_object_anywhere(EditorModel& model, std::string_view name, std::string_view kind) {
  // The current state is searched first, so its object wins over one of the same name elsewhere in
  // the forest.
  if (EditorObject* found = get_object(model, name, kind)) return found;
  // An empty name also makes get_object fail, and must not go on to the forest search.
  if (name.empty()) return nullptr;
  return search_forest(model.states, lookup_target(name, kind));
}

std::vector<EditorObject*> objects_named(EditorModel& model, std::string_view name) {
  std::vector<EditorObject*> found;
  EditorState& state = model.current();
  if (model.at_forest_root() || name.empty()) return found;
  // Any kind in the reference is dropped, so the result can mix kinds. The pointers are borrowed
  // from the state and end with the objects.
  const std::string wanted = parse_object_key(name).name;
  for (const ObjectPtr& object : state.objects) {
    if (object->name == wanted) found.push_back(object.get());
  }
  return found;
}

void select_object(EditorModel& model, std::string_view name) {
  if (const EditorObject* object = get_object(model, name)) {
    model.selected_object = object_key(*object);
  } else {
    // Text that matches nothing in the current state is kept as given. Code that reads the
    // selection must therefore expect its lookup to fail.
    model.selected_object = std::string(name);
  }
}

void select_hitbox(EditorModel& model, std::string_view name) { model.selected_hitbox = std::string(name); }

void clear_object_selection(EditorModel& model) {
  model.selected_object.reset();
  model.selected_hitbox.reset();
}

// ---- creation -----------------------------------------------------------------------------------

EditorObject* add_object(EditorModel& model, std::string_view kind, const TextboxOptions& options) {
  // Only a textbox is told apart here. Any other kind gives a generic object and ignores the
  // options; lines, triangles, rectangles, lists and textures have creators of their own.
  if (kind == KIND_TEXTBOX) return add_textbox(model, options);
  return add_generic(model);
}

EditorObject* add_textbox(EditorModel& model, const TextboxOptions& options) {
  model.current();
  if (model.at_forest_root()) return nullptr;
  EditorObject o;
  o.name = unique_name_for_kind(model, KIND_TEXTBOX, options.text);
  o.kind = std::string(KIND_TEXTBOX);
  o.x = 500.0;
  o.y = 480.0;
  o.rotation = 0.0;
  o.layer = 1;
  o.text = options.text;
  o.font_type = ascii_lower(options.font_type);
  o.font_size = options.font_size;
  o.color = options.color;
  o.bold = options.bold;
  o.underlined = options.underlined;
  o.border = options.border;
  o.font_effect = options.font_effect;
  o.transparency = options.transparency;
  o.text_layers = std::max(1, options.text_layers);
  // Without layer colours the list starts as one solid entry in the text colour, so it is never
  // empty when ensure_text_layer_colors gets the object.
  o.text_layer_colors = options.text_layer_colors.empty() ? ColorList{ColorSpec::solid(options.color)}
                                                          : options.text_layer_colors;
  o.text_layer_gaps = options.text_layer_gaps;
  o.pad_top = options.pad_top;
  o.pad_bottom = options.pad_bottom;
  o.pad_left = options.pad_left;
  o.pad_right = options.pad_right;
  o.corner_radius = std::max(0.0, options.corner_radius);
  ensure_text_layer_colors(o);
  EditorObject& placed = place_new_object(model, std::move(o));
  log_created(placed);
  return &placed;
}

EditorObject* add_line(EditorModel& model, const LineOptions& options) {
  model.current();
  if (model.at_forest_root()) return nullptr;
  EditorObject o;
  o.name = model.unique_name("line", "Line");
  o.kind = std::string(KIND_LINE);
  o.layer = 1;
  o.x0 = options.x0;
  o.y0 = options.y0;
  o.x1 = options.x1;
  o.y1 = options.y1;
  o.color = options.color;
  o.line_width = options.line_width;
  o.corner_radius = std::max(0.0, options.corner_radius);
  // Case and outer spaces are ignored, and any text other than the polar mode counts as endpoints.
  const bool polar = ascii_lower(trim(options.line_mode)) == LINE_MODE_POLAR;
  o.line_mode = std::string(polar ? LINE_MODE_POLAR : LINE_MODE_ENDPOINTS);
  // The mode decides which values lead. Polar mode stores the given angle and length before
  // syncing; endpoint mode syncs from the two points and never reads those options. The sync must
  // follow the coordinates set above.
  if (polar) {
    o.line_angle = options.line_angle;
    o.line_length = options.line_length;
    line_sync_from_polar(o);
  } else {
    line_sync_from_endpoints(o);
  }
  EditorObject& placed = place_new_object(model, std::move(o));
  log_created(placed);
  return &placed;
}

EditorObject* add_triangle(EditorModel& model, const TriangleOptions& options) {
  model.current();
  if (model.at_forest_root()) return nullptr;
  EditorObject o;
  o.name = model.unique_name("tri", "Tri");
  o.kind = std::string(KIND_TRIANGLE);
  o.layer = 1;
  o.tx0 = options.x0;
  o.ty0 = options.y0;
  o.tx1 = options.x1;
  o.ty1 = options.y1;
  o.tx2 = options.x2;
  o.ty2 = options.y2;
  o.color = options.color;
  // Clamped before ensure_tri_layer_colors runs, so that call sees a layer count from 1 to
  // MAX_LAYER_COUNT.
  o.tri_layers = std::clamp(options.tri_layers, 1, MAX_LAYER_COUNT);
  o.tri_fill = options.tri_fill;
  o.tri_width = std::max(1.0, options.tri_width);
  o.tri_layer_colors =
      options.tri_layer_colors.empty() ? ColorList{ColorSpec::solid(options.color)} : options.tri_layer_colors;
  o.tri_layer_gaps = options.tri_layer_gaps;
  o.corner_radius = std::max(0.0, options.corner_radius);
  ensure_tri_layer_colors(o);
  // Runs once all three corners are set, because they are its source.
  triangle_sync_from_points(o);
  EditorObject& placed = place_new_object(model, std::move(o));
  log_created(placed);
  return &placed;
}

EditorObject* add_rectangle(EditorModel& model, const RectangleOptions& options) {
  model.current();
  if (model.at_forest_root()) return nullptr;
  EditorObject o;
  o.name = model.unique_name("rect", "Rect");
  o.kind = std::string(KIND_RECTANGLE);
  o.layer = 1;
  o.x = options.x;
  o.y = options.y;
  o.rect_w = std::max(1.0, options.w);
  o.rect_h = std::max(1.0, options.h);
  o.rotation = options.rotation;
  o.color = options.color;
  o.rect_layers = std::clamp(options.rect_layers, 1, MAX_LAYER_COUNT);
  o.rect_fill = options.rect_fill;
  o.rect_width = std::max(1.0, options.rect_width);
  // Half the shorter side is the largest radius: a 100 by 40 rectangle given 30 gets 20. Both
  // sides were raised to at least 1 above, so the upper bound is at least 0.5 and never falls
  // below the lower one, which std::clamp requires.
  o.corner_radius = std::clamp(options.corner_radius, 0.0, std::min(o.rect_w, o.rect_h) / 2.0);
  o.rect_layer_colors =
      options.rect_layer_colors.empty() ? ColorList{ColorSpec::solid(options.color)} : options.rect_layer_colors;
  o.rect_layer_gaps = options.rect_layer_gaps;
  ensure_rect_layer_colors(o);
  // Needs the centre, size and rotation in place, so it comes after them and before the object is
  // moved into the state.
  rectangle_sync_from_center(o);
  EditorObject& placed = place_new_object(model, std::move(o));
  log_created(placed);
  return &placed;
}

EditorObject* add_list(EditorModel& model, const ListOptions& options) {
  model.current();
  if (model.at_forest_root()) return nullptr;
  const std::string list_type = normalize_list_type(options.list_type);
  const ListTypePreset* preset = find_list_type_preset(list_type);
  if (preset == nullptr) preset = find_list_type_preset(LIST_TYPE_FRIENDS);
  const int row_limit = preset->max_items;

  TextRows rows;
  // Items given by the caller win even when they are an empty set, which makes a friends list
  // without sample rows. A dropdown without items has no rows at this point.
  if (options.items) {
    rows = *options.items;
  } else if (list_type == LIST_TYPE_FRIENDS || list_type == LIST_TYPE_FRIENDS_SEARCH) {
    rows = build_friends_list_items(row_limit);
  }
  // The limit is raised to 0 before the cast, since a negative int would turn into a huge size_t
  // and cut nothing. With a limit of 100, a list of 130 rows keeps the first 100.
  if (rows.size() > static_cast<size_t>(std::max(0, row_limit))) rows.resize(static_cast<size_t>(std::max(0, row_limit)));

  EditorObject o;
  o.name = model.unique_name("list", "List");
  o.kind = std::string(KIND_LIST);
  for (const ListColorSlot& slot : LIST_COLOR_SLOTS) {
    const auto given = options.colors.find(slot.name);
    o.*(slot.field) = given != options.colors.end() ? given->second : slot.fallback;
  }
  o.has_hitbox = options.list_title_btn;
  o.x = options.x;
  o.y = options.y;
  o.layer = 1;
  o.font_type = options.font_type.empty() ? std::string("arial") : ascii_lower(options.font_type);
  // Zero means no size was chosen and gives 18; any other value is held between 8 and 80, so 5
  // becomes 8.
  o.font_size = options.font_size == 0.0 ? 18.0 : std::clamp(options.font_size, 8.0, 80.0);
  o.list_type = list_type;
  o.list_title = list_type == LIST_TYPE_FRIENDS_SEARCH ? std::string("Friends List")
                 : preset->title.empty()             ? std::string("List")
                                                     : std::string(preset->title);
  o.list_columns.assign(preset->columns.begin(), preset->columns.end());
  o.list_items = std::move(rows);
  o.list_scroll = 0;
  o.list_selected_row = -1;
  o.list_friends_mode = "base";
  o.list_friends_query.clear();
  o.list_friends_query_focus = false;
  o.list_friends_base_items.clear();
  // Zero stands for the default of 12 shown rows; otherwise -3 becomes 1 and 150 becomes 100.
  o.list_rows = options.list_rows == 0 ? 12 : std::clamp(options.list_rows, 1, 100);
  o.list_wrap = options.list_wrap;
  o.list_show_title = preset->show_title;
  o.list_show_header = preset->show_header;
  o.list_dropdown_open = false;
  // A starting size, so the list has usable dimensions even if the list_metrics hook is unset or
  // fails.
  o.list_w = o.list_h = o.rect_w = o.rect_h = 200.0;
  o.list_title_btn = options.list_title_btn;
  // Comes after the fields above because it rewrites and clamps several of them, so the preset has
  // the last word. The hooks then work on the list as the preset left it.
  apply_list_type_preset(o);
  run_hook(object_hooks().ensure_list_colors, o);
  run_hook(object_hooks().list_metrics, o);

  EditorObject& placed = place_new_object(model, std::move(o));
  model_log("create", placed.name + " kind=list type=" + placed.list_type +
                          " items=" + std::to_string(placed.list_items.size()) +
                          " vis_rows=" + std::to_string(placed.list_rows) + " wrap=" +
                          std::string(truth_text(placed.list_wrap)) + " size=" + whole_text(placed.list_w) + "x" +
                          whole_text(placed.list_h) + " tags=" + tags_text(placed.condition_tags));
  return &placed;
}

EditorObject* add_texture(EditorModel& model, const TextureOptions& options) {
  model.current();
  if (model.at_forest_root()) return nullptr;
  const std::string path(trim(options.path));
  // A blank path is refused before unique_name is called, so a failed attempt asks for no name.
  if (path.empty()) return nullptr;
  EditorObject o;
  o.name = model.unique_name("texture", "Tex");
  o.kind = std::string(KIND_TEXTURE);
  o.layer = 1;
  o.x = options.x;
  o.y = options.y;
  o.rect_w = std::max(4.0, options.w);
  o.rect_h = std::max(4.0, options.h);
  o.rotation = options.rotation;
  o.texture_path = path;
  rectangle_sync_from_center(o);
  EditorObject& placed = place_new_object(model, std::move(o));
  model_log("create", placed.name + " kind=texture path=" + placed.texture_path + " size=" + whole_text(placed.rect_w) +
                          "x" + whole_text(placed.rect_h) + " tags=" + tags_text(placed.condition_tags));
  return &placed;
}

// ---- hitbox flag --------------------------------------------------------------------------------

bool toggle_object_hitbox(EditorModel& model, std::string_view name) {
  EditorObject* object = get_object(model, name);
  if (object == nullptr) return false;
  object->has_hitbox = !object->has_hitbox;
  const std::string key = object_key(*object);
  model.selected_object = key;
  // Only switching on selects the hitbox and sets up default actions; the object becomes selected
  // either way.
  if (object->has_hitbox) {
    model.selected_hitbox = key;
    ensure_default_hitbox_actions(object);
  }
  return true;
}

bool delete_hitbox(EditorModel& model, std::string_view name) {
  model.current();
  if (model.at_forest_root()) return false;
  std::string reference(name);
  // With no name given, the selected hitbox is tried before the selected object; delete_object
  // tries them the other way round.
  if (reference.empty() && model.selected_hitbox) reference = *model.selected_hitbox;
  if (reference.empty() && model.selected_object) reference = *model.selected_object;
  if (reference.empty()) return false;
  EditorObject* object = get_object(model, reference);
  if (object == nullptr || !object->has_hitbox) return false;
  object->has_hitbox = false;
  if (model.selected_hitbox) {
    const std::string& selected = *model.selected_hitbox;
    // The selection may be a key, the bare name or other text that leads to the same object, so
    // all three are tried. A selection of another object's hitbox is kept.
    if (selected == object_key(*object) || selected == object->name || get_object(model, selected) == object) {
      model.selected_hitbox.reset();
    }
  }
  return true;
}

// ---- deletion and order -------------------------------------------------------------------------

bool delete_object(EditorModel& model, std::string_view name) {
  EditorState& state = model.current();
  if (model.at_forest_root()) return false;
  std::string reference(name);
  if (reference.empty() && model.selected_object) reference = *model.selected_object;
  if (reference.empty() && model.selected_hitbox) reference = *model.selected_hitbox;
  if (reference.empty()) return false;
  const EditorObject* object = get_object(model, reference);
  if (object == nullptr) return false;
  // Removal is by address, so a second object with the same name and kind stays. The pointer
  // dangles from here on and must not be used again.
  std::erase_if(state.objects, [&](const ObjectPtr& o) { return o.get() == object; });
  // Looked up after the removal: a selection is dropped only if it no longer finds anything, and
  // one that still matches another object is kept.
  if (model.selected_object && get_object(model, *model.selected_object) == nullptr) model.selected_object.reset();
  if (model.selected_hitbox && get_object(model, *model.selected_hitbox) == nullptr) model.selected_hitbox.reset();
  // Runs last so that the groups are judged without the deleted object.
  prune_singleton_bind_groups(model);
  return true;
}

namespace {

// Both indices count positions in the filtered rows, not in the state's full object list. The
// addresses in ids tell the helper which objects those rows are.
bool reorder_rows(EditorModel& model, const std::vector<EditorObject*>& rows, int from_i, int to_i) {
  std::vector<const void*> ids(rows.begin(), rows.end());
  return reorder_named_subset(model.current().objects, ids, from_i, to_i);
}

}  // namespace

bool reorder_listable_objects(EditorModel& model, int from_i, int to_i) {
  model.current();
  if (model.at_forest_root()) return false;
  return reorder_rows(model, model.listable_objects(), from_i, to_i);
}

bool reorder_listable_hitboxes(EditorModel& model, int from_i, int to_i) {
  model.current();
  if (model.at_forest_root()) return false;
  return reorder_rows(model, model.listable_hitboxes(), from_i, to_i);
}

// ---- copying ------------------------------------------------------------------------------------

EditorObject* clone_object(EditorModel& model, const EditorObject* source, std::optional<std::string_view> name) {
  model.current();
  if (model.at_forest_root() || source == nullptr) return nullptr;
  // The copy is made through the stored record, so it shares nothing with the source and carries
  // over only what object_to_dict writes.
  Json stored = object_to_dict(*source);

  std::string clone_name;
  if (name) {
    // A name from the caller is used as it is, with no check that it is free; the other two
    // branches look for a free one.
    clone_name = std::string(*name);
  } else if (source->kind == KIND_TEXTBOX) {
    clone_name = unique_name_for_kind(model, KIND_TEXTBOX, source->text.empty() ? "New Text" : source->text);
  } else {
    const auto [allocator, prefix] = clone_allocator(source->kind);
    clone_name = model.unique_name(allocator, prefix);
  }
  stored["name"] = clone_name;
  // The source's tags and gate are cleared so that place_new_object can set those that apply now.
  // Otherwise a clone made under other conditions would keep the source's visibility.
  stored["condition_tags"] = Json::array();
  stored["show_when_var"] = "";
  stored["show_when_equals"] = 1;

  EditorObject copy;
  try {
    copy = object_from_dict(stored);
  } catch (const ConversionError& e) {
    // Only a record holding a number that is not finite cannot be read back.
    model_log("clone", std::string("could not copy ") + (source->name.empty() ? "?" : source->name) + ": " + e.what());
    return nullptr;
  }
  run_hook(object_hooks().clear_bake, copy);

  EditorObject& placed = place_new_object(model, std::move(copy));
  std::string line = placed.name + " kind=" + placed.kind + " tags=" + tags_text(placed.condition_tags);
  // The gate was cleared above, so a variable shown here was set while placing the clone and does
  // not come from the source.
  if (!placed.show_when_var.empty()) line += " var=" + placed.show_when_var + "==" + std::to_string(placed.show_when_equals);
  line += " (from " + (source->name.empty() ? std::string("?") : source->name) + ")";
  model_log("clone", line);
  return &placed;
}

}  // namespace morlo::model
