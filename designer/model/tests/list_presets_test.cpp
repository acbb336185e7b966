// designer/model/tests/list_presets_test.cpp — list types and their presets, friend codes and the
// sample friends directory.
#include "designer/model/list_presets.h"

#include <gtest/gtest.h>

#include <cctype>
#include <limits>
#include <set>

namespace morlo::model {
namespace {

// The label becomes part of the test name and so must be unique and free of blanks and hyphens;
// the text under test may hold anything.
struct TypeCase {
  const char* label;
  std::string text;
  std::string expected;
};

class NormalizeListTypeTest : public testing::TestWithParam<TypeCase> {};

// Blanks around the text and its letter case do not matter, and what matches no alias falls back
// to "friends".
TEST_P(NormalizeListTypeTest, MapsAliases) { EXPECT_EQ(normalize_list_type(GetParam().text), GetParam().expected); }

// The aliases are a fixed set, not a general rule for hyphens: "Friends-Search" is known, but
// "friend-search" is not and becomes "friends", although "friend_search" is accepted.
INSTANTIATE_TEST_SUITE_P(Cases, NormalizeListTypeTest,
                         testing::Values(TypeCase{"menu", "Menu", "dropdown"},
                                         TypeCase{"upper_with_blanks", "  DROPDOWN \t", "dropdown"},
                                         TypeCase{"drop_down", "drop_down", "dropdown"},
                                         TypeCase{"dropdown_menu", "dropdown_menu", "dropdown"},
                                         TypeCase{"friends_search", "friends_search", "friends_search"},
                                         TypeCase{"hyphen", "Friends-Search", "friends_search"},
                                         TypeCase{"joined", "friendssearch", "friends_search"},
                                         TypeCase{"singular", "friend_search", "friends_search"},
                                         TypeCase{"not_an_alias", "friend-search", "friends"},
                                         TypeCase{"empty", "", "friends"},
                                         TypeCase{"unknown", "table", "friends"}),
                         [](const auto& info) { return std::string(info.param.label); });

// Modes are trimmed and lowercased like list types. The word "remove" is no synonym for "delete"
// and ends up as "base".
TEST(FriendsSearchModeTest, UnknownModesAreBase) {
  EXPECT_EQ(normalize_friends_search_mode(" ADD "), "add");
  EXPECT_EQ(normalize_friends_search_mode("delete"), "delete");
  EXPECT_EQ(normalize_friends_search_mode(""), "base");
  EXPECT_EQ(normalize_friends_search_mode("remove"), "base");
}

// The type is normalised before it is compared, so an object whose type was stored in another
// spelling is still recognised.
TEST(FriendsSearchModeTest, ListTypeDecidesFriendsSearch) {
  EXPECT_TRUE(is_friends_search_list({.list_type = "Friends-Search"}));
  EXPECT_FALSE(is_friends_search_list({.list_type = "dropdown"}));
}

// Each row's text holds its index, so a test can tell which rows survived a cut, not just how
// many.
TextRows numbered_rows(int count) {
  TextRows rows;
  for (int i = 0; i < count; ++i) rows.push_back({"row " + std::to_string(i)});
  return rows;
}

TEST(ListPresetTest, DropdownWithoutRowsGetsTheResolutions) {
  // The list starts open and without rows, so the test can see both the forced closing and the
  // filling in of the resolutions.
  EditorObject list{.kind = "list", .list_dropdown_open = true};
  apply_list_type_preset(list, "dropdown");
  EXPECT_EQ(list.list_type, "dropdown");
  ASSERT_EQ(list.list_items.size(), 16u);
  EXPECT_EQ(list.list_items.front(), (std::vector<std::string>{"3840x2160"}));
  EXPECT_EQ(list.list_items.back(), (std::vector<std::string>{"800x600"}));
  // The selection is a zero-based index into the preset rows and has to be moved along with
  // 1920x1080 if that list changes.
  EXPECT_EQ(list.list_selected_row, 5);
  EXPECT_EQ(list.list_items[5][0], "1920x1080");
  EXPECT_EQ(list.list_rows, 1);
  EXPECT_FALSE(list.list_dropdown_open);
  EXPECT_EQ(list.list_title, "Dropdown");
  EXPECT_EQ(list.list_columns, (TextList{"Value"}));
  EXPECT_TRUE(list.list_show_title);
  EXPECT_FALSE(list.list_show_header);
}

// Rows that exist are kept instead of the resolutions, and the cut is made at the end: of 80 rows,
// 0 to 63 remain.
TEST(ListPresetTest, DropdownKeepsItsFirstSixtyFourRows) {
  EditorObject list{.kind = "list", .list_items = numbered_rows(80)};
  apply_list_type_preset(list, "menu");
  ASSERT_EQ(list.list_items.size(), 64u);
  EXPECT_EQ(list.list_items.back()[0], "row 63");
}

// The two values are repaired differently. Scroll 50 is limited to the last row, 9, while
// selection 12 is out of range and goes back to the first row.
TEST(ListPresetTest, FriendsClampsScrollAndSelection) {
  EditorObject list{.kind = "list", .list_items = numbered_rows(10), .list_scroll = 50, .list_selected_row = 12};
  apply_list_type_preset(list, "friends");
  EXPECT_EQ(list.list_scroll, 9);
  EXPECT_EQ(list.list_selected_row, 0);
}

// With no rows even index 0 is invalid, so the selection becomes -1 and not 0 as in a filled list.
TEST(ListPresetTest, EmptyListHasNoSelectionAndNoScroll) {
  EditorObject list{.kind = "list", .list_scroll = 3, .list_selected_row = 0};
  apply_list_type_preset(list, "friends");
  EXPECT_EQ(list.list_scroll, 0);
  EXPECT_EQ(list.list_selected_row, -1);
}

// A change of type replaces the title and the columns and resets the search mode, query and focus,
// while the user's rows are kept up to 100.
TEST(ListPresetTest, SwitchingSearchToFriendsKeepsRowsCutToTheLimit) {
  EditorObject list{.kind = "list",
                    .list_type = "friends_search",
                    .list_title = "Add Friends",
                    .list_columns = {"Name"},
                    .list_items = numbered_rows(120),
                    .list_friends_mode = "add",
                    .list_friends_query = "abc",
                    .list_friends_query_focus = true,
                    .list_friends_base_items = numbered_rows(2)};
  apply_list_type_preset(list, "friends");
  EXPECT_EQ(list.list_items.size(), 100u);
  EXPECT_EQ(list.list_title, "Friends List");
  EXPECT_EQ(list.list_columns, (TextList{"Username", "Friend Code"}));
  EXPECT_EQ(list.list_friends_mode, "base");
  EXPECT_EQ(list.list_friends_query, "");
  EXPECT_FALSE(list.list_friends_query_focus);
  EXPECT_EQ(list.list_friends_base_items.size(), 2u);  // a friends list keeps its remembered rows
}

// Unlike the plain friends type, this one also clears the remembered rows, so a search started
// later does not bring back rows from before the preset.
TEST(ListPresetTest, FriendsSearchForgetsRememberedRows) {
  EditorObject list{.kind = "list", .list_friends_mode = "search", .list_friends_base_items = numbered_rows(3)};
  apply_list_type_preset(list, "friends_search");
  EXPECT_EQ(list.list_type, "friends_search");
  EXPECT_EQ(list.list_friends_mode, "base");
  EXPECT_TRUE(list.list_friends_base_items.empty());
  EXPECT_EQ(list.list_title, "Friends List");
}

// The object's own type goes through the same normalisation and is stored back in its standard
// form.
TEST(ListPresetTest, WithoutTypeUsesTheObjectsOwn) {
  EditorObject list{.kind = "list", .list_type = " Drop_Down "};
  apply_list_type_preset(list);
  EXPECT_EQ(list.list_type, "dropdown");
  EXPECT_EQ(list.list_items.size(), 16u);
}

// The seed matters only when the raw text has no digits at all; otherwise the code is built from
// the text.
struct CodeCase {
  const char* label;
  std::string raw;
  long long seed;
  std::string expected;
};

class FriendCodeTest : public testing::TestWithParam<CodeCase> {};

TEST_P(FriendCodeTest, Normalises) {
  EXPECT_EQ(normalize_friend_code(GetParam().raw, GetParam().seed), GetParam().expected);
}

// Separators are dropped and short codes are padded on the left, so "12-34" gives 0000001234. Long
// text keeps its first ten digits, but a long seed keeps its last ten: 12345678901234 gives
// 5678901234. The sign of a seed is dropped. The smallest long long has the magnitude
// 9223372036854775808, which does not fit the type, so plain negation would overflow.
INSTANTIATE_TEST_SUITE_P(Cases, FriendCodeTest,
                         testing::Values(CodeCase{"padded", "12-34", 0, "0000001234"},
                                         CodeCase{"seed", "none here", 7, "0000000007"},
                                         CodeCase{"negative_seed", "", -42, "0000000042"},
                                         CodeCase{"seed_wraps", "", 12345678901234LL, "5678901234"},
                                         CodeCase{"most_negative_seed", "", std::numeric_limits<long long>::min(),
                                                  "6854775808"},
                                         CodeCase{"first_ten", "123456789012", 0, "1234567890"},
                                         CodeCase{"leading_zeros_kept", "0012345678", 0, "0012345678"},
                                         CodeCase{"exactly_ten_spread", "(01) 234-567 89", 0, "0123456789"}),
                         [](const auto& info) { return std::string(info.param.label); });

// The sets collect names and codes so that a duplicate shows up as a size below 100. At least one
// code must start with 0, which would be lost if codes were handled as numbers.
TEST(SampleFriendsTest, DirectoryHasTheDocumentedForm) {
  std::set<std::string_view> names;
  std::set<std::string_view> codes;
  bool some_code_starts_with_zero = false;
  for (const SampleFriend& entry : SAMPLE_FRIENDS) {
    EXPECT_GE(entry.username.size(), 7u) << entry.username;
    EXPECT_LE(entry.username.size(), 18u) << entry.username;
    // The cast is needed because the character functions are undefined for negative char values.
    EXPECT_TRUE(std::isupper(static_cast<unsigned char>(entry.username.front()))) << entry.username;
    for (char c : entry.username) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)) || c == '_') << entry.username;
    ASSERT_EQ(entry.friend_code.size(), 10u);
    for (char c : entry.friend_code) EXPECT_TRUE(c >= '0' && c <= '9');
    some_code_starts_with_zero = some_code_starts_with_zero || entry.friend_code.front() == '0';
    names.insert(entry.username);
    codes.insert(entry.friend_code);
  }
  EXPECT_EQ(names.size(), 100u);
  EXPECT_EQ(codes.size(), 100u);
  EXPECT_TRUE(some_code_starts_with_zero);
}

