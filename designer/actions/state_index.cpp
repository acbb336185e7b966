// designer/actions/state_index.cpp — batch resolution of object references.
#include "designer/actions/state_index.h"

#include <algorithm>
#include <tuple>

#include "designer/model/records.h"

namespace morlo::actions {

void StateIndex::rebuild(model::EditorModel& model) {
  by_kind_name_.clear();
  by_name_.clear();
  model::EditorState& state = model.current();
  if (model.at_forest_root()) return;
  for (size_t i = 0; i < state.objects.size(); ++i) {
    model::EditorObject* o = state.objects[i].get();
    by_kind_name_.push_back({o->kind, o->name, i, o});
  }
  by_name_ = by_kind_name_;
  std::sort(by_kind_name_.begin(), by_kind_name_.end(), [](const Entry& a, const Entry& b) {
    return std::tie(a.kind, a.name, a.order) < std::tie(b.kind, b.name, b.order);
  });
  std::sort(by_name_.begin(), by_name_.end(),
            [](const Entry& a, const Entry& b) { return std::tie(a.name, a.order) < std::tie(b.name, b.order); });
}

model::EditorObject* StateIndex::find(std::string_view reference) const {
  if (reference.empty()) return nullptr;
  const model::ObjectKeyView parsed = model::parse_object_key_view(reference);
  if (parsed.kind) {
    const auto it = std::lower_bound(by_kind_name_.begin(), by_kind_name_.end(), parsed, [](const Entry& e, const model::ObjectKeyView& k) {
      return std::tie(e.kind, e.name) < std::tie(*k.kind, k.name);
    });
    return it != by_kind_name_.end() && it->kind == *parsed.kind && it->name == parsed.name ? it->object : nullptr;
  }
  const auto it = std::lower_bound(by_name_.begin(), by_name_.end(), parsed.name,
                                   [](const Entry& e, std::string_view n) { return e.name < n; });
  return it != by_name_.end() && it->name == parsed.name ? it->object : nullptr;
}

}  // namespace morlo::actions
