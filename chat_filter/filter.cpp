// chat_filter/filter.cpp — tokenising, normalising and testing chat messages against the allowlist.
// Character classes, NFKC and case mapping come from ICU so that every script is treated alike.
#include "chat_filter/filter.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <optional>

#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include "common/files.h"
#include "common/utf8.h"

namespace morlo::chat_filter {
namespace {

// A message first meets three checks on its whole text, for emptiness, length in code points and
// links, and is then cut into word tokens. Each token is normalised and looked up in the allowed
// set, or failing that through the abbreviation table, and the first one refused decides the
// result. ICU supplies the character classes and case mapping that the tokeniser and normaliser
// share. The process-wide filter is built once, at the first message, from a path that can be
// changed only before then.
bool is_letter(char32_t c) { return u_isalpha(static_cast<UChar32>(c)) != 0; }

// "Any character that Unicode counts as a digit": numeric type decimal or digit, which takes in
// superscripts and circled digits but not fractions or Roman numerals.
bool is_digit(char32_t c) {
  const int type = u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_NUMERIC_TYPE);
  return type == U_NT_DECIMAL || type == U_NT_DIGIT;
}

// Narrower than is_digit: superscript two is a digit there but not a decimal here. It is applied
// after NFKC, which has already turned that character into a plain "2".
bool is_decimal(char32_t c) { return u_charType(static_cast<UChar32>(c)) == U_DECIMAL_DIGIT_NUMBER; }

bool is_word_char(char32_t c) { return is_letter(c) || is_digit(c); }

bool is_space(char32_t c) { return u_isUWhiteSpace(static_cast<UChar32>(c)) != 0; }

constexpr std::u32string_view STRIPPED_PUNCTUATION =
    U".,!?;:\"'~()[]{}<>`\u2026\u201C\u201D\u2018\u2019";

bool is_stripped(char32_t c) { return STRIPPED_PUNCTUATION.find(c) != std::u32string_view::npos; }

// The empty case is tested apart because all_of holds for an empty range.
bool all_digits(std::u32string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), is_digit);
}

// The result is a view into the caller's text, so that text must outlive it. If every character
// matches, the view is empty.
std::u32string_view trim_if(std::u32string_view text, bool (*pred)(char32_t)) {
  while (!text.empty() && pred(text.front())) text.remove_prefix(1);
  while (!text.empty() && pred(text.back())) text.remove_suffix(1);
  return text;
}

std::string to_utf8(const icu::UnicodeString& text) {
  std::string out;
  text.toUTF8String(out);
  return out;
}

// Full (not simple) lower-case mapping with the root locale, so the result never depends on the
// user's language settings.
std::string lower_case(std::string_view text) {
  icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  u.toLower(icu::Locale::getRoot());
  return to_utf8(u);
}

// If ICU reports a failure the text comes back without normalisation, so callers still get a
// usable string. The normalizer instance belongs to ICU and must not be deleted.
std::string nfkc(std::string_view text) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* normalizer = icu::Normalizer2::getNFKCInstance(status);
  icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  if (U_FAILURE(status) || normalizer == nullptr) return to_utf8(u);
  icu::UnicodeString out = normalizer->normalize(u, status);
  if (U_FAILURE(status)) return to_utf8(u);
  return to_utf8(out);
}

// Carriage returns count as white space, so a line from a CRLF file loses its "\r" here.
std::string trim_line(std::string_view line) {
  std::u32string decoded = utf8_decode(line);
  return utf8_encode(trim_if(decoded, is_space));
}

bool contains_url(std::string_view text) {
  std::string lowered(text);
  for (char& c : lowered) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lowered.find("http://") != std::string::npos || lowered.find("https://") != std::string::npos ||
         lowered.find("www.") != std::string::npos;
}

// Both `path` and `loaded` are used with `mutex` held. Once `loaded` is true the path stays as it
// is.
struct GlobalList {
  std::mutex mutex;
  std::filesystem::path path = default_word_list_path();
  std::atomic<bool> loaded{false};
};

GlobalList& global_list() {
  static GlobalList list;
  return list;
}

}  // namespace

std::vector<std::string> tokenize(std::string_view text) {
  const std::u32string cps = utf8_decode(text);
  std::vector<std::string> tokens;
  std::size_t i = 0;
  const std::size_t n = cps.size();
  while (i < n) {
    if (!is_word_char(cps[i])) {
      ++i;
      continue;
    }
    // For "can't stop" the first run ends at index 3, the apostrophe carries it on to 5, and the
    // token is the five code points from 0.
    const std::size_t start = i;
    while (i < n && is_word_char(cps[i])) ++i;
    // One apostrophe may join a second run; a second apostrophe ends the token.
    if (i + 1 < n && cps[i] == U'\'' && is_word_char(cps[i + 1])) {
      // The look-ahead has already found a word character after the apostrophe, so a dangling one,
      // as in "dogs'", never becomes part of a token.
      ++i;
      while (i < n && is_word_char(cps[i])) ++i;
    }
    tokens.push_back(utf8_encode(std::u32string_view(cps).substr(start, i - start)));
  }
  return tokens;
}

std::string normalize_token(std::string_view token) {
  const std::u32string mapped = utf8_decode(lower_case(nfkc(token)));
  // Blanks go first because the next trim stops at the first character that is not punctuation: "
  // ~ok~  " would otherwise keep its tildes. The views point into `mapped`, which has to live
  // until the encoding.
  std::u32string_view view = trim_if(mapped, is_space);
  view = trim_if(view, is_stripped);
  return utf8_encode(view);
}