// Each row is the name followed by the code, in directory order. Zero and negative counts give no
// rows, and a count above 100 gives the whole directory, the same as no count.
TEST(SampleFriendsTest, RowsComeFromTheDirectoryInOrder) {
  const TextRows rows = build_friends_list_items(3);
  ASSERT_EQ(rows.size(), 3u);
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i], (std::vector<std::string>{std::string(SAMPLE_FRIENDS[i].username),
                                                 std::string(SAMPLE_FRIENDS[i].friend_code)}));
  }
  EXPECT_TRUE(build_friends_list_items(0).empty());
  EXPECT_TRUE(build_friends_list_items(-5).empty());
  EXPECT_EQ(build_friends_list_items().size(), 100u);
  EXPECT_EQ(build_friends_list_items(500).size(), 100u);
}

// Rows are numbered from 1. For row 10, ten times 1111111111 has eleven digits, and the expected
// code is its last ten, 1111111110, so the code stays ten digits long.
TEST(SampleFriendsTest, GeneratedRowsRepeatTheirDigit) {
  const TextRows rows = generated_friends_list_items(10);
  ASSERT_EQ(rows.size(), 10u);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"Friend 1", "1111111111"}));
  EXPECT_EQ(rows[8], (std::vector<std::string>{"Friend 9", "9999999999"}));
  EXPECT_EQ(rows[9], (std::vector<std::string>{"Friend 10", "1111111110"}));
  EXPECT_EQ(generated_friends_list_items(4).size(), 4u);
}

}  // namespace
}  // namespace morlo::model
