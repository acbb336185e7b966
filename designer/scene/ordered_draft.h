// designer/scene/ordered_draft.h — the number draft of the Points-style dialogs: named values that
// keep the order they were filled in, because that order is the order the dialog lists its fields
// and the one its All field takes its first value from. The API follows the standard map's (so code
// that fills or reads a draft reads like map code); lookups are linear, as a draft holds a handful of
// keys.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace morlo::scene {

class OrderedDraft {
 public:
  using key_type = std::string;
  using mapped_type = double;
  using value_type = std::pair<std::string, double>;
  using iterator = std::vector<value_type>::iterator;
  using const_iterator = std::vector<value_type>::const_iterator;
  using size_type = std::size_t;

  OrderedDraft() = default;
  // Later duplicates of a key are dropped, as a map's list constructor does.
  OrderedDraft(std::initializer_list<value_type> items);

  // The value of a key; a missing key is appended with 0.
  double& operator[](std::string_view key);
  // Throws std::out_of_range for a missing key.
  double& at(std::string_view key);
  const double& at(std::string_view key) const;

  iterator find(std::string_view key);
  const_iterator find(std::string_view key) const;
  size_type count(std::string_view key) const { return find(key) == end() ? 0 : 1; }
  bool contains(std::string_view key) const { return find(key) != end(); }

  // Appends the key when it is missing; an existing key keeps its value and place.
  std::pair<iterator, bool> try_emplace(std::string_view key, double value = 0.0);
  std::pair<iterator, bool> emplace(std::string_view key, double value) { return try_emplace(key, value); }
  // Appends a missing key; an existing key takes the new value in its old place.
  std::pair<iterator, bool> insert_or_assign(std::string_view key, double value);

  // Removing a key closes the gap; the order of the others is kept. Iterators past it move.
  size_type erase(std::string_view key);
  iterator erase(const_iterator it) { return items_.erase(it); }
  void clear() { items_.clear(); }

  size_type size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }

  iterator begin() { return items_.begin(); }
  iterator end() { return items_.end(); }
  const_iterator begin() const { return items_.begin(); }
  const_iterator end() const { return items_.end(); }

  // Same keys, values and order.
  bool operator==(const OrderedDraft&) const = default;

 private:
  std::vector<value_type> items_;
};

}  // namespace morlo::scene
