// designer/model/text_rules.cpp — trimming, keyword lower-casing and case folding of names.
#include "designer/model/text_rules.h"

#include <cstdlib>
#include <optional>

#include <utf8proc.h>

#include "common/utf8.h"

namespace morlo::model {

namespace {

bool is_space(char32_t c) {
  return c == U' ' || (c >= U'\t' && c <= U'\r') || (c >= 0x1C && c <= 0x1F) || c == 0x85 || c == 0xA0 ||
         c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
         c == 0x205F || c == 0x3000;
}

// One code point of a UTF-8 text starting at `i`; sets `length` to its byte count. A malformed
// sequence reads as U+FFFD of one byte, which is never white space.
char32_t decode_at(std::string_view text, size_t i, size_t& length) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  length = 1;
  if (lead < 0x80) return lead;
  size_t extra = 0;
  char32_t c = 0;
  if ((lead & 0xE0) == 0xC0) {
    extra = 1;
    c = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2;
    c = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3;
    c = lead & 0x07;
  } else {
    return U'\uFFFD';
  }
  if (i + extra >= text.size()) return U'\uFFFD';
  for (size_t k = 1; k <= extra; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return U'\uFFFD';
    c = (c << 6) | (byte(i + k) & 0x3F);
  }
  length = extra + 1;
  return c;
}

// Case folding with composition by utf8proc; absent when it refuses the text.
std::optional<std::string> utf8proc_fold(std::string_view text) {
  utf8proc_uint8_t* mapped = nullptr;
  const utf8proc_ssize_t length =
      utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(text.data()), static_cast<utf8proc_ssize_t>(text.size()),
                   &mapped, static_cast<utf8proc_option_t>(UTF8PROC_CASEFOLD | UTF8PROC_STABLE | UTF8PROC_COMPOSE));
  if (length < 0 || mapped == nullptr) {
    std::free(mapped);
    return std::nullopt;
  }
  std::string out(reinterpret_cast<const char*>(mapped), static_cast<size_t>(length));
  std::free(mapped);
  return out;
}

}  // namespace

std::string_view trim(std::string_view text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end) {
    size_t length = 1;
    const char32_t c = decode_at(text, begin, length);
    if (!is_space(c)) break;
    begin += length;
  }
  while (end > begin) {
    // Step back to the start of the last code point.
    size_t start = end - 1;
    while (start > begin && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    size_t length = 1;
    const char32_t c = decode_at(text, start, length);
    if (!is_space(c) || start + length != end) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

std::string collapse_spaces(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool pending_blank = false;
  for (size_t i = 0; i < text.size();) {
    size_t length = 1;
    const char32_t c = decode_at(text, i, length);
    if (is_space(c)) {
      pending_blank = !out.empty();
    } else {
      if (pending_blank) out.push_back(' ');
      pending_blank = false;
      out.append(text.substr(i, length));
    }
    i += length;
  }
  return out;
}

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::string case_fold(std::string_view text) {
  bool plain = true;
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80 || (c >= 'A' && c <= 'Z')) {
      plain = false;
      break;
    }
  }
  if (plain) return std::string(text);
  std::optional<std::string> folded = utf8proc_fold(text);
  // utf8proc refuses malformed UTF-8 as a whole, so such text is folded again with U+FFFD in place
  // of each bad byte, the way every other text routine here reads it.
  if (!folded) folded = utf8proc_fold(utf8_encode(utf8_decode(text)));
  return folded ? *folded : std::string(text);
}

std::string loose_name(std::string_view text) {
  std::string spaced(text);
  for (char& c : spaced) {
    if (c == '_') c = ' ';
  }
  return case_fold(spaced);
}

}  // namespace morlo::model
