// designer/model/tests/record_compare.h — field-by-field comparison of two object records, so a test
// that expects a copy can name the fields that differ instead of only saying "not equal".
#pragma once

#include <string>
#include <type_traits>
#include <vector>

#include "designer/model/records.h"

namespace morlo::model::test {

// The names of the stored fields whose values differ, in field order.
inline std::vector<std::string> differing_fields(const EditorObject& a, const EditorObject& b) {
  std::vector<const void*> theirs;
  visit_object_fields(b, [&](std::string_view, const auto& value) { theirs.push_back(&value); });
  std::vector<std::string> names;
  size_t i = 0;
  visit_object_fields(a, [&](std::string_view name, const auto& value) {
    using Field = std::decay_t<decltype(value)>;
    if (!(value == *static_cast<const Field*>(theirs[i]))) names.emplace_back(name);
    ++i;
  });
  return names;
}

}  // namespace morlo::model::test
