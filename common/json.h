// common/json.h — the JSON type of every document the client writes, and its one writer.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace morlo {

// Keys keep their written order in every document on disk.
using Json = nlohmann::ordered_json;

// The deepest nesting of lists and maps any document may have (the root list or map is level 1).
// Real documents stay below twenty levels; a deeper one is treated as unparsable, because copying,
// comparing and writing a parsed value recurse once per level and would run out of stack.
inline constexpr int MAX_JSON_DEPTH = 512;

// The error a parser gives for a document nested deeper than MAX_JSON_DEPTH.
std::string json_depth_error();

// How deeply the value's lists and maps nest (0 for a scalar), counted without recursion.
int json_depth(const Json& value);

// Serialises with the house rules: UTF-8 unescaped (control characters such as U+001F still become
// JSON escapes), indent 2 (or compact for indent < 0). Throws std::invalid_argument on a NaN or an
// infinity anywhere in the value, or on a value nested deeper than MAX_JSON_DEPTH, because such a
// document would not read back.
std::string dump_json(const Json& value, int indent = 2);

// True when no number anywhere in the value is NaN or infinite.
bool json_all_finite(const Json& value);

// Parses text; nullopt-like empty Json with ok=false on malformed input and on a document nested
// deeper than MAX_JSON_DEPTH (never throws).
struct JsonParse {
  bool ok = false;
  Json value;
  std::string error;
};
JsonParse parse_json(std::string_view text);

}  // namespace morlo