// Entries must be in normalised form, since tokens are compared with them exactly. "cant" does not
// cover "can't", whose inner apostrophe survives normalising.
const WordSet& fallback_allowed_words() {
  static const WordSet words = {
      "a",     "i",      "am",     "an",     "at",    "be",    "gg",     "hi",      "in",    "is",
      "it",    "me",     "my",     "no",     "ok",    "on",    "or",     "to",      "we",    "add",
      "and",   "are",    "can",    "for",    "hey",   "lol",   "now",    "our",     "the",   "was",
      "yes",   "you",    "been",   "cant",   "cool",  "game",  "good",   "nice",    "okay",  "play",
      "that",  "this",   "were",   "will",   "with",  "wont",  "your",   "great",   "hello", "later",
      "right", "thank",  "today",  "cannot", "friend", "please", "thanks", "awesome",
  };
  return words;
}

const std::map<std::string, std::string>& abbreviations() {
  static const std::map<std::string, std::string> table = {
      {"u", "you"},      {"ur", "your"},  {"r", "are"},  {"thx", "thanks"}, {"ty", "thanks"},
      {"pls", "please"}, {"gg", "gg"},    {"wp", "good"}, {"lol", "lol"},
  };
  return table;
}

WordSet load_allowed_words(const std::filesystem::path& path) {
  WordSet words;
  if (std::optional<std::string> text = read_file(path)) {
    std::size_t pos = 0;
    // Using <= lets a last line without a newline through. With "a\nb", size 3, pos goes 0, 2, 4
    // and the loop ends.
    while (pos <= text->size()) {
      std::size_t end = text->find('\n', pos);
      if (end == std::string::npos) end = text->size();
      const std::string word = lower_case(trim_line(std::string_view(*text).substr(pos, end - pos)));
      // The test for "#" follows the trimming, so an indented comment line is skipped too.
      if (!word.empty() && word.front() != '#') words.insert(word);
      pos = end + 1;
    }
  }
  if (words.empty()) return fallback_allowed_words();
  return words;
}

ChatFilter::ChatFilter(WordSet allowed) : allowed_(std::move(allowed)) {}

// Serves the words of an expansion. It does not consult the abbreviations again, so an expansion
// cannot lead to another one.
bool ChatFilter::word_allowed(std::string_view word) const {
  return allowed_.count(std::string(word)) > 0 || all_digits(utf8_decode(word));
}

bool ChatFilter::token_allowed(std::string_view token) const {
  if (token.empty()) return true;
  // Tested on the raw token, because digits such as superscripts pass by their numeric type and
  // need no entry in the list.
  if (all_digits(utf8_decode(token))) return true;
  const std::string norm = normalize_token(token);
  if (norm.empty()) return true;
  const std::u32string cps = utf8_decode(norm);
  const bool has_ascii_letter =
      std::any_of(cps.begin(), cps.end(), [](char32_t c) { return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z'); });
  // Mixed letters and digits ("l33t", "gg2") are how blocked words get past a list, so they are
  // refused even when a list names them.
  if (has_ascii_letter && std::any_of(cps.begin(), cps.end(), is_decimal)) return false;
  if (allowed_.count(norm) > 0) return true;
  const auto& abbrev = abbreviations();
  // Reached only when the token itself is not listed. "thx" gives "thanks", which must then be in
  // the allowed set.
  if (auto it = abbrev.find(norm); it != abbrev.end()) {
    std::string_view expansion = it->second;
    std::size_t pos = 0;
    bool any = false;
    while (pos < expansion.size()) {
      std::size_t end = expansion.find(' ', pos);
      if (end == std::string_view::npos) end = expansion.size();
      if (end > pos) {
        any = true;
        if (!word_allowed(expansion.substr(pos, end - pos))) return false;
      }
      pos = end + 1;
    }
    // Stays false for an expansion without words, so such an entry would refuse its token.
    return any;
  }
  return false;
}

FilterResult ChatFilter::is_message_allowed(std::string_view text) const {
  if (text.empty()) return {false, "empty"};
  if (utf8_length(text) > MAX_MESSAGE_LEN) return {false, "too_long"};
  if (contains_url(text)) return {false, "url_not_allowed"};
  // A text with no tokens, such as "?!", skips the loop and is allowed.
  for (const std::string& token : tokenize(text)) {
    if (!token_allowed(token)) return {false, "not_allowed:" + normalize_token(token)};
  }
  return {true, ""};
}

std::filesystem::path default_word_list_path() {
  return std::filesystem::path(MORLO_CHAT_FILTER_DIR) / "data" / "allowed_words.txt";
}

void set_word_list_path(const std::filesystem::path& path) {
  GlobalList& list = global_list();
  std::lock_guard lock(list.mutex);
  // The flag is read under the lock that loading holds, so the path cannot change while the list
  // is being read.
  if (!list.loaded) list.path = path;
}

FilterResult is_message_allowed(std::string_view text) {
  GlobalList& list = global_list();
  // Initialising a function-local static runs once, and other threads making their first call wait
  // for it. If the file yields nothing, the built-in list stays for the whole process.
  static const ChatFilter filter = [&] {
    std::lock_guard lock(list.mutex);
    list.loaded = true;
    return ChatFilter(load_allowed_words(list.path));
  }();
  return filter.is_message_allowed(text);
}

}  // namespace morlo::chat_filter
