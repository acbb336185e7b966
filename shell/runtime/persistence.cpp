// shell/runtime/persistence.cpp — keeps the page conditions and the Friends/Chat conditions from
// wiping each other out, and caches the visible-object list of the played project.
//
// The cache key is the whole input of the visibility rules the client can change at run time: the
// current state, every condition flag, every variable value, the object count and a revision that
// each run-time write of tags or hide-when lists bumps. A page switch, a variable change or a
// screen's tag rewrite therefore always gives a fresh list.
#include <algorithm>

#include "designer/model/text_rules.h"
#include "shell/runtime/play_project.h"

namespace morlo::runtime {

namespace detail {

// Shared by the four wrappers that the install function puts on the model. The inner members hold
// the operations that were there before, and the wrappers call those to do the real work.
struct PersistState {
  model::SetActiveConditionsOp inner_set_active;
  model::SetConditionModeOp inner_set_mode;
  model::VisibleObjectsOp inner_visible;
  model::RunHitboxActionsOp inner_run_actions;
  ClientContext* context = nullptr;

  // The cache and its key.
  bool cached = false;
  // Used only for comparison, never dereferenced.
  const model::EditorState* key_state = nullptr;
  std::vector<std::uint8_t> key_flags;
  // The current state's variables first, then the global ones; key_matches reads them back in the
  // same order.
  std::vector<long long> key_values;
  std::size_t key_objects = 0;
  std::uint64_t key_revision = 0;
  // Counts tag and hide-when writes, which none of the other key parts can detect. Code that
  // changes such a list must call note_visibility_changed, or the old list is served again.
  std::uint64_t revision = 0;
  std::vector<EditorObject*> list;

  bool key_matches(EditorModel& m) {
    if (!cached) return false;
    model::EditorState& s = m.current();
    if (&s != key_state || s.objects.size() != key_objects || revision != key_revision) return false;
    if (s.conditions.size() != key_flags.size()) return false;
    for (std::size_t i = 0; i < s.conditions.size(); ++i) {
      if (static_cast<std::uint8_t>(s.conditions[i].active) != key_flags[i]) return false;
    }
    std::size_t k = 0;
    const std::size_t n_values = s.variables.size() + m.global_variables.size();
    // Checked before the loops, so k cannot run past the stored values.
    if (n_values != key_values.size()) return false;
    for (const auto& v : s.variables) {
      if (v.value != key_values[k++]) return false;
    }
    for (const auto& v : m.global_variables) {
      if (v.value != key_values[k++]) return false;
    }
    return true;
  }

  // Must record the same inputs in the same order as key_matches compares them; a new input to the
  // visibility rules needs adding to both.
  void store_key(EditorModel& m) {
    model::EditorState& s = m.current();
    key_state = &s;
    key_objects = s.objects.size();
    key_revision = revision;
    key_flags.clear();
    for (const auto& c : s.conditions) key_flags.push_back(static_cast<std::uint8_t>(c.active));
    key_values.clear();
    for (const auto& v : s.variables) key_values.push_back(v.value);
    for (const auto& v : m.global_variables) key_values.push_back(v.value);
    cached = true;
  }

