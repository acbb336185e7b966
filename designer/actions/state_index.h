// designer/actions/state_index.h — resolves many object references against the current state with
// one pass over it: the same answer as the model's lookup (a bare name finds the first object of
// that name, a key or ref the first of that kind and name, in list order), each in constant time.
// It holds the objects' addresses and a copy of their names, so it is valid until an object is
// added, removed or renamed; operations build it for their own span. A rebuild is linear in the
// state and reuses the storage, so a drag can rebuild it on every move without allocating.
//
// Objects are also reachable by their place in the state's list, so a batch operation can work on
// positions (marks in a flat vector) and turn them into keys once at the end. Bind groups are
// indexed on first use, as contiguous member runs.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "designer/model/editor_model.h"

namespace morlo::actions {

class StateIndex {
 public:
  StateIndex() = default;
  explicit StateIndex(model::EditorModel& model) { rebuild(model); }
  // Re-reads the current state, keeping the storage.
  void rebuild(model::EditorModel& model);
  model::EditorObject* find(std::string_view reference) const;

  static constexpr uint32_t NONE = UINT32_MAX;
  // The position of the object `find` finds, or NONE.
  uint32_t position_of(std::string_view reference) const;
  size_t size() const { return entries_.size(); }
  model::EditorObject* object_at(uint32_t position) const { return entries_[position].object; }
  // The first object of the same kind and name: the one the object's key finds.
  uint32_t key_owner(uint32_t position) const { return entries_[position].key_owner; }
  // Every member of the object's bind group in list order, the object included; empty when it has
  // no group.
  std::span<const uint32_t> bind_partners(uint32_t position) const;

 private:
  struct Entry {
    std::string_view kind;  // both view text_
    std::string_view name;
    size_t name_hash = 0;
    size_t kind_name_hash = 0;
    model::EditorObject* object = nullptr;
    uint32_t key_owner = 0;
    // Where the kind, name and trimmed group id lie in text_, one after the other.
    uint32_t text_at = 0;
    uint32_t kind_len = 0;
    uint32_t name_len = 0;
    uint32_t group_len = 0;
  };
  static constexpr uint32_t EMPTY = UINT32_MAX;
  void index_groups() const;

  std::string text_;                    // every kind, name and group id, in list order
  std::vector<Entry> entries_;          // list order, viewing text_
  std::vector<uint32_t> by_name_;       // open addressing over entries_, first of each name
  std::vector<uint32_t> by_kind_name_;  // the same for kind and name
  size_t mask_ = 0;
  // Bind groups, built by the first bind_partners after a rebuild.
  mutable bool groups_ready_ = false;
  mutable std::vector<uint32_t> group_of_;      // per entry: its group, or NONE
  mutable std::vector<uint32_t> group_start_;   // per group: its first member in group_members_, then the end
  mutable std::vector<uint32_t> group_members_;
};

}  // namespace morlo::actions
