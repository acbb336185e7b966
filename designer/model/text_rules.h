// designer/model/text_rules.h — the small text rules that the model's lookups share: trimming,
// lower-casing of keywords, and the case-blind, underscore-blind comparison of state and condition
// names.
#pragma once

#include <string>
#include <string_view>

namespace morlo::model {

// Without leading and trailing white space (ASCII blanks, tabs, line breaks, and the Unicode
// spaces U+00A0, U+2000..U+200A, U+2028, U+2029, U+3000).
std::string_view trim(std::string_view text);

// Every run of white space (as trim() knows it) one blank, with none at either end.
std::string collapse_spaces(std::string_view text);

// ASCII letters lower-cased; every other byte kept. Enough for keywords (types, modes, events).
std::string ascii_lower(std::string_view text);

// Full Unicode case folding for comparisons ("ß" to "ss", final sigma to sigma, every script's
// capitals to their folded forms), with composed characters, so a decomposed "é" matches a composed
// one. Malformed bytes read as U+FFFD.
std::string case_fold(std::string_view text);

// The loose form of a name: every "_" a blank, then case-folded.
std::string loose_name(std::string_view text);

}  // namespace morlo::model
