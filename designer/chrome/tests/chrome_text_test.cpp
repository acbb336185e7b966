// designer/chrome/tests/chrome_text_test.cpp — the width measure and its cache, fitting, wrapping and
// the labels built on them.
#include <gtest/gtest.h>

#include <cmath>

#include "common/utf8.h"
#include "designer/chrome/chrome_text.h"
#include "designer/chrome/tests/chrome_fixture.h"

namespace morlo::chrome {
namespace {

using detail::fit_label;
using detail::text_width;

class NoAtlasTest : public ::testing::Test {
 protected:
  void SetUp() override {
    detail::reset_chrome_process_state();
    // Two null atlases force the estimate. The reset alone would not do, since after it the real
    // font can load, as the last test here relies on. The state belongs to the whole process, so
    // it is reset again on the way out.
    detail::set_ui_atlases(nullptr, nullptr);
  }
  void TearDown() override { detail::reset_chrome_process_state(); }
};

struct WidthCase {
  const char* name;
  const char* text;
  double size;
  double expected;
};

class FallbackWidthTest : public NoAtlasTest, public ::testing::WithParamInterface<WidthCase> {};

// The expected widths follow 0.55 of the size per code point, with a floor of 6 px: at size 20
// that is 11, so three give 33, while at size 8 it would be 4.4 and the floor makes it 18 in all.
// The empty string is measured as one blank. Without an atlas, bold is no wider.
TEST_P(FallbackWidthTest, EstimatesPerCodePoint) {
  EXPECT_DOUBLE_EQ(text_width(GetParam().text, GetParam().size), GetParam().expected);
  EXPECT_DOUBLE_EQ(text_width(GetParam().text, GetParam().size, true), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, FallbackWidthTest,
                         ::testing::Values(WidthCase{"three_at_20", "abc", 20, 33},
                                           WidthCase{"three_at_8", "abc", 8, 18},
                                           WidthCase{"empty_is_a_blank", "", 20, 11},
                                           WidthCase{"code_points_not_bytes", "\u00E4\u00F6\u00FC", 20, 33}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NoAtlasTest, AtlasWithoutAscentUsesTheEstimate) {
  // An ascent of 0 gives nothing to scale the advances by, so the atlas is passed over and the
  // result is 3 times 11.
  detail::set_ui_atlases(testing::fixed_atlas(10, 0), nullptr);
  EXPECT_DOUBLE_EQ(text_width("abc", 20), 33);
}

class AtlasWidthTest : public NoAtlasTest, public ::testing::WithParamInterface<WidthCase> {};

TEST_P(AtlasWidthTest, SumsScaledAdvances) {
  // Advance 10 at ascent 10: one size per character; "?" advances 5.
  detail::set_ui_atlases(testing::fixed_atlas(10, 10, 5), nullptr);
  EXPECT_DOUBLE_EQ(text_width(GetParam().text, GetParam().size), GetParam().expected);
}

// An advance is scaled by size over ascent, so at size 20 a character takes 20 px and the question
// mark 10. The glyph that is not in the atlas borrows the question mark's advance: 20 + 10 = 30.
// The line break adds nothing, which leaves four characters of 10.
INSTANTIATE_TEST_SUITE_P(Cases, AtlasWidthTest,
                         ::testing::Values(WidthCase{"plain", "abc", 20, 60},
                                           WidthCase{"line_break_is_nothing", "ab\ncd", 10, 40},
                                           WidthCase{"missing_glyph_is_question_mark", "a\u4E2D", 20, 30},
                                           WidthCase{"accent_has_its_own_glyph", "a\u00E9", 20, 40},
                                           WidthCase{"empty_is_a_blank", "", 20, 20}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NoAtlasTest, CacheStaysBoundedOnTheEstimatePathAndWidthsStay) {
  std::vector<double> first;
  for (int i = 0; i < 5000; ++i) {
    const double w = text_width("label " + std::to_string(i), 13);
    if (i < 10) first.push_back(w);
    ASSERT_LE(detail::width_cache_size(), detail::WIDTH_CACHE_LIMIT + 1);
  }
  // The first ten may have left the cache by now and be measured afresh; either way the width must
  // be the one seen at first.
  for (int i = 0; i < 10; ++i) EXPECT_DOUBLE_EQ(text_width("label " + std::to_string(i), 13), first[i]);
}

TEST_F(NoAtlasTest, CacheStaysBoundedOnTheAtlasPath) {
  detail::set_ui_atlases(testing::fixed_atlas(7), testing::fixed_atlas(9));
  for (int i = 0; i < 5000; ++i) text_width("name " + std::to_string(i), 15, i % 2 == 1);
  EXPECT_LE(detail::width_cache_size(), detail::WIDTH_CACHE_LIMIT + 1);
  // Six characters at bold advance 9, ascent 10 and size 15 come to 81. The regular atlas, with
  // advance 7, would give 63.
  EXPECT_DOUBLE_EQ(text_width("name 1", 15, true), 6 * 0.9 * 15);
}

struct FitCase {
  const char* name;
  const char* text;
  double width;
  const char* expected;
};

class FitLabelTest : public NoAtlasTest, public ::testing::WithParamInterface<FitCase> {};

TEST_P(FitLabelTest, CutsWithDots) {
  // Advance 10 at ascent 10, size 10: ten pixels a character, "..." is 30.
  detail::set_ui_atlases(testing::fixed_atlas(10), nullptr);
  const std::string out = fit_label(GetParam().text, GetParam().width, 10);
  EXPECT_EQ(out, GetParam().expected);
  if (!out.empty()) {
    // The dots are never shortened, so a width of 20 still returns all three and overruns; hence
    // the bound of 30. At 60 the dots leave 30 px, which is room for three characters.
    EXPECT_LE(text_width(out, 10), std::max(GetParam().width, 30.0));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FitLabelTest,
    ::testing::Values(FitCase{"width_8_is_empty", "anything", 8, ""}, FitCase{"fits", "abcd", 40, "abcd"},
                      FitCase{"cut", "abcdefgh", 60, "abc..."}, FitCase{"only_dots", "abcdefgh", 35, "..."},
                      FitCase{"less_than_dots", "abcdefgh", 20, "..."},
                      FitCase{"code_points", "\u00C4\u00D6\u00DC\u00DF\u00E9\u00E8", 50, "\u00C4\u00D6..."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NoAtlasTest, FitOfUtf8WithoutAtlasKeepsWholeCodePoints) {
  const std::string name = "\u00C5ngstr\u00F6m \u00D8resund \u00E6\u00F8\u00E5";
  const std::string out = fit_label(name, 80, 12);
  ASSERT_TRUE(out.ends_with("..."));
  const std::string kept = out.substr(0, out.size() - 3);
  // The kept part must equal the same number of whole code points taken from the name; a cut
  // inside a two-byte letter would break this.
  EXPECT_EQ(utf8_substr(name, 0, utf8_length(kept)), kept);
  // 6.6 px a code point: nine of them and the dots (59.4 + 19.8) fit in 80, ten do not.
  EXPECT_EQ(kept, "\u00C5ngstr\u00F6m ");
}

struct WrapCase {
  const char* name;
  const char* text;
  double max_width;
  std::vector<std::string> expected;
};

class WrapTest : public NoAtlasTest, public ::testing::WithParamInterface<WrapCase> {};

TEST_P(WrapTest, NeverSplitsAWord) {
  detail::set_ui_atlases(testing::fixed_atlas(10), nullptr);
  EXPECT_EQ(wrap_by_words(GetParam().text, 10, GetParam().max_width), GetParam().expected);
}

// At 60, "ab cd" takes 50 and adding " ef" would need 80, so ef starts a new line. The long word
// needs 120 px but stays whole on a line of its own. Runs of white space become one blank, except
// at 0.5, where the text comes back untouched. Empty and blank text give one empty line, not an
// empty list.
INSTANTIATE_TEST_SUITE_P(
    Cases, WrapTest,
    ::testing::Values(WrapCase{"two_then_one", "ab cd  ef", 60, {"ab cd", "ef"}},
                      WrapCase{"half_pixel_is_unwrapped", "ab cd  ef", 0.5, {"ab cd  ef"}},
                      WrapCase{"empty", "", 100, {""}}, WrapCase{"blanks_only", " \n ", 100, {""}},
                      WrapCase{"long_word_alone", "a verylongword b", 40, {"a", "verylongword", "b"}},
                      WrapCase{"line_break_is_white_space", "ab\ncd", 100, {"ab cd"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NoAtlasTest, WrappedLabelStepsLinesAndReportsHeight) {
  detail::set_ui_atlases(testing::fixed_atlas(10), nullptr);
  ChromeDrawLists lists;
  // The first line is exactly 50 px, so the limit is inclusive. Each line steps down 1.15 times
  // the size: 100, then 111.5, then 123 after the last, which makes 23 in all.
  const auto out = detail::append_wrapped_label(lists, "ab cd ef", 5, 100, 10, 50);
  ASSERT_EQ(out.lines, (std::vector<std::string>{"ab cd", "ef"}));
  ASSERT_EQ(lists.texts.size(), 2u);
  EXPECT_DOUBLE_EQ(lists.texts[1].options.position.y, 111.5);
  EXPECT_DOUBLE_EQ(out.y_after, 123);
  EXPECT_DOUBLE_EQ(out.height, 23);
  EXPECT_EQ(lists.texts[0].options.anchor, "top_left");
}

TEST_F(NoAtlasTest, OneLineLabelCutsAtTheRightLimitAndClipLabelWraps) {
  detail::set_ui_atlases(testing::fixed_atlas(10), nullptr);
  ChromeDrawLists lists;
  detail::one_line_label(lists, "abcdefgh", 100, 0, 10, 160);
  ASSERT_EQ(lists.texts.size(), 1u);
  EXPECT_EQ(lists.texts[0].text, "abc...");
  // The room is the same 60 px as for the cut label, but here the text wraps: two lines join the
  // one already in the list.
  detail::clip_label(lists, "ab cd ef", 100, 0, 10, 160);
  EXPECT_EQ(lists.texts.size(), 3u);
  // Past the right limit the width is never below 8: nothing fits, so the cut is empty.
  detail::one_line_label(lists, "abc", 200, 0, 10, 100);
  EXPECT_EQ(lists.texts.back().text, "");
}

// The real UI font through the engine: only what holds for any font.
TEST(RealAtlasTest, WidthsAddUpAndCutsFit) {
  detail::reset_chrome_process_state();
  const double a = text_width("Create", 13), b = text_width(" Object", 13);
  EXPECT_GT(a, 0);
  // The tight tolerance holds because a width is a plain sum of advances scaled by size, with no
  // kerning between neighbours.
  EXPECT_NEAR(text_width("Create Object", 13), a + b, 1e-9);
  EXPECT_GT(text_width("WWWW", 13), text_width("WWW", 13));
  EXPECT_NEAR(text_width("Create", 26), 2 * a, 1e-9);
  for (double w : {20.0, 45.0, 80.0}) {
    const std::string cut = fit_label("A rather long object name that will not fit", w, 12);
    EXPECT_LE(text_width(cut, 12), w) << w;
  }
  detail::reset_chrome_process_state();
}

}  // namespace
}  // namespace morlo::chrome
