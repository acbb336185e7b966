// designer/actions/state_index.cpp — batch resolution of object references.
#include "designer/actions/state_index.h"

#include <algorithm>
#include <functional>

#include "designer/model/records.h"
#include "designer/model/text_rules.h"
#include "designer/scene/picking.h"

namespace morlo::actions {

namespace {

constexpr uint8_t FLAG_ACTIVE_KNOWN = 1;
constexpr uint8_t FLAG_ACTIVE = 2;
constexpr uint8_t FLAG_PICKABLE_KNOWN = 4;
constexpr uint8_t FLAG_PICKABLE = 8;

// A test's answer worked out once and kept in two bits of the entry's flags.
template <class Test>
bool kept_answer(uint8_t& flags, uint8_t known, uint8_t yes, Test&& test) {
  if (!(flags & known)) flags |= test() ? known | yes : known;
  return (flags & yes) != 0;
}

size_t hash_of(std::string_view s) { return std::hash<std::string_view>{}(s); }

size_t combine(size_t kind_hash, size_t name_hash) {
  return kind_hash ^ (name_hash + 0x9e3779b97f4a7c15ULL + (kind_hash << 6) + (kind_hash >> 2));
}

}  // namespace

bool StateIndex::begin_rebuild(model::EditorModel& model) {
  entries_.clear();
  text_.clear();
  groups_ready_ = false;
  by_pointer_.clear();
  if (model.at_forest_root()) {
    std::fill(by_name_.begin(), by_name_.end(), EMPTY);
    std::fill(by_kind_name_.begin(), by_kind_name_.end(), EMPTY);
    tests_.clear();
    return false;
  }
  entries_.reserve(model.current().objects.size());
  tests_.assign(model.current().objects.size(), 0);  // the walk's visitor may ask already
  return true;
}

void StateIndex::add_entry(model::EditorObject* o) {
  // Keys and group ids are copied side by side into one buffer in the same pass, so lookups, keys
  // and the group index read from it rather than reaching into each object again.
  const std::string_view group = model::trim(o->bind_group);
  Entry e;
  e.object = o;
  e.text_at = static_cast<uint32_t>(text_.size());
  e.kind_len = static_cast<uint32_t>(o->kind.size());
  e.name_len = static_cast<uint32_t>(o->name.size());
  e.group_len = static_cast<uint32_t>(group.size());
  e.has_hitbox = o->has_hitbox;
  e.plain_key = !o->kind.empty() && o->kind.find(model::OBJECT_KEY_SEP) == std::string::npos;
  text_.append(o->kind).append(model::OBJECT_KEY_SEP).append(o->name).append(group);
  entries_.push_back(e);
}

void StateIndex::finish_rebuild() {
  for (Entry& e : entries_) {
    e.name_hash = hash_of(name_of(e));
    e.kind_name_hash = combine(hash_of(kind_of(e)), e.name_hash);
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
      if (entries_[at].name_hash == e.name_hash && name_of(entries_[at]) == name_of(e)) break;
    }
    for (size_t s = e.kind_name_hash & mask_;; s = (s + 1) & mask_) {
      const uint32_t at = by_kind_name_[s];
      if (at == EMPTY) {
        by_kind_name_[s] = i;
        entries_[i].key_owner = i;
        break;
      }
      const Entry& other = entries_[at];
      if (other.kind_name_hash == e.kind_name_hash && kind_of(other) == kind_of(e) &&
          name_of(other) == name_of(e)) {
        entries_[i].key_owner = at;
        break;
      }
    }
  }
}

model::EditorObject* StateIndex::find(std::string_view reference) const {
  const uint32_t at = position_of(reference);
  return at == NONE ? nullptr : entries_[at].object;
}

