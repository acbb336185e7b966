// common/utf8.cpp — a small, strict UTF-8 decoder and encoder.
#include "common/utf8.h"

namespace morlo {
namespace {

// Decodes one code point at text[i], advancing i; malformed input yields U+FFFD and one byte.
char32_t decode_one(std::string_view text, size_t& i) {
  // char may be signed, so bytes from 0x80 up would turn negative and fail the comparisons below
  // without this cast.
  auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  unsigned char b0 = byte(i);
  if (b0 < 0x80) {
    ++i;
    return b0;
  }
  int extra = 0;
  char32_t cp = 0;
  // Smallest code point that needs this sequence length. It exposes overlong forms: C0 80 decodes
  // to 0, which is below 0x80.
  char32_t min = 0;
  if ((b0 & 0xE0) == 0xC0) {
    extra = 1, cp = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    extra = 2, cp = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    extra = 3, cp = b0 & 0x07, min = 0x10000;
  } else {
    ++i;
    return 0xFFFD;
  }
  for (int k = 1; k <= extra; ++k) {
    // The size test comes first so that a cut-off sequence is never read past its end. Only the
    // lead byte is skipped, so C3 followed by a gives U+FFFD and then a.
    if (i + k >= text.size() || (byte(i + k) & 0xC0) != 0x80) {
      ++i;
      return 0xFFFD;
    }
    // Each continuation byte adds six bits: E2 82 AC goes from 2 to 0x82 to 0x20AC.
    cp = (cp << 6) | (byte(i + k) & 0x3F);
  }
  // Overlong forms, values above the Unicode range and UTF-16 surrogates are all malformed, even
  // when the bit pattern is complete.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++i;
    return 0xFFFD;
  }
  i += static_cast<size_t>(extra) + 1;
  return cp;
}

}  // namespace

std::u32string utf8_decode(std::string_view text) {
  std::u32string out;
  // Each code point uses at least one byte, so the byte count is enough room. That same progress
  // ends the loop.
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) out += decode_one(text, i);
  return out;
}

// Picks the shortest form by range: U+00E9 becomes C3 A9, since 0xE9 >> 6 is 3 and its low six
// bits are 0x29.
void utf8_append(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string utf8_encode(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t cp : text) utf8_append(out, cp);
  return out;
}

// Counts by decoding, so a malformed byte counts as one, in step with utf8_decode.
size_t utf8_length(std::string_view text) {
  size_t n = 0;
  for (size_t i = 0; i < text.size();) {
    decode_one(text, i);
    ++n;
  }
  return n;
}

size_t utf8_byte_offset(std::string_view text, size_t index) {
  size_t i = 0;
  for (size_t n = 0; n < index && i < text.size(); ++n) decode_one(text, i);
  return i;
}

// Begin never exceeds the text's size, so substr cannot throw. The end is measured within the
// remainder: for start 1 and count 2 in "aé€", begin is 1, the next two code points take 5 bytes,
// and end is 6.
std::string utf8_substr(std::string_view text, size_t start, size_t count) {
  size_t begin = utf8_byte_offset(text, start);
  if (count == std::string_view::npos) return std::string(text.substr(begin));
  size_t end = begin + utf8_byte_offset(text.substr(begin), count);
  return std::string(text.substr(begin, end - begin));
}

}  // namespace morlo
