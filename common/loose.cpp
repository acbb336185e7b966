// common/loose.cpp — lenient conversions of stored values, in the forms the document readers expect.
#include "common/loose.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

#include "common/numbers.h"

namespace morlo {
namespace {

// Turns stored JSON values into numbers, whole numbers, truth values, text and colour triples by
// switching on the stored type. Texts go through two private parsers with the same first steps:
// trim white space, drop underscores between digits, strip one sign, then let std::from_chars read
// the rest independently of the locale. to_number and to_whole report an unreadable value as
// absent; the require_ functions wrap them and throw ConversionError instead. to_rgb mixes both:
// absent for the wrong shape, an exception for a bad channel.
std::string_view trim(std::string_view text) {
  auto is_space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
  return text;
}

// Underscores may sit between digits ("1_000"); anything else is kept for the parser to judge.
std::optional<std::string> drop_digit_underscores(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '_') {
      // Both neighbours must be digits: "1_000" becomes "1000", while "_1", "1_" and "1__0" make
      // the whole text unreadable. The cast matters because isdigit is undefined for negative char
      // values.
      bool digit_before = i > 0 && std::isdigit(static_cast<unsigned char>(text[i - 1]));
      bool digit_after = i + 1 < text.size() && std::isdigit(static_cast<unsigned char>(text[i + 1]));
      if (!digit_before || !digit_after) return std::nullopt;
      continue;
    }
    out += c;
  }
  return out;
}

// For a decimal spelling that lies outside the range of a double: true when its magnitude is too
// large, false when too small. Only the order of magnitude matters there: the digits before the
// first significant one and the exponent (saturated, so an exponent of any length is read).
bool beyond_double_range_is_large(std::string_view body) {
  // The caller has already lower-cased the text and removed its sign. Without an exponent,
  // substr(0, npos) takes the whole text as mantissa.
  const size_t e_at = body.find('e');
  const std::string_view mantissa = body.substr(0, e_at);
  long long exponent = 0;
  if (e_at != std::string_view::npos) {
    std::string_view digits = body.substr(e_at + 1);
    bool negative = false;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
      negative = digits.front() == '-';
      digits.remove_prefix(1);
    }
    // Capping after each digit keeps the next step at no more than 10,000,000,009, so a very long
    // exponent cannot overflow.
    for (char c : digits) exponent = std::min<long long>(exponent * 10 + (c - '0'), 1'000'000'000LL);
    if (negative) exponent = -exponent;
  }
  // The power of ten of the first significant digit, counted from the decimal point.
  const size_t point = mantissa.find('.');
  const size_t whole_digits = point == std::string_view::npos ? mantissa.size() : point;
  const size_t first = mantissa.find_first_not_of("0.");
  if (first == std::string_view::npos) return false;  // a zero mantissa is never large
  // "123.4" has its first significant digit at 0 of 3 whole digits, so place is 2; "0.001" has it
  // at index 4 after 1 whole digit, so place is -3.
  const long long place = first < whole_digits ? static_cast<long long>(whole_digits - first) - 1
                                               : -static_cast<long long>(first - whole_digits);
  // The input is already known to be out of range, so the sign of the sum decides: "1e400" gives
  // 400, "0.001e-400" gives -403.
  return place + exponent > 0;
}

// For example "  -1_0.5E1 " is trimmed, cleaned and lower-cased to "-10.5e1"; the sign is set
// aside, the body reads as 105 and the result is -105.
std::optional<double> parse_float_text(std::string_view raw) {
  std::string_view text = trim(raw);
  if (text.empty()) return std::nullopt;
  auto cleaned = drop_digit_underscores(text);
  if (!cleaned) return std::nullopt;
  std::string lower = *cleaned;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  double sign = 1.0;
  std::string_view body = lower;
  if (!body.empty() && (body.front() == '+' || body.front() == '-')) {
    if (body.front() == '-') sign = -1.0;
    body.remove_prefix(1);
  }
  if (body == "inf" || body == "infinity") return sign * std::numeric_limits<double>::infinity();
  if (body == "nan") return std::numeric_limits<double>::quiet_NaN();
  // from_chars accepts a leading minus of its own, so without this check "+-5" would read as -5.
  if (body.empty() || body.front() == '+' || body.front() == '-') return std::nullopt;
  // from_chars accepts no leading '+', and "1." / ".5" are valid float spellings.
  double value = 0.0;
  auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), value, std::chars_format::general);
  // Stopping early means trailing junk, as in "12abc", and makes the text unreadable. An
  // out-of-range result leaves value untouched, so it has to be filled in below.
  if (ec != std::errc() || end != body.data() + body.size()) {
    if (ec == std::errc::result_out_of_range && end == body.data() + body.size()) {
      // Overflow reads as infinity and underflow as zero, as the float conversion does. Decided
      // from the spelling rather than by strtod, whose decimal point follows the locale.
      value = beyond_double_range_is_large(body) ? std::numeric_limits<double>::infinity() : 0.0;
    } else {
      return std::nullopt;
    }
  }
  // Hexadecimal and other spellings are not part of a decimal number.
  for (char c : body) {
    // from_chars also takes spellings such as "nan(1)", which the word comparisons above do not
    // match; their letters are rejected here.
    if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == 'e' || c == '+' || c == '-')) return std::nullopt;
  }
  return sign * value;
}

