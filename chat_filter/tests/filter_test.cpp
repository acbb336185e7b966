// chat_filter/tests/filter_test.cpp — tables of messages the allowlist lets through and refuses,
// the tokeniser and normaliser on their own, and word list files.
#include "chat_filter/filter.h"

#include <string>

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace morlo::chat_filter {
namespace {

using morlo::testing::TempDir;
using morlo::testing::write_text;

// Most checks here are tables: each row becomes its own named test, run against the built-in list,
// the tokeniser or the normaliser. The remaining tests build filters over small sets or write word
// lists into temporary directories, to show which rule decides a result. All but the last avoid
// the process-wide filter, whose list is fixed at its first use. A new test that calls the free
// is_message_allowed earlier in the same process would therefore break the last one.
std::string repeat(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// `name` becomes part of the test's name, so it must be unique in its table and hold only letters,
// digits and underscores. `reason` is compared whole and is empty for allowed messages.
struct MessageCase {
  const char* name;
  std::string text;
  bool ok;
  std::string reason;
};

class BuiltInListTest : public ::testing::TestWithParam<MessageCase> {};

TEST_P(BuiltInListTest, DecidesMessage) {
  // Built straight from the built-in set, so the outcomes do not depend on the word list file on
  // disk.
  const ChatFilter filter(fallback_allowed_words());
  const FilterResult result = filter.is_message_allowed(GetParam().text);
  EXPECT_EQ(result.ok, GetParam().ok);
  // Comparing the reason as well catches a message that is refused, but by the wrong rule.
  EXPECT_EQ(result.reason, GetParam().reason);
}

// The length rows sit on the limit: 40 times "ok " is 120 code points, and one more "a" makes 121.
// The fullwidth row is also 120 code points but 280 bytes in UTF-8, 7 for each repeat, so counting
// bytes would refuse it. 41 times "zz " is 123 code points of unlisted words, and the length is
// reported because it is checked first. In "ok'ok'wat" the refusal names "ok'ok", since testing
// stops before "wat".
INSTANTIATE_TEST_SUITE_P(
    Messages, BuiltInListTest,
    ::testing::Values(
        MessageCase{"gg_wp_expands_wp_to_good", "gg wp", true, ""},
        MessageCase{"abbreviations_u_r", "u r cool", true, ""},
        MessageCase{"abbreviation_ur", "ur game", true, ""},
        MessageCase{"capitals_and_trailing_bangs", "Hello!!!", true, ""},
        MessageCase{"punctuation_only_has_no_tokens", "?! ... ;-)", true, ""},
        MessageCase{"blanks_only_have_no_tokens", "   ", true, ""},
        MessageCase{"digits_alone_pass", "gg 2024", true, ""},
        MessageCase{"superscript_digits_pass", "\u00B2\u00B3", true, ""},
        MessageCase{"arabic_indic_digits_pass", "\u0662\u0660\u0662\u0664", true, ""},
        MessageCase{"fullwidth_capitals_fold_to_allowed_word", "\uFF28\uFF25\uFF2C\uFF2C\uFF2F", true, ""},
        MessageCase{"quoted_word", "'hello' \"friend\"", true, ""},
        MessageCase{"exactly_120_code_points", repeat("ok ", 40), true, ""},
        MessageCase{"120_fullwidth_code_points_counted_not_bytes", repeat("\uFF4F\uFF4B ", 40), true, ""},
        MessageCase{"nothing_at_all", "", false, "empty"},
        MessageCase{"121_code_points", repeat("ok ", 40) + "a", false, "too_long"},
        MessageCase{"too_long_is_checked_before_words", repeat("zz ", 41), false, "too_long"},
        MessageCase{"www_in_capitals", "see WWW.place", false, "url_not_allowed"},
        MessageCase{"https_address", "go to HTTPS://x", false, "url_not_allowed"},
        MessageCase{"http_glued_to_a_word", "okhttp://a", false, "url_not_allowed"},
        MessageCase{"apostrophe_keeps_one_token", "can't", false, "not_allowed:can't"},
        MessageCase{"first_refused_token_named", "hello world again", false, "not_allowed:world"},
        MessageCase{"refused_token_reported_normalised", "hi WORLD", false, "not_allowed:world"},
        MessageCase{"underscore_separates_tokens", "hi_there", false, "not_allowed:there"},
        MessageCase{"leet_letters_and_digits", "l33t", false, "not_allowed:l33t"},
        MessageCase{"allowed_word_with_digit", "gg2", false, "not_allowed:gg2"},
        MessageCase{"superscript_becomes_digit_after_nfkc", "x\u00B2", false, "not_allowed:x2"},
        MessageCase{"letters_with_other_script_digit", "gg\u0662", false, "not_allowed:gg\u0662"},
        MessageCase{"other_script_word_not_listed", "\u043F\u0440\u0438\u0432\u0435\u0442", false,
                    "not_allowed:\u043F\u0440\u0438\u0432\u0435\u0442"},
        MessageCase{"second_apostrophe_splits", "ok'ok'wat", false, "not_allowed:ok'ok"}),
    [](const auto& info) { return std::string(info.param.name); });

// The expected tokens are in text order and unnormalised, because tokenize leaves case and
// character forms alone.
struct TokenizeCase {
  const char* name;
  std::string text;
  std::vector<std::string> tokens;
};

class TokenizeTest : public ::testing::TestWithParam<TokenizeCase> {};

TEST_P(TokenizeTest, SplitsIntoWordTokens) { EXPECT_EQ(tokenize(GetParam().text), GetParam().tokens); }

// The apostrophe rows cover each way a join can fail: a second apostrophe in one token, no word
// character after it, and the curly U+2019, which is not the ASCII sign the tokeniser looks for.
INSTANTIATE_TEST_SUITE_P(
    Texts, TokenizeTest,
    ::testing::Values(
        TokenizeCase{"blanks_and_punctuation", "hi, you!  ok?", {"hi", "you", "ok"}},
        TokenizeCase{"one_apostrophe_joins", "can't stop", {"can't", "stop"}},
        TokenizeCase{"second_apostrophe_separates", "rock'n'roll", {"rock'n", "roll"}},
        TokenizeCase{"dangling_apostrophe_dropped", "dogs' toys", {"dogs", "toys"}},
        TokenizeCase{"curly_apostrophe_separates", "can\u2019t", {"can", "t"}},
        TokenizeCase{"underscore_separates", "a_b", {"a", "b"}},
        TokenizeCase{"letters_of_any_script", "\u00E9t\u00E9 \u65E5\u672C", {"\u00E9t\u00E9", "\u65E5\u672C"}},
        TokenizeCase{"digits_join_letters", "abc123 45", {"abc123", "45"}},
        TokenizeCase{"only_symbols", "!!! ... ___", {}}),
    [](const auto& info) { return std::string(info.param.name); });

struct NormalizeCase {
  const char* name;
  std::string token;
  std::string normalized;
};

class NormalizeTest : public ::testing::TestWithParam<NormalizeCase> {};

TEST_P(NormalizeTest, GivesNormalForm) { EXPECT_EQ(normalize_token(GetParam().token), GetParam().normalized); }

// Two rows need full case mapping: U+0130 becomes two code points, "i" and a combining dot, and a
// capital sigma at the end of a word becomes the final form U+03C2. In the quotation mark row,
// NFKC first turns the ellipsis into three dots, which are then stripped with the rest.
INSTANTIATE_TEST_SUITE_P(
    Tokens, NormalizeTest,
    ::testing::Values(
        NormalizeCase{"lower_cases", "HeLLo", "hello"},
        NormalizeCase{"fullwidth_to_ascii", "\uFF27\uFF27", "gg"},
        NormalizeCase{"ligature_decomposed", "\uFB01ne", "fine"},
        NormalizeCase{"full_case_mapping_of_dotted_capital_i", "\u0130", "i\u0307"},
        NormalizeCase{"final_sigma", "\u039F\u03A3", "\u03BF\u03C2"},
        NormalizeCase{"strips_punctuation_runs_both_ends", "\u201C(hello)\u2026\u201D", "hello"},
        NormalizeCase{"strips_after_trimming_blanks", "  ~ok~  ", "ok"},
        NormalizeCase{"keeps_inner_apostrophe", "'can't'", "can't"},
        NormalizeCase{"only_punctuation_becomes_empty", "?!", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ChatFilterTokenTest, EmptyAndPunctuationOnlyTokensPass) {
  const ChatFilter filter(fallback_allowed_words());
  EXPECT_TRUE(filter.token_allowed(""));
  // Not empty itself, but it normalises to nothing, which takes a different early return from the
  // line above.
  EXPECT_TRUE(filter.token_allowed("..."));
  EXPECT_FALSE(filter.token_allowed("nope"));
}

TEST(ChatFilterListTest, BuiltInListHasItsWordsAndAbbreviations) {
  // The sizes are pinned, so adding or removing a built-in word or abbreviation means changing
  // these numbers too.
  EXPECT_EQ(fallback_allowed_words().size(), 58u);
  EXPECT_EQ(abbreviations().size(), 9u);
  EXPECT_EQ(abbreviations().at("wp"), "good");
}

TEST(ChatFilterListTest, MixedLettersAndDigitsRefusedEvenWhenListed) {
  // Both mixed tokens are in the set, so only the rule on letters with digits can refuse them.
  const ChatFilter filter({"l33t", "gg2", "hello"});
  EXPECT_EQ(filter.is_message_allowed("l33t").reason, "not_allowed:l33t");
  EXPECT_EQ(filter.is_message_allowed("gg2").reason, "not_allowed:gg2");
  // "2024" is not in the set and passes because it is all digits.
  EXPECT_TRUE(filter.is_message_allowed("hello 2024").ok);
}

TEST(ChatFilterListTest, AbbreviationNeedsItsExpansionAllowed) {
  // "gg" is an abbreviation of itself, so a list without it refuses it; "wp" stands for "good".
  const ChatFilter filter({"good", "hello"});
  EXPECT_EQ(filter.is_message_allowed("gg").reason, "not_allowed:gg");
  EXPECT_TRUE(filter.is_message_allowed("wp").ok);
  // "u" expands to "you", which this set lacks.
  EXPECT_EQ(filter.is_message_allowed("u").reason, "not_allowed:u");
}

TEST(WordListFileTest, LinesTrimmedLowerCasedCommentsSkipped) {
  TempDir dir;
  // One file covers blanks around a word, a CRLF ending, a comment, an empty line, capitals
  // outside ASCII and a last line without a newline.
  write_text(dir / "allowed_words.txt", "  Bonjour  \r\n# salut\n\n\u00C9T\u00C9\nmerci");
  const WordSet words = load_allowed_words(dir / "allowed_words.txt");
  EXPECT_EQ(words, (WordSet{"bonjour", "merci", "\u00E9t\u00E9"}));
  const ChatFilter filter(words);
  EXPECT_TRUE(filter.is_message_allowed("BONJOUR merci \u00C9t\u00E9").ok);
  // Shows that the commented line was dropped whole, not stored without its "#".
  EXPECT_EQ(filter.is_message_allowed("salut").reason, "not_allowed:salut");
  // "hello" is a built-in word, so its refusal shows that a file with words replaces the built-in
  // list and does not add to it.
  EXPECT_EQ(filter.is_message_allowed("hello").reason, "not_allowed:hello");
}

TEST(WordListFileTest, OnlyCommentsGivesBuiltInList) {
  TempDir dir;
  // The middle line holds only blanks and trims to nothing, so no line yields a word.
  write_text(dir / "allowed_words.txt", "# one\n   \n#two\n");
  EXPECT_EQ(load_allowed_words(dir / "allowed_words.txt"), fallback_allowed_words());
}

TEST(WordListFileTest, MissingFileGivesBuiltInList) {
  TempDir dir;
  EXPECT_EQ(load_allowed_words(dir / "nothing.txt"), fallback_allowed_words());
}

TEST(WordListFileTest, DefaultPathLiesInDataBesideTheFilter) {
  EXPECT_EQ(default_word_list_path().filename(), "allowed_words.txt");
  EXPECT_EQ(default_word_list_path().parent_path().filename(), "data");
  // Going up twice from the file leads to the filter's own directory, which is recognised by its
  // header.
  EXPECT_TRUE(std::filesystem::exists(default_word_list_path().parent_path().parent_path() / "filter.h"));
}

TEST(ProcessFilterTest, UsesListLoadedOnce) {
  TempDir dir;
  write_text(dir / "words.txt", "zebra\n");
  // Must come before the first call below, which loads the list and fixes the path.
  set_word_list_path(dir / "words.txt");
  EXPECT_TRUE(is_message_allowed("zebra").ok);
  // The built-in list would allow "hello", so this shows that the words came from the file.
  EXPECT_EQ(is_message_allowed("hello").reason, "not_allowed:hello");
  // Loaded once: neither a changed file nor a new path takes effect in this process.
  write_text(dir / "words.txt", "hello\n");
  // Nothing was written at this path, so loading it would bring in the built-in list. Either kind
  // of reload, from the changed file or from here, would make "hello" pass.
  set_word_list_path(dir / "other.txt");
  EXPECT_EQ(is_message_allowed("hello").reason, "not_allowed:hello");
}

}  // namespace
}  // namespace morlo::chat_filter
