// common/json.cpp — the JSON writer with the finite-number check, and a parser that does not throw.
#include "common/json.h"

#include <cmath>
#include <stdexcept>

namespace morlo {

bool json_all_finite(const Json& value) {
  switch (value.type()) {
    case Json::value_t::number_float:
      return std::isfinite(value.get<double>());
    case Json::value_t::array:
    case Json::value_t::object:
      for (const auto& item : value) {
        if (!json_all_finite(item)) return false;
      }
      return true;
    default:
      return true;
  }
}

std::string dump_json(const Json& value, int indent) {
  if (!json_all_finite(value)) {
    throw std::invalid_argument("refusing to write a non-finite number to JSON");
  }
  return value.dump(indent, ' ', false, Json::error_handler_t::replace);
}

JsonParse parse_json(std::string_view text) {
  JsonParse out;
  try {
    out.value = Json::parse(text.begin(), text.end());
    out.ok = true;
  } catch (const std::exception& e) {
    out.error = e.what();
  }
  return out;
}

}  // namespace morlo
