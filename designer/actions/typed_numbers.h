// designer/actions/typed_numbers.h — how the designer reads what the user typed into a numeric field:
// blanks trimmed, optional removals (the degree sign, thousands commas, anything but digits), a
// default for an empty text and a fallback for a text that is no finite number. Whole numbers are
// clamped while still floating point, so that no typed value can overflow an integer.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace morlo::actions {

// The largest magnitude an integer field keeps: every whole number up to it is exact in a double.
inline constexpr double MAX_EXACT_WHOLE = 9007199254740992.0;  // 2^53

std::string trim_text(std::string_view text);
// Trimmed, with every degree sign removed.
std::string strip_degrees(std::string_view text);
// Trimmed, with every comma removed.
std::string strip_commas(std::string_view text);
// Only digits, "." and "-" kept.
std::string keep_number_chars(std::string_view text);

// A decimal or exponent number filling the whole (trimmed) text, finite; absent otherwise.
std::optional<double> parse_number(std::string_view text);
// parse_number with the empty text giving `empty` and anything unreadable `fallback`.
double read_number(std::string_view text, double empty, double fallback);
inline double read_number(std::string_view text, double fallback) { return read_number(text, fallback, fallback); }

// Rounded, halves to even.
double whole(double value);
// Clamped to lo..hi in floating point, then converted; NaN gives lo.
long long clamp_whole(double value, double lo, double hi);
int clamp_int(double value, int lo, int hi);

// An integer written in decimal (optional sign), the whole text; absent otherwise or when it does
// not fit an int.
std::optional<int> parse_index(std::string_view text);

}  // namespace morlo::actions
