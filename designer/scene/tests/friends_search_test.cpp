// designer/scene/tests/friends_search_test.cpp — friends-search modes and their rows, the base
// snapshot, adding friends, scrolling with the scroll bar, and the toolbar's button layout.
#include "designer/scene/friends_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "designer/model/list_presets.h"
#include "designer/scene/list_layout.h"

namespace morlo::scene {
namespace {

using model::EditorObject;

// Checks friends-search lists through small hand-built objects. The mode tests follow one path:
// leaving base mode copies list_items into list_friends_base_items, and from then on each mode or
// query change refills list_items from that snapshot or, in add mode, from the sample directory.
// Adding a friend therefore changes the snapshot, and the visible rows follow from it. The
// scrolling tests use their own longer list, and the toolbar tests work on plain positions, widths
// and font sizes without an object.
EditorObject search_list(TextRows friends) {
  EditorObject o{.name = "Friends", .kind = std::string(model::KIND_LIST)};
  o.list_type = "friends_search";
  o.font_size = 18;
  o.x = 500;
  o.y = 500;
  o.list_items = std::move(friends);
  return o;
}

// Only the middle row has a third cell, so the tests also cover rows of unequal length.
const TextRows FRIENDS = {{"Ann Lee", "1234500001"}, {"Bo Kim", "1234500002", "Online"}, {"Cy Ray", "1234500003"}};

TEST(FriendsModeTest, NormalizeTrimsLowerCasesAndFallsBackToBase) {
  EXPECT_EQ(normalize_mode("  ADD "), "add");
  EXPECT_EQ(normalize_mode("Delete"), "delete");
  EXPECT_EQ(normalize_mode("edit"), "base");
  EXPECT_EQ(normalize_mode(""), "base");
  // The stored title is passed in but has no effect: each mode shows the same fixed heading.
  for (auto mode : MODES) EXPECT_EQ(mode_title(mode, "anything"), "Friends List");
}

TEST(FriendsDirectoryTest, CodesAreTheFirstTenDigitsOrThePositionFallback) {
  const TextRows rows = sample_directory_rows();
  ASSERT_EQ(rows.size(), model::SAMPLE_FRIENDS.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i][0], model::SAMPLE_FRIENDS[i].username);
    // The length is ten whichever way the code was made, from the person's digits or from the
    // position.
    EXPECT_EQ(rows[i][1].size(), 10u);
  }
  EXPECT_EQ(sample_directory_rows(3).size(), 3u);
  EXPECT_TRUE(sample_directory_rows(0).empty());
}

TEST(FriendsFilterTest, AddModeNeedsAQueryAndLeavesFriendsOut) {
  // A query of blanks counts as empty, and an empty query in add mode finds nobody.
  EXPECT_TRUE(filter_add_rows(FRIENDS, "   ").empty());
  const TextRows directory = sample_directory_rows();
  const std::string name = directory[4][0];
  // A friend whose code matches directory person 4 (case and blanks ignored) hides that person.
  TextRows friends = {{"someone", "  " + directory[4][1] + " "}};
  // The name may match more than one directory person, so the result without friends serves as the
  // baseline instead of a fixed list.
  const TextRows all = filter_add_rows({}, name);
  const TextRows without = filter_add_rows(friends, name);
  ASSERT_FALSE(all.empty());
  EXPECT_NE(std::find(all.begin(), all.end(), directory[4]), all.end());
  for (const auto& row : without) EXPECT_NE(row[1], directory[4][1]);
  // Exactly one row may disappear: the friend hides the person with the same code, not other
  // people whose name matches.
  EXPECT_EQ(all.size(), without.size() + 1);
}

