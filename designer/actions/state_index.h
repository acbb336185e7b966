// designer/actions/state_index.h — resolves many object references against the current state with
// one pass over it: the same answer as the model's lookup (a bare name finds the first object of
// that name, a key or ref the first of that kind and name, in list order), in logarithmic time.
// It holds views into the objects' names, so it is valid until an object is added, removed or
// renamed; operations build it for their own span.
#pragma once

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
    size_t order = 0;
    model::EditorObject* object = nullptr;
  };
  std::vector<Entry> by_kind_name_;  // sorted by kind, name, order
  std::vector<Entry> by_name_;       // sorted by name, order
};

}  // namespace morlo::actions
