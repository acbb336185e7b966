// designer/actions/state_index.cpp — batch resolution of object references.
#include "designer/actions/state_index.h"

#include <algorithm>
#include <functional>

#include "designer/model/records.h"

namespace morlo::actions {

namespace {

size_t hash_of(std::string_view s) { return std::hash<std::string_view>{}(s); }

size_t combine(size_t kind_hash, size_t name_hash) {
  return kind_hash ^ (name_hash + 0x9e3779b97f4a7c15ULL + (kind_hash << 6) + (kind_hash >> 2));
}

}  // namespace

void StateIndex::rebuild(model::EditorModel& model) {
  entries_.clear();
  if (model.at_forest_root()) {
    std::fill(by_name_.begin(), by_name_.end(), EMPTY);
    std::fill(by_kind_name_.begin(), by_kind_name_.end(), EMPTY);
    return;
  }
  model::EditorState& state = model.current();
  entries_.reserve(state.objects.size());
  for (const auto& holder : state.objects) {
    model::EditorObject* o = holder.get();
    const size_t nh = hash_of(o->name);
    entries_.push_back({o->kind, o->name, nh, combine(hash_of(o->kind), nh), o});
  }
  size_t slots = 16;
  while (slots < entries_.size() * 2) slots <<= 1;
  mask_ = slots - 1;
  by_name_.assign(slots, EMPTY);
  by_kind_name_.assign(slots, EMPTY);
  for (uint32_t i = 0; i < entries_.size(); ++i) {
    const Entry& e = entries_[i];
    // The first object of a name (or of a kind and name) in list order keeps the slot.
    for (size_t s = e.name_hash & mask_;; s = (s + 1) & mask_) {
      const uint32_t at = by_name_[s];
      if (at == EMPTY) {
        by_name_[s] = i;
        break;
      }
      if (entries_[at].name_hash == e.name_hash && entries_[at].name == e.name) break;
    }
    for (size_t s = e.kind_name_hash & mask_;; s = (s + 1) & mask_) {
      const uint32_t at = by_kind_name_[s];
      if (at == EMPTY) {
        by_kind_name_[s] = i;
        break;
      }
      const Entry& other = entries_[at];
      if (other.kind_name_hash == e.kind_name_hash && other.kind == e.kind && other.name == e.name) break;
    }
  }
}

model::EditorObject* StateIndex::find(std::string_view reference) const {
  if (reference.empty() || entries_.empty()) return nullptr;
  const model::ObjectKeyView parsed = model::parse_object_key_view(reference);
  const size_t nh = hash_of(parsed.name);
  if (parsed.kind) {
    const size_t h = combine(hash_of(*parsed.kind), nh);
    for (size_t s = h & mask_;; s = (s + 1) & mask_) {
      const uint32_t at = by_kind_name_[s];
      if (at == EMPTY) return nullptr;
      const Entry& e = entries_[at];
      if (e.kind_name_hash == h && e.kind == *parsed.kind && e.name == parsed.name) return e.object;
    }
  }
  for (size_t s = nh & mask_;; s = (s + 1) & mask_) {
    const uint32_t at = by_name_[s];
    if (at == EMPTY) return nullptr;
    const Entry& e = entries_[at];
    if (e.name_hash == nh && e.name == parsed.name) return e.object;
  }
}

}  // namespace morlo::actions