TEST(FriendsFilterTest, CellsAreJoinedBySingleSpacesBeforeMatching) {
  // The first row is matched as "Ann Lee 1234500001", so a query may run across the border between
  // two cells.
  EXPECT_EQ(filter_search_rows(FRIENDS, "lee 12345"), (TextRows{FRIENDS[0]}));
  EXPECT_EQ(filter_search_rows(FRIENDS, "KIM 1234500002 on"), (TextRows{FRIENDS[1]}));
  // An empty query returns everyone here, the opposite of add mode.
  EXPECT_EQ(filter_search_rows(FRIENDS, ""), FRIENDS);
  EXPECT_TRUE(filter_search_rows(FRIENDS, "zzz").empty());
}

TEST(FriendsModeTest, LeavingBaseTakesTheSnapshotAndTheModesShowTheirRows) {
  EditorObject o = search_list(FRIENDS);
  // A non-zero scroll and a picked entry are set first, so that the resets made by the mode change
  // can be seen.
  o.list_scroll = 2;
  o.extras[std::string(FRIENDS_SELECTED_EXTRA)] = Json::array({"X"});
  set_mode(o, "search");
  EXPECT_EQ(o.list_friends_base_items, FRIENDS);
  EXPECT_EQ(o.list_friends_mode, "search");
  EXPECT_TRUE(o.list_friends_query_focus);
  EXPECT_EQ(o.list_scroll, 0);
  EXPECT_FALSE(o.extras.contains(FRIENDS_SELECTED_EXTRA));
  EXPECT_EQ(o.list_items, FRIENDS);  // empty query: all friends

  // The one row left shows the filter at work; the snapshot still holds all three friends.
  set_query(o, "bo");
  EXPECT_EQ(o.list_items, (TextRows{FRIENDS[1]}));

  // The query "bo" must not carry over into the next mode.
  set_mode(o, "add");
  EXPECT_EQ(o.list_friends_query, "");
  EXPECT_TRUE(o.list_items.empty());  // add mode with no query shows nobody

  // Add mode has just emptied list_items, so the three friends can only come back from the
  // snapshot.
  set_mode(o, "delete");
  EXPECT_EQ(o.list_items, FRIENDS);

  set_mode(o, "base");
  EXPECT_FALSE(o.list_friends_query_focus);
  EXPECT_EQ(o.list_items, FRIENDS);
  EXPECT_EQ(o.list_title, "Friends List");
}

TEST(FriendsModeTest, AUserWithoutFriendsKeepsNoneAfterASearch) {
  EditorObject o = search_list({});
  set_mode(o, "add");
  // Searching for a name taken from the directory guarantees at least one row, which the check
  // after it relies on.
  set_query(o, sample_directory_rows()[0][0]);
  ASSERT_FALSE(o.list_items.empty());
  // At this point list_items holds directory people. An empty snapshot has to count as "no
  // friends"; if it were read as "not taken yet", those people would become the user's friends.
  set_mode(o, "base");
  EXPECT_TRUE(o.list_items.empty());
  EXPECT_TRUE(o.list_friends_base_items.empty());
}

TEST(FriendsModeTest, RowsSetDirectlyInBaseModeAreTheFriends) {
  EditorObject o = search_list({});
  apply_mode_to_list(o);
  // The base mode was applied while the list was empty, so an empty snapshot must not win over
  // rows that are set later.
  o.list_items = FRIENDS;  // a caller fills the list with its friends data
  EXPECT_EQ(base_items_of(o), FRIENDS);
  set_mode(o, "search");
  EXPECT_EQ(o.list_friends_base_items, FRIENDS);
}

TEST(FriendsModeTest, AnOutOfRangeSelectionIsDropped) {
  EditorObject o = search_list(FRIENDS);
  // Row 2 is valid for three friends, but "ann" leaves a single row whose only valid index is 0,
  // so the selection becomes -1.
  o.list_selected_row = 2;
  set_mode(o, "search");
  set_query(o, "ann");
  EXPECT_EQ(o.list_selected_row, -1);
}