// Accepts an optional sign and decimal digits, so "12.0" and "1e3" are absent here although
// parse_float_text reads them.
std::optional<long long> parse_int_text(std::string_view raw) {
  std::string_view text = trim(raw);
  if (text.empty()) return std::nullopt;
  auto cleaned = drop_digit_underscores(text);
  if (!cleaned) return std::nullopt;
  std::string_view body = *cleaned;
  bool negative = false;
  if (!body.empty() && (body.front() == '+' || body.front() == '-')) {
    negative = body.front() == '-';
    body.remove_prefix(1);
  }
  if (body.empty()) return std::nullopt;
  for (char c : body) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
  }
  long long value = 0;
  auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), value);
  // The magnitude is parsed without its sign, so the negation below cannot overflow. A magnitude
  // above the largest long long is absent.
  if (ec != std::errc() || end != body.data() + body.size()) return std::nullopt;
  return negative ? -value : value;
}

}  // namespace

std::optional<double> to_number(const Json& value) {
  switch (value.type()) {
    case Json::value_t::boolean:
      return value.get<bool>() ? 1.0 : 0.0;
    case Json::value_t::number_integer:
      return static_cast<double>(value.get<long long>());
    case Json::value_t::number_unsigned:
      return static_cast<double>(value.get<unsigned long long>());
    case Json::value_t::number_float:
      return value.get<double>();
    case Json::value_t::string:
      return parse_float_text(value.get_ref<const std::string&>());
    default:
      return std::nullopt;
  }
}

std::optional<long long> to_whole(const Json& value) {
  switch (value.type()) {
    case Json::value_t::boolean:
      return value.get<bool>() ? 1 : 0;
    case Json::value_t::number_integer:
      return value.get<long long>();
    case Json::value_t::number_unsigned: {
      auto v = value.get<unsigned long long>();
      // A larger value would turn negative in the cast, so it is reported as absent.
      if (v > static_cast<unsigned long long>(std::numeric_limits<long long>::max())) return std::nullopt;
      return static_cast<long long>(v);
    }
    case Json::value_t::number_float: {
      double v = value.get<double>();
      // Converting a double outside the range of long long is undefined. The bound lies a little
      // below 2^63 (about 9.223e18), so whatever passes fits.
      if (!std::isfinite(v) || std::fabs(v) >= 9.2e18) return std::nullopt;
      return static_cast<long long>(std::trunc(v));
    }
    case Json::value_t::string:
      // Texts are not truncated as floats are: the number 2.9 gives 2, the text "2.9" is absent.
      return parse_int_text(value.get_ref<const std::string&>());
    default:
      return std::nullopt;
  }
}

double require_number(const Json& value, std::string_view what) {
  if (auto v = to_number(value)) return *v;
  throw ConversionError("could not convert " + std::string(what) + " to a number: " + value.dump());
}

long long require_whole(const Json& value, std::string_view what) {
  if (auto v = to_whole(value)) return *v;
  throw ConversionError("could not convert " + std::string(what) + " to a whole number: " + value.dump());
}

bool truthy(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded:
      return false;
    case Json::value_t::boolean:
      return value.get<bool>();
    case Json::value_t::number_integer:
      return value.get<long long>() != 0;
    case Json::value_t::number_unsigned:
      return value.get<unsigned long long>() != 0;
    case Json::value_t::number_float:
      // NaN compares unequal to zero and therefore counts as true; -0.0 counts as false.
      return value.get<double>() != 0.0;
    case Json::value_t::string:
      // Just the length counts, so the texts "0" and "false" are true.
      return !value.get_ref<const std::string&>().empty();
    default:
      return !value.empty();
  }
}

std::string to_text(const Json& value) {
  switch (value.type()) {
    case Json::value_t::string:
      return value.get<std::string>();
    case Json::value_t::null:
      return "None";
    case Json::value_t::boolean:
      return value.get<bool>() ? "True" : "False";
    case Json::value_t::number_integer:
      return std::to_string(value.get<long long>());
    case Json::value_t::number_unsigned:
      return std::to_string(value.get<unsigned long long>());
    case Json::value_t::number_float:
      return format_float(value.get<double>());
    default:
      // Lists and maps come out as compact JSON, so a boolean inside one reads "true", not "True".
      return value.dump();
  }
}

std::optional<std::array<double, 3>> to_rgb(const Json& value) {
  // Entries after the third are ignored. Channels are not clamped here, so callers may receive
  // values outside 0 to 1, or NaN from the text "nan".
  if (!value.is_array() || value.size() < 3) return std::nullopt;
  return std::array<double, 3>{require_number(value[0], "colour channel"), require_number(value[1], "colour channel"),
                               require_number(value[2], "colour channel")};
}

}  // namespace morlo
