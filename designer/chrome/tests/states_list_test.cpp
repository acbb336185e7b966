// designer/chrome/tests/states_list_test.cpp — the States breadcrumb and the widening it asks for, the
// States list in its plain and linking forms, and the Conditions list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "designer/chrome/chrome_text.h"
#include "designer/chrome/states_list.h"
#include "designer/chrome/tests/chrome_fixture.h"
#include "designer/model/object_ops.h"

namespace morlo::chrome {
namespace {

using detail::layout_breadcrumb_lines;
using testing::hit;
using testing::hits_of;
using testing::same_color;

// Every case here runs on the synthetic atlas, whose fixed character widths let the expected
// pixels be worked out by hand. Breadcrumb cases call the layout directly, while drawing cases
// fill a ChromeDrawLists from a small model and read back its texts, fills, lines and hits. Where
// the column width matters, prepare_states_column_width runs before draw_states, because the extra
// width it stores is kept outside the model and the draw lists.
class StatesListTest : public testing::SyntheticAtlasTest {};

// Regular 13 px text is 10.4 px a character, bold 13 px; ">" is 10.4.
constexpr double SEP = 10.4;

std::string chars(int n, char c = 'a') { return std::string(static_cast<size_t>(n), c); }

// The tokens of a layout as "text|text;text" with separators as ">".
std::string shape(const detail::BreadcrumbLayout& lay) {
  // Only lines and token text go into the result. Widths, depth and the is_last mark are lost here
  // and need checks of their own.
  std::string out;
  for (size_t l = 0; l < lay.lines.size(); ++l) {
    if (l > 0) out += ';';
    for (size_t t = 0; t < lay.lines[l].size(); ++t) {
      if (t > 0) out += '|';
      out += lay.lines[l][t].text;
    }
  }
  return out;
}

// One layout case. The expected string is in the notation of shape(), and extra is the number of
// pixels by which a separator may pass the given width.
struct CrumbCase {
  const char* name;
  std::vector<std::string> names;
  double width;
  std::string expected;
  double extra;
};

class BreadcrumbLayoutTest : public StatesListTest, public ::testing::WithParamInterface<CrumbCase> {};

TEST_P(BreadcrumbLayoutTest, LinesAndExtraWidth) {
  const CrumbCase& c = GetParam();
  // The same list serves as shown and true names, since these cases look only at line breaks and
  // width.
  const detail::BreadcrumbLayout lay = layout_breadcrumb_lines(c.names, c.names, c.width);
  EXPECT_EQ(shape(lay), c.expected);
  EXPECT_NEAR(lay.extra, c.extra, 1e-9);
  // Only a gap of 1 px and a separator can count as overshoot, so the bound is 11.4 however long
  // the names are. The case with a 20-character word (208 px on a 100 px line) therefore still
  // expects 0.
  EXPECT_LE(lay.extra, 1 + SEP);
}

// The last argument turns each case's name into part of the test name, so names must be unique and
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, BreadcrumbLayoutTest,
    ::testing::Values(
        CrumbCase{"no_names", {}, 100, "", 0},
        CrumbCase{"all_on_one_line", {"ab", "cd"}, 200, "ab|>|cd", 0},
        // "bbb" (31.2) fits the 35.6 left after "aaaaa >", its ">" does not: it stays, 7 px over.
        CrumbCase{"separator_stays_with_its_segment", {"aaaaa", "bbb", "cc"}, 100, "aaaaa|>|bbb|>;cc", 7.0},
        CrumbCase{"segment_that_does_not_fit_moves_down", {"aaaaa", "bbbb", "c"}, 100, "aaaaa|>;bbbb|>|c", 0},
        // A lone segment whose ">" passes the width overshoots by the part that does not fit.
        CrumbCase{"lone_segment_overshoot", {chars(9), "b"}, 100, "aaaaaaaaa|>;b", 93.6 + 1 + SEP - 100},
        CrumbCase{"long_name_wraps_at_words", {"aaaa bbbb cccc", "x"}, 100, "aaaa bbbb;cccc|>|x", 0},
        CrumbCase{"single_long_word_stands_alone", {chars(20), "x"}, 100, "aaaaaaaaaaaaaaaaaaaa|>;x", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The second list gives the true names, which may differ from the shown text: the token displays
// "Tip" but keeps "TipTrue". Three tokens are expected because the separator is a token too.
TEST_F(StatesListTest, PathTipIsMeasuredBoldAndMarkedLast) {
  const detail::BreadcrumbLayout lay = layout_breadcrumb_lines({"a", "Tip"}, {"a", "TipTrue"}, 1000);
  ASSERT_EQ(lay.lines.size(), 1u);
  const auto& line = lay.lines[0];
  ASSERT_EQ(line.size(), 3u);
  EXPECT_TRUE(line[1].is_sep);
  EXPECT_TRUE(line[2].is_last);
  EXPECT_EQ(line[2].true_name, "TipTrue");
  EXPECT_EQ(line[2].depth, 1);
  // 35 px are left after "a >": enough for "Tip" regular (31.2), not bold (39).
  EXPECT_EQ(shape(layout_breadcrumb_lines({"a", "Tip"}, {}, 10.4 + 1 + SEP + 1 + 35)), "a|>;Tip");
}

// Three levels whose second ">" passes the 624 px line by 3 px.
model::EditorModel three_levels() {
  // The first line takes 312 for the 30 characters, 12.4 for the separator with its two gaps, and
  // 291.2 for the 28 characters, which makes 615.6. One more gap and ">" end at 627, which is 3
  // past 624.
  model::EditorModel m;
  m.states[0]->name = chars(30);
  model::append_child(m.states[0]->children, chars(28, 'b'));
  model::append_child(m.states[0]->children[0]->children, "c");
  m.state_path = {0, 0, 0};
  return m;
}

TEST_F(StatesListTest, ColumnWidensByTheOvershootAtTheLiveWidthAndKeepsTheSeparatorInside) {
  model::EditorModel m = three_levels();
  // This has to come before draw_states: it stores the 3 px that the branch origin's width then
  // includes. Without it the second separator would end outside the breadcrumb width.
  detail::prepare_states_column_width(m, nullptr);
  EXPECT_EQ(model::get_states_col_extra(), 3);
  ChromeDrawLists d;
  ChromeState state;
  detail::draw_states(d, m, nullptr, state);
  const model::BranchOrigin o = model::state_branch_origin();
  EXPECT_EQ(o.max_w, model::bottom_col_w() + 3 - 16);
  // first_y starts far below any real text so that the first separator found replaces it. right
  // collects the furthest end of all separators.
  double right = 0, first_y = 1e9;
  for (const ChromeText& t : d.texts) {
    if (t.text == ">") {
      first_y = std::min(first_y, t.options.position.y);
      right = std::max(right, t.options.position.x + detail::text_width(">", 13));
    }
  }
  // Both separators stand on the first line and end inside the widened column's breadcrumb width.
  EXPECT_LE(right, o.x + 2 + o.max_w + 0.01);
  // Counting the separators at the topmost y shows that neither was pushed to a second line.
  // Tokens of one line share the same y, so an exact comparison is enough.
  int on_first = 0;
  for (const ChromeText& t : d.texts) on_first += t.text == ">" && t.options.position.y == first_y;
  EXPECT_EQ(on_first, 2);
}

TEST_F(StatesListTest, ExtraWidthIsRoundedUpAndCappedAtTwentyFour) {
  // Regular 13 px text at 39 px a character: ">" is 39, so a separator may pass the line by up to 40.
  detail::set_ui_atlases(testing::fixed_atlas(30.0f), testing::fixed_atlas(30.0f));
  model::EditorModel m;
  model::append_child(m.states[0]->children, "b");
  m.state_path = {0, 0};
  struct Row {
    int chars;
    int extra;
  };
  // 15 characters (585) with " >" pass 624 by 1; 16 (624) by 40, which the column takes as 24.
  for (const Row r : {Row{14, 0}, Row{15, 1}, Row{16, 24}}) {
    // Renaming the same root for each row also shows that the width is worked out afresh, as each
    // call replaces the extra left by the one before.
    m.states[0]->name = chars(r.chars);
    detail::prepare_states_column_width(m, nullptr);
    EXPECT_EQ(model::get_states_col_extra(), r.extra) << r.chars;
  }
}

// An empty state_path stands for the level above all root states, which has no segment to click
// and nothing to rename.
TEST_F(StatesListTest, ForestRootReadsTopLevelWithNoTargetAndNoExtraWidth) {
  model::EditorModel m;
  m.state_path.clear();
  // A leftover value is planted first, so the 0 expected below proves that the call resets it and
  // does not merely leave it alone.
  model::set_states_col_extra(10);
  detail::prepare_states_column_width(m, nullptr);
  EXPECT_EQ(model::get_states_col_extra(), 0);
  ChromeDrawLists d;
  ChromeState state;
  detail::draw_states(d, m, nullptr, state);
  const model::BranchOrigin o = model::state_branch_origin();
  ASSERT_FALSE(d.texts.empty());
  EXPECT_EQ(d.texts[0].text, "(top level)");
  EXPECT_EQ(d.texts[0].options.position.x, o.x + 2);
  EXPECT_TRUE(hits_of(d, "state_path").empty());
  // The rule lies one line step and 2 px below the first line; the root states are the rows.
  EXPECT_DOUBLE_EQ(d.lines[0].p0->y, o.y + 2 + 15.6 + 2);
  EXPECT_EQ(hit(d, "state", "Main Menu").rect.y, static_cast<int>(o.y + 2 + 15.6 + 2 + 6));
}

// No names together with a non-empty path is a different case from the top level: no text and no
// hit are added, but the rule is still drawn. With no text line the 15.6 step drops out, so the
// rule lies at 2 + 2 = 4 and the rows start 6 below it, at 10.
TEST_F(StatesListTest, DanglingPathDrawsNeitherTopLevelNorSegments) {
  ChromeDrawLists d;
  const int top = detail::draw_breadcrumb(d, {}, false, {3, 9}, nullptr);
  const model::BranchOrigin o = model::state_branch_origin();
  EXPECT_TRUE(d.texts.empty());
  EXPECT_TRUE(d.hits.empty());
  ASSERT_EQ(d.lines.size(), 1u);
  EXPECT_DOUBLE_EQ(d.lines[0].p0->y, o.y + 4);
  EXPECT_EQ(top, o.y + 10);
}

TEST_F(StatesListTest, SegmentTargetsCarryDepthPathAndTheTipsRename) {
  model::EditorModel m;
  model::append_child(m.states, "Second");
  model::append_child(m.states[1]->children, "A");
  model::append_child(m.states[1]->children, "B");
  model::append_child(m.states[1]->children, "Leaf");
  // Starting from the second root makes the segment's depth (0) differ from its entry in the path
  // (1), so a mix-up of the two would show in the checks below.
  m.state_path = {1, 2};
  ChromeDrawLists d;
  ChromeState state;
  detail::draw_states(d, m, nullptr, state);
  const auto crumbs = hits_of(d, "state_path");
  ASSERT_EQ(crumbs.size(), 2u);
  EXPECT_EQ(crumbs[0]->name, "1");
  EXPECT_EQ(crumbs[0]->index, 0);
  // An ancestor segment has an empty edit kind, so its target offers no rename, though it still
  // carries its text. The tip alone gets the "state" kind.
  EXPECT_EQ(crumbs[0]->edit_kind, "");
  EXPECT_EQ(crumbs[0]->edit_text, "Second");
  EXPECT_FALSE(crumbs[0]->bold);
  EXPECT_EQ(crumbs[1]->name, "current");
  EXPECT_EQ(crumbs[1]->edit_kind, "state");
  EXPECT_EQ(crumbs[1]->edit_text, "Leaf");
  EXPECT_TRUE(crumbs[1]->bold);
  const model::BranchOrigin o = model::state_branch_origin();
  // "Second" (62.4) then " >" then the tip: each token starts 1 px after the previous one.
  EXPECT_EQ(crumbs[0]->rect, (Rect{o.x + 1, o.y + 1, static_cast<int>(62.4 + 4), 15}));
  // The tip's text starts 2 + 62.4 + 1 + 10.4 + 1 = 76.8 px right of the origin.
  EXPECT_DOUBLE_EQ(crumbs[1]->text_x, o.x + 2 + 62.4 + 1 + SEP + 1);
}

TEST_F(StatesListTest, RenameOfTheCurrentStateShowsLiveTextWithTheCaretAtTheTip) {
  model::EditorModel m;
  model::append_child(m.states[0]->children, "Child");
  model::append_child(m.states[0]->children[0]->children, "Row0");
  m.state_path = {0, 0};
  scene::TextEditController edit([] { return 0.0; });
  // The item name "current" ties the session to the tip, whose hit has the same name. The weight
  // is set to regular on purpose, as the tip is otherwise bold.
  edit.begin("state", "Typed name", {.item_name = "current", .bold = false});
  ChromeDrawLists d;
  ChromeState state;
  // The session is passed here as well, so that the width is prepared for the typed text that
  // draw_states will lay out.
  detail::prepare_states_column_width(m, &edit);
  detail::draw_states(d, m, &edit, state);
  const HitTarget& tip = hit(d, "state_path", "current");
  // The target keeps the stored name while the typed text is only displayed.
  EXPECT_EQ(tip.edit_text, "Child");
  const ChromeText* drawn = nullptr;
  for (const ChromeText& t : d.texts) {
    if (t.text == "Typed name") drawn = &t;
  }
  ASSERT_NE(drawn, nullptr);
  EXPECT_FALSE(drawn->options.bold);  // the session's weight
  EXPECT_TRUE(same_color(drawn->options.color, model::COL_ACCENT));
  // Drawing writes the position back into the session, so the caret follows the tip wherever the
  // layout puts it.
  EXPECT_DOUBLE_EQ(edit.session->x, tip.text_x);
  EXPECT_DOUBLE_EQ(edit.session->y, tip.text_y);
  EXPECT_EQ(edit.session->anchor, "top_left");
  // The row below the breadcrumb shows its own name, not the typed one.
  EXPECT_TRUE(std::any_of(d.texts.begin(), d.texts.end(), [](const ChromeText& t) { return t.text == "Row0"; }));
}

// A selected object with a hitbox switches the list from the current state's children to all
// states, nested ones included, as possible link targets.
TEST_F(StatesListTest, LinkingModeListsEveryStateWithNavigateTargetsHighlighted) {
  model::EditorModel m;
  model::append_child(m.states, "Store");
  model::append_child(m.states[1]->children, "Cart");
  auto& button = model::append_object(m.current(), model::EditorObject{.name = "Go", .has_hitbox = true});
  // The odd case in "NaviGate" checks that the action type is matched without regard to case. The
  // second action also names a state, but its type must keep "Store" from being highlighted.
  button.hitbox_actions = {Json{{"type", "NaviGate"}, {"to_state", "Cart"}}, Json{{"type", "condition"}, {"to_state", "Store"}}};
  m.selected_object = "Go";
  ChromeDrawLists d;
  ChromeState state;
  state.multi_states = {0};
  detail::draw_states(d, m, nullptr, state);
  const auto rows = hits_of(d, "state");
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[2]->name, "Cart");
  // A linking row cannot be renamed: its edit kind is empty. It shows the path "Store > Cart",
  // while its target carries the plain name "Cart".
  EXPECT_EQ(rows[2]->edit_kind, "");
  EXPECT_EQ(rows[2]->edit_text, "Cart");
  EXPECT_EQ(rows[2]->font_size, 14);
  EXPECT_TRUE(std::any_of(d.texts.begin(), d.texts.end(),
                          [](const ChromeText& t) { return t.text == "Store > Cart" && t.options.bold; }));
  const auto* cart_fill = testing::fill_of(d, rows[2]->rect);
  ASSERT_NE(cart_fill, nullptr);
  EXPECT_TRUE(same_color(*cart_fill->color, model::COL_ROW_SEL));
  // The multi-selection does not count in linking mode, and a non-navigate action links nothing.
  EXPECT_EQ(testing::fill_of(d, rows[0]->rect), nullptr);
  EXPECT_EQ(testing::fill_of(d, rows[1]->rect), nullptr);

  // Taking away the hitbox alone, with the object still selected, must bring back the plain list.
  button.has_hitbox = false;
  ChromeDrawLists plain;
  detail::draw_states(plain, m, nullptr, state);
  const auto children = hits_of(plain, "state");
  ASSERT_EQ(children.size(), 0u);  // "Main Menu" has no children
}

TEST_F(StatesListTest, PlainRowsShowMultiSelectionAndAnchorTheirRename) {
  model::EditorModel m;
  m.state_path.clear();
  model::append_child(m.states, "Second");
  scene::TextEditController edit([] { return 0.0; });
  // Plain rows are matched by position, "child:1" being the second row, and not by the state's
  // name.
  edit.begin("state", "Renamed", {.state_index = 1, .item_name = "child:1", .bold = true});
  ChromeDrawLists d;
  ChromeState state;
  state.multi_states = {0};
  detail::draw_states(d, m, &edit, state);
  const auto rows = hits_of(d, "state");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1]->edit_kind, "state");
  EXPECT_EQ(rows[1]->name, "Second");
  ASSERT_NE(testing::fill_of(d, rows[0]->rect), nullptr);
  EXPECT_EQ(testing::fill_of(d, rows[1]->rect), nullptr);
  // The caret lands on the row's text, 4 px in from its left and top edges.
  EXPECT_DOUBLE_EQ(edit.session->x, rows[1]->rect.x + 4.0);
  EXPECT_DOUBLE_EQ(edit.session->y, rows[1]->rect.y + 4.0);
  EXPECT_EQ(edit.session->font_size, 15);
  EXPECT_TRUE(std::any_of(d.texts.begin(), d.texts.end(), [](const ChromeText& t) { return t.text == "Renamed"; }));
}

// The selected condition is the one that is off, and the one that is on is not selected. A check
// box that followed the on state would therefore fail both colour checks.
TEST_F(StatesListTest, ConditionsShowSelectionNotTheirOnState) {
  model::EditorModel m;
  m.current().conditions = {{"Store", true}, {"Home", false}};
  ChromeDrawLists d;
  ChromeState state;
  state.multi_conditions = {"Home"};
  detail::draw_conditions(d, m, nullptr, state);
  const HitTarget& store = hit(d, "condition", "Store");
  const HitTarget& home = hit(d, "condition", "Home");
  // The box is 18 px square, 2 px right of and 4 px below the row's corner; the label starts 6 px
  // after it.
  const Rect store_box{store.rect.x + 2, store.rect.y + 4, 18, 18};
  const Rect home_box{home.rect.x + 2, home.rect.y + 4, 18, 18};
  ASSERT_NE(testing::fill_of(d, store_box), nullptr);
  EXPECT_TRUE(same_color(*testing::fill_of(d, store_box)->color, model::COL_CHECK_OFF));
  EXPECT_TRUE(same_color(*testing::fill_of(d, home_box)->color, model::COL_CHECK_ON));
  EXPECT_FALSE(store.bold);
  EXPECT_TRUE(home.bold);
  EXPECT_DOUBLE_EQ(store.text_x, store_box.x1() + 6.0);
  EXPECT_EQ(store.edit_kind, "condition");
  EXPECT_EQ(store.font_size, 15);
}

}  // namespace
}  // namespace morlo::chrome
