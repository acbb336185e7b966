// shell/services/text_rules.cpp — Unicode text rules through ICU.
#include "shell/services/text_rules.h"

#include <unicode/uchar.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "common/utf8.h"

namespace morlo::services {

namespace {

// Applies Unicode rules to UTF-8 text through ICU. Case mapping converts the whole string, because
// a mapping can change its length, while trimming and filtering decode to code points, test each
// one and encode the result again.
std::string map_case(std::string_view text, bool upper) {
  icu::UnicodeString value = icu::UnicodeString::fromUTF8(
      icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  if (upper) {
    // The root locale keeps results independent of the user's language; under Turkish rules "I"
    // would lower-case to a dotless "ı".
    value.toUpper(icu::Locale::getRoot());
  } else {
    value.toLower(icu::Locale::getRoot());
  }
  std::string out;
  value.toUTF8String(out);
  return out;
}

}  // namespace

bool is_blank(char32_t code_point) { return u_isUWhiteSpace(static_cast<UChar32>(code_point)); }

bool is_letter_or_digit(char32_t code_point) {
  auto c = static_cast<UChar32>(code_point);
  return u_isalpha(c) || u_isdigit(c);
}

std::string trim(std::string_view text) {
  std::u32string points = utf8_decode(text);
  size_t start = 0;
  size_t end = points.size();
  while (start < end && is_blank(points[start])) ++start;
  while (end > start && is_blank(points[end - 1])) --end;
  return utf8_encode(std::u32string_view(points).substr(start, end - start));
}

std::string to_lower(std::string_view text) { return map_case(text, false); }
std::string to_upper(std::string_view text) { return map_case(text, true); }

// Compares lower-case forms without case folding, so "ß" and "SS" differ: they become "ß" and
// "ss".
bool equals_ignore_case(std::string_view a, std::string_view b) { return to_lower(a) == to_lower(b); }

std::string keep_letters_digits(std::string_view text, std::u32string_view also_keep) {
  std::string out;
  for (char32_t c : utf8_decode(text)) {
    // Combining marks are neither letters nor digits, so "e" followed by U+0301 keeps only the "e"
    // unless the mark is listed.
    if (is_letter_or_digit(c) || also_keep.find(c) != std::u32string_view::npos) utf8_append(out, c);
  }
  return out;
}

bool only_of(std::string_view text, std::u32string_view characters) {
  std::u32string points = utf8_decode(text);
  if (points.empty()) return false;
  for (char32_t c : points) {
    if (characters.find(c) == std::u32string_view::npos) return false;
  }
  return true;
}

}  // namespace morlo::services
