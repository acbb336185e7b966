// designer/actions/typed_numbers.cpp — reading typed numbers.
#include "designer/actions/typed_numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "common/numbers.h"

namespace morlo::actions {

namespace {

// Typed text passes through optional removals and a trim, is then read as a whole by from_chars,
// which ignores the locale, and is clamped as a double before it becomes an integer. Unreadable
// text comes back as an absent value, which read_number turns into the caller's fallback.
constexpr std::string_view DEGREE = "\xC2\xB0";

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Compares whole strings because the degree sign is two bytes in UTF-8. The text to remove must
// not be empty: it would match everywhere without moving i forward.
std::string remove_all(std::string_view text, std::string_view what) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    if (text.compare(i, what.size(), what) == 0) {
      i += what.size();
    } else {
      out.push_back(text[i++]);
    }
  }
  return out;
}

}  // namespace

std::string trim_text(std::string_view text) {
  size_t b = 0, e = text.size();
  while (b < e && is_blank(text[b])) ++b;
  while (e > b && is_blank(text[e - 1])) --e;
  return std::string(text.substr(b, e - b));
}

std::string strip_degrees(std::string_view text) { return trim_text(remove_all(text, DEGREE)); }
std::string strip_commas(std::string_view text) { return trim_text(remove_all(text, ",")); }

// Filters characters without checking their order: "1-2.5 kg" gives "1-2.5", which parse_number
// then refuses.
std::string keep_number_chars(std::string_view text) {
  std::string out;
  for (char c : text) {
    if ((c >= '0' && c <= '9') || c == '.' || c == '-') out.push_back(c);
  }
  return out;
}

std::optional<double> parse_number(std::string_view raw) {
  std::string text = trim_text(raw);
  std::string_view t = text;
  // from_chars takes no leading plus, so one is removed here; a second one, as in "++5", makes the
  // text unreadable.
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  if (t.empty() || t.front() == '+') return std::nullopt;
  // Letters that from_chars would take as special values are no typed number.
  if (std::any_of(t.begin(), t.end(), [](char c) { return c == 'n' || c == 'N' || c == 'i' || c == 'I'; })) {
    return std::nullopt;
  }
  double value = 0.0;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value, std::chars_format::general);
  // The number must use up the text: "12px" stops at the p and is refused, as is "1e999", which is
  // out of range.
  if (ec != std::errc() || end != t.data() + t.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

double read_number(std::string_view text, double empty, double fallback) {
  if (trim_text(text).empty()) return empty;
  return parse_number(text).value_or(fallback);
}

double whole(double value) { return round_half_even(value); }

long long clamp_whole(double value, double lo, double hi) {
  // NaN would pass through the clamp, and converting it to an integer is undefined.
  if (std::isnan(value)) return static_cast<long long>(lo);
  // The conversion drops the fraction, so 2.9 gives 2; callers wanting rounding use whole first.
  // lo must not exceed hi, and both must fit a long long.
  return static_cast<long long>(std::clamp(value, lo, hi));
}

int clamp_int(double value, int lo, int hi) {
  return static_cast<int>(clamp_whole(value, static_cast<double>(lo), static_cast<double>(hi)));
}

// Unlike parse_number this does not trim, so " 7" is refused.
std::optional<int> parse_index(std::string_view raw) {
  std::string_view t = raw;
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  if (t.empty() || t.front() == '+') return std::nullopt;
  int value = 0;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
  if (ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
  return value;
}

}  // namespace morlo::actions
