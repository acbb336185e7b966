// designer/actions/state_index.h — resolves many object references against the current state with
// one pass over it: the same answer as the model's lookup (a bare name finds the first object of
// that name, a key or ref the first of that kind and name, in list order), each in constant time.
// It holds views into the objects' names, so it is valid until an object is added, removed or
// renamed; operations build it for their own span. A rebuild is linear in the state and reuses the
// storage, so a drag can rebuild it on every move without allocating.
#pragma once

#include <cstdint>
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

 private:
  struct Entry {
    std::string_view kind;
    std::string_view name;
    size_t name_hash = 0;
    size_t kind_name_hash = 0;
    model::EditorObject* object = nullptr;
  };
  static constexpr uint32_t EMPTY = UINT32_MAX;
  std::vector<Entry> entries_;          // list order
  std::vector<uint32_t> by_name_;       // open addressing over entries_, first of each name
  std::vector<uint32_t> by_kind_name_;  // the same for kind and name
  size_t mask_ = 0;
};

}  // namespace morlo::actions
