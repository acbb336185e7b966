// designer/model/text_rules.cpp — trimming, keyword lower-casing and case folding of names.
#include "designer/model/text_rules.h"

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

void fold_into(std::u32string& out, char32_t c) {
  if (c >= U'A' && c <= U'Z') {
    out.push_back(c + 32);
  } else if (c == 0xDF) {  // sharp s
    out.append(U"ss");
  } else if ((c >= 0xC0 && c <= 0xDE) && c != 0xD7) {
    out.push_back(c + 32);
  } else if (c == 0xB5) {  // micro sign folds to Greek mu
    out.push_back(0x3BC);
  } else if (c >= 0x100 && c <= 0x17F) {
    // Latin Extended-A pairs capitals with the next code point, with a few runs offset by one.
    if (c == 0x130) {
      out.append(U"i\u0307");
    } else if (c == 0x178) {
      out.push_back(0xFF);
    } else if (c == 0x17F) {
      out.push_back(U's');
    } else if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) {
      out.push_back((c % 2 == 1) ? c + 1 : c);
    } else if (c == 0x131 || c == 0x138 || c == 0x149) {
      out.push_back(c);
    } else {
      out.push_back((c % 2 == 0) ? c + 1 : c);
    }
  } else if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) {
    out.push_back(c + 32);
  } else if (c == 0x3C2) {  // final sigma
    out.push_back(0x3C3);
  } else if (c == 0x386) {
    out.push_back(0x3AC);
  } else if (c >= 0x388 && c <= 0x38A) {
    out.push_back(c + 37);
  } else if (c == 0x38C) {
    out.push_back(0x3CC);
  } else if (c == 0x38E || c == 0x38F) {
    out.push_back(c + 63);
  } else if (c >= 0x410 && c <= 0x42F) {
    out.push_back(c + 32);
  } else if (c >= 0x400 && c <= 0x40F) {
    out.push_back(c + 80);
  } else if (c >= 0x460 && c <= 0x4FF && c != 0x482 && !(c >= 0x483 && c <= 0x489) && c != 0x4C0 && c != 0x4CF) {
    // Cyrillic supplement pairs: even capital, odd small (the 0x4C1..0x4CE run is offset by one).
    if (c >= 0x4C1 && c <= 0x4CE) {
      out.push_back((c % 2 == 1) ? c + 1 : c);
    } else {
      out.push_back((c % 2 == 0) ? c + 1 : c);
    }
  } else if (c == 0x4C0) {
    out.push_back(0x4CF);
  } else {
    out.push_back(c);
  }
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
  std::u32string folded;
  for (char32_t c : utf8_decode(text)) fold_into(folded, c);
  return utf8_encode(folded);
}

std::string loose_name(std::string_view text) {
  std::string spaced(text);
  for (char& c : spaced) {
    if (c == '_') c = ' ';
  }
  return case_fold(spaced);
}

}  // namespace morlo::model
