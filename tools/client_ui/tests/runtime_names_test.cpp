// tools/client_ui/tests/runtime_names_test.cpp — every name the play-mode runtime binds by its tables
// stands in the played project: its objects (exactly once, in the root state) and its conditions.
// Names the runtime keeps only for older projects are listed apart and may be missing.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "shell/runtime/names.h"
#include "tools/client_ui/tests/layout_view.h"

namespace morlo::client_ui::testing {
namespace {

using namespace morlo::runtime;

// The array length is deduced, so a table can grow without a change here. Each view is copied into
// a string the list owns.
template <std::size_t N>
void add(std::vector<std::string>& out, const std::array<std::string_view, N>& names) {
  for (auto n : names) out.emplace_back(n);
}
// Takes one half of each pair: the keys by default, the second names when `values` is true.
template <std::size_t N>
void add_keys(std::vector<std::string>& out, const std::array<NamePair, N>& table, bool values = false) {
  for (const auto& [k, v] : table) out.emplace_back(values ? v : k);
}

// Gathers the object names from the runtime's tables and single constants. A name may come up more
// than once, since tables can overlap; the caller removes repeats. A new table in the runtime is
// covered only once it is added here.
std::vector<std::string> bound_objects() {
  std::vector<std::string> out;
  add_keys(out, NAV_BUTTON_TO_PAGE);
  // Both halves of this table name objects, so it is added twice: first the keys, then the values.
  add_keys(out, NAV_LIGHT_TO_DARK);
  add_keys(out, NAV_LIGHT_TO_DARK, true);
  add(out, LIGHT_TABS);
  add(out, PAGE_TITLE_NAMES);
  add(out, FRIENDS_CHAT_TOGGLE_NAMES);
  add(out, EVENTS_SURE_NAMES);
  add(out, PURCHASE_CONFIRM_NAMES);
  add(out, FRIENDS_DELETE_CONFIRM_NAMES);
  add(out, FRIENDS_INCOMING_REQUEST_NAMES);
  add(out, WINDOW_CHROME_NAMES);
  add_keys(out, STORE_COVER_FILES);
  // Only the values are object names to look for here; the keys are left out.
  add_keys(out, EVENTS_COVER_BY_PRODUCT, true);
  add(out, LOGOUT_BUTTONS);
  add(out, DISPLAY_MODE_BUTTONS);
  add(out, STORE_PURCHASE_BUTTONS);
  add(out, CHAT_SEND_CONTROLS);
  add(out, UPDATE_DECORATION_NAMES);
  for (auto n : {CLIENT_OBJECT, CLIENT_TITLE_OBJECT, EVENTS_COVER_RECT, LOGIN_BUTTON, REGISTER_BUTTON, UPDATE_BUTTON,
                 UPDATE_NOW_BUTTON}) {
    out.emplace_back(n);
  }
  // These two are written out as literals, so a rename in the runtime has to be repeated here by
  // hand.
  out.emplace_back("Play Game");
  out.emplace_back("Play Game 2");
  return out;
}

// Repeated names do no harm here, as each one is only looked up in a set.
std::vector<std::string> bound_conditions() {
  std::vector<std::string> out;
  add(out, PAGE_CONDITIONS);
  add(out, EVENT_PAGE_CONDS);
  add(out, AUTH_PAGE_CONDITIONS);
  add(out, FRIENDS_CHAT_PERSIST_CONDITIONS);
  add(out, CHANGE_PASSWORD_CONDITION_TAGS);
  add_keys(out, STORE_DESCRIPTIONS_BY_TAG);
  for (auto n : {EVENTS_SURE_CONDITION, PURCHASE_SURE_CONDITION, COND_NEW_UPDATE, COND_UPDATE_AVAILABLE,
                 COND_HOVER_UPDATE_NOW, COND_HOVER_UPDATE}) {
    out.emplace_back(n);
  }
  return out;
}

TEST(RuntimeNamesTest, EveryBoundObjectStandsOnceInTheRootState) {
  model::ProjectContent project = read_back_project();
  const std::vector<std::string> names = bound_objects();
  // The set drops names shared by several tables, so a bad one is reported once. The count must be
  // exactly 1: 0 means the object is missing, 2 that a lookup by name would be ambiguous.
  for (const std::string& name : std::set<std::string>(names.begin(), names.end())) {
    EXPECT_EQ(find_all(project, name).size(), 1u) << name;
  }
}

TEST(RuntimeNamesTest, EveryBoundConditionExists) {
  model::ProjectContent project = read_back_project();
  std::set<std::string> conditions;
  for (const auto& c : root(project).conditions) conditions.insert(c.name);
  for (const std::string& name : bound_conditions()) EXPECT_TRUE(conditions.contains(name)) << name;
}

// Compares the runtime's tables with each other and needs no project. A failure prints the key,
// which tells which entry leads to something other than a page.
TEST(RuntimeNamesTest, NavigationTargetsArePages) {
  for (const auto& [button, page] : NAV_BUTTON_TO_PAGE) EXPECT_TRUE(is_page_condition(page)) << button;
  for (const auto& [text, page] : NAV_TEXT_TO_COND) EXPECT_TRUE(is_page_condition(page)) << text;
}

}  // namespace
}  // namespace morlo::client_ui::testing
