// common/loose.h — the lenient value rules that readers of stored documents share: how a stored value
// reads as a number, as a whole number, as a truth value and as text.
#pragma once

#include <array>
#include <optional>
#include <stdexcept>
#include <string>

#include "common/json.h"

namespace morlo {

// Raised where a value that must be a number cannot be converted (a text that is no number, null,
// a list). Readers let it end the whole read.
class ConversionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A number as the float conversion reads it: numbers as they are, true/false as 1/0, texts that spell
// a decimal or exponent number (surrounding white space allowed, "inf" and "nan" included).
// Anything else is absent.
std::optional<double> to_number(const Json& value);

// A whole number as the integer conversion reads it: integers as they are, floats truncated toward
// zero (not NaN or infinite), true/false as 1/0, texts that spell an integer. Anything else is absent.
std::optional<long long> to_whole(const Json& value);

// Same as to_number / to_whole, but raising ConversionError (naming `what`) when absent.
double require_number(const Json& value, std::string_view what);
long long require_whole(const Json& value, std::string_view what);

// The truth of a stored value: null, false, 0, 0.0, "" and empty lists or objects are false;
// everything else is true.
bool truthy(const Json& value);

// A value as text the way the text conversion shows it: texts as they are, true/false as
// "True"/"False", null as "None", numbers in their shortest form ("1.0", "2", "1e-05").
std::string to_text(const Json& value);

// Reads the first `count` entries of a list as numbers; absent when the value is not a list
// with at least `count` entries; raises ConversionError when one of them is no number.
std::optional<std::array<double, 3>> to_rgb(const Json& value);

}  // namespace morlo
