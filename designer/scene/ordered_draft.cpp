// designer/scene/ordered_draft.cpp — lookups and inserts of the insertion-ordered dialog draft.
#include "designer/scene/ordered_draft.h"

#include <algorithm>
#include <stdexcept>

namespace morlo::scene {

// Keeps named numbers in a vector in the order they were first added and finds them by a linear
// scan. The constructor, operator[] and insert_or_assign all add through try_emplace, which looks
// for the key first, so a name is held once. Both at() overloads throw on a missing key instead of
// adding it.
OrderedDraft::OrderedDraft(std::initializer_list<value_type> items) {
  for (const value_type& item : items) try_emplace(item.first, item.second);
}

OrderedDraft::iterator OrderedDraft::find(std::string_view key) {
  return std::find_if(items_.begin(), items_.end(), [key](const value_type& item) { return item.first == key; });
}

OrderedDraft::const_iterator OrderedDraft::find(std::string_view key) const {
  return std::find_if(items_.begin(), items_.end(), [key](const value_type& item) { return item.first == key; });
}

// The reference points into the vector, so a later append or erase may invalidate it.
double& OrderedDraft::operator[](std::string_view key) { return try_emplace(key).first->second; }

double& OrderedDraft::at(std::string_view key) {
  const iterator it = find(key);
  if (it == end()) throw std::out_of_range("no draft value named " + std::string(key));
  return it->second;
}

const double& OrderedDraft::at(std::string_view key) const {
  const const_iterator it = find(key);
  if (it == end()) throw std::out_of_range("no draft value named " + std::string(key));
  return it->second;
}

std::pair<OrderedDraft::iterator, bool> OrderedDraft::try_emplace(std::string_view key, double value) {
  if (const iterator it = find(key); it != end()) return {it, false};
  items_.emplace_back(std::string(key), value);
  return {std::prev(items_.end()), true};
}

std::pair<OrderedDraft::iterator, bool> OrderedDraft::insert_or_assign(std::string_view key, double value) {
  auto [it, added] = try_emplace(key, value);
  // For a key already present try_emplace ignored the value, so it is written here; for a new key
  // this repeats the same value.
  it->second = value;
  return {it, added};
}

OrderedDraft::size_type OrderedDraft::erase(std::string_view key) {
  const const_iterator it = find(key);
  if (it == end()) return 0;
  items_.erase(it);
  return 1;
}

}  // namespace morlo::scene
