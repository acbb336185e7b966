// designer/actions/selection.cpp — the selection model: one set of object keys with a primary, the
// hitbox selection that follows it, and the bind-group and condition filters every change applies.
#include "designer/actions/selection.h"

#include <algorithm>
#include <vector>

#include "common/log.h"
#include "designer/actions/conventions.h"
#include "designer/actions/state_index.h"
#include "designer/model/bind_groups.h"
#include "designer/model/object_ops.h"
#include "designer/scene/object_bake.h"
#include "designer/scene/picking.h"
#include "designer/sprites/dirty.h"

namespace morlo::actions {

namespace {

// The primary, as its key when it resolves.
std::optional<std::string> primary_key(EditorModel& model, const StateIndex& ix) {
  if (!model.selected_object || model.selected_object->empty()) return std::nullopt;
  if (EditorObject* o = ix.find(*model.selected_object)) return obj_key(*o);
  return *model.selected_object;
}

void set_primary(EditorModel& model, const std::optional<std::string>& key) {
  if (key) {
    model::select_object(model, *key);
  } else {
    model.selected_object.reset();
  }
}

// Sorted keys without repeats, as a flat list: the snapshots a selection change compares.
using KeyList = std::vector<std::string>;

void sort_unique(KeyList& keys) {
  if (!std::is_sorted(keys.begin(), keys.end())) std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
}

KeySet to_set(KeyList& keys) { return KeySet(std::make_move_iterator(keys.begin()), std::make_move_iterator(keys.end())); }

// Seed positions -> the key owners they stand for (each object taken once under the object its key
// finds), bind-widened first with expand, condition-active (and scene-pickable with scene_only)
// ones only, in key order. A reference finds the first object of its name or key, which is always
// its key's owner, so the positions of resolved references need no widening step of their own.
std::vector<uint32_t> chosen_owners(EditorModel& model, const StateIndex& ix, std::span<const uint32_t> seed,
                                    bool expand, bool scene_only) {
  std::vector<uint8_t> taken(ix.size(), 0);
  std::vector<uint8_t> widened(expand ? ix.size() : 0, 0);  // by a group's first member
  std::vector<uint32_t> owners;
  owners.reserve(seed.size());
  const auto take = [&](uint32_t position) {
    const uint32_t owner = ix.key_owner(position);
    if (taken[owner]) return;
    taken[owner] = 1;
    // A pickable object's condition tags pass, so with scene_only the pick gate alone decides.
    if (scene_only ? !ix.scene_pickable(model, owner) : !ix.condition_active(model, owner)) return;
    owners.push_back(owner);
  };
  for (const uint32_t at : seed) {
    take(at);
    if (!expand) continue;
    const std::span<const uint32_t> partners = ix.bind_partners(at);
    if (partners.empty() || widened[partners.front()]) continue;
    widened[partners.front()] = 1;
    for (const uint32_t other : partners) take(other);
  }
  // Owners have distinct keys, so the order is strict.
  std::sort(owners.begin(), owners.end(), [&](uint32_t a, uint32_t b) { return ix.key_at(a) < ix.key_at(b); });
  return owners;
}

template <class Refs>
std::vector<uint32_t> positions_of(const StateIndex& ix, const Refs& references) {
  std::vector<uint32_t> out;
  out.reserve(references.size());
  for (const std::string& r : references) {
    if (const uint32_t at = ix.position_of(r); at != StateIndex::NONE) out.push_back(at);
  }
  return out;
}

KeyList keys_at(const StateIndex& ix, std::span<const uint32_t> positions) {
  KeyList keys;
  keys.reserve(positions.size());
  for (const uint32_t at : positions) keys.emplace_back(ix.key_at(at));
  return keys;
}

// References -> condition-active keys (and scene-pickable ones with scene_only), bind-widened first
// with expand, sorted: the keys a lookup of each widened reference would give.
template <class Refs>
KeyList seed_keys(EditorModel& model, const StateIndex& ix, const Refs& seed, bool expand, bool scene_only) {
  return keys_at(ix, chosen_owners(model, ix, positions_of(ix, seed), expand, scene_only));
}

template <class Refs>
KeySet filter_active(EditorModel& model, const StateIndex& ix, const Refs& references, bool scene_only) {
  KeyList keys = seed_keys(model, ix, references, false, scene_only);
  return to_set(keys);
}

template <class Refs>
KeySet filtered_seed(EditorModel& model, const StateIndex& ix, const Refs& seed, bool expand, bool scene_only) {
  KeyList keys = seed_keys(model, ix, seed, expand, scene_only);
  return to_set(keys);
}

// Makes the set hold exactly the sorted keys, keeping the entries it already holds: a selection
// that changes a little costs only the change.
void assign_keys(KeySet& set, const KeyList& keys) {
  auto at = set.begin();
  auto k = keys.begin();
  while (at != set.end() || k != keys.end()) {
    if (k == keys.end() || (at != set.end() && *at < *k)) {
      at = set.erase(at);
    } else if (at == set.end() || *k < *at) {
      set.insert(at, *k++);
    } else {
      ++at;
      ++k;
    }
  }
}

// A reference as the key of the object it finds, as it stands when it finds none. A reference in
// key form stands for itself either way (the object it finds has exactly that kind and name), so it
// needs no lookup.
std::string key_of_reference(const StateIndex& ix, const std::string& ref) {
  if (const size_t sep = ref.find(model::OBJECT_KEY_SEP); sep != std::string::npos && sep > 0) return ref;
  const EditorObject* o = ix.find(ref);
  return o ? obj_key(*o) : ref;
}

// The selection and primary as keys where they resolve, as they stand where not.
KeyList snapshot_of(EditorModel& model, const Session& session, const StateIndex& ix) {
  KeyList out;
  out.reserve(session.multi_objects.size() + 1);
  for (const std::string& m : session.multi_objects) {
    if (!m.empty()) out.push_back(key_of_reference(ix, m));
  }
  // Members are nearly always keys already, so the list comes out sorted; the primary is placed
  // rather than sorted in.
  sort_unique(out);
  if (model.selected_object && !model.selected_object->empty()) {
    std::string key = key_of_reference(ix, *model.selected_object);
    if (const auto at = std::lower_bound(out.begin(), out.end(), key); at == out.end() || *at != key) {
      out.insert(at, std::move(key));
    }
  }
  return out;
}

KeySet drag_set(EditorModel& model, const Session& session, const StateIndex& ix) {
  std::vector<std::string> seed(session.multi_objects.begin(), session.multi_objects.end());
  if (model.selected_object && !model.selected_object->empty()) seed.push_back(*model.selected_object);
  return filtered_seed(model, ix, seed, true, false);
}

void sync_hitboxes(EditorModel& model, Session& session, const StateIndex& ix) {
  // Only members with a hitbox land in the set, so the members are visited without building the
  // whole snapshot first.
  KeySet hit;
  const auto visit = [&](const std::string& ref) {
    if (EditorObject* o = ix.find(ref); o && o->has_hitbox) hit.insert(hit.end(), obj_key(*o));
  };
  for (const std::string& m : session.multi_objects) visit(m);
  if (model.selected_object) visit(*model.selected_object);
  session.multi_hitboxes = hit;
  std::optional<std::string> primary_hit;
  if (model.selected_object) {
    if (EditorObject* po = ix.find(*model.selected_object); po && po->has_hitbox) primary_hit = obj_key(*po);
  }
  if (!primary_hit && !hit.empty()) primary_hit = *hit.begin();
  model.selected_hitbox = primary_hit;
}

}  // namespace

std::string obj_key(const EditorObject& object) { return model::object_key(object); }

EditorObject* resolve_obj(EditorModel& model, std::string_view reference, bool anywhere) {
  if (reference.empty()) return nullptr;
  return anywhere ? model::find_object_anywhere(model, reference) : model::get_object(model, reference);
}

bool is_obj_selected(EditorModel& model, const Session& session, const EditorObject& object) {
  const std::string key = obj_key(object);
  if (session.multi_objects.contains(key) || session.multi_objects.contains(object.name)) return true;
  if (!model.selected_object || model.selected_object->empty()) return false;
  const std::string& p = *model.selected_object;
  if (p == key || p == object.name) return true;
  return resolve_obj(model, p) == &object;
}

KeySet selection_snapshot(EditorModel& model, const Session& session) {
  KeyList keys = snapshot_of(model, session, StateIndex(model));
  return to_set(keys);
}

KeySet expand_binds(EditorModel& model, std::span<const std::string> references) {
  return model::expand_bound_names(model, references);
}

KeySet filter_condition_active_names(EditorModel& model, std::span<const std::string> references) {
  return filter_active(model, StateIndex(model), references, false);
}

KeySet filter_scene_pickable_names(EditorModel& model, std::span<const std::string> references) {
  return filter_active(model, StateIndex(model), references, true);
}

KeySet drag_object_names(EditorModel& model, const Session& session) {
  return drag_set(model, session, StateIndex(model));
}

std::optional<std::string> object_at_point(EditorModel& model, double x, double y) {
  const std::vector<EditorObject*> stack = scene::objects_at_point(model, x, y);
  if (stack.empty()) return std::nullopt;
  return obj_key(*stack.back());
}

std::optional<std::string> cycle_object_at_point(EditorModel& model, const Session& session, double x, double y) {
  std::vector<EditorObject*> stack = scene::objects_at_point(model, x, y);
  if (stack.empty()) return std::nullopt;
  std::reverse(stack.begin(), stack.end());  // topmost first
  if (const std::optional<std::string> p = primary_key(model, StateIndex(model)); p && stack.size() > 1) {
    for (size_t i = 0; i < stack.size(); ++i) {
      if (obj_key(*stack[i]) == *p) return obj_key(*stack[(i + 1) % stack.size()]);
    }
  }
  return obj_key(*stack.front());
}

void select_objects(EditorModel& model, Session& session, std::span<const std::string> references,
                    const SelectOptions& options) {
  const StateIndex ix(model);
  select_objects(model, session, ix, positions_of(ix, references), options);
}

void select_objects(EditorModel& model, Session& session, const StateIndex& ix, std::span<const uint32_t> positions,
                    const SelectOptions& options) {
  const KeyList old_keys = snapshot_of(model, session, ix);
  std::vector<uint32_t> seed(positions.begin(), positions.end());
  if (options.additive) {
    for (const std::string& m : session.multi_objects) {
      if (const uint32_t at = ix.position_of(m); at != StateIndex::NONE) seed.push_back(at);
    }
    if (model.selected_object && !model.selected_object->empty()) {
      if (const uint32_t at = ix.position_of(*model.selected_object); at != StateIndex::NONE) seed.push_back(at);
    }
  }
  const std::optional<std::string> previous = primary_key(model, ix);
  const std::vector<uint32_t> owners = chosen_owners(model, ix, seed, options.expand_binds, options.scene_only);
  const KeyList chosen_keys = keys_at(ix, owners);
  assign_keys(session.multi_objects, chosen_keys);
  const KeySet& chosen = session.multi_objects;
  session.last_list_focus = "obj";

  std::optional<std::string> primary;
  if (options.primary) {
    if (EditorObject* o = ix.find(*options.primary); o && chosen.contains(obj_key(*o))) {
      primary = obj_key(*o);
    }
  }
  if (!primary && previous && chosen.contains(*previous)) primary = previous;
  if (!primary && !chosen.empty()) primary = *chosen.begin();
  set_primary(model, primary);
  if (primary && ix.find(*primary)) session.multi_objects.insert(*primary);

  // The primary is one of the chosen keys, so when every chosen key finds its own object again the
  // members are exactly the chosen owners: the hitboxes and the new snapshot follow from them
  // without resolving each member once more.
  const bool keys_find_themselves =
      std::all_of(owners.begin(), owners.end(), [&](uint32_t at) { return ix.key_finds_itself(at); }) &&
      (!model.selected_object || std::binary_search(chosen_keys.begin(), chosen_keys.end(), *model.selected_object));
  KeyList rebuilt;
  if (keys_find_themselves) {
    KeySet hit;
    std::optional<std::string> primary_hit;
    for (size_t i = 0; i < owners.size(); ++i) {
      if (!ix.has_hitbox(owners[i])) continue;
      hit.insert(hit.end(), chosen_keys[i]);
      if (model.selected_object && *model.selected_object == chosen_keys[i]) primary_hit = chosen_keys[i];
    }
    if (!primary_hit && !hit.empty()) primary_hit = *hit.begin();
    session.multi_hitboxes = std::move(hit);
    model.selected_hitbox = primary_hit;
  } else {
    sync_hitboxes(model, session, ix);
    rebuilt = snapshot_of(model, session, ix);
  }
  const KeyList& new_keys = keys_find_themselves ? chosen_keys : rebuilt;
  mark_selection(session, old_keys, new_keys);
  bake_leaving_selection(model, old_keys, new_keys);
  if (new_keys.size() > 1) {
    log_line("select", "multi=" + format_list(new_keys) + " primary=" + primary.value_or(""));
  }
}

void deselect_objects(EditorModel& model, Session& session, std::span<const std::string> references, bool expand) {
  const StateIndex ix(model);
  const KeyList old_keys = snapshot_of(model, session, ix);
  std::vector<std::string> refs(references.begin(), references.end());
  if (expand) {
    // Unresolved references stay so they can still leave the set as plain strings.
    const KeySet widened = expand_binds(model, references);
    refs.insert(refs.end(), widened.begin(), widened.end());
  }
  KeySet dropped;
  for (const std::string& r : refs) {
    if (r.empty()) continue;
    if (EditorObject* o = ix.find(r)) {
      const std::string key = obj_key(*o);
      session.multi_objects.erase(key);
      session.multi_objects.erase(o->name);
      session.multi_objects.erase(r);
      dropped.insert(key);
    } else {
      session.multi_objects.erase(r);
      dropped.insert(r);
    }
  }
  if (model.selected_object && !model.selected_object->empty()) {
    const std::string& p = *model.selected_object;
    EditorObject* po = ix.find(p);
    const bool gone = dropped.contains(p) || (po && (dropped.contains(obj_key(*po)) || dropped.contains(po->name)));
    if (gone) {
      if (session.multi_objects.empty()) {
        model.selected_object.reset();
      } else {
        set_primary(model, *session.multi_objects.begin());
      }
    }
  }
  sync_hitboxes(model, session, ix);
  const KeyList new_keys = snapshot_of(model, session, ix);
  mark_selection(session, old_keys, new_keys);
  bake_leaving_selection(model, old_keys, new_keys);
}

void toggle_object_multi(EditorModel& model, Session& session, std::string_view reference, bool expand) {
  EditorObject* o = resolve_obj(model, reference);
  if (!o || !scene::is_condition_active(model, o)) return;
  const std::string key = obj_key(*o);
  std::vector<std::string> seed = {key};
  const KeySet partners = filtered_seed(model, StateIndex(model), seed, expand, false);
  const std::vector<std::string> list(partners.begin(), partners.end());
  if (is_obj_selected(model, session, *o)) {
    deselect_objects(model, session, list, false);
    return;
  }
  std::optional<std::string> primary;
  if (model.selected_object && !model.selected_object->empty()) {
    const EditorObject* po = resolve_obj(model, *model.selected_object);
    primary = po ? obj_key(*po) : *model.selected_object;
    session.multi_objects.insert(*primary);
  } else {
    primary = key;
  }
  select_objects(model, session, list, {.primary = primary, .additive = true, .expand_binds = false});
}

void clear_object_selection(EditorModel& model, Session& session) {
  const KeyList old_keys = snapshot_of(model, session, StateIndex(model));
  model.selected_object.reset();
  session.multi_objects.clear();
  model.selected_hitbox.reset();
  session.multi_hitboxes.clear();
  mark_selection(session, old_keys, {});
  bake_leaving_selection(model, old_keys, {});
}

KeySet sync_selection_binds(EditorModel& model, Session& session) {
  const StateIndex ix(model);
  const KeySet set = drag_set(model, session, ix);
  session.multi_objects = set;
  const std::optional<std::string> p = primary_key(model, ix);
  if (p && !set.contains(*p)) {
    set_primary(model, set.empty() ? std::nullopt : std::optional<std::string>(*set.begin()));
  } else if (!p && !set.empty()) {
    set_primary(model, *set.begin());
  }
  sync_hitboxes(model, session, ix);
  return set;
}

bool prune_inactive_selection(EditorModel& model, Session& session) {
  const StateIndex ix(model);
  const KeyList snap = snapshot_of(model, session, ix);
  if (snap.empty()) return false;
  const KeyList active = seed_keys(model, ix, snap, false, false);
  if (active.size() == snap.size()) return false;
  assign_keys(session.multi_objects, active);
  const KeySet& kept = session.multi_objects;
  const std::optional<std::string> p = primary_key(model, ix);
  if (!p || !kept.contains(*p)) {
    set_primary(model, kept.empty() ? std::nullopt : std::optional<std::string>(*kept.begin()));
  }
  sync_hitboxes(model, session, ix);
  mark_selection(session, snap, snapshot_of(model, session, ix));
  return true;
}

void sync_hitbox_selection_from_objects(EditorModel& model, Session& session) {
  sync_hitboxes(model, session, StateIndex(model));
}

void retarget_selection_after_rename(EditorModel& model, Session& session, const EditorObject& object,
                                     std::string_view old_key, std::optional<std::string_view> old_name) {
  const std::string new_key = obj_key(object);
  for (std::set<std::string>* set : {&session.multi_objects, &session.multi_hitboxes}) {
    const bool had = set->contains(std::string(old_key)) || (old_name && set->contains(std::string(*old_name)));
    if (!had) continue;
    set->erase(std::string(old_key));
    if (old_name) set->erase(std::string(*old_name));
    set->insert(new_key);
  }
  auto repoint = [&](std::optional<std::string>& field) {
    if (!field || field->empty()) return;
    if (*field == old_key || (old_name && *field == *old_name) || resolve_obj(model, *field) == &object) {
      field = new_key;
    }
  };
  repoint(model.selected_object);
  repoint(model.selected_hitbox);
}

void mark_selection(Session& session, std::span<const std::string> old_keys, std::span<const std::string> new_keys) {
  // Both lists are sorted and their flags share one prefix, so walking their union in order puts
  // each flag right after the one before it: the hint keeps a big selection change linear.
  auto hint = session.dirty.begin();
  const auto flag = [&](const std::string& key) { hint = std::next(session.dirty.insert(hint, sprites::obj(key))); };
  auto a = old_keys.begin();
  auto b = new_keys.begin();
  while (a != old_keys.end() || b != new_keys.end()) {
    if (b == new_keys.end() || (a != old_keys.end() && *a < *b)) {
      flag(*a++);
    } else if (a == old_keys.end() || *b < *a) {
      flag(*b++);
    } else {
      flag(*a++);
      ++b;
    }
  }
  sprites::mark(session, sprites::SCENE_SEL, sprites::SELECTED, sprites::STATES);
}

void bake_leaving_selection(EditorModel& model, std::span<const std::string> old_keys,
                            std::span<const std::string> new_keys) {
  std::vector<std::string> leaving;
  std::set_difference(old_keys.begin(), old_keys.end(), new_keys.begin(), new_keys.end(), std::back_inserter(leaving));
  if (leaving.empty()) return;
  guarded("bake", "selection", 0, [&] { return scene::bake_objects_leaving_selection(&model, leaving); });
}

std::string apply_hide_when_toggle(EditorModel& model, EditorObject* object) {
  if (!object) return "[hide] no object";
  std::vector<std::string> active;
  try {
    active = model.active_condition_names();
  } catch (...) {
    active.clear();
  }
  if (active.empty()) return "[hide] turn ON at least one condition first (e.g. Login)";
  auto& list = object->hide_when_conditions;
  const bool all_in = std::all_of(active.begin(), active.end(), [&](const std::string& a) {
    return std::find(list.begin(), list.end(), a) != list.end();
  });
  const std::string who = object->kind + ":" + object->name;
  if (all_in) {
    std::erase_if(list, [&](const std::string& e) { return std::find(active.begin(), active.end(), e) != active.end(); });
    return "[hide] un-hide " + who + " for " + format_list(active) + " → " +
           (list.empty() ? std::string("(none)") : format_list(list));
  }
  for (const std::string& a : active) {
    if (std::find(list.begin(), list.end(), a) == list.end()) list.push_back(a);
  }
  return "[hide] " + who + " hidden while " + format_list(list) + " ON";
}

bool toggle_hide_assign_mode(Session& session) {
  session.hide_assign_mode = !session.hide_assign_mode;
  log_line("hide", session.hide_assign_mode
                       ? "assign mode ON — turn conditions on, then click objects to hide/un-hide them"
                       : "assign mode OFF");
  sprites::mark(session, sprites::STATES, sprites::SCENE, sprites::SELECTED);
  return session.hide_assign_mode;
}

}  // namespace morlo::actions