TEST(FriendsAddTest, ANewCodeIsAppendedAndAKnownOneRefused) {
  EditorObject o = search_list(FRIENDS);
  set_mode(o, "add");
  const auto person = sample_directory_rows()[7];
  set_query(o, person[0]);
  // The person has to be visible before the add; otherwise the later check that the row is gone
  // would prove nothing.
  ASSERT_NE(std::find(o.list_items.begin(), o.list_items.end(), person), o.list_items.end());
  EXPECT_TRUE(add_row_to_friends(o, person));
  EXPECT_EQ(o.list_friends_base_items.size(), 4u);
  EXPECT_EQ(o.list_friends_base_items.back(), person);
  // Adding also refreshes the visible rows: the new friend drops out of the add results without
  // another set_query call.
  EXPECT_EQ(std::find(o.list_items.begin(), o.list_items.end(), person), o.list_items.end());

  const TextRows before = o.list_friends_base_items;
  // Friends are told apart by code, so a new name with a known code is refused. A row without a
  // second cell has no code and is refused as well.
  EXPECT_FALSE(add_row_to_friends(o, {"Again", person[1]}));
  EXPECT_FALSE(add_row_to_friends(o, {"only one cell"}));
  EXPECT_EQ(o.list_friends_base_items, before);
}

// ---- scrolling ----------------------------------------------------------------------------------------------

EditorObject long_list(int items) {
  EditorObject o{.name = "L", .kind = std::string(model::KIND_LIST)};
  o.font_size = 18;
  // With twelve rows visible, the largest scroll is the item count minus 12, for example 30 - 12 =
  // 18.
  o.list_rows = 12;
  o.list_h = 0;  // the panel as high as its rows
  o.rect_h = 0;
  o.x = 400;
  o.y = 400;
  for (int i = 0; i < items; ++i) o.list_items.push_back({"u" + std::to_string(i), "1"});
  return o;
}

TEST(ListScrollTest, ScrollByStopsAtTheEnds) {
  EditorObject o = long_list(30);
  EXPECT_EQ(list_max_scroll(o), 18);
  // The result tells whether the scroll moved: 0 + 100 stops at 18 and gives true, and the same
  // call at the end gives false.
  EXPECT_TRUE(scroll_list_by(&o, 100));
  EXPECT_EQ(o.list_scroll, 18);
  EXPECT_FALSE(scroll_list_by(&o, 100));
  EXPECT_TRUE(scroll_list_by(&o, -5));
  EXPECT_EQ(o.list_scroll, 13);
  EXPECT_TRUE(scroll_list_by(&o, -100));
  EXPECT_EQ(o.list_scroll, 0);
  EXPECT_FALSE(scroll_list_by(nullptr, 1));
  // The copy has scroll 0 and room to move, so only its kind can be the reason for the refusal.
  EditorObject rect = o;
  rect.kind = std::string(model::KIND_RECTANGLE);
  EXPECT_FALSE(scroll_list_by(&rect, 1));
}

TEST(ListScrollTest, FractionRoundsHalfToEvenAndClamps) {
  EditorObject o = long_list(17);  // max 5
  ASSERT_EQ(list_max_scroll(o), 5);
  // 0.5 * 5 is 2.5, which goes to the even 2; rounding halves up would give 3.
  EXPECT_TRUE(scroll_list_to_frac(o, 0.5));
  EXPECT_EQ(o.list_scroll, 2);
  EXPECT_TRUE(scroll_list_to_frac(o, 1.7));
  EXPECT_EQ(o.list_scroll, 5);
  EXPECT_FALSE(scroll_list_to_frac(o, 1.0));
  // A value written straight into the field goes round the limits of the scroll functions, and
  // clamp_list_scroll brings it back to 5.
  o.list_scroll = 99;
  clamp_list_scroll(o);
  EXPECT_EQ(o.list_scroll, 5);
}

