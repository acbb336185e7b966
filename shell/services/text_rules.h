// shell/services/text_rules.h — the text rules the services share for names, codes and tags:
// Unicode-aware trimming and case mapping, and the "letters and digits of any script" filter.
#pragma once

#include <string>
#include <string_view>

namespace morlo::services {

// Removes Unicode white space at both ends.
std::string trim(std::string_view text);
// Full Unicode case mapping (so "ß" upper-cases to "SS").
std::string to_lower(std::string_view text);
std::string to_upper(std::string_view text);
// Equal after lower-casing both.
bool equals_ignore_case(std::string_view a, std::string_view b);

// A letter or a decimal digit of any script.
bool is_letter_or_digit(char32_t code_point);
bool is_blank(char32_t code_point);

// Keeps the letters and digits of any script and the characters listed in `also_keep`.
std::string keep_letters_digits(std::string_view text, std::u32string_view also_keep = {});

// True when the text is not empty and made only of the listed characters.
bool only_of(std::string_view text, std::u32string_view characters);

}  // namespace morlo::services
