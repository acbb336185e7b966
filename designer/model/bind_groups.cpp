// designer/model/bind_groups.cpp — reading, forming, dissolving and tidying bind groups.
#include "designer/model/bind_groups.h"

#include <algorithm>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "designer/model/object_ops.h"
#include "designer/model/text_rules.h"

namespace morlo::model {

namespace {

// Membership exists only as text on the objects, so each function here scans the current state
// instead of keeping a table of groups. Binding, unbinding and key expansion all go through
// expand_objects, which turns references into objects plus their partners; the callers then write
// the text or turn the objects into keys. Where the forest root matters, model.current() runs
// first, because it repairs the stored path before at_forest_root() is asked.
std::string group_id(const EditorObject& object) { return std::string(trim(object.bind_group)); }

// The referenced objects and their partners, each once, in the order they were reached. The state
// is indexed once (first object per name and per kind and name, members per group), so a large box
// of references costs one pass over the state instead of one per reference.
// A kind and name as views into an object, hashed together.
struct KindName {
  // Both views borrow from an object or from a parsed reference, so a key must not outlive the
  // text it was made from.
  std::string_view kind;
  std::string_view name;
  bool operator==(const KindName&) const = default;
};

// The second hash is mixed with the first instead of plainly xored, so swapping kind and name, or
// having them equal, does not collapse to one value.
struct KindNameHash {
  size_t operator()(const KindName& k) const {
    const size_t a = std::hash<std::string_view>{}(k.kind);
    return a ^ (std::hash<std::string_view>{}(k.name) + 0x9e3779b97f4a7c15ULL + (a << 6) + (a >> 2));
  }
};

// With A, C and B listed in that order in one group, the references {A, B} give A, C, B: A pulls
// in its partners and B then adds nothing. The pointers are borrowed from the state and last only
// as long as its objects.
std::vector<EditorObject*> expand_objects(EditorModel& model, std::span<const std::string> names) {
  std::vector<EditorObject*> found;
  EditorState& state = model.current();
  if (names.empty() || state.objects.empty()) return found;
  const size_t n = state.objects.size();
  std::unordered_map<std::string_view, EditorObject*> by_name(2 * n);
  std::unordered_map<KindName, EditorObject*, KindNameHash> by_key(2 * n);
  // Members per group, keyed by the trimmed group text, which lives as long as the objects do.
  std::unordered_map<std::string_view, std::vector<EditorObject*>> groups;
  for (const ObjectPtr& object : state.objects) {
    // try_emplace keeps the entry already there, so among objects of one name the first in list
    // order answers.
    by_name.try_emplace(object->name, object.get());
    by_key.try_emplace(KindName{object->kind, object->name}, object.get());
    if (const std::string_view group = trim(object->bind_group); !group.empty()) groups[group].push_back(object.get());
  }
  std::unordered_set<const EditorObject*> seen(2 * names.size());
  std::unordered_set<std::string_view> expanded;
  const auto add = [&](EditorObject* object) {
    if (seen.insert(object).second) found.push_back(object);
  };
  found.reserve(names.size());
  for (const std::string& name : names) {
    if (name.empty()) continue;
    const ObjectKeyView parsed = parse_object_key_view(name);
    EditorObject* object = nullptr;
    // A reference that carries a kind must match both parts; there is no fallback to the bare
    // name.
    if (parsed.kind) {
      const auto it = by_key.find(KindName{*parsed.kind, parsed.name});
      if (it != by_key.end()) object = it->second;
    } else if (const auto it = by_name.find(parsed.name); it != by_name.end()) {
      object = it->second;
    }
    if (object == nullptr) continue;
    add(object);
    const std::string_view group = trim(object->bind_group);
    // A group is walked for the first of its members that is referenced and skipped for the rest.
    if (group.empty() || !expanded.insert(group).second) continue;
    for (EditorObject* other : groups[group]) add(other);
  }
  return found;
}

}  // namespace

std::string bind_group_of(EditorModel& model, std::string_view name) {
  const EditorObject* object = get_object(model, name);
  return object == nullptr ? std::string() : group_id(*object);
}

std::vector<std::string> objects_in_bind_group(EditorModel& model, std::string_view group) {
  std::vector<std::string> keys;
  const std::string wanted(trim(group));
  EditorState& state = model.current();
  if (wanted.empty() || model.at_forest_root()) return keys;
  for (const ObjectPtr& object : state.objects) {
    if (group_id(*object) == wanted) keys.push_back(object_key(*object));
  }
  return keys;
}

std::set<std::string> expand_bound_names(EditorModel& model, std::span<const std::string> names) {
  std::set<std::string> keys;
  for (const EditorObject* object : expand_objects(model, names)) keys.insert(object_key(*object));
  return keys;
}

// Gaps are reused: with bind_1 and bind_3 held the answer is bind_2. The loop ends because only
// finitely many ids are held, and the empty id of ungrouped objects can never equal a candidate.
std::string alloc_bind_group(EditorModel& model) {
  EditorState& state = model.current();
  std::set<std::string> held;
  if (!model.at_forest_root()) {
    for (const ObjectPtr& object : state.objects) held.insert(group_id(*object));
  }
  for (long long n = 1;; ++n) {
    std::string id = "bind_" + std::to_string(n);
    if (!held.contains(id)) return id;
  }
}

std::optional<std::string> bind_objects(EditorModel& model, std::span<const std::string> names) {
  model.current();
  if (model.at_forest_root()) return std::nullopt;
  const std::vector<EditorObject*> members = expand_objects(model, names);
  if (members.size() < 2) return std::nullopt;
  std::set<std::string> ids;
  for (const EditorObject* object : members) {
    if (std::string id = group_id(*object); !id.empty()) ids.insert(std::move(id));
  }
  // Members of bind_1 plus loose objects stay in bind_1. Members of bind_1 and bind_2 get bind_3
  // if that is free, since both old ids are still held while the new one is chosen.
  const std::string group = ids.size() == 1 ? *ids.begin() : alloc_bind_group(model);
  for (EditorObject* object : members) object->bind_group = group;
  return group;
}

int unbind_objects(EditorModel& model, std::span<const std::string> names) {
  model.current();
  if (model.at_forest_root()) return 0;
  int cleared = 0;
  for (EditorObject* object : expand_objects(model, names)) {
    // Only a non-blank id counts as leaving a group, yet the text is cleared either way, so
    // leftover blanks go too.
    if (!group_id(*object).empty()) ++cleared;
    object->bind_group.clear();
  }
  return cleared;
}

void prune_singleton_bind_groups(EditorModel& model) {
  EditorState& state = model.current();
  if (model.at_forest_root()) return;
  // The ids are copied into the map, so clearing an object's text below cannot disturb the keys
  // being walked.
  std::map<std::string, std::vector<EditorObject*>> members;
  for (const ObjectPtr& object : state.objects) {
    if (std::string id = group_id(*object); !id.empty()) members[id].push_back(object.get());
  }
  for (auto& [id, objects] : members) {
    if (objects.size() < 2) {
      for (EditorObject* lone : objects) lone->bind_group.clear();
    }
  }
}

}  // namespace morlo::model
