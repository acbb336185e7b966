// chat_filter/filter.h — the chat allowlist: a message may be sent only when each of its words is a
// known allowed word or a known abbreviation of allowed words. Misspellings and profanity fail simply
// by not being on the list, and links are refused outright.
#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace morlo::chat_filter {

// Longest message, in Unicode code points.
inline constexpr std::size_t MAX_MESSAGE_LEN = 120;

// `ok`, and why not: "" (allowed), "empty", "too_long", "url_not_allowed" or
// "not_allowed:<first refused token, normalised>". The chat service turns reasons into messages.
struct FilterResult {
  bool ok = false;
  std::string reason;
};

using WordSet = std::set<std::string>;

// The word tokens of a text in order: runs of letters and digits of any script (the underscore is
// not one), optionally continued by one ASCII apostrophe and a further run, so "can't" is one token
// and "rock'n'roll" gives "rock'n" and "roll".
std::vector<std::string> tokenize(std::string_view text);

// NFKC, then full Unicode lower-casing, then white space trimmed, then the surrounding punctuation
// and quotation marks stripped from both ends.
std::string normalize_token(std::string_view token);

// The built-in list, used whenever no word list file yields a word.
const WordSet& fallback_allowed_words();
// Abbreviation token to its expansion (blank-separated words that must themselves be allowed).
const std::map<std::string, std::string>& abbreviations();

// Reads a word list: UTF-8, one word a line, each trimmed and lower-cased; empty lines and lines
// starting with "#" are skipped. A missing or unreadable file, or one that yields no word, gives
// the built-in list.
WordSet load_allowed_words(const std::filesystem::path& path);

// The filter over one allowed set; a pure function of the text and that set.
class ChatFilter {
 public:
  explicit ChatFilter(WordSet allowed);

  FilterResult is_message_allowed(std::string_view text) const;
  bool token_allowed(std::string_view token) const;
  const WordSet& allowed() const { return allowed_; }

 private:
  bool word_allowed(std::string_view word) const;
  WordSet allowed_;
};

// "data/allowed_words.txt" beside the filter's sources.
std::filesystem::path default_word_list_path();

// Where the process-wide filter reads its list. An installed client whose filter data lies
// elsewhere calls this before the first message is tested; later calls have no effect, because the
// list is loaded once and kept for the life of the process.
void set_word_list_path(const std::filesystem::path& path);

// The process-wide filter: loads the word list at the first call and keeps it.
FilterResult is_message_allowed(std::string_view text);

}  // namespace morlo::chat_filter