  const std::vector<EditorObject*>& visible(EditorModel& m) {
    if (key_matches(m)) return list;
    // The list is computed before the key is stored. If the inner call throws, the old list and
    // its old key still belong together and the next call tries again. The reference returned
    // shows new contents after a later refill.
    list = inner_visible(m);
    store_key(m);
    return list;
  }
};

}  // namespace detail

namespace {

using Names = std::vector<std::string>;

bool contains(const Names& names, std::string_view n) { return std::find(names.begin(), names.end(), n) != names.end(); }

template <std::size_t N>
Names on_among(const Names& active, const std::array<std::string_view, N>& group) {
  // The result follows the group's order, not the order in which the conditions are active.
  Names out;
  for (std::string_view g : group) {
    if (contains(active, g)) out.emplace_back(g);
  }
  return out;
}

bool auth_on(const Names& active) { return contains(active, "Login") || contains(active, "Register"); }

// Writes the first condition of that name directly, past the model's operations. An unknown name
// changes nothing.
void set_flag_exact(EditorModel& m, std::string_view name, bool on) {
  for (auto& c : m.current().conditions) {
    if (c.name == name) {
      c.active = on;
      return;
    }
  }
}

// Calls the inner operation rather than the model's, so a restore does not enter the set_mode
// wrapper again. The direct flag write covers an inner call that fails or throws.
void restore(detail::PersistState& st, EditorModel& m, std::string_view name) {
  bool done = false;
  try {
    done = st.inner_set_mode(m, name, "on");
  } catch (...) {
    done = false;
  }
  if (!done) set_flag_exact(m, name, true);
}

// Compares the conditions before and after the object's actions, then repairs what the actions
// wiped. For example, {Home, Friends List} with a click that leaves only Store ends as {Store,
// Friends List}.
bool run_actions(detail::PersistState& st, EditorModel& m, EditorObject* obj, std::string_view event) {
  const Names before = m.active_condition_names();
  const Names pages_before = on_among(before, PAGE_CONDITIONS);
  const Names modes_before = on_among(before, FRIENDS_CHAT_MODE_CONDITIONS);
  const Names dialogs_before = on_among(before, FRIENDS_DIALOG_CONDITIONS);
  // Only a click can navigate; for another event the target is empty, and the pages are merely
  // restored if none is left on.
  const std::string_view target = event == "click" ? page_target_from_object(obj) : std::string_view{};
  const std::string target_copy(target);
  const bool result = st.inner_run_actions(m, obj, event);
  Names after = m.active_condition_names();
  // On Login or Register nothing is brought back, so Friends/Chat stays as the actions left it.
  if (auth_on(after)) return result;
  if (!target_copy.empty()) {
    for (std::string_view page : PAGE_CONDITIONS) {
      // Walks all the pages so that the target ends up on and the others off, whatever the actions
      // themselves did.
      const bool want = page == target_copy;
      bool done = false;
      try {
        done = st.inner_set_mode(m, page, want ? "on" : "off");
      } catch (...) {
        done = false;
      }
      if (!done) set_flag_exact(m, page, want);
    }
    // Read again because the loop above may have changed more than the page flags; the checks
    // below need the present state.
    after = m.active_condition_names();
  } else if (!pages_before.empty() && on_among(after, PAGE_CONDITIONS).empty()) {
    for (const auto& p : pages_before) restore(st, m, p);
  }
  // Restores only when no mode is left, so an action that switches from one mode to another is
  // respected.
  if (!modes_before.empty() && on_among(after, FRIENDS_CHAT_MODE_CONDITIONS).empty()) {
    for (const auto& p : modes_before) restore(st, m, p);
  }
  for (const auto& d : dialogs_before) {
    // A dialog that was on is put back even if the actions closed it. Closing one takes a later
    // call that sets its condition by name, which set_mode lets through.
    if (!contains(after, d)) restore(st, m, d);
  }
  return result;
}

void set_active(detail::PersistState& st, EditorModel& m, std::span<const std::string> names) {
  Names wanted;
  for (const auto& n : names) {
    if (!n.empty()) wanted.push_back(n);
  }
  // An empty request clears everything and an auth page starts afresh, so both go through
  // unchanged with nothing carried over.
  if (wanted.empty() || auth_on(wanted)) {
    st.inner_set_active(m, names);
    return;
  }
  const Names active = m.active_condition_names();
  bool wants_mode = false;
  for (const auto& w : wanted) wants_mode = wants_mode || name_in(FRIENDS_CHAT_MODE_CONDITIONS, w);
  Names all = wanted;
  auto retain = [&](const Names& on) {
    for (const auto& n : on) {
      if (!contains(all, n)) all.push_back(n);
    }
  };
  // The current mode is carried over only if the caller names none; otherwise two modes would be
  // on together. With Friends List active, a request for {Store} becomes {Store, Friends List}.
  if (!wants_mode) retain(on_among(active, FRIENDS_CHAT_MODE_CONDITIONS));
  // Open dialogs and password or confirmation conditions are carried over even when the request
  // names a mode.
  retain(on_among(active, FRIENDS_DIALOG_CONDITIONS));
  retain(on_among(active, CHANGE_PASSWORD_CONDITION_TAGS));
  retain(on_among(active, std::array<std::string_view, 2>{PURCHASE_SURE_CONDITION, EVENTS_SURE_CONDITION}));
  st.inner_set_active(m, all);
}

bool set_mode(detail::PersistState& st, EditorModel& m, std::string_view name, std::string_view mode) {
  const Names before = m.active_condition_names();
  const Names modes_before = on_among(before, FRIENDS_CHAT_MODE_CONDITIONS);
  const Names dialogs_before = on_among(before, FRIENDS_DIALOG_CONDITIONS);
  // Copied because name is only a view and is read again after the inner call has changed the
  // model.
  const std::string name_copy(name);
  const bool result = st.inner_set_mode(m, name, mode);
  // A caller who sets a mode or dialog by name means it, so the repair below must not undo the
  // change.
  if (is_auth_page(name_copy) || name_in(FRIENDS_CHAT_PERSIST_CONDITIONS, name_copy)) return result;
  const Names after = m.active_condition_names();
  if (auth_on(after)) return result;
  for (const auto& p : modes_before) {
    // The name being set is not a mode here, so each mode that went off did so as a side effect
    // and is restored, without the "none left" test that run_actions uses.
    if (!contains(after, p)) restore(st, m, p);
  }
  for (const auto& d : dialogs_before) {
    if (!contains(after, d)) restore(st, m, d);
  }
  return result;
}

std::string lower_trim(std::string_view s) { return model::ascii_lower(model::trim(s)); }

}  // namespace

void install_friends_chat_page_persist(PlayProject& project, ClientContext& context) {
  // A second call does nothing; wrapping twice would make each wrapper call another wrapper.
  if (!project.model || project.persist) return;
  auto st = std::make_shared<detail::PersistState>();
  st->context = &context;
  EditorModel& m = *project.model;
  std::weak_ptr<detail::PersistState> weak = st;
  // The wrappers hold the state weakly: the project owns it, and the model never outlives the project.
  st->inner_visible = m.replace_visible_objects([weak](EditorModel& model) {
    auto s = weak.lock();
    // If the state is gone, the wrapper falls back to the model's plain operation, which does not
    // lead back into the wrapper. The other three do the same.
    return s ? s->visible(model) : model.plain_visible_objects();
  });
  st->inner_run_actions = m.replace_run_hitbox_actions([weak](EditorModel& model, EditorObject* o, std::string_view e) {
    auto s = weak.lock();
    return s ? run_actions(*s, model, o, e) : model.plain_run_hitbox_actions(o, e);
  });
  st->inner_set_active = m.replace_set_active_conditions([weak](EditorModel& model, std::span<const std::string> n) {
    auto s = weak.lock();
    if (s) {
      set_active(*s, model, n);
    } else {
      model.plain_set_active_conditions(n);
    }
  });
  st->inner_set_mode = m.replace_set_condition_mode([weak](EditorModel& model, std::string_view n, std::string_view md) {
    auto s = weak.lock();
    return s ? set_mode(*s, model, n, md) : model.plain_set_condition_mode(n, md);
  });
  project.persist = std::move(st);
  context.print("[client] Friends/Chat persist across pages");
}

bool persist_installed(const PlayProject& project) { return static_cast<bool>(project.persist); }

const std::vector<EditorObject*>& visible(PlayProject& project) {
  if (!project.persist) {
    // The function returns a reference, so the uncached result needs storage that outlives the
    // call. The next uncached call on the same thread overwrites it, whichever project it is for.
    static thread_local std::vector<EditorObject*> uncached;
    uncached = project.model->visible_objects();
    return uncached;
  }
  return project.persist->visible(*project.model);
}

void note_visibility_changed(PlayProject& project) {
  if (project.persist) ++project.persist->revision;
}

// Tries the object's name, then its click actions, then its visible text. The views returned point
// into the constant name tables, so they outlive the object.
std::string_view page_target_from_object(const EditorObject* object) {
  if (!object) return {};
  if (std::string_view p = lookup(NAV_BUTTON_TO_PAGE, object->name); !p.empty()) return p;
  for (const auto& a : object->hitbox_actions) {
    if (!a.is_object()) continue;
    auto text_of = [&](const char* key) -> std::string {
      auto it = a.find(key);
      return it != a.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    // An action without an event counts as a click. One whose event is not a string reads as empty
    // and is skipped.
    std::string event = a.contains("event") ? lower_trim(text_of("event")) : "click";
    if (event != "click") continue;
    const std::string type = lower_trim(text_of("type"));
    if (type != "condition" && type != "toggle_condition" && type != "set_condition") continue;
    const std::string mode = lower_trim(text_of("mode"));
    // An empty or missing mode counts as turning the condition on; "off" does not navigate.
    if (mode != "on" && mode != "true" && mode != "1" && mode != "toggle" && !mode.empty()) continue;
    std::string target(model::trim(text_of("condition_id")));
    if (target.empty()) target = std::string(model::trim(text_of("condition")));
    for (std::string_view page : PAGE_CONDITIONS) {
      // A target that is not a page does not end the search; the next action is tried.
      if (page == target) return page;
    }
  }
  const std::string_view text = model::trim(object->text);
  for (std::string_view page : PAGE_CONDITIONS) {
    // The text must equal a condition name exactly: "Store" matches, but "Events" does not,
    // because that page is called "Events Base".
    if (page == text) return page;
  }
  return {};
}

void set_condition(EditorModel& model, std::string_view name, bool on) {
  bool found = false;
  try {
    // Goes through the model's operation, so once the wrappers are installed the Friends/Chat
    // repair applies here as well.
    found = model.set_condition_mode(name, on ? "on" : "off");
  } catch (...) {
    found = false;
  }
  if (!found) set_flag_exact(model, name, on);
}

bool cond_on(EditorModel& model, std::string_view name) {
  // Answers false at the forest root before current() is asked for.
  if (model.at_forest_root()) return false;
  for (const auto& c : model.current().conditions) {
    if (c.active && c.name == name) return true;
  }
  return false;
}

}  // namespace morlo::runtime
