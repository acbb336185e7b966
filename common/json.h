// common/json.h — the JSON type of every document the client writes, and its one writer.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace morlo {

// Keys keep their written order in every document on disk.
using Json = nlohmann::ordered_json;

// Serialises with the house rules: UTF-8 unescaped (control characters such as U+001F still become
// JSON escapes), indent 2 (or compact for indent < 0). Throws std::invalid_argument on a NaN or an
// infinity anywhere in the value, because such a document would not read back.
std::string dump_json(const Json& value, int indent = 2);

// True when no number anywhere in the value is NaN or infinite.
bool json_all_finite(const Json& value);

// Parses text; nullopt-like empty Json with ok=false on malformed input (never throws).
struct JsonParse {
  bool ok = false;
  Json value;
  std::string error;
};
JsonParse parse_json(std::string_view text);

}  // namespace morlo
