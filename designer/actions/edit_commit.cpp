// designer/actions/edit_commit.cpp — the commit of inline edits to their targets.
#include "designer/actions/edit_commit.h"

#include <algorithm>
#include <type_traits>

#include "common/log.h"
#include "common/utf8.h"
#include "designer/actions/conventions.h"
#include "designer/actions/create_params.h"
#include "designer/actions/field_apply.h"
#include "designer/actions/nudge.h"
#include "designer/actions/palette_sources.h"
#include "designer/actions/points_edits.h"
#include "designer/actions/typed_numbers.h"
#include "designer/model/games_library.h"
#include "designer/model/object_ops.h"
#include "designer/scene/object_geometry.h"
#include "designer/sprites/dirty.h"
#include "designer/sprites/edit_caret.h"

namespace morlo::actions {

namespace {

using model::EditorSettings;

// The bytes are the UTF-8 form of the right arrow, with a space on each side.
constexpr std::string_view ARROW = " \xE2\x86\x92 ";

// Builds the old-to-new part of the rename log lines: names A and B give 'A' → 'B'. Both names go
// through escape_log_text before the quotes are added.
std::string quoted(std::string_view a, std::string_view b) {
  return "'" + escape_log_text(a) + "'" + std::string(ARROW) + "'" + escape_log_text(b) + "'";
}

// An id that does not parse becomes -1 and fails the range check, so neither the bank nor the
// selected index changes. Text that does not read as a number counts as 0, which is then stored
// like any typed value.
void commit_bank(EditorSettings& settings, Session& session, std::string_view id, std::string_view text) {
  const int i = parse_index(id).value_or(-1);
  const long long value = read_bank_text(text).value_or(0);
  if (i >= 0 && i < static_cast<int>(model::NUMBER_BANK_SIZE)) {
    number_bank_set(settings, i, static_cast<double>(value));
    session.selected_num_index = i;
  }
  log_line("num", "bank[" + std::string(id) + "] = " + std::to_string(value));
  sprites::mark(session, sprites::STATES);
}

// The id is a position in the list that list_games returns at commit time, not the game's own id,
// which is looked up from that entry. Blank text turns into the name "Game".
void commit_game(Session& session, std::string_view id, std::string_view text) {
  guarded("rename game", "failed", false, [&] {
    const int i = parse_index(id).value_or(-1);
    const std::vector<model::GameEntry> games = model::list_games();
    if (i < 0 || i >= static_cast<int>(games.size())) return false;
    std::string name = trim_text(text);
    if (name.empty()) name = "Game";
    const model::GameEntry& game = games[static_cast<size_t>(i)];
    // The result holds the name the game ended up with, which is why the log shows it instead of
    // the typed one.
    if (const auto renamed = model::rename_game(game.id, name)) {
      log_line("rename", "game " + quoted(game.name, *renamed));
    } else {
      log_line("rename", "game failed for " + game.id);
    }
    return true;
  });
  sprites::mark(session, sprites::STATES, sprites::HEADER);
}

// The id is a row index into listable_states. The old name is copied before the rename because the
// state's own name changes under the reference, and the log, the link check and the restore on
// failure all need it.
void commit_state(EditorModel& model, Session& session, std::string_view id, std::string_view text) {
  const int i = parse_index(id).value_or(-1);
  auto& rows = model.listable_states();
  if (i >= 0 && i < static_cast<int>(rows.size())) {
    model::EditorState& state = *rows[static_cast<size_t>(i)];
    const std::string old = state.name;
    std::string name = trim_text(text);
    if (name.empty()) name = "State";
    try {
      model.rename_child_state(i, name);
      // A link that refers to this state by name has to follow the rename. It takes the name read
      // back from the state, and a throw from the rename skips this line, so the link then keeps
      // the old name.
      if (session.link_state_name == old) session.link_state_name = state.name;
      log_line("rename", "state " + quoted(old, state.name));
    } catch (const std::exception& e) {
      // Setting the name past the model would let two siblings share it and misroute navigation.
      state.name = old;
      log_line("rename state", e.what());
    }
  }
  sprites::mark(session, sprites::STATES, sprites::SCENE);
}

// The edit target carries the condition's old name, and that name is the key for every step here.
// Blank text falls back to it, so clearing the field does not produce an empty name.
void commit_condition(EditorModel& model, Session& session, std::string_view old, std::string_view text) {
  guarded("rename cond", "failed", false, [&] {
    std::string name = trim_text(text);
    if (name.empty()) name = std::string(old);
    auto& conds = model.current().conditions;
    const auto it = std::find_if(conds.begin(), conds.end(), [&](const auto& c) { return c.name == old; });
    // The position is noted before the rename because a search for the old name may find nothing
    // afterwards. The final name is then read back at that position, which relies on the rename
    // leaving the order of the conditions alone.
    const long long at = it == conds.end() ? -1 : it - conds.begin();
    model.rename_condition(old, name);
    const std::string final_name = at >= 0 ? model.current().conditions[static_cast<size_t>(at)].name : name;
    if (model.selected_condition == old) model.selected_condition = final_name;
    // erase returns the number removed, so the new name enters the multi-selection only if the old
    // one was in it.
    if (session.multi_conditions.erase(std::string(old))) session.multi_conditions.insert(final_name);
    return true;
  });
  sprites::mark(session, sprites::STATES);
}

void commit_variable(EditorModel& model, Session& session, std::string_view old, std::string_view text) {
  guarded("rename var", "failed", false, [&] {
    std::string name = trim_text(text);
    if (name.empty()) name = std::string(old);
    // The pointer is taken while the old name still resolves, and the final name is read through
    // it after the rename. This relies on rename_variable keeping the variable at the same
    // address; with no variable found, the typed name is used.
    model::EditorVariable* var = model.get_variable(old);
    model.rename_variable(old, name);
    const std::string final_name = var != nullptr ? var->name : name;
    if (model.selected_variable == old) model.selected_variable = final_name;
    if (session.multi_variables.erase(std::string(old))) session.multi_variables.insert(final_name);
    return true;
  });
  sprites::mark(session, sprites::STATES);
}

// Serves both the object and the hitbox rows. After a successful rename the object becomes the
// selected one under its new key, and hitbox decides whether the hitbox selection is set to that
// key as well.
void commit_object_rename(EditorModel& model, Session& session, std::string_view id, std::string_view text, bool hitbox) {
  EditorObject* o = resolve_obj(model, id);
  // Without a resolved object the old name is whatever follows the last slash: "a/b" gives "b". An
  // id with no slash is used whole, since npos + 1 wraps to 0.
  const std::string old = o != nullptr ? o->name : std::string(id.substr(id.rfind('/') + 1));
  // The key is built from the name, so it must be copied before the rename or the old entries
  // could not be found in the selection sets.
  const std::string old_key = o != nullptr ? model::object_key(*o) : std::string();
  try {
    std::string name = trim_text(text);
    if (name.empty()) name = old;
    const std::optional<std::string> renamed = model::rename_object(model, o != nullptr ? old_key : old, name);
    if (!renamed) {
      // Nothing was renamed, so nothing else is said: the selection keeps what it held.
      log_line("rename obj", "failed " + quoted(old, name));
      sprites::mark(session, sprites::STATES, sprites::SCENE, sprites::SELECTED);
      return;
    }
    name = *renamed;
    EditorObject* after = o != nullptr ? o : model::get_object(model, name);
    // The sets are cleared of the bare name, the old key and the id as it was passed, so that no
    // spelling of the old identity stays selected beside the new key.
    for (std::set<std::string>* set : {&session.multi_objects, &session.multi_hitboxes}) {
      set->erase(old);
      set->erase(old_key);
      set->erase(std::string(id));
    }
    if (after != nullptr) {
      const std::string new_key = model::object_key(*after);
      session.multi_objects.insert(new_key);
      model.selected_object = new_key;
      if (hitbox) {
        session.multi_hitboxes.insert(new_key);
        model.selected_hitbox = new_key;
      }
    }
    log_line("rename obj", quoted(old, name));
  } catch (const std::exception& e) {
    log_line("rename obj/hb", e.what());
  }
  sprites::mark(session, sprites::STATES, sprites::SCENE, sprites::SELECTED);
}

// Moves the selection to the textbox's new key and marks both keys.
void after_text_change(EditorModel& model, Session& session, EditorObject& t, const std::string& old_key,
                       const std::string& old_name) {
  // The old key and name must have been captured before the edit, since syncing a textbox's name
  // to its text can change both.
  retarget_selection_after_rename(model, session, t, old_key, old_name);
  sprites::mark(session, sprites::obj(model::object_key(t)), sprites::obj(old_key), sprites::SELECTED, sprites::STATES,
                sprites::SCENE);
}

// Sets the text through the model with name sync on. If that yields no object but the id had
// resolved to a textbox, the text is written directly and the name synced separately.
void commit_scene_text(EditorModel& model, Session& session, std::string_view id, std::string_view text) {
  EditorObject* o = resolve_obj(model, id);
  const std::string old_key = o != nullptr ? model::object_key(*o) : std::string(id);
  const std::string old_name = o != nullptr ? o->name : std::string();
  EditorObject* t = guarded("edit", "set text failed", static_cast<EditorObject*>(nullptr), [&] {
    return model::set_textbox_text(model, o != nullptr ? old_key : std::string(id), text, model::SyncName::Yes);
  });
  if (t == nullptr && o != nullptr && o->kind == model::KIND_TEXTBOX) {
    o->text = std::string(text);
    // The result is not checked: if the name cannot be synced, the typed text still stays and the
    // box is still refitted below.
    guarded("edit", "name sync failed", false, [&] { return model::sync_textbox_name_from_text(model, *o).has_value(); });
    t = o;
  }
  if (t == nullptr) {
    sprites::mark(session, sprites::obj(id), sprites::SELECTED);
    return;
  }
  // The geometry is refitted before anything is marked, because the new text decides the size of
  // the box.
  scene::refresh_object_geometry(t, scene::BoxFit::FitContent);
  after_text_change(model, session, *t, old_key, old_name);
}

// True for the fields that change how much room the content takes, including any whose name starts
// with "list_". For example, "pad_top" makes commit_sel refit the box, while a field outside this
// set leaves the explicit size alone.
bool content_field(std::string_view f) {
  return f == "text" || f == "font_size" || f == "font_type" || f == "pad_top" || f == "pad_bottom" ||
         f == "pad_left" || f == "pad_right" || f == "border_width" || f.starts_with("list_");
}

void commit_sel(EditorModel& model, Session& session, std::string_view field, std::string_view key, std::string_view text) {
  EditorObject* o = resolve_obj(model, key);
  const std::string old_key = o != nullptr ? model::object_key(*o) : std::string();
  const std::string old_name = o != nullptr ? o->name : std::string();
  apply_sel_field(model, key, field, text);
  // The object is looked up again after the field is applied. A changed name can make the old key
  // stop resolving, and then the pointer found at the start is used.
  EditorObject* t = o != nullptr ? resolve_obj(model, old_key) : nullptr;
  if (t == nullptr) t = o;
  // A typed box size is the user's own; only the content fields fit the box to the content.
  if (t != nullptr) {
    scene::refresh_object_geometry(t, content_field(field) ? scene::BoxFit::FitContent : scene::BoxFit::KeepExplicitBox);
  }
  // Only a textbox's text can carry its name along, so this case moves the selection and marks
  // both keys; other fields mark just the key that was passed.
  if (field == "text" && t != nullptr && t->kind == model::KIND_TEXTBOX) {
    after_text_change(model, session, *t, old_key, old_name);
    return;
  }
  sprites::mark(session, sprites::obj(key), sprites::SELECTED);
}

// Routes a modal field by its key. The keys for a whole group treat unreadable text as 0, whereas
// a single colour channel or layer gap is left unchanged when its index or value does not parse.
void commit_modal(EditorModel& model, Session& session, std::string_view key, std::string_view raw) {
  const std::string text = strip_degrees(raw);
  const std::optional<double> v = parse_number(text);
  // The exact "_all" keys must be tested before their prefixes, since "rgb_all" also starts with
  // "rgb_" and would otherwise be parsed as a channel index. The same holds for "layers_gap_all".
  if (key == "rgb_all") {
    set_rgb_all(session, v.value_or(0));
  } else if (key.starts_with("rgb_")) {
    const auto c = parse_index(key.substr(4));
    if (c && v) set_rgb_channel(session, *c, *v);
  } else if (key == "layers_gap_all") {
    set_layers_gap_all(session, v.value_or(0));
  } else if (key.starts_with("layers_gap_")) {
    // 11 is the length of "layers_gap_", so "layers_gap_3" yields index 3.
    const auto i = parse_index(key.substr(11));
    if (i && v) set_layers_gap(session, *i, *v);
  } else if (key == "All") {
    points_set_all(session, v.value_or(0), &model);
    sprites::mark(session, sprites::SCENE, sprites::SELECTED);
  } else {
    // This call gets the raw text, with any degree sign still in it, not the stripped copy.
    commit_points_field(session, &model, key, raw);
  }
  sprites::mark(session, sprites::MODAL);
}

// Writes to the session's draft values only. Unreadable text counts as 0 and is then clamped, so
// the line select draft, whose minimum is 1, becomes 1.
void commit_settings_field(Session& session, std::string_view ch_text, std::string_view text) {
  const double v = parse_number(keep_number_chars(text)).value_or(0);
  const std::optional<int> ch = parse_index(ch_text);
  if (ch == 0) {
    session.settings_draft_line_select = std::clamp(v, 1.0, 200.0);
  } else if (ch == 1) {
    session.settings_draft_corner_radius = std::clamp(v, 0.0, 200.0);
  } else if (ch && *ch >= 2 && *ch <= 4) {
    // Channels 2 to 4 map to entries 0 to 2 of the background. Typing 300 into channel 3 stores
    // 255 in bg[1], and the solid colour is rebuilt from all three entries, giving 1.0 for that
    // component.
    auto& bg = session.settings_draft_scene_bg_255;
    bg[static_cast<size_t>(*ch - 2)] = std::clamp(v, 0.0, 255.0);
    session.settings_draft_scene_bg_color_spec = ColorSpec::solid({bg[0] / 255.0, bg[1] / 255.0, bg[2] / 255.0});
  }
  session.settings_field = -1;
  sprites::mark(session, sprites::MODAL);
}

// Returns the part behind the prefix as a view into target, so target must outlive it. A target
// equal to the prefix gives an empty view, which still counts as a match.
std::optional<std::string_view> after(std::string_view target, std::string_view prefix) {
  if (!target.starts_with(prefix)) return std::nullopt;
  return target.substr(prefix.size());
}

}  // namespace

// Takes the pending edit out of the session and sends its text to the commit that the target's
// prefix names. A target that matches no branch drops the text. Each prefix ends at its first
// colon, so none is the start of another and the order of the tests does not matter.
void commit_edit(EditorModel& model, EditorSettings& settings, Session& session) {
  if (!session.editing_text) return;
  // The strings are moved into locals and the edit state is reset before any commit runs, so the
  // commits see a session that is no longer editing. The views passed on point into the local
  // target, not the cleared member.
  const std::string target = std::move(session.edit_target);
  const std::string text = std::move(session.edit_buffer);
  session.editing_text = false;
  session.edit_target.clear();
  session.edit_buffer.clear();
  session.edit_caret = 0;

  if (auto id = after(target, "num_bank:")) return commit_bank(settings, session, *id, text);
  if (auto id = after(target, "game:")) return commit_game(session, *id, text);
  if (auto id = after(target, "state:")) return commit_state(model, session, *id, text);
  if (auto id = after(target, "cond:")) return commit_condition(model, session, *id, text);
  if (auto id = after(target, "var:")) return commit_variable(model, session, *id, text);
  if (auto id = after(target, "obj:")) return commit_object_rename(model, session, *id, text, false);
  if (auto id = after(target, "hb:")) return commit_object_rename(model, session, *id, text, true);
  if (auto id = after(target, "scene_text:")) return commit_scene_text(model, session, *id, text);
  if (auto rest = after(target, "sel:")) {
    // Only the first colon splits, so the key may contain more of them: "sel:text:a:b" gives field
    // "text" and key "a:b". A missing colon or an empty half ends the commit with nothing changed.
    const size_t colon = rest->find(':');
    if (colon == std::string_view::npos) return;
    const std::string_view field = rest->substr(0, colon), key = rest->substr(colon + 1);
    if (field.empty() || key.empty()) return;
    return commit_sel(model, session, field, key, text);
  }
  if (auto key = after(target, "modal:")) return commit_modal(model, session, *key, text);
  if (auto ch = after(target, "settings_field:")) return commit_settings_field(session, *ch, text);
  if (target == "settings_bg_texture") {
    session.settings_draft_scene_bg_texture = trim_text(text);
    // Blank text clears the texture but leaves the background mode as it was.
    if (!session.settings_draft_scene_bg_texture.empty()) session.settings_draft_scene_bg_mode = "texture";
    sprites::mark(session, sprites::MODAL);
    return;
  }
  if (auto key = after(target, "param:")) return commit_param(model, settings, session, *key, text);
}

// Opens the inline editor on a textbox in the scene; objects of other kinds are ignored.
void begin_scene_textbox_edit(Session& session, EditorObject& o, EditorModel* model, std::optional<double> click_x) {
  if (o.kind != model::KIND_TEXTBOX) return;
  (void)model;  // the key is the object's own: kind, separator, name
  const std::string target = std::string(scene::EDIT_TARGET_SCENE_TEXT) + model::object_key(o);
  // Without a click position the caret goes to the end of the text, measured with utf8_length,
  // since the byte count would be too large for text outside ASCII.
  const long long caret = click_x ? caret_at_scene_click(o, click_x) : static_cast<long long>(utf8_length(o.text));
  sprites::begin_edit(session, target, o.text, caret);
  // Restarting the blink with the caret shown makes it visible at once.
  session.caret_visible = true;
  session.caret_blink_t = 0.0;
  log_line("edit", "scene text '" + o.name + "' caret=" + std::to_string(session.edit_caret));
}

// Passes the colour through unscaled, unlike set_rgb01, which divides by 255.
Rgb rgb01(const Rgb& color) { return color; }

// Sets the colour member whose name equals attr and returns true. An unknown name, or one whose
// member is not an Rgb, changes nothing and returns false.
bool set_rgb01(EditorSettings& settings, std::string_view attr, const scene::Rgb255& rgb) {
  bool set = false;
  // Each channel is clamped before the division, so {300, 51, -5} becomes {1.0, 0.2, 0.0}.
  const Rgb value = {std::clamp(rgb[0], 0, 255) / 255.0, std::clamp(rgb[1], 0, 255) / 255.0,
                     std::clamp(rgb[2], 0, 255) / 255.0};
  auto assign = [&](std::string_view name, auto& member) {
    // The check happens at compile time, so the assignment is discarded for members of other
    // types, where it might not compile.
    if constexpr (std::is_same_v<std::decay_t<decltype(member)>, ::morlo::Rgb>) {
      if (attr == name) member = value, set = true;
    }
  };
// The macro runs assign once for each listed settings field, with the field's own spelling as the
// name to compare, so attr must match the member name exactly.
#define MORLO_SET_RGB_FIELD(type, field, default_value) assign(#field, settings.field);
  MORLO_EDITOR_SETTINGS_FIELDS(MORLO_SET_RGB_FIELD)
#undef MORLO_SET_RGB_FIELD
  return set;
}

}  // namespace morlo::actions
