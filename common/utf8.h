// common/utf8.h — code-point views of UTF-8 text: cuts and lengths of user text count code points.
#pragma once

#include <string>
#include <string_view>

namespace morlo {

// Decodes UTF-8; a malformed byte becomes U+FFFD and decoding goes on.
std::u32string utf8_decode(std::string_view text);
std::string utf8_encode(std::u32string_view text);
void utf8_append(std::string& out, char32_t code_point);

size_t utf8_length(std::string_view text);
// The code points [start, start + count) of the text; clamped to its length.
std::string utf8_substr(std::string_view text, size_t start, size_t count = std::string_view::npos);
// The byte offset of code point `index` (the text's size when index is past the end).
size_t utf8_byte_offset(std::string_view text, size_t index);

}  // namespace morlo
