// designer/actions/state_index.h — resolves many object references against the current state with
// one pass over it: the same answer as the model's lookup (a bare name finds the first object of
// that name, a key or ref the first of that kind and name, in list order), each in constant time.
// It holds the objects' addresses and a copy of their names, so it is valid until an object is
// added, removed or renamed; operations build it for their own span. A rebuild is linear in the
// state and reuses the storage, so a drag can rebuild it on every move without allocating.
//
// Objects are also reachable by their place in the state's list, so a batch operation can work on
// positions (marks in a flat vector) and turn them into keys once at the end: each entry keeps its
// key text and hitbox flag, so that needs no further visit to the object. Bind groups are indexed on
// first use, as contiguous member runs; whether an object is condition-active or scene-pickable is
// worked out once per object and kept, as neither changes while an operation runs.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "designer/model/editor_model.h"
#include "designer/model/records.h"

namespace morlo::actions {

class StateIndex {
 public:
  StateIndex() = default;
  explicit StateIndex(model::EditorModel& model) { rebuild(model); }
  // Re-reads the current state, keeping the storage.
  void rebuild(model::EditorModel& model) {
    rebuild(model, [](uint32_t, model::EditorObject&) {});
  }
  // The same, calling visit(position, object) on each object while the pass holds it, so a caller
  // that must look at every object anyway does so without a second pass over the state. Objects are
  // large and a big state does not stay in cache, so the walk asks for what it reads a few objects
  // ahead, and calls ahead(object) there for what the visitor reads.
  template <class Visit, class Ahead = void (*)(const model::EditorObject&)>
  void rebuild(model::EditorModel& model, Visit&& visit, Ahead&& ahead = [](const model::EditorObject&) {}) {
    if (!begin_rebuild(model)) return;
    const auto& objects = model.current().objects;
    constexpr size_t LOOK_AHEAD = 4;
    for (size_t i = 0; i < objects.size(); ++i) {
      if (i + LOOK_AHEAD < objects.size()) {
        const model::EditorObject& later = *objects[i + LOOK_AHEAD];
        __builtin_prefetch(&later.kind);
        __builtin_prefetch(&later.has_hitbox);
        __builtin_prefetch(&later.bind_group);
        ahead(later);
      }
      add_entry(objects[i].get());
      visit(static_cast<uint32_t>(i), *objects[i]);
    }
    finish_rebuild();
  }
  model::EditorObject* find(std::string_view reference) const;

  static constexpr uint32_t NONE = UINT32_MAX;
  // The position of the object `find` finds, or NONE.
  uint32_t position_of(std::string_view reference) const;
  size_t size() const { return entries_.size(); }
  model::EditorObject* object_at(uint32_t position) const { return entries_[position].object; }
  // The first object of the same kind and name: the one the object's key finds.
  uint32_t key_owner(uint32_t position) const { return entries_[position].key_owner; }
  // The object's key (kind, separator, name) and whether it has a hitbox, as they stood at the rebuild.
  std::string_view key_at(uint32_t position) const { return key_view(entries_[position]); }
  // Whether looking the key up finds this object's key owner: not so when the kind is empty or holds
  // the separator, as the key then reads as another kind and name.
  bool key_finds_itself(uint32_t position) const { return entries_[position].plain_key; }
  bool has_hitbox(uint32_t position) const { return entries_[position].has_hitbox; }
  // The position of an object of the state, or NONE; constant time when the objects are asked for
  // in list order (hint: where the last one was).
  uint32_t position_of_object(const model::EditorObject* object, uint32_t hint = 0) const;
  // Every member of the object's bind group in list order, the object included; empty when it has
  // no group.
  std::span<const uint32_t> bind_partners(uint32_t position) const;
  // The scene's condition test and pick gate (scene::is_condition_active, scene::is_scene_pickable)
  // for the object, each worked out on first use after a rebuild.
  bool condition_active(model::EditorModel& model, uint32_t position) const;
  bool scene_pickable(model::EditorModel& model, uint32_t position) const;

 private:
  static constexpr uint32_t SEP_LEN = static_cast<uint32_t>(model::OBJECT_KEY_SEP.size());
  struct Entry {
    model::EditorObject* object = nullptr;
    size_t name_hash = 0;
    size_t kind_name_hash = 0;
    // The key (kind, separator, name) and then the trimmed group id lie in text_ from text_at on.
    uint32_t text_at = 0;
    uint32_t kind_len = 0;
    uint32_t name_len = 0;
    uint32_t group_len = 0;
    uint32_t key_owner = 0;
    bool has_hitbox = false;
    bool plain_key = false;
  };
  std::string_view key_view(const Entry& e) const {
    return std::string_view(text_.data() + e.text_at, e.kind_len + SEP_LEN + e.name_len);
  }
  std::string_view kind_of(const Entry& e) const { return std::string_view(text_.data() + e.text_at, e.kind_len); }
  std::string_view name_of(const Entry& e) const {
    return std::string_view(text_.data() + e.text_at + e.kind_len + SEP_LEN, e.name_len);
  }
  static constexpr uint32_t EMPTY = UINT32_MAX;
  bool begin_rebuild(model::EditorModel& model);
  void add_entry(model::EditorObject* object);
  void finish_rebuild();
  void index_groups() const;

  std::string text_;                    // every key and group id, in list order
  std::vector<Entry> entries_;          // list order
  std::vector<uint32_t> by_name_;       // open addressing over entries_, first of each name
  std::vector<uint32_t> by_kind_name_;  // the same for kind and name
  size_t mask_ = 0;
  // Bind groups, built by the first bind_partners after a rebuild.
  mutable bool groups_ready_ = false;
  mutable std::vector<uint32_t> group_of_;      // per entry: its group, or NONE
  mutable std::vector<uint32_t> group_start_;   // per group: its first member in group_members_, then the end
  mutable std::vector<uint32_t> group_members_;
  mutable std::vector<std::pair<const model::EditorObject*, uint32_t>> by_pointer_;  // sorted, on first need
  // Per entry: which of the two tests are known and their answers (the FLAG_ bits in the source).
  mutable std::vector<uint8_t> tests_;
};

}  // namespace morlo::actions
