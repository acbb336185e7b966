// Modifier tests, the pointer's time and distance rules and the console list form.
#include "designer/actions/conventions.h"

#include <gtest/gtest.h>

#include <set>
#include <tuple>

namespace morlo::actions {
namespace {

// One modifier word and the reading expected from each of the four tests.
struct ModCase {
  int bits;
  bool ctrl, shift, alt, multi;
};
class ModifierBits : public ::testing::TestWithParam<ModCase> {};

// Control is also true for bit 8, and multi is true for shift or control but not for alt alone.
// The value 5 is shift plus alt, so shift, alt and multi hold together.
TEST_P(ModifierBits, ReadAsTheDesignerMeansThem) {
  const ModCase c = GetParam();
  EXPECT_EQ(ctrl_mod(c.bits), c.ctrl);
  EXPECT_EQ(shift_mod(c.bits), c.shift);
  EXPECT_EQ(alt_mod(c.bits), c.alt);
  EXPECT_EQ(multi_mod(c.bits), c.multi);
}
INSTANTIATE_TEST_SUITE_P(Table, ModifierBits,
                         ::testing::Values(ModCase{0, false, false, false, false}, ModCase{1, false, true, false, true},
                                           ModCase{2, true, false, false, true}, ModCase{4, false, false, true, false},
                                           ModCase{8, true, false, false, true}, ModCase{5, false, true, true, true}));

// The table above writes the bits as plain numbers, so it is only meaningful while the constants
// keep these values.
TEST(ModifierBits, KeepTheWindowLibraryValues) {
  EXPECT_EQ(MOD_SHIFT, 1);
  EXPECT_EQ(MOD_CONTROL, 2);
  EXPECT_EQ(MOD_ALT, 4);
  EXPECT_EQ(MOD_SUPER, 8);
}

// A list double-click measured on the manual clock: press, wait, press again.
class ListDoubleClick : public ::testing::TestWithParam<std::tuple<double, bool>> {};
// A gap of exactly 0.45 s still counts as a double-click and 0.46 s does not.
TEST_P(ListDoubleClick, WindowIsInclusive) {
  const auto [gap_s, is_double] = GetParam();
  ManualClock manual;
  install_clock(&manual);
  const Ticks first = now_ticks();
  manual.advance(ticks_from_seconds(gap_s));
  EXPECT_EQ(within_double_click(now_ticks() - first, LIST_DOUBLE_CLICK), is_double);
  // The installed clock is a local variable, so it must be taken out before the test returns.
  install_clock(nullptr);
}
INSTANTIATE_TEST_SUITE_P(Gaps, ListDoubleClick,
                         ::testing::Values(std::tuple{0.45, true}, std::tuple{0.46, false}, std::tuple{0.0, true}));

// The opposite edge rule to the double-click: a gap equal to the guard, 0.18 s, is let through.
TEST(ClipboardGuard, IgnoresOnlyAStrictlyShorterGap) {
  EXPECT_TRUE(guard_blocks(ticks_from_seconds(0.17), CLIPBOARD_GUARD));
  EXPECT_FALSE(guard_blocks(ticks_from_seconds(0.18), CLIPBOARD_GUARD));
}

class ListDragThreshold : public ::testing::TestWithParam<std::tuple<double, double, bool>> {};
// The axes are judged separately, with the sign ignored. A move of 5.9 on both covers about 8.3 in
// a straight line and still does not count, while 6.0 on one axis does.
TEST_P(ListDragThreshold, ReachedOnEitherAxis) {
  const auto [dx, dy, reached] = GetParam();
  EXPECT_EQ(threshold_reached(dx, dy, LIST_DRAG_THRESHOLD), reached);
}
INSTANTIATE_TEST_SUITE_P(Moves, ListDragThreshold,
                         ::testing::Values(std::tuple{5.9, 5.9, false}, std::tuple{6.0, 0.0, true},
                                           std::tuple{0.0, -6.0, true}));

TEST(ClockInstall, NullRestoresTheSteadyClock) {
  ManualClock manual;
  // A negative time tells the manual clock apart from the steady one, which is expected to read
  // zero or more.
  manual.set(-5);
  install_clock(&manual);
  EXPECT_EQ(now_ticks(), -5);
  install_clock(nullptr);
  EXPECT_GE(now_ticks(), 0);
}

TEST(LogLists, QuoteItemsAndShowTheKeySeparator) {
  EXPECT_EQ(format_list(std::vector<std::string>{"Cond", "Cond 2"}), "['Cond', 'Cond 2']");
  // The literal is split because A is a hex digit and would otherwise be read as part of the
  // escape.
  EXPECT_EQ(format_list(std::vector<std::string>{"rectangle\x1f" "A"}), "['rectangle\\x1fA']");
  EXPECT_EQ(format_list(std::vector<std::string>{}), "[]");
}

TEST(LogLists, ALongListShowsItsFirstItemsAndCountsTheRest) {
  std::vector<std::string> keys;
  for (int i = 0; i < 10000; ++i) keys.push_back("O" + std::to_string(i));
  const std::string shown = format_list(keys);
  EXPECT_TRUE(shown.starts_with("['O0', 'O1', ")) << shown;
  EXPECT_TRUE(shown.ends_with(", 'O9', \u2026 and 9,990 more]")) << shown;
  // A list of exactly the maximum length has no tail; one item more gives "1 more".
  EXPECT_EQ(format_list(std::span(keys).first(LIST_SHOWN_MAX)).find("more"), std::string::npos);
  EXPECT_TRUE(format_list(std::span(keys).first(LIST_SHOWN_MAX + 1)).ends_with("'O9', \u2026 and 1 more]"));
  // A set is in text order, so O10 and O11 come before O2. Ten of the twelve are shown, and O8 and
  // O9 are the two left over.
  EXPECT_EQ(format_list_of(std::set<std::string>(keys.begin(), keys.begin() + 12)), "['O0', 'O1', 'O10', 'O11', "
            "'O2', 'O3', 'O4', 'O5', 'O6', 'O7', \u2026 and 2 more]");
}

TEST(LogLists, CountsGroupThousands) {
  for (const auto& [n, text] : std::vector<std::pair<size_t, std::string>>{
           {0, "0"}, {999, "999"}, {1000, "1,000"}, {9990, "9,990"}, {1234567, "1,234,567"}})
    EXPECT_EQ(format_count(n), text);
}

TEST(Guarded, TurnsAFailureIntoTheFallback) {
  ::testing::internal::CaptureStdout();
  // The return type is spelled out because a body that only throws would be deduced as void.
  const int r = guarded("bake", "selection", 7, []() -> int { throw std::runtime_error("boom"); });
  EXPECT_EQ(r, 7);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "[bake] selection: boom\n");
}

}  // namespace
}  // namespace morlo::actions
