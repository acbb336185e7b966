// designer/scene/tests/caret_text_edit_test.cpp — the text edit controller: sessions, typing, caret
// moves, click placement, caret line, edit box and blink, driven with a hand-set clock.
#include "designer/scene/text_edit.h"

#include <gtest/gtest.h>

#include "designer/scene/caret_layout.h"
#include "platform/platform.h"
#include "shared_engine/font_registry.h"

namespace morlo::scene {
namespace {

// The controller reads time only through the lambda it is given, so a test moves the blink forward
// or back by assigning to `now`, without sleeping. Sessions are opened with begin(), and tests
// look at, or set, the caret directly through edit.session.
class TextEditTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { engine::reset_font_folders(); }
  double now = 1000.0;
  TextEditController edit{[this] { return now; }};
};

// Callers need not check active() first: without a session the queries give false, zeros or no
// value, and the editing calls change nothing.
TEST_F(TextEditTest, NoSessionDoesNothing) {
  EXPECT_FALSE(edit.active());
  EXPECT_FALSE(edit.cursor_visible());
  EXPECT_FALSE(edit.click_place_cursor(0, 0));
  EXPECT_EQ(edit.cursor_pixel_x(), 0);
  EXPECT_EQ(edit.cursor_pixel_y0_y1(), (std::pair<double, double>{0, 0}));
  EXPECT_FALSE(edit.edit_bounds_world().has_value());
  edit.insert("a");
  edit.backspace();
  EXPECT_FALSE(edit.commit().has_value());
}

// With no cursor given the caret goes to the end; a given one is clamped to the text, so 99
// becomes 4 and -3 becomes 0. Each begin() here replaces the session before it.
TEST_F(TextEditTest, BeginPutsTheCaretAtTheEndAndRemembersTheOriginal) {
  edit.begin("sel_tb_text", "Play", {.item_name = "Play", .x = 10, .y = 20});
  ASSERT_TRUE(edit.active());
  EXPECT_EQ(edit.session->cursor, 4);
  EXPECT_EQ(edit.session->original, "Play");
  edit.begin("sel_tb_text", "Play", {.cursor = 99});
  EXPECT_EQ(edit.session->cursor, 4);
  edit.begin("sel_tb_text", "Play", {.cursor = -3});
  EXPECT_EQ(edit.session->cursor, 0);
}

// A full centre overrides both the position and the requested top_left anchor. With only its x
// given, y keeps the plain value, 2.
TEST_F(TextEditTest, CentreGivenMeansACentredEditThere) {
  edit.begin("row", "Name", {.x = 1, .y = 2, .anchor = "top_left", .anchor_center_x = 300, .anchor_center_y = 40});
  EXPECT_EQ(edit.session->anchor, "center");
  EXPECT_EQ(edit.session->x, 300);
  EXPECT_EQ(edit.session->y, 40);
  edit.begin("row", "Name", {.x = 1, .y = 2, .anchor_center_x = 300});
  EXPECT_EQ(edit.session->y, 2);
}

// commit() returns the session and ends it in one step, so the caller gets both the new text and
// the original to compare. The "!" lands at the end because that is where begin() leaves the
// caret.
TEST_F(TextEditTest, CommitHandsTheSessionOverAndCancelDropsIt) {
  edit.begin("textbox_text", "Old");
  edit.insert("!");
  auto done = edit.commit();
  ASSERT_TRUE(done.has_value());
  EXPECT_EQ(done->text, "Old!");
  EXPECT_EQ(done->original, "Old");
  EXPECT_FALSE(edit.active());
  edit.begin("textbox_text", "x");
  edit.cancel();
  EXPECT_FALSE(edit.active());
}

// The caret index counts code points while the text is stored as UTF-8, so each deletion must
// remove both bytes of "é" or "ü". Moves and deletions at either end of the text do nothing.
TEST_F(TextEditTest, TypingDeletingAndMovingCountCodePoints) {
  edit.begin("sel_tb_text", "caf\xC3\xA9");  // "café"
  edit.left();
  edit.insert("\xC3\xBC");  // "ü" before "é"
  EXPECT_EQ(edit.session->text, "caf\xC3\xBC\xC3\xA9");
  EXPECT_EQ(edit.session->cursor, 4);
  edit.delete_forward();
  EXPECT_EQ(edit.session->text, "caf\xC3\xBC");
  edit.delete_forward();  // at the end: nothing
  EXPECT_EQ(edit.session->text, "caf\xC3\xBC");
  // Two steps remove "ü" and then "f", taking the caret from 4 to 2.
  edit.backspace();
  edit.backspace();
  EXPECT_EQ(edit.session->text, "ca");
  EXPECT_EQ(edit.session->cursor, 2);
  for (int i = 0; i < 5; ++i) edit.left();
  EXPECT_EQ(edit.session->cursor, 0);
  edit.backspace();
  EXPECT_EQ(edit.session->text, "ca");
  for (int i = 0; i < 5; ++i) edit.right();
  EXPECT_EQ(edit.session->cursor, 2);
}

// One row of the table below: `name` becomes the test's suffix, so it must be unique and hold only
// letters, digits and underscores.
struct TypedCase {
  const char* name;
  const char* kind;
  const char* typed;
  const char* expected;
};

class TypedTest : public TextEditTest, public ::testing::WithParamInterface<TypedCase> {};

// Caret 1 lies between "a" and "b", so a character that is kept shows up in the middle and a
// dropped one leaves "ab".
TEST_P(TypedTest, ControlCharactersFollowTheEditKind) {
  edit.begin(GetParam().kind, "ab", {.cursor = 1});
  edit.insert(GetParam().typed);
  EXPECT_EQ(edit.session->text, GetParam().expected);
}

// Only a textbox_text edit takes line breaks, and there a carriage return is stored as "\n". The
// other kinds tried drop them, and a tab is dropped even in a textbox.
INSTANTIATE_TEST_SUITE_P(
    Cases, TypedTest,
    ::testing::Values(TypedCase{"return_in_create", "create_tb_text", "\r", "ab"},
                      TypedCase{"return_in_textbox", "textbox_text", "\r", "a\nb"},
                      TypedCase{"newline_in_textbox", "textbox_text", "\n", "a\nb"},
                      TypedCase{"newline_elsewhere", "sel_tb_text", "\n", "ab"},
                      TypedCase{"tab_dropped", "textbox_text", "\t", "ab"},
                      TypedCase{"empty_ignored", "textbox_text", "", "ab"},
                      TypedCase{"plain", "create_tb_text", "x", "axb"}),
    [](const auto& info) { return std::string(info.param.name); });

// The caret shows while the elapsed seconds times 1.9, rounded down, is even: 0.6 s gives 1.14, so
// 1 and hidden; 1.1 s gives 2.09, so 2 and visible.
TEST_F(TextEditTest, CaretBlinksAtNineteenTenthsPerSecondFromEachRestart) {
  edit.begin("textbox_text", "Blink");
  const double start = now;
  now = start + 0.5;
  EXPECT_TRUE(edit.cursor_visible());  // 0.95 rounds down to 0
  now = start + 0.6;
  EXPECT_FALSE(edit.cursor_visible());
  now = start + 1.1;
  EXPECT_TRUE(edit.cursor_visible());
  // Back to a moment when the caret was hidden, so that seeing it after right() proves the blink
  // was restarted and not merely in a visible phase.
  now = start + 0.6;
  edit.right();  // restarts even when the caret cannot move
  EXPECT_TRUE(edit.cursor_visible());
  now += 0.6;
  EXPECT_FALSE(edit.cursor_visible());
  edit.insert("s");
  EXPECT_TRUE(edit.cursor_visible());
}

TEST_F(TextEditTest, CaretPixelXIsTheAnchorPlusTheLayoutSlot) {
  edit.begin("textbox_text", "Friends", {.x = 100, .y = 50, .font_size = 18, .cursor = 3});
  EXPECT_DOUBLE_EQ(edit.cursor_pixel_x(), 100 + caret_local_x("Friends", 3, 18, {}));
}

// The click is in world coordinates, so the anchor's 100 is added to the layout's slots. Half a
// pixel left of the midpoint between slots 2 and 3 selects 2.
TEST_F(TextEditTest, ClickPlacesTheCaretNearestToTheClick) {
  edit.begin("textbox_text", "Friends", {.x = 100, .y = 50, .font_size = 18});
  const double between = 100 + (caret_local_x("Friends", 2, 18) + caret_local_x("Friends", 3, 18)) / 2;
  ASSERT_TRUE(edit.click_place_cursor(between - 0.5, 58));
  EXPECT_EQ(edit.session->cursor, 2);
  // The looser box: left of the text by up to 20, below it down to 1.5 font sizes.
  EXPECT_TRUE(edit.click_place_cursor(85, 50 + 26));
  EXPECT_EQ(edit.session->cursor, 0);
  // 30 left of the anchor is beyond the 20 allowed, and the next click is 150 below it. A refused
  // click returns false and leaves the caret where it was.
  EXPECT_FALSE(edit.click_place_cursor(70, 58));
  EXPECT_FALSE(edit.click_place_cursor(150, 200));
  EXPECT_EQ(edit.session->cursor, 0);
}

// An empty text has no width to hit, yet a click near its anchor must still be accepted; the only
// possible index is 0.
TEST_F(TextEditTest, ClickOnAnEmptyTextUsesASpaceSizedTarget) {
  edit.begin("create_tb_text", "", {.x = 10, .y = 10, .font_size = 20});
  EXPECT_TRUE(edit.click_place_cursor(12, 20));
  EXPECT_EQ(edit.session->cursor, 0);
}

TEST_F(TextEditTest, ClickOnTheSecondLinePlacesTheCaretOnIt) {
  edit.begin("textbox_text", "Chat\nFriends", {.x = 0, .y = 0, .font_size = 20});
  const CaretOptions o{};
  // The session's anchor is at the origin, so layout coordinates can be used as click positions
  // unchanged. Index 5 is the "F" that starts the second line.
  const double second_line_y = caret_local_place("Chat\nFriends", 5, 20, o).baseline_y - 10;
  // 15 past the end of "Friends" is still inside the looser box and takes the line's last slot,
  // 12.
  ASSERT_TRUE(edit.click_place_cursor(caret_local_x("Chat\nFriends", 12, 20, o) + 15, second_line_y));
  EXPECT_EQ(edit.session->cursor, 12);
  ASSERT_TRUE(edit.click_place_cursor(caret_local_x("Chat\nFriends", 2, 20, o), 8));
  EXPECT_EQ(edit.session->cursor, 2);
}

// The caret line reaches one pixel beyond the ink at both ends. For the empty text the bounds run
// from 0 to 20, which gives 99 to 121 at y 100.
TEST_F(TextEditTest, CaretLineSpansTheInkOrOneFontSizeOnBlankText) {
  edit.begin("textbox_text", "Hello", {.x = 5, .y = 100, .font_size = 20});
  engine::InkBounds b = text_ink_bounds_local("Hello", 20, {});
  auto [y0, y1] = edit.cursor_pixel_y0_y1();
  EXPECT_DOUBLE_EQ(y0, 100 + b.min_y - 1);
  EXPECT_DOUBLE_EQ(y1, 100 + b.max_y + 1);
  // An empty text measures as a space: no ink, so its bounds are one font size tall.
  edit.begin("textbox_text", "", {.x = 5, .y = 100, .font_size = 20});
  EXPECT_EQ(edit.cursor_pixel_y0_y1(), (std::pair<double, double>{99, 121}));
  // A row of dashes is too flat for a caret line: the font size serves.
  edit.begin("textbox_text", "---", {.x = 5, .y = 100, .font_size = 20});
  // This fallback adds its extra pixel at the bottom only, so the line starts at 100 and not at
  // 99.
  EXPECT_EQ(edit.cursor_pixel_y0_y1(), (std::pair<double, double>{100, 121}));
}

// The two inked lines hold the same text, so their spans differ by exactly one pitch and the test
// needs no glyph heights.
TEST_F(TextEditTest, CaretLineFollowsTheCaretOntoLaterLines) {
  const std::string text = "Hi\nHi\n";
  const double pitch = text_line_metrics(text, 20, {}).pitch;
  edit.begin("textbox_text", text, {.y = 100, .font_size = 20, .cursor = 0});
  auto first = edit.cursor_pixel_y0_y1();
  edit.session->cursor = 4;
  auto second = edit.cursor_pixel_y0_y1();
  EXPECT_NEAR(second.first - first.first, pitch, 1e-9);
  EXPECT_NEAR(second.second - first.second, pitch, 1e-9);
  edit.session->cursor = 6;  // on the empty third line: the inked lines' span, one more pitch down
  auto third = edit.cursor_pixel_y0_y1();
  EXPECT_NEAR(third.first - first.first, 2 * pitch, 1e-9);
}

// The box is left, top, right, bottom with 3 of padding on each side. One line at font size 20 is
// 23 high, and each further line adds a pitch. The width never drops below 9, so an empty text at
// x 10 ends at 10 + 9 + 3 = 22.
TEST_F(TextEditTest, EditBoxOfSmallTopLeftTextIsCaretWideAndOneLineTall) {
  edit.begin("create_tb_text", "Go", {.x = 10, .y = 20, .font_size = 20});
  const double w = std::max(caret_local_x("Go", 2, 20), 9.0);
  auto box = *edit.edit_bounds_world();
  EXPECT_DOUBLE_EQ(box[0], 7);
  EXPECT_DOUBLE_EQ(box[1], 17);
  EXPECT_DOUBLE_EQ(box[2], 10 + w + 3);
  EXPECT_DOUBLE_EQ(box[3], 20 + 23 + 3);
  edit.begin("create_tb_text", "", {.x = 10, .y = 20, .font_size = 20});
  EXPECT_DOUBLE_EQ((*edit.edit_bounds_world())[2], 10 + 9 + 3);
  edit.begin("textbox_text", "a\nlonger", {.x = 0, .y = 0, .font_size = 20});
  const double pitch = text_line_metrics("a\nlonger", 20, {}).pitch;
  EXPECT_NEAR((*edit.edit_bounds_world())[3], 23 + pitch + 3, 1e-9);
}

// Centred text is padded by 4 at the sides but 3 above and below, around the ink and not the caret
// slots.
TEST_F(TextEditTest, EditBoxOfCentredTextFramesTheInk) {
  edit.begin("row", "Store", {.x = 200, .y = 100, .font_size = 30, .anchor = "center"});
  engine::InkBounds b = text_ink_bounds_local("Store", 30, {.anchor = "center"});
  auto box = *edit.edit_bounds_world();
  EXPECT_DOUBLE_EQ(box[0], 200 + b.min_x - 4);
  EXPECT_DOUBLE_EQ(box[3], 100 + b.max_y + 3);
  // A narrow, flat ink gets a minimum width and a font-size-high box about the anchor.
  edit.begin("row", "-", {.x = 200, .y = 100, .font_size = 30, .anchor = "center"});
  engine::InkBounds d = text_ink_bounds_local("-", 30, {.anchor = "center"});
  box = *edit.edit_bounds_world();
  // The flat dash gets a box that starts half a font size above the anchor, 100 - 15 - 3 = 82, and
  // is 31.5 high before padding, so it ends at 119.5.
  EXPECT_DOUBLE_EQ(box[1], 100 - 15 - 3);
  EXPECT_DOUBLE_EQ(box[3], 100 - 15 + 31.5 + 3);
  const double ink_w = d.max_x - d.min_x;
  // Ink narrower than 6 is widened to 13.5 at this font size; the 8 is the side padding, 4 twice.
  EXPECT_DOUBLE_EQ(box[2] - box[0], (ink_w < 6 ? 13.5 : ink_w) + 8);
}

// The repeat timings depend on the machine, so they are compared with what the platform reports
// now, converted from milliseconds, and otherwise only required to be positive.
TEST(KeyboardRepeatTest, TimingsAreThePlatformRepeatInSeconds) {
  const platform::KeyRepeat repeat = platform::keyboard_repeat();
  auto [delay, interval] = keyboard_repeat_timings();
  EXPECT_DOUBLE_EQ(delay, repeat.delay_ms / 1000.0);
  EXPECT_DOUBLE_EQ(interval, repeat.interval_ms / 1000.0);
  EXPECT_GT(delay, 0);
  EXPECT_GT(interval, 0);
}

}  // namespace
}  // namespace morlo::scene
