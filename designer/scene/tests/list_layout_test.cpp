// designer/scene/tests/list_layout_test.cpp — list sizing, bands, column widths, cell fitting, colour
// slots, friend codes and the title button.
#include "designer/scene/list_layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/utf8.h"

namespace morlo::scene {
namespace {

using model::EditorObject;

// Checks how a list's stored fields become its drawn layout: text fitting first, then the bands,
// rows and column widths of list_metrics, then colours, friend codes and the title button. The
// helper sets all stored sizes to 0, so a test starts from the smallest panel that holds the
// content unless it sets a size itself. Several of the functions write corrected values back into
// the object, so a second call on the same object starts from the results of the first. Expected
// text widths are measured by the tests, not written as fixed numbers.
EditorObject list(std::string type = "friends") {
  EditorObject o{.name = "List", .kind = std::string(model::KIND_LIST)};
  o.list_type = std::move(type);
  o.font_size = 18;
  o.x = 400;
  o.y = 300;
  o.list_w = 0;
  o.list_h = 0;
  o.rect_w = 0;
  o.rect_h = 0;
  return o;
}

// The defaults match the font size and regular weight that the lists here use for cell text, so
// expectations hold whatever the exact glyph widths are.
double w(std::string_view text, double fs = 18, bool bold = false) { return measure_text_width(text, "arial", fs, bold); }

// ---- measuring and fitting -------------------------------------------------------------------------------

TEST(ListTextTest, EmptyTextMeasuresZeroAndLongerTextIsWider) {
  EXPECT_EQ(w(""), 0.0);
  EXPECT_GT(w("W"), 0.0);
  EXPECT_GT(w("WWWW"), w("WW"));
  EXPECT_GT(w("WW", 36), w("WW", 18));
}

TEST(ListTextTest, EllipsisLeavesFittingTextUnchanged) {
  // The extra pixel keeps the comparison away from the exact limit.
  EXPECT_EQ(ellipsize_text("Alice", w("Alice") + 1), "Alice");
  EXPECT_EQ(ellipsize_text("", 0), "");
}

TEST(ListTextTest, EllipsisKeepsTheLongestPrefixThatFitsWithThreeDots) {
  const std::string text = "Bartholomew Featherstonehaugh";
  // Half the full width forces a cut somewhere inside the text.
  const double max_w = w(text) * 0.5;
  const std::string cut = ellipsize_text(text, max_w);
  // Three dots and at least one letter must remain, or the prefix checks below would compare empty
  // strings.
  ASSERT_GE(cut.size(), 4u);
  EXPECT_EQ(cut.substr(cut.size() - 3), "...");
  EXPECT_LE(w(cut), max_w);
  const std::string prefix = cut.substr(0, cut.size() - 3);
  EXPECT_EQ(text.substr(0, prefix.size()), prefix);
  // One more character would not fit.
  EXPECT_GT(w(text.substr(0, prefix.size() + 1) + "..."), max_w);
}

TEST(ListTextTest, EllipsisCountsCodePointsNotBytes) {
  // Each letter takes two bytes in UTF-8, so a cut that counted bytes could end in the middle of
  // one.
  const std::string text = "ÅÅÅÅÅÅÅÅÅÅÅÅÅÅÅÅÅÅÅÅ";
  const std::string cut = ellipsize_text(text, w(text) / 2);
  ASSERT_GE(cut.size(), 3u);
  const std::string prefix = cut.substr(0, cut.size() - 3);
  // Every kept character is whole: the prefix decodes without replacement characters.
  EXPECT_EQ(utf8_decode(prefix).find(U'\uFFFD'), std::u32string::npos);
  // An even byte count means that no two-byte letter was split.
  EXPECT_EQ(prefix.size() % 2, 0u);
}

TEST(ListTextTest, EllipsisBelowFourWorksAsFour) {
  const std::string text = "Something long enough";
  // A negative width is raised to 4, so both calls must give the same text.
  EXPECT_EQ(ellipsize_text(text, -5, "arial", 4), ellipsize_text(text, 4, "arial", 4));
}

TEST(ListTextTest, WhenEvenTheDotsAreTooWideHalfTheirWidthDecides) {
  const double dots = w("...", 100);
  // The smallest width is 4. With dots wider than 8, that is still less than half of them, so the
  // floor cannot turn the second case below into the first.
  ASSERT_GT(dots, 8.0);
  // At three quarters of their width the dots are kept although they stick out; at 0.4, below
  // half, nothing is drawn.
  EXPECT_EQ(ellipsize_text("Hello there", dots * 0.75, "arial", 100), "...");
  EXPECT_EQ(ellipsize_text("Hello there", dots * 0.4, "arial", 100), "");
}

TEST(ListTextTest, HardWrapPutsAtLeastOneCharacterOnEveryLine) {
  // No letter at size 100 fits into 4 pixels. A line still takes one letter, since otherwise the
  // split would never advance, and the limit of two lines drops Y and Z.
  const auto lines = hard_wrap_word("WXYZ", 4, "arial", 100, false, 2);
  EXPECT_EQ(lines, (std::vector<std::string>{"W", "X"}));
}

TEST(ListTextTest, HardWrapSplitsByCharactersAndDropsWhatIsLeft) {
  const std::string word = "abcdefghijklmnopqrstuvwxyz";
  // The word needs about three lines of this width, so a limit of two must lose its end.
  const double max_w = w(word) / 3;
  const auto lines = hard_wrap_word(word, max_w, "arial", 18, false, 2);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(word.substr(0, lines[0].size() + lines[1].size()), lines[0] + lines[1]);
  EXPECT_LT(lines[0].size() + lines[1].size(), word.size());
  for (const auto& line : lines) EXPECT_LE(w(line), max_w);
  // The first line is filled as far as possible: one more letter would be too wide.
  EXPECT_GT(w(word.substr(0, lines[0].size() + 1)), max_w);
}

TEST(ListTextTest, HardWrapOfAFittingOrEmptyWordIsOneLine) {
  EXPECT_EQ(hard_wrap_word("ok", 200), (std::vector<std::string>{"ok"}));
  // An empty word gives one empty line, not an empty list, so there is always a first line.
  EXPECT_EQ(hard_wrap_word("", 200), (std::vector<std::string>{""}));
}

TEST(ListTextTest, WrapOfBlanksGivesOneEmptyLine) {
  EXPECT_EQ(wrap_text_lines("   \t  ", 100), (std::vector<std::string>{""}));
}

TEST(ListTextTest, WrapJoinsWordsWhileTheyFitAndDropsTheThirdLine) {
  // The width holds either expected pair of words, with one pixel to spare.
  const double max_w = std::max(w("alpha beta"), w("gamma delta")) + 1;
  ASSERT_GT(w("alpha beta gamma"), max_w);  // the fixture needs gamma to start the second line
  // "epsilon zeta" would be the third line; it is dropped without any dots to mark the loss.
  EXPECT_EQ(wrap_text_lines("alpha beta gamma delta epsilon zeta", max_w),
            (std::vector<std::string>{"alpha beta", "gamma delta"}));
  // Leading, trailing and repeated blanks vanish, as words are joined again by single spaces.
  EXPECT_EQ(wrap_text_lines("  alpha   beta  ", max_w), (std::vector<std::string>{"alpha beta"}));
}

TEST(ListTextTest, WrapBreaksAWordTooWideByCharactersWithoutDots) {
  // Exactly six letters fit, so the single word of 26 has to be split by characters.
  const double max_w = w("abcdef");
  const auto lines = wrap_text_lines("abcdefghijklmnopqrstuvwxyz", max_w);
  ASSERT_EQ(lines.size(), 2u);
  for (const auto& line : lines) {
    EXPECT_EQ(line.find("..."), std::string::npos);
    EXPECT_LE(w(line), max_w);
  }
  EXPECT_EQ(std::string("abcdefghijklmnopqrstuvwxyz").substr(0, lines[0].size()), lines[0]);
}

TEST(ListTextTest, WrapClosesTheLineBeforeALongWord) {
  const double max_w = w("abcdef") + 1;
  // Three lines are allowed: one for "hi" and two for pieces of the long word, which starts on a
  // line of its own instead of filling up the first.
  const auto lines = wrap_text_lines("hi abcdefghijklmnop", max_w, "arial", 18, false, 3);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "hi");
  // The pieces join up again to a prefix of the word, so no letter is lost or doubled at the
  // break.
  EXPECT_EQ(lines[1] + lines[2], std::string("abcdefghijklmnop").substr(0, lines[1].size() + lines[2].size()));
}

TEST(ListTextTest, CellFittingWrapsOrEllipsizesAtRegularWeight) {
  const std::string text = "alpha beta gamma delta";
  const double max_w = std::max(w("alpha beta"), w("gamma delta")) + 1;
  EXPECT_EQ(fit_cell_text(text, max_w, "arial", 18, true), (std::vector<std::string>{"alpha beta", "gamma delta"}));
  // A limit of 0 lines is treated as 1, so a cell never ends up without a line.
  EXPECT_EQ(fit_cell_text(text, max_w, "arial", 18, true, 0), (std::vector<std::string>{"alpha beta"}));
  const auto one = fit_cell_text(text, max_w, "arial", 18, false);
  ASSERT_EQ(one.size(), 1u);
  // Without wrapping the cell is cut exactly as ellipsize_text does it with its default weight.
  EXPECT_EQ(one[0], ellipsize_text(text, max_w));
}

// ---- metrics ---------------------------------------------------------------------------------------------------

TEST(ListMetricsTest, FriendsListExampleBandsAndHeight) {
  EditorObject o = list();
  const ListMetrics m = list_metrics(o);
  EXPECT_EQ(m.fs, 18);
  // The row height is the font size plus 12, and the title and header bands are one row high each.
  EXPECT_EQ(m.unit_h, 30);
  EXPECT_EQ(m.title_h, 30);
  EXPECT_EQ(m.header_h, 30);
  EXPECT_EQ(m.toolbar_h, 0);
  EXPECT_EQ(m.n_rows, 12);
  // Title, header and twelve rows add up to 30 + 30 + 12 * 30 = 420.
  EXPECT_EQ(m.min_h, 420);
  EXPECT_EQ(m.h, 420);
  EXPECT_EQ(m.title_fs, 20);
  EXPECT_EQ(m.scroll_gutter, 10);
  EXPECT_EQ(m.title, "Friends List");
  EXPECT_FALSE(m.is_dropdown);
  EXPECT_FALSE(m.is_friends_search);
}

TEST(ListMetricsTest, FriendsSearchListAddsAToolbarBandAndAWiderGutter) {
  // The type is recognised regardless of upper case and with a hyphen in place of the underscore.
  EditorObject o = list("Friends-Search");
  o.list_title = "My people";
  const ListMetrics m = list_metrics(o);
  EXPECT_TRUE(m.is_friends_search);
  EXPECT_EQ(m.toolbar_h, 30);
  // The toolbar adds one more band of 30 to the 420 of a plain friends list.
  EXPECT_EQ(m.min_h, 450);
  EXPECT_EQ(m.scroll_gutter, 16);
  // The stored title is ignored for this type, which has a fixed heading.
  EXPECT_EQ(m.title, "Friends List");
}

// Pairs a stored font size with the size used and the row height that follows from it.
struct FontCase {
  double font_size;
  double fs;
  double unit_h;
};
class ListFontSizeTest : public ::testing::TestWithParam<FontCase> {};

TEST_P(ListFontSizeTest, FontSizeFloorsAndRowHeight) {
  EditorObject o = list();
  o.font_size = GetParam().font_size;
  const ListMetrics m = list_metrics(o);
  EXPECT_EQ(m.fs, GetParam().fs);
  EXPECT_EQ(m.unit_h, GetParam().unit_h);
}

// A size of 0 means the default 18, and 5 is raised to 8. The row height is the size plus 12 but
// at least 26: 8 + 12 = 20 becomes 26, while 15 gives 27.
INSTANTIATE_TEST_SUITE_P(Sizes, ListFontSizeTest,
                         ::testing::Values(FontCase{0, 18, 30}, FontCase{5, 8, 26}, FontCase{14, 14, 26},
                                           FontCase{15, 15, 27}, FontCase{24, 24, 36}));

// One list with its stored row count, item count and open flag, and the number of visible rows
// expected from them.
struct RowsCase {
  std::string name;
  std::string type;
  int stored_rows;
  int items;
  bool open;
  int expected;
};
class ListRowsTest : public ::testing::TestWithParam<RowsCase> {};

TEST_P(ListRowsTest, VisibleRowsAreClampedAndWrittenBack) {
  const RowsCase& c = GetParam();
  EditorObject o = list(c.type);
  o.list_rows = c.stored_rows;
  o.list_dropdown_open = c.open;
  for (int i = 0; i < c.items; ++i) o.list_items.push_back({"Item " + std::to_string(i)});
  const ListMetrics m = list_metrics(o);
  EXPECT_EQ(m.n_rows, c.expected);
  // The clamped count replaces the stored one, so code that reads list_rows afterwards sees the
  // count that is drawn.
  EXPECT_EQ(o.list_rows, c.expected);
  // The flag is reported as stored, even for the friends list in the last case, where it has no
  // say in the row count.
  EXPECT_EQ(m.dropdown_open, c.open);
}

// Stored counts run from 1 to 100, with 0 standing for 12. A closed dropdown shows one row and an
// open one as many as it has items, so the stored 8 gives way to 16; 150 items are still capped at
// 100.
INSTANTIATE_TEST_SUITE_P(
    Rows, ListRowsTest,
    ::testing::Values(RowsCase{"zero_means_twelve", "friends", 0, 0, false, 12},
                      RowsCase{"capped_at_hundred", "friends", 500, 0, false, 100},
                      RowsCase{"negative_is_one", "friends", -3, 0, false, 1},
                      RowsCase{"closed_dropdown_one", "dropdown", 8, 16, false, 1},
                      RowsCase{"open_dropdown_all_items", "Drop_Down", 8, 16, true, 16},
                      RowsCase{"open_dropdown_without_items_one", "menu", 8, 0, true, 1},
                      RowsCase{"open_dropdown_capped", "dropdown_menu", 8, 150, true, 100},
                      RowsCase{"open_flag_on_friends_list_ignored", "friends", 7, 3, true, 7}),
    [](const auto& info) { return info.param.name; });

TEST(ListMetricsTest, ClosedDropdownIgnoresItsStoredHeight) {
  EditorObject o = list("dropdown");
  // On another list type this height would be larger than the content and would be kept.
  o.list_h = 900;
  const ListMetrics m = list_metrics(o);
  EXPECT_EQ(m.h, m.min_h);
  EXPECT_EQ(m.h, 30 + 30 + 30);
  // The height for one row also overwrites the stored 900 in both fields.
  EXPECT_EQ(o.list_h, m.h);
  EXPECT_EQ(o.rect_h, m.h);
}

TEST(ListMetricsTest, OlderColumnNamesAreRewrittenOnTheObject) {
  EditorObject o = list();
  o.list_columns = {"Usernames", "Friend Codes"};
  const ListMetrics m = list_metrics(o);
  // The rewrite changes the object itself, not just the returned metrics.
  EXPECT_EQ(o.list_columns, (model::TextList{"Username", "Friend Code"}));
  EXPECT_EQ(m.columns, (std::vector<std::string>{"Username", "Friend Code"}));
}

TEST(ListMetricsTest, EmptyColumnsTitleAndFontTakeTheirDefaults) {
  EditorObject o = list();
  // The three fields are emptied after the helper has set up the object, so the values below can
  // only come from list_metrics.
  o.list_columns.clear();
  o.list_title.clear();
  o.font_type.clear();
  const ListMetrics m = list_metrics(o);
  EXPECT_EQ(m.columns, (std::vector<std::string>{"Username", "Friend Code"}));
  EXPECT_EQ(m.title, "Friends List");
  EXPECT_EQ(m.font, "arial");
  EXPECT_TRUE(o.list_columns.empty());  // only the older names are rewritten
}

TEST(ListMetricsTest, ColumnMinimumIsTheBoldNamePlusSixteenAndAtLeastFiveFontSizes) {
  EditorObject o = list();
  o.list_columns = {"A", "A rather long column heading"};
  o.list_w = 1;  // no stored width: the columns get no spare width
  const ListMetrics m = list_metrics(o);
  ASSERT_EQ(m.col_ws.size(), 2u);
  const double wide = w("A rather long column heading", 18, true) + 16;
  // The long heading must be wider than the other limit, five font sizes or 5 * 18 = 90; otherwise
  // both columns would have the same minimum.
  ASSERT_GT(wide, 90);
  // The short column takes the minimum of 90, and 12 is the gap between two columns.
  const double needed = 90 + 12 + wide;
  const double title = w("Friends List", 20, true) + 24;
  // The wider of columns and title gets 20 for padding and 10 for the scroll gutter, and the panel
  // is never narrower than 120.
  EXPECT_DOUBLE_EQ(m.min_w, std::max(120.0, std::max(needed, title) + 20 + 10));
  EXPECT_DOUBLE_EQ(m.w, m.min_w);
  // Whatever room is left over (the title may be the wider part) is shared equally.
  const double share = (m.w - 30 - needed) / 2;
  EXPECT_NEAR(m.col_ws[0], 90 + share, 1e-9);
  EXPECT_NEAR(m.col_ws[1], wide + share, 1e-9);
}

TEST(ListMetricsTest, StoredWidthAtOrBelowOneCountsAsNone) {
  EditorObject o = list();
  // Unlike 0, a width of 1 does not send the lookup on to rect_w, so the 900 below stays unused
  // and the panel gets its minimum width.
  o.list_w = 1;
  o.rect_w = 900;
  EXPECT_DOUBLE_EQ(list_metrics(o).w, list_metrics(o).min_w);
}

TEST(ListMetricsTest, MissingListSizeFallsBackToTheRectangleSize) {
  EditorObject o = list();
  // A list size of 0 hands over to the rectangle's size, which is then copied into the list
  // fields.
  o.list_w = 0;
  o.rect_w = 900;
  o.list_h = 0;
  o.rect_h = 700;
  const ListMetrics m = list_metrics(o);
  EXPECT_EQ(m.w, 900);
  EXPECT_EQ(m.h, 700);
  EXPECT_EQ(o.list_w, 900);
  EXPECT_EQ(o.list_h, 700);
}

TEST(ListMetricsTest, StoredSizeBelowTheContentIsRaisedAndWrittenBack) {
  EditorObject o = list();
  // Both values are too small for the content, so the minimum wins and is stored in the list and
  // the rectangle fields alike.
  o.list_w = 50;
  o.list_h = 50;
  const ListMetrics m = list_metrics(o);
  EXPECT_GT(m.w, 50);
  EXPECT_EQ(m.w, m.min_w);
  EXPECT_EQ(m.h, 420);
  EXPECT_EQ(o.list_w, m.w);
  EXPECT_EQ(o.rect_w, m.w);
  EXPECT_EQ(o.list_h, 420);
  EXPECT_EQ(o.rect_h, 420);
}

TEST(ListMetricsTest, SpareWidthIsSharedEquallyAmongColumns) {
  EditorObject o = list();
  o.list_w = 1000;
  const ListMetrics m = list_metrics(o);
  EXPECT_EQ(m.w, 1000);
  ASSERT_EQ(m.col_ws.size(), 2u);
  // Of the 1000 pixels, 20 go to padding and 10 to the gutter; the two columns and their gap of 12
  // fill the remaining 970.
  EXPECT_NEAR(m.col_ws[0] + m.col_ws[1] + 12, 1000 - 20 - 10, 1e-9);
  const double name0 = std::max(w("Username", 18, true) + 16, 90.0);
  const double name1 = std::max(w("Friend Code", 18, true) + 16, 90.0);
  // Equal sharing means that each column exceeds its own minimum by the same amount, not that the
  // columns are equally wide.
  EXPECT_NEAR(m.col_ws[0] - name0, m.col_ws[1] - name1, 1e-9);
}

TEST(ListMetricsTest, FriendsSearchStatusColumnKeepsItsWidthAndTheOthersShareTheRest) {
  EditorObject o = list("friends_search");
  // The blanks and capitals show that the status column is found by its trimmed name in any case.
  o.list_columns = {"Username", "Friend Code", " STATUS "};
  o.list_w = 900;
  const ListMetrics m = list_metrics(o);
  ASSERT_EQ(m.col_ws.size(), 3u);
  // The width covers the heading, five font sizes, and the wider of the two status words plus 24.
  const double status = std::max({w("STATUS", 18, true) + 16, 90.0, std::max(w("Online"), w("Offline")) + 24});
  EXPECT_NEAR(m.col_ws[2], status, 1e-9);
  // The gutter of this type is 16, so columns and gaps share 900 - 20 - 16 = 864.
  EXPECT_NEAR(m.col_ws[0] + m.col_ws[1] + m.col_ws[2] + 2 * 12, 900 - 20 - 16, 1e-9);
  // The code column must also hold ten digits plus 16, a limit that the username column does not
  // have.
  const double code = std::max({w("Friend Code", 18, true) + 16, 90.0, w("0000000000") + 16});
  const double name = std::max(w("Username", 18, true) + 16, 90.0);
  EXPECT_NEAR(m.col_ws[0] - name, m.col_ws[1] - code, 1e-9);
}

TEST(ListMetricsTest, AnOnlyStatusColumnLeavesTheSpareWidthEmpty) {
  EditorObject o = list("friends_search");
  o.list_columns = {"Status"};
  o.list_w = 900;
  const ListMetrics m = list_metrics(o);
  ASSERT_EQ(m.col_ws.size(), 1u);
  // Nearly 864 pixels are free, but the status column does not grow and no other column can take
  // them.
  EXPECT_LT(m.col_ws[0], 300);
}

TEST(ListMetricsTest, StatusAndCodeRulesApplyOnlyToFriendsSearchLists) {
  EditorObject o = list("friends");
  o.list_columns = {"Status", "Code"};
  // At size 30, ten digits plus 16 are wider than both the heading and 5 * 30 = 150, so a code
  // rule applied by mistake would change the width.
  o.font_size = 30;
  o.list_w = 1;
  const ListMetrics m = list_metrics(o);
  ASSERT_GT(w("0000000000", 30) + 16, std::max(w("Code", 30, true) + 16, 150.0));  // the rule would show
  const double spare = (m.w - 30 - (m.col_ws[0] + m.col_ws[1] + 12)) ;
  EXPECT_NEAR(spare, 0, 1e-9);
  // The spare width is shared equally and cancels out in the difference, which leaves just the two
  // plain minimums.
  EXPECT_NEAR(m.col_ws[1] - m.col_ws[0], std::max(w("Code", 30, true) + 16, 150.0) - std::max(w("Status", 30, true) + 16, 150.0), 1e-9);
  EXPECT_LT(m.col_ws[1], w("0000000000", 30) + 16 + (m.w - m.min_w));
  EXPECT_EQ(m.scroll_gutter, 10);
}

TEST(ListMetricsTest, WithoutAHeaderTheFirstRowsWidenTheirColumns) {
  EditorObject o = list();
  // With no header to go by, the cells of the first rows are measured to find the column widths.
  o.list_show_header = false;
  o.list_w = 1;
  const std::string long_name = "Maximiliana Featherstone-Worthington";
  o.list_items = {{"bob", "1"}, {long_name, "2", "ignored cell past the last column of this list"}};
  const ListMetrics m = list_metrics(o);
  EXPECT_EQ(m.header_h, 0);
  EXPECT_GE(m.col_ws[0], w(long_name) + 16 - 1e-9);
  // The third cell has no column, so its long text must not widen the second one.
  EXPECT_LT(m.col_ws[1], w("ignored cell past the last column of this list"));

  EditorObject late = list();
  late.list_show_header = false;
  late.list_w = 1;
  // Only 32 rows are measured, which limits the work on long lists; a long name after them is
  // simply cut when it is drawn.
  for (int i = 0; i < 32; ++i) late.list_items.push_back({"x", "1"});
  late.list_items.push_back({long_name, "1"});  // the 33rd row is not measured
  EXPECT_LT(list_metrics(late).col_ws[0], w(long_name));
}

TEST(ListMetricsTest, HiddenTitleDoesNotWidenTheList) {
  EditorObject o = list();
  // A single short column makes the title the widest part of the panel.
  o.list_columns = {"A"};
  o.list_title = "An extremely long title that would need a very wide panel indeed";
  o.list_w = 1;
  const double with_title = list_metrics(o).min_w;
  o.list_show_title = false;
  // The earlier call stored the wide panel in list_w, so w could still show the title's width. The
  // test compares min_w, which is worked out from the content alone.
  const ListMetrics m = list_metrics(o);
  EXPECT_LT(m.min_w, with_title);
  // One column of 90 plus 20 for padding and 10 for the gutter gives 120.
  EXPECT_EQ(m.min_w, 120);
  EXPECT_EQ(m.title_h, 0);
  EXPECT_EQ(m.min_h, 30 + 12 * 30);
}

// ---- colours -------------------------------------------------------------------------------------------------------

TEST(ListColorTest, SlotsReadClampedAndUnreadableOnesTakeTheirDefault) {
  EditorObject o = list();
  // Channels outside 0 to 1 are clamped one by one, so 1.5 becomes 1 and -0.2 becomes 0.
  o.list_bg_title = {1.5, -0.2, 0.5};
  // One unreadable channel makes the whole slot fall back to its default; the two good channels
  // are not kept.
  o.list_fg_row = {NAN, 0.1, 0.1};
  EXPECT_EQ(get_list_color(o, "list_bg_title"), (Rgb{1.0, 0.0, 0.5}));
  EXPECT_EQ(get_list_color(o, "list_fg_row"), (Rgb{0.92, 0.92, 0.94}));
  EXPECT_EQ(get_list_color(o, "list_bg_row_b"), (Rgb{0.15, 0.15, 0.17}));
  // An unknown slot name gives a neutral grey instead of an error.
  EXPECT_EQ(get_list_color(o, "not_a_slot"), (Rgb{0.5, 0.5, 0.5}));
  // Reading leaves the object alone; this call stores the cleaned colours in it.
  ensure_list_colors(o);
  EXPECT_EQ(o.list_bg_title, (Rgb{1.0, 0.0, 0.5}));
  EXPECT_EQ(o.list_fg_row, (Rgb{0.92, 0.92, 0.94}));
}

TEST(ListColorTest, SlotTablesLineUp) {
  EditorObject o = list();
  // The name and default tables are matched by index, so a new slot must be put at the same place
  // in each of them.
  for (std::size_t i = 0; i < LIST_COLOR_FIELDS.size(); ++i) {
    EXPECT_EQ(get_list_color(o, LIST_COLOR_FIELDS[i]), LIST_COLOR_DEFAULTS[i]) << LIST_COLOR_FIELDS[i];
  }
  EXPECT_EQ(LIST_COLOR_LABELS[8], "Lines");
}

// ---- friend codes --------------------------------------------------------------------------------------------------

TEST(ListFriendCodesTest, SecondCellsBecomeTenDigitCodesSeededByPosition) {
  EditorObject o = list("Friends");
  // Non-digits are removed, the rest is padded on the left with zeros or cut to the first ten
  // digits, and a row without digits gets its position counted from 1. So "12-34" becomes
  // 0000001234, and "bob" in the second row gets 0000000002.
  o.list_items = {{"ann", "12-34"}, {"bob"}, {"cy", "no digits"}, {"di", "123456789012", "Online"}};
  ensure_friends_codes(o);
  EXPECT_EQ(o.list_items[0], (std::vector<std::string>{"ann", "0000001234"}));
  EXPECT_EQ(o.list_items[1], (std::vector<std::string>{"bob", "0000000002"}));
  EXPECT_EQ(o.list_items[2], (std::vector<std::string>{"cy", "0000000003"}));
  EXPECT_EQ(o.list_items[3], (std::vector<std::string>{"di", "1234567890", "Online"}));
}

TEST(ListFriendCodesTest, OtherTypesKeepTheirCells) {
  // Without a separator, "friendssearch" does not count as a friends type here, so its cells stay
  // as they are.
  for (std::string type : {"dropdown", "friendssearch"}) {
    EditorObject o = list(type);
    o.list_items = {{"1920x1080"}, {"x", "y"}};
    ensure_friends_codes(o);
    EXPECT_EQ(o.list_items, (model::TextRows{{"1920x1080"}, {"x", "y"}})) << type;
  }
}

// ---- title button --------------------------------------------------------------------------------------------------

TEST(ListTitleButtonTest, LayersAreCountedColouredAndGapped) {
  EditorObject o = list();
  o.list_btn_layers = 3;
  // A gradient is reduced to its first colour, because layers are solid; the channels of the
  // second entry are clamped.
  o.list_btn_layer_colors = {ColorSpec{{{0.9, 0.1, 0.1}, {0, 0, 1}}, FadeDirection::V}, ColorSpec::solid({2, 0.5, -1})};
  o.list_btn_layer_gaps = {NAN, -4, 7, 9};
  const auto& colors = ensure_list_btn_rect_layers(o);
  ASSERT_EQ(colors.size(), 3u);
  EXPECT_EQ(colors[0], ColorSpec::solid({0.9, 0.1, 0.1}));
  EXPECT_EQ(colors[1], ColorSpec::solid({1, 0.5, 0}));
  // Three layers have only two stored colours, so the last one is repeated.
  EXPECT_EQ(colors[2], colors[1]);
  // Three layers have two gaps between them: the unreadable one becomes 20, the negative one 0,
  // and the extra entries 7 and 9 are dropped.
  EXPECT_EQ(o.list_btn_layer_gaps, (model::RealList{20, 0}));
  // The result refers to the object's own list, so it must not be used after that list or the
  // object is gone.
  EXPECT_EQ(&colors, &o.list_btn_layer_colors);
}

TEST(ListTitleButtonTest, CountIsClampedAndTheOlderSingleColourSeedsTheLayers) {
  EditorObject o = list();
  o.list_btn_tri_layers = 0;
  // No layer colours are stored, so the single colour field supplies the first layer.
  o.list_btn_tri = {0.2, 0.3, 0.4};
  const auto& tri = ensure_list_btn_tri_layers(o);
  EXPECT_EQ(o.list_btn_tri_layers, 1);
  EXPECT_EQ(tri, (model::ColorList{ColorSpec::solid({0.2, 0.3, 0.4})}));
  EXPECT_TRUE(o.list_btn_tri_layer_gaps.empty());

  o.list_btn_layers = 40;
  o.list_btn_bg = {NAN, 0, 0};
  const auto& rect = ensure_list_btn_rect_layers(o);
  // Layer counts are kept between 1 and 12, and twelve layers need eleven gaps.
  EXPECT_EQ(o.list_btn_layers, 12);
  ASSERT_EQ(rect.size(), 12u);
  EXPECT_EQ(rect[11], ColorSpec::solid(LIST_BTN_RECT_DEFAULT));
  EXPECT_EQ(o.list_btn_layer_gaps, model::RealList(11, 20.0));
}

TEST(ListTitleButtonTest, RoundButtonOnASmallTitleBand) {
  EditorObject o = list();
  o.font_size = 14;  // band 26
  o.list_title_btn = true;
  // The radius is limited to half the button's size, which makes it a circle: 22 / 2 = 11.
  o.list_btn_round = 100;
  o.list_w = 400;
  // Twelve rows of 26 alone need 312, yet the stored 300 is used as it is: the button is placed
  // from the stored size, not from the enlarged one of list_metrics.
  o.list_h = 300;
  const auto g = list_title_btn_geom(o);
  ASSERT_TRUE(g.has_value());
  // The band of 26 leaves 2 pixels above and below the button, which puts its top at 300 - 150 + 2
  // = 152.
  EXPECT_EQ(g->size, 22);
  EXPECT_EQ(g->corner_radius, 11);
  EXPECT_EQ(g->x1, 400 + 200 - 2);
  EXPECT_EQ(g->x0, 598 - 22);
  EXPECT_EQ(g->y0, 300 - 150 + 2);
  EXPECT_EQ(g->y1, 152 + 22);
  EXPECT_EQ(g->cx, 587);
  EXPECT_EQ(g->cy, 163);

  const auto pts = list_title_btn_triangle_pts(*g);
  // Half the triangle's height is 4.84. Its left side lies at 587 - 3.63 and its tip at 587 +
  // 5.082, so it points to the right.
  const double half = 0.22 * 22;
  EXPECT_DOUBLE_EQ(pts[0][0], 587 - 0.75 * half);
  EXPECT_DOUBLE_EQ(pts[0][1], 163 - half);
  EXPECT_DOUBLE_EQ(pts[1][0], 587 + 1.05 * half);
  EXPECT_DOUBLE_EQ(pts[2][1], 163 + half);

  // The corners themselves count as inside, while a hundredth of a pixel further out does not.
  EXPECT_TRUE(point_in_list_title_btn(o, g->x0, g->y0));
  EXPECT_TRUE(point_in_list_title_btn(o, g->x1, g->y1));
  EXPECT_FALSE(point_in_list_title_btn(o, g->x0 - 0.01, g->cy));
}

TEST(ListTitleButtonTest, NoButtonWithoutTheFlagOrTheTitle) {
  EditorObject o = list();
  EXPECT_FALSE(list_title_btn_geom(o).has_value());
  o.list_title_btn = true;
  // The button sits in the title band, so hiding the title removes the button even with its flag
  // set.
  o.list_show_title = false;
  EXPECT_FALSE(list_title_btn_geom(o).has_value());
  EXPECT_FALSE(point_in_list_title_btn(o, o.x, o.y));
}

TEST(ListTitleButtonTest, UnsizedPanelUsesTheDefaultSizeAndLargeFontsGrowTheButton) {
  EditorObject o = list();
  o.list_title_btn = true;
  o.font_size = 30;  // band 42
  const auto g = list_title_btn_geom(o);
  ASSERT_TRUE(g.has_value());
  EXPECT_EQ(g->size, 38);
  // With both stored sizes at 0 the panel is taken as 480 by 560, hence the halves 240 and 280.
  EXPECT_EQ(g->x1, 400 + 240 - 2);
  EXPECT_EQ(g->y0, 300 - 280 + 2);
  EXPECT_EQ(g->corner_radius, 0);
}

}  // namespace
}  // namespace morlo::scene