TEST(ListScrollTest, NoScrollBarWhenEverythingFitsUnlessScrolled) {
  EditorObject o = long_list(5);
  EXPECT_FALSE(list_scrollbar_geom(&o).has_value());
  // Five items fit into twelve rows, yet a leftover scroll still yields a bar.
  o.list_scroll = 1;
  EXPECT_TRUE(list_scrollbar_geom(&o).has_value());
  EXPECT_FALSE(list_scrollbar_geom(nullptr).has_value());
}

TEST(ListScrollTest, ScrollBarGeometryFollowsTheBodyAndTheScroll) {
  EditorObject o = long_list(48);  // max 36
  o.list_scroll = 18;
  const auto g = list_scrollbar_geom(&o);
  ASSERT_TRUE(g.has_value());
  const ListMetrics m = list_metrics(o);
  // The object's position is the centre of the panel, so the top edge lies half the height above
  // 400.
  const double y0 = 400 - m.h / 2;
  EXPECT_EQ(g->x0, 400 - m.w / 2);
  EXPECT_EQ(g->track_x, 400 + m.w / 2 - 6);
  // The body starts below the title and header bands of 30 each and is 12 * 30 = 360 high. The
  // track keeps 2 pixels free at both ends, which leaves 356.
  EXPECT_EQ(g->body_top, y0 + 60);
  EXPECT_EQ(g->body_h, 360);
  EXPECT_EQ(g->track_y0, y0 + 62);
  EXPECT_EQ(g->track_h, 356);
  // The thumb takes the visible share of the track: 356 * 12 / 48 = 89.
  EXPECT_EQ(g->thumb_h, 356.0 * 12 / 48);
  EXPECT_EQ(g->max_scroll, 36);
  // Scroll 18 of 36 is half the way, and the thumb can travel 356 - 89 = 267, so it sits 133.5
  // below the top of the track.
  EXPECT_DOUBLE_EQ(g->thumb_y0, g->track_y0 + 0.5 * (356 - 89));
  EXPECT_DOUBLE_EQ(g->thumb_y1 - g->thumb_y0, g->thumb_h);
}

TEST(ListScrollTest, ThumbIsAtLeastSixteenHigh) {
  EditorObject o = long_list(100);
  // Two rows give a body of 60 and a track of 56; the proportional thumb would be 56 * 2 / 100 =
  // 1.12 high, so the minimum applies.
  o.list_rows = 2;
  const auto g = list_scrollbar_geom(&o);
  ASSERT_TRUE(g.has_value());
  EXPECT_EQ(g->thumb_h, 16);
}

// ---- toolbar -------------------------------------------------------------------------------------------------

TEST(ToolbarLayoutTest, BoxesAreTheLabelInkPlusFiveOnEverySide) {
  const auto size = textbox_chrome_size("Search", 18);
  // At font size 18 the label is measured bold at 17, and the height is 17 + 10 = 27.
  EXPECT_DOUBLE_EQ(size.w, measure_text_width("Search", "arial", 17, true) + 10);
  EXPECT_EQ(size.h, 27);
  // An empty label would be only 10 wide, so the minimum width of 24 takes over.
  EXPECT_EQ(textbox_chrome_size("", 4).w, 24);
  EXPECT_EQ(textbox_chrome_size("", 4).h, 21);  // label size 11 at the least
  EXPECT_DOUBLE_EQ(back_btn_width(18), textbox_chrome_size("Back", 18).w);
}

TEST(ToolbarLayoutTest, BaseButtonsFollowEachOtherFromTheLeftPadding) {
  const auto xs = base_toolbar_btn_xs(100, 600, 18);
  EXPECT_EQ(xs[0].x0, 108);
  EXPECT_DOUBLE_EQ(xs[0].width(), textbox_chrome_size("Add +", 18).w);
  EXPECT_DOUBLE_EQ(xs[1].x0, xs[0].x1 + 8);
  EXPECT_DOUBLE_EQ(xs[2].x0, xs[1].x1 + 8);
  EXPECT_DOUBLE_EQ(xs[2].width(), textbox_chrome_size("Delete", 18).w);
}