uint32_t StateIndex::position_of(std::string_view reference) const {
  if (reference.empty() || entries_.empty()) return NONE;
  const model::ObjectKeyView parsed = model::parse_object_key_view(reference);
  const size_t nh = hash_of(parsed.name);
  if (parsed.kind) {
    const size_t h = combine(hash_of(*parsed.kind), nh);
    for (size_t s = h & mask_;; s = (s + 1) & mask_) {
      const uint32_t at = by_kind_name_[s];
      if (at == EMPTY) return NONE;
      const Entry& e = entries_[at];
      if (e.kind_name_hash == h && kind_of(e) == *parsed.kind && name_of(e) == parsed.name) return at;
    }
  }
  for (size_t s = nh & mask_;; s = (s + 1) & mask_) {
    const uint32_t at = by_name_[s];
    if (at == EMPTY) return NONE;
    const Entry& e = entries_[at];
    if (e.name_hash == nh && name_of(e) == parsed.name) return at;
  }
}

uint32_t StateIndex::position_of_object(const model::EditorObject* object, uint32_t hint) const {
  // Callers mostly walk a list that follows the state's order, so a short look ahead of the last
  // answer finds the next one; anything else goes to a table of addresses made on first need.
  constexpr uint32_t LOOK_AHEAD = 32;
  const uint32_t n = static_cast<uint32_t>(entries_.size());
  for (uint32_t at = hint, end = std::min(n, hint + LOOK_AHEAD); at < end; ++at) {
    if (entries_[at].object == object) return at;
  }
  if (by_pointer_.empty() && n > 0) {
    by_pointer_.reserve(n);
    for (uint32_t at = 0; at < n; ++at) by_pointer_.emplace_back(entries_[at].object, at);
    std::sort(by_pointer_.begin(), by_pointer_.end());
  }
  const auto it = std::lower_bound(by_pointer_.begin(), by_pointer_.end(),
                                   std::pair<const model::EditorObject*, uint32_t>(object, 0));
  return it != by_pointer_.end() && it->first == object ? it->second : NONE;
}

bool StateIndex::condition_active(model::EditorModel& model, uint32_t position) const {
  return kept_answer(tests_[position], FLAG_ACTIVE_KNOWN, FLAG_ACTIVE,
                     [&] { return scene::is_condition_active(model, entries_[position].object); });
}

bool StateIndex::scene_pickable(model::EditorModel& model, uint32_t position) const {
  return kept_answer(tests_[position], FLAG_PICKABLE_KNOWN, FLAG_PICKABLE,
                     [&] { return scene::is_scene_pickable(model, entries_[position].object); });
}

std::span<const uint32_t> StateIndex::bind_partners(uint32_t position) const {
  if (!groups_ready_) index_groups();
  const uint32_t g = group_of_[position];
  if (g == NONE) return {};
  return std::span<const uint32_t>(group_members_).subspan(group_start_[g], group_start_[g + 1] - group_start_[g]);
}

void StateIndex::index_groups() const {
  // Group ids are the trimmed texts; an open-addressing table over them numbers the groups in the
  // order they first appear, then a counting pass lays the members out in list order.
  groups_ready_ = true;
  const size_t n = entries_.size();
  group_of_.assign(n, NONE);
  group_start_.clear();
  group_members_.clear();
  std::vector<std::string_view> names;
  std::vector<uint32_t> slots(mask_ + 1, EMPTY);
  for (uint32_t i = 0; i < n; ++i) {
    const Entry& e = entries_[i];
    const std::string_view id(text_.data() + e.text_at + e.kind_len + SEP_LEN + e.name_len, e.group_len);  // after the key
    if (id.empty()) continue;
    for (size_t s = hash_of(id) & mask_;; s = (s + 1) & mask_) {
      if (slots[s] == EMPTY) {
        slots[s] = static_cast<uint32_t>(names.size());
        names.push_back(id);
      }
      if (names[slots[s]] == id) {
        group_of_[i] = slots[s];
        break;
      }
    }
  }
  group_start_.assign(names.size() + 1, 0);
  for (const uint32_t g : group_of_) {
    if (g != NONE) ++group_start_[g + 1];
  }
  for (size_t g = 1; g < group_start_.size(); ++g) group_start_[g] += group_start_[g - 1];
  group_members_.resize(group_start_.back());
  std::vector<uint32_t> fill(group_start_.begin(), group_start_.end() - 1);
  for (uint32_t i = 0; i < n; ++i) {
    if (const uint32_t g = group_of_[i]; g != NONE) group_members_[fill[g]++] = i;
  }
}

}  // namespace morlo::actions