TEST(ToolbarLayoutTest, BaseButtonsShrinkTogetherButNotBelowFortyFivePercent) {
  const double natural = textbox_chrome_size("Add +", 18).w + textbox_chrome_size("Search", 18).w +
                         textbox_chrome_size("Delete", 18).w;
  // The first 16 is the padding of 8 at both ends, the second the two gaps of 8.
  const double w = natural * 0.8 + 16 + 16;  // room for 80 % of the buttons and the two gaps
  const auto xs = base_toolbar_btn_xs(0, w, 18);
  EXPECT_NEAR(xs[2].x1, w - 8, 1e-9);
  EXPECT_NEAR(xs[0].width() / textbox_chrome_size("Add +", 18).w, 0.8, 1e-9);
  EXPECT_NEAR(xs[1].width() / textbox_chrome_size("Search", 18).w, 0.8, 1e-9);

  // A width of 60 leaves 60 - 32 = 28 for three buttons. The scale stops at 0.45, so the row runs
  // past the right padding instead of shrinking further.
  const auto tiny = base_toolbar_btn_xs(0, 60, 18);
  EXPECT_NEAR(tiny[1].width() / textbox_chrome_size("Search", 18).w, 0.45, 1e-9);
  EXPECT_GT(tiny[2].x1, 60 - 8);
}

TEST(ToolbarLayoutTest, AddModeLaysOutBackFieldAndAdd) {
  const auto xs = add_mode_toolbar_xs(100, 500, 18);
  EXPECT_EQ(xs[0].x0, 108);
  EXPECT_DOUBLE_EQ(xs[0].width(), back_btn_width(18));
  // Add is placed against the right padding, 100 + 500 - 8 = 592, and the field takes what lies
  // between the two buttons.
  EXPECT_EQ(xs[2].x1, 592);
  EXPECT_NEAR(xs[2].width(), textbox_chrome_size("Add", 18).w, 1e-9);
  EXPECT_DOUBLE_EQ(xs[1].x0, xs[0].x1 + 8);
  EXPECT_DOUBLE_EQ(xs[1].x1, xs[2].x0 - 8);
}

TEST(ToolbarLayoutTest, ANarrowQueryFieldPushesAddRightButKeepsTwentyFourOfIt) {
  const double back = back_btn_width(18);
  const double add = textbox_chrome_size("Add", 18).w;
  // 10 pixels short of a 40-wide field.
  const double w = 8 + back + 8 + 30 + 8 + add + 8;
  const auto xs = add_mode_toolbar_xs(0, w, 18);
  // The field is held at its minimum of 40, and the missing 10 pixels are taken from the width of
  // Add.
  EXPECT_NEAR(xs[1].width(), 40, 1e-9);
  EXPECT_NEAR(xs[2].width(), add - 10, 1e-9);

  // This width leaves 8 - 20 = -12 for the field. Add gives way only down to 24, so the field
  // stays below its minimum of 40.
  const auto squeezed = add_mode_toolbar_xs(0, 8 + back + 8 + 8 + add + 8 - 20, 18);
  EXPECT_NEAR(squeezed[2].width(), 24, 1e-9);
  EXPECT_LT(squeezed[1].width(), 40);
}

TEST(FriendsPickedTest, PickedCodesAreTrimmedUpperCasedWithoutEmptyOnes) {
  EditorObject o = search_list(FRIENDS);
  // The number 5 is skipped because it is not a string, and entries that are blank after trimming
  // are dropped.
  o.extras[std::string(FRIENDS_SELECTED_EXTRA)] = Json::array({" ab12 ", "", "  ", 5, "CD"});
  EXPECT_EQ(picked_friend_codes(o), (std::set<std::string>{"AB12", "CD"}));
}

}  // namespace
}  // namespace morlo::scene
